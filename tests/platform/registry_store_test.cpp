// The REGEDIT4 files of the POSIX registry: what they look like, what a hand-edited file
// gives, and that nothing in them is lost or overwritten by mistake.
#ifndef _WIN32

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/registry_sandbox.h"

namespace vlm::platform {
namespace {

namespace rs = regstatus;

// Builds string data as the registry stores it, with one terminating zero byte: 300 becomes four
// bytes.
std::vector<uint8_t> Text(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Each test gets a fresh sandbox folder, so the store file starts absent; Set and Get go through
// the registry calls, while Prepare and Content touch the file directly.
class RegistryStore : public ::testing::Test {
 protected:
  std::string File() const { return sandbox_.Folder() + "/HKEY_CURRENT_USER.reg"; }
  std::string Content() const { return test::ReadFileBytes(File()); }
  void Prepare(const std::string& content) const { test::WriteFileBytes(File(), content); }

  // Creates the key, then sets the value; when creation fails its status is returned and no set is
  // tried.
  int32_t Set(const std::string& key, const std::string& name, uint32_t type, const std::vector<uint8_t>& data) {
    unique_hkey handle;
    const int32_t status = RegCreate(kHkeyCurrentUser, key, handle);
    return status != rs::Success ? status : RegSet(handle, name, type, data);
  }
  // The value's data, or its status as text when it cannot be read.
  std::string Get(const std::string& key, const std::string& name, uint32_t* type = nullptr) {
    unique_hkey handle;
    int32_t status = RegOpen(kHkeyCurrentUser, key, RegAccess::Read, handle);
    uint32_t kind = 0;
    std::vector<uint8_t> data;
    if (status == rs::Success) status = RegQuery(handle, name, 1 << 22, kind, data);
    if (type != nullptr) *type = kind;
    // The data is returned whole, trailing zero included, which is why string expectations end in
    // a zero byte; a failure becomes text so that a mismatch shows the status.
    return status == rs::Success ? std::string(data.begin(), data.end()) : "status " + std::to_string(status);
  }

  test::RegistrySandbox sandbox_;
};

// The expected text shows the format: one section per key in path order, parents included even
// without values, values in the order they were set, the default as @, backslash, quote, CR and LF
// escaped, the string's zero byte left out, a dword as eight hex digits (10 gives 0000000a).
TEST_F(RegistryStore, WritesARegedit4FileThatReadsAsItLooks) {
  ASSERT_EQ(Set("Software\\Velmoran\\Gen", "Autolk", regtype::String, Text("300")), 0);
  ASSERT_EQ(Set("Software\\Velmoran\\Gen", "", regtype::String, Text("C:\\dir \"q\"\r\n")), 0);
  ASSERT_EQ(Set("Software\\Velmoran\\Gen", "Count", regtype::Dword, {10, 0, 0, 0}), 0);
  ASSERT_EQ(Set("Software\\Velmoran", "Raw", regtype::Binary, {0x41, 0x42, 0x00}), 0);
  ASSERT_EQ(Set("Software\\Velmoran", "Multi", regtype::MultiString, {0x61, 0, 0}), 0);
  EXPECT_EQ(Content(),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Velmoran]\n"
            "\"Raw\"=hex:41,42,00\n"
            "\"Multi\"=hex(7):61,00,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Velmoran\\Gen]\n"
            "\"Autolk\"=\"300\"\n"
            "@=\"C:\\\\dir \\\"q\\\"\\x0d\\x0a\"\n"
            "\"Count\"=dword:0000000a\n"
            "\n");
  struct stat info {};
  ASSERT_EQ(::stat(File().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "settings are the user's own";
}

// A hand-written file: CRLF line ends, a lower-case root, an upper-case DWORD, a hex value carried
// over three lines by trailing backslashes, and blanks around hex bytes all read like a file the
// store wrote.
TEST_F(RegistryStore, ReadsAHandWrittenFile) {
  Prepare(
      "REGEDIT4\r\n"
      "\r\n"
      "[hkey_current_user\\Software\\App]\r\n"
      "\"Text\"=\"a \\\"b\\\" c\\\\\"\r\n"
      "\"Num\"=DWORD:FFFFFFFF\r\n"
      "@=\"default\"\r\n"
      "\"Long\"=hex:01,02,\\\r\n"
      "  03,04,\\\r\n"
      "  05\r\n"
      "\"Expand\"=hex(2):25,00\r\n"
      "\"Spaced\"=hex: 0a , 0b\r\n");
  uint32_t type = 0;
  EXPECT_EQ(Get("Software\\App", "text", &type), std::string("a \"b\" c\\\0", 9));
  EXPECT_EQ(type, regtype::String);
  EXPECT_EQ(Get("Software\\App", "Num", &type), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(type, regtype::Dword);
  EXPECT_EQ(Get("Software\\App", "", &type), std::string("default\0", 8));
  EXPECT_EQ(Get("Software\\App", "Long", &type), "\x01\x02\x03\x04\x05");
  EXPECT_EQ(type, regtype::Binary);
  EXPECT_EQ(Get("Software\\App", "Expand", &type), std::string("%\0", 2));
  EXPECT_EQ(type, regtype::ExpandString);
  EXPECT_EQ(Get("Software\\App", "Spaced"), "\x0a\x0b");
}

// Lines that do not parse, a section of another root and an unclosed section give no readable
// values, yet each must come back byte for byte after every kind of write.
TEST_F(RegistryStore, MalformedLinesAndSectionsSurviveEveryChange) {
  const std::string junk_before = "; written by hand\nsome junk before any key\n";
  const std::string bad_value = "\"Broken\"=\"no closing quote\n";
  const std::string bad_kind = "\"Odd\"=qword:1\n";
  const std::string bad_escape = "\"Path\"=\"C:\\Programmi\"\n";
  const std::string bad_section = "[HKEY_LOCAL_MACHINE\\Wrong\\Root]\n\"Kept\"=\"under a foreign root\"\n";
  const std::string unclosed = "[HKEY_CURRENT_USER\\Unclosed\n\"Also\"=\"kept\"\n";
  Prepare("REGEDIT4\n" + junk_before + "\n[HKEY_CURRENT_USER\\Software\\App]\n" + bad_value + "\"Good\"=\"1\"\n" +
          bad_kind + bad_escape + "\n" + bad_section + "\n" + unclosed);

  EXPECT_EQ(Get("Software\\App", "Good"), std::string("1\0", 2));
  // The line that does not parse cannot be read, while the good value beside it still reads.
  EXPECT_EQ(Get("Software\\App", "Broken"), "status 2");
  EXPECT_EQ(Get("Wrong\\Root", "Kept"), "status 2");

  // Changing a value, adding one, adding a new key and deleting a value each rewrite the file; the
  // loop below then finds every malformed piece still in it.
  ASSERT_EQ(Set("Software\\App", "Good", regtype::String, Text("2")), 0);
  ASSERT_EQ(Set("Software\\App", "New", regtype::String, Text("3")), 0);
  ASSERT_EQ(Set("Software\\Other", "X", regtype::String, Text("4")), 0);
  {
    unique_hkey key;
    ASSERT_EQ(RegOpen(kHkeyCurrentUser, "Software\\App", RegAccess::All, key), 0);
    ASSERT_EQ(RegDeleteValue(key, "New"), 0);
  }
  const std::string content = Content();
  for (const std::string& kept : {junk_before, bad_value, bad_kind, bad_escape, bad_section, unclosed}) {
    EXPECT_NE(content.find(kept), std::string::npos) << "lost:\n" << kept << "\nfile:\n" << content;
  }
  EXPECT_EQ(Get("Software\\App", "Good"), std::string("2\0", 2));
  EXPECT_EQ(Get("Software\\Other", "X"), std::string("4\0", 2));
}

// A file in a form this store does not write, UTF-16 or with a different header line, makes every
// call report CantRead, and none of them writes over it.
TEST_F(RegistryStore, AFileThatCannotBeReadIsReportedAndNeverOverwritten) {
  const std::string foreign[] = {
      std::string("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0", 16),           // another program's UTF-16 file
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n",  // not this format
  };
  for (const std::string& content : foreign) {
    Prepare(content);
    unique_hkey key;
    EXPECT_EQ(RegOpen(kHkeyCurrentUser, "A", RegAccess::Read, key), rs::CantRead);
    EXPECT_EQ(RegCreate(kHkeyCurrentUser, "A", key), rs::CantRead);
    EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, "A"), rs::CantRead);
    EXPECT_EQ(Content(), content);
  }
  // A folder in the file's place cannot be read either.
  ASSERT_EQ(std::remove(File().c_str()), 0);
  ASSERT_EQ(::mkdir(File().c_str(), 0700), 0);
  unique_hkey key;
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "A", RegAccess::Read, key), rs::CantRead);
  EXPECT_EQ(RegCreate(kHkeyCurrentUser, "A", key), rs::CantRead);
}

// A file of `bytes` bytes whose value "v" of key "A" reads "x": the rest is comment lines.
std::string FileOfSize(size_t bytes) {
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\"\n";
  const std::string comment = "; " + std::string(60, 'c') + "\n";
  while (text.size() + comment.size() <= bytes) text += comment;
  text.append(bytes - text.size() - 1, ';');
  return text + "\n";
}

TEST_F(RegistryStore, AFileAboveEightMebibytesOrNoRegularFileIsAnErrorNotAWait) {
  // 8 MiB is 8388608 bytes: a file of exactly that size reads, one byte more is refused and left
  // as it is.
  constexpr size_t kBound = 8 * 1024 * 1024;
  Prepare(FileOfSize(kBound));
  EXPECT_EQ(Get("A", "v"), std::string("x\0", 2)) << "a file of exactly the bound is read";
  Prepare(FileOfSize(kBound + 1));
  unique_hkey key;
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "A", RegAccess::Read, key), rs::CantRead);
  EXPECT_EQ(RegCreate(kHkeyCurrentUser, "A", key), rs::CantRead);
  EXPECT_EQ(Content().size(), kBound + 1) << "never overwritten";
  // Nor is a file written that would be refused when read.
  Prepare(FileOfSize(kBound - 16));
  // The new line for w is 71 bytes, more than the 16 left below the bound, so the write is refused
  // and the file keeps its size.
  EXPECT_EQ(Set("A", "w", regtype::String, Text(std::string(64, 'w'))), rs::CantWrite);
  EXPECT_EQ(Content().size(), kBound - 16);
  // A named pipe with no writer would block an open or a read for ever.
  ASSERT_EQ(std::remove(File().c_str()), 0);
  ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "A", RegAccess::Read, key), rs::CantRead);
  EXPECT_EQ(RegCreate(kHkeyCurrentUser, "A", key), rs::CantRead);
}

// A section naming One\Two\Three is enough for One and One\Two to open, found without regard to
// case, while enumeration returns the subkey as spelled in the file.
TEST_F(RegistryStore, KeysNamedOnlyByDeeperSectionsExist) {
  Prepare("REGEDIT4\n\n[HKEY_CURRENT_USER\\One\\Two\\Three]\n\"v\"=\"x\"\n");
  unique_hkey key;
  ASSERT_EQ(RegOpen(kHkeyCurrentUser, "one\\two", RegAccess::All, key), 0);
  std::string name;
  ASSERT_EQ(RegEnumKey(key, 0, 261, name), 0);
  EXPECT_EQ(name, "Three");
  // Such a key takes values, and stays when its only subkey goes.
  ASSERT_EQ(RegSet(key, "w", regtype::String, Text("y")), 0);
  // One\Two now has a value of its own, so removing its only subkey leaves it, and One stays
  // because Two is still below it.
  ASSERT_EQ(RegDeleteKey(kHkeyCurrentUser, "One\\Two\\Three"), 0);
  EXPECT_EQ(Get("One\\Two", "w"), std::string("y\0", 2));
  unique_hkey one;
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "One", RegAccess::Read, one), 0);
}

// K and k are one key, and the last line for a name wins whatever its case, so a reads 4 from A; a
// later write keeps that merged result.
TEST_F(RegistryStore, RepeatedSectionsAndNamesReadAsAnImportWould) {
  Prepare(
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n\"a\"=\"2\"\n\n"
      "[HKEY_CURRENT_USER\\k]\n\"b\"=\"3\"\n\"A\"=\"4\"\n");
  EXPECT_EQ(Get("K", "a"), std::string("4\0", 2));
  EXPECT_EQ(Get("K", "b"), std::string("3\0", 2));
  ASSERT_EQ(Set("K", "c", regtype::String, Text("5")), 0);
  EXPECT_EQ(Get("K", "a"), std::string("4\0", 2));
  EXPECT_EQ(Get("K", "c"), std::string("5\0", 2));
}

TEST_F(RegistryStore, KeyPathsReadAsThePlatformReadsThem) {
  unique_hkey key;
  EXPECT_EQ(RegCreate(kHkeyCurrentUser, "A\\line\nbreak", key), rs::BadKey);  // no section can hold it
  EXPECT_EQ(RegCreate(kHkeyCurrentUser, "\\A", key), rs::BadPathname);
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "\\A", RegAccess::Read, key), rs::BadPathname);
  EXPECT_EQ(RegCreate(0x12345678u, "A", key), rs::InvalidHandle);
  // Repeated and trailing separators name the same key.
  ASSERT_EQ(RegCreate(kHkeyCurrentUser, "A\\\\B\\", key), 0);
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "A\\B", RegAccess::Read, key), 0);
  EXPECT_EQ(Content(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\n[HKEY_CURRENT_USER\\A\\B]\n\n");
}

TEST_F(RegistryStore, ReadingCreatesNoFile) {
  unique_hkey key;
  // With no store file at all, opening or deleting any key reports FileNotFound rather than
  // treating the store as empty.
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "A", RegAccess::Read, key), rs::FileNotFound);
  EXPECT_EQ(RegDeleteKey(kHkeyCurrentUser, "A"), rs::FileNotFound);
  EXPECT_FALSE(test::PathExists(File()));
}

// Reads are served from the last parsed file while nothing changed, so every kind of
// change between two reads must show: rewrites in place of the same size within one
// timestamp tick, replacement by rename (another writer), removal, a new folder.
TEST_F(RegistryStore, EveryChangeBetweenTwoReadsShowsAtTheSecondRead) {
  const auto file = [](int value) {
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Gen]\n\"Autolk\"=\"" + std::to_string(value) + "\"\n";
  };
  // Values 10 to 59 all have two digits, so every rewrite in this loop keeps the file's size, and
  // a check of size and time alone would miss it.
  for (int value = 10; value < 60; ++value) {
    Prepare(file(value));
    ASSERT_EQ(Get("Gen", "Autolk"), std::to_string(value) + '\0');
  }
  for (int value = 60; value < 80; ++value) {
    // Writing beside the file and renaming over it replaces the file as another writer would,
    // rather than changing it in place.
    test::WriteFileBytes(File() + ".new", file(value));
    ASSERT_EQ(::rename((File() + ".new").c_str(), File().c_str()), 0);
    ASSERT_EQ(Get("Gen", "Autolk"), std::to_string(value) + '\0');
  }
  ASSERT_EQ(Set("Gen", "Autolk", regtype::String, Text("81")), 0);
  EXPECT_EQ(Get("Gen", "Autolk"), std::string("81") + '\0');
  ASSERT_EQ(::unlink(File().c_str()), 0);
  EXPECT_EQ(Get("Gen", "Autolk"), "status " + std::to_string(rs::FileNotFound));

  const test::TempDir other;
  // Pointing the folder variable elsewhere must be noticed at the next read, both while the new
  // folder is empty and once a file appears there.
  const test::ScopedEnv moved("VELMORAN_REGISTRY_DIR", other.Path());
  EXPECT_EQ(Get("Gen", "Autolk"), "status " + std::to_string(rs::FileNotFound));
  test::WriteFileBytes(other.Path() + "/HKEY_CURRENT_USER.reg", file(90));
  EXPECT_EQ(Get("Gen", "Autolk"), std::string("90") + '\0');
}

TEST_F(RegistryStore, EachRootHasItsOwnFile) {
  unique_hkey key;
  // A write under the local machine root creates only that root's file; the current user's file
  // stays absent, so that root reads as having no file.
  ASSERT_EQ(RegCreate(kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", key), 0);
  ASSERT_EQ(RegSet(key, "VelmoranCk", regtype::String, Text("C:\\x.exe")), 0);
  EXPECT_TRUE(test::PathExists(sandbox_.Folder() + "/HKEY_LOCAL_MACHINE.reg"));
  EXPECT_FALSE(test::PathExists(File()));
  EXPECT_EQ(RegOpen(kHkeyCurrentUser, "Software", RegAccess::Read, key), rs::FileNotFound);
}

// An installed package's machine entries (the App Paths entry of the .deb) are read beneath
// the user's own local machine file; the user's values win, and changes go to the user's file.
TEST_F(RegistryStore, MachineFileOfAPackageIsReadBeneathTheUsersOwn) {
  // The package's folder is named by its own variable, apart from the sandbox folder where the
  // user's own local machine file lives.
  test::TempDir machine;
  const test::ScopedEnv machineEnv("VELMORAN_MACHINE_REGISTRY_DIR", machine.Path());
  const std::string appPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velmoran.exe";
  test::WriteFileBytes(machine / "HKEY_LOCAL_MACHINE.reg",
                       "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + appPaths + "]\n@=\"/usr/lib/velmoran/Velmoran\"\n"
                       "\"Both\"=\"machine\"\n");
  const auto read = [](RegRoot root, const std::string& key, const std::string& name) {
    unique_hkey handle;
    int32_t status = RegOpen(root, key, RegAccess::Read, handle);
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (status == rs::Success) status = RegQuery(handle, name, 4096, type, data);
    return status == rs::Success ? std::string(data.begin(), data.end() - 1) : "status " + std::to_string(status);
  };
  // The key is found in the machine file whatever the case of the path.
  EXPECT_EQ(read(kHkeyLocalMachine, "software\\microsoft\\windows\\currentversion\\app paths\\velmoran.exe", ""),
            "/usr/lib/velmoran/Velmoran");
  EXPECT_EQ(read(kHkeyCurrentUser, appPaths, ""), "status " + std::to_string(rs::FileNotFound)) << "only that root";

  unique_hkey key;
  ASSERT_EQ(RegCreate(kHkeyLocalMachine, appPaths, key), 0);
  ASSERT_EQ(RegSet(key, "Both", regtype::String, Text("user")), 0);
  // The user's value for Both hides the machine's, while the default value, set only in the
  // machine file, still reads from it.
  EXPECT_EQ(read(kHkeyLocalMachine, appPaths, "Both"), "user");
  EXPECT_EQ(read(kHkeyLocalMachine, appPaths, ""), "/usr/lib/velmoran/Velmoran");
  EXPECT_EQ(test::ReadFileBytes(machine / "HKEY_LOCAL_MACHINE.reg").find("user"), std::string::npos)
      << "the machine file is never written";
}

}  // namespace
}  // namespace vlm::platform

#endif  // _WIN32
