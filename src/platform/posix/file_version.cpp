// Program file versions on POSIX: the file is read and its version found in its bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/elf_version_section.h"
#include "platform/file_version.h"
#include "platform/pe_version_resource.h"

namespace vlm::platform {

namespace {
// Program files are far smaller; a larger file is no program of interest and is not read.
constexpr std::streamoff kLargestProgramFile = std::streamoff{256} * 1024 * 1024;
}  // namespace

std::optional<FixedFileInfo> ReadFileVersion(const std::string& path) {
  // Only regular files: opening a pipe or a device could block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff length = in.tellg();
  if (length <= 0 || length > kLargestProgramFile) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return std::nullopt;
  if (auto block = PeFixedFileInfo(bytes)) return block;
  return ElfFixedFileInfo(bytes);
}

}  // namespace vlm::platform
