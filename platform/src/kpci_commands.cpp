/*
 * Tells the code that runs transfers what each command code means: memory or port, write or read,
 * block or single, and the bytes per access.
 */
#include "platform/kpci_commands.h"

#include "platform/kpci.h"

namespace {

struct KnownCommand {
  uint32_t code;
  KpciCommandShape shape;
};

constexpr KnownCommand kCommands[] = {
    {KPCI_READ_PORT_BYTE, {0, 0, 0, 1}},         {KPCI_READ_PORT_WORD, {0, 0, 0, 2}},
    {KPCI_READ_PORT_DWORD, {0, 0, 0, 4}},        {KPCI_WRITE_PORT_BYTE, {0, 1, 0, 1}},
    {KPCI_WRITE_PORT_WORD, {0, 1, 0, 2}},        {KPCI_WRITE_PORT_DWORD, {0, 1, 0, 4}},
    {KPCI_READ_PORT_BLOCK_DWORDS, {0, 0, 1, 4}}, {KPCI_WRITE_PORT_BLOCK_DWORDS, {0, 1, 1, 4}},
    {KPCI_READ_MEM_DWORD, {1, 0, 0, 4}},         {KPCI_WRITE_MEM_DWORD, {1, 1, 0, 4}},
    {KPCI_READ_MEM_BLOCK_DWORDS, {1, 0, 1, 4}},  {KPCI_WRITE_MEM_BLOCK_DWORDS, {1, 1, 1, 4}},
};

}  // namespace

extern "C" int kpci_command_shape(uint32_t command, KpciCommandShape* shape) {
  for (const KnownCommand& known : kCommands) {
    // A code outside the table leaves the caller's shape untouched.
    if (known.code != command) continue;
    *shape = known.shape;
    return 1;
  }
  return 0;
}

// Width 2 gives (1 << 16) - 1 = 0xFFFF; width 4 is answered directly, since shifting 32 bits by 32
// is undefined.
extern "C" uint32_t kpci_width_mask(unsigned width) {
  return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}
