#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/folder_paths.h"

namespace vlm::platform {

namespace {
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
  if (std::string home = Env("HOME"); !home.empty()) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
  return "/tmp";
}

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  std::string folder = Env(variable);
  // The XDG rules ignore relative paths.
  if (folder.empty() || folder[0] != '/') folder = HomeFolder() + "/" + fallbackUnderHome;
  return folder;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Creates the folder and every missing one above it; failures show at first use. The
// folders are asked for at every settings read, so an existing folder costs one stat.
void CreateAll(const std::string& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string partial = path.substr(0, i);
      if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return;
    }
  }
}

std::string ConfiguredPath(const char* variable, const char* xdgVariable, const char* xdgFallback, const char* leaf) {
  std::string folder = Env(variable);
  if (folder.empty()) folder = XdgFolder(xdgVariable, xdgFallback) + "/velmoran/" + leaf;
  return WithoutTrailingSlash(folder);
}

std::string Configured(const char* variable, const char* xdgVariable, const char* xdgFallback, const char* leaf) {
  std::string folder = ConfiguredPath(variable, xdgVariable, xdgFallback, leaf);
  CreateAll(folder);
  return folder;
}
}  // namespace

std::string SystemFolder() {
  return Configured("VELMORAN_SYSTEM_DIR", "XDG_DATA_HOME", ".local/share", "system32");
}

std::string WindowsFolder() {
  return Configured("VELMORAN_WINDOWS_DIR", "XDG_DATA_HOME", ".local/share", "windows");
}

std::string PackageConfigFolder() {
  const std::string folder = Env("VELMORAN_PACKAGE_CONFIG_DIR");
  return WithoutTrailingSlash(folder.empty() ? "/etc/velmoran" : folder);
}

std::string MachineRegistryFolder() {
  const std::string folder = Env("VELMORAN_MACHINE_REGISTRY_DIR");
  return WithoutTrailingSlash(folder.empty() ? "/etc/velmoran/registry" : folder);
}

std::string RegistryFolder() {
  return Configured("VELMORAN_REGISTRY_DIR", "XDG_CONFIG_HOME", ".config", "registry");
}

namespace posix {
std::string RegistryFolderPath() {
  return ConfiguredPath("VELMORAN_REGISTRY_DIR", "XDG_CONFIG_HOME", ".config", "registry");
}
}  // namespace posix

}  // namespace vlm::platform
