#pragma once
// The protected file container: Marker (1), NameLength, the name (codes + 10),
// HeaderLength (4), the cipher header, LastIndex, PassCheck, the body. Integers are
// 32-bit little-endian and signed. Reading trusts nothing in the file: lengths are
// checked against what is left before anything is allocated.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "crypt/key_tables.h"
#include "platform/file_system.h"

namespace vlm::crypt_detail {

// A buffer that is filled at once (a file read into it): not cleared first, which for a
// large file would cost as much as reading it. A contiguous range, so it is a span.
class RawBytes {
 public:
  RawBytes() = default;
  explicit RawBytes(size_t size) : bytes_(std::make_unique_for_overwrite<uint8_t[]>(size)), size_(size) {}
  [[nodiscard]] uint8_t* data() const { return bytes_.get(); }
  [[nodiscard]] size_t size() const { return size_; }
  [[nodiscard]] uint8_t* begin() const { return data(); }
  [[nodiscard]] uint8_t* end() const { return data() + size_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

// The most content one container holds: LastIndex, the body's last index, is a signed
// 32-bit number. A larger file is refused before any of it is read.
inline constexpr int64_t kMaxContentLength = int64_t{INT32_MAX} + 1;
// The message of that refusal (error 6).
inline constexpr char kContentTooLarge[] = "Il file supera 2 GiB, il massimo che un file protetto pu\xF2 contenere";

// The length of the cipher header that a container stores.
inline constexpr uint8_t kHeaderLength = 4;
// Where the cipher header starts in a head of `headSize` bytes from EncodeContainerHead:
// LastIndex and PassCheck follow it.
[[nodiscard]] constexpr size_t HeaderOffset(size_t headSize) { return headSize - 8 - kHeaderLength; }

// What stands before the body.
struct ContainerHead {
  std::string name;    // the stored name, decoded
  std::string header;  // HeaderLength characters
  int32_t lastIndex = 0;
  int32_t passCheck = 0;
};

// Sequential bytes of a container.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Exactly buffer.size() bytes, or 62 (input past end of file) or another error number.
  [[nodiscard]] virtual int32_t ReadExact(std::span<uint8_t> buffer) = 0;
  [[nodiscard]] virtual int64_t Remaining() const = 0;
};

class SpanByteSource final : public ByteSource {
 public:
  explicit SpanByteSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] int32_t ReadExact(std::span<uint8_t> buffer) override;
  [[nodiscard]] int64_t Remaining() const override { return static_cast<int64_t>(bytes_.size() - pos_); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

class FileByteSource final : public ByteSource {
 public:
  // The file must be open for reading at its start.
  explicit FileByteSource(platform::File& file);
  [[nodiscard]] int32_t ReadExact(std::span<uint8_t> buffer) override;
  [[nodiscard]] int64_t Remaining() const override { return length_ - pos_; }
  // Where the next byte is read.
  [[nodiscard]] int64_t Position() const { return pos_; }

 private:
  platform::File& file_;
  int64_t length_ = 0;
  int64_t pos_ = 0;
};

// The password check value: six digits of the password hash read as a number. Raises 5
// for an empty password.
[[nodiscard]] int32_t PassCheckOf(const std::string& pass, const KeyTables& keys);

// Everything before the body. Raises 5 for a name longer than 255 characters or with a
// character whose code is above 245.
[[nodiscard]] std::vector<uint8_t> EncodeContainerHead(const std::string& name, const std::string& header,
                                                       int64_t bodyLength, int32_t passCheck);

// Reads Marker to PassCheck; raises the source's error (62 for a truncated head).
[[nodiscard]] ContainerHead ReadContainerHead(ByteSource& source);
// Reads LastIndex + 1 body bytes: raises 9 for a negative LastIndex and 62 when the
// source holds fewer bytes, before allocating.
[[nodiscard]] RawBytes ReadContainerBody(ByteSource& source, const ContainerHead& head);
// The header a container's body is deciphered with: raises 5 for a header of another
// length than 4 (13 for none), as deciphering with it would.
[[nodiscard]] const std::string& CheckedHeader(const ContainerHead& head);

}  // namespace vlm::crypt_detail
