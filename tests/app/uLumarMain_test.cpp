/*
 * Drives the main window with simulated clicks and keys against a simulated Illustrator and checks
 * what the user would see: enabled controls, status line, part list, summary and preview. A
 * fixture owns the simulated machine, the window and the warnings it raised; its helpers click a
 * button, compare the enabled controls while the request is outstanding and wait for the reply.
 * Work runs in the order connect, read, nest, export, and tests stop at the stage they study or
 * disturb it with a bad value, a cancel or a close.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/uAppFixtures.h"
#include "session/uEnablingStates.h"
#include "app/uLumarMain.h"
#include "nesting/uNestAudit.h"

namespace lumar {
namespace {

using testing::DocumentScript;
using testing::ShowcaseBody;
using testing::TestApplication;
using testing::WaitUntil;

std::string Str(const QString& Text) { return Text.toStdString(); }

using namespace testing;  // the enabling states

// Which controls are enabled, read from the widgets.
TLumarEnabling Enabling(const TLumarMain& W) {
  // The nine setting widgets fold into one flag, so a single disabled box makes it false. Against
  // an expected true this catches any box left disabled.
  bool settings = true;
  for (QWidget* box : std::initializer_list<QWidget*>{W.FWidth, W.FHeight, W.FGap, W.FBorder, W.FRotation, W.FSeconds,
                                                       W.FHoles, W.FImprove, W.FCarryOpen})
    settings = settings && box->isEnabled();
  // The result is filled by position, and all the values are bool, so two swapped entries would
  // still compile. Keep this order in step with the fields of TLumarEnabling.
  return {W.FScan->isEnabled(),  W.FVersions->isEnabled(), W.FLaunch->isEnabled(),
          W.FConnect->isEnabled(), W.FRead->isEnabled(),   W.FNest->isEnabled(),
          W.FExport->isEnabled(),  W.FCancel->isEnabled(), settings};
}

// Holds one simulated machine and at most one window per test. Tests choose the document and the
// locale themselves, which is why the window is made in Open and not in the constructor.
class WindowTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget exists. Window is still null here, so
  // creating it in Open comes late enough.
  WindowTest() { TestApplication(); }
  // Members are destroyed in reverse order, which would end Warnings before Window. Resetting the
  // window here keeps its ShowWarning callback from outliving the vector it writes to.
  ~WindowTest() override { Window.reset(); }

  // Makes the window, redirects its warnings into the vector and waits until it is on screen. A
  // failed ASSERT in a helper like this leaves only the helper; the test body still goes on.
  void Open(const QLocale& Locale = QLocale::c()) {
    Window = std::make_unique<TLumarMain>(Locale);
    // Set before any click, so a warning is recorded as text that tests can compare.
    Window->ShowWarning = [this](const QString& Text) { Warnings.push_back(Str(Text)); };
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }

  // The script must answer with something other than "0"; that answer counts as a document that
  // was not set up.
  void OpenDocument(const std::string& Body) { ASSERT_NE(Machine.App->DoJavaScript(DocumentScript(Body)), "0"); }

  std::string Status() const { return Str(Window->FStatus->text()); }
  std::string Summary() const { return Str(Window->FSummary->text()); }
  std::string Item(int Row) const { return Str(Window->FList->item(Row)->text()); }

  // Sends a real mouse event to the middle of the button instead of calling its slot, so a
  // disabled button ignores it just as it would for a user.
  void Click(QPushButton* Button) { QTest::mouseClick(Button, Qt::LeftButton); }
  // Clicks, checks the state while the request is outstanding, and waits for its reply.
  void ClickAndWait(QPushButton* Button, const TLumarEnabling& WhileBusy) {
    Click(Button);
    EXPECT_TRUE(Window->Busy());
    // These are EXPECT and not ASSERT, so that after a mismatch the helper still waits for the job
    // and the next step does not start on a busy window.
    EXPECT_EQ(Enabling(*Window), WhileBusy);
    EXPECT_EQ(Status(), "İşlem sürüyor…");
    ASSERT_TRUE(WaitUntil([&] { return !Window->Busy(); }));
  }

  // Brings the window to a finished layout with no warning raised. The expected states differ by
  // step: connecting cannot be cancelled, while reading and nesting can.
  void ConnectReadNest() {
    // The boxes are filled before nesting because a later change to a setting drops the layout.
    Window->FWidth->setText(QString::number(testing::kShowcaseSheetWidth));
    Window->FHeight->setText(QString::number(testing::kShowcaseSheetHeight));
    Window->FSeconds->setText("5");
    ClickAndWait(Window->FConnect, kBusyFixed);
    ClickAndWait(Window->FRead, kBusyCancellable);
    ClickAndWait(Window->FNest, kBusyCancellable);
    ASSERT_EQ(Warnings, std::vector<std::string>{});
  }

  // Declared before Window, so it is built earlier and destroyed later than the window that talks
  // to it.
  testing::TSimulatedMachine Machine;
  std::unique_ptr<TLumarMain> Window;
  std::vector<std::string> Warnings;
};

TEST_F(WindowTest, StartsWithItsControlsInPlace) {
  Open();
  EXPECT_EQ(Str(Window->windowTitle()), "Lumar");
  EXPECT_EQ(Window->size(), QSize(940, 635));
  EXPECT_EQ(Window->minimumSize(), QSize(920, 455));
  EXPECT_EQ(Window->font().pixelSize(), 13);
  // The areas tile the window without gaps: 187 of header, 394 of middle and 54 of footer make 635
  // in height, and 255 of sidebar plus 685 of preview make 940 in width.
  EXPECT_EQ(Window->Header->geometry(), QRect(0, 0, 940, 187));
  EXPECT_EQ(Window->Footer->geometry(), QRect(0, 581, 940, 54));
  EXPECT_EQ(Window->Sidebar->geometry(), QRect(0, 187, 255, 394));
  EXPECT_EQ(Window->FPreview->geometry(), QRect(255, 187, 685, 394));
  EXPECT_EQ(Window->FVersions->geometry(), QRect(14, 40, 360, 25));
  EXPECT_EQ(Window->FCancel->geometry(), QRect(517, 149, 94, 29));
  EXPECT_EQ(Window->HeaderTitle->pos(), QPoint(14, 11));
  EXPECT_EQ(Str(Window->HeaderTitle->text()), "Lumar  |  Illustrator yerleşim");
  EXPECT_TRUE(Window->HeaderTitle->font().bold());
  EXPECT_TRUE(Window->FHoles->isChecked());
  EXPECT_FALSE(Window->FLaunch->isChecked());
  EXPECT_EQ(Str(Window->FLaunch->text()), "Gerekirse Illustrator’u başlat");

  // One entry for the automatic choice plus one for each registered installation, here 1 + 1. The
  // status line below counts the registrations only, hence "1".
  ASSERT_EQ(Window->FVersions->count(), 2);
  EXPECT_EQ(Window->FVersions->currentIndex(), 0);
  EXPECT_EQ(Str(Window->FVersions->itemText(0)), "Otomatik (açık oturuma öncelik ver)");
  EXPECT_EQ(Str(Window->FVersions->itemText(1)), "Illustrator 29  (Illustrator.Application.Simulated)");
  EXPECT_EQ(Status(), "1 Illustrator kaydı bulundu.");
  EXPECT_EQ(Enabling(*Window), kIdleDisconnected);
  // Each setting under its caption, at its place, showing its default; what is typed reaches
  // the session.
  struct TBox {
    QLabel* Label;
    QLineEdit* Edit;
    const char* Caption;
    int Left;
    const char* Text;
  };
  // The loop index is cast to TSettingBox, so the rows must stand in the order of that
  // enumeration, one per setting. Boxes are 105 wide and start 114 apart, which leaves 9 between
  // them (14 + 105 = 119, next at 128); the rotation box starts 127 after the border box, which
  // sets the last two apart.
  const TBox boxes[] = {{Window->WidthLabel, Window->FWidth, "Levha eni (mm)", 14, "1000"},
                        {Window->HeightLabel, Window->FHeight, "Levha boyu (mm)", 128, "2000"},
                        {Window->GapLabel, Window->FGap, "Parça aralığı (mm)", 242, "9"},
                        {Window->BorderLabel, Window->FBorder, "Kenar boşluğu (mm)", 356, "9"},
                        {Window->RotationLabel, Window->FRotation, "Dönüş adımı (°)", 483, "90"},
                        {Window->SecondsLabel, Window->FSeconds, "Süre (sn)", 597, "30"}};
  for (int box = 0; box < kSettingBoxCount; ++box) {
    const TBox& b = boxes[box];
    SCOPED_TRACE(b.Caption);
    EXPECT_EQ(Str(b.Label->text()), b.Caption);
    EXPECT_EQ(b.Label->pos(), QPoint(b.Left, 92));
    EXPECT_EQ(b.Label->buddy(), b.Edit);
    EXPECT_EQ(b.Edit->geometry(), QRect(b.Left, 112, 105, 25));
    EXPECT_EQ(Str(b.Edit->text()), b.Text);
    // Done after the default was checked, since it overwrites it. setText emits textChanged but
    // not textEdited, so the session has to follow changes made by code too.
    b.Edit->setText(QStringLiteral("7"));
    EXPECT_EQ(Window->Session().SettingText(TSettingBox(box)), "7");
  }
}

TEST_F(WindowTest, WithoutInstallationsConnectStaysDisabled) {
  // A second simulated environment, made while the fixture's own is still alive. The window
  // finding no installation shows that it consults this newer one.
  hostsim::TSimulatedEnvironment empty_machine;
  TLumarMain window;  // after the machine it uses, so that it goes first
  window.show();
  // Without an installation even the automatic entry is missing, so the list is empty rather than
  // one long.
  EXPECT_EQ(window.FVersions->count(), 0);
  EXPECT_EQ(Str(window.FStatus->text()), "Kayıtlı Illustrator COM kurulumu bulunamadı.");
  EXPECT_FALSE(window.FConnect->isEnabled());
  // The click lands on a disabled button, so no request starts and Busy stays false.
  Click(window.FConnect);
  EXPECT_FALSE(window.Busy());
}

TEST_F(WindowTest, EnablingFollowsEachEventOfTheJob) {
  OpenDocument(ShowcaseBody());
  Open();
  EXPECT_EQ(Enabling(*Window), kIdleDisconnected);

  ClickAndWait(Window->FConnect, kBusyFixed);
  EXPECT_EQ(Status(), "Illustrator 29.0.0 · simulated bağlı.");
  EXPECT_TRUE(Window->Connected());
  EXPECT_EQ(Enabling(*Window), kConnected);

  ClickAndWait(Window->FRead, kBusyCancellable);
  // As many rows as parts: none of the showcase parts needed resolving, which would have added
  // rows after them.
  ASSERT_EQ(Window->FList->count(), 12);
  EXPECT_EQ(Item(0), "1. " + Window->Parts()[0].Name);
  EXPECT_NE(Status().find(" · 12 parça okundu."), std::string::npos) << Status();
  EXPECT_EQ(Enabling(*Window), kWithParts);

  Window->FSeconds->setText("5");
  ClickAndWait(Window->FNest, kBusyCancellable);
  EXPECT_EQ(Status(), "Yerleşim hazır.");
  EXPECT_EQ(Enabling(*Window), kWithLayout);

  // Typing and taking it back leaves the value as it was and still drops the layout.
  Window->FGap->setFocus();
  // End puts the cursor behind the text, so the box goes from "9" to "90" and back to "9". The
  // layout is dropped by the act of editing, not by comparing the old and new values.
  QTest::keyClick(Window->FGap, Qt::Key_End);
  QTest::keyClicks(Window->FGap, "0");
  QTest::keyClick(Window->FGap, Qt::Key_Backspace);
  EXPECT_EQ(Str(Window->FGap->text()), "9");
  // A TotalCount of zero is how the window reports that it holds no layout.
  EXPECT_EQ(Window->Layout().TotalCount, 0);
  EXPECT_EQ(Summary(), "");
  EXPECT_EQ(Enabling(*Window), kWithParts);

  // The edit above dropped the layout, and an export needs one, so the nest runs again first.
  ClickAndWait(Window->FNest, kBusyCancellable);
  ClickAndWait(Window->FExport, kBusyFixed);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // rest of the layer name changes from run to run.
  EXPECT_EQ(Status().rfind("Aktarıldı · NESTING_RESULT_", 0), 0u) << Status();
  EXPECT_EQ(Enabling(*Window), kWithLayout);

  // A cancel pressed during a read: the cancel button turns off, the read fails, no parts.
  Click(Window->FRead);
  // Pressed straight after the read, with no waiting between the clicks, so the request is still
  // outstanding when the cancel arrives.
  Click(Window->FCancel);
  EXPECT_TRUE(Window->Busy());
  EXPECT_FALSE(Window->CanCancel());
  EXPECT_EQ(Enabling(*Window), kBusyFixed);
  EXPECT_EQ(Status(), "İptal bekleniyor…");
  ASSERT_TRUE(WaitUntil([&] { return !Window->Busy(); }));
  EXPECT_EQ(Warnings, std::vector<std::string>{"İşlem iptal edildi."});
  EXPECT_EQ(Status(), "İşlem iptal edildi.");
  // The window falls back to the connected state and not to the one with parts: the cancelled read
  // also removed the parts of the earlier, successful one.
  EXPECT_EQ(Enabling(*Window), kConnected);
  EXPECT_EQ(Window->FList->count(), 0);
}

// The rules of reading the boxes are the session's; here the view shows their outcome.
TEST_F(WindowTest, ABadSettingShowsInTheStatusLineAndSubmitsNothing) {
  OpenDocument("rect('Kare', 0, 0, 50, 50);");
  Open();
  ClickAndWait(Window->FConnect, kBusyFixed);
  ClickAndWait(Window->FRead, kBusyCancellable);
  // A number followed by its unit is refused as a whole; the leading 2000 is not taken on its own.
  Window->FHeight->setText("2000 mm");
  Click(Window->FNest);
  EXPECT_EQ(Status(), "Levha boyu için geçerli bir sayı girin.");
  EXPECT_FALSE(Window->Busy());
  EXPECT_EQ(Enabling(*Window), kWithParts);
  // Nothing was submitted, so no reply turns up later.
  QTest::qWait(200);
  EXPECT_EQ(Status(), "Levha boyu için geçerli bir sayı girin.");
  EXPECT_EQ(Window->Layout().TotalCount, 0);
  // A refused setting is told in the status line alone, unlike a failed job, which also raises a
  // warning.
  EXPECT_TRUE(Warnings.empty());
}

// One number as typed and the locale that reads it. A negative Expected can mark a refusal because
// no valid case expects a value below zero.
struct TLocaleCase {
  QLocale::Language Language;
  QLocale::Territory Territory;
  const char* Text;
  double Expected;  // < 0: refused
};

// The window reads numbers with its locale's decimal separator.
TEST_F(WindowTest, NumbersFollowTheUserDecimalSeparator) {
  // In Turkish the point groups thousands, so "12.5" must be refused; dropping the point would
  // silently turn a gap of 12.5 into 125. The English cases mirror this with the comma.
  const TLocaleCase cases[] = {
      {QLocale::Turkish, QLocale::Turkey, "12,5", 12.5},
      {QLocale::Turkish, QLocale::Turkey, "12.5", -1},
      {QLocale::English, QLocale::UnitedStates, "12.5", 12.5},
      {QLocale::English, QLocale::UnitedStates, "12,5", -1},
  };
  for (const TLocaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " in " + Str(QLocale(c.Language, c.Territory).name()));
    // Each case needs a window of its own because the locale is given at construction. It is not
    // shown, as ReadSettings works from the boxes alone.
    TLumarMain window{QLocale(c.Language, c.Territory)};
    window.FGap->setText(QString::fromUtf8(c.Text));
    if (c.Expected >= 0) {
      // 12.5 has an exact binary form, so the two doubles can be compared without a tolerance.
      EXPECT_EQ(window.ReadSettings().Clearance, c.Expected);
    } else {
      EXPECT_THROW(
          {
            try {
              // The inner try looks at the message and throws again, so that EXPECT_THROW outside
              // still sees the exception and checks its type.
              window.ReadSettings();
            } catch (const EConvertError& error) {
              EXPECT_STREQ(error.what(), "Parça aralığı için geçerli bir sayı girin.");
              throw;
            }
          },
          EConvertError);
    }
  }
}

TEST_F(WindowTest, UnplacedPartsAreMarkedAndSummarised) {
  OpenDocument(ShowcaseBody());
  // Opened in Turkish so that the summary writes a decimal comma, as the pattern further down
  // demands.
  Open(QLocale(QLocale::Turkish, QLocale::Turkey));
  ConnectReadNest();
  const TNestResult& layout = Window->Layout();
  ASSERT_EQ(layout.TotalCount, 12);
  // With everything placed, the marks checked below would not appear and the test would prove
  // little.
  ASSERT_FALSE(layout.Unplaced.empty());
  EXPECT_EQ(layout.Placements.size() + layout.Unplaced.size(), 12u);

  for (int row = 0; row < 12; ++row) {
    // Unplaced holds part indices, and the first rows of the list follow the parts, so the row
    // number can be looked up directly.
    const bool unplaced = std::find(layout.Unplaced.begin(), layout.Unplaced.end(), row) != layout.Unplaced.end();
    // The long strip fits the default sheet in no turn, and its row says why it stayed out.
    const bool too_large = Window->Parts()[row].Name == "Uzun şerit";
    EXPECT_EQ(Item(row), std::to_string(row + 1) + ". " + Window->Parts()[row].Name + (unplaced ? " (yerleşmedi)" : "") +
                             (too_large ? " — levhadan büyük" : ""));
  }
  bool strip_unplaced = false;
  // Guards the row texts above: the strip must really be among the unplaced parts and not merely
  // carry the reason.
  for (std::int32_t index : layout.Unplaced) strip_unplaced |= Window->Parts()[index].Name == "Uzun şerit";
  EXPECT_TRUE(strip_unplaced);

  // Matches a text such as "11 / 12 parça · Kullanım 61,4% · 5,0 sn", with or without the
  // improvement part at the end. The captured first number is compared with the placements.
  const QRegularExpression summary(
      QStringLiteral("^(\\d+) / 12 parça · Kullanım \\d+,\\d% · \\d+,\\d sn( · iyileştirme: .+)?$"));
  const QRegularExpressionMatch match = summary.match(Window->FSummary->text());
  ASSERT_TRUE(match.hasMatch()) << Summary();
  EXPECT_EQ(match.captured(1).toInt(), static_cast<int>(layout.Placements.size()));

  // The preview draws the layout; typing in a box drops it with the marks and the summary.
  const QColor part_fill(0, 168, 150);
  // Renders the preview and looks for one pixel of exactly this colour. Smoothed edges blend with
  // the background, so it is the inside of a part that matches.
  auto shows = [&](const QColor& colour) {
    const QImage image = Window->FPreview->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(shows(part_fill));
  // A check box drops the layout just as typing does; the fill colour, the summary and the row
  // marks must all go with it.
  Window->FHoles->setChecked(false);
  EXPECT_FALSE(shows(part_fill));
  EXPECT_EQ(Summary(), "");
  for (int row = 0; row < 12; ++row) EXPECT_EQ(Item(row).find("yerleşmedi"), std::string::npos);
  EXPECT_FALSE(Window->FExport->isEnabled());
}

TEST_F(WindowTest, ResolvedPartsGetALineOfTheirOwnAfterTheParts) {
  // The bow's outline crosses itself: its edges from (0,0) to (40,40) and from (40,0) to (0,40)
  // meet at (20,20). The square starts at 60, clear of the bow, so it stays a plain part.
  OpenDocument(R"(
var bow = layer.pathItems.add();
bow.setEntirePath([[0, 0], [mm(40), mm(40)], [mm(40), 0], [0, mm(40)]]);
bow.closed = true;
finish(bow, 'Papyon');
rect('Kare', 60, 0, 30, 30);
)");
  Open();
  ConnectReadNest();
  ASSERT_EQ(Window->Parts().size(), 2u);
  // Two parts give three rows, because the note on the resolved part follows them. A row number is
  // therefore a part index only below Parts().size().
  ASSERT_EQ(Window->FList->count(), 3);
  for (int row = 0; row < 2; ++row) EXPECT_EQ(Item(row), std::to_string(row + 1) + ". " + Window->Parts()[row].Name);
  EXPECT_EQ(Item(2), "Düzeltildi: Papyon — kendini kesen veya kendine değen kontur, doldurduğu alana çevrildi.");
  EXPECT_EQ(Window->Layout().Placements.size(), 2u);
}

TEST_F(WindowTest, FailedExportKeepsTheLayout) {
  OpenDocument(ShowcaseBody());
  Open();
  ConnectReadNest();
  // The count is copied, since it has to be compared with the layout as it stands after the failed
  // export.
  const std::size_t placed = Window->Layout().Placements.size();
  // Moving a source item after the read makes the export refuse.
  Machine.App->DoJavaScript("app.activeDocument.selection[0].translate(1, 0); 'moved';");
  ClickAndWait(Window->FExport, kBusyFixed);
  ASSERT_EQ(Warnings.size(), 1u);
  // A failed job gives the same text twice, as a warning and in the status line.
  EXPECT_EQ(Status(), Warnings[0]);
  EXPECT_NE(Warnings[0].find("degisti"), std::string::npos) << Warnings[0];
  EXPECT_EQ(Window->Layout().Placements.size(), placed);
  EXPECT_EQ(Enabling(*Window), kWithLayout);
}

TEST_F(WindowTest, CloseDuringNestCancelsItAndTheNextCloseCloses) {
  OpenDocument(ShowcaseBody());
  Open();
  // A minute of search and a step of one degree, which allows 360 turns where the default of 90
  // allows 4, keep the job running through both close requests.
  Window->FSeconds->setText("60");
  Window->FRotation->setText("1");
  ClickAndWait(Window->FConnect, kBusyFixed);
  ClickAndWait(Window->FRead, kBusyCancellable);
  Click(Window->FNest);
  // close() returns false when the window refuses the request. Here the refusal also asks the
  // running nest to stop.
  EXPECT_FALSE(Window->close());
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(Status(), "İptal bekleniyor…");
  EXPECT_FALSE(Window->CanCancel());
  EXPECT_FALSE(Window->close());  // a second request only waits
  EXPECT_EQ(Status(), "İşlemin bitmesi bekleniyor…");
  ASSERT_TRUE(WaitUntil([&] { return !Window->Busy(); }));
  EXPECT_EQ(Warnings, std::vector<std::string>{"Nesting iptal edildi."});
  EXPECT_EQ(Window->Layout().TotalCount, 0);
  // The window does not remember the refused requests: once the job has ended it stays open until
  // it is asked again.
  EXPECT_TRUE(Window->isVisible());
  EXPECT_TRUE(Window->close());
  EXPECT_FALSE(Window->isVisible());
}

// The improvement phase shows its progress and each better layout while it runs; cancelling
// it keeps the best layout, ready to export.
TEST_F(WindowTest, CancelDuringImprovementKeepsTheBestLayout) {
  OpenDocument(ShowcaseBody());
  Open(QLocale(QLocale::Turkish, QLocale::Turkey));
  EXPECT_TRUE(Window->FImprove->isChecked());
  Window->FWidth->setText(QString::number(testing::kShowcaseSheetWidth));
  Window->FHeight->setText(QString::number(testing::kShowcaseSheetHeight));
  // A budget this long makes sure that the cancel, and not the end of the time, stops the
  // improvement.
  Window->FSeconds->setText("120");
  ClickAndWait(Window->FConnect, kBusyFixed);
  ClickAndWait(Window->FRead, kBusyCancellable);
  Click(Window->FNest);
  const QRegularExpression improving(
      QStringLiteral("^Yerleşim iyileştiriliyor… · Kullanım \\d+,\\d% · boy \\d+,\\d mm$"));
  ASSERT_TRUE(WaitUntil([&] { return improving.match(Window->FStatus->text()).hasMatch(); })) << Status();
  // Waited for separately from the status text: a layout has to reach the window while the job is
  // still busy.
  ASSERT_TRUE(WaitUntil([&] { return !Window->Layout().Placements.empty(); }));
  EXPECT_TRUE(Window->Busy());
  EXPECT_EQ(Enabling(*Window), kBusyCancellable);
  Click(Window->FCancel);
  ASSERT_TRUE(WaitUntil([&] { return !Window->Busy(); }));
  // Cancelling here is no failure, so no warning appears, unlike a nest cancelled before the
  // window had a layout to keep.
  EXPECT_EQ(Warnings, std::vector<std::string>{});
  const TNestResult& layout = Window->Layout();
  EXPECT_EQ(layout.Improvement.Stop, isCancelled);
  // Eleven of the twelve parts, since the long strip fits this sheet in no turn.
  EXPECT_EQ(layout.Placements.size(), 11u);
  // The validator throws on a bad layout, so an interrupted search has to leave one that is
  // complete and consistent.
  EXPECT_NO_THROW(ValidateNestResult(Window->Parts(), layout));
  EXPECT_NE(Summary().find("iptal edildi (bulunan en iyi yerleşim korundu)"), std::string::npos) << Summary();
  EXPECT_EQ(Enabling(*Window), kWithLayout);
  ClickAndWait(Window->FExport, kBusyFixed);
  EXPECT_EQ(Status().rfind("Aktarıldı · NESTING_RESULT_", 0), 0u) << Status();
}

TEST_F(WindowTest, WithImprovementOffOnlyThePlacementRunsRun) {
  OpenDocument(ShowcaseBody());
  Open();
  // Switched off before nesting; a change afterwards would drop the layout that is examined here.
  Window->FImprove->setChecked(false);
  ConnectReadNest();
  EXPECT_EQ(Window->Layout().Improvement.Stop, isNotRun);
  EXPECT_EQ(Summary().find("iyileştirme"), std::string::npos) << Summary();
}

TEST_F(WindowTest, CloseDuringConnectWaitsForIt) {
  Open();
  Click(Window->FConnect);
  EXPECT_FALSE(Window->close());
  // Connecting cannot be cancelled, so the first close request already gets the waiting message,
  // which a running nest shows only at the second.
  EXPECT_EQ(Status(), "İşlemin bitmesi bekleniyor…");
  ASSERT_TRUE(WaitUntil([&] { return !Window->Busy(); }));
  EXPECT_TRUE(Window->Connected());
  EXPECT_TRUE(Window->isVisible());
}

TEST_F(WindowTest, ReconnectEmptiesPartsAndLayoutEvenWhenItFails) {
  OpenDocument(ShowcaseBody());
  Open();
  ConnectReadNest();
  // The launch box is off by default, so with the only instance stopped the connection attempt has
  // nothing to find and fails.
  Machine.Environment.StopInstance(hostsim::kBuiltInClassID);
  ClickAndWait(Window->FConnect, kBusyFixed);
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0].rfind("Kayıtlı sürümlerde açık Illustrator COM oturumu bulunamadı. ", 0), 0u) << Warnings[0];
  EXPECT_FALSE(Window->Connected());
  EXPECT_EQ(Window->FList->count(), 0);
  EXPECT_TRUE(Window->Parts().empty());
  EXPECT_EQ(Window->Layout().TotalCount, 0);
  EXPECT_EQ(Enabling(*Window), kIdleDisconnected);
}

TEST_F(WindowTest, TheChosenEntryDecidesTheInstallation) {
  // Registered and started before the window opens, so its list has the second installation. Both
  // instances run, which makes the automatic choice a real one.
  const hostsim::TSimulatedInstall older = testing::OlderIllustrator();
  Machine.Environment.AddInstall(older);
  Machine.Environment.StartInstance(older);
  Open();
  ASSERT_EQ(Window->FVersions->count(), 3);
  EXPECT_EQ(Str(Window->FVersions->itemText(2)), "Illustrator 27  (Illustrator.Application.27)");
  EXPECT_EQ(Status(), "2 Illustrator kaydı bulundu.");

  ClickAndWait(Window->FConnect, kBusyFixed);  // automatic: the newest running one
  EXPECT_EQ(Status(), "Illustrator 29.0.0 · simulated bağlı.");
  // Index 0 is the automatic entry, 1 the installation 29 and 2 the installation 27.
  Window->FVersions->setCurrentIndex(2);
  ClickAndWait(Window->FConnect, kBusyFixed);
  EXPECT_EQ(Status(), "Illustrator 27.1.0 · 683 bağlı.");
}

// The exported layer: "<name>:<frames>:<duplicate names, sorted, joined by |>" per result layer.
const char kExportedLayers[] = R"((function () {
var doc = app.activeDocument, out = '';
for (var i = 0; i < doc.layers.length; i++) {
  var layer = doc.layers[i];
  if (layer.name.indexOf('NESTING_RESULT_') !== 0) continue;
  var frames = 0, names = [];
  for (var j = 0; j < layer.pageItems.length; j++) {
    if (layer.pageItems[j].name === 'LEVHA_1') frames++;
    else names.push(layer.pageItems[j].name);
  }
  names.sort();
  out += layer.name + ':' + frames + ':' + names.join('|') + ';';
}
return out;
})();)";

TEST_F(WindowTest, WholeFlowExportsTheFrameAndOneDuplicatePerPlacement) {
  OpenDocument(ShowcaseBody());
  Open();
  ConnectReadNest();
  std::vector<std::string> placed;
  for (const TNestPlacement& placement : Window->Layout().Placements)
    placed.push_back(Window->Parts()[placement.PartIndex].Name);
  ASSERT_FALSE(placed.empty());
  // The script sorts the names too. Both sides agree because UTF-8 bytes and UTF-16 units order
  // characters alike, outside those that need surrogate pairs.
  std::sort(placed.begin(), placed.end());

  ClickAndWait(Window->FExport, kBusyFixed);
  // The streamed Warnings[0] is evaluated only when the assertion fails, and then the vector has
  // an element.
  ASSERT_TRUE(Warnings.empty()) << Warnings[0];
  const std::string layers = Machine.App->DoJavaScript(kExportedLayers);
  // The layer name differs from run to run, so it is taken from the output up to the first colon,
  // and the expected text is built around it. Comparing the whole string also rules out a second
  // result layer, a second frame or a missing copy.
  const std::string layer = layers.substr(0, layers.find(':'));
  std::string names;
  for (const std::string& name : placed) names += (names.empty() ? "" : "|") + name;
  EXPECT_EQ(layers, layer + ":1:" + names + ";");
  EXPECT_EQ(Status(), "Aktarıldı · " + layer + " · " + std::to_string(placed.size()) + " parça");
}

}  // namespace
}  // namespace lumar
