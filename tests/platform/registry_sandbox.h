#pragma once
// A registry place of its own for one test. POSIX: the registry folder points to a fresh
// temporary folder while the sandbox lives. Windows (and Wine): a key of the current user
// that no other run uses, deleted with its subkeys at the end.
#include <string>
#include <vector>

#include "platform/process_test_support.h"
#include "platform/registry.h"
#include "support/scoped_env.h"
#include "support/test_support.h"

namespace vlm::test {

class RegistrySandbox {
 public:
  RegistrySandbox() : base_(NewBase()) {}
#ifdef _WIN32
  ~RegistrySandbox() { DeleteTree(base_); }
#endif
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  // The sandbox's key under HKEY_CURRENT_USER, and a path below it.
  [[nodiscard]] const std::string& Base() const { return base_; }
  [[nodiscard]] std::string Key(const std::string& relative) const { return base_ + "\\" + relative; }
#ifndef _WIN32
  // The registry folder (the files "<root>.reg" live there).
  [[nodiscard]] const std::string& Folder() const { return folder_.Path(); }
#endif

  // Deletes a key of the current user and everything below it, with the platform's
  // calls only (the code under test is not trusted to clean up after itself).
  static void DeleteTree(const std::string& subKey) {
    std::vector<std::string> children;
    {
      platform::unique_hkey key;
      if (platform::RegOpen(platform::kHkeyCurrentUser, subKey, platform::RegAccess::Read, key) == 0) {
        std::string name;
        for (uint32_t i = 0; platform::RegEnumKey(key, i, 32768, name) == 0; ++i) children.push_back(name);
      }
    }
    for (const std::string& child : children) DeleteTree(subKey + "\\" + child);
    (void)platform::RegDeleteKey(platform::kHkeyCurrentUser, subKey);
  }

 private:
  static std::string NewBase() { return "Software\\VelmoranTest\\" + UniqueName("reg"); }

#ifndef _WIN32
  // The folder goes with everything in it, and the variable gets its old value back.
  TempDir folder_;
  ScopedEnv folder_variable_{"VELMORAN_REGISTRY_DIR", folder_.Path()};
#endif
  std::string base_;
};

}  // namespace vlm::test
