// Number separators on POSIX: one fixed format, so what one machine writes it reads back.
#include "platform/locale.h"

namespace vlm::platform {

char DecimalSeparator() { return '.'; }

char ThousandsSeparator() { return ','; }

}  // namespace vlm::platform
