#include <gtest/gtest.h>

#include "formats/svg/uSvgWellFormed.h"
#include "formats/uSvgFixture.h"

namespace lumar::formats {
namespace {

using SvgWellFormed = SvgTest;

const std::string kRoot = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>\n";
const std::string kRect = "<rect width='3' height='3'/>";

// What the XML reader lets through and XML 1.0 or Namespaces in XML forbid (each one a parse
// error in libxml2, so in rsvg, Inkscape and browsers): refused naming the line of the fault.
TEST_F(SvgWellFormed, RefusesWhatXmlForbidsNamingTheLine) {
  struct {
    std::string Text;
    std::string Message;
  } const cases[] = {
      {kRoot + "\n<rect x='1' width='3'\n  x='2' height='3'/></svg>",
       "SVG dosyası okunamadı (satır 4): <rect> öğesinde \"x\" özniteliği iki kez yazılmış."},
      {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:a='urn:x' xmlns:b='urn:x' width='10' height='10'>\n\n"
       "<rect a:q='1' b:q='2' width='3' height='3'/></svg>",
       "SVG dosyası okunamadı (satır 3): <rect> öğesinde \"a:q\" ve \"b:q\" aynı ad alanında aynı öznitelik."},
      {kRoot + "\n<rect id='&foo;' width='3' height='3'/></svg>",
       "SVG dosyası okunamadı (satır 3): \"id\" özniteliğinin değerinde \"&foo;\" varlığı tanımlanmamış."},
      {"<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>\n" + kRoot +
           "<text>&nbsp;</text></svg>",
       "SVG dosyası okunamadı (satır 3): metinde \"&nbsp;\" varlığı tanımlanmamış."},
      {kRoot + "<rect id='a & b' width='3' height='3'/></svg>",
       "SVG dosyası okunamadı (satır 2): \"id\" özniteliğinin değerinde bir başvuru başlatmayan \"&\" var (yerine &amp; "
       "yazılmalı)."},
      {kRoot + "<text>AT&T</text></svg>", "SVG dosyası okunamadı (satır 2): metinde bir başvuru başlatmayan \"&\" var"},
      {kRoot + "<rect id='a<b' width='3' height='3'/></svg>",
       "SVG dosyası okunamadı (satır 2): \"id\" özniteliğinin değerinde \"<\" var (yerine &lt; yazılmalı)."},
      {kRoot + "<text>a ]]> b</text></svg>", "SVG dosyası okunamadı (satır 2): metinde \"]]>\" var (yerine ]]&gt; yazılmalı)."},
      {kRoot + "\n<rect foo:bar='1' width='3' height='3'/></svg>",
       "SVG dosyası okunamadı (satır 3): \"foo:\" ön eki hiçbir ad alanına bağlanmamış (xmlns:foo tanımı yok)."},
      {kRoot + "<foo:bar/></svg>", "SVG dosyası okunamadı (satır 2): \"foo:\" ön eki hiçbir ad alanına bağlanmamış"},
      {"<svg width='10' height='10'><g inkscape:label='Named'/></svg>",
       "SVG dosyası okunamadı (satır 1): \"inkscape:\" ön eki hiçbir ad alanına bağlanmamış"},
      {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:a='' width='10' height='10'/>",
       "SVG dosyası okunamadı (satır 1): \"xmlns:a\" ad alanı tanımı geçersiz."},
      {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xml='urn:x' width='10' height='10'/>",
       "SVG dosyası okunamadı (satır 1): \"xmlns:xml\" ad alanı tanımı geçersiz."},
      {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xmlns='urn:x' width='10' height='10'/>",
       "SVG dosyası okunamadı (satır 1): \"xmlns:xmlns\" ad alanı tanımı geçersiz."},
      {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:p='http://www.w3.org/XML/1998/namespace' width='10' "
       "height='10'/>",
       "SVG dosyası okunamadı (satır 1): \"xmlns:p\" ad alanı tanımı geçersiz."},
      {kRoot + "\n<text>a\x01</text></svg>",
       "SVG dosyası okunamadı (satır 3): XML'de izin verilmeyen bir karakter var (U+0001)."},
      {kRoot + "<text>\xEF\xBF\xBE</text></svg>", "SVG dosyası okunamadı (satır 2): XML'de izin verilmeyen bir karakter var (U+FFFE)."},
      {kRoot + "<rect id='a&#1;' width='3' height='3'/></svg>",
       "SVG dosyası okunamadı (satır 2): \"id\" özniteliğinin değerinde \"&#1;\" XML'de izin verilmeyen bir karaktere "
       "başvuruyor."},
      {kRoot + "<text>&#xD800;</text></svg>", "SVG dosyası okunamadı (satır 2): metinde \"&#xD800;\" XML'de izin"},
      {kRoot + "<text>&#x110000;</text></svg>", "SVG dosyası okunamadı (satır 2): metinde \"&#x110000;\" XML'de izin"},
      {kRoot + "<text>&#0;</text></svg>", "SVG dosyası okunamadı (satır 2): metinde \"&#0;\" XML'de izin"},
      {kRoot + "<text>&#x;&#12a;</text></svg>",
       "SVG dosyası okunamadı (satır 2): metinde \"&#x;\" bozuk bir karakter başvurusu."},
      {kRoot + "<text>&#x1F60G;</text></svg>", "SVG dosyası okunamadı (satır 2): metinde \"&#x1F60G;\" bozuk"},
      {kRoot + "<rect width='3' height='3' a\xC3\x97" "b='1'/></svg>",
       "SVG dosyası okunamadı (satır 2): \"a\xC3\x97" "b\" geçerli bir XML adı değil."},
      {kRoot + "<rect width='3' height='3' a:b:c='1'/></svg>", "SVG dosyası okunamadı (satır 2): \"a:b:c\" geçerli bir XML"},
      {kRoot + "<rect: width='3' height='3'/></svg>", "SVG dosyası okunamadı (satır 2): \"rect:\" geçerli bir XML adı değil."},
      {"<svg xmlns='http://www.w3.org/2000/svg' xmlns:b='urn:b' width='10' height='10'>\n<rect b:2q='1'/></svg>",
       "SVG dosyası okunamadı (satır 2): \"b:2q\" geçerli bir XML adı değil."},
      {kRoot + "<?pi:x data?></svg>", "SVG dosyası okunamadı (satır 2): \"pi:x\" geçerli bir işleme yönergesi adı değil."},
      {"<?xMl version='1.0'?>" + kRoot + "</svg>", "SVG dosyası okunamadı (satır 1): \"xMl\" geçerli bir işleme yönergesi"},
      {kRoot + kRect + "</svg>\ntail", "SVG dosyası okunamadı (satır 3): kök öğenin dışında metin var."},
      {"lead" + kRoot + kRect + "</svg>", "SVG dosyası okunamadı (satır 1): kök öğenin dışında metin var."},
      {kRoot + kRect + "</svg>z", "SVG dosyası okunamadı (satır 2): kök öğenin dışında metin var."},
      {kRoot + kRect + "</svg>\n<svg/>",
       "SVG dosyası okunamadı (satır 3): kök öğeden sonra ikinci bir kök öğe var (<svg>)."},
      {"\n<?xml version='1.0'?>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 2): XML bildirimi (<?xml …?>) yalnızca dosyanın en başında olabilir."},
      {"<!-- c --><?xml version='1.0'?>" + kRoot + "</svg>", "SVG dosyası okunamadı (satır 1): XML bildirimi (<?xml"},
      {"<?xml version='1.0'?><?xml version='1.0'?>" + kRoot + "</svg>", "SVG dosyası okunamadı (satır 1): XML bildirimi"},
      {"<?xml encoding='UTF-8'?>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): XML bildirimi bozuk: önce version, sonra encoding ve standalone yazılır."},
      {"<?xml encoding='UTF-8' version='1.0'?>" + kRoot + "</svg>", "SVG dosyası okunamadı (satır 1): XML bildirimi bozuk"},
      {"<?xml version='1 0'?>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): XML bildirimindeki \"version\" değeri geçersiz: \"1 0\"."},
      {"<?xml version='1.0' standalone='maybe'?>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): XML bildirimindeki \"standalone\" değeri geçersiz"},
      {"<?xml version='1.0' encoding='-utf8'?>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): XML bildirimindeki \"encoding\" değeri geçersiz"},
      {kRoot + kRect + "</svg>\n<!DOCTYPE svg>",
       "SVG dosyası okunamadı (satır 3): DOCTYPE yalnızca bir kez ve kök öğeden önce yazılabilir."},
      {"<!DOCTYPE svg>\n<!DOCTYPE svg>\n" + kRoot + "</svg>", "SVG dosyası okunamadı (satır 2): DOCTYPE yalnızca bir kez"},
      {kRoot + "\n<!-- a -- b -->" + kRect + "</svg>", "SVG dosyası okunamadı (satır 3): yorumun içinde \"--\" var."},
      {kRoot + "<!-- a --->" + kRect + "</svg>", "SVG dosyası okunamadı (satır 2): yorumun içinde \"--\" var."},
      {"<!DOCTYPE svg [ garbage ]>\n" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: iç alt kümede beklenmeyen metin var."},
      {"<!DOCTYPE svg [\n<!ATTLIST svg a CDATA #IMPLIED>\n<!ELEMNT svg ANY>\n]>\n" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 3): DOCTYPE bozuk: bilinmeyen bildirim (ELEMENT, ATTLIST, ENTITY veya NOTATION "
       "olmalı)."},
      {"<!DOCTYPE svg [\n\n<!-- a -- b -->]>\n" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 3): DOCTYPE bozuk: yorumun içinde \"--\" var."},
      {"<!DOCTYPE svg [<!ATTLIST svg a CDATA {x}>]>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: tırnak içinde bir değer gerekli."},
      {"<!DOCTYPE svg [<!ELEMENT svg (a|b,c)>]>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: içerik modeli bozuk."},
      {"<!DOCTYPE svg [<!ELEMENT svg (#PCDATA|a)>]>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: adlı karışık içerik \")*\" ile kapanmalı."},
      {"<!DOCTYPE svg [<!ATTLIST svg a NUMBER #IMPLIED>]>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: öznitelik türü geçersiz."},
      {"<!DOCTYPE svg [<!ATTLIST svg a CDATA 'x&y'>]>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: öznitelik varsayılanında bir başvuru başlatmayan \"&\" var."},
      {"<!DOCTYPE svg [<!ATTLIST svg a CDATA #IMPLIEDX>]>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: öznitelik varsayılanı geçersiz."},
      {"<!DOCTYPE svg [<!ENTITY a:b 'x'>]>" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: bildirimin adı geçersiz."},
      {"<!DOCTYPE svg [<!ELEMENT svg " + std::string(100, '(') + "a" + std::string(100, ')') + ">]>" + kRoot +
           "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: içerik modeli çok derin."},
      {"<!DOCTYPE 1svg>\n" + kRoot + "</svg>", "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: kök öğenin adı geçersiz."},
      {"<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN'>\n" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: PUBLIC kimliğinden sonra boşluk ve sistem kimliği gerekli."},
      {"<!DOCTYPE svg PUBLIC '-//W3C//DTD {SVG}//EN' 'x.dtd'>\n" + kRoot + "</svg>",
       "SVG dosyası okunamadı (satır 1): DOCTYPE bozuk: PUBLIC kimliğinde izin verilmeyen bir karakter var."},
      // The reader's own refusals keep their text.
      {kRoot + "<text><![CDATA[ abc </text></svg>", "SVG dosyası okunamadı (satır 2): bozuk CDATA bölümü."},
      {kRoot + "<rect width=3/></svg>", "SVG dosyası okunamadı (satır 2): bozuk öznitelik."},
  };
  // The failing checks are EXPECT, not ASSERT, so one wrong message does not hide the results of
  // the cases after it. Give a new entry only one fault, or put the intended one first:
  // "&#x;&#12a;" expects the report to name "&#x;". The nested content model has 100 opening and
  // 100 closing parentheses so that depth, not a missing bracket, is the reason for refusal.
  for (const auto& c : cases) {
    // Goes through opening a document rather than calling CheckSvgWellFormed directly, so the
    // message is the one that comes out of the whole path. That also lets the last two entries
    // cover the reader's own errors, such as the unterminated CDATA section.
    const std::string message = OpenError(c.Text);
    // A prefix match: only the first c.Message.size() bytes of the result are compared. If the
    // result is shorter or empty, compare uses what there is and reports a difference, so a text
    // that yields no error fails here. An empty Message would match anything, so each entry needs
    // a real one. Sizes are in bytes, and Turkish letters take more than one in UTF-8.
    EXPECT_EQ(message.compare(0, c.Message.size(), c.Message), 0) << message << "\nexpected: " << c.Message;
    // A refusal must leave nothing half opened behind. The same App is looked at after every case,
    // so the count has to be zero each time, not merely unchanged.
    EXPECT_EQ(App.DocumentsCount(), 0) << c.Message;
  }
}

// What XML allows and a check too eager would refuse.
TEST_F(SvgWellFormed, AcceptsWhatXmlAllows) {
  // Near misses of the refused cases. A byte order mark may precede the XML declaration, though a
  // newline may not. "]] >" differs from "]]>" by its space. &#x0000000041; is just 0x41, the
  // letter A, so leading zeros must not count as overflow, and &#9; is a permitted tab while &#1;
  // is not. The attributes a:q, b:q and q may share an element because a and b have different URIs
  // and q has none. The xml: prefix needs no declaration, and xmlns='' is legal although
  // xmlns:a='' is refused.
  const std::string cases[] = {
      "\xEF\xBB\xBF<?xml version='1' encoding='UTF-8' standalone='no'?>\n" + kRoot + kRect + "</svg>",
      "<?xml version=\"1.1\"?><?xml-stylesheet href='a.css'?><!-- before --><!DOCTYPE svg [<!ENTITY w '3'>]>\n<?pi data?>\n" + kRoot +
          "<rect width='&w;' height='3'/></svg>\n<!-- after -->\n<?after?>\n",
      kRoot + "<rect id='a>b &lt;&gt;&amp;&apos;&quot; &#x1F600;&#233;&#9;&#x0000000041;' width='3' height='3'/></svg>",
      kRoot + "<text>a ]] > b ]]&gt; <![CDATA[ & < -- ]]></text><!-- a - b -->" + kRect + "</svg>",
      kRoot + "<rect xml:space='preserve' width='3' height='3' \xC3\xA7" "a\xC2\xB7-.1_='x'/></svg>",
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:a='urn:a' xmlns:b='urn:b' width='10' height='10'>"
      "<rect a:q='1' b:q='2' q='3' width='3' height='3'/><g xmlns:a='urn:b'><rect a:z='1' width='1' height='1'/></g>"
      "<g xmlns='' xmlns:c='urn:c'><c:d/></g></svg>",
      "<svg:svg xmlns:svg='http://www.w3.org/2000/svg' width='10' height='10'><svg:rect width='3' height='3'/>"
      "</svg:svg>",
      "<!DOCTYPE svg SYSTEM 'svg.dtd' [\n  <!ELEMENT svg (rect|(g,title?)+)*>\n  <!ELEMENT g EMPTY>\n"
      "  <!ELEMENT title (#PCDATA|b|i)*>\n  <!ELEMENT t (#PCDATA)>\n  <!ATTLIST svg width CDATA #REQUIRED "
      "v (a|b) 'a&amp;&#38;&#x26;' n NOTATION (p) #FIXED 'p' i ID #IMPLIED>\n  <!ATTLIST g>\n  <!NOTATION n PUBLIC 'p'>\n"
      "  <!NOTATION m SYSTEM 's'>\n  <!---->\n  <?pi x?>\n  <!ENTITY e \"a>b\">\n]>\n" +
          kRoot + kRect + "</svg>",
  };
  // Each text is a complete document in its own right, so the order of the entries does not
  // matter.
  for (const std::string& text : cases) {
    // Created inside the loop, so documents opened by one text cannot affect the next.
    TSimulatedIllustrator app;
    // Opening the text in full demands more than passing the well-formedness check: the reader and
    // the steps after it must also cope with it. For example, width='&w;' has to get through with
    // the entity declared in the DOCTYPE. A refusal arrives as an exception, and the text is
    // printed to identify the case.
    EXPECT_NO_THROW(OpenSvgText(app, text, "")) << text;
  }
}

// A prefix is bound for its element and the elements inside it, not beyond.
TEST_F(SvgWellFormed, ANamespaceDeclarationEndsWithItsElement) {
  // Stops after </g> with the root still open, so both checks below can finish it in their own
  // way. The prefix i is declared on <g> and used on the <rect> inside it.
  const std::string inside = kRoot + "<g xmlns:i='urn:i'><rect i:a='1' width='3' height='3'/></g>";
  // Shows that the binding reaches a child element. Without this, the refusal below could also
  // come from i: not being recognised at all.
  EXPECT_NO_THROW(CheckSvgWellFormed(inside + "</svg>"));
  EXPECT_EQ(OpenError(inside + "\n<rect i:a='1' width='3' height='3'/></svg>"),
            "SVG dosyası okunamadı (satır 3): \"i:\" ön eki hiçbir ad alanına bağlanmamış (xmlns:i tanımı yok).");
}

}  // namespace
}  // namespace lumar::formats
