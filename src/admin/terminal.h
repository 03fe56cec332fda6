#pragma once
// Where the administration program talks to its user: messages out, passwords in. The
// program's logic speaks only to this interface, so tests can stand in for a terminal.
#include <cstdint>
#include <optional>
#include <string>

namespace vlm::adm {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Results, on standard output.
  virtual void Out(const std::string& text) = 0;
  // Messages and warnings, on standard error.
  virtual void Err(const std::string& text) = 0;
  // A password: typed without echo after `prompt` at a terminal, otherwise the next line
  // of standard input. Nothing at the end of input.
  [[nodiscard]] virtual std::optional<std::string> Secret(const std::string& prompt) = 0;

  // Whether a person types at a terminal (a session is offered only then).
  [[nodiscard]] virtual bool Interactive() { return false; }

  enum class Answer { Line, Ended, Idle };
  struct Typed {
    Answer answer = Answer::Ended;
    std::string text;
  };
  // A line typed with echo after `prompt`; Idle when none came within `timeoutMs`.
  [[nodiscard]] virtual Typed Line(const std::string& /*prompt*/, int32_t /*timeoutMs*/) { return {}; }
};

// The process's own terminal or redirected standard streams.
class SystemTerminal final : public Terminal {
 public:
  void Out(const std::string& text) override;
  void Err(const std::string& text) override;
  [[nodiscard]] std::optional<std::string> Secret(const std::string& prompt) override;
  [[nodiscard]] bool Interactive() override;
  [[nodiscard]] Typed Line(const std::string& prompt, int32_t timeoutMs) override;
};

}  // namespace vlm::adm
