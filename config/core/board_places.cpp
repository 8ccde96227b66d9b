/*
 * Holds the process-wide set of functions that say where a board's records go and what can be read
 * of it. A front end installs one set before use; callers fetch it through boardPlaces and call
 * its members, which work out their paths at each call and create no folders.
 */
#include "board_places.h"

#include <unistd.h>

#include <mutex>

#include "platform/user_folders.h"

namespace bellmor::config {
namespace {

constexpr const char* kSharedRuntimeFolder = "/run/bellmor";

// The folder for records that must not outlive the machine's boot; empty when there is none.
std::string runtimeFolder() {
  // Creating and replacing files in a folder takes both write and search permission, so a folder
  // that lacks either is passed over.
  if (access(kSharedRuntimeFolder, W_OK | X_OK) == 0) return kSharedRuntimeFolder;
  if (const auto own = platform::userRuntimeFolder()) return *own + "/bellmor";
  return {};
}

std::mutex& placesMutex() {
  static std::mutex mutex;
  return mutex;
}

BoardPlaces& installedPlaces() {
  static BoardPlaces places = nowhere();
  return places;
}

}  // namespace

BoardPlaces realMachinePlaces() {
  BoardPlaces places;
  // Board 2 gives /run/bellmor/board-2.applied, or the same file name in the user's own folder.
  places.applyRecordFile = [](int boardNumber) -> std::string {
    const std::string folder = runtimeFolder();
    if (folder.empty()) return {};
    return folder + "/board-" + std::to_string(boardNumber) + ".applied";
  };
  places.readState = [](int) -> std::optional<BoardState> { return std::nullopt; };
  places.calibrationHistoryFile = []() -> std::string {
    const auto state = platform::userFolderPath(platform::UserFolder::State);
    return state ? *state + "/bellmor/calibration-history" : std::string();
  };
  places.cardName = [](int boardNumber) { return "PCI board " + std::to_string(boardNumber); };
  return places;
}

BoardPlaces nowhere() {
  BoardPlaces places;
  places.applyRecordFile = [](int) { return std::string(); };
  places.readState = [](int) -> std::optional<BoardState> { return std::nullopt; };
  places.calibrationHistoryFile = [] { return std::string(); };
  places.cardName = [](int boardNumber) { return "board " + std::to_string(boardNumber); };
  return places;
}

void installBoardPlaces(BoardPlaces places) {
  const std::lock_guard lock(placesMutex());
  installedPlaces() = std::move(places);
}

// The lock covers only the fetch, not the use of the returned reference, so install the places
// before other threads call this.
const BoardPlaces& boardPlaces() {
  const std::lock_guard lock(placesMutex());
  return installedPlaces();
}

}  // namespace bellmor::config
