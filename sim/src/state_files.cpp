#include "state_files.h"

namespace sim {
namespace {

// Far more than the state of any machine: a larger file is no state this program wrote.
constexpr size_t kMostStateFileBytes = size_t{16} << 20;

}  // namespace

std::string cardFileStem(const PciLocation& location) {
  return "card-" + std::to_string(location.bus) + "-" + std::to_string(location.slot) + "-" +
         std::to_string(location.function);
}

std::filesystem::path cardLockPath(const std::filesystem::path& folder,
                                   const PciLocation& location) {
  return folder / (cardFileStem(location) + ".lock");
}

bool writeStateFile(const std::filesystem::path& path, const std::string& text,
                    platform::Durability durability, std::string* error) {
  constexpr mode_t kPrivateFile = 0600;
  std::string reason;
  // The state folder is private: none of its files is a link, so a link found there was planted
  // while the folder was open to others and is never followed.
  const platform::WriteOptions options{durability, kPrivateFile, /*followLinks=*/false};
  if (platform::writeFileAtomically(path.string(), text, options, &reason)) {
    return true;
  }
  *error = "cannot write " + path.string() + ": " + reason;
  return false;
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error) {
  // The state folder is private: a link found there was planted and is never followed.
  std::string reason;
  std::optional<std::string> text =
      platform::readRegularFile(path.string(), kMostStateFileBytes, /*followLinks=*/false, &reason);
  if (!text && !reason.empty()) *error = "cannot read " + path.string() + ": " + reason;
  return text;
}

}  // namespace sim
