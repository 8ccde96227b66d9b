// Numbers in the set-up dialog's fields, independent of the process's locale (the host's
// toolkit may set one): frequencies written with one decimal ("%.1f") and read as "%f" reads
// them, the board number in lower-case hexadecimal read as "%x", the divider read as "%d".
// A text that does not parse leaves the value as it was and answers false.
#pragma once

#include <cstdint>
#include <string>

namespace bellmor::plugin {

std::string FrequencyText(float hertz);

bool ParseFloat(const std::string& text, float& value);
bool ParseHex(const std::string& text, int32_t& value);
bool ParseDecimal(const std::string& text, int32_t& value);

}  // namespace bellmor::plugin
