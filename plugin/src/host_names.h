// The names by which the plug-in looks up the host's variables and services when it binds, in
// the order it asks for them.
#pragma once

namespace bellmor::plugin {

struct HostVariableName {
  const char* name;
  bool optional;  // a 0 answer is stored and binding goes on
};

inline constexpr int kHostVariableCount = 54;
inline constexpr int kHostServiceCount = 67;

extern const HostVariableName kHostVariableNames[kHostVariableCount];
extern const char* const kHostServiceNames[kHostServiceCount];

}  // namespace bellmor::plugin
