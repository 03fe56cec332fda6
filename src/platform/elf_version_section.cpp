/*
 * Finds the product's version block in an ELF file. It checks the identification bytes, picks the
 * 32- or 64-bit field layout and the byte order, and reads the section header table. It then scans
 * the section names for kVersionSectionName. ElfReader pairs one ByteView with one Layout so that
 * headers of both classes are read alike. Every read goes through ByteView, so a truncated or
 * inconsistent header yields nothing.
 */
#include "platform/elf_version_section.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_view.h"

namespace vlm::platform {

namespace {

constexpr uint8_t kElfMagic[] = {0x7F, 'E', 'L', 'F'};
constexpr uint64_t kClassOffset = 4;
constexpr uint64_t kDataOffset = 5;
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint8_t kBigEndian = 2;
constexpr uint32_t kNoBits = 8;  // SHT_NOBITS: a section with no bytes in the file

// Where the fields lie in the headers of one ELF class.
struct Layout {
  uint64_t sectionTable;       // e_shoff
  uint64_t sectionEntrySize;   // e_shentsize
  uint64_t sectionCount;       // e_shnum
  uint64_t namesIndex;         // e_shstrndx
  uint64_t minimumEntrySize;   // of a section header
  uint64_t sectionType;        // sh_type
  uint64_t sectionOffset;      // sh_offset
  uint64_t sectionSize;        // sh_size
  bool wide;                   // addresses and sizes of 64 bits
};
constexpr Layout kElf32{0x20, 0x2E, 0x30, 0x32, 40, 4, 16, 20, false};
constexpr Layout kElf64{0x28, 0x3A, 0x3C, 0x3E, 64, 4, 24, 32, true};

struct SectionHeader {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

class ElfReader {
 public:
  ElfReader(const ByteView& file, const Layout& layout) : file_(file), layout_(layout) {}

  [[nodiscard]] std::optional<uint64_t> Address(uint64_t at) const {
    if (layout_.wide) return file_.U64(at);
    const auto value = file_.U32(at);
    return value ? std::optional<uint64_t>(*value) : std::nullopt;
  }

  [[nodiscard]] std::optional<SectionHeader> Section(uint64_t table, uint64_t entrySize, uint64_t index) const {
    const uint64_t at = table + index * entrySize;
    // This one check covers every field read below: each ends within minimumEntrySize, as a 64-bit
    // sh_size does at bytes 32..39 of 64. So the dereferences below always find a value.
    if (!file_.Holds(at, layout_.minimumEntrySize)) return std::nullopt;
    return SectionHeader{*file_.U32(at), *file_.U32(at + layout_.sectionType), *Address(at + layout_.sectionOffset),
                         *Address(at + layout_.sectionSize)};
  }

  // The bytes of a section, when the file holds all of them.
  [[nodiscard]] std::optional<std::span<const uint8_t>> Bytes(const SectionHeader& section) const {
    // A no-bits section occupies nothing in the file, so its offset and size would describe
    // unrelated bytes.
    if (section.type == kNoBits) return std::nullopt;
    return file_.Slice(section.offset, section.size);
  }

 private:
  // Held by reference, so the ByteView and the Layout must outlive the reader; the function's
  // local view and the constant layouts do.
  const ByteView& file_;
  const Layout& layout_;
};

bool NameIs(std::span<const uint8_t> names, uint32_t at, const char* wanted) {
  const std::size_t length = std::strlen(wanted) + 1;  // with its terminating zero
  // The wanted text must be followed by its zero, so ".vlmverx" does not match. In a 10-byte
  // table, offset 3 with length 8 fails because 8 exceeds the 7 bytes left.
  return at <= names.size() && length <= names.size() - at && std::memcmp(names.data() + at, wanted, length) == 0;
}

}  // namespace

std::optional<FixedFileInfo> ElfFixedFileInfo(std::span<const uint8_t> bytes) {
  if (bytes.size() < sizeof kElfMagic || !std::equal(std::begin(kElfMagic), std::end(kElfMagic), bytes.begin())) {
    return std::nullopt;
  }
  const ByteView probe(bytes);
  // The class and byte-order fields are single bytes, so this first view can read them before the
  // byte order is known.
  const auto elfClass = probe.U8(kClassOffset);
  const auto order = probe.U8(kDataOffset);
  if (!elfClass || !order || (*elfClass != kClass32 && *elfClass != kClass64) ||
      (*order != kLittleEndian && *order != kBigEndian)) {
    return std::nullopt;
  }
  const ByteView file(bytes, *order == kBigEndian);
  const Layout& layout = *elfClass == kClass64 ? kElf64 : kElf32;
  const ElfReader reader(file, layout);

  const auto table = reader.Address(layout.sectionTable);
  const auto entrySize = file.U16(layout.sectionEntrySize);
  const auto count = file.U16(layout.sectionCount);
  const auto namesIndex = file.U16(layout.namesIndex);
  // Both counts are 16-bit, so their product cannot overflow. Holding the whole table here keeps
  // every entry offset computed in the loop within the file.
  if (!table || !entrySize || !count || !namesIndex || *entrySize < layout.minimumEntrySize ||
      *namesIndex >= *count || !file.Holds(*table, uint64_t{*entrySize} * *count)) {
    return std::nullopt;
  }
  const auto namesSection = reader.Section(*table, *entrySize, *namesIndex);
  const auto names = namesSection ? reader.Bytes(*namesSection) : std::nullopt;
  if (!names) return std::nullopt;

  for (uint64_t i = 0; i < *count; ++i) {
    const auto section = reader.Section(*table, *entrySize, i);
    if (!section || !NameIs(*names, section->name, kVersionSectionName)) continue;
    const auto data = reader.Bytes(*section);
    // Only the first section with the name is tried: a short block or a wrong signature ends the
    // search instead of moving on to a later section.
    if (!data || data->size() < kFixedFileInfoSize) return std::nullopt;
    FixedFileInfo block{};
    std::copy_n(data->begin(), kFixedFileInfoSize, block.begin());
    if (!HasFixedFileInfoSignature(block)) return std::nullopt;
    return block;
  }
  return std::nullopt;
}

}  // namespace vlm::platform
