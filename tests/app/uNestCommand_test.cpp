// "lumar nest" as users run it: the built program on example drawings, its output, its files
// and its exit codes.

#include "app/uExampleFiles.h"
#include "app/uNestCommand.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <QImage>

#include "app/uAppFixtures.h"
#include "illustrator/uScriptText.h"
#include "nesting/uNestModels.h"

namespace lumar {
namespace {

using testing::kExamples;
using testing::ReadFile;

namespace fs = std::filesystem;

// Nest changes into the test's folder before it starts the program, so this path from the build
// must be absolute.
const fs::path kExecutable = LUMAR_EXECUTABLE;
// Splits at line ends without keeping them. "a\nb\n" gives two entries, not three, and an empty
// text gives none.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::stringstream stream(Text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Each test gets a folder of its own, in which the built program runs through the shell. Tests
// look at the exit code, the two captured streams and the files left in the folder.
class NestCommandTest : public ::testing::Test {
 protected:
  NestCommandTest() {
    // The process number keeps test programs running at the same time apart, and the test name
    // separates the tests within one.
    FFolder = fs::temp_directory_path() /
              ("lumar_nest_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers come round again, so a folder may be left from an aborted run; files in it
    // would mislead the checks on what was written.
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  ~NestCommandTest() override { fs::remove_all(FFolder); }

  // A copy of an example drawing in the test's folder.
  fs::path Example(const std::string& Name) {
    // copy_file fails when the target exists, so a test can fetch the same example only once.
    fs::copy_file(kExamples / Name, FFolder / Name);
    return FFolder / Name;
  }

  // Runs "lumar nest Arguments…"; keeps standard output and error.
  int Nest(const std::vector<std::string>& Arguments) {
    // The single quotes hand arguments to the program unchanged, an empty one included, which the
    // shell would otherwise drop. An argument must therefore not contain a single quote itself.
    std::string command = "cd '" + FFolder.string() + "' && '" + kExecutable.string() + "' nest";
    for (const std::string& argument : Arguments) command += " '" + argument + "'";
    // Both files are truncated at each run, so Out and Err hold the latest run only and have to be
    // checked before the next one.
    command += " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    Out = ReadFile(FFolder / "out.txt");
    Err = ReadFile(FFolder / "err.txt");
    // system() returns a wait status, not the exit code. A shell that did not exit normally gives
    // -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path FFolder;
  std::string Out, Err;
};

TEST_F(NestCommandTest, RunsTheJobAndWritesTheDocumentAndThePreview) {
  const fs::path input = Example("gaskets.svg");
  // Kept to show that the input stays as it was and that the written document starts with the same
  // bytes.
  const std::string original = ReadFile(input);
  ASSERT_EQ(Nest({"gaskets.svg", "--width", "350", "--height", "280", "--gap", "3", "--border", "5", "--seconds", "5",
                  "--preview", "gaskets.png"}),
            0)
      << Err;
  EXPECT_EQ(Err, "");
  const std::vector<std::string> lines = Lines(Out);
  ASSERT_GE(lines.size(), 7u) << Out;
  EXPECT_EQ(lines[0], "Illustrator 29.0.0 · simulated bağlı.");
  EXPECT_EQ(lines[1], "gaskets.svg · 13 parça okundu.");
  // Which phases report, and how often, depends on the run, so lines are only tested for being in
  // this set. The quick placement is the one phase that has to come first.
  const std::set<std::string> phases{"Hızlı yerleşim…", "Kontur yerleşimi…", "Hassas tamamlama…",
                                     "Yerel iyileştirme…", "Sonuç doğrulama…"};
  EXPECT_EQ(lines[2], "Tohum: 1");
  std::size_t i = 3;
  EXPECT_EQ(lines[i], "Hızlı yerleşim…");
  while (i < lines.size() && phases.count(lines[i])) ++i;
  // Not on a terminal, the improvement phase reports in plain lines.
  while (i < lines.size() && lines[i].rfind("Yerleşim iyileştiriliyor… ", 0) == 0) ++i;
  // The same as i + 4 <= size: the four closing lines, i to i + 3, must exist before they are
  // indexed. With i at 8 the output needs at least 12 lines.
  ASSERT_LT(i + 4, lines.size() + 1) << Out;
  std::smatch summary;
  // Accepts a point or a comma as the decimal sign, so the test does not depend on the locale it
  // runs under.
  ASSERT_TRUE(std::regex_match(lines[i], summary,
                               std::regex("(\\d+) / 13 parça · Kullanım \\d+[.,]\\d% · \\d+[.,]\\d sn"
                                          "( · iyileştirme: \\d+ daha iyi yerleşim, \\d+ tur, .+)?")))
      << lines[i];
  // Takes the count captured from the summary, so the export has to report exactly as many parts
  // as were placed.
  EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex("Aktarıldı · NESTING_RESULT_\\d{8}_\\d{6}_[0-9A-F]{8} · " +
                                                        summary[1].str() + " parça")))
      << lines[i + 1];
  EXPECT_EQ(lines[i + 2], "Kaydedildi: gaskets.nested.svg");
  EXPECT_EQ(lines[i + 3], "Önizleme: gaskets.png");

  EXPECT_EQ(ReadFile(input), original);
  const std::string written = ReadFile(FFolder / "gaskets.nested.svg");
  // Compares all bytes before the closing tag: the result may only be inserted in front of it, and
  // the drawing itself must come through untouched.
  EXPECT_EQ(written.compare(0, original.rfind("</svg>"), original, 0, original.rfind("</svg>")), 0);
  EXPECT_NE(written.find("inkscape:label=\"LEVHA_1\""), std::string::npos);

  testing::TestApplication();
  const QImage preview(QString::fromStdString((FFolder / "gaskets.png").string()));
  ASSERT_FALSE(preview.isNull());
  EXPECT_EQ(preview.width(), 1600);
  // The sheet is scaled to the width left beside 36 pixels of margin: 1564 for 350 mm. Its 280 mm
  // become 1251.2 pixels, with the margin 1287.2, rounded up to 1288.
  EXPECT_EQ(preview.height(), static_cast<int>(std::ceil(36 + 280 * (1600 - 36.0) / 350)));
  // The navy margin and the sheet, as the window draws them.
  EXPECT_EQ(preview.pixelColor(2, 2), QColor(23, 36, 54));
}

TEST_F(NestCommandTest, WritesBesideTheInputAndOverwritesItOnlyWhenAsked) {
  const fs::path input = Example("inkscape-layers.svg");
  const std::string original = ReadFile(input);
  ASSERT_EQ(Nest({"inkscape-layers.svg", "--width", "300", "--height", "200", "--seconds", "2"}), 0) << Err;
  // Without -o the result goes to a file of its own, and the input keeps its bytes. The second run
  // below relies on this, as it starts from the same drawing.
  EXPECT_EQ(ReadFile(input), original);
  EXPECT_NE(ReadFile(FFolder / "inkscape-layers.nested.svg").find("NESTING_RESULT_"), std::string::npos);
  // Hidden and locked layers are not read; the sublayer is.
  EXPECT_NE(Out.find("inkscape-layers.svg · 7 parça okundu."), std::string::npos) << Out;

  // Naming the input as output is the way to ask for overwriting. This run also writes the options
  // as --name=value, where the first used separate arguments.
  ASSERT_EQ(Nest({"inkscape-layers.svg", "-o", "inkscape-layers.svg", "--width=300", "--height=200", "--seconds=2"}), 0)
      << Err;
  const std::string replaced = ReadFile(input);
  EXPECT_NE(replaced, original);
  // Even when the file is replaced, the drawing in front of the closing tag stays byte for byte
  // the same.
  EXPECT_EQ(replaced.compare(0, original.rfind("</svg>"), original, 0, original.rfind("</svg>")), 0);
}

TEST_F(NestCommandTest, ReadsWhatTheSelectionNamesAndReportsWhatItLeavesOut) {
  Example("letters.svg");
  // The width is written with a decimal comma, which the command line takes as well as a point.
  ASSERT_EQ(Nest({"letters.svg", "--width", "420,5", "--height", "297", "--seconds", "2", "--no-holes"}), 0) << Err;
  // What was left out is the first line of the output, ahead of the connection line that opens a
  // run with nothing to report.
  EXPECT_EQ(Lines(Out).at(0), "Seçilmedi: adsız (desteklenmeyen nesne: TextFrame)");
  ASSERT_EQ(Nest({"letters.svg", "--select", "id=road-2-O,palm-2-A", "--seconds", "1"}), 0) << Err;
  EXPECT_NE(Out.find("letters.svg · 2 parça okundu."), std::string::npos) << Out;
  // "all" reads the text too (the backmost of 18 items), and the bridge refuses it as
  // Illustrator would.
  EXPECT_EQ(Nest({"letters.svg", "--select", "all"}), 1);
  // The whole text is compared, so the message has to stand alone, without the usage that follows
  // a bad argument.
  EXPECT_EQ(Err, "lumar nest: Parca 18 - Desteklenmeyen nesne: TextFrame\n");
}

TEST_F(NestCommandTest, ListsAtMostTenPartsLeftOut) {
  Example("jigsaw.svg");
  ASSERT_EQ(Nest({"jigsaw.svg", "--width", "100", "--height", "100", "--gap", "2", "--border", "2", "--seconds", "2"}), 0)
      << Err;
  const std::vector<std::string> lines = Lines(Out);
  int listed = 0;
  std::size_t more = 0;
  for (const std::string& line : lines) {
    // Matches rows such as "12. piece-2-3 (yerleşmedi)", the numbered lines for parts that did not
    // fit.
    if (std::regex_match(line, std::regex("\\d+\\. piece-\\d-\\d \\(yerleşmedi\\)"))) ++listed;
    std::smatch match;
    // If this closing line is missing, more stays 0 and the comparison at the end fails.
    if (std::regex_match(line, match, std::regex("… ve (\\d+) parça daha yerleşmedi\\."))) more = std::stoul(match[1]);
  }
  std::smatch summary;
  const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& Text) {
    return std::regex_search(Text, std::regex("^\\d+ / 20 parça · Kullanım"));
  });
  ASSERT_NE(line, lines.end()) << Out;
  ASSERT_TRUE(std::regex_search(*line, summary, std::regex("^(\\d+) / 20")));
  // The number placed depends on the search, so the expectation is worked out from the summary: 6
  // placed of 20 would mean 14 left out, 10 listed and 4 in the closing line.
  const std::size_t unplaced = 20 - std::stoul(summary[1]);
  // With ten or fewer left out the list would not be cut short, and the checks below would say
  // nothing about the limit.
  ASSERT_GT(unplaced, 10u);
  EXPECT_EQ(listed, 10);
  EXPECT_EQ(more, unplaced - 10);
}

TEST_F(NestCommandTest, SaysWhichDrawingsItResolvedAndNestsThemAll) {
  Example("drawings.svg");
  ASSERT_EQ(Nest({"drawings.svg", "--seconds", "2", "--no-improve"}), 0) << Err;
  const std::vector<std::string> lines = Lines(Out);
  // Two opening lines and seven notes, so that the range compared below lies within the output.
  ASSERT_GE(lines.size(), 9u) << Out;
  EXPECT_EQ(lines[1], "drawings.svg · 10 parça okundu.");
  const std::string outline = " — kendini kesen veya kendine değen kontur, doldurduğu alana çevrildi.";
  // One line per resolved part, in the order of the parts; the slot and the squares with a
  // corner clicked twice are read as drawn.
  const std::vector<std::string> expected{
      "Düzeltildi: spike-out" + outline,
      "Düzeltildi: overlap-evenodd — bileşik yolun kesişen veya birbirine değen konturları, doldurduğu alana çevrildi.",
      "Düzeltildi: corner-pair — birbirine değen grup üyeleri birleştirildi.",
      "Düzeltildi: figure-eight" + outline,
      "Düzeltildi: circle-through-centre" + outline,
      "Düzeltildi: star-evenodd" + outline,
      "Düzeltildi: star-nonzero" + outline};
  // The seven notes directly follow the count of parts read. Comparing them as one list checks
  // their order as well, and that the other three of the ten drawings get no note among them.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 9), expected);
  EXPECT_NE(Out.find("10 / 10 parça"), std::string::npos) << Out;
}

// Files as other programs write them: in latin1 or UTF-16, with Illustrator's namespace
// entities, with outlines drawn back to their start without Z. Each nests, and the written file
// is UTF-8 that says so.
TEST_F(NestCommandTest, NestsFilesInOtherEncodingsWithEntitiesAndOutlinesClosedWithoutZ) {
  // Two simple shapes shared by several cases, so that what differs between those files is the
  // encoding and the markup around the shapes.
  const std::string parts = "<rect id='a' x='10' y='10' width='40' height='20'/><circle id='b' cx='80' cy='30' r='15'/>";
  // Builds a drawing with one named layer. Its attributes use single quotes, which later tells the
  // copied source text from what the program adds.
  auto file = [&](const std::string& Declaration, const std::string& Name, const std::string& Body) {
    return Declaration + "\n<svg xmlns='http://www.w3.org/2000/svg' "
                         "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' width='120mm' height='60mm' "
                         "viewBox='0 0 120 60'><g inkscape:groupmode='layer' inkscape:label='" +
           Name + "'>" + Body + "</g></svg>\n";
  };
  // Turns UTF-8 into UTF-16 with a byte order mark, low byte first: "Ç", code C7, becomes the
  // bytes C7 00.
  auto utf16_le = [](const std::string& Text) {
    std::string out = "\xFF\xFE";
    for (std::size_t i = 0; i < Text.size();) {
      // The decoder puts the character into code and returns the number of bytes it took, which
      // moves i on; the loop header therefore has no step.
      char32_t code = 0;
      i += DecodeWtf8(Text, i, code);  // the text has only characters of the BMP
      out += static_cast<char>(code & 0xFF);
      out += static_cast<char>(code >> 8);
    }
    return out;
  };
  // Both namespaces are given as entities, so the parser has to expand them before it can tell
  // that the elements are SVG at all.
  const std::string entities =
      "<?xml version='1.0' encoding='utf-8'?>\n<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
      "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd' [\n\t<!ENTITY ns_ai 'http://ns.adobe.com/AdobeIllustrator/10.0/'>\n"
      "\t<!ENTITY ns_svg 'http://www.w3.org/2000/svg'>\n]>\n<svg xmlns:i='&ns_ai;' xmlns='&ns_svg;' width='120mm' "
      "height='60mm' viewBox='0 0 120 60'><g id='Layer_1' i:layer='yes'>" + parts + "</g></svg>\n";
  // The latin1 name is written as raw bytes: in "\xC7izim" the escape ends before the i, which is
  // no hexadecimal digit. The no-z case closes its outlines by returning to the start point, once
  // with absolute and once with relative commands.
  struct {
    const char* File;
    std::string Text;
    std::string Layer;  // the layer's name in the written file ("" : none to look for)
  } const cases[] = {
      {"latin1.svg", file("<?xml version='1.0' encoding='ISO-8859-1'?>", "\xC7izim \xE9", parts), "Çizim é"},
      {"utf16.svg", utf16_le(file("<?xml version='1.0' encoding='UTF-16'?>", "Çizim é", parts)), "Çizim é"},
      {"illustrator.svg", entities, ""},
      {"no-z.svg",
       file("", "parts", "<path id='a' d='M10 10 L50 10 L50 30 L10 30 L10 10'/>"
                         "<path id='b' d='m80 15 c8 0 15 7 15 15 s-7 15 -15 15 s-15 -7 -15 -15 s7 -15 15 -15'/>"),
       "parts"},
  };
  // The temporary stream is closed at the end of its statement, so the file is complete on disk
  // before the program opens it.
  for (const auto& c : cases) {
    { std::ofstream(FFolder / c.File, std::ios::binary) << c.Text; }
    ASSERT_EQ(Nest({c.File, "--width", "300", "--height", "200", "--gap", "2", "--border", "5", "--seconds", "2",
                    "--no-improve"}),
              0)
        << c.File << ": " << Err;
    EXPECT_NE(Out.find("2 / 2 parça"), std::string::npos) << c.File << ": " << Out;
    const std::string name = fs::path(c.File).stem().string() + ".nested.svg";
    const std::string written = ReadFile(FFolder / name);
    // Valid UTF-8 alone is not enough: a declaration still naming the old encoding would make
    // readers decode the file wrongly, so both old names must be gone.
    EXPECT_TRUE(IsValidUtf8(written)) << c.File;
    EXPECT_EQ(written.find("encoding='ISO-8859-1'"), std::string::npos) << c.File;
    EXPECT_EQ(written.find("encoding='UTF-16'"), std::string::npos) << c.File;
    // The single quotes show that this label comes from the source text, now in UTF-8. The label
    // with double quotes checked after it belongs to the added frame.
    if (!c.Layer.empty()) {
      EXPECT_NE(written.find("inkscape:label='" + c.Layer + "'"), std::string::npos) << c.File;
    }
    EXPECT_NE(written.find("inkscape:label=\"LEVHA_1\""), std::string::npos) << c.File;
  }
}

TEST_F(NestCommandTest, BadArgumentsExitWithTwoAndTheUsage) {
  Example("gaskets.svg");
  // Taken from the validator itself, so the case with a border of 600 follows the wording of that
  // message instead of repeating it.
  std::string settings_error;
  try {
    TNestSettings settings = DefaultNestSettings();
    settings.BorderGap = 600;
    ValidateNestSettings(settings);
  } catch (const Exception& error) {
    settings_error = error.what();
  }
  // An empty text here would mean that the validator accepted the border, and the case built on it
  // would expect the wrong thing.
  ASSERT_FALSE(settings_error.empty());
  // Among the cases, 1e999 is refused because it overflows a double, and --no-holes=yes because a
  // switch takes no value. The file plates.dxf does not exist in the folder, so its case also
  // shows that arguments are checked before the input is opened.
  struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } const cases[] = {
      {{}, "Girdi SVG veya DXF dosyası verilmedi."},
      {{"gaskets.svg", "--width"}, "--width için bir değer gerekli."},
      {{"gaskets.svg", "--width", "abc"}, "Levha eni için geçerli bir sayı girin."},
      {{"gaskets.svg", "--height", "12mm"}, "Levha boyu için geçerli bir sayı girin."},
      {{"gaskets.svg", "--seconds=1e999"}, "Süre için geçerli bir sayı girin."},
      {{"gaskets.svg", "--tolerance", ""}, "Düzleştirme toleransı için geçerli bir sayı girin."},
      {{"gaskets.svg", "--border", "600"}, settings_error},
      {{"gaskets.svg", "--bogus"}, "Bilinmeyen seçenek: --bogus"},
      {{"gaskets.svg", "--no-holes=yes"}, "Bilinmeyen seçenek: --no-holes=yes"},
      {{"gaskets.svg", "other.svg"}, "Fazla argüman: other.svg"},
      {{"gaskets.svg", "--select", "everything"}, "Seçim geçersiz: \"everything\" (all, layer=AD veya id=KİMLİK,… olmalı)."},
      {{"gaskets.svg", "-o", ""}, "Çıktı dosyasının adı boş olamaz."},
      {{"plates.dxf", "--join-tolerance", "11"}, "Birleştirme toleransı 0 ile 10 mm arasında olmalı."},
      {{"gaskets.svg", "--copies", "0"}, "--copies için 1 ile 10000 arasında bir tam sayı girin."},
      {{"gaskets.svg", "--rotations", "ring-1=0,90"}, "--rotations için AD=0,180, AD=90,270, AD=0 veya AD=adım girin."},
      {{"gaskets.svg", "--sheets", "1001"}, "--sheets için 1 ile 1000 arasında bir tam sayı veya auto girin."},
      {{"gaskets.svg", "--sheets=some"}, "--sheets için 1 ile 1000 arasında bir tam sayı veya auto girin."},
      {{"gaskets.svg", "--copies=ring-1=2.5"}, "--copies için 1 ile 10000 arasında bir tam sayı girin."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Nest(c.Arguments), 2) << c.Message;
    // The complete error text is fixed: message, blank line, usage. Standard output stays empty,
    // so a script reading it gets nothing by mistake.
    EXPECT_EQ(Err, "lumar nest: " + c.Message + "\n\n" + NestUsage());
    EXPECT_EQ(Out, "");
  }
  EXPECT_FALSE(fs::exists(FFolder / "gaskets.nested.svg"));
  // Help that was asked for is no error: the same usage goes to standard output, with exit code 0.
  EXPECT_EQ(Nest({"--help"}), 0);
  EXPECT_EQ(Out, NestUsage());
}

TEST_F(NestCommandTest, CopiesCountForEveryPartOrByNameAndAnUnknownNameExitsWithTwo) {
  Example("gaskets.svg");
  // The count by name replaces the general one for that part: 12 parts twice and ring-1 four times
  // make 24 + 4 = 28.
  ASSERT_EQ(Nest({"gaskets.svg", "--copies", "2", "--copies", "ring-1=4", "--seconds", "3", "--no-improve"}), 0) << Err;
  EXPECT_NE(Out.find("gaskets.svg · 13 parça okundu.\nAdetlerle 28 parça yerleştirilecek.\n"), std::string::npos) << Out;
  EXPECT_NE(Out.find("28 / 28 parça · Kullanım"), std::string::npos) << Out;
  EXPECT_NE(Out.find(" · 28 parça\nKaydedildi: gaskets.nested.svg"), std::string::npos) << Out;
  // Each copy is a copy of its drawing on the result layer.
  const std::string written = ReadFile(FFolder / "gaskets.nested.svg");
  // The source drawing also has a ring-1, so the search starts at the result layer.
  const std::string layer = written.substr(written.find("NESTING_RESULT_"));
  const std::regex copy_of_ring("id=\"ring-1-k\\d+\"");
  // The distance between the first match and the end iterator is the number of matches, here one
  // for each requested copy.
  EXPECT_EQ(std::distance(std::sregex_iterator(layer.begin(), layer.end(), copy_of_ring), std::sregex_iterator()), 4);

  // Removed so that the last check speaks about the failing run and not about the file of the
  // first one.
  fs::remove(FFolder / "gaskets.nested.svg");
  // An unknown name can only be noticed after the drawing was read. It still counts as a bad
  // argument and exits with 2, but without the usage text.
  EXPECT_EQ(Nest({"gaskets.svg", "--copies", "no-such-part=3"}), 2);
  EXPECT_EQ(Err, "lumar nest: --copies: \"no-such-part\" adlı bir parça okunmadı.\n");
  EXPECT_FALSE(fs::exists(FFolder / "gaskets.nested.svg"));
}

TEST_F(NestCommandTest, SheetsAutoFillsSheetsSideBySideWithALinePerSheet) {
  Example("gaskets.svg");
  // Thirteen parts three times over make 39. They do not fit on one sheet of 300 by 300 mm, which
  // the check for more than one sheet confirms.
  ASSERT_EQ(Nest({"gaskets.svg", "--copies", "3", "--sheets", "auto", "--width", "300", "--height", "300", "--seconds",
                  "5", "--no-improve", "--preview", "sheets.png"}),
            0)
      << Err;
  EXPECT_NE(Out.find("Levha sayısı: otomatik\n"), std::string::npos) << Out;
  std::smatch summary;
  ASSERT_TRUE(std::regex_search(Out, summary, std::regex("39 / 39 parça · (\\d+) levha · Kullanım [\\d.,]+% \\(")))
      << Out;
  // How many sheets are filled depends on the search, so the number is read from the summary and
  // drives both loops below.
  const int sheets = std::stoi(summary[1]);
  EXPECT_GT(sheets, 1);
  int counted = 0;
  for (int k = 1; k <= sheets; ++k) {
    std::smatch line;
    // The line ends on both sides tie the pattern to a whole line, so sheet 1 cannot be found in
    // the line of sheet 11.
    ASSERT_TRUE(std::regex_search(Out, line, std::regex("\nLevha " + std::to_string(k) +
                                                        ": (\\d+) parça · Kullanım [\\d.,]+% · boy [\\d.,]+ mm\n")))
        << k << Out;
    counted += std::stoi(line[1]);
  }
  // The counts per sheet have to add up to all the copies, so none is reported twice or lost
  // between sheets.
  EXPECT_EQ(counted, 39);
  const std::string written = ReadFile(FFolder / "gaskets.nested.svg");
  for (int k = 1; k <= sheets; ++k)
    EXPECT_NE(written.find("inkscape:label=\"LEVHA_" + std::to_string(k) + "\""), std::string::npos) << k;
  // One frame more than the summary names would mean that an empty sheet was written.
  EXPECT_EQ(written.find("inkscape:label=\"LEVHA_" + std::to_string(sheets + 1) + "\""), std::string::npos);

  // A part larger than the sheet is listed with its reason.
  ASSERT_EQ(Nest({"gaskets.svg", "--sheets", "auto", "--width", "60", "--height", "60", "--border", "1", "--gap", "1",
                  "--seconds", "2", "--no-improve"}),
            0)
      << Err;
  EXPECT_TRUE(std::regex_search(Out, std::regex("\n\\d+\\. frame-gasket \\(yerleşmedi\\) — levhadan büyük\n"))) << Out;
}

TEST_F(NestCommandTest, RotationsByNameKeepEachPartToItsRule) {
  Example("gaskets.svg");
  // Rules of their own for the oval and the frame; the audit checks each copy's angle.
  ASSERT_EQ(Nest({"gaskets.svg", "--copies", "2", "--rotations", "oval-1=90,270", "--rotations", "frame-gasket=0",
                  "--seconds", "3", "--iterations", "100", "--threads", "1"}),
            0)
      << Err;
  // Thirteen parts twice over: the rules by name must not cost any part its place.
  EXPECT_NE(Out.find("26 / 26 parça"), std::string::npos) << Out;
  const std::string written = ReadFile(FFolder / "gaskets.nested.svg");
  const std::string layer = written.substr(written.find("NESTING_RESULT_"));
  // Each copy's wrapper carries its turn as a matrix: a quarter turn has a zero first entry.
  const std::regex oval("<g transform=\"matrix\\(([-\\d.e]+) [^\"]*\"[^>]*>\\s*<[^>]*id=\"oval-1-k\\d+\"");
  // Counted along with the loop, because a pattern that matched nothing would skip the check
  // inside it without failing.
  std::ptrdiff_t ovals = 0;
  for (auto it = std::sregex_iterator(layer.begin(), layer.end(), oval); it != std::sregex_iterator(); ++it, ++ovals)
    EXPECT_LT(std::fabs(std::stod((*it)[1])), 1e-9) << (*it)[0];
  // The first matrix entry is the cosine of the turn: 0 at 90 and 270 degrees, but 1 or -1 at 0
  // and 180. Both copies of the oval have to be found and to pass.
  EXPECT_EQ(ovals, 2);

  EXPECT_EQ(Nest({"gaskets.svg", "--rotations", "no-such-part=0"}), 2);
  EXPECT_EQ(Err, "lumar nest: --rotations: \"no-such-part\" adlı bir parça okunmadı.\n");
  // A step of 180 offers only the turns 0 and 180, so neither 90 nor 270 can be reached. This
  // conflict ends with 1, unlike the unknown name above.
  EXPECT_EQ(Nest({"gaskets.svg", "--rotation", "180", "--rotations", "oval-1=90,270"}), 1);
  EXPECT_EQ(Err, "lumar nest: oval-1: \"90° ve 270°\" için dönüş adımı 90 dereceyi tam bölmeli.\n");
}

TEST_F(NestCommandTest, FailuresExitWithOneAndTheirMessage) {
  Example("gaskets.svg");
  {
    std::ofstream(FFolder / "broken.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'>\n"
                                             "<path id='p' d='M0 0 L 5'/></svg>";
    std::ofstream(FFolder / "words.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'>"
                                            "<text>only words</text></svg>";
    // The outline runs from 0 to 8, back to 4 and home along the same line, so it encloses
    // nothing.
    std::ofstream(FFolder / "flat.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'>"
                                           "<path id='flat' d='M0 0 L8 0 L4 0 Z'/></svg>";
  }
  // In the case with a sheet of 20 by 20, a border of 1 leaves 18 mm each way. No gasket fits, so
  // there is nothing to export, and that ends as a failure and not as an empty file.
  struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } const cases[] = {
      {{"missing.svg"}, "SVG dosyası açılamadı: missing.svg"},
      {{"broken.svg"}, "SVG öğesi okunamadı: <path id=\"p\"> (satır 2): geçersiz yol verisi, 9. karakterde."},
      {{"words.svg"}, "Illustrator'da kapali vektorleri secin."},
      // An outline without area is no drawing to resolve: left out of the default selection,
      // and refused when selected.
      {{"flat.svg"}, "Illustrator'da kapali vektorleri secin."},
      {{"flat.svg", "--select", "all"}, "flat — Konturda geriye katlanan kenar var."},
      {{"gaskets.svg", "--select", "layer=Nope"}, "SVG'de bu adda katman yok: Nope"},
      {{"gaskets.svg", "--width", "20", "--height", "20", "--border", "1"}, "Aktarılacak yerleşim yok."},
      {{"gaskets.svg", "-o", "no/such/folder/out.svg", "--width", "400", "--height", "400", "--seconds", "1"},
       "SVG dosyası yazılamadı: no/such/folder/out.svg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Nest(c.Arguments), 1) << c.Message;
    // Compares only the beginning, since some messages continue after the part given here; 12 is
    // the length of "lumar nest: ".
    EXPECT_EQ(Err.compare(0, 12 + c.Message.size(), "lumar nest: " + c.Message), 0) << Err;
    EXPECT_EQ(Err.back(), '\n');
  }
  // Failed jobs leave no output behind, including the one that got as far as writing to a folder
  // that does not exist.
  EXPECT_FALSE(fs::exists(FFolder / "gaskets.nested.svg"));
  EXPECT_FALSE(fs::exists(FFolder / "broken.nested.svg"));
}

TEST_F(NestCommandTest, CarryOpenTakesGroupsWithMarksAndTheirCopiesKeepThem) {
  std::ofstream(FFolder / "marks.svg") << testing::kMarkedDrawing;
  // Without the option the open marks inside the group make the read fail, which shows that the
  // drawing really depends on it.
  EXPECT_EQ(Nest({"marks.svg", "--width", "200", "--height", "100", "--gap", "2", "--border", "2"}), 1);
  EXPECT_EQ(Err, "lumar nest: plate - Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali.\n");
  ASSERT_EQ(Nest({"marks.svg", "--carry-open", "--width", "200", "--height", "100", "--gap", "2", "--border", "2",
                  "--seconds", "1"}),
            0)
      << Err;
  EXPECT_NE(Out.find("2 / 2 parça"), std::string::npos) << Out;
  const std::string written = ReadFile(FFolder / "marks.nested.svg");
  // The source holds the same marks, so only the text from the result layer on can show that the
  // copies carry them.
  const std::string result = written.substr(written.find("NESTING_RESULT_"));
  for (const char* mark : {"id=\"engraving-k", ">A1</text>", "id=\"mark-k"})
    EXPECT_NE(result.find(mark), std::string::npos) << mark;
  EXPECT_NE(NestUsage().find("--carry-open"), std::string::npos);
}

// Files beyond what the job can hold are refused while they are read, in a fraction of the
// time and memory the job would take: a second, not a minute; megabytes, not gigabytes.
TEST_F(NestCommandTest, RefusesTooLargeFilesInSecondsWithBoundedMemory) {
  // Writes Count equal polygons, each with its points on a circle of radius 900 around (1000,
  // 1000), so they span 100 to 1900 and stay within the page.
  auto polygons = [&](const char* Name, int Count, int Points) {
    std::ofstream file(FFolder / Name);
    file << "<svg xmlns='http://www.w3.org/2000/svg' width='2000mm' height='2000mm' viewBox='0 0 2000 2000'>\n";
    for (int k = 0; k < Count; ++k) {
      file << "<polygon points='";
      for (int i = 0; i < Points; ++i) {
        const double a = 6.283185307179586 * i / Points;
        file << 1000 + 900 * std::cos(a) << ',' << 1000 + 900 * std::sin(a) << ' ';
      }
      file << "'/>\n";
    }
    file << "</svg>\n";
  };
  polygons("points.svg", 800, 1000);  // 800,000 points in 800 polygons, about 16 MB
  // One item above the limit of 20000. With 3 points each they come to 60003 points, below the
  // limit for points, so only the limit for items can refuse the file.
  polygons("items.svg", 20001, 3);
  {
    std::ofstream file(FFolder / "bytes.svg");
    // 33 << 20 is 33 MB of blanks against a limit of 32. They sit in a comment, so neither the
    // item nor the point limit comes into play.
    file << "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'><!--" << std::string(33 << 20, ' ')
         << "--></svg>";
  }
  struct {
    const char* File;
    std::string Message;
  } const cases[] = {
      {"points.svg", "SVG dosyası çok büyük: en fazla 200000 yol noktası okunur."},
      {"items.svg", "SVG dosyası çok büyük: en fazla 20000 nesne okunur."},
      {"bytes.svg", "SVG dosyası çok büyük: en fazla 32 MB okunur."},
  };
  for (const auto& c : cases) {
    // The steady clock does not jump when the system time is set, so the measured duration can be
    // trusted.
    const auto start = std::chrono::steady_clock::now();
    const int code = Nest({c.File});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(code, 1) << c.File;
    EXPECT_EQ(Err, "lumar nest: " + c.Message + "\n") << c.File;
    EXPECT_LT(seconds, 5) << c.File;
  }
  // The largest child's peak resident memory (Linux: kilobytes).
  struct rusage usage {};
  // Covers the children this process has waited for, those of earlier tests in the same run
  // included. The bound of 400 MB therefore applies to them too.
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_LT(usage.ru_maxrss, 400 * 1024);
}

// Whatever the memory a job is allowed (the address space, as ulimit -v sets it), it ends
// within a minute and a half: a layout, or exit code 1 and a Turkish sentence. The limits
// below run out in the reader's script, in the bridge's read and on our side.
TEST_F(NestCommandTest, ASqueezedJobEndsInTurkishWhereverMemoryRunsOut) {
  {
    std::ofstream file(FFolder / "dense.svg");
    file << "<svg xmlns='http://www.w3.org/2000/svg' width='2000mm' height='2000mm' viewBox='0 0 2000 2000'>\n";
    // A hundred stars of 1000 points make 100,000, half the limit for points, so the file is
    // accepted and the memory is used by the job itself.
    for (int k = 0; k < 100; ++k) {
      file << "<polygon points='";
      for (int i = 0; i < 1000; ++i) {
        // The radius swings between 70 and 90 while the centres are 180 apart, so neighbours do
        // not overlap. The column is k % 10 and the row k / 10 in whole numbers.
        const double a = 6.283185307179586 * i / 1000, r = 80 + 10 * std::cos(7 * a);
        file << 100 + 180 * (k % 10) + r * std::cos(a) << ',' << 100 + 180 * (k / 10) + r * std::sin(a) << ' ';
      }
      file << "'/>\n";
    }
    file << "</svg>\n";
  }
  // The three sizes let memory run out at different stages of the job. Either ending, a layout or
  // a clean failure, is accepted for each of them.
  for (const int megabytes : {150, 250, 350}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    // ulimit counts in kilobytes, so 150 becomes 153600. It is set in the shell that system()
    // starts, which passes it to the program and leaves the test process unlimited.
    const std::string command = "cd '" + FFolder.string() + "' && ulimit -v " + std::to_string(megabytes << 10) +
                                " && timeout 90 '" + kExecutable.string() +
                                "' nest dense.svg --no-improve --seconds 3 --width 2000 --height 2000 --gap 1"
                                " --border 1 >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    const std::string err = ReadFile(FFolder / "err.txt");
    // The shell reports a crash as a code above 128, and timeout reports a job it had to stop as
    // 124, so both fail here.
    EXPECT_TRUE(code == 0 || code == 1) << code << " " << err;
    if (code == 1) {
      EXPECT_EQ(err.rfind("lumar nest: ", 0), 0u) << err;
      // Words that give away a raw C++ error, such as the text of std::bad_alloc, in place of a
      // message written for the user.
      for (const char* english : {"alloc", "error", "terminate", "std::"})
        EXPECT_EQ(err.find(english), std::string::npos) << err;
    }
  }
}

// DXF files that cannot be nested end with exit code 1 and their own Turkish message, and
// nothing is written.
TEST_F(NestCommandTest, BadDxfFilesExitWithOneAndTheirMessage) {
  // DXF is read in pairs of lines, a group code and then its value. This is the smallest complete
  // drawing used here: one circle at the origin with radius 5.
  const std::string circle = "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n";
  // Block B contains an insert of B, so expanding it without a check for cycles would not end.
  const std::string self_insert =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n"
      "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
  // In the cut case the last five characters, the line break and "EOF" with its own, are taken
  // off, which leaves a group code 0 without a value. The huge case has a coordinate of 1e300,
  // which a double can hold but the reader refuses.
  struct {
    const char* File;
    std::string Text;
    std::string Message;
  } const cases[] = {
      {"words.dxf", "just words\n", "Dosya bir DXF çizimi değil."},
      {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 21), "İkili (binary) DXF okunmuyor"},
      {"cut.dxf", circle.substr(0, circle.size() - 5), "DXF dosyası eksik"},
      {"huge.dxf", "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1e300\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n",
       "DXF öğesi CIRCLE #1 (katman 0) okunmuyor: koordinatları çok büyük"},
      {"loop.dxf", self_insert, "DXF bloğu kendini ekliyor: B."},
      {"empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", "DXF dosyasında kapalı şekil yok."},
  };
  for (const auto& c : cases) {
    // Binary mode writes the bytes as given, so line ends and control characters reach the reader
    // unchanged.
    std::ofstream(FFolder / c.File, std::ios::binary) << c.Text;
    EXPECT_EQ(Nest({c.File}), 1) << c.File;
    EXPECT_EQ(Err.compare(0, 12 + c.Message.size(), "lumar nest: " + c.Message), 0) << c.File << ": " << Err;
    // Cuts the four characters of ".dxf" from the name to get the path a successful run would have
    // written.
    EXPECT_FALSE(fs::exists(FFolder / (std::string(c.File).substr(0, std::strlen(c.File) - 4) + ".nested.dxf")));
  }
  // A drawing without units is taken as millimetres, and the command says so.
  std::ofstream(FFolder / "circle.dxf", std::ios::binary) << circle;
  // The circle drawing used for the cut case nests when it is complete, so that failure came from
  // the missing end and not from the content.
  EXPECT_EQ(Nest({"circle.dxf", "--width", "100", "--height", "100", "--seconds", "1", "--no-improve"}), 0) << Err;
  EXPECT_NE(Out.find("DXF biriminde ($INSUNITS) bilgi yok; milimetre kabul edildi."), std::string::npos) << Out;
  EXPECT_TRUE(fs::exists(FFolder / "circle.nested.dxf"));
  // Only the code and the message are checked here, because the result file from the run before is
  // still in the folder.
  EXPECT_EQ(Nest({"circle.dxf", "--select", "id=a"}), 1);
  EXPECT_NE(Err.find("DXF dosyalarında kimlikle seçim yok"), std::string::npos) << Err;
}

// Only the last extension is replaced, whatever its case, and the result gets it in lower case. A
// name with another extension keeps it and has ".nested.svg" added.
TEST(NestCommandPaths, PutsTheResultBesideTheInput) {
  struct {
    const char* Input;
    const char* Output;
  } const cases[] = {
      {"parts.svg", "parts.nested.svg"},
      {"dir/parts.SVG", "dir/parts.nested.svg"},
      {"parts.nested.svg", "parts.nested.nested.svg"},
      {"drawing.ai", "drawing.ai.nested.svg"},
      {"dir/plates.DXF", "dir/plates.nested.dxf"},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultNestedPath(c.Input), c.Output) << c.Input;
  EXPECT_TRUE(IsSvgPath("a.svg"));
  EXPECT_TRUE(IsSvgPath("dir/A.Svg"));
  // A name that consists of the extension alone is no drawing, and neither is a word without a
  // dot. That leaves plain words such as "nest" free to be something other than a file name.
  EXPECT_FALSE(IsSvgPath(".svg"));
  EXPECT_FALSE(IsSvgPath("svg"));
  EXPECT_FALSE(IsSvgPath("nest"));
  EXPECT_FALSE(IsSvgPath("a.svgz"));
  EXPECT_TRUE(IsDxfPath("a.Dxf"));
  EXPECT_FALSE(IsDxfPath("a.svg"));
}

}  // namespace
}  // namespace lumar
