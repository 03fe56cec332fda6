/*
 * Gives the running module's file name without its folder and without its last extension.
 */
#include <string>

#include "common/kor_common.h"
#include "platform/process.h"

namespace vlm::KorCommon {

std::string ProgramName() {
  const std::string path = platform::ModulePath();
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last dot counts, so "app.setup.exe" becomes "app.setup".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot + 1 < name.size()) name.resize(dot);  // "a." has no extension
  return name;
}

}  // namespace vlm::KorCommon
