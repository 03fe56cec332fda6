// Boxes on the terminal: the title and the text on standard error, the answer from
// standard input when a person can type it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ansi.h"
#include "platform/message_box_native.h"
#include "platform/posix/terminal_answer.h"

namespace vlm::platform::detail {

namespace {

using Button = TerminalButton;

// The buttons of a box in their order, with the Italian captions of the Windows boxes.
std::vector<Button> ButtonsOf(uint32_t style) {
  switch (style & 0xF) {
    case mb::OkCancel: return {{answer::Ok, "OK"}, {answer::Cancel, "Annulla"}};
    case mb::AbortRetryIgnore:
      return {{answer::Abort, "Interrompi"}, {answer::Retry, "Riprova"}, {answer::Ignore, "Ignora"}};
    case mb::YesNoCancel: return {{answer::Yes, "S\xEC"}, {answer::No, "No"}, {answer::Cancel, "Annulla"}};
    case mb::YesNo: return {{answer::Yes, "S\xEC"}, {answer::No, "No"}};
    case mb::RetryCancel: return {{answer::Retry, "Riprova"}, {answer::Cancel, "Annulla"}};
    default: return {{answer::Ok, "OK"}};
  }
}

// Through the C streams, not the C++ ones: a program that holds the standard C++ streams
// builds them and their locale at every start, whether it shows a box or not.
void Show(const std::string& text) {
  (void)std::fwrite(text.data(), 1, text.size(), stderr);
  (void)std::fflush(stderr);
}

// A line of standard input without its end; nothing at the end of input.
std::optional<std::string> ReadLine() {
  // Anything the program printed comes before the question waits.
  (void)std::fflush(stdout);
  char* raw = nullptr;
  std::size_t room = 0;
  const ssize_t length = ::getline(&raw, &room, stdin);
  const std::unique_ptr<char, void (*)(void*)> buffer(raw, &std::free);
  std::optional<std::string> line;
  if (length >= 0) {
    line.emplace(buffer.get(), static_cast<std::size_t>(length));
    if (!line->empty() && line->back() == '\n') line->pop_back();
  }
  return line;
}

}  // namespace

int32_t ShowNativeMessageBox(const MessageBoxRequest& request) {
  const std::vector<Button> buttons = ButtonsOf(request.style);
  std::string choices;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    choices += (i == 0 ? "" : "  ") + std::to_string(i + 1) + ") " + AnsiToUtf8(buttons[i].second);
  }
  Show("\n[" + AnsiToUtf8(request.title) + "]\n" + AnsiToUtf8(request.text) + "\n");
  if (!::isatty(STDIN_FILENO)) {
    Show("-> " + AnsiToUtf8(buttons.front().second) + "\n");
    return buttons.front().first;
  }
  choices += "  (Invio: " + AnsiToUtf8(buttons.front().second) + ")";
  for (;;) {
    Show(choices + " > ");
    const std::optional<std::string> line = ReadLine();
    if (!line) return buttons.front().first;  // end of input
    if (const std::optional<int32_t> chosen = TerminalAnswer(*line, buttons)) return *chosen;
  }
}

}  // namespace vlm::platform::detail
