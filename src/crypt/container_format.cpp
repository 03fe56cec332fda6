/*
 * Builds and parses the container head, which holds a 32-bit marker, then the name as a length
 * byte and its bytes shifted up by kNameShift, then the header as a length byte and its bytes,
 * then the body's last index and the password check. Each integer takes four bytes, low byte
 * first. Parsing pulls from a ByteSource over memory or an open file, and a read past its end
 * fails with InputPastEnd. ReadContainerBody reads from where ReadContainerHead stopped, because
 * the body follows the head directly.
 */
#include "crypt/container_format.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "crypt/core_cipher.h"

namespace vlm::crypt_detail {

namespace {

constexpr int32_t kMarker = 1;
constexpr uint8_t kNameShift = 10;
constexpr size_t kMaxName = 255;

// Low byte first, so 0x01020304 appends 04 03 02 01.
void PutInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

// A short or failed read raises, so these readers only ever return full buffers.
void Read(ByteSource& source, std::span<uint8_t> buffer) {
  if (const int32_t rc = source.ReadExact(buffer); rc != err::Ok) Raise(rc);
}

uint8_t ReadByte(ByteSource& source) {
  uint8_t value = 0;
  Read(source, std::span(&value, 1));
  return value;
}

int32_t ReadInt32(ByteSource& source) {
  std::array<uint8_t, 4> bytes{};
  Read(source, bytes);
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

std::string ReadText(ByteSource& source, size_t length) {
  std::string text(length, '\0');
  Read(source, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  return text;
}

}  // namespace

int32_t SpanByteSource::ReadExact(std::span<uint8_t> buffer) {
  // pos_ grows only after this check passes, so the subtraction cannot wrap, and a refused read
  // leaves pos_ unchanged.
  if (buffer.size() > bytes_.size() - pos_) return err::InputPastEnd;
  std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(pos_), buffer.size(), buffer.begin());
  pos_ += buffer.size();
  return err::Ok;
}

// The length is taken once, here, and a failing query raises.
FileByteSource::FileByteSource(platform::File& file) : file_(file) {
  if (const int32_t rc = file_.Length(length_); rc != err::Ok) Raise(rc);
}

int32_t FileByteSource::ReadExact(std::span<uint8_t> buffer) {
  if (static_cast<int64_t>(buffer.size()) > Remaining()) return err::InputPastEnd;
  const int32_t rc = file_.ReadExact(buffer);
  // The position moves only when the whole buffer was read.
  if (rc == err::Ok) pos_ += static_cast<int64_t>(buffer.size());
  return rc;
}

int32_t PassCheckOf(const std::string& pass, const KeyTables& keys) {
  const std::string digits = DigitHash(pass, 6, keys.pwdDigitTable);
  int32_t value = 0;
  // Digits that do not parse leave value at 0.
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

std::vector<uint8_t> EncodeContainerHead(const std::string& name, const std::string& header, int64_t bodyLength,
                                         int32_t passCheck) {
  // The name's length must fit its one-byte field.
  if (name.size() > kMaxName) Raise(err::InvalidCall);
  std::vector<uint8_t> head;
  head.reserve(18 + name.size());
  PutInt32(head, kMarker);
  head.push_back(static_cast<uint8_t>(name.size()));
  for (char ch : name) {
    const auto code = static_cast<uint8_t>(ch);
    // A byte above 245 would wrap when shifted (250 + 10 = 260), so it is refused.
    if (code > 255 - kNameShift) Raise(err::InvalidCall);
    head.push_back(static_cast<uint8_t>(code + kNameShift));
  }
  head.push_back(static_cast<uint8_t>(header.size()));
  head.insert(head.end(), header.begin(), header.end());
  // The body's last index: the format's 32-bit field bounds what a container can hold.
  if (bodyLength > kMaxContentLength) Raise(err::Overflow);
  // Stores the last index, so a 100-byte body stores 99.
  PutInt32(head, static_cast<int32_t>(bodyLength - 1));
  PutInt32(head, passCheck);
  return head;
}

ContainerHead ReadContainerHead(ByteSource& source) {
  ContainerHead head;
  (void)ReadInt32(source);  // the marker
  const uint8_t nameLength = ReadByte(source);
  head.name = ReadText(source, nameLength);
  // Undoes the shift, so a stored 75 gives back 65.
  for (char& ch : head.name) ch = static_cast<char>(static_cast<uint8_t>(ch) - kNameShift);
  const uint8_t headerLength = ReadByte(source);
  head.header = ReadText(source, headerLength);
  head.lastIndex = ReadInt32(source);
  head.passCheck = ReadInt32(source);
  return head;
}

RawBytes ReadContainerBody(ByteSource& source, const ContainerHead& head) {
  // A negative index is refused before it can size the body.
  if (head.lastIndex < 0) Raise(err::SubscriptOutOfRange);
  const int64_t length = static_cast<int64_t>(head.lastIndex) + 1;
  // A damaged index cannot ask for more bytes than the source still holds.
  if (length > source.Remaining()) Raise(err::InputPastEnd);
  RawBytes body(static_cast<size_t>(length));
  Read(source, body);
  return body;
}

const std::string& CheckedHeader(const ContainerHead& head) {
  // A missing header and one of the wrong size raise different errors.
  if (head.header.empty()) Raise(err::TypeMismatch);
  if (head.header.size() != kHeaderLength) Raise(err::InvalidCall);
  return head.header;
}

}  // namespace vlm::crypt_detail
