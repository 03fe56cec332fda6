#pragma once
// The fixed block of a program file's version resource (VS_FIXEDFILEINFO): 52 bytes of
// little-endian 32-bit words. The file version is the words at byte 8 (most significant)
// and 12 (least significant), four 16-bit parts.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vlm::platform {

inline constexpr std::size_t kFixedFileInfoSize = 52;
inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;
using FixedFileInfo = std::array<uint8_t, kFixedFileInfoSize>;

// The four parts of a file version in their order of significance.
struct FileVersionParts {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t third = 0;
  uint16_t revision = 0;
  friend bool operator==(const FileVersionParts&, const FileVersionParts&) = default;
};

namespace fixed_file_info_detail {
inline constexpr std::size_t kSignatureOffset = 0;
inline constexpr std::size_t kStructVersionOffset = 4;
inline constexpr std::size_t kFileVersionOffset = 8;
inline constexpr std::size_t kProductVersionOffset = 16;
inline constexpr std::size_t kFlagsMaskOffset = 24;
inline constexpr std::size_t kOsOffset = 32;
inline constexpr std::size_t kTypeOffset = 36;
inline constexpr uint32_t kStructVersion = 0x00010000u;
inline constexpr uint32_t kFlagsMask = 0x3Fu;       // VS_FFI_FILEFLAGSMASK
inline constexpr uint32_t kOsWindows32 = 0x40004u;  // VOS_NT_WINDOWS32
inline constexpr uint32_t kTypeApplication = 1u;    // VFT_APP

constexpr void PutWord(FixedFileInfo& block, std::size_t offset, uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
constexpr uint32_t GetWord(const FixedFileInfo& block, std::size_t offset) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
  return value;
}
constexpr uint32_t High(const FileVersionParts& v) { return (static_cast<uint32_t>(v.major) << 16) | v.minor; }
constexpr uint32_t Low(const FileVersionParts& v) { return (static_cast<uint32_t>(v.third) << 16) | v.revision; }
}  // namespace fixed_file_info_detail

// The block of an application with file version `file` and product version `product`.
constexpr FixedFileInfo MakeFixedFileInfo(FileVersionParts file, FileVersionParts product) {
  using namespace fixed_file_info_detail;
  FixedFileInfo block{};
  PutWord(block, kSignatureOffset, kFixedFileInfoSignature);
  PutWord(block, kStructVersionOffset, kStructVersion);
  PutWord(block, kFileVersionOffset, High(file));
  PutWord(block, kFileVersionOffset + 4, Low(file));
  PutWord(block, kProductVersionOffset, High(product));
  PutWord(block, kProductVersionOffset + 4, Low(product));
  PutWord(block, kFlagsMaskOffset, kFlagsMask);
  PutWord(block, kOsOffset, kOsWindows32);
  PutWord(block, kTypeOffset, kTypeApplication);
  return block;
}

// True when the block starts with the signature.
constexpr bool HasFixedFileInfoSignature(const FixedFileInfo& block) {
  return fixed_file_info_detail::GetWord(block, fixed_file_info_detail::kSignatureOffset) == kFixedFileInfoSignature;
}

constexpr FileVersionParts FileVersionOf(const FixedFileInfo& block) {
  using namespace fixed_file_info_detail;
  const uint32_t high = GetWord(block, kFileVersionOffset);
  const uint32_t low = GetWord(block, kFileVersionOffset + 4);
  return {static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high & 0xFFFFu), static_cast<uint16_t>(low >> 16),
          static_cast<uint16_t>(low & 0xFFFFu)};
}

}  // namespace vlm::platform
