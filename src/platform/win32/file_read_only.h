#pragma once
// The read-only attribute, checked by the product before it writes, deletes or replaces.
// The system checks it too, except for an administrator on some Windows-compatible
// layers; checking first keeps read-only files unwritten whoever runs the program.
namespace vlm::platform::win32 {

// True for an existing file (not a folder) with the read-only attribute.
[[nodiscard]] bool IsReadOnlyFile(const char* path);

}  // namespace vlm::platform::win32
