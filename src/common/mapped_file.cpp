/*
 * Create opens or creates the named block, maps it and records how much of it can be used; Item
 * and SetItem work only after a successful Create and raise otherwise. The length is zeroed only
 * when this call made the block, so a value left by another process survives. Item trusts no
 * stored length: it clamps it to the bytes that follow the field. SetItem checks the size before
 * writing anything.
 */
#include "common/mapped_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"

namespace vlm {

namespace {

constexpr std::size_t kTextOffset = 4;
static_assert(std::endian::native == std::endian::little, "the length field is little-endian");

// The length field is read and written as one access: another process may change it at
// any time, and a value checked must be the value used.
std::atomic_ref<int32_t> LengthField(void* view) { return std::atomic_ref<int32_t>(*static_cast<int32_t*>(view)); }

}  // namespace

int32_t CMappedFile::Create(const std::string& sName) {
  if (sName.empty()) return err::RequestRefused;
  // The old view is released before a new mapping replaces the old one.
  ViewAddress.reset();
  viewSize_ = 0;
  uint32_t lastError = 0;
  MappingHandle = platform::CreateSharedMapping(sName, kBlockSize, lastError);
  if (!MappingHandle) return err::MappingFailed;
  // It is kept apart because MapWholeView overwrites lastError.
  const uint32_t createError = lastError;

  ViewAddress = platform::MapWholeView(MappingHandle, lastError);
  if (!ViewAddress) {
    MappingHandle.reset();
    return static_cast<int32_t>(lastError);
  }
  // The used size never exceeds the block, even where the view reports more.
  viewSize_ = std::min<std::size_t>(platform::ViewSize(ViewAddress), kBlockSize);
  // kErrorAlreadyExists means another process already holds the block, and its length must not be
  // cleared.
  if (createError != platform::kErrorAlreadyExists && viewSize_ >= kTextOffset) {
    LengthField(ViewAddress.get()).store(0, std::memory_order_relaxed);
  }
  return err::Ok;
}

std::size_t CMappedFile::TextCapacity() const { return viewSize_ < kTextOffset ? 0 : viewSize_ - kTextOffset; }

std::string CMappedFile::Item() const {
  if (!MappingHandle) RaiseError(-4);
  if (viewSize_ < kTextOffset) return {};
  const int32_t length = LengthField(ViewAddress.get()).load(std::memory_order_relaxed);
  if (length <= 0) return {};
  // A stored length of 70000 reads only the 65531 bytes up to the block's end.
  const std::size_t count = std::min(static_cast<std::size_t>(length), TextCapacity());
  const char* text = static_cast<const char*>(ViewAddress.get()) + kTextOffset;
  return std::string(text, count);
}

void CMappedFile::SetItem(const std::string& s) {
  if (!MappingHandle) RaiseError(-5);
  // The limit is the smaller of 65531 and what the mapped view actually leaves behind the length
  // field.
  if (s.size() > std::min(kMaxTextLength, TextCapacity())) RaiseError(err::InvalidCall);
  // The length first, then the text: the order the other programs expect.
  LengthField(ViewAddress.get()).store(static_cast<int32_t>(s.size()), std::memory_order_relaxed);
  std::memcpy(static_cast<char*>(ViewAddress.get()) + kTextOffset, s.data(), s.size());
}

void CMappedFile::RaiseError(int32_t number) { throw AppError(number, KorCommon::ProgramName() + ".VBError"); }

}  // namespace vlm
