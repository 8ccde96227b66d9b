// selftest: the board's checks that leave its setting as it is (board_selftest.h), as a table or
// JSON; the exit status is 1 when a step failed.
#include <QJsonArray>
#include <QJsonObject>
#include <iostream>

#include "board_numbers.h"
#include "board_selftest.h"
#include "output.h"
#include "subcommands.h"

namespace bellmor::tool {
namespace {

using Outcome = SelfTestStep::Outcome;

// These words appear in the table and in the JSON alike, so changing one changes what scripts
// read. The switch has no default, which lets a compiler that checks enum switches point out an
// outcome added later.
const char* outcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed:
      return "passed";
    case Outcome::Failed:
      return "failed";
    case Outcome::Skipped:
      return "skipped";
  }
  return "";
}

// A failure's reason starts with the text of its result code.
std::string reasonText(const SelfTestStep& step) {
  // Other outcomes, and failures without a code, keep their plain reason. The code is negated
  // because resultMessage takes it with the opposite sign.
  if (step.outcome != Outcome::Failed || !step.code) return step.reason;
  return resultMessage(-*step.code) + ": " + step.reason;
}

void printSteps(int boardNumber, const std::vector<SelfTestStep>& steps) {
  std::cout << "Self-test of board " << boardNumber << " (its setting is left as it is)\n\n";
  TextTable table({"Step", "Outcome", "Code", "Reason"}, {false, false, true, false});
  int failures = 0, skipped = 0;
  for (const SelfTestStep& step : steps) {
    // Each comparison adds 0 or 1 to its count.
    failures += step.outcome == Outcome::Failed;
    skipped += step.outcome == Outcome::Skipped;
    table.addRow({step.name, outcomeText(step.outcome), step.code ? std::to_string(*step.code) : "-",
                  reasonText(step)});
  }
  table.print(std::cout);
  std::cout << "\n";
  // Skipped steps also rule out the short sentence. With five steps, one failed and two skipped,
  // the line reads "1 of 5 steps failed, 2 not run."; with nothing failed it starts with "0 of 5".
  if (failures == 0 && skipped == 0)
    std::cout << "All " << steps.size() << " steps passed.\n";
  else
    std::cout << failures << " of " << steps.size() << " steps failed"
              << (skipped > 0 ? ", " + std::to_string(skipped) + " not run" : std::string())
              << ".\n";
}

// The reason goes in without the code's text that the table puts before it, as the code has its
// own place in the entry. A step without a code gets a null result, which keeps it apart from the
// 0 of a passed one.
QJsonObject stepsJson(int boardNumber, const std::vector<SelfTestStep>& steps, bool passed) {
  QJsonArray list;
  for (const SelfTestStep& step : steps) {
    QJsonObject entry{{"step", QString::fromStdString(step.name)},
                      {"outcome", outcomeText(step.outcome)},
                      {"reason", QString::fromStdString(step.reason)}};
    // A failure names its code as every result does; a passed step has result 0.
    if (step.outcome == Outcome::Failed && step.code)
      addResultJson(entry, -*step.code);
    else
      entry["result"] = step.code ? QJsonValue(*step.code) : QJsonValue(QJsonValue::Null);
    list.append(entry);
  }
  return {{"board", boardNumber}, {"passed", passed}, {"steps", list}};
}

}  // namespace

int runSelfTest(Arguments& arguments) {
  const Command& command = commandNamed("selftest");
  const bool json = arguments.takeFlag("--json");
  std::optional<int> board;
  if (const int status = takeBoardNumber(command, arguments, board)) return status;
  if (const int status = checkRest(command, arguments, 0, 0)) return status;
  const int boardNumber = board.value_or(1);
  const std::vector<SelfTestStep> steps = selfTestSteps(boardNumber);
  bool passed = true;
  // A skipped step counts against the whole as a failed one does, so the exit status is 0 only
  // when nothing was failed or skipped. The JSON gets this same value, so the two cannot disagree.
  for (const SelfTestStep& step : steps) passed = passed && step.outcome == Outcome::Passed;
  if (json)
    printJson(stepsJson(boardNumber, steps, passed));
  else
    printSteps(boardNumber, steps);
  return passed ? kSuccess : kFailure;
}

}  // namespace bellmor::tool
