// The window on an SVG file: the simulated Illustrator holds the document, and every
// successful export also saves it beside the file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/uExampleFiles.h"
#include "app/uAppFixtures.h"
#include "app/uLumarMain.h"
#include "app/uNestCommand.h"

namespace lumar {
namespace {

using testing::kExamples;
using testing::ReadFile;

namespace fs = std::filesystem;

// Drives the real window by mouse clicks on a copy of an example drawing in a temporary folder, so
// that saved files land there and the examples stay untouched. A test calls Open first, fills in
// the fields, then connects, reads, nests and exports in that order, and checks the status line
// and the saved file.
class SvgWindowTest : public ::testing::Test {
 protected:
  SvgWindowTest() {
    testing::TestApplication();
    FFolder = fs::temp_directory_path() / ("lumar_svg_window_" + std::to_string(::getpid()));
    // The name holds only the process id, so the folder is cleared in case an earlier process with
    // the same id left one.
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    fs::copy_file(kExamples / "brackets.svg", FFolder / "brackets.svg");
  }
  ~SvgWindowTest() override {
    // The window goes first, while the folder, the machine and the warning list its callbacks use
    // still exist.
    Window.reset();
    fs::remove_all(FFolder);
  }

  // The file must already be in FFolder. A failed ASSERT here or in ClickAndWait leaves only the
  // helper, and the test itself runs on.
  void Open(const std::string& File = "brackets.svg") {
    const auto after_export = OpenDrawingForWindow((FFolder / File).string(), Machine.App);
    Window = std::make_unique<TLumarMain>(QLocale::c());
    // Collects warnings so that tests can compare them.
    Window->ShowWarning = [this](const QString& Text) { Warnings.push_back(Text.toStdString()); };
    Window->AfterExport = after_export;
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }

  // The work may outlast the click, so this waits until Busy() turns false. Any recorded warning
  // counts as a failure, so a step expected to warn has to click by itself.
  void ClickAndWait(QPushButton* Button) {
    QTest::mouseClick(Button, Qt::LeftButton);
    ASSERT_TRUE(testing::WaitUntil([&] { return !Window->Busy(); }));
    ASSERT_TRUE(Warnings.empty()) << Warnings.front();
  }

  std::string Status() const { return Window->FStatus->text().toStdString(); }

  // Declared before Window and therefore destroyed after it.
  testing::TSimulatedMachine Machine;
  std::unique_ptr<TLumarMain> Window;
  std::vector<std::string> Warnings;
  fs::path FFolder;
};

TEST_F(SvgWindowTest, EveryExportSavesTheDocumentBesideItsFile) {
  Open();
  Window->FWidth->setText("420");
  Window->FHeight->setText("300");
  Window->FSeconds->setText("2");
  ClickAndWait(Window->FConnect);
  ClickAndWait(Window->FRead);
  EXPECT_EQ(Window->Parts().size(), 14u);
  ClickAndWait(Window->FNest);
  ClickAndWait(Window->FExport);

  const fs::path saved = FFolder / "brackets.nested.svg";
  const std::string status = Status();
  const std::string prefix = "Aktarıldı · NESTING_RESULT_";
  const std::string suffix = " parça · Kaydedildi: " + saved.string();
  ASSERT_EQ(status.compare(0, prefix.size(), prefix), 0) << status;
  // Keeps the subtraction in the next check from wrapping when the status is too short.
  ASSERT_GT(status.size(), suffix.size());
  EXPECT_EQ(status.substr(status.size() - suffix.size()), suffix) << status;
  // Offsets count UTF-8 bytes: the text before the name is 12 characters but 15 bytes. The 39
  // bytes taken are the 15 of "NESTING_RESULT_" and 24 more.
  const std::string layer = status.substr(std::string("Aktarıldı · ").size(), 39);
  std::string text = ReadFile(saved);
  EXPECT_NE(text.find("inkscape:label=\"" + layer + "\""), std::string::npos) << layer;

  // A second export adds a second layer, and the file holds both.
  ClickAndWait(Window->FExport);
  const std::string second = Status().substr(std::string("Aktarıldı · ").size(), 39);
  EXPECT_NE(second, layer);
  text = ReadFile(saved);
  EXPECT_NE(text.find("inkscape:label=\"" + layer + "\""), std::string::npos);
  EXPECT_NE(text.find("inkscape:label=\"" + second + "\""), std::string::npos);
  // The source drawing must stay byte for byte as it was.
  EXPECT_EQ(ReadFile(FFolder / "brackets.svg"), ReadFile(kExamples / "brackets.svg"));

  // A save that fails says so in the status line; the export itself stands.
  fs::remove(saved);
  // A folder with something in it now stands at the target path, so no file can be written there.
  // The saved file had to be removed first, or the folder could not be created. ClickAndWait also
  // proves that the failure raises no warning.
  fs::create_directories(saved / "blocking");
  ClickAndWait(Window->FExport);
  EXPECT_NE(Status().find(" · SVG dosyası yazılamadı: " + saved.string()), std::string::npos) << Status();
}

TEST_F(SvgWindowTest, ADxfDrawingIsNestedAndSavedBesideItsFile) {
  // Copied before Open, since the fixture only provides the SVG.
  fs::copy_file(kExamples / "dxf" / "gaskets.dxf", FFolder / "gaskets.dxf");
  Open("gaskets.dxf");
  Window->FWidth->setText("400");
  Window->FHeight->setText("300");
  Window->FSeconds->setText("1");
  ClickAndWait(Window->FConnect);
  ClickAndWait(Window->FRead);
  EXPECT_EQ(Window->Parts().size(), 6u);
  ClickAndWait(Window->FNest);
  ClickAndWait(Window->FExport);
  const fs::path saved = FFolder / "gaskets.nested.dxf";
  const std::string status = Status();
  EXPECT_EQ(status.substr(status.size() - saved.string().size()), saved.string()) << status;
  const std::string text = ReadFile(saved);
  const std::string layer = status.substr(std::string("Aktarıldı · ").size(), 39);
  // DXF keeps each value on a line of its own, so the name must fill a whole line.
  EXPECT_NE(text.find("\n" + layer + "\n"), std::string::npos) << layer;
  EXPECT_EQ(ReadFile(FFolder / "gaskets.dxf"), ReadFile(kExamples / "dxf" / "gaskets.dxf"));
}

// "Açık yolları ve metinleri parçayla taşı": off, a group with marks is refused; on, it is
// read from its closed members and its copy keeps the marks.
TEST_F(SvgWindowTest, CarryOptionReadsGroupsWithMarksAndTheirCopiesKeepThem) {
  // The temporary stream closes at the end of this statement, so the file is complete before Open
  // reads it.
  std::ofstream(FFolder / "marks.svg") << testing::kMarkedDrawing;
  Open("marks.svg");
  EXPECT_EQ(Window->FCarryOpen->text().toStdString(), "Açık yolları ve metinleri parçayla taşı");
  EXPECT_FALSE(Window->FCarryOpen->isChecked());
  Window->FWidth->setText("200");
  Window->FHeight->setText("100");
  Window->FGap->setText("2");
  Window->FBorder->setText("2");
  Window->FSeconds->setText("1");
  ClickAndWait(Window->FConnect);
  // Not ClickAndWait, because this read is meant to warn.
  QTest::mouseClick(Window->FRead, Qt::LeftButton);
  ASSERT_TRUE(testing::WaitUntil([&] { return !Window->Busy(); }));
  EXPECT_EQ(Warnings, std::vector<std::string>{"plate - Yol kapali olmali ve kilavuz ya da kirpma yolu olmamali."});
  // A warning left in the list would fail the next ClickAndWait.
  Warnings.clear();

  Window->FCarryOpen->setChecked(true);
  ClickAndWait(Window->FRead);
  ASSERT_EQ(Window->Parts().size(), 2u);
  ClickAndWait(Window->FNest);
  ClickAndWait(Window->FExport);
  const std::string saved = ReadFile(FFolder / "marks.nested.svg");
  // Cut at the result layer's name, so that marks in the drawing ahead of it do not count.
  const std::string result = saved.substr(saved.find("NESTING_RESULT_"));
  EXPECT_NE(result.find(">A1</text>"), std::string::npos);
  EXPECT_NE(result.find("id=\"mark-k"), std::string::npos);
}

}  // namespace
}  // namespace lumar
