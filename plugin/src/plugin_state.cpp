/*
 * Holds the one shared state, zeroed on first use, so CurrentModule() answers null before binding.
 */
#include "plugin_state.h"

namespace bellmor::plugin {

PluginState& State() {
  static PluginState state{};
  return state;
}

HostModule* CurrentModule() {
  HostModule** cell = State().currentModuleCell;
  return cell ? *cell : nullptr;
}

}  // namespace bellmor::plugin
