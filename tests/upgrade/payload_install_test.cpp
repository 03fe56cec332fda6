// The install loop on a table of entries: where each manifest line sends its file, which
// registration steps it takes, and how a failure ends the loop.
#include "upgrade/payload_install.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "platform/file_system.h"
#include "support/scoped_env.h"
#include "support/test_support.h"
#include "upgrade/table_payload_store.h"

namespace vlm {
namespace {

constexpr char kSep = platform::kPathSeparator;

using test::TableStore;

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

// How the old, longer file stands when the entry replaces it.
enum class OldFile { ReadOnly, HeldWithoutSharedDeletion };

TEST(PayloadInstall, PlainCopyLeavesExactlyTheEntryWhereALongerFileWas) {
  for (const OldFile old : {OldFile::ReadOnly, OldFile::HeldWithoutSharedDeletion}) {
    SCOPED_TRACE(static_cast<int>(old));
    Installation installation;
    const std::string target = installation.App() + "VelmoranAdm.exe";
    test::WriteFileBytes(target, "the old program, longer than the new one");
    platform::File holder;
    if (old == OldFile::ReadOnly) {
      ASSERT_EQ(platform::SetAttributes(target, platform::attr::ReadOnly), 0);
    } else {
      // It cannot be deleted, but it can be written: the write must not leave its tail.
      ASSERT_EQ(platform::OpenFile(target, platform::Access::Read, platform::Share::ReadWrite,
                                   platform::Disposition::OpenExisting, holder),
                0);
    }
    installation.store.Put(kFirstPayloadEntry + 1, "app,VelmoranAdm.exe", std::string("new\0prog", 8));

    installation.Install();

    holder.Close();
    EXPECT_EQ(ContentOf(target), std::string("new\0prog", 8));
  }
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
      EXPECT_EQ(e.Description(), "Indice non incluso nell'intervallo");
      EXPECT_EQ(ContentOf(installation.App() + "second.bin"), "<missing>");
    }
  }
}

// How the third entry fails, and the error it raises.
enum class ThirdFails { HeldByAnotherOpener, FolderMissing, ManifestMissing, DataMissing };

struct FailureCase {
  ThirdFails how;
  int32_t number;
  const char* thirdAfter;  // content of the third entry's file afterwards
};

TEST(PayloadInstall, FailureInTheThirdEntryStopsTheLoopWithEarlierEntriesReplaced) {
  const FailureCase cases[] = {
      {ThirdFails::HeldByAnotherOpener, err::PermissionDenied, "old 3"},
      {ThirdFails::FolderMissing, err::PathNotFound, "old 3"},
      {ThirdFails::ManifestMissing, kResourceNotFound, "old 3"},
      // The old file is deleted before the entry's bytes are loaded.
      {ThirdFails::DataMissing, kResourceNotFound, "<missing>"},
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
    platform::File holder;
    switch (c.how) {
      case ThirdFails::HeldByAnotherOpener:
        // As a running program holds its own file: others may read it, not change it.
        ASSERT_EQ(platform::OpenFile(app + "e3.bin", platform::Access::Read, platform::Share::Read,
                                     platform::Disposition::OpenExisting, holder),
                  0);
        break;
      case ThirdFails::FolderMissing:
        installation.store.Put(kFirstPayloadEntry + 2, std::string("app,missing") + kSep + "e3.bin", "new 3");
        break;
      case ThirdFails::ManifestMissing: installation.store.DropLine(kFirstPayloadEntry + 2); break;
      case ThirdFails::DataMissing: installation.store.DropData(kFirstPayloadEntry + 2); break;
    }

    try {
      installation.Install();
      ADD_FAILURE() << "no failure raised";
    } catch (const AppError& e) {
      EXPECT_EQ(e.Number(), c.number);
      if (c.number == kResourceNotFound) {
        EXPECT_EQ(e.Description(), "Impossibile trovare la risorsa con identificatore '103'");
      } else {
        EXPECT_EQ(e.Description(), err::Description(c.number));
      }
    }
    holder.Close();

    EXPECT_EQ(ContentOf(app + "e1.bin"), "new 1");
    EXPECT_EQ(ContentOf(app + "e2.bin"), "new 2");
    EXPECT_EQ(ContentOf(app + "e3.bin"), c.thirdAfter);
    EXPECT_EQ(ContentOf(app + "e4.bin"), "old 4");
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
