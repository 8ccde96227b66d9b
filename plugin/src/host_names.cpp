/*
 * Expands the host's two name lists into arrays, keeping the list order that binding uses to match
 * answers to names.
 */
#include "host_names.h"

namespace bellmor::plugin {

#define VARIABLE_NAME(id, name, optional) {name, optional != 0},
const HostVariableName kHostVariableNames[kHostVariableCount] = {
    DAQHOST_VARIABLE_LIST(VARIABLE_NAME)};
#undef VARIABLE_NAME

#define SERVICE_NAME(id, name) name,
const char* const kHostServiceNames[kHostServiceCount] = {DAQHOST_SERVICE_LIST(SERVICE_NAME)};
#undef SERVICE_NAME

}  // namespace bellmor::plugin
