#include "upgrade/payload_install.h"

#include <vector>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"

namespace vlm {

namespace {
// The manifest's fields: split at every comma, nothing trimmed or unquoted.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Field `index` (0-based); reading past the line's last field raises 9, as indexing past
// the end of the split's array does.
const std::string& Field(const std::vector<std::string>& fields, size_t index) {
  if (index >= fields.size()) Raise(err::SubscriptOutOfRange, KorCommon::ProgramName());
  return fields[index];
}

std::string Destination(const std::string& word, const std::string& appFolder) {
  const std::string lower = ToLower(word);
  if (lower == "app") return appFolder;
  if (lower == "sys") return KorCommon::SystemDir();
  if (lower == "win") return KorCommon::WindowsDir();
  return {};
}

void RaiseIfFailed(int32_t rc) {
  if (rc != err::Ok) Raise(rc, KorCommon::ProgramName());
}

// Writes the entry's bytes as the whole new content of `path`. The old file has been
// deleted when it could be; creating afresh also cuts one that could not be deleted but
// may be written, so no tail of it stays behind. Others may read, not write, meanwhile.
void WriteEntry(const PayloadStore& store, uint32_t id, const std::string& path) {
  const std::span<const uint8_t> bytes = store.Data(id);
  platform::File file;
  RaiseIfFailed(platform::OpenFile(path, platform::Access::Write, platform::Share::Read,
                                   platform::Disposition::CreateAlways, file));
  RaiseIfFailed(file.Write(bytes));
  file.Close();
  // The programs it installs must stay runnable where the run right is the file's own.
  RaiseIfFailed(platform::AllowRunningIfProgram(path));
}

// A line with an action: only the action's steps.
void RunAction(const std::string& action, const std::string& destination, const std::string& name,
               const PayloadStore& store, uint32_t id, ServerRegistration& registration) {
  if (action == "reg+cp") {
    if (!destination.empty()) {
      if (KorCommon::FileExists(destination + name)) {
        registration.UnRegSvr(name);
        (void)KorCommon::KillFile(destination + name, true);
      }
      WriteEntry(store, id, destination + name);
    }
    registration.RegSvr(name);
  } else if (action == "reg") {
    registration.RegSvr(name);
  } else if (action == "unreg") {
    if (KorCommon::FileExists(destination + name)) {
      registration.UnRegSvr(name);
      (void)KorCommon::KillFile(name, false);
    }
  } else if (action == "del") {
    (void)KorCommon::KillFile(name, false);
  } else if (action == "keep") {
    // An existing file stays: the configuration's keys open every store and log written.
    if (!destination.empty() && !KorCommon::FileExists(destination + name)) WriteEntry(store, id, destination + name);
  }
}

void InstallEntry(uint32_t id, const std::string& appFolder, const PayloadStore& store,
                  ServerRegistration& registration) {
  const std::vector<std::string> fields = Fields(store.ManifestLine(id));
  const std::string destination = Destination(fields[0], appFolder);
  if (fields.size() >= 3) {
    RunAction(ToLower(fields[2]), destination, fields[1], store, id, registration);
    return;
  }
  if (destination.empty()) return;
  const std::string path = destination + Field(fields, 1);
  (void)KorCommon::KillFile(path, true);  // a file that is not there is fine
  WriteEntry(store, id, path);
}
}  // namespace

void InstallPayload(const std::string& appFolder, const PayloadStore& store, ServerRegistration& registration) {
  for (uint32_t id = kFirstPayloadEntry; id <= kLastPayloadEntry; ++id) InstallEntry(id, appFolder, store, registration);
}

std::set<std::string> PayloadFilesInApp(const PayloadStore& store) {
  std::set<std::string> names;
  for (uint32_t id = kFirstPayloadEntry; id <= kLastPayloadEntry; ++id) {
    const std::vector<std::string> fields = Fields(store.ManifestLine(id));
    if (fields.size() < 2 || ToLower(fields[0]) != "app") continue;
    const std::string action = fields.size() >= 3 ? ToLower(fields[2]) : std::string();
    if (fields.size() == 2 || action == "reg+cp" || action == "keep") names.insert(fields[1]);
  }
  return names;
}

}  // namespace vlm
