// The record of the last apply, read back from any text: what decodes encodes to a text that
// decodes to the same record.
#include <cstdlib>
#include <cstring>
#include <string>

#include "apply_record.h"
#include "fuzz_support.h"

using namespace bellmor::config;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<ApplyRecord> record =
      decodeApplyRecord(std::string(fuzz::bytesOf(data, size)));
  if (!record) return 0;
  const std::string text = encodeApplyRecord(*record);
  const std::optional<ApplyRecord> again = decodeApplyRecord(text);
  if (!again || encodeApplyRecord(*again) != text) std::abort();
  return 0;
}
