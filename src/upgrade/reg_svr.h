#pragma once
// Registration and unregistration of component servers (COM libraries and controls)
// through the system's registration tool, started silent and hidden, without waiting
// for it: the upgrade does not look at its outcome.
//
// Where the system has no registration tool (the POSIX build) nothing is started: the
// methods give the notice "registration not available" to the notice sink (by default
// standard error, where the upgrade's terminal form shows it) and return 0.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vlm {

class CRegSvr {
 public:
  using NoticeSink = std::function<void(const std::string&)>;

  // The system's registration tool; notices on standard error.
  CRegSvr();
  // `tool`: full path of the program to start (empty: none, every call gives a notice);
  // `notice`: where the notices go.
  CRegSvr(std::string tool, NoticeSink notice);

  // Starts "<tool> /s <sCtl>" and returns the started process's identifier. `sCtl`
  // reaches the tool as one argument, blanks included. Raises AppError with the
  // platform's error number when the tool cannot be started.
  [[nodiscard]] int32_t RegSvr(const std::string& sCtl) const;
  // The same with "/u /s".
  [[nodiscard]] int32_t UnRegSvr(const std::string& sCtl) const;

 private:
  [[nodiscard]] int32_t Start(std::vector<std::string> args, const std::string& notice) const;

  std::string tool_;
  NoticeSink notice_;
};

// The notices of a system without registration tool, in Windows-1252.
[[nodiscard]] std::string RegistrationUnavailableNotice(const std::string& sCtl);
[[nodiscard]] std::string UnregistrationUnavailableNotice(const std::string& sCtl);

}  // namespace vlm
