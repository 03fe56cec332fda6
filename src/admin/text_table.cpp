#include "admin/text_table.h"

#include <algorithm>

namespace vlm::adm {

namespace {
constexpr size_t kColumnGap = 2;

std::string OneLine(std::string cell) {
  std::replace_if(cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
  return cell;
}
}  // namespace

std::string FormatTable(const std::vector<TableRow>& rows, bool tabSeparated) {
  std::vector<size_t> widths;
  for (const TableRow& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const TableRow& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string cell = OneLine(row[i]);
      if (tabSeparated) {
        line += (i == 0 ? "" : "\t") + cell;
      } else {
        line += cell;
        if (i + 1 < row.size()) line += std::string(widths[i] - cell.size() + kColumnGap, ' ');
      }
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace vlm::adm
