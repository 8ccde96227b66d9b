// The result enum of bellmor.h against the shared list of result names and messages that the
// front ends show: each listed name must stand for its listed code, so a front end never shows
// the text of another code than the one the library returned.
#include "bellmor.h"
#include "bellmor_common.h"

#define CHECK_RESULT_CODE(name, code, message) \
  static_assert(name == (code), #name " has another code in the shared result list");
BELLMOR_RESULT_LIST(CHECK_RESULT_CODE)
#undef CHECK_RESULT_CODE

static_assert(-ERROR_OPEN_DEVICE_DRIVER_CARD_DOES_NOT_MATCH_LATTIX_FEATURES + 1 ==
                  BELLMOR_RESULT_COUNT,
              "the shared result list covers every result code");
