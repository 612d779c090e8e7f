#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "geometry/uExceptions.h"
#include "selfcheck/uCheckLog.h"
#include "selfcheck/uGeometryDiagnostics.h"
#include "selfcheck/uNestingDiagnostics.h"

namespace lumar {
namespace {

// Runs a suite with standard output captured; returns its log lines (CR LF stripped) and the
// runner-style error line when the suite raised.
struct SuiteRun {
  std::vector<std::string> lines;
  bool ended_with_crlf = true;
};

template <typename F>
SuiteRun Capture(F suite) {
  std::ostringstream buffer;
  std::streambuf* old = std::cout.rdbuf(buffer.rdbuf());
  try {
    suite();
  } catch (const Exception& e) {
    WriteLogLine(std::string(e.ClassName()) + ": " + e.what());
  }
  std::cout.rdbuf(old);
  SuiteRun run;
  std::istringstream in(buffer.str());
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.back() != '\r') run.ended_with_crlf = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    run.lines.push_back(line);
  }
  return run;
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

TEST(GeometrySuite, AllChecksPassInOrder) {
  int count = 0;
  const SuiteRun run = Capture([&] { count = RunGeometryChecks(); });
  EXPECT_EQ(count, 158);
  ASSERT_EQ(run.lines.size(), 159u);
  EXPECT_EQ(CountPrefix(run.lines, "PASS: "), 158);
  EXPECT_EQ(run.lines.front(), "PASS: Open polygon rejected");
  EXPECT_EQ(run.lines[35].rfind("PASS: Irregular contour rotation 1 [expected ", 0), 0u);
  EXPECT_EQ(run.lines.back(), "SUCCESS: 158 geometry checks passed.");
  EXPECT_TRUE(run.ended_with_crlf);
}

TEST(GeometrySuite, StopsAtTheFirstFailureWithTheRunnerLine) {
  const SuiteRun run = Capture([] { RunGeometryChecks("Boundary contact treated as collision"); });
  EXPECT_EQ(CountPrefix(run.lines, "PASS: "), 151);
  EXPECT_EQ(run.lines.back(), "Exception: FAIL: Boundary contact treated as collision");
  EXPECT_EQ(CountPrefix(run.lines, "SUCCESS: "), 0);
  // A failing Near check logs its expanded name with both values.
  const SuiteRun near = Capture([] { RunGeometryChecks("Union area [expected 150.000000000, actual 150.000000000]"); });
  EXPECT_EQ(near.lines.back(), "Exception: FAIL: Union area [expected 150.000000000, actual 150.000000000]");
}

TEST(NestingSuite, AllChecksPassWithTheTimingLineBeforeTheLast) {
  int count = 0;
  const SuiteRun run = Capture([&] { count = RunNestingChecks(); });
  EXPECT_EQ(count, 40);
  ASSERT_EQ(run.lines.size(), 42u);
  EXPECT_EQ(run.lines[38], "PASS: Linear convex Minkowski matches the vertex-sum hull for 24 rotations");
  EXPECT_EQ(run.lines[39].rfind("Dense contour job elapsed seconds: ", 0), 0u);
  EXPECT_EQ(run.lines[40], "PASS: Nineteen dense contours placed within search budget");
  EXPECT_EQ(run.lines.back(), "SUCCESS: 40 nesting checks passed.");
}

TEST(NestingSuite, ThirdCheckFailureLeavesTwoPassLines) {
  const SuiteRun run = Capture([] { RunNestingChecks("Usage uses net part area"); });
  EXPECT_EQ(CountPrefix(run.lines, "PASS: "), 2);
  EXPECT_EQ(run.lines.back(), "Exception: FAIL: Usage uses net part area");
}

}  // namespace
}  // namespace lumar
