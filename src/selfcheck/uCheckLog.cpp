/*
 * Writes check results to standard output and formats text; a failed check throws, which ends its
 * routine unless the exception is caught there.
 */
#include "selfcheck/uCheckLog.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <vector>

#include "geometry/uExceptions.h"

namespace lumar {

void WriteLogLine(const std::string& Line) { std::cout << Line << "\r\n"; }

void TCheckRoutine::Check(bool Condition, const std::string& Name) {
  // A check whose name equals FForcedFailure fails even when its condition holds.
  if (!Condition || (!FForcedFailure.empty() && Name == FForcedFailure)) throw Exception("FAIL: " + Name);
  ++Passed;
  WriteLogLine("PASS: " + Name);
  if (FFlush) std::cout.flush();
}

std::string FormatText(const char* Pattern, ...) {
  va_list args;
  va_start(args, Pattern);
  va_list copy;
  // The measuring pass uses up its argument list, so the writing pass needs another. For "%d" with
  // 42 it returns 2, and the buffer gets 3 characters.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, Pattern, copy);
  va_end(copy);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 0) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), Pattern, args);
  va_end(args);
  return std::string(buffer.data(), static_cast<std::size_t>(size > 0 ? size : 0));
}

}  // namespace lumar
