#pragma once
// Message boxes: MessageBoxA on Windows, the terminal on POSIX.
//
// Automated runs must never block on a box. Two ways, on both builds:
//  - in-process: SetMessageBoxHandler installs a function that receives every box and
//    returns the answer (tests use it to record boxes and choose answers);
//  - across processes: with VELMORAN_MSGBOX_LOG set to a file path, each box is
//    appended to that file as one line "title<TAB>text<TAB>style" (style in decimal;
//    line breaks in the title and text written as "\n", tabs as "\t", other characters
//    as they are, ANSI), and answered at once without being shown: with the next
//    answer of VELMORAN_MSGBOX_ANSWERS (comma-separated: ok, cancel, abort, retry,
//    ignore, yes, no, in any letter case; used in order, one per box of the process,
//    then the default; an unknown word also takes the default), or by default with the
//    box's first button.
// The in-process handler comes first; without one and without VELMORAN_MSGBOX_LOG the
// box is shown. POSIX shows it on the terminal (standard error, UTF-8) and reads the
// answer from standard input when that is a terminal; otherwise the first button.
#include <cstdint>
#include <functional>
#include <string>

namespace vlm::platform {

namespace mb {
inline constexpr uint32_t Ok = 0x0;
inline constexpr uint32_t OkCancel = 0x1;
inline constexpr uint32_t AbortRetryIgnore = 0x2;
inline constexpr uint32_t YesNoCancel = 0x3;
inline constexpr uint32_t YesNo = 0x4;
inline constexpr uint32_t RetryCancel = 0x5;
inline constexpr uint32_t IconCritical = 0x10;
inline constexpr uint32_t IconQuestion = 0x20;
inline constexpr uint32_t IconExclamation = 0x30;
inline constexpr uint32_t IconInformation = 0x40;
}  // namespace mb

namespace answer {
inline constexpr int32_t Ok = 1;
inline constexpr int32_t Cancel = 2;
inline constexpr int32_t Abort = 3;
inline constexpr int32_t Retry = 4;
inline constexpr int32_t Ignore = 5;
inline constexpr int32_t Yes = 6;
inline constexpr int32_t No = 7;
}  // namespace answer

struct MessageBoxRequest {
  std::string text;   // ANSI text
  std::string title;  // ANSI text
  uint32_t style;     // mb:: buttons | icon
};

using MessageBoxHandler = std::function<int32_t(const MessageBoxRequest&)>;

// The answer of the first button of a box of `style` (its default answer).
[[nodiscard]] int32_t FirstButton(uint32_t style);

// Shows a box and returns the answer (answer::).
int32_t ShowMessageBox(const std::string& text, const std::string& title, uint32_t style);

// Replaces how boxes are shown, for this process; an empty handler restores the default.
// Returns the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace vlm::platform
