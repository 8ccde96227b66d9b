// Tests of the board library's exported functions against the recording bridge; each test starts
// from a fresh library state, as a newly loaded process would.
#pragma once

#include <gtest/gtest.h>

#include "bellmor.h"
#include "fake_bridge.h"

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }

  // Opens board 0 and forgets the calls of the open, so a test sees only its own.
  void openBoard() {
    ASSERT_EQ(BELLMOR_OpenBoard(0), SUCCESSFUL);
    fake::bridge().calls.clear();
  }
};

// (session index, window, offset, value) of a control-word write.
inline fake::Call wordWrite(uint32_t offset, uint32_t value, uint32_t sessionIndex = 0) {
  return {"LATTIX_WriteSpaceDWord", {sessionIndex, 3, offset, value}};
}
