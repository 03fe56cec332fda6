#pragma once
// The text form of one registry value in a REGEDIT4 file:
//   "name"="text"          a string value (its data is the text and a zero byte)
//   "name"=dword:0000000a  a 32-bit number
//   "name"=hex:41,42,00    binary data; hex(N): for a value of another kind N (hex)
//   @=...                  the key's default value
// Inside quotes '\' and '"' are written "\\" and "\"", and control characters "\xHH",
// so any name and text fits on one line. Backend-internal.
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/registry_document.h"

namespace vlm::platform::posix {

// The value of one assignment whose continuation lines were already joined; nothing
// when the text is not a well-formed assignment.
[[nodiscard]] std::optional<RegValue> ParseValueText(std::string_view text);

// True when the assignment line goes on at the next line (a hex list ending in '\').
[[nodiscard]] bool ContinuesOnNextLine(std::string_view line);

// The assignment as lines of the file, each ending in '\n'.
[[nodiscard]] std::string FormatValueText(const RegValue& value);

// A name in the text within quotes.
[[nodiscard]] std::string QuoteText(std::string_view text);

// Letter case folded the way names compare.
[[nodiscard]] std::string FoldName(std::string_view name);

// Blanks, tabs and the line break removed from the end of a line.
[[nodiscard]] std::string_view TrimLineEnd(std::string_view line);

}  // namespace vlm::platform::posix
