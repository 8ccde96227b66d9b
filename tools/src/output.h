// Output helpers: aligned text tables, fixed-point numbers and JSON on standard output.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bellmor::tool {

class TextTable {
 public:
  // Columns whose header is listed in `rightAligned` are aligned right (numbers).
  TextTable(std::vector<std::string> headers, std::vector<bool> rightAligned);
  void addRow(std::vector<std::string> cells);
  void print(std::ostream& out) const;

 private:
  std::vector<std::string> headers_;
  std::vector<bool> right_;
  std::vector<std::vector<std::string>> rows_;
};

// "%.<decimals>f" in the C locale.
std::string fixed(double value, int decimals);
// "0x" and `digits` upper-case hexadecimal digits at the least: ids, words, addresses.
std::string hexText(uint32_t value, int digits);

void printJson(const QJsonObject& object);

}  // namespace bellmor::tool
