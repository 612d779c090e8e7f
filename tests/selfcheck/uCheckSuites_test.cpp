/*
 * Runs the program's built-in geometry and nesting checks and compares their log with the expected
 * lines, in order. Capture redirects standard output while a suite runs and splits the text into
 * lines; the tests then look at names, counts and the closing line. Passing a check's name to a
 * suite makes that check fail, which is how the stop at the first failure is tested.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <regex>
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
  // Cleared by the first line without a carriage return and not set again.
  bool ended_with_crlf = true;
};

template <typename F>
SuiteRun Capture(F suite) {
  std::ostringstream buffer;
  // Standard output is shared by the whole process, so the old buffer has to be put back before
  // the local one is destroyed.
  std::streambuf* old = std::cout.rdbuf(buffer.rdbuf());
  try {
    suite();
  } catch (const Exception& e) {
    // Written while output is still redirected, so the error becomes the last captured line, as in
    // "Exception: FAIL: ..." below.
    WriteLogLine(std::string(e.ClassName()) + ": " + e.what());
  }
  std::cout.rdbuf(old);
  SuiteRun run;
  std::istringstream in(buffer.str());
  for (std::string line; std::getline(in, line);) {
    // getline removes the LF and leaves the CR, so a correct line still ends in CR here, and a
    // blank one is a lone CR.
    if (line.empty() || line.back() != '\r') run.ended_with_crlf = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    run.lines.push_back(line);
  }
  return run;
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // Searching backwards from position 0 can match at the start of the line alone; the comparison
  // adds 1 or 0.
  for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
  return n;
}

struct CheckLine {
  std::string name;
  bool near;  // logged with " [expected %.9f, actual %.9f]" after the name
};

// Every geometry check, in the order the suite runs them.
std::vector<CheckLine> GeometryCheckLines() {
  std::vector<CheckLine> lines = {
      {"Open polygon rejected", false},
      {"Self-intersection rejected", false},
      {"Duplicate consecutive vertex rejected", false},
      {"Adjacent backtracking edge rejected", false},
      {"Zero area rejected", false},
      {"Repeated closing point normalized", false},
      {"Touching contour topology rejected", false},
      {"Crossing contour topology rejected", false},
      {"Non-finite coordinate rejected", false},
      {"Coordinate overflow range rejected", false},
      {"Adaptive tolerance changes vertex density", false},
      {"Sampled cubic/chord error within 0.05 mm", false},
      {"Cubic enclosed area approaches analytic area", true},
      {"Closed curve stores no duplicate closing vertex", false},
      {"Non-positive flatten tolerance rejected", false},
      {"Unachievable flatten tolerance rejected", false},
      {"Open/disconnected curve rejected", false},
      {"Net area: outer minus hole plus island", true},
      {"Hole found independent of input order", false},
      {"Island inside hole classified", false},
      {"Hole winding normalized clockwise", false},
      {"Topology normalization does not mutate input", false},
      {"Outer material point", false},
      {"Hole point is empty", false},
      {"Island point is material", false},
      {"Hole boundary classified explicitly", false},
      {"B-like two-hole area", true},
      {"Concave L area", true},
      {"L notch usable despite overlapping bounding boxes", false},
      {"C opening usable", false},
      {"45 degree rotation preserves area", true},
      {"1 degree rotation preserves area", true},
      {"Mirroring preserves area", true},
      {"Transform does not mutate source array", true},
      {"Translation in mm", true},
  };
  // The numbered rotations sit between the 35 checks above and the 23 below, which makes 158.
  // Adding a check to the suite means adding it at the same place here and raising the totals in
  // the tests.
  for (int i = 1; i <= 100; ++i) lines.push_back({"Irregular contour rotation " + std::to_string(i), true});
  const std::vector<CheckLine> operations = {
      {"Union area", true},
      {"Intersection area", true},
      {"Difference area", true},
      {"Union with empty region", true},
      {"Empty region never collides", false},
      {"Positive offset min X", true},
      {"Positive offset max Y", true},
      {"Rounded rectangle offset area", true},
      {"Negative offset erodes material", true},
      {"Complete erosion produces empty region", false},
      {"Positive offset shrinks hole", false},
      {"Offset preserves remaining hole", false},
      {"Part inside true hole with exact clearance accepted", false},
      {"Insufficient hole clearance rejected", false},
      {"Filled containment collides without edge crossing", false},
      {"Sub-clipping-grid containment still collides", false},
      {"Boundary contact treated as collision", false},
      {"Boundary distance", true},
      {"Exact positive clearance accepted", false},
      {"Too-small clearance rejected", false},
      {"Negative clearance rejected", false},
      {"NaN clearance rejected", false},
      {"Infinite offset rejected", false},
  };
  lines.insert(lines.end(), operations.begin(), operations.end());
  return lines;
}

TEST(GeometrySuite, AllChecksPassInOrder) {
  int count = 0;
  // The count is assigned inside the lambda, so it stays 0 if the suite raises an error.
  const SuiteRun run = Capture([&] { count = RunGeometryChecks(); });
  const std::vector<CheckLine> expected = GeometryCheckLines();
  ASSERT_EQ(expected.size(), 158u);
  EXPECT_EQ(count, 158);
  // 158 PASS lines and the closing SUCCESS line. The sizes are asserted before the loop because it
  // indexes both lists together.
  ASSERT_EQ(run.lines.size(), 159u);
  // Computed values are matched by form, an optional minus and nine decimals, so small numeric
  // differences between platforms do not break the test.
  const std::regex values(R"( \[expected -?[0-9]+\.[0-9]{9}, actual -?[0-9]+\.[0-9]{9}\])");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string head = "PASS: " + expected[i].name;
    const std::string& line = run.lines[i];
    if (expected[i].near) {
      // The pattern must cover everything after the name, so a longer check name with the same
      // beginning does not pass.
      EXPECT_TRUE(line.rfind(head, 0) == 0 && std::regex_match(line.substr(head.size()), values)) << i << ": " << line;
    } else {
      EXPECT_EQ(line, head) << i;
    }
  }
  EXPECT_EQ(run.lines.back(), "SUCCESS: 158 geometry checks passed.");
  EXPECT_TRUE(run.ended_with_crlf);
}

TEST(GeometrySuite, StopsAtTheFirstFailureWithTheRunnerLine) {
  const SuiteRun run = Capture([] { RunGeometryChecks("Boundary contact treated as collision"); });
  // The named check is number 152: 35 fixed ones, 100 rotations and the 17th operation. That
  // leaves 151 passes before it.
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
  // 40 PASS lines, one timing line and the SUCCESS line. The timing line has index 39, so the 39th
  // check is at 38 and the 40th at 40.
  ASSERT_EQ(run.lines.size(), 42u);
  EXPECT_EQ(run.lines[38], "PASS: Linear convex Minkowski matches the vertex-sum hull for 24 rotations");
  // The seconds differ from run to run, so the test compares the label and leaves the number out.
  EXPECT_EQ(run.lines[39].rfind("Dense contour job elapsed seconds: ", 0), 0u);
  EXPECT_EQ(run.lines[40], "PASS: Nineteen dense contours placed within search budget");
  EXPECT_EQ(run.lines.back(), "SUCCESS: 40 nesting checks passed.");
}

TEST(NestingSuite, ThirdCheckFailureLeavesTwoPassLines) {
  const SuiteRun run = Capture([] { RunNestingChecks("Usage uses net part area"); });
  // The failing check leaves no PASS line of its own, so the count is that of the two checks
  // before it.
  EXPECT_EQ(CountPrefix(run.lines, "PASS: "), 2);
  EXPECT_EQ(run.lines.back(), "Exception: FAIL: Usage uses net part area");
}

}  // namespace
}  // namespace lumar
