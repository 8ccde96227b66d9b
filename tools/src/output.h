// Output helpers: aligned text tables, fixed-point numbers and JSON on standard output.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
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

// A float as JSON with the shortest decimal form that reads back as the same float; not-a-number,
// the infinities and minus zero, which JSON numbers do not keep, as the texts "NaN", "Infinity",
// "-Infinity" and "-0".
QJsonValue jsonFloat(float value);
// The float that jsonFloat wrote; none for anything else. A number goes through the rule of every
// typed frequency: one beyond the float range is refused, not read as an infinity.
std::optional<float> floatFromJson(const QJsonValue& value);

void printJson(const QJsonObject& object);

}  // namespace bellmor::tool
