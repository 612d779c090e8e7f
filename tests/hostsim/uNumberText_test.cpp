#include "hostsim/uNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "hostsim/uDuktapeHeap.h"

namespace lumar::hostsim {
namespace {

TEST(NumberText, LaysNumbersOutAsTheEngineDoes) {
  struct {
    double Value;
    const char* Text;
  } const cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456.789, "123456.789"},
      {4294967296.0, "4294967296"},             // past the engine's 32-bit integer path
      {9007199254740993.0, "9007199254740992"},  // the nearest double
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},
      {0.0000012345, "0.0000012345"},
      {1e-7, "1e-7"},
      {-1.23e-18, "-1.23e-18"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      // Exactly halfway between two shortest digit strings: the upper one, as the engine
      // writes it (the even one would end in 12, 2, 2 and 12).
      {-0x1.68d760a918b24p+47, "-198374612831321.13"},
      {0x1.2e1bdca6c9719p+50, "1328688710493638.3"},
      {-0x1.4p-21, "-5.960464477539063e-7"},
      {0x1.c2p-14, "0.00010728836059570313"},
      // A power of two the engine writes as ...397e-304, which reads back as its neighbour.
      {0x1p-1007, "7.291122019556398e-304"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.Value), c.Text) << c.Text;
}

// Values of every magnitude, with many and with few significant bits (few bits make exact
// ties common), as sign × mantissa × 2^exponent. The text reads back as the same number, and
// it is the engine's own text ('' + x, which the native String() leaves to Duktape) wherever
// that text reads back as the number too.
TEST(NumberText, ReadsBackExactlyAndAgreesWithTheEngineWhereTheEngineIsRight) {
  std::mt19937_64 random(20261215);
  struct TValue {
    std::uint64_t Mantissa;
    int Exponent;
    bool Negative;
  };
  std::vector<TValue> values;
  std::ostringstream script;
  script << "(function () { var v = [";
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t mantissa = (random() >> 11 >> (random() % 53)) | 1;  // 1 to 53 bits
    const int exponent = i % 2 ? static_cast<int>(random() % 2000) - 1074 : static_cast<int>(random() % 160) - 80;
    values.push_back({mantissa, exponent, random() % 2 == 1});
    // Halves of at most 32 bits each: integer literals the engine reads exactly.
    script << (i ? "," : "") << (mantissa >> 32) << ',' << (mantissa & 0xFFFFFFFFu) << ',' << exponent << ','
           << (values.back().Negative ? 1 : 0);
  }
  script << "], out = [];"
            "for (var i = 0; i < v.length; i += 4)"
            "  out.push('' + (v[i + 3] ? -1 : 1) * (v[i] * 4294967296 + v[i + 1]) * Math.pow(2, v[i + 2]));"
            "return out.join('|'); })()";
  TDuktapeHeap heap(64 << 20);
  const std::string engine = heap.Evaluate(script.str(), "agreement");

  int compared = 0, engineWrong = 0;
  std::size_t from = 0;
  for (const TValue& value : values) {
    const std::size_t to = std::min(engine.find('|', from), engine.size());
    const std::string engineText = engine.substr(from, to - from);
    from = to + 1;
    const double x = (value.Negative ? -1.0 : 1.0) * std::ldexp(static_cast<double>(value.Mantissa), value.Exponent);
    if (x == 0 || !std::isfinite(x)) continue;
    const std::string text = NumberText(x);
    double back = 0, engineBack = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    std::from_chars(engineText.data(), engineText.data() + engineText.size(), engineBack);
    ASSERT_EQ(back, x) << text;
    if (engineBack != x) {
      ++engineWrong;
      continue;
    }
    ++compared;
    ASSERT_EQ(text, engineText) << std::hexfloat << x;
  }
  EXPECT_GT(compared, 19000);
  EXPECT_LT(engineWrong, 100);
}

}  // namespace
}  // namespace lumar::hostsim
