#include "platform/pe_version_resource.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/byte_view.h"

namespace vlm::platform {

namespace {

constexpr uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint64_t kNewHeaderPointer = 0x3C;
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kVersionResourceType = 16;  // RT_VERSION
constexpr uint32_t kHighBit = 0x80000000u;     // named entry / subdirectory
constexpr uint64_t kDirectoryHeaderSize = 16;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kDataEntrySize = 16;

// "VS_VERSION_INFO" and its terminating zero in UTF-16, then the padding to 32 bits.
constexpr std::array<char, 16> kVersionKey = {'V', 'S', '_', 'V', 'E', 'R', 'S', 'I',
                                              'O', 'N', '_', 'I', 'N', 'F', 'O', '\0'};
constexpr uint64_t kKeyOffset = 6;
constexpr uint64_t kFixedBlockOffset = 40;

struct Section {
  uint32_t address = 0;
  uint32_t extent = 0;  // bytes of the file that the section maps
  uint32_t fileOffset = 0;
};

// Where relative virtual addresses lie in the file.
class SectionTable {
 public:
  // The table of the PE headers at `headerOffset` and the resource directory's address.
  static std::optional<SectionTable> Read(const ByteView& file, uint64_t headerOffset) {
    const uint64_t coff = headerOffset + 4;
    const auto sectionCount = file.U16(coff + 2);
    const auto optionalSize = file.U16(coff + 16);
    if (!sectionCount || !optionalSize) return std::nullopt;
    const uint64_t optional = coff + kCoffHeaderSize;
    const auto magic = file.U16(optional);
    if (!magic || (*magic != kPe32Magic && *magic != kPe32PlusMagic)) return std::nullopt;
    const uint64_t countOffset = *magic == kPe32Magic ? 92 : 108;
    const uint64_t directoryOffset = countOffset + 4 + 8 * kResourceDirectoryIndex;
    const auto directoryCount = file.U32(optional + countOffset);
    if (!directoryCount || *directoryCount <= kResourceDirectoryIndex || directoryOffset + 8 > *optionalSize) {
      return std::nullopt;
    }
    const auto resourceAddress = file.U32(optional + directoryOffset);
    if (!resourceAddress || *resourceAddress == 0) return std::nullopt;

    SectionTable table;
    table.resourceAddress_ = *resourceAddress;
    const uint64_t sections = optional + *optionalSize;
    if (!file.Holds(sections, kSectionHeaderSize * *sectionCount)) return std::nullopt;
    for (uint64_t i = 0; i < *sectionCount; ++i) {
      const uint64_t at = sections + i * kSectionHeaderSize;
      const uint32_t virtualSize = *file.U32(at + 8);
      const uint32_t rawSize = *file.U32(at + 16);
      // Data past the virtual size is not mapped; a zero virtual size means the raw size.
      const uint32_t extent = virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize;
      table.sections_.push_back({*file.U32(at + 12), extent, *file.U32(at + 20)});
    }
    return table;
  }

  [[nodiscard]] uint32_t ResourceAddress() const { return resourceAddress_; }

  // The file offset of `length` bytes at `address`, when one section holds all of them.
  [[nodiscard]] std::optional<uint64_t> OffsetOf(uint64_t address, uint64_t length) const {
    for (const Section& s : sections_) {
      if (address < s.address) continue;
      const uint64_t into = address - s.address;
      if (into < s.extent && length <= s.extent - into) return static_cast<uint64_t>(s.fileOffset) + into;
    }
    return std::nullopt;
  }

 private:
  uint32_t resourceAddress_ = 0;
  std::vector<Section> sections_;
};

class ResourceReader {
 public:
  ResourceReader(const ByteView& file, const SectionTable& table) : file_(file), table_(table) {}

  // `length` bytes at `offset` from the start of the resource directory.
  [[nodiscard]] std::optional<ByteView> At(uint32_t offset, uint64_t length) const {
    const auto fileOffset = table_.OffsetOf(static_cast<uint64_t>(table_.ResourceAddress()) + offset, length);
    if (!fileOffset) return std::nullopt;
    const auto bytes = file_.Slice(*fileOffset, length);
    return bytes ? std::optional<ByteView>(ByteView(*bytes)) : std::nullopt;
  }

  // The target of the entry of the directory at `directory` whose id is `id` (any entry,
  // named ones first, when `id` is empty): a subdirectory when `subdirectory`, else a
  // data entry; offsets from the start of the resource directory.
  [[nodiscard]] std::optional<uint32_t> Find(uint32_t directory, std::optional<uint32_t> id,
                                             bool subdirectory) const {
    const auto header = At(directory, kDirectoryHeaderSize);
    if (!header) return std::nullopt;
    const uint32_t named = *header->U16(12);
    const uint32_t total = named + *header->U16(14);
    const auto entries = At(directory + static_cast<uint32_t>(kDirectoryHeaderSize), kDirectoryEntrySize * total);
    if (!entries) return std::nullopt;
    for (uint32_t i = id ? named : 0; i < total; ++i) {
      const uint32_t name = *entries->U32(kDirectoryEntrySize * i);
      const uint32_t target = *entries->U32(kDirectoryEntrySize * i + 4);
      if (id && name != *id) continue;
      if (((target & kHighBit) != 0) != subdirectory) return std::nullopt;
      return target & ~kHighBit;
    }
    return std::nullopt;
  }

 private:
  const ByteView& file_;
  const SectionTable& table_;
};

// The fixed block inside a VS_VERSIONINFO block.
std::optional<FixedFileInfo> FixedBlockOf(const ByteView& info) {
  const auto length = info.U16(0);
  const auto valueLength = info.U16(2);
  if (!length || !valueLength || *length > info.size() || *valueLength < kFixedFileInfoSize ||
      *length < kFixedBlockOffset + kFixedFileInfoSize) {
    return std::nullopt;
  }
  for (uint64_t i = 0; i < kVersionKey.size(); ++i) {
    if (info.U16(kKeyOffset + 2 * i) != static_cast<uint16_t>(kVersionKey[i])) return std::nullopt;
  }
  const auto bytes = info.Slice(kFixedBlockOffset, kFixedFileInfoSize);
  FixedFileInfo block{};
  std::copy(bytes->begin(), bytes->end(), block.begin());
  if (!HasFixedFileInfoSignature(block)) return std::nullopt;
  return block;
}

}  // namespace

std::optional<FixedFileInfo> PeFixedFileInfo(std::span<const uint8_t> bytes) {
  const ByteView file(bytes);
  if (file.U16(0) != kDosMagic) return std::nullopt;
  const auto headerOffset = file.U32(kNewHeaderPointer);
  if (!headerOffset || file.U32(*headerOffset) != kPeSignature) return std::nullopt;
  const auto table = SectionTable::Read(file, *headerOffset);
  if (!table) return std::nullopt;

  const ResourceReader resources(file, *table);
  const auto names = resources.Find(0, kVersionResourceType, true);
  const auto languages = names ? resources.Find(*names, std::nullopt, true) : std::nullopt;
  const auto dataEntry = languages ? resources.Find(*languages, std::nullopt, false) : std::nullopt;
  const auto entry = dataEntry ? resources.At(*dataEntry, kDataEntrySize) : std::nullopt;
  if (!entry) return std::nullopt;
  const uint32_t dataAddress = *entry->U32(0);
  const uint32_t dataSize = *entry->U32(4);
  const auto dataOffset = table->OffsetOf(dataAddress, dataSize);
  const auto data = dataOffset ? file.Slice(*dataOffset, dataSize) : std::nullopt;
  if (!data) return std::nullopt;
  return FixedBlockOf(ByteView(*data));
}

}  // namespace vlm::platform
