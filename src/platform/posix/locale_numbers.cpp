// Number separators on POSIX: one fixed format, so what one machine writes it reads back.
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>

#include "platform/locale.h"

namespace vlm::platform {

char DecimalSeparator() { return '.'; }

char ThousandsSeparator() { return ','; }

std::errc ReadDecimal(const std::string& text, double& value) {
  // The C locale, whatever the process's: its point is '.'. Made once, never freed.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  if (c == locale_t{}) return std::errc::not_enough_memory;
  char* end = nullptr;
  errno = 0;
  const double read = ::strtod_l(text.c_str(), &end, c);
  if (end == text.c_str()) return std::errc::invalid_argument;
  // Out of range only when nothing but infinity or zero stands for it; a subnormal
  // number comes back as from_chars gives it.
  if (errno == ERANGE && (read == 0.0 || std::isinf(read))) return std::errc::result_out_of_range;
  value = read;
  return std::errc{};
}

}  // namespace vlm::platform
