#include <windows.h>

#include "platform/shared_memory.h"

namespace vlm::platform {

std::intptr_t mapping_handle_traits::invalid() noexcept { return 0; }

void mapping_handle_traits::close(type h) noexcept {
  const DWORD saved = GetLastError();
  CloseHandle(reinterpret_cast<HANDLE>(h));
  SetLastError(saved);
}

void view_traits::close(type address) noexcept {
  const DWORD saved = GetLastError();
  UnmapViewOfFile(address);
  SetLastError(saved);
}

unique_mapping CreateSharedMapping(const std::string& name, uint32_t size, uint32_t& lastError) {
  // Success leaves the last error alone unless the block existed: start from 0.
  SetLastError(0);
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
  lastError = GetLastError();
  return unique_mapping(reinterpret_cast<std::intptr_t>(h));
}

unique_view MapWholeView(const unique_mapping& mapping, uint32_t& lastError) {
  void* address = MapViewOfFile(reinterpret_cast<HANDLE>(mapping.get()), FILE_MAP_WRITE, 0, 0, 0);
  lastError = address == nullptr ? GetLastError() : 0;
  return unique_view(address);
}

std::size_t ViewSize(const unique_view& view) {
  MEMORY_BASIC_INFORMATION info{};
  if (!view || VirtualQuery(view.get(), &info, sizeof info) == 0) return 0;
  return info.RegionSize;
}

}  // namespace vlm::platform
