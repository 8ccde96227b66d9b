// The Bellmor card's PCI identity.
#include "sim/bellmor/bellmor_pci.h"

#include <stdexcept>

namespace sim::bellmor {

void configurePci(Card& card) {
  if (card.vendorId() != kVendorId || card.deviceId() != kDeviceId || !card.resources().empty()) {
    throw std::logic_error("sim: bellmor::configurePci needs a fresh card with the Bellmor ids");
  }
  card.setConfig32(0x00, (kDeviceId << 16) | kVendorId);
  card.setConfig32(0x04, 0x02800002);  // status: medium timing; command: memory space on
  card.setConfigWritable32(0x04, 0x0000FFFF);
  card.setConfig32(0x08, 0x11800001);  // class 0x118000, revision 1
  // Base registers; writable bits above each window's size, as the bus sizes them.
  card.setConfig32(0x10, static_cast<uint32_t>(kApertureZeroBase));
  card.setConfigWritable32(0x10, 0xFFF00000);
  card.setConfig32(0x14, 0);  // aperture one unused
  card.setConfigWritable32(0x14, 0xFFF00000);
  card.setConfig32(0x18, static_cast<uint32_t>(kRegisterBase));
  card.setConfigWritable32(0x18, 0xFFFFFF00);
  card.setConfig32(0x1C, static_cast<uint32_t>(kControlBase));  // size field bits 4-7: 0
  card.setConfigWritable32(0x1C, 0xFFFFF000);
  card.setConfig32(0x30, 0);
  card.setConfigWritable32(0x30, 0xFFFF0000);
  card.setConfig32(0x3C, 0x00000100 | kInterruptLine);  // pin 1, line 11
  card.setConfigWritable32(0x3C, 0x000000FF);
  // Size registers: aperture zero (0x50), aperture one (0x54), ROM window (0x58, bits 4-5).
  card.setConfig32(0x50, 0);
  card.setConfig32(0x54, 0);
  card.setConfigWritable32(0x54, 0xFFFFFFFF);
  card.setConfig32(0x58, 0);

  card.addResource({ResourceKind::Interrupt, false, kInterruptLine, 0});
  card.addResource({ResourceKind::Memory, true, kApertureZeroBase, kApertureZeroLength});
  card.addResource({ResourceKind::Memory, true, kRegisterBase, kRegisterLength});
  card.addResource({ResourceKind::Memory, true, kControlBase, kControlLength});
}

}  // namespace sim::bellmor
