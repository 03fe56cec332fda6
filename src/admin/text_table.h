#pragma once
// Rows of cells shown to a person as aligned columns, or to a script as tab-separated
// values (one row per line, tabs and line breaks inside a cell turned into blanks).
#include <string>
#include <vector>

namespace vlm::adm {

using TableRow = std::vector<std::string>;

[[nodiscard]] std::string FormatTable(const std::vector<TableRow>& rows, bool tabSeparated);

}  // namespace vlm::adm
