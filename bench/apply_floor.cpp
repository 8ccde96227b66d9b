// The least that a process applying a settings file does, against which tool_apply_bench sets
// `bellmor apply`: it loads Qt Core as the tool does (the settings file is read through it), reads
// the file, derives the clocks as the form does and makes the apply's board calls; it keeps no
// profile and no record of the apply. Prints the result's text; exits 1 when the apply failed.
#include <cstdio>

#include "apply.h"
#include "bellmor_common.h"
#include "form_model.h"
#include "settings_file.h"

int main(int argc, char** argv) {
  using namespace bellmor::config;
  if (argc != 2) {
    std::fprintf(stderr, "usage: apply_floor FILE\n");
    return 2;
  }
  BoardSetting setting;
  if (loadSettingsFile(QString::fromLocal8Bit(argv[1]), setting) != FileStatus::Ok) return 1;
  const int index = ProgramBoard(derivedForApply(setting)).resultIndex();
  std::puts(bellmor_result_message(index));
  return index == 0 ? 0 : 1;
}
