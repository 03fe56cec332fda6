// The check before the upgrade writes anything: will the installation folder hold every
// file the new programs need, with a configuration they can load? Refusal texts are
// written out as the person reads them.
#include "upgrade/installation_needs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app_error.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "upgrade/table_payload_store.h"

namespace vlm {
namespace {

// Every refusal is a reason followed by this line.
const std::string kNotDone = "\r\nAggiornamento non effettuato.";
const std::string kMissing = "Dopo l'aggiornamento all'installazione mancherebbe un file necessario ai nuovi programmi: ";
const std::string kConfigUnusable =
    "Il file di configurazione installato (Velmoran.cfg) non \xE8 leggibile o non \xE8 valido. L'aggiornamento non "
    "lo sostituisce, perch\xE9 le sue chiavi aprono gli utenti e i registri gi\xE0 scritti.";

std::string Exe(const std::string& name) { return platform::ExecutableFileName(name); }

// The product configuration shipped beside the test programs.
std::string ShippedConfiguration() {
  const std::string helper = test::HelperPath("vlm_payload_carrier");
  // The configuration sits in the helper's folder: the path is cut after its last separator.
  return test::ReadFileBytes(helper.substr(0, helper.find_last_of(platform::kPathSeparator) + 1) + "Velmoran.cfg");
}

// The upgrade's own manifest; a case replaces lines of it.
test::TableStore ProductPayload() {
  // Mirrors the product's manifest; entry 106 exists only when the build's last payload entry
  // reaches it.
  test::TableStore store;
  store.Put(101, "app," + Exe("VelmoranCk"), "ck");
  store.Put(102, "app," + Exe("VelmoranAdm"), "adm");
  store.Put(103, "app,PackVer.dat", "1.4.4");
  store.Put(104, "app," + Exe("Velmoran"), "logon");
  store.Put(105, "app,Velmoran.cfg,keep", "cfg");
  if (kLastPayloadEntry >= 106) store.Put(106, "app,SysHook.dll", "hook");
  return store;
}

// An empty refusal means the check accepts the folder.
struct NeedCase {
  const char* name;
  std::vector<std::pair<uint32_t, std::string>> lines;  // manifest lines that differ
  std::vector<std::string> installed;                   // files in the folder before
  const char* config;  // the installed Velmoran.cfg: nullptr none, "" the shipped one
  std::string refusal;
};

TEST(InstallationNeeds, TheFolderMustHoldEveryProgramAndALoadableConfiguration) {
  const std::string adm = Exe("VelmoranAdm");
  // The "keep" entry supplies the configuration when none is installed, but it never replaces an
  // installed one, so a damaged installed file is refused. A "none" destination carries nothing,
  // so the installed file must already be there, and "del" removes rather than writes.
  const std::vector<NeedCase> cases = {
      {"PayloadSuppliesEverything", {}, {}, nullptr, ""},
      {"InstalledConfigurationStays", {}, {}, "", ""},
      {"DamagedConfigurationIsNotReplaced", {}, {}, "DataKey=short\r\n", kConfigUnusable + kNotDone},
      {"NoConfigurationText", {}, {}, "\x01", kConfigUnusable + kNotDone},
      {"NoConfigurationAnywhere", {{105, "none,Velmoran.cfg,keep"}}, {}, nullptr,
       kMissing + "Velmoran.cfg." + kNotDone},
      {"ConfigurationDeletedNotWritten", {{105, "app,Velmoran.cfg,del"}}, {}, nullptr,
       kMissing + "Velmoran.cfg." + kNotDone},
      {"InstalledConfigurationWithoutEntry", {{105, "none,Velmoran.cfg"}}, {}, "", ""},
      {"ProgramNotCarriedButInstalled", {{102, "none," + adm}}, {adm}, nullptr, ""},
      {"ProgramNeitherCarriedNorInstalled", {{102, "none," + adm}}, {}, nullptr, kMissing + adm + "." + kNotDone},
      {"ProgramWrittenByRegistration", {{102, "APP," + adm + ",reg+cp"}}, {}, nullptr, ""},
  };
  for (const NeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string folder = dir.Path() + platform::kPathSeparator;
    test::TableStore store = ProductPayload();
    // Each listed line replaces the whole entry, with placeholder data.
    for (const auto& [id, line] : c.lines) store.Put(id, line, "x");
    for (const std::string& name : c.installed) test::WriteFileBytes(folder + name, "old");
    if (c.config != nullptr) {
      // An empty config text stands for the shipped file, read beside the helper.
      test::WriteFileBytes(folder + "Velmoran.cfg", *c.config == '\0' ? ShippedConfiguration() : c.config);
    }

    EXPECT_EQ(UnmetNeed(folder, store), c.refusal);
    // Velmoran.cfg exists afterwards only where the case installed it, even when the payload would
    // supply one.
    EXPECT_EQ(test::PathExists(folder + "Velmoran.cfg"), c.config != nullptr) << "the check writes nothing";
  }
}

#ifdef _WIN32
// The checker's notifications come from the hook library beside it.
TEST(InstallationNeeds, HookLibraryIsNeeded) {
  test::TempDir dir;
  const std::string folder = dir.Path() + platform::kPathSeparator;
  test::TableStore store = ProductPayload();
  store.Put(106, "none,SysHook.dll", "hook");
  // Refused while the folder lacks the library; writing it there is enough for the same manifest
  // to pass.
  EXPECT_EQ(UnmetNeed(folder, store), kMissing + "SysHook.dll." + kNotDone);
  test::WriteFileBytes(folder + "SysHook.dll", "old");
  EXPECT_EQ(UnmetNeed(folder, store), "");
}
#endif

TEST(InstallationNeeds, MissingManifestLineIsRaised) {
  test::TempDir dir;
  test::TableStore store = ProductPayload();
  // A missing line is an error raised as kResourceNotFound, not a refusal text.
  store.DropLine(105);
  try {
    (void)UnmetNeed(dir.Path() + platform::kPathSeparator, store);
    ADD_FAILURE() << "no error raised";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), kResourceNotFound);
  }
}

}  // namespace
}  // namespace vlm
