// Dates on Windows: the platform's own date conversions under the user's default locale,
// so the texts are those every other program of the machine writes and reads.
#include <windows.h>
#include <oleauto.h>

#include "platform/date_serial.h"
#include "platform/locale.h"
#include "platform/unique_handle.h"
#include "platform/window.h"
#include "platform/win32/ansi_wide.h"

namespace vlm::platform {
namespace {

struct BstrTraits {
  using type = BSTR;
  static type invalid() noexcept { return nullptr; }
  static void close(type text) noexcept {
    const DWORD last_error = GetLastError();
    SysFreeString(text);
    SetLastError(last_error);
  }
};
using unique_bstr = unique_handle<BstrTraits>;

}  // namespace

std::string FormatGeneralDate(double serial) {
  BSTR raw = nullptr;
  if (FAILED(VarBstrFromDate(serial, LOCALE_USER_DEFAULT, 0, &raw))) return {};
  const unique_bstr text(raw);
  return win32::WideToAnsi(text.get(), SysStringLen(text.get()));
}

std::optional<double> ParseDate(const std::string& text) {
  std::wstring wide = win32::AnsiToWide(text);
  DATE date = 0.0;
  if (FAILED(VarDateFromStr(wide.data(), LOCALE_USER_DEFAULT, 0, &date))) return std::nullopt;
  return date;
}

double LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return ToSerial({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond});
}

// The English name, so the log reads the same whatever the user's display language.
std::string KeyboardLanguageName() {
  std::string name;
  (void)LanguageName(KeyboardLanguageId(), name);
  return name;
}

}  // namespace vlm::platform
