#pragma once
// The product's shared file, folder, path and process procedures. They report failure
// by their result (an error number, 0, or an empty text) rather than by raising.
//
// Paths use the separator of the build (platform::kPathSeparator): '\' on Windows, '/'
// on POSIX, where drive letters and "\\server" forms do not exist.
#include <cstdint>
#include <string>

#include "common/bounded_array.h"

namespace vlm::KorCommon {

[[nodiscard]] std::string PathInfo(const std::string& path, int32_t part);
[[nodiscard]] std::string AddBackslash(const std::string& path, bool flag = false);
[[nodiscard]] std::string ParentPath(const std::string& path, bool flag = false);
[[nodiscard]] std::string SystemDir();
[[nodiscard]] std::string WindowsDir();
[[nodiscard]] bool FileExists(const std::string& path);
[[nodiscard]] int32_t DirMissing(const std::string& folder);
[[nodiscard]] int32_t MakePath(const std::string& folder);
[[nodiscard]] int32_t KillFile(const std::string& path, bool clearAttributes);
[[nodiscard]] int32_t WipeFile(const std::string& path, bool clearAttributes, int32_t passes);
[[nodiscard]] int32_t ListFiles(const std::string& pattern, uint32_t attributes, BoundedArray<std::string>& names);
// `total` is a 64-bit fixed-point currency amount: bytes times 10000.
[[nodiscard]] int32_t ListTree(const std::string& path, BoundedArray<std::string>& files,
                               BoundedArray<std::string>& folders, int64_t& total, bool withSizes,
                               int32_t& folderCount, int32_t& fileCount);
[[nodiscard]] std::string NextSubDir(const std::string& path);
template <typename T>
[[nodiscard]] bool ArrayIsEmpty(const BoundedArray<T>& array) { return !array.Dimensioned(); }
[[nodiscard]] int32_t LaunchFile(const std::string& path, bool wait, std::intptr_t& owner, std::intptr_t& result);
void SleepMs(int32_t milliseconds);
[[nodiscard]] bool IsDevHost();
// No-op on POSIX; the hourglass on Windows. `window` is a window handle or 0 for the screen.
void SetBusyPointer(bool busy, std::intptr_t window = 0);

// The running program's file name without folder and extension: the start of every
// message box title.
[[nodiscard]] std::string ProgramName();

}  // namespace vlm::KorCommon
