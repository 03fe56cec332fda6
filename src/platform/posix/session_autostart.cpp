/*
 * Starts a program at login by writing a desktop entry "<name>.desktop" into the user's autostart
 * folder. SetSessionAutostart first creates each missing folder of the path, then writes the
 * entry, with the program as one quoted Exec argument. RemoveSessionAutostart counts a missing
 * file as already removed. SessionAutostartFile returns the path only when the file's length can
 * be read.
 */
#include "platform/session_autostart.h"

#include <cstdlib>

#include "common/ansi.h"
#include "common/error_numbers.h"
#include "platform/file_system.h"

namespace vlm::platform {

namespace {
std::string AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base = config != nullptr ? config : "";
  // The XDG rules ignore relative paths.
  if (base.empty() || base[0] != '/') {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.config";
  }
  return base + "/autostart";
}

std::string EntryFile(const std::string& name) { return AutostartFolder() + "/" + name + ".desktop"; }

int32_t MakeFolders(const std::string& path) {
  // Each prefix ending before a '/', and the whole path, is checked in turn. For
  // "/home/u/.config/autostart" that is "/home", "/home/u" and so on; existing folders are
  // skipped, and the first failing create ends the walk.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string partial = path.substr(0, i);
    std::vector<DirEntry> found;
    if (FindEntries(partial, attr::Directory | attr::Hidden, found) == err::Ok && !found.empty()) continue;
    if (const int32_t rc = CreateFolder(partial); rc != err::Ok) return rc;
  }
  return err::Ok;
}

// The program as one argument of an Exec line: quoted, with the characters the quoting
// reserves escaped, and every backslash doubled once more by the file's string rule.
std::string ExecArgument(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    // The quoting needs one backslash before these characters and the file's string rule doubles
    // it, so "a$b" becomes "a\\$b"; '%' is written twice because the Exec line reserves it for
    // field codes.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}
}  // namespace

bool HasSessionAutostart() { return true; }

int32_t SetSessionAutostart(const std::string& name, const std::string& title, const std::string& program) {
  if (const int32_t rc = MakeFolders(AutostartFolder()); rc != err::Ok) return rc;
  const std::string text = AnsiToUtf8("[Desktop Entry]\nType=Application\nName=" + title + "\nExec=" +
                                      ExecArgument(program) + "\nTerminal=false\nNoDisplay=true\n");
  File out;
  if (const int32_t rc = OpenFile(EntryFile(name), Access::Write, Share::Read, Disposition::CreateAlways, out);
      rc != err::Ok) {
    return rc;
  }
  return out.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

int32_t RemoveSessionAutostart(const std::string& name) {
  const int32_t rc = DeleteFile(EntryFile(name));
  // A missing file or folder counts as already removed.
  return rc == err::FileNotFound || rc == err::PathNotFound ? err::Ok : rc;
}

std::optional<std::string> SessionAutostartFile(const std::string& name) {
  int64_t length = 0;
  const std::string file = EntryFile(name);
  // Only whether the length can be read matters; the length itself is not used.
  if (FileLength(file, length) != err::Ok) return std::nullopt;
  return file;
}

}  // namespace vlm::platform
