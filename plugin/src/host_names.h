// The names by which the plug-in looks up the host's variables and services when it binds, in
// the order it asks for them: the host's own lists (daqhost/names.h).
#pragma once

#include "daqhost/names.h"

namespace bellmor::plugin {

struct HostVariableName {
  const char* name;
  bool optional;  // a 0 answer is stored and binding goes on
};

inline constexpr int kHostVariableCount = DAQHOST_VARIABLE_COUNT;
inline constexpr int kHostServiceCount = DAQHOST_SERVICE_COUNT;

extern const HostVariableName kHostVariableNames[kHostVariableCount];
extern const char* const kHostServiceNames[kHostServiceCount];

}  // namespace bellmor::plugin
