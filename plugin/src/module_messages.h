// The module class "BELLMOR": its message procedure and the apply-and-report step that the
// set-up dialog shares.
#pragma once

#include <cstdint>

#include "daqhost/extension.h"

namespace bellmor::plugin {

// Answers the host's messages for one module (see the table in module_messages.cpp); messages
// the class does not handle go to the host's PerformDefaultAction.
intptr_t ModuleMessageProc(HostModule* module, uint32_t message, intptr_t param1,
                           intptr_t param2) noexcept;

// The availability check of the class record: the class is always offered.
int32_t ModuleClassCheck(int32_t classNumber);

// Stores the result code in the module's record; a failure opens the set-up dialog and returns
// when it has closed.
void StoreApplyResult(HostModule* module, int resultCode);

// Opens the modal set-up dialog owned by the module's window; it edits the host's current module.
void OpenSetupDialog(HostModule* module);

}  // namespace bellmor::plugin
