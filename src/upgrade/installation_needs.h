#pragma once
// What the new programs need beside them in the installation folder, checked before the
// upgrade touches any file: each program, the hook library where the build has one, and a
// readable product configuration. A need is met when the payload writes the file or the
// installation already holds it; an installed configuration is never replaced, so it must
// load as it is.
#include <string>

#include "upgrade/payload_store.h"

namespace vlm {

// Empty when the installation will hold everything; otherwise the refusal that says what
// it would lack. Raises as the install loop does for a missing manifest line.
[[nodiscard]] std::string UnmetNeed(const std::string& appFolder, const PayloadStore& store);

}  // namespace vlm
