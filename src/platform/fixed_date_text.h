#pragma once
// The one fixed general date format of platforms without the user's regional date
// settings (see locale.h): "dd/mm/yyyy hh:mm:ss", the date alone at midnight, the time
// alone for a zero date part. Pure text work, so both builds can test it.
#include <optional>
#include <string>

namespace vlm::platform {

// Empty for a serial outside the date type's range.
[[nodiscard]] std::string FormatFixedGeneralDate(double serial);

// "d/m/yyyy" or "d/m/yy" (00-29 as 2000-2029, 30-99 as 1930-1999; "-" or "." may stand
// for "/"), optionally followed by blanks and "h:mm" or "h:mm:ss"; or such a time alone.
// Blanks around the text are ignored. Nothing for any other text or an impossible date.
[[nodiscard]] std::optional<double> ParseFixedDate(const std::string& text);

}  // namespace vlm::platform
