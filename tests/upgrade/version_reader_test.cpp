// The readers of file versions from the bytes of program files: they meet hostile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/elf_version_section.h"
#include "platform/file_version.h"
#include "platform/pe_version_resource.h"
#include "support/test_support.h"
#include "upgrade/executable_fixtures.h"

namespace vlm::platform {
namespace {

using test::ElfFixture;
using test::PeFixture;
using test::PeKind;

// Its four parts all differ, so a reader that swapped or dropped a part would not compare equal to
// it.
constexpr FileVersionParts kVersion{1, 40000, 2, 56};

// Views the string's bytes without copying them, so the span is valid only while the string lives
// unchanged; each caller reads it within the same expression or while the string is still in
// scope.
std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Folds the reader's optional block into optional version parts, so a test compares a single
// value: nullopt when the reader rejects the bytes, otherwise the parts FileVersionOf decodes from
// the block.
std::optional<FileVersionParts> PeVersion(const std::string& bytes) {
  const auto block = PeFixedFileInfo(BytesOf(bytes));
  return block ? std::optional(FileVersionOf(*block)) : std::nullopt;
}

// Same shape as PeVersion, for the ELF reader, so the breakage and truncation loops below treat
// both formats alike.
std::optional<FileVersionParts> ElfVersion(const std::string& bytes) {
  const auto block = ElfFixedFileInfo(BytesOf(bytes));
  return block ? std::optional(FileVersionOf(*block)) : std::nullopt;
}

// For both header widths the block must be a byte-for-byte slice of the file, kFixedFileInfoSize
// long at the fixture's fixedBlock offset, and it must decode to kVersion.
TEST(PeVersionResourceTest, ReadsTheFixedBlockOfBothKindsOfProgramFile) {
  for (const PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const PeFixture pe = test::MakePeFixture(kind, kVersion);
    const auto block = PeFixedFileInfo(BytesOf(pe.bytes));
    ASSERT_TRUE(block.has_value());
    // Comparing raw bytes, not just the decoded version, checks that the reader lands on the exact
    // offset and length, not merely on bytes that happen to decode alike.
    EXPECT_EQ(std::string(block->begin(), block->end()), pe.bytes.substr(pe.fixedBlock, kFixedFileInfoSize));
    EXPECT_EQ(FileVersionOf(*block), kVersion);
  }
}

// One corruption: `field` picks the PeFixture member holding the offset in the fixture's bytes to
// overwrite, `value` is written there over `width` bytes, and `what` labels the failure.
struct Breakage {
  const char* what;
  std::size_t PeFixture::*field;
  uint64_t value;
  std::size_t width;
};

// Each entry damages one structure the reader walks between the headers and the fixed block. Each
// is applied alone to a fresh fixture, and the reader must return nothing rather than a version.
TEST(PeVersionResourceTest, EveryBrokenStructureOnTheWayGivesNothing) {
  // Or-ed into some entry targets below to set their top bit; in these cases a set bit is the one
  // the labels call a directory.
  constexpr uint32_t kSub = 0x80000000u;
  // Values cover both ends: zero counts and sizes, offsets at or just before the end, and values
  // near 2^32 where an offset plus a size would wrap around. Each must still be rejected.
  const Breakage breakages[] = {
      {"new header past the end", &PeFixture::newHeaderPointer, 0xFFFFFFF0u, 4},
      {"new header at the last bytes", &PeFixture::newHeaderPointer, 0x3FE, 4},
      {"new header not a PE header", &PeFixture::newHeaderPointer, 0x40, 4},
      {"section table past the end", &PeFixture::sectionCount, 0xFFFF, 2},
      {"no sections", &PeFixture::sectionCount, 0, 2},
      {"optional header larger than the file", &PeFixture::optionalHeaderSize, 0xFFFF, 2},
      {"optional header without directories", &PeFixture::optionalHeaderSize, 0x60, 2},
      {"no resource directory entry", &PeFixture::directoryCount, 2, 4},
      {"resource directory at no address", &PeFixture::resourceAddress, 0, 4},
      {"resource directory outside the sections", &PeFixture::resourceAddress, 0xFFFFF000u, 4},
      {"section data past the end", &PeFixture::sectionRawPointer, 0xFFFFFF00u, 4},
      {"section data near the end of 32 bits", &PeFixture::sectionRawPointer, 0xFFFFFFFFu, 4},
      {"section too small for the resources", &PeFixture::sectionVirtualSize, 0x10, 4},
      {"section without data in the file", &PeFixture::sectionRawSize, 0, 4},
      {"entries past the section", &PeFixture::rootIdCount, 0xFFFF, 2},
      {"no entries", &PeFixture::rootIdCount, 0, 2},
      {"no version type", &PeFixture::rootEntryId, 3, 4},
      {"type entry is no directory", &PeFixture::rootEntryTarget, 0x18, 4},
      {"type directory outside the section", &PeFixture::rootEntryTarget, kSub | 0x7FFFFFF0u, 4},
      {"name directory loops to the root", &PeFixture::nameEntryTarget, kSub | 0, 4},
      {"language entry is a directory", &PeFixture::languageEntryTarget, kSub | 0x30, 4},
      {"language entry past the section", &PeFixture::languageEntryTarget, 0x7FFFFFFFu, 4},
      {"data outside every section", &PeFixture::dataAddress, 0xFFFFFFF0u, 4},
      {"data of 4 GB", &PeFixture::dataSize, 0xFFFFFFFFu, 4},
      {"data shorter than the block", &PeFixture::dataSize, 60, 4},
      {"block longer than its data", &PeFixture::infoLength, 0xFFFF, 2},
      {"block too short for the fixed part", &PeFixture::infoLength, 20, 2},
      {"fixed part too short", &PeFixture::infoValueLength, 10, 2},
      {"other key", &PeFixture::infoKey, 'X', 2},
      {"no signature", &PeFixture::fixedBlock, 0xFEEF04BCu, 4},
  };
  // Both kinds, because the PE32 and PE32+ optional headers differ in size, so the fixture's
  // recorded offsets differ between them.
  for (const PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    for (const Breakage& b : breakages) {
      PeFixture pe = test::MakePeFixture(kind, kVersion);
      // Overwrites `width` bytes at the offset held by the chosen member of this fresh copy, so no
      // two breakages combine.
      test::PutNumber(pe.bytes, pe.*b.field, b.value, b.width);
      EXPECT_FALSE(PeVersion(pe.bytes).has_value()) << b.what;
    }
  }
}

// Every cut before versionEnd must fail and the cut exactly at versionEnd must succeed. So
// versionEnd is the shortest length the reader accepts, and it needs no byte after the version.
TEST(PeVersionResourceTest, EveryTruncationBeforeTheEndOfTheVersionGivesNothing) {
  const PeFixture pe = test::MakePeFixture(PeKind::Pe32Plus, kVersion);
  // From the empty file, length 0, up to versionEnd - 1.
  for (std::size_t length = 0; length < pe.versionEnd; ++length) {
    EXPECT_FALSE(PeVersion(pe.bytes.substr(0, length)).has_value()) << length;
  }
  EXPECT_EQ(PeVersion(pe.bytes.substr(0, pe.versionEnd)), kVersion);
}

// Random damage to the headers and the resource: the reader may find a version or not,
// but it reads nothing outside the file (the sanitizer build checks every access).
TEST(PeVersionResourceTest, RandomDamageNeverReadsOutsideTheFile) {
  // A fixed seed, so a failing round repeats identically on every run.
  std::mt19937 random(20041029);
  for (const PeKind kind : {PeKind::Pe32, PeKind::Pe32Plus}) {
    const PeFixture pe = test::MakePeFixture(kind, kVersion);
    // Damage lands only in bytes before versionEnd, the part the reader may need.
    std::uniform_int_distribution<std::size_t> position(0, pe.versionEnd - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
      std::string damaged = pe.bytes;
      // Round r writes 1 + r % 4 random bytes, from 1 to 4. A position can repeat or a byte can
      // get its old value, so some rounds leave the file intact.
      for (int flips = 1 + round % 4; flips > 0; --flips) damaged[position(random)] = static_cast<char>(byte(random));
      // Then it cuts (r % 7) * 80 bytes from the end, from 0 to 480. Round 13, for example, writes
      // 2 bytes and cuts 480.
      damaged.resize(damaged.size() - static_cast<std::size_t>(round % 7) * 80);
      (void)PeVersion(damaged);
    }
  }
}

// All four combinations of wide (8-byte addresses) or narrow class and little or big byte order
// must decode to kVersion.
TEST(ElfVersionSectionTest, ReadsTheSectionInEveryClassAndByteOrder) {
  for (const bool wide : {true, false}) {
    for (const bool bigEndian : {false, true}) {
      const ElfFixture elf = test::MakeElfFixture(wide, bigEndian, kVersion);
      EXPECT_EQ(ElfVersion(elf.bytes), kVersion) << wide << bigEndian;
    }
  }
}

// Like Breakage, but a width of 0 is resolved in the loop below to the class's address width.
struct ElfBreakage {
  const char* what;
  std::size_t ElfFixture::*field;
  uint64_t value;
  std::size_t width;  // 0: an address of the class
};

// Same scheme as the PE test, over the section table, the name table and the version section, in
// every class and byte order. It ends with truncation at every length short of the whole file.
TEST(ElfVersionSectionTest, EveryBrokenStructureOnTheWayGivesNothing) {
  const ElfBreakage breakages[] = {
      {"section table past the end", &ElfFixture::sectionTable, 0xFFFFFFF0u, 0},
      {"section table at the last bytes", &ElfFixture::sectionTable, 0x90, 0},
      {"section headers too small", &ElfFixture::sectionEntrySize, 8, 2},
      {"more sections than the file holds", &ElfFixture::sectionCount, 0xFFFF, 2},
      {"no sections", &ElfFixture::sectionCount, 0, 2},
      {"names in a section that does not exist", &ElfFixture::namesIndex, 7, 2},
      {"names are the null section", &ElfFixture::namesIndex, 0, 2},
      {"name past the name table", &ElfFixture::versionNameField, 0xFFFFFF, 4},
      {"other name", &ElfFixture::versionNameField, 9, 4},
      {"section without bytes in the file", &ElfFixture::versionTypeField, 8, 4},
      {"section data past the end", &ElfFixture::versionOffsetField, 0xFFFFFFF0u, 0},
      {"section data near the end of 64 bits", &ElfFixture::versionOffsetField, ~uint64_t{0}, 0},
      {"section shorter than the block", &ElfFixture::versionSizeField, 51, 0},
      {"section of 4 GB", &ElfFixture::versionSizeField, 0xFFFFFFFFu, 0},
      {"no signature", &ElfFixture::fixedBlock, 0x11223344u, 4},
  };
  for (const bool wide : {true, false}) {
    for (const bool bigEndian : {false, true}) {
      for (const ElfBreakage& b : breakages) {
        ElfFixture elf = test::MakeElfFixture(wide, bigEndian, kVersion);
        // A width-0 breakage, such as the section table offset, is written as 8 bytes in a wide
        // file and 4 otherwise, matching the field it overwrites.
        const std::size_t width = b.width != 0 ? b.width : (wide ? 8 : 4);
        // The version block itself is little-endian whatever the file's byte order.
        const bool big = bigEndian && b.field != &ElfFixture::fixedBlock;
        test::PutNumber(elf.bytes, elf.*b.field, b.value, width, big);
        EXPECT_FALSE(ElfVersion(elf.bytes).has_value()) << b.what << " wide " << wide << " big " << bigEndian;
      }
      // A clean fixture again. Every prefix shorter than the whole file must give nothing, so the
      // reader relies on bytes up to the very last one.
      const ElfFixture elf = test::MakeElfFixture(wide, bigEndian, kVersion);
      for (std::size_t length = 0; length < elf.bytes.size(); ++length) {
        EXPECT_FALSE(ElfVersion(elf.bytes.substr(0, length)).has_value()) << length;
      }
    }
  }
}

// Inputs that fail identification: empty, a partial magic, a class byte of 3, which ELF does not
// define, a valid class with byte order 3, and 200 zero bytes with no magic at all.
TEST(ElfVersionSectionTest, OtherFilesGiveNothing) {
  for (const std::string& bytes : {std::string(), std::string("\x7F" "EL"), std::string("\x7F" "ELF\x03\x01", 6),
                                   std::string("\x7F" "ELF\x02\x03", 6), std::string(200, '\0')}) {
    EXPECT_FALSE(ElfVersion(bytes).has_value());
  }
}

// A built program's whole fixed block: its file version, the package's product version
// 1.4.4.0, an application for 32-bit Windows without flags.
void ExpectProgramVersion(const std::string& path, FileVersionParts file) {
  // ASSERT_TRUE returns only from this helper, so the calling test still goes on to check the next
  // program.
  const auto block = ReadFileVersion(path);
  ASSERT_TRUE(block.has_value()) << path;
  EXPECT_EQ(FileVersionOf(*block), file) << path;
  // Comparing the whole block with one built from the expected parts checks the product version,
  // file type and flags as well, not only the file version.
  EXPECT_EQ(*block, MakeFixedFileInfo(file, {1, 4, 4, 0})) << path;
}

// Each program has its own file version, while ExpectProgramVersion requires all three to share
// one product version.
TEST(ProgramVersionTest, TheProgramsOfThisBuildCarryTheirVersions) {
  ExpectProgramVersion(test::BuiltProgramPath("VelmoranCk"), {1, 0, 0, 84});
  ExpectProgramVersion(test::BuiltProgramPath("VelmoranAdm"), {1, 1, 0, 85});
  ExpectProgramVersion(test::BuiltProgramPath("Velmoran"), {1, 0, 0, 56});
}

#ifdef _WIN32
// The portable reader finds in the linker's resource exactly what the system's library finds.
TEST(ProgramVersionTest, ThePortableReaderAgreesWithTheSystemOnTheBuiltPrograms) {
  // Compares two optionals: the portable reader on the file's bytes and the system reader on its
  // path must either both fail or give equal blocks.
  for (const char* name : {"VelmoranCk", "VelmoranAdm", "Velmoran"}) {
    const std::string path = test::BuiltProgramPath(name);
    const std::string bytes = test::ReadFileBytes(path);
    EXPECT_EQ(PeFixedFileInfo(BytesOf(bytes)), ReadFileVersion(path)) << path;
  }
}
#else
// The programs' version resources as the Windows tools of this build lay them out in a
// program file (linked by mingw-w64 beside the native programs), through the portable reader.
TEST(ProgramVersionTest, ThePortableReaderReadsTheVersionResourcesOfWindowsPrograms) {
#ifndef VLM_WINDOWS_VERSION_PROGRAMS
  // Without the build-time directory of cross-linked programs, the test is skipped rather than
  // failed.
  GTEST_SKIP() << "mingw-w64 is not installed: no Windows programs in this build";
#else
  // A directory fixed at build time; it holds the same three programs, with the same versions as
  // the native test.
  const std::filesystem::path programs = VLM_WINDOWS_VERSION_PROGRAMS;
  ExpectProgramVersion((programs / "VelmoranCk.exe").string(), {1, 0, 0, 84});
  ExpectProgramVersion((programs / "VelmoranAdm.exe").string(), {1, 1, 0, 85});
  ExpectProgramVersion((programs / "Velmoran.exe").string(), {1, 0, 0, 56});
#endif
}
#endif

}  // namespace
}  // namespace vlm::platform
