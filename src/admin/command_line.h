#pragma once
// The administration program's command line: words (the command, its subcommand and its
// operands) and options "--name value", "--name=value" or "--name". A "--" ends the
// options, so an operand may start with "-".
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vlm::adm {

struct CommandLine {
  std::vector<std::string> words;
  std::map<std::string, std::string> values;  // options with a value, by name without "--"
  std::set<std::string> flags;                // options without a value

  [[nodiscard]] bool Has(const std::string& name) const { return flags.count(name) != 0 || values.count(name) != 0; }
  [[nodiscard]] std::optional<std::string> Value(const std::string& name) const;
  // The word at `index`, or the empty text.
  [[nodiscard]] std::string Word(size_t index) const { return index < words.size() ? words[index] : std::string(); }
};

// Options every command accepts: who administers, where the store and the logs are, how
// long to wait for the store, and whether to take it from a program that seems gone.
inline const std::set<std::string> kCommonOptions = {"utente", "archivio", "cartella-log", "attesa", "forza"};

// Splits the arguments. Unknown options, a missing value or an option given twice end
// the program with a usage failure.
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Ends with a usage failure when an option outside `allowed` (and the common ones) was
// given, or when the operands after the first `commandWords` words are fewer than
// `minOperands` (the message names the first missing one from `operandNames`, as "il
// nome dell'utente") or more than `maxOperands`.
void CheckShape(const CommandLine& line, size_t commandWords, size_t minOperands, size_t maxOperands,
                const std::set<std::string>& allowed = {}, const std::vector<std::string>& operandNames = {});

// A line typed in a session as words: blanks separate them, and a word in double or
// single quotes may hold blanks. Ends with a usage failure at a quote left open.
[[nodiscard]] std::vector<std::string> SplitTypedWords(const std::string& text);

// True when the arguments ask for help ("--help" or "-h" before any "--").
[[nodiscard]] bool AsksForHelp(const std::vector<std::string>& args);

// A whole number from `min` to `max` given as option `name`, or `fallback` when absent.
[[nodiscard]] int32_t NumberOption(const CommandLine& line, const std::string& name, int32_t fallback, int32_t min,
                                   int32_t max);
// The text as a whole decimal number from `min` to `max`; nothing otherwise.
[[nodiscard]] std::optional<int32_t> WholeNumber(const std::string& text, int32_t min, int32_t max);

}  // namespace vlm::adm
