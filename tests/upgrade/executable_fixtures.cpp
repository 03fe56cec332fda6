/*
 * Builds minimal PE and ELF executables in memory that carry a fixed file-version block, for tests
 * of the code that reads it. Each maker writes fields with PutNumber and records in the fixture
 * the byte offsets of fields a test may alter, so members such as sectionCount hold positions, not
 * values. The PE image is a 0x200-byte header area followed by one resource section, whose
 * directory chain leads to a version-info record. The ELF image is a header, the block, a name
 * table and three section headers.
 */
#include "upgrade/executable_fixtures.h"

#include "platform/elf_version_section.h"

namespace vlm::test {

// Writes the low width bytes of value at offset, first growing the string with zeros if it is too
// short. 0x1234 with width 2 becomes 34 12, or 12 34 when bigEndian.
void PutNumber(std::string& bytes, std::size_t offset, uint64_t value, std::size_t width, bool bigEndian) {
  if (bytes.size() < offset + width) bytes.resize(offset + width, '\0');
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
    bytes[offset + i] = static_cast<char>((value >> shift) & 0xFFu);
  }
}

namespace {

std::string BlockText(const platform::FixedFileInfo& block) { return std::string(block.begin(), block.end()); }

platform::FixedFileInfo BlockOf(platform::FileVersionParts version) {
  return platform::MakeFixedFileInfo(version, {1, 4, 4, 0});
}

// The PE layout: headers in the first 0x200 bytes, one resource section after them.
constexpr std::size_t kPeHeader = 0x80;
constexpr std::size_t kFileAlignment = 0x200;
constexpr std::size_t kSectionAlignment = 0x1000;
constexpr std::size_t kResourceAddress = 0x1000;
// Inside the resource section: the three directory levels, the data entry, the block.
constexpr std::size_t kNameDirectory = 0x18;
constexpr std::size_t kLanguageDirectory = 0x30;
constexpr std::size_t kDataEntry = 0x48;
constexpr std::size_t kVersionInfo = 0x58;
constexpr std::size_t kVersionInfoLength = 40 + platform::kFixedFileInfoSize;
constexpr uint32_t kSubdirectory = 0x80000000u;

// AlignUp(513, 512) is (513 + 511) / 512 * 512 = 1024; exact multiples stay as they are.
std::size_t AlignUp(std::size_t value, std::size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// One resource directory with a single id entry.
void PutDirectory(std::string& s, std::size_t at, uint32_t id, uint32_t target) {
  // Bytes 0 to 13 of the directory stay zero; the single entry's id and target follow at 16 and
  // 20.
  PutNumber(s, at + 14, 1, 2);  // one id entry, no named ones
  PutNumber(s, at + 16, id, 4);
  PutNumber(s, at + 20, target, 4);
}

}  // namespace

PeFixture MakePeFixture(PeKind kind, platform::FileVersionParts version) {
  const bool plus = kind == PeKind::Pe32Plus;
  PeFixture f;
  std::string& s = f.bytes;
  // The header area is kFileAlignment bytes long; the offset stored at 0x3C points to the
  // signature at kPeHeader.
  s.assign(kFileAlignment, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  f.newHeaderPointer = 0x3C;
  PutNumber(s, f.newHeaderPointer, kPeHeader, 4);
  s.replace(kPeHeader, 4, std::string("PE\0\0", 4));

  const std::size_t coff = kPeHeader + 4;
  const std::size_t optionalSize = plus ? 240 : 224;
  PutNumber(s, coff, plus ? 0x8664 : 0x14C, 2);  // machine
  f.sectionCount = coff + 2;
  PutNumber(s, f.sectionCount, 1, 2);
  f.optionalHeaderSize = coff + 16;
  PutNumber(s, f.optionalHeaderSize, optionalSize, 2);
  PutNumber(s, coff + 18, plus ? 0x0022 : 0x0102, 2);  // executable image (large addresses / 32 bits)

  const std::size_t optional = coff + 20;
  const std::size_t resourceSize = kVersionInfo + kVersionInfoLength;
  const std::size_t rawSize = AlignUp(resourceSize, kFileAlignment);
  PutNumber(s, optional, plus ? 0x20B : 0x10B, 2);
  PutNumber(s, optional + 8, rawSize, 4);  // initialised data
  if (!plus) PutNumber(s, optional + 28, 0x400000, 4);
  if (plus) PutNumber(s, optional + 24, 0x140000000ull, 8);
  PutNumber(s, optional + 32, kSectionAlignment, 4);
  PutNumber(s, optional + 36, kFileAlignment, 4);
  PutNumber(s, optional + 40, 6, 2);  // operating system version
  PutNumber(s, optional + 48, 6, 2);  // subsystem version
  // Covers everything below kResourceAddress plus the resource section rounded up to
  // kSectionAlignment.
  PutNumber(s, optional + 56, kResourceAddress + AlignUp(resourceSize, kSectionAlignment), 4);  // image size
  PutNumber(s, optional + 60, kFileAlignment, 4);  // header size
  PutNumber(s, optional + 68, 2, 2);                // Windows GUI
  const std::size_t countOffset = plus ? 108 : 92;
  f.directoryCount = optional + countOffset;
  PutNumber(s, f.directoryCount, 16, 4);
  // Data directories are 8 bytes each after the 4-byte count, so this is the one at index 2, given
  // to the resource section.
  f.resourceAddress = optional + countOffset + 4 + 2 * 8;
  PutNumber(s, f.resourceAddress, kResourceAddress, 4);
  PutNumber(s, f.resourceAddress + 4, resourceSize, 4);

  const std::size_t section = optional + optionalSize;
  s.replace(section, 6, ".rsrc\0", 6);
  f.sectionVirtualSize = section + 8;
  PutNumber(s, f.sectionVirtualSize, resourceSize, 4);
  PutNumber(s, section + 12, kResourceAddress, 4);
  f.sectionRawSize = section + 16;
  PutNumber(s, f.sectionRawSize, rawSize, 4);
  f.sectionRawPointer = section + 20;
  PutNumber(s, f.sectionRawPointer, kFileAlignment, 4);
  PutNumber(s, section + 36, 0x40000040u, 4);  // initialised data, readable

  // The section's raw data starts at file offset kFileAlignment and maps to kResourceAddress. So
  // the data entry's address kResourceAddress + kVersionInfo names the record at file offset r +
  // kVersionInfo.
  const std::size_t r = kFileAlignment;  // the resource section in the file
  s.resize(r + rawSize, '\0');
  // The chain runs from the root (id 16) to the name directory (id 1), then the language directory
  // (id 0x410), then the data entry. Targets with kSubdirectory set point at a further directory;
  // the language entry's target, without it, points at the data entry.
  PutDirectory(s, r, 16, kSubdirectory | kNameDirectory);
  f.rootIdCount = r + 14;
  f.rootEntryId = r + 16;
  f.rootEntryTarget = r + 20;
  PutDirectory(s, r + kNameDirectory, 1, kSubdirectory | kLanguageDirectory);
  f.nameEntryTarget = r + kNameDirectory + 20;
  PutDirectory(s, r + kLanguageDirectory, 0x410, kDataEntry);
  f.languageEntryTarget = r + kLanguageDirectory + 20;
  f.dataAddress = r + kDataEntry;
  PutNumber(s, f.dataAddress, kResourceAddress + kVersionInfo, 4);
  f.dataSize = r + kDataEntry + 4;
  PutNumber(s, f.dataSize, kVersionInfoLength, 4);

  const std::size_t info = r + kVersionInfo;
  f.infoLength = info;
  PutNumber(s, info, kVersionInfoLength, 2);
  f.infoValueLength = info + 2;
  PutNumber(s, f.infoValueLength, platform::kFixedFileInfoSize, 2);
  f.infoKey = info + 6;
  const std::string key = "VS_VERSION_INFO";
  // Each key character is written as a 2-byte unit. After the 6-byte header, its 15 characters end
  // at 36, and the zero bytes up to 40 hold the terminator before the fixed block.
  for (std::size_t i = 0; i < key.size(); ++i) PutNumber(s, f.infoKey + 2 * i, static_cast<uint8_t>(key[i]), 2);
  f.fixedBlock = info + 40;
  s.replace(f.fixedBlock, platform::kFixedFileInfoSize, BlockText(BlockOf(version)));
  f.versionEnd = info + kVersionInfoLength;
  return f;
}

ElfFixture MakeElfFixture(bool wide, bool bigEndian, platform::FileVersionParts version) {
  ElfFixture f;
  f.wide = wide;
  f.bigEndian = bigEndian;
  std::string& s = f.bytes;
  const auto put = [&](std::size_t at, uint64_t value, std::size_t width) { PutNumber(s, at, value, width, bigEndian); };
  const std::size_t headerSize = wide ? 64 : 52;
  const std::size_t entrySize = wide ? 64 : 40;
  s.assign(headerSize, '\0');
  s.replace(0, 4, "\x7F" "ELF");
  s[4] = static_cast<char>(wide ? 2 : 1);
  s[5] = static_cast<char>(bigEndian ? 2 : 1);
  s[6] = 1;  // version
  put(16, 2, 2);  // executable
  put(18, wide ? 62 : 3, 2);  // x86-64 / i386

  // The version block, then the section names, then the section headers.
  f.fixedBlock = s.size();
  s += BlockText(BlockOf(version));
  const std::size_t names = s.size();
  // Offset 0 is the empty name and the version section's name starts at 1. ".shstrtab" follows its
  // terminator, which is why the names header's name field is 1 + length + 1.
  const std::string nameTable = std::string("\0", 1) + platform::kVersionSectionName + std::string("\0.shstrtab\0", 11);
  s += nameTable;
  // Section headers start at the first multiple of 8 after the name table.
  const std::size_t table = AlignUp(s.size(), 8);
  s.resize(table + 3 * entrySize, '\0');

  f.sectionTable = wide ? 0x28 : 0x20;
  f.sectionEntrySize = wide ? 0x3A : 0x2E;
  f.sectionCount = wide ? 0x3C : 0x30;
  f.namesIndex = wide ? 0x3E : 0x32;
  put(f.sectionTable, table, wide ? 8 : 4);
  put(wide ? 0x34 : 0x28, headerSize, 2);  // e_ehsize
  put(f.sectionEntrySize, entrySize, 2);
  put(f.sectionCount, 3, 2);
  // Of the three section headers, index 2 is the name table.
  put(f.namesIndex, 2, 2);

  const std::size_t offsetField = wide ? 24 : 16;
  const std::size_t sizeField = wide ? 32 : 20;
  const std::size_t addressWidth = wide ? 8 : 4;
  // [0] the null section, [1] the version, [2] the names.
  f.versionHeader = table + entrySize;
  f.versionNameField = f.versionHeader;
  f.versionTypeField = f.versionHeader + 4;
  f.versionOffsetField = f.versionHeader + offsetField;
  f.versionSizeField = f.versionHeader + sizeField;
  put(f.versionNameField, 1, 4);
  put(f.versionTypeField, 1, 4);  // program data
  put(f.versionHeader + 8, 2, addressWidth);  // allocated
  // The version section's offset and size cover exactly the block written right after the ELF
  // header.
  put(f.versionOffsetField, f.fixedBlock, addressWidth);
  put(f.versionSizeField, platform::kFixedFileInfoSize, addressWidth);
  const std::size_t namesHeader = table + 2 * entrySize;
  put(namesHeader, 1 + std::string(platform::kVersionSectionName).size() + 1, 4);
  put(namesHeader + 4, 3, 4);  // string table
  put(namesHeader + offsetField, names, addressWidth);
  put(namesHeader + sizeField, nameTable.size(), addressWidth);
  return f;
}

}  // namespace vlm::test
