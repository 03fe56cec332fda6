/*
 * Turns the program's arguments into plain words, option values and flags, and checks them against
 * what each command accepts. ParseCommandLine sorts each argument by the fixed sets of known
 * options and fails on unknown, repeated or valueless ones. CheckShape then checks a parsed line
 * against one command's options and operand count. SplitTypedWords splits a line typed in a
 * session, and every failure is an AdmFailure with code 1.
 */
#include "admin/command_line.h"

#include <algorithm>
#include <cstdint>

#include "admin/adm_failure.h"

namespace vlm::adm {

namespace {
// Options that take a value; every other known option is a flag.
const std::set<std::string> kValueOptions = {"utente",          "archivio",          "cartella-log", "attesa",
                                             "giorni-password", "giorni-inattivita", "privilegio",   "giorni"};
// A flag written as --name=value is rejected as unknown, since flags take no value.
const std::set<std::string> kFlagOptions = {"admin", "tsv", "conferma", "forza", "sovrascrivi", "tutti"};
// The options whose value is a number of days.
const std::set<std::string> kDayOptions = {"giorni", "giorni-password", "giorni-inattivita"};

[[noreturn]] void UsageFailure(const std::string& message) {
  Fail(Exit::Usage, message + "\nPer l'elenco dei comandi: VelmoranAdm aiuto");
}
}  // namespace

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  const auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--" itself and any shorter or single-dash argument such as "-h" fall into this branch;
    // after "--", every other argument, even one starting with "--", is a plain word.
    if (optionsEnded || arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      if (arg == "--") {
        optionsEnded = true;
      } else {
        line.words.push_back(arg);
      }
      continue;
    }
    std::string name = arg.substr(2);
    std::optional<std::string> inlineValue;
    // --giorni=3 gives the name "giorni" and the value "3"; --giorni= gives an empty value.
    if (const auto equals = name.find('='); equals != std::string::npos) {
      inlineValue = name.substr(equals + 1);
      name.resize(equals);
    }
    if (line.Has(name)) UsageFailure("Opzione ripetuta: --" + name);
    if (kValueOptions.count(name) != 0) {
      if (inlineValue) {
        line.values[name] = *inlineValue;
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so "--utente --tsv" sets utente to
        // "--tsv".
        line.values[name] = args[++i];
      } else {
        UsageFailure("Manca il valore dell'opzione --" + name);
      }
    } else if (kFlagOptions.count(name) != 0 && !inlineValue) {
      line.flags.insert(name);
    } else {
      UsageFailure("Opzione sconosciuta: " + arg);
    }
  }
  return line;
}

std::vector<std::string> SplitTypedWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  // Only double or single quotes group words, and there are no escapes; a quote may open mid-word,
  // so ab"c d"e gives the single word "abc de", and "" gives an empty word.
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote != 0) Fail(Exit::Usage, std::string("Virgolette non chiuse: manca ") + quote + " alla fine.");
  if (inWord) words.push_back(word);
  return words;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Help options after "--" are plain words and do not count.
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

void CheckShape(const CommandLine& line, size_t commandWords, size_t minOperands, size_t maxOperands,
                const std::set<std::string>& allowed, const std::vector<std::string>& operandNames) {
  const auto accepted = [&](const std::string& name) { return kCommonOptions.count(name) + allowed.count(name) != 0; };
  for (const std::string& flag : line.flags) {
    if (!accepted(flag)) UsageFailure("L'opzione --" + flag + " non vale per questo comando");
  }
  for (const auto& [name, value] : line.values) {
    if (!accepted(name)) UsageFailure("L'opzione --" + name + " non vale per questo comando");
  }
  // Counts the words after the command words, never below zero: "log pulisci" with two command
  // words gives 0.
  const size_t operands = line.words.size() - std::min(line.words.size(), commandWords);
  if (operands < minOperands) {
    UsageFailure("Manca " + (operands < operandNames.size() ? operandNames[operands] : std::string("un argomento")) +
                 ".");
  }
  if (operands <= maxOperands) return;
  const std::string& extra = line.words[commandWords + maxOperands];
  // A number on its own is an option's value without its option, as "log pulisci 3".
  for (const std::string& option : kDayOptions) {
    if (allowed.count(option) != 0 && WholeNumber(extra, 0, INT32_MAX)) {
      UsageFailure("Il numero " + extra + " va dato con la sua opzione, per esempio --" + option + " " + extra + ".");
    }
  }
  UsageFailure("Troppi argomenti: " + extra);
}

std::optional<int32_t> WholeNumber(const std::string& text, int32_t min, int32_t max) {
  // At most ten digits keeps the value inside int64_t before the range check; signs and blanks are
  // rejected, and leading zeros are accepted, so "007" gives 7.
  if (text.empty() || text.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t NumberOption(const CommandLine& line, const std::string& name, int32_t fallback, int32_t min, int32_t max) {
  const std::optional<std::string> text = line.Value(name);
  // An absent option returns the fallback without a range check; a present but invalid value is a
  // usage failure.
  if (!text) return fallback;
  const std::optional<int32_t> value = WholeNumber(*text, min, max);
  if (!value) {
    UsageFailure("--" + name + " vuole un numero intero da " + std::to_string(min) + " a " + std::to_string(max) +
                 ": " + *text);
  }
  return *value;
}

}  // namespace vlm::adm
