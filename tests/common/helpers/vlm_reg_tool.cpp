// The product's registry class from the command line, for the tests that hold it against
// the system's own registry tool. Keys are under HKEY_CURRENT_USER.
//   vlm_reg_tool write <subkey> <name> <text>     WriteString; prints the status
//   vlm_reg_tool writenum <subkey> <name> <n>     WriteNumber; prints the status
//   vlm_reg_tool read <subkey> <name>             prints ReadString (default "<missing>")
//   vlm_reg_tool readnum <subkey> <name>          prints ReadNumber (default -999)
//   vlm_reg_tool delete <subkey>                  DeleteRegNodes; prints the status
// Ends with 0 when the call succeeded, 1 when it failed, 2 for a wrong command line.
#include <cstdio>
#include <string>

#include "common/registry.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  const std::string sub_key = argv[2];
  const auto root = vlm::platform::kHkeyCurrentUser;
  vlm::CRegistry registry;
  int32_t status = 0;
  if (command == "write" && argc == 5) {
    status = registry.WriteString(root, sub_key, argv[3], argv[4]);
  } else if (command == "writenum" && argc == 5) {
    status = registry.WriteNumber(root, sub_key, argv[3], std::stoi(argv[4]));
  } else if (command == "read" && argc == 4) {
    std::printf("%s\n", registry.ReadString(root, sub_key, argv[3], "<missing>", 4096).c_str());
    return 0;
  } else if (command == "readnum" && argc == 4) {
    std::printf("%d\n", static_cast<int>(registry.ReadNumber(root, sub_key, argv[3], -999)));
    return 0;
  } else if (command == "delete" && argc == 3) {
    status = registry.DeleteRegNodes(root, sub_key);
  } else {
    return 2;
  }
  std::printf("%d\n", static_cast<int>(status));
  return status == 0 ? 0 : 1;
}
