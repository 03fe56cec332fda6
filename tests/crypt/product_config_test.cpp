// The product configuration file: the committed values, and the loader's refusals.
#include "crypt/product_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "common/app_error.h"
#include "crypt/gen_crypt.h"
#include "crypt_test_support.h"
#include "support/test_support.h"

namespace vlm {
namespace {

// Writes all eleven entries in one order with the chosen line ending. A comment line and a blank
// line are included, so parsing must skip both.
std::string Format(const ProductConfig& c, const std::string& eol = "\n") {
  return "# test configuration" + eol + "DataKey=" + c.dataKey + eol + "HashKeySource=" + c.hashKeySource + eol +
         "KeyASource=" + c.keyASource + eol + "KeyBSource=" + c.keyBSource + eol + "KeyCSource=" + c.keyCSource +
         eol + eol + "PwdDigitTable=" + c.pwdDigitTable + eol + "DigitTable=" + c.digitTable + eol +
         "PassSalt=" + c.passSalt + eol + "DefaultPass=" + c.defaultPass + eol + "StoreNameHex=" + c.storeNameHex +
         eol + "StoreNameKey=" + c.storeNameKey + eol;
}

// The error a parse raises: its number and description (0 and empty when it parsed).
std::pair<int32_t, std::string> ParseError(const std::string& text) {
  // Only AppError is caught; any other exception leaves the test.
  try {
    (void)ParseProductConfig(text, "prova.cfg");
  } catch (const AppError& e) {
    return {e.Number(), e.Description()};
  }
  return {0, {}};
}

TEST(ProductConfig, CommittedFileLoadsAndNamesTheStore) {
  const ProductConfig& config = test::CommittedConfig();
  EXPECT_NO_THROW(ValidateProductConfig(config, "committed"));
  const CGenCrypt cipher(config);
  // The store name is stored as hex, enciphered under its own key, and must decipher to the
  // expected file name.
  const std::string name = cipher.DecStoS(CGenCrypt::DeHexString(config.storeNameHex), config.storeNameKey);
  EXPECT_EQ(name, "vlmacct.dat");
}

TEST(ProductConfig, ParsesWhatItDocumentsAndKeepsValuesExactly) {
  const ProductConfig& committed = test::CommittedConfig();
  ProductConfig withBlanks = committed;
  // Blanks at the start of a value and '=', ' ' and '#' inside it must survive, so only the first
  // '=' splits a line and '#' only starts a comment at line start.
  withBlanks.passSalt.replace(0, 3, "   ");  // blanks at the start of a value are kept
  withBlanks.defaultPass.replace(10, 4, "= #=");
  // Both line endings must give identical values, so a trailing CR is not kept in a value.
  for (const std::string eol : {"\n", "\r\n"}) {
    const ProductConfig parsed = ParseProductConfig(Format(withBlanks, eol), "prova.cfg");
    EXPECT_EQ(parsed.passSalt, withBlanks.passSalt);
    EXPECT_EQ(parsed.defaultPass, withBlanks.defaultPass);
    EXPECT_EQ(parsed.keyBSource, committed.keyBSource);
    EXPECT_EQ(parsed.storeNameKey, committed.storeNameKey);
  }
}

TEST(ProductConfig, RefusesBadEntriesNamingThem) {
  const ProductConfig& good = test::CommittedConfig();
  struct Case {
    std::string entry;
    std::function<void(ProductConfig&)> spoil;
  };
  // Each case changes one entry by length or by a character outside its allowed set. The parse
  // must raise 5 naming that entry and the file, and constructing CGenCrypt from the spoilt values
  // must throw as well.
  const std::vector<Case> cases = {
      {"DataKey", [](ProductConfig& c) { c.dataKey.pop_back(); }},
      {"DataKey", [](ProductConfig& c) { c.dataKey[3] = '-'; }},
      {"HashKeySource", [](ProductConfig& c) { c.hashKeySource += "x"; }},
      {"HashKeySource", [](ProductConfig& c) { c.hashKeySource[100] = '\x7F'; }},
      {"KeyASource", [](ProductConfig& c) { c.keyASource[0] = '!'; }},
      {"KeyBSource", [](ProductConfig& c) { c.keyBSource.pop_back(); }},
      {"KeyCSource", [](ProductConfig& c) { c.keyCSource[253] = ' '; }},
      {"PwdDigitTable", [](ProductConfig& c) { c.pwdDigitTable.resize(205); }},
      {"DigitTable", [](ProductConfig& c) { c.digitTable[5] = '\xE0'; }},
      {"PassSalt", [](ProductConfig& c) { c.passSalt += "y"; }},
      {"DefaultPass", [](ProductConfig& c) { c.defaultPass.back() = ' '; }},
      {"DefaultPass", [](ProductConfig& c) { c.defaultPass.pop_back(); }},
      {"StoreNameHex", [](ProductConfig& c) { c.storeNameHex[0] = 'G'; }},
      {"StoreNameKey", [](ProductConfig& c) { c.storeNameKey[2] = '1'; }},
  };
  for (const Case& c : cases) {
    // A fresh copy per case keeps exactly one entry spoilt.
    ProductConfig spoilt = good;
    c.spoil(spoilt);
    const auto [number, description] = ParseError(Format(spoilt));
    EXPECT_EQ(number, 5) << c.entry;
    EXPECT_NE(description.find(c.entry), std::string::npos) << description;
    EXPECT_NE(description.find("prova.cfg"), std::string::npos) << description;
    EXPECT_THROW(CGenCrypt{spoilt}, AppError) << c.entry;
  }
}

TEST(ProductConfig, RefusesMissingRepeatedAndUnknownLines) {
  const std::string good = Format(test::CommittedConfig());
  const auto without = [&good](const std::string& entry) {
    // Searches after a newline so the match is a whole line start; the comment line ensures every
    // entry has a newline before it.
    const size_t at = good.find("\n" + entry + "=") + 1;
    return good.substr(0, at) + good.substr(good.find('\n', at) + 1);
  };
  struct Case {
    std::string text, mentions;
  };
  // A missing entry, a repeated one, an unknown one and a line without '=' are each refused with
  // 5. Empty text is reported naming DataKey.
  for (const Case& c : std::vector<Case>{{without("KeyCSource"), "KeyCSource"},
                                         {without("DataKey"), "DataKey"},
                                         {good + "PassSalt=" + test::CommittedConfig().passSalt + "\n", "PassSalt"},
                                         {good + "KeyDSource=abc\n", "KeyDSource"},
                                         {good + "DataKey\n", "'='"},
                                         {"", "DataKey"}}) {
    const auto [number, description] = ParseError(c.text);
    EXPECT_EQ(number, 5) << c.mentions;
    EXPECT_NE(description.find(c.mentions), std::string::npos) << description;
  }
}

TEST(ProductConfig, MissingFileIsNamed) {
  test::TempDir dir;
  const std::string path = dir / "Velmoran.cfg";
  try {
    (void)LoadProductConfig(path);
    FAIL() << "loaded a missing file";
  } catch (const AppError& e) {
    // A missing file raises 53 with its path in the description; a CRLF file then loads, and an
    // incomplete one throws.
    EXPECT_EQ(e.Number(), 53);
    EXPECT_NE(e.Description().find(path), std::string::npos);
  }
  test::WriteFileBytes(path, Format(test::CommittedConfig(), "\r\n"));
  EXPECT_EQ(LoadProductConfig(path).keyASource, test::CommittedConfig().keyASource);
  test::WriteFileBytes(path, "DataKey=abc\n");
  EXPECT_THROW((void)LoadProductConfig(path), AppError);
}

// A file far beyond a configuration's few kilobytes, or no regular file at all, is refused
// with a message that names it, before anything is read.
TEST(ProductConfig, ATooLargeFileOrAFifoIsRefused) {
  test::TempDir dir;
  const std::string path = dir / "Velmoran.cfg";
  const std::string good = Format(test::CommittedConfig(), "\r\n");
  struct Case {
    std::string what;
    std::function<void()> make;
    int32_t number;
    std::string description;
  };
  std::vector<Case> cases = {
      {"64 KiB and one byte", [&] { test::WriteFileBytes(path, good + std::string(64 * 1024 + 1 - good.size(), '#')); },
       5,
       "Configurazione del prodotto non valida / invalid product configuration (" + path +
           "): file troppo grande / file too large"},
  };
#ifndef _WIN32
  // mkfifo fails if the path exists, which is why each case first removes it. The FIFO must be
  // refused with 75 and not block on a read.
  cases.push_back({"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 75,
                   "File di configurazione del prodotto non leggibile / product configuration file unreadable: " +
                       path + " (Errore di accesso al percorso/file)"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path.c_str());
    c.make();
    try {
      (void)LoadProductConfig(path);
      ADD_FAILURE() << "loaded";
    } catch (const AppError& e) {
      EXPECT_EQ(e.Number(), c.number);
      EXPECT_EQ(e.Description(), c.description);
    }
  }
  std::remove(path.c_str());
  // Padding to exactly 64 KiB still loads, so the limit refuses only sizes above it.
  test::WriteFileBytes(path, good + std::string(64 * 1024 - good.size(), '#'));
  EXPECT_EQ(LoadProductConfig(path).keyASource, test::CommittedConfig().keyASource) << "64 KiB is still read";
}

}  // namespace
}  // namespace vlm
