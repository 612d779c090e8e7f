#pragma once

// A fresh simulated application per test, with helpers that run script text and read the
// result as text or numbers.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hostsim/uSimulatedIllustrator.h"
#include "platform/uComErrors.h"

namespace lumar::hostsim {

class ModelTest : public ::testing::Test {
 protected:
  std::string Js(const std::string& Code) { return App.DoJavaScript(Code); }

  // The comma-separated numbers a script returns (an array's String()).
  std::vector<double> Numbers(const std::string& Code) {
    std::vector<double> values;
    std::stringstream text(Js(Code));
    std::string item;
    while (std::getline(text, item, ',')) values.push_back(std::stod(item));
    return values;
  }

  // The message of the COM error the script raises; fails the test when it raises none.
  std::string ScriptError(const std::string& Code) {
    try {
      std::string result = App.DoJavaScript(Code);
      ADD_FAILURE() << "no error; result: " << result;
    } catch (const platform::EOleSysError& error) {
      EXPECT_EQ(error.Code, platform::kHrDispException);
      return error.what();
    }
    return "";
  }

  TSimulatedIllustrator App;
};

inline void ExpectNear(const std::vector<double>& Actual, const std::vector<double>& Expected, double Tolerance,
                       const std::string& What = "") {
  ASSERT_EQ(Actual.size(), Expected.size()) << What;
  for (std::size_t i = 0; i < Actual.size(); ++i) EXPECT_NEAR(Actual[i], Expected[i], Tolerance) << What << " [" << i << "]";
}

}  // namespace lumar::hostsim
