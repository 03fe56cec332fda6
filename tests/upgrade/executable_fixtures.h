#pragma once
// Small program files made from bytes: a Windows PE file with a version resource and an
// ELF file with the version section, with the offsets of the fields that the version
// readers follow, so that tests can break each of them.
#include <cstdint>
#include <string>

#include "platform/fixed_file_info.h"

namespace vlm::test {

enum class PeKind { Pe32, Pe32Plus };

struct PeFixture {
  std::string bytes;
  // Where the fields lie in `bytes`.
  std::size_t newHeaderPointer = 0;  // e_lfanew
  std::size_t sectionCount = 0;
  std::size_t optionalHeaderSize = 0;
  std::size_t directoryCount = 0;     // NumberOfRvaAndSizes
  std::size_t resourceAddress = 0;    // data directory 2
  std::size_t sectionVirtualSize = 0;
  std::size_t sectionRawSize = 0;
  std::size_t sectionRawPointer = 0;
  std::size_t rootIdCount = 0;
  std::size_t rootEntryId = 0;
  std::size_t rootEntryTarget = 0;
  std::size_t nameEntryTarget = 0;
  std::size_t languageEntryTarget = 0;
  std::size_t dataAddress = 0;
  std::size_t dataSize = 0;
  std::size_t infoLength = 0;         // VS_VERSIONINFO wLength
  std::size_t infoValueLength = 0;
  std::size_t infoKey = 0;
  std::size_t fixedBlock = 0;         // the signature
  std::size_t versionEnd = 0;         // first byte after the version resource
};

[[nodiscard]] PeFixture MakePeFixture(PeKind kind, platform::FileVersionParts version);

struct ElfFixture {
  std::string bytes;
  std::size_t sectionTable = 0;      // e_shoff
  std::size_t sectionEntrySize = 0;  // e_shentsize
  std::size_t sectionCount = 0;      // e_shnum
  std::size_t namesIndex = 0;        // e_shstrndx
  std::size_t versionHeader = 0;     // the version section's header
  std::size_t versionNameField = 0;  // its sh_name
  std::size_t versionTypeField = 0;
  std::size_t versionOffsetField = 0;
  std::size_t versionSizeField = 0;
  std::size_t fixedBlock = 0;
  bool wide = true;
  bool bigEndian = false;
};

[[nodiscard]] ElfFixture MakeElfFixture(bool wide, bool bigEndian, platform::FileVersionParts version);

// Writes `value` of `width` bytes at `offset` (little-endian unless `bigEndian`).
void PutNumber(std::string& bytes, std::size_t offset, uint64_t value, std::size_t width, bool bigEndian = false);

}  // namespace vlm::test
