#include "library_state.h"

namespace lattix {

LibraryState g_library;

}  // namespace lattix
