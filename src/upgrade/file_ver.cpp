#include "upgrade/file_ver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/app_error.h"
#include "common/numbers.h"
#include "platform/file_version.h"

namespace vlm {

namespace {

std::vector<std::string> SplitAtDots(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1) {
    parts.push_back(text.substr(start, dot - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

double PartValue(std::string part) {
  std::erase_if(part, [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
  try {
    return LeadingNumber(part);
  } catch (const AppError&) {
    // A number beyond any double still compares: above (or below) every other part.
    const bool negative = !part.empty() && part.front() == '-';
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
}

}  // namespace

std::string CFileVer::GetVersion(const std::string& sPathFile, bool fMaj, bool fMin, bool fRelH, bool fRel) const {
  const auto block = platform::ReadFileVersion(sPathFile);
  if (!block) return {};
  const platform::FileVersionParts version = platform::FileVersionOf(*block);
  const std::pair<bool, uint16_t> parts[] = {
      {fMaj, version.major}, {fMin, version.minor}, {fRelH, version.third}, {fRel, version.revision}};
  std::string text;
  for (const auto& [selected, value] : parts) {
    if (!selected) continue;
    if (!text.empty()) text += '.';
    text += std::to_string(value);
  }
  return text;
}

bool CFileVer::VersCompare(const std::string& sVerNew, const std::string& sVer, int32_t Op) const {
  if (Op != kGreater && Op != kEqual && Op != kGreaterOrEqual) return false;
  const std::vector<std::string> newer = SplitAtDots(sVerNew);
  const std::vector<std::string> older = SplitAtDots(sVer);
  const std::size_t common = std::min(newer.size(), older.size());
  for (std::size_t i = 0; i < common; ++i) {
    const double a = PartValue(newer[i]);
    const double b = PartValue(older[i]);
    if (a != b) return Op != kEqual && a > b;
  }
  return Op != kGreater;
}

}  // namespace vlm
