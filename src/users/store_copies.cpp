/*
 * Names the temporary copy a save writes beside the store, and removes copies left behind.
 * TemporaryPathBeside tags the store path with 4 bytes from SystemSalt written as hex.
 * RemoveLeftCopies lists the pattern's matches, hidden and system files included, and wipes each
 * one whose name passes IsCopyName.
 */
#include "users/store_copies.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include "common/kor_common.h"
#include "crypt/gen_crypt.h"
#include "platform/file_system.h"
#include "users/password_hash.h"

namespace vlm::users_detail {

namespace {
constexpr char kCopyMark[] = ".~";
constexpr char kCopyExtension[] = ".tmp";
constexpr size_t kTagDigits = 8;

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// `name` is "<stem><8 hex digits>.tmp" (letter case as the file system may give it).
bool IsCopyName(const std::string& name, const std::string& stem) {
  const size_t extension = sizeof(kCopyExtension) - 1;
  // The size is checked first, so the substr calls below stay in range: stem "users.dat.~" needs
  // 11 + 8 + 4 = 23 characters.
  if (name.size() != stem.size() + kTagDigits + extension) return false;
  if (!SameIgnoringCase(name.substr(0, stem.size()), stem)) return false;
  if (!SameIgnoringCase(name.substr(stem.size() + kTagDigits), kCopyExtension)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()),
                     name.begin() + static_cast<std::ptrdiff_t>(stem.size() + kTagDigits), IsHexDigit);
}
}  // namespace

std::string TemporaryPathBeside(const std::string& storePath) {
  std::array<uint8_t, kTagDigits / 2> tag{};
  SystemSalt(tag);
  return storePath + kCopyMark + CGenCrypt::HexString(std::string(tag.begin(), tag.end())) + kCopyExtension;
}

void RemoveLeftCopies(const std::string& storePath) {
  std::vector<platform::DirEntry> entries;
  const std::string pattern = storePath + kCopyMark + "*" + kCopyExtension;
  // A failed listing removes nothing.
  if (platform::FindEntries(pattern, platform::attr::Hidden | platform::attr::System, entries) != 0) return;
  // The folder keeps its trailing separator. With no separator, find_last_of gives npos and npos +
  // 1 wraps to 0, so folder is empty.
  const std::string folder = storePath.substr(0, storePath.find_last_of("/\\") + 1);
  const std::string stem = storePath.substr(folder.size()) + kCopyMark;
  for (const platform::DirEntry& entry : entries) {
    // The wildcard may match names whose tag is not 8 hex digits; those names and directories are
    // left alone.
    if ((entry.attributes & platform::attr::Directory) != 0 || !IsCopyName(entry.name, stem)) continue;
    (void)KorCommon::WipeFile(folder + entry.name, true, 1);
  }
}

}  // namespace vlm::users_detail
