#include "upgrade/payload_install.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"
#include "upgrade/upgrade_texts.h"

namespace vlm {

namespace {
namespace texts = upgrade_texts;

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

// Room left beside the new files on each volume: folder entries and the file system's own
// bookkeeping of the files written.
constexpr uint64_t kSpareBytes = 64 * 1024;

constexpr char kStagedSuffix[] = ".new";
constexpr char kKeptSuffix[] = ".old";

// One file the loop puts in place: staged beside its target, then swapped in; the original
// stays beside it until the whole payload is in.
struct Placement {
  std::string target;
  std::span<const uint8_t> bytes;
  std::string folder;
  platform::EntryKind before = platform::EntryKind::Missing;
  bool staged = false;
  bool kept = false;    // the original was moved to target + ".old"
  bool placed = false;  // the new file stands at target
  [[nodiscard]] std::string Staged() const { return target + kStagedSuffix; }
  [[nodiscard]] std::string Kept() const { return target + kKeptSuffix; }
};

// One manifest line, read before anything is touched.
struct Step {
  bool plainCopy = false;  // a line of one or two fields
  std::string action;      // lower case
  std::string destination;
  std::string name;
  std::optional<size_t> placement;  // the file it writes, if any
};

[[noreturn]] void RaiseWithOutcome(int32_t number, const std::string& description, const std::string& outcome) {
  throw AppError(number, KorCommon::ProgramName(),
                 (description.empty() ? err::Description(number) : description) + "\r\n" + outcome);
}

class Install {
 public:
  Install(const std::string& appFolder, const PayloadStore& store, ServerRegistration& registration,
          InstallFileOps& files)
      : app_(appFolder), store_(store), registration_(registration), files_(files) {}

  void Run() {
    try {
      Plan();
      Check();
      Stage();
    } catch (const AppError& e) {
      RemoveStaged();
      RaiseWithOutcome(e.Number(), e.Description(), texts::kNothingChanged);
    }
    try {
      for (const Step& step : steps_) Commit(step);
    } catch (const AppError& e) {
      const std::vector<std::string> lost = RollBack();
      if (lost.empty()) RaiseWithOutcome(e.Number(), e.Description(), texts::kRestored);
      std::string names;
      for (const std::string& name : lost) names += (names.empty() ? "" : ", ") + name;
      RaiseWithOutcome(e.Number(), e.Description(), texts::kNotRestoredBegin + names + texts::kNotRestoredEnd);
    }
    // Done: the originals go. One that cannot be removed now stays beside its successor.
    for (const Placement& placement : placements_) {
      if (placement.kept) DropKept(placement.Kept());
    }
  }

 private:
  void Plan() {
    for (uint32_t id = kFirstPayloadEntry; id <= kLastPayloadEntry; ++id) {
      const std::vector<std::string> fields = Fields(store_.ManifestLine(id));
      Step step;
      step.destination = Destination(fields[0], app_);
      if (fields.size() >= 3) {
        step.action = ToLower(fields[2]);
        step.name = fields[1];
      } else {
        if (step.destination.empty()) continue;
        step.plainCopy = true;
        step.name = Field(fields, 1);
      }
      if (Writes(step)) {
        step.placement = placements_.size();
        placements_.push_back(Placement{step.destination + step.name, store_.Data(id), step.destination});
      }
      steps_.push_back(std::move(step));
    }
  }

  [[nodiscard]] bool Writes(const Step& step) const {
    if (step.destination.empty()) return false;
    if (step.plainCopy || step.action == "reg+cp") return true;
    // An existing configuration stays: its keys open every store and log written.
    return step.action == "keep" && !Exists(step.destination + step.name);
  }

  [[nodiscard]] bool Exists(const std::string& path) const {
    platform::EntryKind kind = platform::EntryKind::Missing;
    return files_.Kind(path, kind) != err::Ok || kind != platform::EntryKind::Missing;
  }

  // Rights and room, before anything changes: every original can be moved aside (a link
  // is moved as itself, never written through), and every volume holds the new files.
  void Check() {
    std::map<std::string, uint64_t> needed;
    for (Placement& placement : placements_) {
      RaiseIfFailed(files_.Kind(placement.target, placement.before));
      if (placement.before == platform::EntryKind::Other) Raise(err::PathFileAccess, KorCommon::ProgramName());
      if (placement.before == platform::EntryKind::File) {
        uint32_t attributes = 0;
        RaiseIfFailed(files_.Attributes(placement.target, attributes));
        // A read-only original is moved aside all the same; only one in use stands in the way.
        if ((attributes & platform::attr::ReadOnly) == 0) RaiseIfFailed(files_.ProbeWritable(placement.target));
      }
      // Leftovers of an interrupted run (or anything put there) go first, links as links.
      for (const std::string& beside : {placement.Staged(), placement.Kept()}) {
        if (Exists(beside)) RaiseIfFailed(files_.Remove(beside));
      }
      needed[placement.folder] += placement.bytes.size();
    }
    for (const auto& [folder, bytes] : needed) {
      uint64_t free = 0;
      RaiseIfFailed(files_.FreeBytes(folder, free));
      if (free < bytes + kSpareBytes) Raise(err::DiskFull, KorCommon::ProgramName());
    }
  }

  void Stage() {
    for (Placement& placement : placements_) {
      placement.staged = true;  // a failed write may leave a part to remove
      RaiseIfFailed(files_.WriteNew(placement.Staged(), placement.bytes));
    }
  }

  void RemoveStaged() {
    for (Placement& placement : placements_) {
      if (placement.staged && !placement.placed) (void)files_.Remove(placement.Staged());
      placement.staged = false;
    }
  }

  // A line with an action takes only the action's steps; a plain copy replaces its file.
  void Commit(const Step& step) {
    const std::string path = step.destination + step.name;
    if (step.plainCopy) {
      Place(placements_[*step.placement]);
    } else if (step.action == "reg+cp") {
      if (step.placement) {
        if (placements_[*step.placement].before != platform::EntryKind::Missing) registration_.UnRegSvr(step.name);
        Place(placements_[*step.placement]);
      }
      registration_.RegSvr(step.name);
    } else if (step.action == "reg") {
      registration_.RegSvr(step.name);
    } else if (step.action == "unreg") {
      if (KorCommon::FileExists(path)) {
        registration_.UnRegSvr(step.name);
        (void)KorCommon::KillFile(step.name, false);
      }
    } else if (step.action == "del") {
      (void)KorCommon::KillFile(step.name, false);
    } else if (step.action == "keep" && step.placement) {
      Place(placements_[*step.placement]);
    }
  }

  void Place(Placement& placement) {
    if (placement.before != platform::EntryKind::Missing) {
      RaiseIfFailed(files_.Move(placement.target, placement.Kept()));
      placement.kept = true;
    }
    RaiseIfFailed(files_.Move(placement.Staged(), placement.target));
    placement.placed = true;
  }

  // Puts every original back, last placed first; the names that could not be restored.
  std::vector<std::string> RollBack() {
    std::vector<std::string> lost;
    for (auto it = placements_.rbegin(); it != placements_.rend(); ++it) {
      Placement& placement = *it;
      bool restored = true;
      if (placement.placed) {
        // The new file steps aside first, so a target whose original cannot come back is
        // never left empty.
        restored = files_.Move(placement.target, placement.Staged()) == err::Ok;
        placement.placed = !restored;
      }
      if (restored && placement.kept) {
        restored = files_.Move(placement.Kept(), placement.target) == err::Ok;
        placement.kept = !restored;
        if (!restored) placement.placed = files_.Move(placement.Staged(), placement.target) == err::Ok;
      }
      if (!restored) lost.push_back(placement.target);
    }
    RemoveStaged();
    std::reverse(lost.begin(), lost.end());
    return lost;
  }

  void DropKept(const std::string& kept) {
    platform::EntryKind kind = platform::EntryKind::Missing;
    if (files_.Kind(kept, kind) == err::Ok && kind == platform::EntryKind::File) {
      (void)files_.SetAttributes(kept, platform::attr::Normal);
    }
    (void)files_.Remove(kept);
  }

  const std::string& app_;
  const PayloadStore& store_;
  ServerRegistration& registration_;
  InstallFileOps& files_;
  std::vector<Step> steps_;
  std::vector<Placement> placements_;
};
}  // namespace

void InstallPayload(const std::string& appFolder, const PayloadStore& store, ServerRegistration& registration,
                    InstallFileOps& files) {
  Install(appFolder, store, registration, files).Run();
}

void InstallPayload(const std::string& appFolder, const PayloadStore& store, ServerRegistration& registration) {
  InstallPayload(appFolder, store, registration, SystemInstallFileOps());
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
