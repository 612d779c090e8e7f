// The request writer: the escaping that keeps names from becoming code, numbers that read
// the same in every locale, and the call text around them.

#include <cmath>
#include <limits>

#include <ostream>

#include <gtest/gtest.h>

#include "illustrator/uIllustratorDocument.h"
#include "illustrator/uIllustratorDocumentPayload.h"
#include "illustrator/uScriptText.h"

namespace lumar {
namespace {

using nlohmann::ordered_json;

struct TEscapeCase {
  const char* Label;
  // A std::string and not a char pointer, because one case holds a zero byte that would end a C
  // string.
  std::string Text;
  std::string Expected;  // without the enclosing quotes
};

// Lets GoogleTest print the label when a case fails, in place of a dump of the object's bytes.
std::ostream& operator<<(std::ostream& Out, const TEscapeCase& Case) { return Out << Case.Label; }

class PayloadStrings : public ::testing::TestWithParam<TEscapeCase> {};

TEST_P(PayloadStrings, AreWrittenAsPrintableAscii) {
  const std::string written = ScriptString(GetParam().Text);
  EXPECT_EQ(written, "\"" + GetParam().Expected + "\"");
  // The upper limit includes 0x7F because DELETE is written unescaped. A byte of a UTF-8 sequence
  // fails either way: it is negative where char is signed and above 0x7F where it is not.
  for (char c : written) EXPECT_TRUE(c >= 0x20 && c <= 0x7F) << static_cast<int>(c);
  // What the reader of script text makes of it is the text itself (malformed input aside).
  if (std::string(GetParam().Label) != "MalformedUtf8") {
    // Reads the literal back and expects the original bytes. The malformed case cannot take part,
    // since its bad bytes have already become U+FFFD.
    EXPECT_EQ(ParseScriptJson(written).get<std::string>(), GetParam().Text);
  }
}

// U+1F600 shows the surrogate split: less 0x10000 it is 0xF600, whose upper ten bits give D83D and
// lower ten DE00. The control case passes its length of 3, or the leading zero byte would leave an
// empty string. In the malformed case the stray FF and the cut-off C3 are replaced one by one.
INSTANTIATE_TEST_SUITE_P(
    Escapes, PayloadStrings,
    ::testing::Values(TEscapeCase{"Plain", "Parca 1 (a+b)*c", "Parca 1 (a+b)*c"},
                      TEscapeCase{"QuoteBackslashSolidus", "\"\\/", "\\\"\\\\\\/"},
                      TEscapeCase{"ShortControlEscapes", "\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
                      TEscapeCase{"OtherControls", std::string("\x00\x01\x1F", 3), "\\u0000\\u0001\\u001F"},
                      TEscapeCase{"DeleteStaysAsItIs", "\x7F", "\x7F"},
                      TEscapeCase{"TurkishLetters", "\xC3\x87\xC4\x9F\xC4\xB1\xC5\x9F", "\\u00C7\\u011F\\u0131\\u015F"},
                      TEscapeCase{"LineSeparators", "\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029"},
                      TEscapeCase{"BeyondTheBasicPlane", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
                      TEscapeCase{"LoneSurrogates", "\xED\xB0\x80x\xED\xA0\x80", "\\uDC00x\\uD800"},
                      TEscapeCase{"CodeInjection", "\"); app.documents.add(); (\"",
                                  "\\\"); app.documents.add(); (\\\""},
                      TEscapeCase{"MalformedUtf8", "a\xFF\xC3", "a\\uFFFD\\uFFFD"}),
    [](const ::testing::TestParamInfo<TEscapeCase>& tp) { return std::string(tp.param.Label); });

struct TNumberCase {
  double Value;
  const char* Expected;
};

TEST(PayloadNumbers, DoublesUseAPointAndFifteenSignificantDigits) {
  // 100 / (25.4 / 72) turns 100 mm into points. The last value has sixteen digits, so rounding to
  // fifteen gives ...346 with no decimals. Exponents keep at least two digits, as in e-07.
  const TNumberCase cases[] = {{0, "0"},           {1, "1"},           {-2.5, "-2.5"},
                               {0.1, "0.1"},       {1.0 / 3, "0.333333333333333"},
                               {100 / (25.4 / 72), "283.464566929134"},
                               {1e21, "1e+21"},    {1.5e-7, "1.5e-07"}, {123456789012345.6, "123456789012346"}};
  for (const TNumberCase& c : cases) EXPECT_EQ(ScriptNumber(c.Value), c.Expected) << c.Value;
}

TEST(PayloadNumbers, NonFiniteValuesAreRejected) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    // JSON has no notation for these values, and the library's own dump would quietly write null.
    // The second check puts the value inside an object, where the writer must refuse it too.
    EXPECT_THROW(ScriptNumber(bad), EGeometryError);
    ordered_json value = ordered_json::object();
    value["x"] = bad;
    EXPECT_THROW(WritePayload(value), EGeometryError);
  }
}

TEST(Payload, ObjectsKeepMemberOrderAndIntegersStayIntegers) {
  // An ordered_json keeps the order of insertion, while a plain json object would sort its keys
  // and change the expected text.
  ordered_json value = ordered_json::object();
  // The snapshot is itself JSON text, so it goes out as a string with its quotes escaped, not as a
  // nested object.
  value["snapshot"] = "{\"a\":1}";
  value["layer"] = "L/1";
  value["width"] = 100.0;
  value["placements"] = ordered_json::array();
  ordered_json placement = ordered_json::object();
  // Stored as an integer type. The double 90.0 below also loses its decimals, because both are
  // written in their shortest form.
  placement["index"] = std::int64_t{3};
  placement["angle"] = 90.0;
  placement["x"] = -0.5;
  value["placements"].push_back(placement);
  value["flag"] = true;
  value["none"] = nullptr;
  EXPECT_EQ(WritePayload(value),
            "{\"snapshot\":\"{\\\"a\\\":1}\",\"layer\":\"L\\/1\",\"width\":100,"
            "\"placements\":[{\"index\":3,\"angle\":90,\"x\":-0.5}],\"flag\":true,\"none\":null}");
}

// The payload is inserted as it stands, so "null" arrives as the JavaScript value and not as a
// string. The CR LF keeps the call on a line of its own, which the document tests use to find it
// again.
TEST(Payload, CallTextIsScriptThenOneCall) {
  EXPECT_EQ(BridgeCall("function lumarBridge() {}", "read", "null"),
            "function lumarBridge() {}\r\nlumarBridge(\"read\",null);");
  EXPECT_EQ(BridgeCall("S", "export", "{\"a\":1}"), "S\r\nlumarBridge(\"export\",{\"a\":1});");
}

}  // namespace
}  // namespace lumar
