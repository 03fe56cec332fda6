/*
 * Converts between ANSI text and UTF-16 through the system ANSI code page (CP_ACP). Each function
 * asks once for the size of its result and then converts a second time into a string of exactly
 * that size.
 */
#include "platform/win32/ansi_wide.h"

#include <windows.h>

namespace vlm::platform::win32 {

// Empty input returns empty without a call. A failed size query also returns empty, so failure and
// empty input look alike. Because the length is passed explicitly, no terminating null is counted
// or stored.
std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string WideToAnsi(const wchar_t* text, size_t length) {
  if (text == nullptr || length == 0) return {};
  const int wide_length = static_cast<int>(length);
  const int needed = WideCharToMultiByte(CP_ACP, 0, text, wide_length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string ansi(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, wide_length, ansi.data(), needed, nullptr, nullptr);
  return ansi;
}

// WC_NO_BEST_FIT_CHARS, with `substitute` as the default character, puts `substitute` in place of
// every unmappable character.
std::string WideToAnsiStrict(const wchar_t* text, size_t length, char substitute) {
  if (text == nullptr || length == 0) return {};
  const int wide_length = static_cast<int>(length);
  const int needed =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, wide_length, nullptr, 0, &substitute, nullptr);
  if (needed <= 0) return {};
  std::string ansi(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, wide_length, ansi.data(), needed, &substitute, nullptr);
  return ansi;
}

}  // namespace vlm::platform::win32
