/*
 * Gives tests a board access whose calls the shared recorder notes.
 */
#include "recording_access.h"

namespace bellmor::dunmore::testing {

BoardAccess RecordingAccess() {
  BoardAccess access;
  access.calls = &recording::recordingBoardCalls();
  return access;
}

}  // namespace bellmor::dunmore::testing
