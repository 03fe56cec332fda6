#pragma once
// The product's built-in constants: the data key, the cipher's key sources and digit
// tables, the layered cipher's salt and default password, and the user store's hidden
// name. Every program reads them from one configuration file shipped beside it (format
// in config/README.md), so that all programs build the same keys; a program never falls
// back to values of its own.
#include <string>
#include <string_view>

namespace vlm {

struct ProductConfig {
  std::string dataKey;        // 8 letters and digits: enciphers the user store and the daily log
  std::string hashKeySource;  // 278 printable characters -> HashKey
  std::string keyASource;     // 254 letters and digits -> KeyA
  std::string keyBSource;     // 254 letters and digits -> KeyB
  std::string keyCSource;     // 254 letters and digits -> KeyC
  std::string pwdDigitTable;  // 206 printable characters: the password digit hash
  std::string digitTable;     // 206 printable characters: Hash
  std::string passSalt;       // 40 printable characters appended to the password material
  std::string defaultPass;    // 78 printable characters (blanks allowed): material without a password
  std::string storeNameHex;   // 30 hexadecimal digits: the enciphered file name of the user store
  std::string storeNameKey;   // 7 letters: the key of that name
};

// The name of the configuration file beside the programs.
inline constexpr std::string_view kProductConfigFileName = "Velmoran.cfg";

// Reads the text of a configuration file. Raises AppError naming `origin` and the bad
// entry when an entry is missing, repeated, unknown, or of the wrong length or
// character set.
[[nodiscard]] ProductConfig ParseProductConfig(std::string_view text, const std::string& origin);

// Checks every entry's length and character set (what ParseProductConfig applies).
void ValidateProductConfig(const ProductConfig& config, const std::string& origin);

// Loads and checks a configuration file; a missing or unreadable file raises AppError.
[[nodiscard]] ProductConfig LoadProductConfig(const std::string& path);

// Where the running program's configuration is: beside the program, or, when none lies
// there, the installed package's (platform::PackageConfigFolder).
[[nodiscard]] std::string ProductConfigurationPath();

// The configuration of the running program (ProductConfigurationPath), loaded once per process. Raises
// AppError (every time it is asked) while the file is missing or malformed.
[[nodiscard]] const ProductConfig& ProductConfiguration();

}  // namespace vlm
