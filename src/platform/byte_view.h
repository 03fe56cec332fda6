#pragma once
// Bounds-checked reads of numbers inside a block of bytes from an untrusted file: every
// read past the end gives nothing instead of touching memory beyond the block.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vlm::platform {

class ByteView {
 public:
  explicit ByteView(std::span<const uint8_t> bytes, bool bigEndian = false) : bytes_(bytes), bigEndian_(bigEndian) {}

  [[nodiscard]] std::size_t size() const { return bytes_.size(); }

  // True when [offset, offset + length) lies inside the block (no overflow on the sum).
  [[nodiscard]] bool Holds(uint64_t offset, uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  [[nodiscard]] std::optional<std::span<const uint8_t>> Slice(uint64_t offset, uint64_t length) const {
    if (!Holds(offset, length)) return std::nullopt;
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }

  [[nodiscard]] std::optional<uint8_t> U8(uint64_t offset) const {
    if (!Holds(offset, 1)) return std::nullopt;
    return bytes_[static_cast<std::size_t>(offset)];
  }
  [[nodiscard]] std::optional<uint16_t> U16(uint64_t offset) const {
    const auto v = Read(offset, 2);
    return v ? std::optional<uint16_t>(static_cast<uint16_t>(*v)) : std::nullopt;
  }
  [[nodiscard]] std::optional<uint32_t> U32(uint64_t offset) const {
    const auto v = Read(offset, 4);
    return v ? std::optional<uint32_t>(static_cast<uint32_t>(*v)) : std::nullopt;
  }
  [[nodiscard]] std::optional<uint64_t> U64(uint64_t offset) const { return Read(offset, 8); }

 private:
  [[nodiscard]] std::optional<uint64_t> Read(uint64_t offset, std::size_t width) const {
    if (!Holds(offset, width)) return std::nullopt;
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t shift = bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
      value |= static_cast<uint64_t>(bytes_[static_cast<std::size_t>(offset) + i]) << shift;
    }
    return value;
  }

  std::span<const uint8_t> bytes_;
  bool bigEndian_;
};

}  // namespace vlm::platform
