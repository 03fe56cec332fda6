// Program file versions on POSIX: the file is read and its version found in its bytes.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/elf_version_section.h"
#include "platform/file_version.h"
#include "platform/pe_version_resource.h"

namespace vlm::platform {

namespace {
// Program files are far smaller; a larger file is no program of interest and is not read.
constexpr off_t kLargestProgramFile = off_t{256} * 1024 * 1024;
}  // namespace

std::optional<FixedFileInfo> ReadFileVersion(const std::string& path) {
  // Only regular files: opening a pipe or a device could block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // The C stream, not a C++ one, which would build the C++ locale in every program.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in || ::fseeko(in.get(), 0, SEEK_END) != 0) return std::nullopt;
  const off_t length = ::ftello(in.get());
  if (length <= 0 || length > kLargestProgramFile) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
  if (::fseeko(in.get(), 0, SEEK_SET) != 0) return std::nullopt;
  if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) return std::nullopt;
  if (auto block = PeFixedFileInfo(bytes)) return block;
  return ElfFixedFileInfo(bytes);
}

}  // namespace vlm::platform
