#pragma once
// Texts between the product's ANSI strings and the UTF-16 of the wide Windows calls,
// through the system's ANSI code page. Backend-internal: include only from win32 sources.
#include <string>

namespace vlm::platform::win32 {

[[nodiscard]] std::wstring AnsiToWide(const std::string& text);
[[nodiscard]] std::string WideToAnsi(const wchar_t* text, size_t length);
// As WideToAnsi, but a character the code page lacks becomes `substitute` rather than a
// look-alike ("best fit") or '?'.
[[nodiscard]] std::string WideToAnsiStrict(const wchar_t* text, size_t length, char substitute);

}  // namespace vlm::platform::win32
