// The install loop on a table of entries: where each manifest line sends its file, which
// registration steps it takes, and how a failure ends the loop.
#include "upgrade/payload_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"
#include "support/scoped_env.h"
#include "support/test_support.h"
#include "support/file_link.h"
#include "support/wine.h"
#include "upgrade/table_payload_store.h"

namespace vlm {
namespace {

constexpr char kSep = platform::kPathSeparator;

using test::TableStore;

// The line that ends the description of a failure that left the installation as it was.
const std::string kNothingChanged = "Nessun file dell'installazione \xE8 stato modificato.";

class RecordedRegistration final : public ServerRegistration {
 public:
  void RegSvr(const std::string& sCtl) override { calls.push_back("reg " + sCtl); }
  void UnRegSvr(const std::string& sCtl) override { calls.push_back("unreg " + sCtl); }
  std::vector<std::string> calls;
};

// One installation: its folder, and on POSIX a system and a Windows folder of its own.
// Every entry starts as a line that names no folder, so the loop skips it.
class Installation {
 public:
  Installation() {
    for (uint32_t id = kFirstPayloadEntry; id <= kLastPayloadEntry; ++id) {
      store.Put(id, "none,unused" + std::to_string(id), "unused");
    }
  }

  [[nodiscard]] std::string App() const { return app_.Path() + kSep; }
  [[nodiscard]] std::string Folder(const std::string& key) const {
    if (key == "app") return App();
    if (key == "sys") return sys_.Path() + kSep;
    return win_.Path() + kSep;
  }
  void Install() { InstallPayload(App(), store, registration); }
  void Install(InstallFileOps& files) { InstallPayload(App(), store, registration, files); }
  // The names in the installation folder, sorted.
  [[nodiscard]] std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(app_.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TableStore store;
  RecordedRegistration registration;

 private:
  test::TempDir app_;
  test::TempDir sys_;
  test::TempDir win_;
  test::ScopedEnv sysEnv_{"VELMORAN_SYSTEM_DIR", sys_.Path()};
  test::ScopedEnv winEnv_{"VELMORAN_WINDOWS_DIR", win_.Path()};
};

std::string ContentOf(const std::string& path) {
  return test::PathExists(path) ? test::ReadFileBytes(path) : std::string("<missing>");
}

// Replaces "%A" by the installation folder: full paths in field 2.
std::string WithApp(std::string text, const std::string& app) {
  for (size_t at; (at = text.find("%A")) != std::string::npos;) text.replace(at, 2, app);
  return text;
}

struct DestinationCase {
  const char* line;
  const char* folder;  // "app", "sys", "win", or nullptr: no destination, entry skipped
  const char* name;    // the file written
};

TEST(PayloadInstall, DestinationWordInAnyCaseSendsAPlainCopyToItsFolder) {
  const DestinationCase cases[] = {
      {"app,f.bin", "app", "f.bin"},
      {"APP,f.bin", "app", "f.bin"},
      {"aPp,f.bin", "app", "f.bin"},
      {"app, f.bin", "app", " f.bin"},  // the blank belongs to the name
#ifndef _WIN32
      // Windows' own folders are not redirected for tests there.
      {"sys,f.bin", "sys", "f.bin"},
      {"SyS,f.bin", "sys", "f.bin"},
      {"win,f.bin", "win", "f.bin"},
      {"WIN,f.bin", "win", "f.bin"},
#endif
      {"app ,f.bin", nullptr, "f.bin"},
      {" app,f.bin", nullptr, "f.bin"},
      {"prog,f.bin", nullptr, "f.bin"},
      {",f.bin", nullptr, "f.bin"},
      {"app,f.bin,", nullptr, "f.bin"},      // three fields: an empty action does nothing
      {"app,f.bin,copy", nullptr, "f.bin"},  // and so does an unknown one
  };
  for (const DestinationCase& c : cases) {
    SCOPED_TRACE(c.line);
    Installation installation;
    installation.store.Put(kFirstPayloadEntry, c.line, "new bytes");
    installation.Install();
    for (const char* key : {"app", "sys", "win"}) {
      const bool expected = c.folder != nullptr && std::string(c.folder) == key;
      EXPECT_EQ(ContentOf(installation.Folder(key) + c.name), expected ? "new bytes" : "<missing>") << key;
    }
    EXPECT_TRUE(installation.registration.calls.empty());
  }
}

TEST(PayloadInstall, PlainCopyLeavesExactlyTheEntryWhereALongerReadOnlyFileWas) {
  Installation installation;
  const std::string target = installation.App() + "VelmoranAdm.exe";
  test::WriteFileBytes(target, "the old program, longer than the new one");
  ASSERT_EQ(platform::SetAttributes(target, platform::attr::ReadOnly), 0);
  installation.store.Put(kFirstPayloadEntry + 1, "app,VelmoranAdm.exe", std::string("new\0prog", 8));

  installation.Install();

  EXPECT_EQ(ContentOf(target), std::string("new\0prog", 8));
  EXPECT_EQ(installation.Names(), (std::vector<std::string>{"VelmoranAdm.exe"})) << "nothing staged or kept stays";
}

struct ActionCase {
  const char* line;  // "%A" stands for the installation folder
  const char* old;   // content of c.ocx in the installation folder before, nullptr: none
  bool readOnly;
  std::vector<std::string> calls;  // "%A" as above
  const char* after;               // content of c.ocx in the installation folder after
};

TEST(PayloadInstall, ActionWordsTakeTheirStepsOnTheNameAsWritten) {
  const ActionCase cases[] = {
      // reg+cp: unregister what is there, replace it, register; without a folder only register.
      {"app,c.ocx,reg+cp", "old", false, {"unreg c.ocx", "reg c.ocx"}, "new"},
      {"app,c.ocx,reg+cp", "old", true, {"unreg c.ocx", "reg c.ocx"}, "new"},
      {"App,c.ocx,Reg+Cp", nullptr, false, {"reg c.ocx"}, "new"},
      {"nowhere,c.ocx,REG+CP", "old", false, {"reg c.ocx"}, "old"},
      // reg: registers only; a fourth field and more change nothing.
      {"app,c.ocx,reg", "old", false, {"reg c.ocx"}, "old"},
      {"app,c.ocx,rEg,ignored", "old", false, {"reg c.ocx"}, "old"},
      {"app,c.ocx,reg,x,y", nullptr, false, {"reg c.ocx"}, "<missing>"},
      // unreg: tested in the folder, deleted by the bare name (the working folder).
      {"app,c.ocx,unreg", "old", false, {"unreg c.ocx"}, "old"},
      {"app,c.ocx,unreg", nullptr, false, {}, "<missing>"},
      {"-,%Ac.ocx,UnReg", "old", false, {"unreg %Ac.ocx"}, "<missing>"},
      {"app,%Ac.ocx,unreg", "old", false, {}, "old"},  // folder joined with a full path: not found
      // del: the name as written, no existence test, read-only files stay.
      {"app,c.ocx,del", "old", false, {}, "old"},
      {"sys,%Ac.ocx,DEL", "old", false, {}, "<missing>"},
      {"-,%Ac.ocx,del", "old", true, {}, "old"},
      {"-,%Ac.ocx,del", nullptr, false, {}, "<missing>"},
      // keep: written only where no such file is; an existing one stays, read-only or not.
      {"app,c.ocx,keep", "old", false, {}, "old"},
      {"app,c.ocx,keep", "old", true, {}, "old"},
      {"APP,c.ocx,Keep", nullptr, false, {}, "new"},
      {"nowhere,c.ocx,keep", nullptr, false, {}, "<missing>"},
      // A blank before the action word makes another word.
      {"app,c.ocx, reg", "old", false, {}, "old"},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.line);
    Installation installation;
    const std::string app = installation.App();
    if (c.old != nullptr) {
      test::WriteFileBytes(app + "c.ocx", c.old);
      if (c.readOnly) {
        ASSERT_EQ(platform::SetAttributes(app + "c.ocx", platform::attr::ReadOnly), 0);
      }
    }
    installation.store.Put(kFirstPayloadEntry + 2, WithApp(c.line, app), "new");

    installation.Install();

    std::vector<std::string> expected;
    for (const std::string& call : c.calls) expected.push_back(WithApp(call, app));
    EXPECT_EQ(installation.registration.calls, expected);
    EXPECT_EQ(ContentOf(app + "c.ocx"), c.after);
  }
}

struct OneFieldCase {
  const char* line;
  bool fails;  // with 9, subscript out of range
};

TEST(PayloadInstall, OneFieldLineFailsWhenItsDestinationIsKnown) {
  const OneFieldCase cases[] = {{"app", true}, {"SYS", true}, {"Win", true}, {"nowhere", false}, {"app ", false}};
  for (const OneFieldCase& c : cases) {
    SCOPED_TRACE(c.line);
    Installation installation;
    installation.store.Put(kFirstPayloadEntry, c.line, "first");
    installation.store.Put(kFirstPayloadEntry + 1, "app,second.bin", "second");
    try {
      installation.Install();
      EXPECT_FALSE(c.fails);
      EXPECT_EQ(ContentOf(installation.App() + "second.bin"), "second");
    } catch (const AppError& e) {
      EXPECT_TRUE(c.fails);
      EXPECT_EQ(e.Number(), err::SubscriptOutOfRange);
      EXPECT_EQ(e.Description(), "Indice non incluso nell'intervallo\r\n" + kNothingChanged);
      EXPECT_EQ(ContentOf(installation.App() + "second.bin"), "<missing>");
    }
  }
}

// How the third entry fails, and the error it raises.
enum class ThirdFails {
  HeldByAnotherOpener,      // as a running program holds its file: found in use before any change
  HeldWithoutSharedDeletion,  // writable, but it cannot be moved aside: the first two come back
  FolderMissing,
  ManifestMissing,
  DataMissing,
  DiskFullWhileStaging,    // the disk fills while the new files are written beside the old
  TooLittleRoom,           // the free space does not hold the new files
  MoveFails,               // moving the original aside fails: the first two come back
  MoveAndRestoreFail,      // as MoveFails, and the first original cannot be put back
};

struct FailureCase {
  ThirdFails how;
  int32_t number;
  std::string outcome;       // the description's last line
  const char* firstAfter;    // e1.bin afterwards
  std::vector<std::string> names;  // the folder afterwards
};

const std::vector<std::string> kFourOld = {"e1.bin", "e2.bin", "e3.bin", "e4.bin"};

// The system's file steps, with one of them failing as a hostile or full disk makes it.
class FailingFileOps final : public InstallFileOps {
 public:
  std::string failWrite;    // WriteNew of a path ending so: disk full, half written
  std::string failMove;     // Move from a path ending so
  std::string failRestore;  // Move to a path ending so, from its ".old"
  std::optional<uint64_t> free;

  int32_t Kind(const std::string& path, platform::EntryKind& kind) override { return system_.Kind(path, kind); }
  int32_t FreeBytes(const std::string& folder, uint64_t& bytes) override {
    const int32_t rc = system_.FreeBytes(folder, bytes);
    if (free) bytes = *free;
    return rc;
  }
  int32_t Attributes(const std::string& path, uint32_t& attributes) override {
    return system_.Attributes(path, attributes);
  }
  int32_t SetAttributes(const std::string& path, uint32_t attributes) override {
    return system_.SetAttributes(path, attributes);
  }
  int32_t ProbeWritable(const std::string& path) override { return system_.ProbeWritable(path); }
  int32_t WriteNew(const std::string& path, std::span<const uint8_t> bytes) override {
    if (!failWrite.empty() && path.ends_with(failWrite)) {
      (void)system_.WriteNew(path, bytes.first(bytes.size() / 2));
      return err::DiskFull;
    }
    return system_.WriteNew(path, bytes);
  }
  int32_t Move(const std::string& from, const std::string& to) override {
    if (!failMove.empty() && from.ends_with(failMove)) return err::PathFileAccess;
    if (!failRestore.empty() && to.ends_with(failRestore) && from.ends_with(".old")) return err::PathFileAccess;
    return system_.Move(from, to);
  }
  int32_t Remove(const std::string& path) override { return system_.Remove(path); }

 private:
  InstallFileOps& system_ = SystemInstallFileOps();
};

TEST(PayloadInstall, AFailureAnywhereLeavesTheOriginalsAndSaysWhatWasLeft) {
  const std::string kRestored = "L'installazione precedente \xE8 stata ripristinata.";
  const FailureCase cases[] = {
      {ThirdFails::HeldByAnotherOpener, err::PermissionDenied, kNothingChanged, "old 1", kFourOld},
      {ThirdFails::HeldWithoutSharedDeletion, err::PathFileAccess, kRestored, "old 1", kFourOld},
      {ThirdFails::FolderMissing, err::PathNotFound, kNothingChanged, "old 1", kFourOld},
      {ThirdFails::ManifestMissing, kResourceNotFound, kNothingChanged, "old 1", kFourOld},
      {ThirdFails::DataMissing, kResourceNotFound, kNothingChanged, "old 1", kFourOld},
      {ThirdFails::DiskFullWhileStaging, err::DiskFull, kNothingChanged, "old 1", kFourOld},
      {ThirdFails::TooLittleRoom, err::DiskFull, kNothingChanged, "old 1", kFourOld},
      {ThirdFails::MoveFails, err::PathFileAccess, kRestored, "old 1", kFourOld},
      // The first original stays beside the new file under its ".old" name, and is named.
      {ThirdFails::MoveAndRestoreFail, err::PathFileAccess, "", "new 1",
       {"e1.bin", "e1.bin.old", "e2.bin", "e3.bin", "e4.bin"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    Installation installation;
    const std::string app = installation.App();
    for (int n = 1; n <= 4; ++n) {
      const std::string name = "e" + std::to_string(n) + ".bin";
      test::WriteFileBytes(app + name, "old " + std::to_string(n));
      installation.store.Put(kFirstPayloadEntry + n - 1, "app," + name, "new " + std::to_string(n));
    }
    FailingFileOps files;
    platform::File holder;
    switch (c.how) {
      case ThirdFails::HeldByAnotherOpener:
        // As a running program holds its own file: others may read it, not change it.
        ASSERT_EQ(platform::OpenFile(app + "e3.bin", platform::Access::Read, platform::Share::Read,
                                     platform::Disposition::OpenExisting, holder),
                  0);
        break;
      case ThirdFails::HeldWithoutSharedDeletion:
        ASSERT_EQ(platform::OpenFile(app + "e3.bin", platform::Access::Read, platform::Share::ReadWrite,
                                     platform::Disposition::OpenExisting, holder),
                  0);
        break;
      case ThirdFails::FolderMissing:
        installation.store.Put(kFirstPayloadEntry + 2, std::string("app,missing") + kSep + "e3.bin", "new 3");
        break;
      case ThirdFails::ManifestMissing: installation.store.DropLine(kFirstPayloadEntry + 2); break;
      case ThirdFails::DataMissing: installation.store.DropData(kFirstPayloadEntry + 2); break;
      case ThirdFails::DiskFullWhileStaging: files.failWrite = "e3.bin.new"; break;
      case ThirdFails::TooLittleRoom: files.free = 64 * 1024; break;
      case ThirdFails::MoveFails: files.failMove = "e3.bin"; break;
      case ThirdFails::MoveAndRestoreFail:
        files.failMove = "e3.bin";
        files.failRestore = "e1.bin";
        break;
    }

    try {
      installation.Install(files);
      ADD_FAILURE() << "no failure raised";
    } catch (const AppError& e) {
      EXPECT_EQ(e.Number(), c.number);
      const std::string description = c.number == kResourceNotFound
                                          ? std::string("Impossibile trovare la risorsa con identificatore '103'")
                                          : err::Description(c.number);
      const std::string outcome =
          c.outcome.empty() ? "Non \xE8 stato possibile ripristinare l'installazione precedente. Gli originali di "
                              "questi file sono rimasti con il nome seguito da \".old\": " +
                                  app + "e1.bin."
                            : c.outcome;
      EXPECT_EQ(e.Description(), description + "\r\n" + outcome);
    }
    holder.Close();

    EXPECT_EQ(ContentOf(app + "e1.bin"), c.firstAfter);
    EXPECT_EQ(ContentOf(app + "e2.bin"), "old 2");
    EXPECT_EQ(ContentOf(app + "e3.bin"), "old 3");
    EXPECT_EQ(ContentOf(app + "e4.bin"), "old 4");
    EXPECT_EQ(installation.Names(), c.names) << "no staged file stays behind";
  }
}

// What stands in a target's place before the install: a link to a file outside.
enum class Planted { LinkAsTarget, LinkAsStagedName, LinkAsKeptName };

TEST(PayloadInstall, ALinkInPlaceOfAFileIsReplacedNeverWrittenThrough) {
  for (const Planted planted : {Planted::LinkAsTarget, Planted::LinkAsStagedName, Planted::LinkAsKeptName}) {
    SCOPED_TRACE(static_cast<int>(planted));
    Installation installation;
    test::TempDir outside;
    const std::string victim = outside / "victim.txt";
    test::WriteFileBytes(victim, "not the installation's");
    const std::string target = installation.App() + "VelmoranAdm.exe";
    if (planted != Planted::LinkAsTarget) test::WriteFileBytes(target, "old program");
    const std::string link = target + (planted == Planted::LinkAsStagedName ? ".new"
                                       : planted == Planted::LinkAsKeptName ? ".old"
                                                                            : "");
    std::string error;
    const bool linked = test::MakeFileLink(victim, link, error);
    if (!linked && test::RunsOnWine()) GTEST_SKIP() << "Wine cannot create a symbolic link here: " << error;
    ASSERT_TRUE(linked) << error;
    const auto victimRights = std::filesystem::status(victim).permissions();
    installation.store.Put(kFirstPayloadEntry + 1, "app,VelmoranAdm.exe", std::string("\x7F" "ELF new", 8));

    installation.Install();

    EXPECT_EQ(test::ReadFileBytes(victim), "not the installation's");
    EXPECT_EQ(std::filesystem::status(victim).permissions(), victimRights) << "the link's target was made runnable";
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(ContentOf(target), std::string("\x7F" "ELF new", 8));
    EXPECT_EQ(installation.Names(), (std::vector<std::string>{"VelmoranAdm.exe"}));
  }
}

TEST(PayloadInstall, RegistrationByAnyObjectWithRegSvrAndUnRegSvr) {
  struct Registrar {
    mutable std::vector<std::string> started;
    int32_t RegSvr(const std::string& sCtl) const {
      started.push_back("/s " + sCtl);
      return 7;
    }
    int32_t UnRegSvr(const std::string& sCtl) const {
      started.push_back("/u /s " + sCtl);
      return 8;
    }
  } registrar;
  RegistrationBy<Registrar> registration(registrar);
  Installation installation;
  test::WriteFileBytes(installation.App() + "c b.ocx", "old");
  installation.store.Put(kFirstPayloadEntry, "app,c b.ocx,reg+cp", "new");

  InstallPayload(installation.App(), installation.store, registration);

  EXPECT_EQ(registrar.started, (std::vector<std::string>{"/u /s c b.ocx", "/s c b.ocx"}));
}

}  // namespace
}  // namespace vlm
