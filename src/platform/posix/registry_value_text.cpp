/*
 * Reads and writes the text of one REGEDIT4 assignment. ParseValueText takes the name, either
 * quoted or '@', up to the '=' and hands the rest to ParseData, which builds a string, dword or
 * hex value. FormatValueText goes the other way: it uses the quoted form only for a string whose
 * data has exactly one zero byte, at its end, and the dword form only for four bytes. Anything
 * else becomes a hex list that may span lines. ContinuesOnNextLine tells a caller which lines to
 * join before parsing. Names and data prefixes compare through FoldName.
 */
#include "platform/posix/registry_value_text.h"

#include <algorithm>
#include <cstdio>

#include "common/ansi.h"
#include "platform/registry.h"

namespace vlm::platform::posix {
namespace {

// After every 25 bytes a written hex list goes on at the next line, behind ",\" and two blanks.
constexpr size_t kBytesPerLine = 25;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // Both sides are folded, so "DWORD:" and "Hex(" match as well as their lower-case forms.
  return text.size() >= prefix.size() && FoldName(text.substr(0, prefix.size())) == FoldName(prefix);
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A hexadecimal number of 1 to `maxDigits` digits making up the whole text.
std::optional<uint32_t> ParseHexNumber(std::string_view text, size_t maxDigits) {
  // With at most 8 digits the result reaches 0xffffffff at most, so value * 16 never overflows.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// A quoted text starting at `pos`; `pos` moves past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view text, size_t& pos) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character leaves the text unterminated.
    if (++pos >= text.size()) return std::nullopt;
    const char escaped = text[pos];
    if (escaped == '\\' || escaped == '"') {
      out += escaped;
    } else if (escaped == 'x' && pos + 2 < text.size() && HexDigit(text[pos + 1]) >= 0 &&
               HexDigit(text[pos + 2]) >= 0) {
      // "\x41" gives 'A'; pos stops on the second digit, and the loop's ++pos steps past it.
      out += static_cast<char>(HexDigit(text[pos + 1]) * 16 + HexDigit(text[pos + 2]));
      pos += 2;
    } else {
      return std::nullopt;
    }
  }
  // The text ended before a closing quote.
  return std::nullopt;
}

// The name and the text after '=' of an assignment.
std::optional<std::string> ParseName(std::string_view text, size_t& pos) {
  // On success pos is just past '='; for "@=dword:1" the name is empty and pos is 2.
  pos = 0;
  std::optional<std::string> name;
  if (!text.empty() && text[0] == '@') {
    pos = 1;
    name = std::string();
  } else {
    name = ParseQuoted(text, pos);
  }
  if (!name || pos >= text.size() || text[pos] != '=') return std::nullopt;
  ++pos;
  return name;
}

// Bytes written as hexadecimal pairs between commas, blanks allowed around each.
std::optional<std::vector<uint8_t>> ParseHexList(std::string_view list) {
  std::vector<uint8_t> bytes;
  list = TrimBlanks(list);
  // An empty list after trimming, as in "hex:" alone, is a value with no bytes.
  if (list.empty()) return bytes;
  bytes.reserve(list.size() / 3 + 1);
  size_t pos = 0;
  while (true) {
    while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t')) ++pos;
    int value = 0;
    size_t digits = 0;
    // Up to three digits are read so that "123" is refused as too long for one byte rather than
    // split; "4, 0a" gives the bytes 04 and 0a.
    for (; pos < list.size() && digits < 3 && HexDigit(list[pos]) >= 0; ++pos, ++digits) {
      value = value * 16 + HexDigit(list[pos]);
    }
    if (digits == 0 || digits > 2) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(value));
    while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t')) ++pos;
    if (pos == list.size()) return bytes;
    // A trailing comma, as in "41,", fails on the next round, which finds no digit.
    if (list[pos++] != ',') return std::nullopt;
  }
}

std::optional<RegValue> ParseData(std::string name, std::string_view data) {
  RegValue value{std::move(name), regtype::None, {}};
  // The whole rest must be one quoted text, with nothing after the closing quote; "ab" is stored
  // as 61 62 00.
  if (!data.empty() && data[0] == '"') {
    size_t pos = 0;
    auto text = ParseQuoted(data, pos);
    if (!text || pos != data.size()) return std::nullopt;
    value.type = regtype::String;
    value.data.assign(text->begin(), text->end());
    value.data.push_back(0);
    return value;
  }
  if (StartsWithNoCase(data, "dword:")) {
    const auto number = ParseHexNumber(data.substr(6), 8);
    if (!number) return std::nullopt;
    value.type = regtype::Dword;
    // Little-endian: dword:0000000a gives the bytes 0a 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<uint8_t>(*number >> shift));
    return value;
  }
  if (StartsWithNoCase(data, "hex:")) {
    value.type = regtype::Binary;
    data.remove_prefix(4);
  } else if (StartsWithNoCase(data, "hex(")) {
    // The kind is the hex number between "hex(" and "):"; "hex(2):41,00" gives type 2 with the
    // bytes 41 00. An empty or non-hex kind fails.
    const size_t close = data.find("):");
    if (close == std::string_view::npos) return std::nullopt;
    const auto kind = ParseHexNumber(data.substr(4, close - 4), 8);
    if (!kind) return std::nullopt;
    value.type = *kind;
    data.remove_prefix(close + 2);
  } else {
    return std::nullopt;
  }
  auto bytes = ParseHexList(data);
  if (!bytes) return std::nullopt;
  value.data = std::move(*bytes);
  return value;
}

void AppendHexList(std::string& out, const std::vector<uint8_t>& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Reserves three characters per byte, plus four for each line break.
  out.reserve(out.size() + data.size() * 3 + data.size() / kBytesPerLine * 4);
  for (size_t i = 0; i < data.size(); ++i) {
    // 26 bytes give 25 on the first line and one on the second.
    if (i > 0) out += (i % kBytesPerLine == 0) ? ",\\\n  " : ",";
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
}

bool IsPlainString(const RegValue& value) {
  // A string value with another zero byte, or none at its end, is written as a hex list of its own
  // type, so it reads back byte for byte.
  if (value.type != regtype::String || value.data.empty() || value.data.back() != 0) return false;
  return std::find(value.data.begin(), value.data.end() - 1, uint8_t{0}) == value.data.end() - 1;
}

}  // namespace

// The '\r' is dropped too, so lines ending in "\r\n" parse the same as lines ending in "\n".
std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n')) {
    line.remove_suffix(1);
  }
  return line;
}

std::string FoldName(std::string_view name) { return ToUpper(name); }

std::optional<RegValue> ParseValueText(std::string_view text) {
  text = TrimLineEnd(text);
  size_t pos = 0;
  auto name = ParseName(text, pos);
  if (!name) return std::nullopt;
  return ParseData(std::move(*name), text.substr(pos));
}

bool ContinuesOnNextLine(std::string_view line) {
  line = TrimLineEnd(line);
  size_t pos = 0;
  // Only a well-formed assignment whose data starts with "hex" continues; a quoted text cannot end
  // in a bare backslash.
  return !line.empty() && line.back() == '\\' && ParseName(line, pos) && StartsWithNoCase(line.substr(pos), "hex");
}

std::string QuoteText(std::string_view text) {
  std::string out = "\"";
  char code[5];
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      out += code;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string FormatValueText(const RegValue& value) {
  std::string out = value.name.empty() ? std::string("@") : QuoteText(value.name);
  out += '=';
  if (IsPlainString(value)) {
    out += QuoteText(std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
  } else if (value.type == regtype::Dword && value.data.size() == 4) {
    // The top byte is widened before shifting by 24, since a byte of 0x80 or more shifted as an
    // int would not fit.
    const uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                            (static_cast<uint32_t>(value.data[3]) << 24);
    char digits[16];
    // Eight lower-case digits: 10 is written as dword:0000000a.
    std::snprintf(digits, sizeof digits, "dword:%08x", number);
    out += digits;
  } else {
    char kind[24];
    if (value.type == regtype::Binary) {
      std::snprintf(kind, sizeof kind, "hex:");
    } else {
      // Any other type, including a dword whose data is not four bytes, gets its number in
      // unpadded lower-case hex, which ParseData reads back as the same type.
      std::snprintf(kind, sizeof kind, "hex(%x):", value.type);
    }
    out += kind;
    AppendHexList(out, value.data);
  }
  out += '\n';
  return out;
}

}  // namespace vlm::platform::posix
