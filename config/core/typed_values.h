// How a value that a person types is read, in one place for the tool and the Python module, so
// that no text can be taken two ways. A list entry is named by its text (any letter case) or, by
// position, only as "#N": a bare number is never a position, so "7" is not the eighth gain.
// A frequency is a decimal number of hertz with an optional SI prefix and unit ("2000", "2k",
// "2 kHz", "2.5e3Hz", "500 mHz"); hexadecimal, infinities and not-a-number are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bellmor::config {

// A list of texts by index, as the shared tables give them (null outside the list).
struct EntryList {
  const char* (*text)(int index);
  int count;
};

// The index that a typed entry names; none when it names no entry.
std::optional<int> parseListEntry(std::string_view typed, const EntryList& list);

// What a list accepts, for messages: "one of '0.5', '1', ... '1000' (or #0..#10 by position)".
std::string listChoices(const EntryList& list);

// The frequency in Hz that a typed text gives; none for anything but the form above.
std::optional<double> parseFrequency(std::string_view typed);

// The forms parseFrequency takes, for messages.
inline constexpr const char* kFrequencyForms =
    "a decimal number of Hz with an optional prefix and unit, such as 2000, 2k, 2 kHz or 2.5e3Hz";

// A frequency for messages: the shortest decimal text that reads back as the same value, without
// an exponent ("333333.3", "100000").
std::string hertzText(double hertz);
// The same for a stored float: its own shortest text ("100000.01", not "100000.0078125").
std::string hertzText(float hertz);

}  // namespace bellmor::config
