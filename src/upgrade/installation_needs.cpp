/*
 * Checks, before the upgrade touches any file, that the installation folder will hold every file
 * the new programs need. NeededFiles lists the three programs, the hook library when the build
 * names one, and the product configuration. UnmetNeed counts a name as present when the payload
 * writes it to the app folder or it is already there, then requires an existing configuration to
 * load. The first unmet need becomes the refusal text.
 */
#include "upgrade/installation_needs.h"

#include <set>
#include <vector>

#include "common/app_error.h"
#include "common/kor_common.h"
#include "crypt/product_config.h"
#include "platform/process.h"
#include "platform/sys_hook.h"
#include "upgrade/payload_install.h"
#include "upgrade/upgrade_texts.h"

namespace vlm {

namespace {
namespace texts = upgrade_texts;

std::vector<std::string> NeededFiles() {
  std::vector<std::string> names;
  for (const char* program : {"VelmoranCk", "VelmoranAdm", "Velmoran"}) {
    names.push_back(platform::ExecutableFileName(program));
  }
  if (platform::SysHook::kLibraryFile[0] != '\0') names.emplace_back(platform::SysHook::kLibraryFile);
  names.emplace_back(kProductConfigFileName);
  return names;
}

// An installed configuration stays; the new programs must be able to load it.
bool LoadsAsConfiguration(const std::string& path) {
  try {
    (void)LoadProductConfig(path);
    return true;
  } catch (const AppError&) {
    return false;
  }
}
}  // namespace

std::string UnmetNeed(const std::string& appFolder, const PayloadStore& store) {
  const std::set<std::string> written = PayloadFilesInApp(store);
  for (const std::string& name : NeededFiles()) {
    if (!written.contains(name) && !KorCommon::FileExists(appFolder + name)) {
      return texts::kMissingNeedBegin + name + texts::kMissingNeedEnd + "\r\n" + texts::kNotDone;
    }
  }
  const std::string config = appFolder + std::string(kProductConfigFileName);
  // Only a configuration already on disk is test-loaded, because an existing one is kept rather
  // than replaced.
  if (KorCommon::FileExists(config) && !LoadsAsConfiguration(config)) {
    return std::string(texts::kConfigUnusable) + "\r\n" + texts::kNotDone;
  }
  return {};
}

}  // namespace vlm
