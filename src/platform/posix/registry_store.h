#pragma once
// The files of the POSIX registry: "<root name>.reg" in the registry folder, replaced in
// one step by every change, under an exclusive lock on "<root name>.reg.lock" so that
// concurrent writers take turns. A read parses the file only when it changed since the
// last read: the folder is watched (inotify), so an unchanged file costs one read of the
// watch and no open. Without a watch every read parses the file. Backend-internal.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix/registry_document.h"
#include "platform/registry.h"

namespace vlm::platform::posix {

// The largest registry file read or written. A root's file holds the settings of the
// user's programs: a few kilobytes for this product's, while a value of a megabyte, which
// the interface takes, is over 3 MB of hexadecimal text. 8 MiB leaves room for that and
// for other programs' keys, and bounds what a hostile or broken file costs every reader
// (memory, and a parse of about 0.1 s per megabyte). A larger file reads as CantRead; a change
// that would make the file larger is refused with CantWrite.
inline constexpr int64_t kMaxRegistryFileBytes = 8 * 1024 * 1024;

// The file name of a predefined root ("HKEY_CURRENT_USER"); empty for any other value.
[[nodiscard]] std::string RootName(RegRoot root);

// The root's document as the file holds it now (an empty one when there is no file). The
// local machine root also shows the keys and values of the machine's registry file
// (MachineRegistryFolder) that the user's file lacks.
// CantRead when the file cannot be read, is no regular file, is larger than
// kMaxRegistryFileBytes or is no REGEDIT4 file; InvalidHandle for an
// unknown root.
[[nodiscard]] int32_t LoadRegistry(RegRoot root, std::shared_ptr<const RegistryDocument>& document);

// Applies `change` to the root's current document while holding the lock, and writes
// the document back when `change` succeeded and changed it. Returns the status of
// `change`, or CantRead / CantWrite when the file could not be read / written (the
// file then stays as it was).
[[nodiscard]] int32_t UpdateRegistry(RegRoot root, const std::function<int32_t(RegistryDocument&)>& change);

}  // namespace vlm::platform::posix
