/* Opens the first Bellmor board, sets channel 0's gain to 10 and closes the board again.
 * Build: cc open_board.c $(pkg-config --cflags --libs bellmor) -o open_board */
#include <bellmor.h>
#include <stdio.h>

int main(void) {
  int result = BELLMOR_OpenBoard(0);
  if (result != SUCCESSFUL) {
    fprintf(stderr, "open_board: cannot open board 1: result code %d\n", result);
    return 1;
  }
  result = BELLMOR_GainLevel(0, 4); /* gain index 4: gain 10 */
  BELLMOR_CloseBoard(0);
  printf("open_board: board 1 opened, channel 0 gain set: result code %d\n", result);
  return result == SUCCESSFUL ? 0 : 1;
}
