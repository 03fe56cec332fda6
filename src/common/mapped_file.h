#pragma once
// CMappedFile: one program's handle on a command channel, a named shared block of 65535
// bytes holding one text: a signed 32-bit little-endian length at offset 0, the ANSI
// characters from offset 4, the rest of the block left as it was.
//
// The block has no lock: readers and writers of other processes are not synchronised,
// and its length field may hold anything another program wrote there. So:
//  - Item() never reads outside the block: a negative length reads as the empty text, a
//    length beyond the block's end as the characters up to the block's end;
//  - SetItem() of a text longer than kMaxTextLength characters raises error 5 (invalid
//    call) and leaves the block untouched.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shared_memory.h"

namespace vlm {

class CMappedFile {
 public:
  static constexpr uint32_t kBlockSize = 0xFFFF;
  static constexpr std::size_t kMaxTextLength = kBlockSize - 4;

  CMappedFile() = default;
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;
  // Unmaps the view, then closes the mapping (the members' reverse order).
  ~CMappedFile() = default;

  // Opens the block `sName`, creating it zero-filled when no process holds it, and maps
  // it. 0; -2 for an empty name; -3 when the mapping cannot be created or opened; the
  // platform's error when the view cannot be mapped (the object then holds no mapping).
  [[nodiscard]] int32_t Create(const std::string& sName);

  // The current value. Raises -4 without a mapping.
  [[nodiscard]] std::string Item() const;
  // Stores `s` as the current value: the length first, then the characters. Raises -5
  // without a mapping, 5 for a text longer than kMaxTextLength.
  void SetItem(const std::string& s);

 private:
  // Raises `number` with the source "<program>.VBError" and the table's description.
  [[noreturn]] static void RaiseError(int32_t number);
  // Bytes of the block behind the length field.
  [[nodiscard]] std::size_t TextCapacity() const;

  platform::unique_mapping MappingHandle;
  platform::unique_view ViewAddress;  // declared after the mapping: released before it
  std::size_t viewSize_ = 0;
};

}  // namespace vlm
