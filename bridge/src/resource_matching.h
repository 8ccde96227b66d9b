// Matching a registered card's resources to the bridge's five address windows.
#pragma once

#include "session.h"

namespace lattix {

// Fills the session's windows and interrupt handle from its registration record. Returns false
// when the card lacks what the library needs; with `noChecks` missing items are only reported
// (a second interrupt item fails even then).
bool matchResources(LATTIX_Session& session, bool noChecks);

}  // namespace lattix
