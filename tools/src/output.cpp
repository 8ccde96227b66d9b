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
  right_.resize(headers_.size(), false);
}

void TextTable::addRow(std::vector<std::string> cells) {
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

namespace {

// JSON has no numbers for these; they are written as text.
constexpr const char* kNotANumber = "NaN";
constexpr const char* kInfinity = "Infinity";
constexpr const char* kMinusInfinity = "-Infinity";
// A JSON number -0 reads back as 0, so the sign would be lost.
constexpr const char* kMinusZero = "-0";

}  // namespace

QJsonValue jsonFloat(float value) {
  if (std::isnan(value)) return QString::fromLatin1(kNotANumber);
  if (std::isinf(value)) return QString::fromLatin1(value > 0 ? kInfinity : kMinusInfinity);
  if (value == 0 && std::signbit(value)) return QString::fromLatin1(kMinusZero);
  return QJsonValue(config::leadingNumber(config::frequencyText(value)));
}

std::optional<float> floatFromJson(const QJsonValue& value) {
  if (value.isDouble()) return config::finiteFloat(value.toDouble());
  const QString text = value.toString();
  if (text == QLatin1String(kNotANumber)) return std::numeric_limits<float>::quiet_NaN();
  if (text == QLatin1String(kInfinity)) return std::numeric_limits<float>::infinity();
  if (text == QLatin1String(kMinusInfinity)) return -std::numeric_limits<float>::infinity();
  if (text == QLatin1String(kMinusZero)) return -0.0f;
  return std::nullopt;
}

void printJson(const QJsonObject& object) {
  std::cout << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace bellmor::tool
