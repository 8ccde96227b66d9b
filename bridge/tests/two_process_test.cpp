// A card held by another process cannot be opened until that process closes it.
#include <gtest/gtest.h>

#include "card_holder.h"
#include "sim/machine.h"
#include "sim_fixture.h"

namespace lattix_test {
namespace {

TEST(TwoProcesses, SecondOpenIsRefusedWhileTheFirstHoldsTheCard) {
  sim::installDefaultMachine();
  ASSERT_EQ(LATTIX_CountCards(kVendor, kDevice), 1u);  // creates the state folder's machine

  Holder holder;
  ASSERT_EQ(holder.firstLine(), "held\n");
  const OpenResult refused = openCard(0, 0);
  EXPECT_EQ(refused.ok, 0);
  EXPECT_EQ(refused.code, -27);
  EXPECT_EQ(refused.printed, "error - could not lock device, already in use\n");

  ASSERT_EQ(holder.release(), 0);
  const OpenResult opened = openCard(0, 0);
  ASSERT_EQ(opened.ok, 1) << opened.printed;
  LATTIX_Close(opened.session);
}

}  // namespace
}  // namespace lattix_test
