// The text that crosses to and from script engines: any sequence of UTF-16 code units, lone
// surrogates included, goes out as printable ASCII and comes back as the same WTF-8 text.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "illustrator/uIllustratorDocumentPayload.h"
#include "illustrator/uScriptText.h"

namespace lumar {
namespace {

using nlohmann::json;

// WTF-8 of a UTF-16 sequence: pairs as their character, lone surrogates as themselves.
std::string FromUnits(const std::vector<char16_t>& Units) {
  std::string out;
  for (std::size_t i = 0; i < Units.size(); ++i) {
    char32_t code = Units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < Units.size() && Units[i + 1] >= 0xDC00 && Units[i + 1] <= 0xDFFF)
      code = 0x10000 + ((code - 0xD800) << 10) + (Units[++i] - 0xDC00);
    AppendWtf8(out, code);
  }
  return out;
}

TEST(ScriptText, AnyUnitSequenceCrossesAsAsciiAndComesBackTheSame) {
  std::mt19937 random(11);
  // Units drawn mostly from the awkward places: ASCII specials, controls, surrogates.
  const char16_t pool[] = {u'a', u'"', u'\\', u'/', 0x00, 0x1F, 0x7F, 0xE7, 0x131, 0x2028,
                           0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFFFD, 0xFFFF};
  for (int round = 0; round < 2000; ++round) {
    std::vector<char16_t> units(random() % 8);
    for (char16_t& unit : units) unit = pool[random() % std::size(pool)];
    const std::string text = FromUnits(units);
    const std::string written = ScriptString(text);
    for (char c : written) ASSERT_TRUE(c >= 0x20 && c <= 0x7F) << written;
    ASSERT_EQ(ParseScriptJson(written).get<std::string>(), text) << written;
  }
}

struct TReadCase {
  const char* Json;
  std::string Expected;  // WTF-8
};

TEST(ScriptText, KeepsLoneSurrogatesAStrictReaderRefuses) {
  const TReadCase cases[] = {
      {R"("\ud800")", "\xED\xA0\x80"},                                // high alone
      {R"("a\uDC00b")", "a\xED\xB0\x80" "b"},                         // low alone
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},                      // a pair is its character
      {R"("\ude00\ud83d")", "\xED\xB8\x80\xED\xA0\xBD"},              // reversed: two lone units
      {R"("\ud83d\u0041")", "\xED\xA0\xBD" "A"},                      // high before a plain escape
      {R"("\ud83d\n")", "\xED\xA0\xBD\n"},                            // high before a short escape
      {"\"\xC3\xA7\"", "\xC3\xA7"},                                   // raw UTF-8 passes
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.Json);
    EXPECT_EQ(ParseScriptJson(c.Json).get<std::string>(), c.Expected);
  }
}

TEST(ScriptText, ReadsWhatAStrictReaderReadsTheSameWay) {
  const char* texts[] = {
      R"({"a":[1,-2,3.5,-0.25e-3,1E+2,18446744073709551615,-9223372036854775808],"b":{"c":null,"d":true,"e":false}})",
      R"( [ "x\"\\\/\b\f\n\r\t\u0041\u00e7" , {} , [] , 0 ] )",
      R"({"dup":1,"dup":2})",
      R"(123456789012345678901234567890)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const json ours = ParseScriptJson(text);
    const json strict = json::parse(text);
    EXPECT_EQ(ours, strict);
    EXPECT_EQ(ours.dump(), strict.dump());  // number types too (unsigned, signed, double)
  }
}

TEST(ScriptText, RefusesWhatIsNotJsonWithTheReplyError) {
  const std::string deep = std::string(1001, '[') + std::string(1001, ']');
  const std::string texts[] = {"",         "{",        "[1,]",       "{\"a\" 1}", "\"abc",   "\"a\nb\"",
                               "01",       "-",        "1.5.5",      "tru",       "[1] 2",   "\"\\x\"",
                               "\"\\u12\"", "\"\\uzzzz\"", "{1:2}",    deep};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    try {
      ParseScriptJson(text);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), "Illustrator geçersiz veri döndürdü.");
    }
  }
}

TEST(ScriptText, ShowsLoneSurrogatesAndMalformedBytesAsReplacementCharacters) {
  const TReadCase cases[] = {
      {"plain \xC3\xA7 \xF0\x9F\x98\x80", "plain \xC3\xA7 \xF0\x9F\x98\x80"},
      {"a\xED\xA0\x80" "b", "a\xEF\xBF\xBD" "b"},
      {"\xED\xB0\x80\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"x\xFFy\xC3", "x\xEF\xBF\xBDy\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.Json);
    const std::string shown = DisplayText(c.Json);
    EXPECT_EQ(shown, c.Expected);
    EXPECT_TRUE(IsValidUtf8(shown));
    EXPECT_EQ(IsValidUtf8(c.Json), shown == c.Json);
  }
}

// The three forms the script writers use, each fixed byte for byte by the reader on the other
// side: a quote, a backslash, a slash, a tab, DEL, "ş", a lone surrogate, a character beyond
// the BMP and a malformed byte.
TEST(ScriptText, WritesEachLiteralStyleByteForByte) {
  const std::string text = "a'\"\\/\t\x7f\xc5\x9f\xed\xa0\x80\xf0\x9f\x98\x80\xff";
  std::string script, json, request;
  AppendAsciiLiteral(script, text, {.Quote = '\'', .ShortControlEscapes = false, .LowerCaseHex = true});
  AppendAsciiLiteral(json, text, {.LowerCaseHex = true});
  AppendAsciiLiteral(request, text, {.EscapeSlash = true, .EscapeDelete = false});
  EXPECT_EQ(script, R"('a\'"\\/\u0009\u007f\u015f\ud800\ud83d\ude00\ufffd')");
  EXPECT_EQ(json, R"("a'\"\\/\t\u007f\u015f\ud800\ud83d\ude00\ufffd")");
  EXPECT_EQ(request, R"("a'\"\\\/\t)" "\x7f" R"(\u015F\uD800\uD83D\uDE00\uFFFD")");
}

}  // namespace
}  // namespace lumar
