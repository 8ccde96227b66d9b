/*
 * Builds the sentences shown to a user whose card cannot be opened or mapped through VFIO. Each
 * function only assembles text from its arguments: it reads no sysfs file and changes nothing, so
 * the shell commands it prints are for the user to run as root. The functions share no state and
 * may be called in any order.
 */
#include "vfio_messages.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace platform::linux_pci {

std::string bindToVfioProblem(const std::string& name, const std::string& driver,
                              const std::filesystem::path& folder) {
  // Two levels up from the card's folder: "/sys/bus/pci/devices/0000:01:00.0" gives
  // "/sys/bus/pci". A trailing slash on `folder` would stop one level short.
  const std::filesystem::path bus = folder.parent_path().parent_path();
  std::string text = "the card " + name + " is bound to " +
                     (driver.empty() ? std::string("no driver") : driver) +
                     "; the VFIO back end needs it bound to vfio-pci: as root, \"modprobe vfio-pci";
  // Unbinding must precede the drivers_probe write, since the kernel probes only a device without
  // a driver. An unbound card has no "driver" link, so the step is left out.
  if (!driver.empty()) text += " && echo " + name + " > " + (folder / "driver/unbind").string();
  text += " && echo vfio-pci > " + (folder / "driver_override").string() + " && echo " + name +
          " > " + (bus / "drivers_probe").string() +
          "\", or install the udev rule 70-bellmor.rules (see the platform README)";
  return text;
}

std::string noIommuProblem(const std::string& name) {
  return "the card " + name +
         " belongs to no IOMMU group: the kernel runs without an IOMMU, and without one VFIO "
         "cannot keep the card's DMA within its buffers; enable it on the kernel command line "
         "(intel_iommu=on or amd_iommu=on, see the platform README)";
}

std::string groupNodeProblem(const std::filesystem::path& node, int error,
                             const std::string& group) {
  if (error == EACCES || error == EPERM) {
    return "no permission to open " + node.string() +
           " for reading and writing: this user needs read and write access to it" +
           (group.empty() ? std::string() : " (its group is " + group + "; join it)") +
           " (the udev rule 70-bellmor.rules gives it to the group bellmor; see the platform "
           "README)";
  }
  if (error == ENOENT) {
    return "there is no " + node.string() +
           ": load the vfio-pci module and bind the card to it (see the platform README)";
  }
  return "cannot open " + node.string() + " for reading and writing: " + std::strerror(error);
}

std::string lockedMemoryProblem(uint64_t bytes, uint64_t limit) {
  std::string text = "cannot lock " + std::to_string(bytes) +
                     " bytes of memory for the card's DMA: the locked-memory limit RLIMIT_MEMLOCK "
                     "of this process (";
  // The test for RLIM_INFINITY keeps that huge value from being printed as a number. " KiB" joins
  // only the numeric branch; 8388608 bytes reads "8192 KiB".
  text += limit == RLIM_INFINITY ? std::string("unlimited") : std::to_string(limit / 1024) + " KiB";
  text += ", \"ulimit -l\") does not leave room for it; raise it (see the platform README)";
  return text;
}

}  // namespace platform::linux_pci
