#pragma once
// How the administration program ends: its exit codes, one per class of failure, and the
// failure that carries a code and the Italian message for standard error.
#include <stdexcept>
#include <string>

namespace vlm::adm {

enum class Exit : int {
  Ok = 0,
  Usage = 1,        // unknown command, missing or wrong arguments
  Access = 2,       // no administrator's credentials, or wrong ones
  Busy = 3,         // the user store could not be had from the program holding it
  Refused = 4,      // the request breaks a rule (password used before, name taken, ...)
  Failure = 5,      // a file, store or registry operation failed
  Undecodable = 6,  // a log was copied, but some of its lines do not decipher
};

class AdmFailure : public std::runtime_error {
 public:
  AdmFailure(Exit code, const std::string& message) : std::runtime_error(message), code_(code) {}
  [[nodiscard]] Exit Code() const noexcept { return code_; }

 private:
  Exit code_;
};

[[noreturn]] inline void Fail(Exit code, const std::string& message) { throw AdmFailure(code, message); }

}  // namespace vlm::adm
