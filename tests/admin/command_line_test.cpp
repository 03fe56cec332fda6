/*
 * Tests the command-line layer of the administration program. ParseCommandLine turns arguments
 * into positional words plus options and flags, and CheckShape then checks a parsed line against a
 * command's argument counts and allowed options, naming what is missing or extra. SplitTypedWords
 * turns a line typed in a session into the same kind of argument list. AsksForHelp and WholeNumber
 * are checked on their own. Every failure is an AdmFailure whose exit code is Usage, read back
 * through FailureOf.
 */
#include "admin/command_line.h"

#include <gtest/gtest.h>

#include "admin/adm_failure.h"
#include "admin/failure_of.h"

namespace vlm::adm {
namespace {

TEST(AdmCommandLine, WordsOptionsAndFlags) {
  // "--utente mario" takes its value from the next argument and "--giorni-password=60" carries its
  // value after the equals sign. After "--", "--strano" is a plain word. Word with an index past
  // the end gives an empty string.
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
  // Usage failures, in order: an unknown option, an option with no value, a flag given twice, a
  // flag given a value, and one option given twice in its two forms.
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
  // With 2 command words, exactly 2 arguments are required here. "--utente" passes although only
  // "tsv" is listed as allowed.
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 2, 2, {"tsv"}); }), Exit::Ok);
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 2, 2); }), Exit::Usage) << "--tsv is not allowed";
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 3, 3, {"tsv"}); }), Exit::Usage);
  EXPECT_EQ(FailureOf([&] { CheckShape(line, 2, 0, 1, {"tsv"}); }), Exit::Usage);
}

TEST(AdmCommandLine, WhatIsMissingOrTooMuchIsNamed) {
  const auto messageOf = [](const std::vector<std::string>& args, size_t min, size_t max,
                            const std::set<std::string>& allowed, const std::vector<std::string>& names) {
    // Returns what CheckShape throws, or an empty string when the line has the right shape.
    try {
      CheckShape(ParseCommandLine(args), 1, min, max, allowed, names);
    } catch (const AdmFailure& failure) {
      EXPECT_EQ(failure.Code(), Exit::Usage);
      return std::string(failure.what());
    }
    // ScriptedTerminal: 22: A Terminal that plays back queued passwords and typed lines and
    // records what the program prints, which prompts it showed and which timeouts it asked for, so
    // a test can check a whole run afterwards.
    return std::string();
  };
  const struct {
    std::vector<std::string> args;
    size_t min, max;
    std::set<std::string> allowed;
    std::vector<std::string> names;
    const char* message;  // the first line
  } cases[] = {
      {{"elimina"}, 1, 1, {}, {"il nome dell'utente"}, "Manca il nome dell'utente."},
      {{"copia", "2004-10-29"}, 2, 2, {}, {"il giorno", "il file"}, "Manca il file."},
      {{"copia"}, 2, 2, {}, {}, "Manca un argomento."},
      {{"elimina", "a", "b"}, 1, 1, {}, {}, "Troppi argomenti: b"},
      {{"pulisci", "30"}, 0, 0, {"giorni"}, {}, "Il numero 30 va dato con la sua opzione, per esempio --giorni 30."},
      {{"elimina", "a", "30"}, 1, 1, {}, {}, "Troppi argomenti: 30"},
      {{"elimina", "a"}, 1, 1, {}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string message = messageOf(c.args, c.min, c.max, c.allowed, c.names);
    EXPECT_EQ(message.substr(0, message.find('\n')), c.message);
  }
}

TEST(AdmCommandLine, TypedLinesSplitIntoWords) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"elenco", {"elenco"}},
      {"  aggiungi  luigi\t--admin ", {"aggiungi", "luigi", "--admin"}},
      {"aggiungi \"Ufficio vendite\"", {"aggiungi", "Ufficio vendite"}},
      {"log copia 2004-10-29 'C:\\Log di oggi.txt'", {"log", "copia", "2004-10-29", "C:\\Log di oggi.txt"}},
      {"elimina \"\"", {"elimina", ""}},
      {"a\"b c\"d", {"ab cd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitTypedWords(c.text), c.words);
  }
  // An unclosed quote is a usage failure.
  EXPECT_EQ(FailureOf([] { (void)SplitTypedWords("aggiungi \"Ufficio"); }), Exit::Usage);
}

TEST(AdmCommandLine, HelpIsAskedAnywhereBeforeTheEndOfOptions) {
  // Help is recognised only as the exact words "--help" or "-h", and only before "--".
  EXPECT_TRUE(AsksForHelp({"--help"}));
  EXPECT_TRUE(AsksForHelp({"-h"}));
  EXPECT_TRUE(AsksForHelp({"elimina", "luigi", "--help"}));
  EXPECT_FALSE(AsksForHelp({"elimina", "--", "-h"}));
  EXPECT_FALSE(AsksForHelp({"elimina", "--helpme"}));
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
