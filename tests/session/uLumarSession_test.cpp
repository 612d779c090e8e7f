// The session's rules without any widget: the worker's calls are posted into a queue that
// the test runs itself, on its own thread, as a view's message loop would.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "session/uEnablingStates.h"
#include "session/uHostFixtures.h"
#include "app/uLumarSession.h"

namespace lumar {
namespace {

using testing::DocumentScript;
using testing::ShowcaseBody;

// The view's thread: what the worker posts waits here until Pump runs it.
class TPostQueue {
 public:
  // The returned function keeps a pointer to this queue, so the queue has to outlive every session
  // that posts into it.
  TLumarPost Post() {
    return [this](std::function<void()> Call) {
      const std::lock_guard<std::mutex> lock(FMutex);
      FCalls.push_back(std::move(Call));
      FPosted.notify_all();
    };
  }

  // Runs the posted calls until Condition holds (checked after each) or TimeoutMs passes.
  bool PumpUntil(const std::function<bool()>& Condition, int TimeoutMs = 60000) {
    // One deadline covers the whole wait; it does not start again with each call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Condition()) {
      std::function<void()> call;
      {
        // The lock covers only taking a call out. It is released before the call runs, because the
        // call may lead to another post, and locking the same mutex twice on one thread would
        // hang.
        std::unique_lock<std::mutex> lock(FMutex);
        // When time runs out the condition decides once more, so a state reached during the last
        // wait still counts.
        if (!FPosted.wait_until(lock, deadline, [&] { return !FCalls.empty(); })) return Condition();
        call = std::move(FCalls.front());
        FCalls.pop_front();
      }
      call();
    }
    return true;
  }

  std::size_t Pending() {
    // The worker may be posting at this moment, so even reading the size takes the lock.
    const std::lock_guard<std::mutex> lock(FMutex);
    return FCalls.size();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FPosted;
  std::deque<std::function<void()>> FCalls;
};

using namespace testing;  // the enabling states

TNestPart NamedPart(const std::string& Name, const std::string& Correction = "") {
  TNestPart part;
  part.Name = Name;
  // A correction adds a "Düzeltildi" row below the numbered parts; the empty default adds none.
  part.Correction = Correction;
  return part;
}

TPolygonContour Square(double X, double Y, double Size) { return testing::SquareContour(X, Y, Size); }

// A layout of Total parts on a 1000 x 2000 sheet with a 100 mm square placed for each of
// Placed, the rest unplaced.
TNestResult Layout(int Placed, int Total, double Usage, double Seconds) {
  TNestResult layout;
  layout.Settings = DefaultNestSettings();
  layout.TotalCount = Total;
  layout.UsagePercent = Usage;
  layout.ElapsedSeconds = Seconds;
  // Parts 0 to Placed - 1 stand side by side, 100 mm apart, and the remaining indexes count as
  // left out: Layout(1, 3, …) places part 0 and leaves out 1 and 2. The indexes fit parts of one
  // copy each.
  for (int i = 0; i < Placed; ++i) {
    TNestPlacement placement;
    placement.PartIndex = i;
    placement.Geometry.Contours = {Square(100.0 * i, 0, 100)};
    layout.Placements.push_back(placement);
  }
  for (int i = Placed; i < Total; ++i) layout.Unplaced.push_back(i);
  return layout;
}

TLumarReply Reply(TLumarAction Action) {
  // The error text stays empty, which makes this the reply of a request that succeeded.
  TLumarReply reply;
  reply.Action = Action;
  return reply;
}

// Holds a simulated machine, the queue standing in for the view's thread, and the session under
// test. Replies take effect only while a test pumps the queue, so the state between a press and
// its reply can be checked without a race.
class SessionTest : public ::testing::Test {
 protected:
  void Open(const std::string& DecimalSeparator = ".") {
    TLumarSessionView view;
    view.Post = Queue.Post();
    view.Changed = [this](TLumarChanges Changes) { Changed.push_back(Changes); };
    view.Warn = [this](const std::string& Text) {
      Warnings.push_back(Text);
      // Keeps the status as it was during the warning, so a test can tell that the status line was
      // set before the warning appeared.
      StatusAtWarning = Session->StatusText();
    };
    // The callbacks reach the session through this pointer, so it is assigned before Start, which
    // may already call them.
    Session = std::make_unique<TLumarSession>(std::move(view), DecimalSeparator);
    Session->Start();
  }

  // A value of "0" would mean that nothing is selected and a read would have no parts to find. The
  // machine's instance is scripted directly, without the session.
  void OpenDocument(const std::string& Body) { ASSERT_NE(Machine.App->DoJavaScript(DocumentScript(Body)), "0"); }

  // Presses, checks the state while the request is outstanding, and runs the posted calls
  // until its reply has arrived.
  void PressAndWait(TLumarAction Action, const TLumarEnabling& WhileBusy) {
    // The reply cannot arrive between the press and the checks below, even if the worker has
    // finished, because it waits in the queue until PumpUntil runs it.
    Session->Press(Action);
    EXPECT_TRUE(Session->Busy());
    EXPECT_EQ(Session->Enabling(), WhileBusy);
    EXPECT_EQ(Session->StatusText(), "İşlem sürüyor…");
    // A fatal failure leaves only this helper, not the test that called it.
    ASSERT_TRUE(Queue.PumpUntil([&] { return !Session->Busy(); }));
  }

  void ConnectAndRead() {
    // A connect cannot be cancelled and a read can, hence the two different busy states.
    PressAndWait(laConnect, kBusyFixed);
    PressAndWait(laRead, kBusyCancellable);
    // A failed reply ends the busy state as well, so the absence of warnings is what shows that
    // both requests succeeded.
    ASSERT_EQ(Warnings, std::vector<std::string>{});
  }

  // The parts the last event changed, all calls of Changed since the last look together.
  TLumarChanges TakeChanges() {
    TLumarChanges all = 0;
    // One event may call Changed several times, so the flags are joined; the order and number of
    // the calls are not kept.
    for (const TLumarChanges changes : Changed) all |= changes;
    Changed.clear();
    return all;
  }

  // Members are destroyed in reverse order: the session goes first, while the queue it posts into
  // and the machine it talks to still exist.
  testing::TSimulatedMachine Machine;
  TPostQueue Queue;
  std::unique_ptr<TLumarSession> Session;
  std::vector<TLumarChanges> Changed;
  std::vector<std::string> Warnings;
  std::string StatusAtWarning;
};

TEST_F(SessionTest, StartsWithTheDefaultsAndTheScanResult) {
  TLumarSessionView view;
  // This session has no callbacks and is never started, so it shows what the constructor alone
  // sets up.
  TLumarSession session(view, ",");
  EXPECT_EQ(session.StatusText(), "Illustrator’a bağlanın.");
  // The texts stand in the order of TSettingBox, which is also the index into kSettingFields.
  const char* const defaults[kSettingBoxCount] = {"1000", "2000", "9", "9", "90", "30"};
  for (int box = 0; box < kSettingBoxCount; ++box) EXPECT_EQ(session.SettingText(TSettingBox(box)), defaults[box]);
  EXPECT_FALSE(session.Option(loLaunch));
  EXPECT_TRUE(session.Option(loHoles));
  EXPECT_TRUE(session.Option(loImprove));
  EXPECT_FALSE(session.Option(loCarryOpen));
  // The default texts read back as the engine's defaults.
  const TNestSettings read = session.ReadSettings();
  const TNestSettings defaults_read = DefaultNestSettings();
  // Each field is reached through its member pointer, so a box added to the table is compared here
  // without another line.
  for (const TSettingField& field : kSettingFields) EXPECT_EQ(read.*(field.Field), defaults_read.*(field.Field));
  EXPECT_EQ(read.FlattenTolerance, defaults_read.FlattenTolerance);
  EXPECT_EQ(read.AllowInsideHoles, defaults_read.AllowInsideHoles);

  Open();
  // Only these three flags are required; others may be set in the same event.
  EXPECT_EQ(TakeChanges() & (chVersions | chStatus | chEnabling), chVersions | chStatus | chEnabling);
  // The automatic entry comes first and the installations follow, so an index of 0 below means
  // that no particular installation is chosen.
  EXPECT_EQ(Session->VersionEntries(),
            (std::vector<std::string>{"Otomatik (açık oturuma öncelik ver)",
                                      "Illustrator 29  (Illustrator.Application.Simulated)"}));
  EXPECT_EQ(Session->SelectedVersion(), 0);
  EXPECT_EQ(Session->StatusText(), "1 Illustrator kaydı bulundu.");
  EXPECT_EQ(Session->Enabling(), kIdleDisconnected);
}

TEST_F(SessionTest, WithoutInstallationsNoConnectIsSubmitted) {
  // The session is not handed an environment, so making an empty one here is what leaves its scan
  // without results, in spite of the fixture's machine.
  hostsim::TSimulatedEnvironment empty_machine;
  Open();
  EXPECT_TRUE(Session->VersionEntries().empty());
  // With no entries there is not even the automatic one to select, and -1 turns connecting off.
  EXPECT_EQ(Session->SelectedVersion(), -1);
  EXPECT_EQ(Session->StatusText(), "Kayıtlı Illustrator COM kurulumu bulunamadı.");
  EXPECT_FALSE(Session->Enabling().Connect);
  // The press itself is refused too, not just the button greyed out.
  Session->Press(laConnect);
  EXPECT_FALSE(Session->Busy());
  Session.reset();  // before the machine it uses
}

TEST_F(SessionTest, EnablingAndStatusFollowEachEventOfTheJob) {
  OpenDocument(ShowcaseBody());
  Open();
  PressAndWait(laConnect, kBusyFixed);
  EXPECT_EQ(Session->StatusText(), "Illustrator 29.0.0 · simulated bağlı.");
  EXPECT_TRUE(Session->Connected());
  EXPECT_EQ(Session->Enabling(), kConnected);

  PressAndWait(laRead, kBusyCancellable);
  ASSERT_EQ(Session->PartRows().size(), 12u);
  // Rows are numbered from 1, while the parts are indexed from 0.
  EXPECT_EQ(Session->PartRows()[0], "1. " + Session->Parts()[0].Name);
  EXPECT_NE(Session->StatusText().find(" · 12 parça okundu."), std::string::npos) << Session->StatusText();
  EXPECT_EQ(Session->Enabling(), kWithParts);

  Session->SetSettingText(sbWidth, "420");
  Session->SetSettingText(sbHeight, "300");
  Session->SetSettingText(sbSeconds, "5");
  PressAndWait(laNest, kBusyCancellable);
  EXPECT_EQ(Session->StatusText(), "Yerleşim hazır.");
  EXPECT_EQ(Session->Layout().Settings.SheetWidth, 420);
  EXPECT_EQ(Session->Enabling(), kWithLayout);

  // Any edit drops the layout, even one that keeps the value.
  Changed.clear();
  Session->SetSettingText(sbGap, Session->SettingText(sbGap));
  // The exact set of flags matters: chStatus is missing, because dropping a layout leaves the
  // status line alone.
  EXPECT_EQ(TakeChanges(), chSummary | chParts | chPreview | chEnabling);
  // A dropped layout reads as an empty one, with a total of 0.
  EXPECT_EQ(Session->Layout().TotalCount, 0);
  EXPECT_EQ(Session->SummaryText(), "");
  EXPECT_EQ(Session->Enabling(), kWithParts);
  // Only the holes box of the check boxes does so.
  PressAndWait(laNest, kBusyCancellable);
  // These three leave the layout in place, so the export stays on until the holes option changes
  // below.
  Session->SetOption(loImprove, false);
  Session->SetOption(loCarryOpen, true);
  Session->SetOption(loLaunch, true);
  EXPECT_EQ(Session->Enabling(), kWithLayout);
  Session->SetOption(loHoles, false);
  EXPECT_EQ(Session->Enabling(), kWithParts);

  // The holes option has just dropped the layout, so the export needs a new nest first.
  PressAndWait(laNest, kBusyCancellable);
  PressAndWait(laExport, kBusyFixed);
  // rfind with position 0 tests for a prefix; the rest of the layer's name is left open.
  EXPECT_EQ(Session->StatusText().rfind("Aktarıldı · NESTING_RESULT_", 0), 0u) << Session->StatusText();
  EXPECT_EQ(Session->Enabling(), kWithLayout);

  // A cancel during a read: the cancel turns off, the read fails, no parts.
  Session->Press(laRead);
  Session->Cancel();
  EXPECT_TRUE(Session->Busy());
  // The request is still running, but asking twice is pointless, so the busy state turns into the
  // one without a cancel at once.
  EXPECT_FALSE(Session->CanCancel());
  EXPECT_EQ(Session->Enabling(), kBusyFixed);
  EXPECT_EQ(Session->StatusText(), "İptal bekleniyor…");
  ASSERT_TRUE(Queue.PumpUntil([&] { return !Session->Busy(); }));
  EXPECT_EQ(Warnings, std::vector<std::string>{"İşlem iptal edildi."});
  EXPECT_EQ(StatusAtWarning, "İşlem iptal edildi.");
  EXPECT_EQ(Session->Enabling(), kConnected);
  EXPECT_TRUE(Session->PartRows().empty());
}

TEST_F(SessionTest, AdetSetsEachPartsCopiesForTheNestAndTheExport) {
  OpenDocument(ShowcaseBody());
  Open();
  ConnectAndRead();
  ASSERT_EQ(Session->Parts().size(), 12u);
  const std::string first = Session->Parts()[0].Name;
  Session->SetSettingText(sbSeconds, "3");
  // Without the improvement a nest ends after its first placement, which is all that the counts
  // below need.
  Session->SetOption(loImprove, false);
  PressAndWait(laNest, kBusyCancellable);
  ASSERT_EQ(Session->Enabling(), kWithLayout);

  // A count that is no whole number from 1 to 10000 shows the rule and changes nothing.
  for (const char* text : {"0", "", "2,5", "10001", "x"}) {
    Session->SetCopies(0, text);
    EXPECT_EQ(Session->StatusText(), "Adet 1 ile 10000 arasında bir tam sayı olmalı.") << text;
    EXPECT_EQ(Session->Parts()[0].Copies, 1);
    EXPECT_EQ(Session->Enabling(), kWithLayout);
  }
  // Twelve parts have the rows 0 to 11, so 12 is the first row past the end; it is ignored without
  // an error.
  Session->SetCopies(12, "3");  // no part's row
  Changed.clear();
  // Blanks around the number are accepted. The job now has more parts than the layout was made
  // for, so the layout is dropped.
  Session->SetCopies(0, " 3 ");
  EXPECT_EQ(TakeChanges(), chSummary | chParts | chPreview | chEnabling);
  EXPECT_EQ(Session->Parts()[0].Copies, 3);
  EXPECT_EQ(Session->PartRows()[0], "1. " + first + " · Adet 3");
  EXPECT_EQ(Session->Enabling(), kWithParts);

  Session->SetRotations(1, prNone);
  EXPECT_EQ(Session->Parts()[1].Rotations, prNone);
  EXPECT_EQ(Session->PartRows()[1], "2. " + Session->Parts()[1].Name + " · döndürme yok");
  EXPECT_EQ(Session->Enabling(), kWithParts);
  Session->SetRotations(12, prHalfTurn);  // no part's row

  PressAndWait(laNest, kBusyCancellable);
  // Twelve parts with the first one three times make 12 + 2 = 14 parts of the job.
  EXPECT_EQ(Session->Layout().TotalCount, 14);
  // Placements index the expanded job: 0 to 2 are the first part's copies and 3 is the second
  // part. Had it been left out, the loop would find nothing to check.
  for (const TNestPlacement& p : Session->Layout().Placements)
    if (p.PartIndex == 3) {
      EXPECT_EQ(p.Angle, 0);  // the second part's only copy, after three of the first
    }
  // The number placed is taken from the layout rather than written down, because the test does not
  // depend on how many parts fit.
  EXPECT_EQ(Session->SummaryText().rfind(std::to_string(Session->Layout().Placements.size()) + " / 14 parça", 0), 0u)
      << Session->SummaryText();
  PressAndWait(laExport, kBusyFixed);
  // The export counts placed copies, so a part with three of them adds three.
  EXPECT_NE(Session->StatusText().find(" · " + std::to_string(Session->Layout().Placements.size()) + " parça"),
            std::string::npos)
      << Session->StatusText();
}

TEST_F(SessionTest, LevhaSayisiIsANumberOrOtomaticAndTheSummaryCountsTheSheets) {
  OpenDocument("rect('Kare', 0, 0, 50, 50);");
  Open();
  ConnectAndRead();
  EXPECT_EQ(Session->SheetsText(), "1");
  EXPECT_EQ(Session->ReadSettings().SheetLimit, 1);
  // The box accepts any text; the error comes with the press. "2.0" is refused as well, since the
  // text must be a whole number as written.
  for (const char* text : {"0", "1001", "iki", "", "2.0"}) {
    Session->SetSheetsText(text);
    Session->Press(laNest);
    EXPECT_EQ(Session->StatusText(), "Levha sayısı için 1 ile 1000 arasında bir tam sayı veya \"otomatik\" girin.") << text;
    EXPECT_FALSE(Session->Busy());
  }
  Session->SetSheetsText(" 7 ");
  EXPECT_EQ(Session->ReadSettings().SheetLimit, 7);
  Session->SetSheetsText("otomatik");
  // The word stands for the largest limit; the nest still opens only the sheets it needs.
  EXPECT_EQ(Session->ReadSettings().SheetLimit, kMaxSheets);

  // Three copies of a 50 mm square on 60 mm sheets: one a sheet.
  Session->SetCopies(0, "3");
  // A border of 1 mm on both sides leaves 58 mm, too little for two 50 mm squares beside each
  // other.
  Session->SetSettingText(sbWidth, "60");
  Session->SetSettingText(sbHeight, "60");
  Session->SetSettingText(sbBorder, "1");
  Session->SetSettingText(sbGap, "1");
  Session->SetSettingText(sbSeconds, "2");
  Session->SetOption(loImprove, false);
  PressAndWait(laNest, kBusyCancellable);
  ASSERT_EQ(Session->Layout().Placements.size(), 3u);
  // 2500 of 3600 mm² is 69.44%, shown first for the whole job and then for each sheet.
  EXPECT_EQ(Session->SummaryText().rfind("3 / 3 parça · 3 levha · Kullanım 69.4% (69.4% · 69.4% · 69.4%) · ", 0), 0u)
      << Session->SummaryText();
  // The preview shows the three sheets side by side, each square on its own.
  const TPreviewScene& scene = Session->Preview(685, 300);
  EXPECT_EQ(scene.Frame.Sheets, 3);
  ASSERT_EQ(scene.Parts.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::int32_t sheet = Session->Layout().Placements[i].Sheet;
    // PreviewSheetLeft counts from the first sheet's left edge, so the frame's own left has to be
    // added to get a pixel in the box.
    const int left = scene.Frame.Left + PreviewSheetLeft(scene.Frame, sheet);
    for (const TPreviewPoint& p : scene.Parts[i].Points) {
      EXPECT_GE(p.X, left);
      EXPECT_LE(p.X, left + scene.Frame.SheetWidthPx);
    }
  }
  PressAndWait(laExport, kBusyFixed);
  EXPECT_NE(Session->StatusText().find(" · 3 parça"), std::string::npos) << Session->StatusText();
}

TEST(PreviewFrame, SheetsSideBySideFitTheBoxTogether) {
  TNestResult layout;
  layout.Settings = DefaultNestSettings();
  layout.Settings.SheetWidth = 400;
  layout.Settings.SheetHeight = 100;
  layout.Settings.SheetLimit = kMaxSheets;
  layout.TotalCount = 2;
  // Sheet 1 stays empty on purpose: the frame counts up to the highest sheet used, so 0 and 2 give
  // three sheets, whatever the limit allows.
  for (const std::int32_t sheet : {0, 2}) {
    TNestPlacement placement;
    placement.Sheet = sheet;
    placement.Geometry.Contours = {Square(0, 0, 100)};
    layout.Placements.push_back(placement);
  }
  // Three sheets of 400 mm and two spaces of 20 mm: 1240 mm in 1240 + 36 pixels.
  const TPreviewFrame frame = PreviewFrame(1276, 500, layout);
  EXPECT_EQ(frame.Sheets, 3);
  EXPECT_DOUBLE_EQ(frame.Scale, 1.0);
  EXPECT_EQ(frame.Left, 18);
  // Two sheets and two spaces lie before the third: 2 · (400 + 20) = 840.
  EXPECT_EQ(PreviewSheetLeft(frame, 2), 840);
  EXPECT_EQ(PreviewPixel(frame, TPointD{0, 0}, 2).X, 18 + 840);
  // Without a sheet argument the pixel is that of the first sheet.
  EXPECT_EQ(PreviewPixel(frame, TPointD{10, 0}, 0), PreviewPixel(frame, TPointD{10, 0}));
}

TEST(SessionRows, APartOfSeveralCopiesCountsTheCopiesLeftOut) {
  std::vector<TNestPart> parts = {NamedPart("Kare"), NamedPart("Disk"), NamedPart("Halka")};
  parts[0].Copies = 3;
  parts[2].Copies = 2;
  // Job parts: Kare 0-2, Disk 3, Halka 4-5.
  EXPECT_EQ(PartsListRows(parts, {1, 2, 3}),
            (std::vector<std::string>{"1. Kare · Adet 3 (2 yerleşmedi)", "2. Disk (yerleşmedi)", "3. Halka · Adet 2"}));
  // Index 5 is the second ring. The job ends there, so 9 belongs to no part and is passed over.
  EXPECT_EQ(PartsListRows(parts, {5, 9}),
            (std::vector<std::string>{"1. Kare · Adet 3", "2. Disk", "3. Halka · Adet 2 (1 yerleşmedi)"}));
}

TEST(SessionRows, APartLargerThanTheSheetSaysSoAfterANest) {
  std::vector<TNestPart> parts = {NamedPart("Levha boyu"), NamedPart("Kare")};
  parts[0].Geometry.Contours = {Square(0, 0, 1500)};  // fits a 1000 x 2000 sheet in no turn
  parts[1].Geometry.Contours = {Square(0, 0, 100)};
  // Both parts are left out, so the rows can differ only by the size note, which the small square
  // must not get.
  TNestResult layout = Layout(0, 2, 0, 1);
  layout.Settings = DefaultNestSettings();
  layout.Settings.SheetWidth = 1000;
  layout.Settings.SheetHeight = 2000;
  EXPECT_EQ(NestedPartsListRows(parts, layout),
            (std::vector<std::string>{"1. Levha boyu (yerleşmedi) \u2014 levhadan büyük", "2. Kare (yerleşmedi)"}));
}

// One bad text for a setting box and the status line it has to produce.
struct TSettingsError {
  TSettingBox Box;
  const char* Text;
  const char* Message;
};

TEST_F(SessionTest, SettingsErrorsShowInTheStatusLineAndSubmitNothing) {
  OpenDocument("rect('Kare', 0, 0, 50, 50);");
  Open();
  ConnectAndRead();
  // Two kinds of error appear here. The fixture's separator is a point, so "0,5" is no number at
  // all, while "0.5", "-1" and "3601" are read as numbers and then refused for their range.
  const TSettingsError cases[] = {
      {sbWidth, "abc", "Levha eni için geçerli bir sayı girin."},
      {sbWidth, "", "Levha eni için geçerli bir sayı girin."},
      {sbHeight, "2000 mm", "Levha boyu için geçerli bir sayı girin."},
      {sbGap, "-1", "Parça/kenar boşluğu levha için geçersiz."},
      {sbBorder, "x", "Kenar boşluğu için geçerli bir sayı girin."},
      {sbRotation, "0,5", "Dönüş adımı için geçerli bir sayı girin."},
      {sbRotation, "0.5", "Dönüş adımı 1..360 derece olmalıdır (360: döndürme kapalı)."},
      {sbSeconds, "", "Süre için geçerli bir sayı girin."},
      {sbSeconds, "3601", "Süre 1..3600 saniye olmalıdır."},
  };
  for (const TSettingsError& error : cases) {
    SCOPED_TRACE(std::string(kSettingFields[error.Box].Name) + " = '" + error.Text + "'");
    // The good text is put back after each case, so the next one again has a single bad box and
    // its message is certain.
    const std::string kept = Session->SettingText(error.Box);
    Session->SetSettingText(error.Box, error.Text);
    Session->Press(laNest);
    EXPECT_EQ(Session->StatusText(), error.Message);
    EXPECT_FALSE(Session->Busy());
    EXPECT_EQ(Session->Enabling(), kWithParts);
    Session->SetSettingText(error.Box, kept);
  }
  // Nothing was submitted, so nothing was posted and nothing turns up later.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Queue.Pending(), 0u);
  // Putting the good text back does not clear the message; the last case's error is still shown.
  EXPECT_EQ(Session->StatusText(), "Süre 1..3600 saniye olmalıdır.");
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(SessionTest, LaterBoxesAreNotReadAfterTheFirstBadOne) {
  TLumarSession session({}, ".");
  // Two boxes are bad, and the message names the height, which is read before the seconds.
  session.SetSettingText(sbHeight, "abc");
  session.SetSettingText(sbSeconds, "abc");
  // The error is caught by hand because its text, not just its type, is what shows which box was
  // read.
  try {
    session.ReadSettings();
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "Levha boyu için geçerli bir sayı girin.");
  }
}

// A text, the separator to read it with and the value expected. NaN is free to mark a refusal,
// since no accepted text yields it.
struct TNumberCase {
  const char* Separator;
  const char* Text;
  double Expected;  // NaN: refused
};

TEST(UserNumber, FollowsTheGivenDecimalSeparatorOnly) {
  const double refused = std::nan("");
  // The other mark is refused rather than taken for a thousands separator, so with a comma "1.000"
  // is an error and "1,000" is 1. A typographic minus sign counts as a minus, and a value too
  // large for a double is refused. The split literals keep the digit 5 out of the hex escape
  // before it.
  const TNumberCase cases[] = {
      {",", "12,5", 12.5},     {",", "12.5", refused},   {",", " 12,5\t", 12.5}, {",", "1.000", refused},
      {",", "1,000", 1},       {",", ",5", 0.5},         {",", "5,", 5},         {",", "1,5e2", 150},
      {".", "12.5", 12.5},     {".", "12,5", refused},   {".", "1E+2", 100},     {".", "+5", 5},
      {".", "-0.25", -0.25},   {".", "\xE2\x88\x92" "5", -5},                    {".", "00012", 12},
      {".", "", refused},      {".", "  ", refused},     {".", ".", refused},    {".", "-", refused},
      {".", "1e", refused},    {".", "e5", refused},     {".", "- 5", refused},  {".", "0x10", refused},
      {".", "1e400", refused}, {".", "inf", refused},    {".", "nan", refused},  {".", "1.5.", refused},
      {".", "2000 mm", refused},
      // a separator of more than one byte, as a regional format may have
      {"\xD9\xAB", "3\xD9\xAB" "5", 3.5},                {"\xD9\xAB", "3.5", refused},
  };
  for (const TNumberCase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.Text + "' with '" + c.Separator + "'");
    // NaN is unequal to itself, so the marker needs isnan instead of a comparison.
    if (std::isnan(c.Expected)) {
      try {
        ReadUserNumber(c.Text, c.Separator, "Parça aralığı");
        ADD_FAILURE() << "accepted";
      } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Parça aralığı için geçerli bir sayı girin.");
      }
    } else {
      EXPECT_EQ(ReadUserNumber(c.Text, c.Separator, "Parça aralığı"), c.Expected);
    }
  }
}

struct TDecimalCase {
  double Value;
  int Digits;
  const char* Separator;
  const char* Expected;
};

// The numbers of the status and summary lines, the same on every platform.
TEST(SharedTexts, DecimalsRoundTiesToEvenWithTheGivenSeparator) {
  // 43.25 and 43.75 are exact in binary and so are true ties: the first goes down to 43,2 and the
  // second up to 43,8. With 0 digits the separator is left out too, so 7.5 becomes "8".
  const TDecimalCase cases[] = {
      {43.25, 1, ",", "43,2"},  // an exact tie: to even
      {43.75, 1, ",", "43,8"},  {43.26, 1, ",", "43,3"}, {0.05, 1, ".", "0.1"},  // 0.05 lies above the tie
      {-2.25, 1, ".", "-2.2"},  {5, 1, ",", "5,0"},      {1234567.891, 3, ".", "1234567.891"},
      {7.5, 0, ",", "8"},       {3.5, 1, "\xD9\xAB", "3\xD9\xAB" "5"},
  };
  for (const TDecimalCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Value << " to " << c.Digits);
    EXPECT_EQ(DecimalText(c.Value, c.Digits, c.Separator), c.Expected);
  }
  // Two overloads: one formats a value, the other gives the text a box starts with.
  EXPECT_EQ(DefaultSettingText(DefaultNestSettings().FlattenTolerance), "0.1");
  EXPECT_EQ(DefaultSettingText(sbRotation), "90");
}

TEST_F(SessionTest, RepliesSetTheTextsInTheUserFormat) {
  // Replies are handed in directly, so no worker, queue or simulated machine takes part; only the
  // comma given here shapes the numbers.
  TLumarSession session({}, ",");
  TLumarReply read = Reply(laRead);
  read.Description = "Çizim.ai";
  read.Parts = {NamedPart("Kare"), NamedPart("Papyon", "kendini kesen kontur, doldurduğu alana çevrildi."),
                NamedPart("Disk")};
  session.TakeReply(read);
  EXPECT_EQ(session.StatusText(), "Çizim.ai · 3 parça okundu.");
  // Corrections follow after all numbered rows and have no number of their own, so the row of a
  // part stays at its index.
  EXPECT_EQ(session.PartRows(),
            (std::vector<std::string>{"1. Kare", "2. Papyon", "3. Disk",
                                      "Düzeltildi: Papyon — kendini kesen kontur, doldurduğu alana çevrildi."}));

  TLumarReply nest = Reply(laNest);
  nest.Layout = Layout(1, 3, 43.26, 1.5);
  // The layout already leaves out parts 1 and 2; with three parts read, 7 matches none of them,
  // and the rows below stay the same as without it.
  nest.Layout.Unplaced.push_back(7);  // outside the parts: ignored
  session.TakeReply(nest);
  EXPECT_EQ(session.StatusText(), "Yerleşim hazır.");
  EXPECT_EQ(session.SummaryText(), "1 / 3 parça · Kullanım 43,3% · 1,5 sn");
  EXPECT_EQ(session.PartRows(),
            (std::vector<std::string>{"1. Kare", "2. Papyon (yerleşmedi)", "3. Disk (yerleşmedi)",
                                      "Düzeltildi: Papyon — kendini kesen kontur, doldurduğu alana çevrildi."}));
  // The layout alone enables the export; no connect reply has been taken at this point.
  EXPECT_TRUE(session.Enabling().Export);

  // The same layout again, now with an improvement that ran: the summary gains a last section,
  // which the default state above left out.
  nest.Layout.Improvement.Stop = isTimeLimit;
  nest.Layout.Improvement.Improvements = 4;
  nest.Layout.Improvement.Iterations = 210;
  session.TakeReply(nest);
  EXPECT_EQ(session.SummaryText(),
            "1 / 3 parça · Kullanım 43,3% · 1,5 sn · iyileştirme: 4 daha iyi yerleşim, 210 tur, süre doldu");

  TLumarReply connect = Reply(laConnect);
  connect.Description = "29.0.0 · simulated";
  session.TakeReply(connect);
  EXPECT_EQ(session.StatusText(), "Illustrator 29.0.0 · simulated bağlı.");
  EXPECT_TRUE(session.Connected());

  TLumarReply exported = Reply(laExport);
  exported.Description = "NESTING_RESULT_1 · 1 parça";
  session.TakeReply(exported);
  EXPECT_EQ(session.StatusText(), "Aktarıldı · NESTING_RESULT_1 · 1 parça");
  // The hook receives the finished status text, and what it returns is shown in its place.
  session.AfterExport = [](const std::string& Status) { return Status + " · Kaydedildi: a.svg"; };
  session.TakeReply(exported);
  EXPECT_EQ(session.StatusText(), "Aktarıldı · NESTING_RESULT_1 · 1 parça · Kaydedildi: a.svg");
}

TEST_F(SessionTest, AFailedReplyWarnsAfterTheStatusAndChangesNothingElse) {
  std::vector<std::string> events;
  // The callbacks go into the constructor before the session has an address, so they read it
  // through this pointer, which is set right afterwards.
  TLumarSession* watched = nullptr;
  TLumarSessionView view;
  view.Changed = [&](TLumarChanges Changes) {
    if (Changes & chStatus) events.push_back("status: " + watched->StatusText());
    if (Changes & chEnabling) events.push_back("enabling");
  };
  view.Warn = [&](const std::string& Text) { events.push_back("warning: " + Text); };
  TLumarSession session(view, ".");
  watched = &session;
  TLumarReply read = Reply(laRead);
  read.Parts = {NamedPart("Kare")};
  session.TakeReply(read);
  TLumarReply nest = Reply(laNest);
  nest.Layout = Layout(1, 1, 10, 1);
  session.TakeReply(nest);
  // Only the events of the failed reply are of interest, not those of the read and the nest that
  // prepared it.
  events.clear();

  TLumarReply failed = Reply(laExport);
  failed.ErrorText = "Kaynak çizim değişti.";
  // With an error text set, the description must not reach the status line.
  failed.Description = "ignored";
  session.TakeReply(failed);
  // The full list fixes the order: the status is already right when the warning opens, and the
  // controls follow after it.
  EXPECT_EQ(events, (std::vector<std::string>{"status: Kaynak çizim değişti.", "warning: Kaynak çizim değişti.",
                                              "enabling"}));
  // The export failed, but the layout it was to export is still good and can be tried again.
  EXPECT_EQ(session.Layout().Placements.size(), 1u);
  EXPECT_TRUE(session.Enabling().Export);
  EXPECT_EQ(session.SummaryText(), "1 / 1 parça · Kullanım 10.0% · 1.0 sn");
}

TEST_F(SessionTest, ImprovementProgressShowsWhileBusyAndReplacesTheLayout) {
  OpenDocument(ShowcaseBody());
  Open(",");
  ConnectAndRead();
  Session->SetSettingText(sbWidth, "420");
  Session->SetSettingText(sbHeight, "300");
  // A long limit keeps the improvement running while the test looks at the busy state.
  Session->SetSettingText(sbSeconds, "120");
  Session->Press(laNest);
  // The first status may come before a layout is shown, so both are awaited.
  ASSERT_TRUE(Queue.PumpUntil([&] {
    return Session->StatusText().rfind("Yerleşim iyileştiriliyor… · Kullanım ", 0) == 0 &&
           !Session->Layout().Placements.empty();
  })) << Session->StatusText();
  ASSERT_TRUE(Session->Busy());
  Changed.clear();

  // The improvement still runs on the worker, but what it posts waits in the queue. The calls
  // below are therefore the only changes the session sees.
  TNestImproveStatus status;
  status.UsagePercent = 43.14;
  status.LengthMM = 212.36;
  const std::size_t shown_placements = Session->Layout().Placements.size();
  // Without a layout only the line of text changes: 43.14 is shown as 43,1 and 212.36 as 212,4,
  // and the parts on view stay.
  Session->TakeImprovement(status, nullptr);
  EXPECT_EQ(Session->StatusText(), "Yerleşim iyileştiriliyor… · Kullanım 43,1% · boy 212,4 mm");
  EXPECT_EQ(TakeChanges(), chStatus);
  EXPECT_EQ(Session->Layout().Placements.size(), shown_placements);
  // The replacement has two placements, so the count shown before must differ, or the check after
  // it would prove nothing.
  ASSERT_NE(shown_placements, 2u);
  Session->TakeImprovement(status, std::make_shared<const TNestResult>(Layout(2, 3, 40, 1)));
  EXPECT_EQ(TakeChanges(), chStatus | chPreview);
  EXPECT_EQ(Session->Layout().Placements.size(), 2u);
  EXPECT_EQ(Session->Enabling(), kBusyCancellable);
  // The preview has to be rebuilt from the new layout even though the sheet's frame may be the
  // same.
  EXPECT_EQ(Session->Preview(685, 394).Parts.size(), 2u);

  Session->Cancel();
  ASSERT_TRUE(Queue.PumpUntil([&] { return !Session->Busy(); }, 120000));
  // Cancelling the improvement is no failure: the reply brings the layout found so far, without a
  // warning.
  EXPECT_EQ(Warnings, std::vector<std::string>{});
  EXPECT_EQ(Session->Layout().Improvement.Stop, isCancelled);
  // Once the reply is in, a late status changes nothing.
  const std::string summary = Session->SummaryText();
  const std::string shown = Session->StatusText();
  Changed.clear();
  // This layout has a single placement, so it would be noticed if the idle session took it.
  Session->TakeImprovement(status, std::make_shared<const TNestResult>(Layout(1, 3, 40, 1)));
  EXPECT_EQ(Session->StatusText(), shown);
  EXPECT_EQ(Session->SummaryText(), summary);
  EXPECT_NE(Session->Layout().Placements.size(), 1u);
  EXPECT_TRUE(Changed.empty());
}

TEST_F(SessionTest, CloseWhileBusyCancelsAReadOrNestAndWaitsForAConnect) {
  OpenDocument(ShowcaseBody());
  Open();
  Session->Press(laConnect);
  // A connect cannot be cancelled, so the window has to stay open until it ends, and the request
  // then succeeds as usual.
  EXPECT_FALSE(Session->QueryClose());
  EXPECT_EQ(Session->StatusText(), "İşlemin bitmesi bekleniyor…");
  ASSERT_TRUE(Queue.PumpUntil([&] { return !Session->Busy(); }));
  EXPECT_TRUE(Session->Connected());

  PressAndWait(laRead, kBusyCancellable);
  // A long limit and steps of one degree give the nest enough work to be still running when the
  // close is asked for.
  Session->SetSettingText(sbSeconds, "60");
  Session->SetSettingText(sbRotation, "1");
  Session->Press(laNest);
  EXPECT_FALSE(Session->QueryClose());
  EXPECT_EQ(Session->StatusText(), "İptal bekleniyor…");
  EXPECT_FALSE(Session->CanCancel());
  EXPECT_FALSE(Session->QueryClose());  // a second request only waits
  EXPECT_EQ(Session->StatusText(), "İşlemin bitmesi bekleniyor…");
  ASSERT_TRUE(Queue.PumpUntil([&] { return !Session->Busy(); }));
  // Here the cancel comes right after the press, before there is a layout to keep, so the nest
  // ends with a warning and an empty result.
  EXPECT_EQ(Warnings, std::vector<std::string>{"Nesting iptal edildi."});
  EXPECT_EQ(Session->Layout().TotalCount, 0);
  // Once nothing is running, the same question lets the window close.
  EXPECT_TRUE(Session->QueryClose());
}

TEST_F(SessionTest, TheChosenEntryDecidesTheInstallationAndAReconnectEmptiesEverything) {
  const hostsim::TSimulatedInstall older = testing::OlderIllustrator();
  Machine.Environment.AddInstall(older);
  Machine.Environment.StartInstance(older);
  OpenDocument(ShowcaseBody());
  Open();
  // The automatic entry and two installations.
  ASSERT_EQ(Session->VersionEntries().size(), 3u);
  EXPECT_EQ(Session->StatusText(), "2 Illustrator kaydı bulundu.");
  PressAndWait(laConnect, kBusyFixed);  // automatic: the newest running one
  EXPECT_EQ(Session->StatusText(), "Illustrator 29.0.0 · simulated bağlı.");
  PressAndWait(laRead, kBusyCancellable);
  Session->SetSettingText(sbSeconds, "2");
  Session->SetOption(loImprove, false);
  PressAndWait(laNest, kBusyCancellable);
  ASSERT_GT(Session->Layout().TotalCount, 0);

  // The entries after the automatic one begin with version 29, so index 2 is the older
  // installation.
  Session->SelectVersion(2);
  EXPECT_EQ(Session->SelectedVersion(), 2);
  Changed.clear();
  Session->Press(laConnect);
  // Everything is emptied by the press itself, before the reply: the parts belong to the document
  // of the old connection.
  EXPECT_FALSE(Session->Connected());
  EXPECT_TRUE(Session->Parts().empty());
  EXPECT_TRUE(Session->PartRows().empty());
  EXPECT_EQ(Session->Layout().TotalCount, 0);
  EXPECT_EQ(TakeChanges() & (chParts | chSummary | chPreview), chParts | chSummary | chPreview);
  ASSERT_TRUE(Queue.PumpUntil([&] { return !Session->Busy(); }));
  EXPECT_EQ(Session->StatusText(), "Illustrator 27.1.0 · 683 bağlı.");

  // An entry outside the list counts as none chosen.
  Session->SelectVersion(3);
  EXPECT_EQ(Session->SelectedVersion(), -1);
  EXPECT_FALSE(Session->Enabling().Connect);
  Session->Press(laConnect);
  EXPECT_FALSE(Session->Busy());
}

TEST_F(SessionTest, StoppingDropsTheCallsStillPosted) {
  OpenDocument(ShowcaseBody());
  Open();
  Session->Press(laConnect);
  // Wait for the reply to be posted, without running it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Pending only looks at the queue. Pumping here would run the reply, and the test needs it to be
  // still waiting when the session stops.
  while (Queue.Pending() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(Queue.Pending(), 0u);
  Session->Stop();
  Changed.clear();
  // The posted call does run now, but it must find that the session has stopped and leave it
  // alone.
  Queue.PumpUntil([&] { return Queue.Pending() == 0; }, 1000);
  EXPECT_TRUE(Changed.empty());
  // The reply was dropped, so the session never learns that its request ended and stays busy and
  // unconnected.
  EXPECT_TRUE(Session->Busy());
  EXPECT_FALSE(Session->Connected());
}

// ---- The preview's geometry ----

struct TFrameCase {
  // A box, a sheet and the frame expected for them. Bottom is the pixel row of the sheet's lower
  // edge, since pixels count downwards.
  int Width, Height;
  double SheetWidth, SheetHeight;
  int TotalCount;
  bool ShowsSheet;
  int SheetWidthPx, SheetHeightPx, Left, Bottom;
};

TNestResult Sheet(double Width, double Height, int TotalCount) {
  return testing::SheetLayout(Width, Height, TotalCount);
}

TEST(PreviewFrame, ScalesCentresAndRoundsPerBox) {
  // Both sides lose 36 pixels of margin before the scale is chosen, and the sheet is then centred.
  // In the second case 48 - 36 = 12 px for 8 mm gives 1.5 px/mm, and a sheet 4 px high in a box of
  // 100 ends at 48 + 4 = 52.
  const TFrameCase cases[] = {
      // the height decides: scale 264 / 2000, (685 - 132) / 2 truncated
      {685, 300, 1000, 2000, 1, true, 132, 264, 276, 282},
      // the width decides; 3 mm x 1.5 px/mm = 4.5 px rounds to the even 4
      {48, 100, 8, 3, 1, true, 12, 4, 18, 52},
      // 7 mm x 0.5 px/mm = 3.5 px rounds up to the even 4
      {48, 100, 24, 7, 1, true, 12, 4, 18, 52},
      // a sheet thinner than a pixel is drawn one pixel high
      {100, 100, 1000, 1, 1, true, 64, 1, 18, 50},
      // no layout, or a box below 48 pixels either way: the placeholder
      {685, 300, 1000, 2000, 0, false, 0, 0, 0, 0},
      {47, 300, 1000, 2000, 1, false, 0, 0, 0, 0},
      {685, 47, 1000, 2000, 1, false, 0, 0, 0, 0},
  };
  for (const TFrameCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Width << "x" << c.Height << " sheet " << c.SheetWidth << "x" << c.SheetHeight);
    const TPreviewFrame frame = PreviewFrame(c.Width, c.Height, Sheet(c.SheetWidth, c.SheetHeight, c.TotalCount));
    EXPECT_EQ(frame.ShowsSheet, c.ShowsSheet);
    // For the placeholder the sizes mean nothing and are not compared.
    if (!c.ShowsSheet) continue;
    EXPECT_EQ(frame.SheetWidthPx, c.SheetWidthPx);
    EXPECT_EQ(frame.SheetHeightPx, c.SheetHeightPx);
    EXPECT_EQ(frame.Left, c.Left);
    EXPECT_EQ(frame.Bottom, c.Bottom);
  }
  EXPECT_DOUBLE_EQ(PreviewFrame(685, 300, Sheet(1000, 2000, 1)).Scale, 264.0 / 2000);
}

TEST(PreviewGeometry, PolygonsAreClosedPerContourWithRepeatedPixelsLeftOut) {
  TNestResult layout = Sheet(1000, 2000, 3);
  TNestPlacement framed;
  TPolygonContour hole = Square(200, 200, 200);
  hole.IsHole = true;
  // Two points 1 mm apart land on one pixel at 0.132 px/mm: the second is left out.
  hole.Polygon.Points.insert(hole.Polygon.Points.begin() + 1, TPointD{200.5, 200});
  framed.Geometry.Contours = {Square(100, 100, 400), hole};
  // The second placement has no contours. It still gets an entry in the scene, so parts and
  // placements keep the same indexes.
  layout.Placements = {framed, TNestPlacement{}};
  TPreviewGeometry geometry;
  const TPreviewScene& scene = geometry.For(layout, 685, 300);
  EXPECT_EQ(scene.Width, 685);
  EXPECT_EQ(scene.Height, 300);
  ASSERT_EQ(scene.Parts.size(), 2u);
  const TPreviewPolygon& part = scene.Parts[0];
  // Four corners and the first one repeated at the end make five points per contour. Both contours
  // share one list of points, and the counts tell where the second begins.
  EXPECT_EQ(part.Counts, (std::vector<int>{5, 5}));
  // (100, 100) mm -> (276 + 13, 282 - 13); 500 mm -> 66 px
  const std::vector<TPreviewPoint> expected = {{289, 269}, {342, 269}, {342, 216}, {289, 216}, {289, 269},
                                               {302, 256}, {329, 256}, {329, 229}, {302, 229}, {302, 256}};
  // The hole's inserted point adds nothing: 200 mm and 200.5 mm are 26.4 and 26.5 px at this
  // scale, and both land on column 302.
  EXPECT_EQ(part.Points, expected);
  EXPECT_TRUE(scene.Parts[1].Points.empty());
  EXPECT_TRUE(scene.Parts[1].Counts.empty());
}

TEST(PreviewGeometry, TheSceneIsKeptUntilTheFrameChangesOrItIsForgotten) {
  TNestResult first = Sheet(1000, 2000, 1);
  TNestPlacement placement;
  placement.Geometry.Contours = {Square(0, 0, 500)};
  first.Placements = {placement};
  TNestResult second = first;
  second.Placements.push_back(placement);

  TPreviewGeometry geometry;
  const std::uint64_t built = geometry.For(first, 685, 300).Generation;
  EXPECT_EQ(geometry.For(second, 685, 300).Generation, built);  // the same frame: kept
  // The scene still has the one part of the first layout, because a changed layout alone is not
  // noticed. Whoever replaces the layout must call Forget.
  EXPECT_EQ(geometry.For(second, 685, 300).Parts.size(), 1u);
  // (685 - 132) / 2 is truncated to 276, the same as (684 - 132) / 2, so no polygon moves. Only
  // the stored width follows the box.
  EXPECT_EQ(geometry.For(first, 684, 300).Generation, built);  // the same scale and place
  EXPECT_EQ(geometry.For(first, 684, 300).Width, 684);
  // The height decides the scale here, so 400 instead of 300 moves every point and the scene is
  // built again.
  const std::uint64_t resized = geometry.For(first, 685, 400).Generation;
  EXPECT_NE(resized, built);
  geometry.Forget();
  // The box is unchanged since the last call, so it is Forget alone that brings in the second
  // part.
  const TPreviewScene& rebuilt = geometry.For(second, 685, 400);
  EXPECT_NE(rebuilt.Generation, resized);
  EXPECT_EQ(rebuilt.Parts.size(), 2u);
  // Another geometry object never hands out a generation already used.
  TPreviewGeometry other;
  // A view may therefore compare generations without knowing which object a scene came from.
  EXPECT_NE(other.For(first, 685, 300).Generation, rebuilt.Generation);
}

TEST_F(SessionTest, ThePreviewFollowsTheLayoutShown) {
  OpenDocument("rect('Kare', 0, 0, 50, 50); disc('Disk', 100, 100, 20);");
  Open();
  ConnectAndRead();
  // The parts are read, but there is no layout yet, so the placeholder is shown.
  EXPECT_FALSE(Session->Preview(685, 394).Frame.ShowsSheet);
  PressAndWait(laNest, kBusyCancellable);
  const TPreviewScene& scene = Session->Preview(685, 394);
  EXPECT_TRUE(scene.Frame.ShowsSheet);
  EXPECT_EQ(scene.Parts.size(), 2u);
  // Dropping the layout must also reach the scene kept for this box size, or the old parts would
  // still be drawn.
  Session->SetOption(loHoles, false);
  EXPECT_FALSE(Session->Preview(685, 394).Frame.ShowsSheet);
  EXPECT_TRUE(Session->Preview(685, 394).Parts.empty());
}

}  // namespace
}  // namespace lumar
