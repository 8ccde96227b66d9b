// Which driver back end serves the board library's boards in this process.
#pragma once

#include <string>

namespace bellmor::config {

// The back end's name ("linux", "sim", ..., "none"), choosing it now for the board's PCI ids if
// no open has chosen one yet: a front end may ask before the board library counts its cards.
std::string boardBackend();

}  // namespace bellmor::config
