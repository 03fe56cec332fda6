#pragma once
// Text is a std::string of single-byte ANSI characters (Windows-1252 for the Italian
// texts); bytes are std::vector<uint8_t>. These helpers move between the two and to the
// terminal's UTF-8 where a POSIX program shows a text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vlm {

[[nodiscard]] std::vector<uint8_t> ToBytes(std::string_view text);
[[nodiscard]] std::string FromBytes(std::span<const uint8_t> bytes);

// Blanks (spaces only) removed from both ends, the left or the right.
[[nodiscard]] std::string Trim(std::string_view text);
[[nodiscard]] std::string LTrim(std::string_view text);
[[nodiscard]] std::string RTrim(std::string_view text);
// True for an empty text or one made of spaces only.
[[nodiscard]] bool IsBlank(std::string_view text);

// Letter case of Windows-1252 text (accented letters included).
[[nodiscard]] std::string ToUpper(std::string_view text);
[[nodiscard]] std::string ToLower(std::string_view text);

// Windows-1252 to UTF-8 and back; characters that have no Windows-1252 form become '?',
// and so does each byte of malformed UTF-8. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 etc., as on Windows.
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);
// `substitute` takes the place of '?' where a caller must tell a real '?' from a
// character that was lost.
[[nodiscard]] std::string Utf8ToAnsi(std::string_view utf8, char substitute = '?');

}  // namespace vlm
