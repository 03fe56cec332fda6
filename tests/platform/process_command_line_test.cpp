/*
 * Table-driven checks of three helpers: taking the arguments off a command line, quoting one
 * argument so the runtime splits it back unchanged, and joining a program with its arguments into
 * one line.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/command_line.h"

namespace vlm::platform {
namespace {

// Used by both tables: the input comes first and the expected result second, though for quoting
// the input is a single argument.
struct ArgumentsCase {
  const char* commandLine;
  const char* arguments;
};

TEST(ArgumentsAfterProgramName, SkipsTheProgramNameLikeTheRuntime) {
  const ArgumentsCase cases[] = {
      {R"("C:\Program Files\Velmoran\VelmoranCk.exe" debug)", "debug"},
      {"VelmoranCk.exe   debug", "debug"},
      {"VelmoranCk.exe \t silent  ", "silent  "},  // blanks behind the arguments stay
      {R"("VelmoranCk.exe"debug)", "debug"},         // a quoted name ends at its quote
      {R"(VlmUpd.exe "a b" c)", R"("a b" c)"},
      {R"("C:\a b\VlmUpd.exe")", ""},
      {"VlmUpd.exe", ""},
      {R"("C:\never closed)", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArgumentsAfterProgramName(c.commandLine), c.arguments) << c.commandLine;
  }
}

TEST(QuoteWindowsArgument, QuotesOnlyWhatTheRuntimeWouldSplit) {
  const ArgumentsCase cases[] = {
      {"plain", "plain"},
      {R"(C:\Dati\)", R"(C:\Dati\)"},  // backslashes without quotes need no escape
      {"", R"("")"},
      {"una parola", R"("una parola")"},
      {"tab\there", "\"tab\there\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\my path\)", R"("C:\my path\\")"},  // doubled before the closing quote
      {R"(a\\"b)", R"("a\\\\\"b")"},
      {R"(x\y z)", R"("x\y z")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuoteWindowsArgument(c.commandLine), c.arguments) << c.commandLine;
  }
}

TEST(BuildWindowsCommandLine, QuotesTheProgramAndEachArgument) {
  EXPECT_EQ(BuildWindowsCommandLine(R"(C:\Program Files\x.exe)", {"debug", "a b", ""}),
            R"("C:\Program Files\x.exe" debug "a b" "")");
}

}  // namespace
}  // namespace vlm::platform
