// SVG files in other encodings than UTF-8: ISO-8859-1 (latin1) and windows-1252 as their
// declaration says, UTF-16 after a byte order mark. They are read as UTF-8 and written back as
// UTF-8 that says so; every other encoding stays refused.

#include <gtest/gtest.h>

#include <string>

#include "formats/uSvgFixture.h"
#include "illustrator/uScriptText.h"

namespace lumar::formats {
namespace {

using nlohmann::json;

// Text (UTF-8) as UTF-16 after its byte order mark.
std::string Utf16(const std::string& Text, bool BigEndian) {
  std::string out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](unsigned Unit) {
    const char high = static_cast<char>(Unit >> 8), low = static_cast<char>(Unit & 0xFF);
    out += BigEndian ? high : low;
    out += BigEndian ? low : high;
  };
  for (std::size_t i = 0; i < Text.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeWtf8(Text, i, code);
    if (length == 0) throw std::runtime_error("not UTF-8");
    if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
    i += length;
  }
  return out;
}

// A file with one layer named Name (in the file's encoding) holding a rectangle; Declaration
// goes first.
std::string LayerFile(const std::string& Declaration, const std::string& Name) {
  return Declaration + "\n" +
         SvgInPoints("<g inkscape:groupmode='layer' inkscape:label='" + Name +
                     "'><rect id='part' x='10' y='10' width='40' height='20'/></g>");
}

using SvgEncodings = SvgTest;

TEST_F(SvgEncodings, ReadsOtherEncodingsAsTheFileSaysAndWritesUtf8ThatSaysSo) {
  const std::string name = "Çizim é";  // UTF-8 here
  struct {
    const char* What;
    std::string File;
    std::string Name;         // the layer's name as read (UTF-8)
    std::string Declaration;  // how the written file starts ("" when it has none)
  } const cases[] = {
      {"ISO-8859-1", LayerFile("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>", "\xC7izim \xE9"),
       name, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"},
      {"latin1", LayerFile("<?xml version='1.0' encoding = 'latin1'?>", "\xC7izim \xE9"), name,
       "<?xml version='1.0' encoding = 'UTF-8'?>\n"},
      // Windows-1252's own characters in 0x80-0x9F; iso-8859-1 would read them as C1 controls.
      {"windows-1252", LayerFile("<?xml version='1.0' encoding='windows-1252'?>", "\x80 \x93x\x94 \xC7"),
       "€ “x” Ç", "<?xml version='1.0' encoding='UTF-8'?>\n"},
      {"ISO-8859-1, C1 range", LayerFile("<?xml version='1.0' encoding='iso-8859-1'?>", "\x80\x9F"), "\xC2\x80\xC2\x9F",
       "<?xml version='1.0' encoding='UTF-8'?>\n"},
      {"UTF-16 LE", Utf16(LayerFile("<?xml version='1.0' encoding='UTF-16'?>", name + " \xF0\x9F\x98\x80"), false),
       name + " \xF0\x9F\x98\x80", "<?xml version='1.0' encoding='UTF-8'?>\n"},
      {"UTF-16 BE", Utf16(LayerFile("<?xml version='1.0' encoding='utf-16'?>", name), true), name,
       "<?xml version='1.0' encoding='UTF-8'?>\n"},
      {"UTF-16 LE without declaration", Utf16(LayerFile("", name), false), name, ""},
      {"UTF-8 stays as it is", LayerFile("<?xml version='1.0' encoding='utf-8'?>", name), name,
       "<?xml version='1.0' encoding='utf-8'?>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TSimulatedIllustrator app;
    const auto source = OpenSvgText(app, c.File, "");
    EXPECT_EQ(app.DoJavaScript("app.activeDocument.layers[0].name"), c.Name);
    EXPECT_EQ(SvgSelectedCount(*source), 1);
    ASSERT_EQ(app.DoJavaScript(ExportScript({90}, 300, 0)), "1");
    const std::string written = WriteSvgText(*source, app.DocumentState());
    EXPECT_TRUE(IsValidUtf8(written));
    EXPECT_EQ(written.compare(0, c.Declaration.size(), c.Declaration), 0) << written.substr(0, 80);
    EXPECT_NE(written.find("inkscape:label='" + c.Name + "'"), std::string::npos);
    // Read back: the same layer name, the copy in the result layer.
    TSimulatedIllustrator reopened;
    const auto again = OpenSvgText(reopened, written, "", {TSvgSelection::skLayer, {"NESTING_RESULT_T"}});
    EXPECT_EQ(reopened.DoJavaScript("app.activeDocument.layers[app.activeDocument.layers.length - 1].name"),
              c.Name);
    EXPECT_EQ(SvgSelectedCount(*again), 2);  // the frame and the copy
  }
}

TEST_F(SvgEncodings, RefusesMalformedUtf16AndEveryOtherEncoding) {
  const std::string svg = SvgInPoints("<rect width='1' height='1'/>");
  std::string lone_high = Utf16("<svg/>", false), lone_low = Utf16("<svg/>", true);
  lone_high.insert(4, "\x00\xD8", 2);  // after "<": an unpaired high surrogate, little endian
  lone_low.insert(4, "\xDC\x00", 2);   // a low surrogate with no high one before it, big endian
  std::string high_at_end = Utf16(svg, false) + std::string("\x3D\xD8", 2);
  struct {
    const char* What;
    std::string File;
    std::string Message;
  } const cases[] = {
      {"odd length", "\xFF\xFE<", "SVG dosyasının UTF-16 metni bozuk: bayt sayısı tek."},
      {"lone high surrogate", lone_high,
       "SVG dosyasının UTF-16 metni bozuk: eşi olmayan vekil (surrogate) kod birimi var (2. karakter)."},
      {"lone low surrogate", lone_low, "SVG dosyasının UTF-16 metni bozuk: eşi olmayan vekil"},
      {"high surrogate at the end", high_at_end, "SVG dosyasının UTF-16 metni bozuk: eşi olmayan vekil"},
      {"UTF-16 that says latin1", Utf16("<?xml version='1.0' encoding='latin1'?>" + svg, false),
       "SVG dosyası UTF-8 kodlanmış olmalı."},
      {"iso-8859-15", "<?xml version='1.0' encoding='ISO-8859-15'?>" + svg, "SVG dosyası UTF-8 kodlanmış olmalı."},
      {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?>" + svg, "SVG dosyası UTF-8 kodlanmış olmalı."},
      {"UTF-8 mark, latin1 declaration", "\xEF\xBB\xBF<?xml version='1.0' encoding='latin1'?>" + svg,
       "SVG dosyası UTF-8 kodlanmış olmalı."},
      {"latin1 bytes without a declaration", SvgInPoints("<text>\xE9</text>"), "SVG dosyası UTF-8 kodlanmış olmalı."},
      // Each byte above 0x7F takes two in UTF-8: 20 MB of them are 40 MB.
      {"over the limit once converted",
       "<?xml version='1.0' encoding='latin1'?>" + svg + "<!--" + std::string(20 << 20, '\xE9') + "-->",
       "SVG dosyası çok büyük: en fazla 32 MB okunur."},
  };
  for (const auto& c : cases) {
    const std::string message = OpenError(c.File);
    EXPECT_EQ(message.compare(0, c.Message.size(), c.Message), 0) << c.What << ": " << message;
    EXPECT_EQ(App.DocumentsCount(), 0) << c.What;
  }
}

}  // namespace
}  // namespace lumar::formats
