/*
 * Opens IOMMU groups through VFIO, one shared object for each device node, and hands out bus
 * addresses in the group's address space. Opening goes node, viability, container, IOMMU type, and
 * the result is remembered weakly, so the group closes when its last user drops it. After that
 * mapDma and unmapDma keep one list of taken ranges, which starts with the reserved ones and grows
 * and shrinks with the buffers.
 */
#include "vfio_group.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/vfio.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "messages.h"
#include "vfio_messages.h"

namespace platform::linux_pci {

namespace fs = std::filesystem;

namespace {

// The name of the file's group, empty when it cannot be told.
std::string groupOf(const fs::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return {};
  // An id with no entry in the group database is given as its number.
  const struct group* entry = getgrgid(status.st_gid);
  return entry != nullptr ? std::string(entry->gr_name) : std::to_string(status.st_gid);
}

UniqueFd openGroupNode(const Sysfs& sysfs, unsigned number, HeldCard::Outcome* outcome) {
  const fs::path node = sysfs.deviceNode("vfio/" + std::to_string(number));
  UniqueFd group(::open(node.c_str(), O_RDWR | O_CLOEXEC));
  if (group.valid()) return group;
  // Saved at once, because the calls below may change errno.
  const int error = errno;
  std::error_code ignored;
  // Busy means that the group is in use elsewhere. That is an outcome for the caller to handle, so
  // nothing is reported.
  if (error == EBUSY) {
    *outcome = HeldCard::Outcome::HeldElsewhere;
  } else if (error == ENOENT &&
             fs::exists(sysfs.deviceNode("vfio/noiommu-" + std::to_string(number)), ignored)) {
    reportOnce("IOMMU group " + std::to_string(number) +
               " is a no-IOMMU group, in which the card's DMA could reach any memory: the VFIO "
               "back end does not use it; enable the IOMMU (see the platform README)");
  } else {
    reportOnce(groupNodeProblem(node, error, groupOf(node)));
  }
  return group;
}

// The container, checked to speak this API and to offer the type 1 IOMMU (the kind x86
// machines have); the IOMMU type to set, 0 after saying why.
unsigned long openContainer(const Sysfs& sysfs, UniqueFd* container) {
  const fs::path node = sysfs.deviceNode("vfio/vfio");
  *container = UniqueFd(::open(node.c_str(), O_RDWR | O_CLOEXEC));
  if (!container->valid()) {
    reportOnce(groupNodeProblem(node, errno, {}));
    return 0;
  }
  // The version is checked before anything else is asked, since the other requests only have their
  // meaning within this API.
  if (ioctl(container->get(), VFIO_GET_API_VERSION) != VFIO_API_VERSION) {
    reportOnce(node.string() + " speaks another VFIO interface than this program");
    return 0;
  }
  // The v2 type is preferred and plain type 1 is the fallback. Neither constant is 0, which leaves
  // 0 free to mean failure.
  for (unsigned long type : {VFIO_TYPE1v2_IOMMU, VFIO_TYPE1_IOMMU}) {
    if (ioctl(container->get(), VFIO_CHECK_EXTENSION, type) > 0) return type;
  }
  reportOnce("the kernel's VFIO offers no type 1 IOMMU: load the vfio_iommu_type1 module");
  return 0;
}

std::vector<IovaRange> reservedRanges(const Sysfs& sysfs, unsigned number) {
  // The fixed ranges come first and hold even when the kernel's list cannot be read; its ranges
  // are added to them.
  std::vector<IovaRange> ranges = alwaysReserved();
  std::string problem;
  const auto text = readKernelFile(sysfs.iommuGroupFolder(number) / "reserved_regions", &problem);
  if (text) {
    for (const IovaRange& range : parseReservedRegions(*text)) ranges.push_back(range);
  }
  return ranges;
}

// The groups this process has open, by device node.
std::mutex g_groupsMutex;
// Weak pointers let the map find an open group without keeping it open. g_groupsMutex must be held
// while using the map.
std::map<std::string, std::weak_ptr<VfioGroup>>& openGroups() {
  static auto* groups = new std::map<std::string, std::weak_ptr<VfioGroup>>;  // outlives statics
  return *groups;
}

}  // namespace

VfioGroup::VfioGroup(UniqueFd container, UniqueFd group, std::vector<IovaRange> reserved)
    : container_(std::move(container)), group_(std::move(group)), taken_(std::move(reserved)) {}

VfioGroup::~VfioGroup() = default;  // closing the group and its container drops every mapping

std::shared_ptr<VfioGroup> VfioGroup::open(const Sysfs& sysfs, unsigned number,
                                           HeldCard::Outcome* outcome) {
  *outcome = HeldCard::Outcome::Failed;
  const std::string key = sysfs.deviceNode("vfio/" + std::to_string(number)).string();
  // Held until the new group is in the map. Otherwise two threads could both miss it, and the
  // second would get EBUSY from its own process and report the card as held elsewhere.
  std::lock_guard lock(g_groupsMutex);
  // A key seen for the first time gets an empty entry, and a closed group leaves an expired one;
  // both lock to null and lead to a new open.
  if (auto open = openGroups()[key].lock()) return open;

  UniqueFd group = openGroupNode(sysfs, number, outcome);
  if (!group.valid()) return nullptr;
  vfio_group_status status{};
  status.argsz = sizeof status;
  if (ioctl(group.get(), VFIO_GROUP_GET_STATUS, &status) != 0) {
    reportOnce("cannot ask VFIO about IOMMU group " + std::to_string(number) + ": " +
               std::strerror(errno));
    return nullptr;
  }
  // Checked before the container is attached, so that the message can name the cause: some device
  // of the group is still with another driver.
  if ((status.flags & VFIO_GROUP_FLAGS_VIABLE) == 0) {
    reportOnce("IOMMU group " + std::to_string(number) +
               " holds devices that are not bound to vfio-pci (or to no driver): VFIO gives a "
               "group only whole; bind each device in " +
               (sysfs.iommuGroupFolder(number) / "devices").string() + " to vfio-pci");
    return nullptr;
  }
  UniqueFd container;
  const unsigned long type = openContainer(sysfs, &container);
  if (type == 0) return nullptr;
  const int containerFd = container.get();
  // The order matters: the kernel accepts an IOMMU type only for a container that already has a
  // group, and it gives out device descriptors only once the type is set.
  if (ioctl(group.get(), VFIO_GROUP_SET_CONTAINER, &containerFd) != 0 ||
      ioctl(containerFd, VFIO_SET_IOMMU, type) != 0) {
    reportOnce("cannot give IOMMU group " + std::to_string(number) +
               " its DMA address space: " + std::strerror(errno));
    return nullptr;
  }
  std::shared_ptr<VfioGroup> opened(
      new VfioGroup(std::move(container), std::move(group), reservedRanges(sysfs, number)));
  openGroups()[key] = opened;
  *outcome = HeldCard::Outcome::Held;
  return opened;
}

std::optional<uint64_t> VfioGroup::mapDma(void* address, uint64_t bytes) {
  // Covers both the choice and the entry in taken_, so two threads cannot be given the same range.
  std::lock_guard lock(mutex_);
  const std::optional<uint64_t> busAddress = chooseIova(bytes, taken_);
  if (!busAddress) {
    report("no room below 4 GiB for a DMA buffer of " + std::to_string(bytes) + " bytes");
    return std::nullopt;
  }
  vfio_iommu_type1_dma_map map{};
  map.argsz = sizeof map;
  map.flags = VFIO_DMA_MAP_FLAG_READ | VFIO_DMA_MAP_FLAG_WRITE;
  map.vaddr = reinterpret_cast<uintptr_t>(address);
  map.iova = *busAddress;
  map.size = bytes;
  if (ioctl(container_.get(), VFIO_IOMMU_MAP_DMA, &map) != 0) {
    // ENOMEM commonly means that pinning the pages would exceed the process's locked-memory limit,
    // so the message includes that limit.
    if (errno == ENOMEM) {
      rlimit limit{};
      getrlimit(RLIMIT_MEMLOCK, &limit);
      report(lockedMemoryProblem(bytes, limit.rlim_cur));
    } else {
      report("cannot map a DMA buffer for the card: " + std::string(std::strerror(errno)));
    }
    return std::nullopt;
  }
  // Recorded only after the kernel accepted the mapping. The end is inclusive: 0x2000 bytes at
  // 0x100000 are stored as 0x100000 to 0x101FFF.
  taken_.push_back({*busAddress, *busAddress + bytes - 1});
  return busAddress;
}

// Takes the address that mapDma returned and the same size.
void VfioGroup::unmapDma(uint64_t busAddress, uint64_t bytes) {
  std::lock_guard lock(mutex_);
  vfio_iommu_type1_dma_unmap unmap{};
  unmap.argsz = sizeof unmap;
  unmap.iova = busAddress;
  unmap.size = bytes;
  if (ioctl(container_.get(), VFIO_IOMMU_UNMAP_DMA, &unmap) != 0) {
    report("cannot unmap a DMA buffer of the card: " + std::string(std::strerror(errno)));
    return;  // the range stays taken: the card may still reach it
  }
  // Mapped ranges lie outside the reserved ones and do not overlap, so the start alone picks out
  // the entry.
  std::erase_if(taken_, [&](const IovaRange& range) { return range.first == busAddress; });
}

}  // namespace platform::linux_pci
