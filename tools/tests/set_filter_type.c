/* Another program on the board: opens board 0 through the board library, sets one channel's
 * filter type and closes the board, as a lab's own C program would. Usage: set_filter_type
 * CHANNEL TYPE. */
#include <stdio.h>
#include <stdlib.h>

#include "bellmor.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: set_filter_type CHANNEL TYPE\n", stderr);
    return 2;
  }
  int result = BELLMOR_OpenBoard(0);
  if (result == 0) {
    result = BELLMOR_FilterType(atoi(argv[1]), atoi(argv[2]));
    BELLMOR_CloseBoard(0);
  }
  if (result != 0) fprintf(stderr, "set_filter_type: result %d\n", result);
  return result == 0 ? 0 : 1;
}
