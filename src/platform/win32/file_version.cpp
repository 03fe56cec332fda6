// Program file versions on Windows: the system's version library.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/file_version.h"

namespace vlm::platform {

std::optional<FixedFileInfo> ReadFileVersion(const std::string& path) {
  DWORD ignored = 0;
  // A size of 0 means there is no version block to read, so nothing is returned; the second
  // out-value is not used.
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT fixedSize = 0;
  char root[] = "\\";
  // Querying "\\" yields the fixed block inside info. A block shorter than kFixedFileInfoSize is
  // refused before any bytes are copied.
  if (!VerQueryValueA(info.data(), root, &fixed, &fixedSize) || fixed == nullptr || fixedSize < kFixedFileInfoSize) {
    return std::nullopt;
  }
  FixedFileInfo block{};
  const auto* bytes = static_cast<const uint8_t*>(fixed);
  // Exactly kFixedFileInfoSize bytes are copied, because fixed points into info, which is freed on
  // return.
  std::copy_n(bytes, kFixedFileInfoSize, block.begin());
  if (!HasFixedFileInfoSignature(block)) return std::nullopt;
  return block;
}

}  // namespace vlm::platform
