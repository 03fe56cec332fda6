/*
 * Tells whether two paths name one file by comparing the device and inode numbers that stat
 * reports for each; stat follows links, so a link and its target count as the same file.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/error_numbers.h"
#include "platform/posix/file_errors.h"

namespace vlm::platform {

namespace {
// 0 with `found` false for a missing file; the error number when it cannot be examined.
int32_t Identify(const std::string& path, struct stat& st, bool& found) {
  found = false;
  if (::stat(path.c_str(), &st) == 0) {
    found = true;
    return err::Ok;
  }
  // A missing entry, or a path through something that is not a folder, is not an error: it is just
  // never the same as another file.
  if (errno == ENOENT || errno == ENOTDIR) return err::Ok;
  return posix::ErrorForPath(errno, path);
}
}  // namespace

int32_t SameFile(const std::string& first, const std::string& second, bool& same) {
  same = false;
  struct stat a {}, b {};
  bool foundA = false, foundB = false;
  if (const int32_t rc = Identify(first, a, foundA); rc != err::Ok) return rc;
  if (const int32_t rc = Identify(second, b, foundB); rc != err::Ok) return rc;
  same = foundA && foundB && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return err::Ok;
}

}  // namespace vlm::platform
