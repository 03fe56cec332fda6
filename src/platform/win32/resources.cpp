// The program's own resources on Windows: its string table and its typed data blocks.
#include <windows.h>

#include "platform/resources.h"
#include "platform/win32/ansi_wide.h"

namespace vlm::platform {

namespace {
int32_t LastErrorOr(DWORD fallback) {
  const DWORD error = GetLastError();
  return static_cast<int32_t>(error != 0 ? error : fallback);
}
}  // namespace

int32_t LoadResourceString(uint32_t id, std::string& text) {
  // With no buffer the wide call hands out the entry in place with its exact length;
  // converting it gives what LoadStringA gives, without a size limit.
  const wchar_t* entry = nullptr;
  SetLastError(0);
  const int length = LoadStringW(GetModuleHandleA(nullptr), id, reinterpret_cast<LPWSTR>(&entry), 0);
  if (length <= 0 || entry == nullptr) return LastErrorOr(ERROR_RESOURCE_NAME_NOT_FOUND);
  text = win32::WideToAnsi(entry, static_cast<size_t>(length));
  return 0;
}

int32_t LoadResourceData(uint32_t id, const std::string& type, std::span<const uint8_t>& bytes) {
  const HMODULE program = GetModuleHandleA(nullptr);
  SetLastError(0);
  HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(id), type.c_str());
  if (found == nullptr) return LastErrorOr(ERROR_RESOURCE_NAME_NOT_FOUND);
  const DWORD size = SizeofResource(program, found);
  // A loaded resource of the program's own image needs no release.
  HGLOBAL loaded = LoadResource(program, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr && size != 0) return LastErrorOr(ERROR_RESOURCE_DATA_NOT_FOUND);
  bytes = std::span<const uint8_t>(static_cast<const uint8_t*>(data), size);
  return 0;
}

}  // namespace vlm::platform
