/*
 * Lays out text tables and formats numbers and JSON for the commands. A table gathers its rows
 * first and measures them only when printed, so column widths always fit the widest cell.
 */
#include "output.h"

#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include "number_text.h"

namespace bellmor::tool {

TextTable::TextTable(std::vector<std::string> headers, std::vector<bool> rightAligned)
    : headers_(std::move(headers)), right_(std::move(rightAligned)) {
  // Columns without a flag are aligned left.
  right_.resize(headers_.size(), false);
}

void TextTable::addRow(std::vector<std::string> cells) {
  // Every row gets exactly one cell per header, missing ones empty and extra ones dropped; print()
  // indexes the rows by column and relies on it.
  cells.resize(headers_.size());
  rows_.push_back(std::move(cells));
}

void TextTable::print(std::ostream& out) const {
  std::vector<size_t> widths(headers_.size());
  for (size_t c = 0; c < headers_.size(); ++c) {
    widths[c] = headers_[c].size();
    for (const auto& row : rows_) widths[c] = std::max(widths[c], row[c].size());
  }
  auto printRow = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) {
      const std::string pad(widths[c] - cells[c].size(), ' ');
      line += (c ? "  " : "") + (right_[c] ? pad + cells[c] : cells[c] + pad);
    }
    // For a line of blanks only, npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << "\n";
  };
  printRow(headers_);
  for (const auto& row : rows_) printRow(row);
}

std::string fixed(double value, int decimals) {
  // snprintf follows LC_NUMERIC, which the tool never changes from "C".
  char buffer[400];  // room for the largest double in fixed point
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// The digits are a minimum: with 4, 0x1F becomes "0x001F" and 0x12345 stays "0x12345".
std::string hexText(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

void printJson(const QJsonObject& object) {
  std::cout << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace bellmor::tool
