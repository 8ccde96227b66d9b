// The bridge library prints its diagnostic lines ("error - could not lock device, ...") on
// standard output. While a guard lives, those lines go to standard error instead, so that the
// tool's standard output holds only its results (and stays valid JSON with --json).
#pragma once

namespace bellmor::tool {

class DiagnosticsToStandardError {
 public:
  DiagnosticsToStandardError();
  ~DiagnosticsToStandardError();
  DiagnosticsToStandardError(const DiagnosticsToStandardError&) = delete;
  DiagnosticsToStandardError& operator=(const DiagnosticsToStandardError&) = delete;

 private:
  int savedOutput_;  // a duplicate of the original standard output; -1 when it could not be made
};

}  // namespace bellmor::tool
