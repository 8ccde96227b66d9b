#include "library_state.h"

namespace lattix {

LibraryState library;

}  // namespace lattix
