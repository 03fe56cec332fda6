#include "admin/command_line.h"

#include <gtest/gtest.h>

#include "admin/adm_failure.h"
#include "admin/failure_of.h"

namespace vlm::adm {
namespace {

TEST(AdmCommandLine, WordsOptionsAndFlags) {
  const CommandLine line = ParseCommandLine(
      {"aggiungi", "--utente", "mario", "luigi", "--admin", "--giorni-password=60", "--", "--strano"});
  EXPECT_EQ(line.words, (std::vector<std::string>{"aggiungi", "luigi", "--strano"}));
  EXPECT_EQ(line.Value("utente"), "mario");
  EXPECT_EQ(line.Value("giorni-password"), "60");
  EXPECT_TRUE(line.Has("admin"));
  EXPECT_FALSE(line.Has("tsv"));
  EXPECT_EQ(line.Word(5), "");
}

TEST(AdmCommandLine, MalformedOptionsAreUsageFailures) {
  const std::vector<std::vector<std::string>> cases = {
      {"elenco", "--sconosciuta"}, {"elenco", "--utente"},        {"elenco", "--tsv", "--tsv"},
      {"elenco", "--tsv=1"},       {"elenco", "--utente", "a", "--utente=b"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    EXPECT_EQ(FailureOf([&] { (void)ParseCommandLine(args); }), Exit::Usage);
  }
}

TEST(AdmCommandLine, ShapeOfACommand) {
  const CommandLine line = ParseCommandLine({"log", "copia", "2004-10-29", "x.txt", "--tsv", "--utente", "m"});
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 2, 2, {"tsv"}); }), Exit::Ok);
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 2, 2); }), Exit::Usage) << "--tsv is not allowed";
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 3, 3, {"tsv"}); }), Exit::Usage);
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 0, 1, {"tsv"}); }), Exit::Usage);
}

TEST(AdmCommandLine, WholeNumbers) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"0", 0},         {"300", 300},         {"2147483647", 2147483647}, {"2147483648", std::nullopt},
               {"-1", std::nullopt}, {"", std::nullopt}, {"3a", std::nullopt},      {" 3", std::nullopt},
               {"99999999999", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WholeNumber(c.text, 0, INT32_MAX), c.value);
  }
  EXPECT_EQ(WholeNumber("2", 0, 1), std::nullopt);
}

}  // namespace
}  // namespace vlm::adm
