/*
 * Matches a Windows-style file mask against a name: Wildcard does the '*' and '?' matching, and
 * MatchesFileMask retries without a trailing ".*" when the name has no dot.
 */
#include "platform/posix/file_name_match.h"

namespace vlm::platform::posix {

namespace {
// Greedy match with one back-track point per '*': linear in practice, never exponential.
bool Wildcard(std::string_view mask, std::string_view name) {
  size_t m = 0;
  size_t n = 0;
  size_t starMask = std::string_view::npos;
  size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}
}  // namespace

bool MatchesFileMask(std::string_view mask, std::string_view name) {
  if (Wildcard(mask, name)) return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" && name.find('.') == std::string_view::npos) {
    return Wildcard(mask.substr(0, mask.size() - 2), name);
  }
  return false;
}

}  // namespace vlm::platform::posix
