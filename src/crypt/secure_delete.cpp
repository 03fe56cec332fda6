// Secure deletion of CGenCrypt: files overwritten with zeros before they are removed.
#include <string>

#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "crypt/gen_crypt.h"
#include "platform/file_system.h"

namespace vlm {

int32_t CGenCrypt::DestroyFile(const std::string& NomeFile) {
  // One pass of zeros over the whole length, then deletion; attributes are left alone,
  // so a read-only file is refused (as a missing one is, with 53).
  return KorCommon::WipeFile(NomeFile, false, 1);
}

bool CGenCrypt::DestroyDir(const std::string& NomeDir) {
  if (NomeDir.empty()) return false;
  const std::string folder = NomeDir + platform::kPathSeparator;
  BoundedArray<std::string> names;
  const int32_t count = KorCommon::ListFiles(folder + "*.*", platform::attr::Normal, names);
  for (int32_t i = 1; i <= count; ++i) {
    if (DestroyFile(folder + names[i]) != err::Ok) return true;
  }
  // Hidden files or subfolders keep the folder; that is no failure.
  (void)platform::RemoveFolder(NomeDir);
  return false;
}

}  // namespace vlm
