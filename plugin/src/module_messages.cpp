#include "module_messages.h"

#include "apply_board_setup.h"
#include "bellmor.h"
#include "board_setup_record.h"
#include "plugin_state.h"
#include "resources.h"
#include "setup_dialog.h"

namespace bellmor::plugin {
namespace {

BoardSetupRecord* RecordOf(HostModule* module) {
  return module ? static_cast<BoardSetupRecord*>(module->dataRecord) : nullptr;
}

void ApplyAndStore(HostModule* module) {
  if (BoardSetupRecord* record = RecordOf(module))
    StoreApplyResult(module, ApplyBoardSetup(*record));
}

// Message 201: an input may be connected to a module of type 0, 10, 11, 20 or 21. The host has
// DAQHOST_MODULE_INPUTS input slots; another input number, or an input with no module, is
// refused instead of reading outside the module.
intptr_t ConnectionTest(HostModule* module, intptr_t input) {
  if (!module || input < 0 || input >= DAQHOST_MODULE_INPUTS) return 0;
  const HostModule* source = module->inputs[input];
  if (!source) return 0;
  switch (source->typeCode) {
    case 0:
    case 10:
    case 11:
    case 20:
    case 21:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

intptr_t ModuleMessageProc(HostModule* module, uint32_t message, intptr_t param1,
                           intptr_t param2) noexcept {
  switch (message) {
    case 1:
    case 102:
    case 104:
    case 106:
    case 107:
      return 1;
    case 101:
      if (BoardSetupRecord* record = RecordOf(module))
        FillDefaultRecord(*record, State().shortClassName);
      ApplyAndStore(module);
      return 1;
    case 103:
      OpenSetupDialog(module);
      return 1;
    case 105:
      ApplyAndStore(module);
      return 1;
    case 117:  // parameter 2 points to a block of the host's that stays as it is
    case 118:
    case 119:
    case 120:
    case 121:
    case 122:
    case 123:
      return 0;
    case 201:
      return ConnectionTest(module, param1);
    default: {
      const DaqPerformDefaultAction performDefault = State().services.PerformDefaultAction;
      return performDefault ? performDefault(module, message, param1, param2) : 0;
    }
  }
}

int32_t ModuleClassCheck(int32_t) {
  return 1;
}

void StoreApplyResult(HostModule* module, int resultCode) {
  BoardSetupRecord* record = RecordOf(module);
  if (!record) return;
  record->m_lastResult = resultCode;
  if (resultCode != SUCCESSFUL) OpenSetupDialog(module);
}

void OpenSetupDialog(HostModule* module) {
  if (!module) return;
  DialogBoxParam(State().instance, kSetupDialogName, module->window, SetupDialogProc, 0);
}

}  // namespace bellmor::plugin
