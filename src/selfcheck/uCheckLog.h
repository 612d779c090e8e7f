#pragma once

// The check routine and log line format shared by the built-in check suites. Every line goes
// to standard output (which the check modes point at their log file) and ends with CR LF.

#include <string>

namespace lumar {

void WriteLogLine(const std::string& Line);

// One suite's check routine: a held check writes "PASS: <name>" and counts; a failed one
// raises Exception "FAIL: <name>" and writes nothing.
class TCheckRoutine {
 public:
  explicit TCheckRoutine(bool FlushEachLine = false, std::string ForcedFailure = "")
      : FFlush(FlushEachLine), FForcedFailure(std::move(ForcedFailure)) {}
  void Check(bool Condition, const std::string& Name);
  int Passed = 0;

 private:
  bool FFlush;
  // A check of this name fails whatever its condition (lets tests break one check).
  std::string FForcedFailure;
};

// printf-style formatting into a std::string.
std::string FormatText(const char* Pattern, ...);

}  // namespace lumar
