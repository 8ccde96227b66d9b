/*
 * Hands out the one state object and stores each new value in its shadow before the whole word
 * goes to the card.
 */
#include "board_state.h"

namespace bellmor {

BoardState& boardState() {
  static BoardState state;
  return state;
}

void writeShadow(ShadowWord& word, uint32_t value) {
  BoardState& state = boardState();
  word.value = value;
  LATTIX_WriteSpaceDWord(state.session, LATTIX_PERIPHERAL_SPACE, word.offset,
                         static_cast<int>(value));
}

}  // namespace bellmor
