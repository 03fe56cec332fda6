#pragma once
// File versions of program files and comparison of dotted version texts ("1.4.4"),
// used by the upgrade to check the installed package against the range it accepts.
#include <cstdint>
#include <string>

namespace vlm {

class CFileVer {
 public:
  // Comparisons of VersCompare.
  static constexpr int32_t kGreater = 0;
  static constexpr int32_t kEqual = 1;
  static constexpr int32_t kGreaterOrEqual = 3;

  // The file version of `sPathFile` as a dotted text of the selected parts, in the order
  // major, minor, third, revision, each as an unsigned number (0 to 65535); a part left
  // out leaves no gap. Empty when the file is missing or has no version.
  [[nodiscard]] std::string GetVersion(const std::string& sPathFile, bool fMaj, bool fMin, bool fRelH,
                                       bool fRel) const;

  // Compares the versions part by part as numbers, on the parts both texts have. Each
  // part's value is its leading number, blanks, tabs and line feeds ignored wherever they
  // stand ("01" and "1" are equal, "10" is above "9", "4" followed by zero characters is
  // 4). `Op`: kGreater, kEqual or kGreaterOrEqual of `sVerNew` against `sVer`; any other
  // value gives false.
  [[nodiscard]] bool VersCompare(const std::string& sVerNew, const std::string& sVer, int32_t Op) const;
};

}  // namespace vlm
