/*
 * Parses, checks and locates the product configuration. The text holds name=value lines, and each
 * name maps through a fixed table to a member, an exact length and a character set.
 * ParseProductConfig stores values through member pointers and rejects unknown, repeated and
 * missing names, then applies the same per-entry checks as ValidateProductConfig.
 * LoadProductConfig reads a file of limited size. ProductConfigurationPath chooses between the
 * copy beside the program and the packaged copy, and ProductConfiguration loads its result once
 * per process. Failures raise AppError with a message in Italian and English.
 */
#include "crypt/product_config.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/process.h"

namespace vlm {

namespace {

constexpr const char* kSource = "ProductConfig";

enum class Charset { LettersDigits, Letters, Printable, PrintableNoEdgeBlanks, HexDigits };

struct Entry {
  const char* name;
  // Pointer to the ProductConfig string that receives this entry, so one loop serves every entry.
  std::string ProductConfig::*member;
  size_t length;
  Charset charset;
};

// PrintableNoEdgeBlanks: blanks at either end would not survive an editor's clean-up of the file.
constexpr std::array<Entry, 11> kEntries{{
    {"DataKey", &ProductConfig::dataKey, 8, Charset::LettersDigits},
    {"HashKeySource", &ProductConfig::hashKeySource, 278, Charset::Printable},
    {"KeyASource", &ProductConfig::keyASource, 254, Charset::LettersDigits},
    {"KeyBSource", &ProductConfig::keyBSource, 254, Charset::LettersDigits},
    {"KeyCSource", &ProductConfig::keyCSource, 254, Charset::LettersDigits},
    {"PwdDigitTable", &ProductConfig::pwdDigitTable, 206, Charset::Printable},
    {"DigitTable", &ProductConfig::digitTable, 206, Charset::Printable},
    {"PassSalt", &ProductConfig::passSalt, 40, Charset::Printable},
    {"DefaultPass", &ProductConfig::defaultPass, 78, Charset::PrintableNoEdgeBlanks},
    {"StoreNameHex", &ProductConfig::storeNameHex, 30, Charset::HexDigits},
    {"StoreNameKey", &ProductConfig::storeNameKey, 7, Charset::Letters},
}};

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsPrintable(char ch) { return ch >= 32 && ch <= 126; }
bool IsHexDigit(char ch) { return IsDigit(ch) || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f'); }

bool Fits(char ch, Charset charset) {
  switch (charset) {
    case Charset::LettersDigits: return IsLetter(ch) || IsDigit(ch);
    case Charset::Letters: return IsLetter(ch);
    case Charset::Printable:
    case Charset::PrintableNoEdgeBlanks: return IsPrintable(ch);
    case Charset::HexDigits: return IsHexDigit(ch);
  }
  // Reached only for a value outside the enumeration.
  return false;
}

const char* CharsetText(Charset charset) {
  switch (charset) {
    case Charset::LettersDigits: return "lettere e cifre / letters and digits";
    case Charset::Letters: return "lettere / letters";
    case Charset::Printable: return "caratteri ASCII stampabili / printable ASCII characters";
    case Charset::PrintableNoEdgeBlanks:
      return "caratteri ASCII stampabili, senza spazi agli estremi / printable ASCII characters, no blanks at either end";
    case Charset::HexDigits: return "cifre esadecimali / hexadecimal digits";
  }
  return "";
}

[[noreturn]] void Fail(const std::string& origin, const std::string& what) {
  // Every content error is raised with the invalid-call number; only file access problems carry
  // their own numbers (see Check).
  throw AppError(err::InvalidCall, kSource,
                 "Configurazione del prodotto non valida / invalid product configuration (" + origin + "): " + what);
}

const Entry* FindEntry(std::string_view name) {
  for (const Entry& entry : kEntries) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

void ValidateEntry(const Entry& entry, const std::string& value, const std::string& origin) {
  const std::string name = entry.name;
  // Length is checked first, and every length in the table is above zero, so the edge check
  // further down may read front and back.
  if (value.size() != entry.length) {
    Fail(origin, "la voce " + name + " deve avere " + std::to_string(entry.length) + " caratteri, ne ha " +
                     std::to_string(value.size()) + " / entry " + name + " must have " +
                     std::to_string(entry.length) + " characters, has " + std::to_string(value.size()));
  }
  for (size_t i = 0; i < value.size(); ++i) {
    if (!Fits(value[i], entry.charset)) {
      // Positions are reported counting from 1.
      Fail(origin, "la voce " + name + " ha un carattere non ammesso in posizione " + std::to_string(i + 1) +
                       " / entry " + name + " has a character not allowed at position " + std::to_string(i + 1) +
                       " (" + CharsetText(entry.charset) + ")");
    }
  }
  if (entry.charset == Charset::PrintableNoEdgeBlanks && (value.front() == ' ' || value.back() == ' ')) {
    Fail(origin, "la voce " + name + " inizia o finisce con uno spazio / entry " + name +
                     " starts or ends with a blank");
  }
}

// Splits on '\n' and drops one trailing '\r'. "a\r\nb\n" gives "a" and "b": a final newline adds
// no empty line, while "a\n\nb" keeps the empty middle line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void Check(int32_t result, const std::string& path) {
  if (result == err::Ok) return;
  throw AppError(result, kSource,
                 "File di configurazione del prodotto non leggibile / product configuration file unreadable: " +
                     path + " (" + err::Description(result) + ")");
}

std::string BesideProgram(std::string_view fileName) {
  std::string path = platform::ModulePath();
  // Keeps the path up to and including the last separator. With no separator, npos + 1 wraps to 0
  // and the whole path is erased, leaving the bare file name.
  path.erase(path.find_last_of(platform::kPathSeparator) + 1);
  return path + std::string(fileName);
}

}  // namespace

ProductConfig ParseProductConfig(std::string_view text, const std::string& origin) {
  ProductConfig config;
  std::array<bool, kEntries.size()> seen{};
  size_t lineNumber = 0;
  for (std::string_view line : Lines(text)) {
    ++lineNumber;
    // Blank lines and lines starting with '#' are skipped; nothing is trimmed, so " DataKey=..."
    // is an unknown entry.
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    const std::string where = "riga / line " + std::to_string(lineNumber);
    if (equals == std::string_view::npos) Fail(origin, where + ": manca '=' / missing '='");
    const std::string name(line.substr(0, equals));
    const Entry* entry = FindEntry(name);
    if (entry == nullptr) Fail(origin, where + ": voce sconosciuta / unknown entry '" + name + "'");
    // The entry's position in the table indexes `seen`.
    const size_t index = static_cast<size_t>(entry - kEntries.data());
    if (seen[index]) Fail(origin, where + ": voce ripetuta / repeated entry " + name);
    seen[index] = true;
    // The value is everything after the first '=', so it may itself contain '='.
    config.*(entry->member) = std::string(line.substr(equals + 1));
  }
  // Every one of the eleven entries must appear exactly once.
  for (size_t i = 0; i < kEntries.size(); ++i) {
    if (!seen[i]) {
      Fail(origin, std::string("manca la voce / missing entry ") + kEntries[i].name);
    }
  }
  ValidateProductConfig(config, origin);
  return config;
}

void ValidateProductConfig(const ProductConfig& config, const std::string& origin) {
  for (const Entry& entry : kEntries) ValidateEntry(entry, config.*(entry.member), origin);
}

ProductConfig LoadProductConfig(const std::string& path) {
  int64_t length = 0;
  // A missing file gets its own error number and message; other failures surface when the file is
  // opened or read.
  if (platform::FileLength(path, length) == err::FileNotFound) {
    throw AppError(err::FileNotFound, kSource,
                   "File di configurazione del prodotto mancante / product configuration file missing: " + path);
  }
  platform::File file;
  Check(platform::OpenFile(path, platform::Access::Read, platform::Share::Read, platform::Disposition::OpenExisting,
                           file),
        path);
  // The length is read again from the open file before the buffer is sized.
  Check(file.Length(length), path);
  // A configuration file is a few kilobytes; anything far larger is not one, and is
  // refused before anything is allocated for it.
  constexpr int64_t kMaxLength = 64 * 1024;
  if (length > kMaxLength) Fail(path, "file troppo grande / file too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // ReadExact is expected to fill the whole buffer; any failure becomes an AppError naming the
  // path.
  Check(file.ReadExact(bytes), path);
  return ParseProductConfig(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

namespace {
bool Present(const std::string& path) {
  int64_t length = 0;
  return platform::FileLength(path, length) == err::Ok;
}
}  // namespace

std::string ProductConfigurationPath() {
  const std::string beside = BesideProgram(kProductConfigFileName);
  const std::string folder = platform::PackageConfigFolder();
  // The file beside the program wins whenever it exists or no package folder is known.
  if (folder.empty() || Present(beside)) return beside;
  const std::string packaged = folder + platform::kPathSeparator + std::string(kProductConfigFileName);
  // Without either, the message names the file beside the program.
  return Present(packaged) ? packaged : beside;
}

const ProductConfig& ProductConfiguration() {
  // If loading throws, the static is left uninitialised and the next call tries again, which is
  // why each call raises while the file is bad.
  static const ProductConfig config = LoadProductConfig(ProductConfigurationPath());
  return config;
}

}  // namespace vlm
