// The simulated machine opening a state folder of any machine file and card state. The input is
// the machine file, a NUL, and the state of the card at the default location.
#include <string>
#include <system_error>

#include "fuzz_support.h"
#include "sim/machine.h"
#include "sim/state_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> files = fuzz::splitAtNul(data, size, 2);
  const std::filesystem::path folder = fuzz::scratchFolder() / "state";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  const sim::PciLocation& card = sim::kDefaultCardLocation;
  const std::string stateFile = "card-" + std::to_string(card.bus) + "-" +
                                std::to_string(card.slot) + "-" + std::to_string(card.function) +
                                ".state";
  fuzz::writeFile(folder / "machine.txt", files[0]);
  fuzz::writeFile(folder / stateFile, files[1]);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  sim::Machine::openStateFolder(folder);
  return 0;
}
