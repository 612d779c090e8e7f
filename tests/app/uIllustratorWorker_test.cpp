/*
 * Runs the Illustrator worker against a simulated machine and checks what its requests send back.
 * A test submits a request through the fixture's Run, which waits until the reply callback has
 * stored one more reply, so the requests of a test follow one another. The worker keeps its
 * connection, the parts read and the last layout between requests, so connect, read, nest and
 * export depend on what came before; many tests check the message given when a step is missing or
 * its state was dropped. Others cancel or destroy the worker in mid-nest, or count apartment
 * set-ups and releases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>

#include <QTest>

#include "app/uAppFixtures.h"
#include "app/uIllustratorWorker.h"
#include "app/uNestSummary.h"
#include "app/uQtPost.h"
#include "platform/portable/uPortableThreading.h"

namespace lumar {
namespace {

using testing::DocumentScript;
using testing::TestApplication;
using testing::WaitUntil;

const std::string kConnectFirst = "Önce Illustrator’a bağlanın.";
const std::string kReadFirst = "Önce seçili vektörleri okuyun.";

// Counts apartment set-up and tear-down; everything else goes to the simulated runtime.
class TCountingCom final : public platform::IComRuntime {
 public:
  // Keeps only a reference, so the inner runtime must outlive this object; the fixture declares
  // Machine before Counting for that.
  explicit TCountingCom(platform::IComRuntime& Inner) : FInner(Inner) {}
  std::int32_t InitializeApartment() override {
    // Counted before the call is passed on, so a failed attempt counts too: the failure test
    // expects Initialized 1 and Uninitialized 0.
    ++Initialized;
    return FInner.InitializeApartment();
  }
  void Uninitialize() override {
    ++Uninitialized;
    FInner.Uninitialize();
  }
  std::string ErrorText(std::int32_t Code) const override { return FInner.ErrorText(Code); }
  std::string ClassIdFromProgID(const std::string& ProgID) override { return FInner.ClassIdFromProgID(ProgID); }
  platform::TAutomationApp GetActiveObject(const std::string& ProgID) override {
    return FInner.GetActiveObject(ProgID);
  }
  platform::TAutomationApp CreateInstance(const std::string& ProgID) override {
    return FInner.CreateInstance(ProgID);
  }
  std::string NewGuid() override { return FInner.NewGuid(); }

  // Atomic because the worker sets up and releases its apartment on its own thread while the test
  // reads the counts from another.
  std::atomic<int> Initialized{0};
  std::atomic<int> Uninitialized{0};

 private:
  platform::IComRuntime& FInner;
};

// An application that answers Version but whose scripts never run, so the probe fails.
class TScriptlessApp final : public platform::IAutomationApp {
 public:
  std::string Version() override { return "29.0.0"; }
  std::int32_t DocumentsCount() override { return 0; }
  platform::TObjectIdentity ActiveDocumentIdentity() override { throw Exception("belge yok"); }
  // The text thrown here is the one FailedProbeReleasesTheNewConnection expects as the ErrorText
  // of its connect request.
  std::string DoJavaScript(const std::string&) override {
    throw platform::EOleSysError("Komut dosyası çalıştırılamadı.", std::int32_t(0x80020009));
  }
};

TLumarRequest Request(TLumarAction Action) {
  TLumarRequest request;
  request.Action = Action;
  request.Settings = DefaultNestSettings();
  return request;
}

TLumarRequest NestRequest(const TNestSettings& Settings) {
  TLumarRequest request = Request(laNest);
  request.Settings = Settings;
  return request;
}

// The 400 x 300 sheet is expected to take all of kThreeParts, and the 5 second limit keeps a nest
// well within the 60 seconds Run waits by default.
TNestSettings QuickSettings() {
  TNestSettings settings = DefaultNestSettings();
  settings.SheetWidth = 400;
  settings.SheetHeight = 300;
  settings.TimeLimitSeconds = 5;
  return settings;
}

// The platform the worker takes at creation: the simulated machine, with COM counted.
class WorkerTest : public ::testing::Test {
 protected:
  // The scope has to stand before a worker is created, because the worker takes its platform then.
  // A null slot replaces nothing: FailedWaitEndsTheThreadQuietly relies on this when its own scope
  // leaves COM null and Counting still sees the release.
  WorkerTest() : Counting(Machine.Environment.Com()), CountingScope(platform::TPlatform{nullptr, nullptr, &Counting, nullptr}) {
    TestApplication();
  }
  // Members are destroyed in reverse order, so Replies, Progress and Events would go before
  // Worker. Ending the worker here keeps its callbacks from writing to vectors that no longer
  // exist.
  ~WorkerTest() override { Worker.reset(); }

  void StartWorker() {
    Worker = std::make_unique<TIllustratorWorker>(
        QueuedPost(&TestApplication()),
        [this](const TLumarReply& Reply) {
          Replies.push_back(Reply);
          Events.push_back("reply");
        },
        [this](const std::string& Text) {
          Progress.push_back(Text);
          Events.push_back("progress");
        });
  }

  // Submits and waits for the one reply; checks it answers this request.
  TLumarReply Run(const TLumarRequest& Submitted, int TimeoutMs = 60000) {
    if (!Worker) StartWorker();
    // Waiting for growth over this count lets Run be used at any point of a test: after three
    // replies it waits for the fourth.
    const std::size_t before = Replies.size();
    Worker->Submit(Submitted);
    EXPECT_TRUE(WaitUntil([&] { return Replies.size() > before; }, TimeoutMs));
    // After a timeout the caller gets an empty reply, so back() is not called on an empty vector
    // and an earlier reply is not taken for this one.
    if (Replies.size() <= before) return TLumarReply{};
    EXPECT_EQ(Replies.size(), before + 1);
    EXPECT_EQ(Replies.back().Action, Submitted.Action);
    // Returned by value because tests hold several replies at once, and a later push_back may move
    // the vector's elements.
    return Replies.back();
  }

  // The sender fills in Installs; a connect request without any is refused with a message of its
  // own, as ConnectWithoutInstallationsFails shows. The index -1 picks no entry of that list.
  TLumarRequest Connect() {
    TLumarRequest request = Request(laConnect);
    request.Installs = DiscoverIllustrator();
    request.SelectedIndex = -1;
    return request;
  }

  // A failed ASSERT leaves only this function, which must return void for it to compile; the
  // calling test goes on, with the failure recorded. A script result of "0" counts as a document
  // that was not set up.
  void OpenDocument(const std::string& Body) {
    ASSERT_NE(Machine.App->DoJavaScript(DocumentScript(Body)), "0");
  }

  // Connected, with the given document read.
  std::vector<TNestPart> ConnectAndRead(const std::string& Body) {
    OpenDocument(Body);
    EXPECT_EQ(Run(Connect()).ErrorText, "");
    const TLumarReply read = Run(Request(laRead));
    EXPECT_EQ(read.ErrorText, "");
    return read.Parts;
  }

  testing::TSimulatedMachine Machine;
  TCountingCom Counting;
  platform::TScopedPlatform CountingScope;
  std::unique_ptr<TIllustratorWorker> Worker;
  std::vector<TLumarReply> Replies;
  std::vector<std::string> Progress;
  std::vector<std::string> Events;
};

// Later calls draw on top of earlier ones, so Pul, drawn last, is frontmost and becomes Parts[0]
// of a read.
const char kThreeParts[] = R"(
plate('Flanş', 0, 0, 120, 80, 25);
ring('Halka', 200, 50, 45, 32);
disc('Pul', 300, 50, 18);
)";

// Enough parts and angles that a nest runs long after its first phase text.
std::string LongJobBody() {
  // 40 rounds give 80 parts, P0 to P39 and L0 to L39. Neighbours start 150 apart, more than the
  // 120 given for a plate, and the second kind sits in a row of its own at 200.
  std::string body;
  for (int i = 0; i < 40; ++i) {
    const std::string x = std::to_string(i * 150);
    body += "plate('P" + std::to_string(i) + "', " + x + ", 0, 120, 80, 25);\n";
    body += "ell('L" + std::to_string(i) + "', " + x + ", 200, 110, 70, 25);\n";
  }
  return body;
}

TNestSettings LongJobSettings() {
  TNestSettings settings = DefaultNestSettings();
  // A step of 1 degree allows 360 angles for a part. The 120 second limit is twice the 60 seconds
  // the cancel and destroy tests allow, so a nest that simply ran out its time would fail them.
  settings.RotationStep = 1;
  settings.TimeLimitSeconds = 120;
  return settings;
}

TEST_F(WorkerTest, EachActionGetsExactlyOneReplyWithItsResult) {
  OpenDocument(kThreeParts);
  const TLumarReply connect = Run(Connect());
  EXPECT_EQ(connect.ErrorText, "");
  EXPECT_EQ(connect.Description, "29.0.0 · simulated");
  EXPECT_TRUE(connect.Parts.empty());

  const TLumarReply read = Run(Request(laRead));
  EXPECT_EQ(read.ErrorText, "");
  ASSERT_EQ(read.Parts.size(), 3u);
  EXPECT_EQ(read.Parts[0].Name, "Pul");  // selection order: frontmost first
  EXPECT_FALSE(read.Description.empty());
  EXPECT_EQ(read.Layout.TotalCount, 0);

  const std::size_t progress_before = Progress.size();
  const TLumarReply nest = Run(NestRequest(QuickSettings()));
  EXPECT_EQ(nest.ErrorText, "");
  EXPECT_EQ(nest.Layout.TotalCount, 3);
  EXPECT_EQ(nest.Layout.Placements.size(), 3u);
  EXPECT_TRUE(nest.Parts.empty());
  EXPECT_EQ(nest.Description, "");

  // Phase texts only during the nest, each a phase name and "…", all before its reply.
  std::set<std::string> phase_texts;
  for (const char* name : PhaseNames) phase_texts.insert(std::string(name) + "…");
  ASSERT_GT(Progress.size(), progress_before);
  for (std::size_t i = progress_before; i < Progress.size(); ++i) EXPECT_TRUE(phase_texts.count(Progress[i])) << Progress[i];
  // This is the front of the whole list, not of the nest's share, so it also fails if connect or
  // read sent some other text before.
  EXPECT_EQ(Progress.front(), "Hızlı yerleşim…");
  // Events holds both kinds of callback in order of arrival; a reply at the end means no phase
  // text came after it.
  EXPECT_EQ(Events.back(), "reply");

  const TLumarReply exported = Run(Request(laExport));
  EXPECT_EQ(exported.ErrorText, "");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix
  // whatever follows it in the name.
  EXPECT_EQ(exported.Description.rfind("NESTING_RESULT_", 0), 0u) << exported.Description;
  EXPECT_NE(exported.Description.find(" · 3 parça"), std::string::npos) << exported.Description;
  EXPECT_EQ(Replies.size(), 4u);
}

TEST_F(WorkerTest, FailedComInitialisationFailsEveryRequestAndIsNotUndone) {
  const std::int32_t code = std::int32_t(0x80010106);  // RPC_E_CHANGED_MODE
  Machine.Environment.Com().FailInitialization(code);
  const std::string text = Counting.ErrorText(code);
  ASSERT_FALSE(text.empty());
  for (TLumarAction action : {laConnect, laRead, laNest, laExport}) {
    TLumarRequest request = action == laConnect ? Connect() : Request(action);
    EXPECT_EQ(Run(request).ErrorText, text) << int(action);
  }
  // The counts are read after the worker has ended, so a release made on the way out would show.
  // COM wants a release only for a set-up that succeeded, and the single attempt has to answer all
  // four requests.
  Worker->Destroy();
  EXPECT_EQ(Counting.Initialized, 1);
  EXPECT_EQ(Counting.Uninitialized, 0);
}

TEST_F(WorkerTest, ApartmentIsReleasedWhenTheWorkerEnds) {
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  // The release must be done by the time Destroy returns, since the count is read straight
  // afterwards.
  Worker->Destroy();
  EXPECT_EQ(Counting.Initialized, 1);
  EXPECT_EQ(Counting.Uninitialized, 1);
}

TEST_F(WorkerTest, RequestsWithoutConnectionAskToConnectFirst) {
  // The connection is checked ahead of parts and layout: nest and export lack those as well, yet
  // ask for the connection.
  for (TLumarAction action : {laRead, laNest, laExport}) EXPECT_EQ(Run(Request(action)).ErrorText, kConnectFirst);
}

TEST_F(WorkerTest, NestRightAfterConnectAsksToReadFirst) {
  OpenDocument(kThreeParts);
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  const TLumarReply nest = Run(Request(laNest));
  EXPECT_EQ(nest.ErrorText, kReadFirst);
  EXPECT_EQ(nest.Layout.TotalCount, 0);
}

TEST_F(WorkerTest, ConnectWithoutInstallationsFails) {
  TLumarRequest request = Request(laConnect);
  EXPECT_EQ(Run(request).ErrorText, "Kayıtlı Illustrator kurulumu bulunamadı.");
  EXPECT_EQ(Run(Request(laRead)).ErrorText, kConnectFirst);
}

TEST_F(WorkerTest, FailedConnectAfterSuccessLeavesWorkerDisconnected) {
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  // The worker still holds its first connection when the instance stops. The failed reconnect must
  // drop it, or the read below would use the old one instead of asking to connect.
  Machine.Environment.StopInstance(hostsim::kBuiltInClassID);
  const TLumarReply reconnect = Run(Connect());
  EXPECT_EQ(reconnect.ErrorText.rfind("Kayıtlı sürümlerde açık Illustrator COM oturumu bulunamadı. ", 0), 0u)
      << reconnect.ErrorText;
  EXPECT_EQ(Run(Request(laRead)).ErrorText, kConnectFirst);
}

TEST_F(WorkerTest, FailedProbeReleasesTheNewConnection) {
  auto scriptless = std::make_shared<TScriptlessApp>();
  Machine.Environment.Com().RegisterActiveObject(hostsim::kBuiltInClassID, scriptless);
  EXPECT_EQ(Run(Connect()).ErrorText, "Komut dosyası çalıştırılamadı.");
  // Takes away the registration's hold on the application, so a count of 1 means that only the
  // local pointer is left and the worker kept nothing from the failed probe.
  Machine.Environment.Com().RevokeActiveObject(hostsim::kBuiltInClassID);
  EXPECT_EQ(scriptless.use_count(), 1);
  EXPECT_EQ(Run(Request(laRead)).ErrorText, kConnectFirst);
}

TEST_F(WorkerTest, FailedReadKeepsTheConnection) {
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  const TLumarReply failed = Run(Request(laRead));
  EXPECT_EQ(failed.ErrorText, "Illustrator’da açık belge yok.");
  EXPECT_TRUE(failed.Parts.empty());
  // The document is opened without connecting again, so the read that follows succeeds only if the
  // failed one left the connection in place.
  OpenDocument(kThreeParts);
  const TLumarReply read = Run(Request(laRead));
  EXPECT_EQ(read.ErrorText, "");
  EXPECT_EQ(read.Parts.size(), 3u);
}

TEST_F(WorkerTest, ExportBeforeAnyNestIsRefusedByTheExport) {
  ConnectAndRead(kThreeParts);
  // The parts are there but no layout is, hence a different message from kReadFirst, which is
  // given when nothing has been read.
  EXPECT_EQ(Run(Request(laExport)).ErrorText, "Aktarılacak yerleşim yok.");
}

TEST_F(WorkerTest, TwoNestsInARowWorkOnTheSamePartsAndTheLastLayoutIsExported) {
  ConnectAndRead(kThreeParts);
  TNestSettings wide = QuickSettings();
  const TLumarReply first = Run(NestRequest(wide));
  TNestSettings narrow = QuickSettings();
  // The second nest has to start from all parts read, not from what the first one placed. A
  // rotation step of 360 leaves one orientation, and on 150 x 120 some parts stay out: TotalCount
  // remains 3 while Placements is shorter.
  narrow.SheetWidth = 150;
  narrow.SheetHeight = 120;
  narrow.RotationStep = 360;
  const TLumarReply second = Run(NestRequest(narrow));
  ASSERT_EQ(first.ErrorText, "");
  ASSERT_EQ(second.ErrorText, "");
  EXPECT_EQ(first.Layout.TotalCount, 3);
  EXPECT_EQ(second.Layout.TotalCount, 3);
  EXPECT_EQ(second.Layout.Settings.SheetWidth, 150);
  EXPECT_EQ(first.Layout.Placements.size(), 3u);
  EXPECT_LT(second.Layout.Placements.size(), 3u);  // the 120 mm plate cannot join the others
  // The two nests place different numbers of parts, so the count in the description tells which
  // layout was exported.
  const TLumarReply exported = Run(Request(laExport));
  EXPECT_NE(exported.Description.find(" · " + std::to_string(second.Layout.Placements.size()) + " parça"),
            std::string::npos)
      << exported.Description;
}

TEST_F(WorkerTest, ReconnectDropsPartsAndLayout) {
  ConnectAndRead(kThreeParts);
  EXPECT_EQ(Run(NestRequest(QuickSettings())).ErrorText, "");
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  EXPECT_EQ(Run(NestRequest(QuickSettings())).ErrorText, kReadFirst);
  EXPECT_EQ(Run(Request(laExport)).ErrorText, kReadFirst);  // the new connection has read nothing
}

TEST_F(WorkerTest, CancelWhileIdleDoesNotReachTheNextRequest) {
  OpenDocument(kThreeParts);
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  // No request is running, so this cancel has nothing to stop; were it remembered, the read below
  // would be cancelled.
  Worker->Cancel();
  const TLumarReply read = Run(Request(laRead));
  EXPECT_EQ(read.ErrorText, "");
  EXPECT_EQ(read.Parts.size(), 3u);
}

TEST_F(WorkerTest, CancelDuringNestStopsItWithoutLayout) {
  ConnectAndRead(LongJobBody());
  const std::size_t before = Replies.size();
  const auto start = std::chrono::steady_clock::now();
  Worker->Submit(NestRequest(LongJobSettings()));
  // Connect and read send no progress, so the first text shows that the nest is under way and the
  // cancel reaches it in mid-run.
  ASSERT_TRUE(WaitUntil([&] { return !Progress.empty(); }));
  Worker->Cancel();
  ASSERT_TRUE(WaitUntil([&] { return Replies.size() > before; }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A reference into Replies holds only until the next reply is stored, so the checks on it come
  // before the export request.
  const TLumarReply& nest = Replies.back();
  EXPECT_EQ(nest.Action, laNest);
  EXPECT_EQ(nest.ErrorText, "Nesting iptal edildi.");
  EXPECT_EQ(nest.Layout.TotalCount, 0);
  EXPECT_TRUE(nest.Layout.Placements.empty());
  EXPECT_LT(seconds, 60);
  // The worker dropped its layout, and the cancel does not outlive its request.
  EXPECT_EQ(Run(Request(laExport)).ErrorText, "Aktarılacak yerleşim yok.");
}

TEST_F(WorkerTest, CancelDuringImprovementEndsTheNestWithTheBestLayout) {
  OpenDocument(testing::ShowcaseBody());
  std::vector<TNestImproveStatus> statuses;
  // Built here because StartWorker passes no callback for improvement statuses; Run finds Worker
  // set and does not replace it.
  Worker = std::make_unique<TIllustratorWorker>(
      QueuedPost(&TestApplication()), [this](const TLumarReply& Reply) { Replies.push_back(Reply); },
      [this](const std::string& Text) { Progress.push_back(Text); },
      [&](const TNestImproveStatus& Status, const std::shared_ptr<const TNestResult>&) { statuses.push_back(Status); });
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  EXPECT_EQ(Run(Request(laRead)).ErrorText, "");
  TLumarRequest request = NestRequest(QuickSettings());
  request.Settings.SheetWidth = testing::kShowcaseSheetWidth;
  request.Settings.SheetHeight = testing::kShowcaseSheetHeight;
  request.Settings.TimeLimitSeconds = 120;
  request.Improve = true;
  const std::size_t before = Replies.size();
  Worker->Submit(request);
  // A status arrives once there is a layout to improve. Cancelling now keeps that layout and gives
  // no error, whereas the cancel in the first phase of the test above ends with an error and no
  // layout.
  ASSERT_TRUE(WaitUntil([&] { return !statuses.empty(); }));
  EXPECT_EQ(statuses.front().Placed, 11);  // the strip longer than the sheet stays out
  EXPECT_EQ(statuses.front().Total, 12);
  Worker->Cancel();
  ASSERT_TRUE(WaitUntil([&] { return Replies.size() > before; }));
  const TLumarReply& nest = Replies.back();
  EXPECT_EQ(nest.ErrorText, "");
  EXPECT_EQ(nest.Layout.Improvement.Stop, isCancelled);
  EXPECT_EQ(nest.Layout.Placements.size(), 11u);
  // The kept layout is the worker's, so it is the one exported.
  const TLumarReply exported = Run(Request(laExport));
  EXPECT_EQ(exported.ErrorText, "");
  EXPECT_NE(exported.Description.find(" · 11 parça"), std::string::npos) << exported.Description;
}

TEST_F(WorkerTest, DestroyDuringNestStopsItAndNothingArrivesAfterwards) {
  ConnectAndRead(LongJobBody());
  const std::size_t replies = Replies.size();
  Worker->Submit(NestRequest(LongJobSettings()));
  ASSERT_TRUE(WaitUntil([&] { return !Progress.empty(); }));
  // Taken just before Destroy with no event processing in between, so whatever the worker has
  // already posted but not delivered would raise the count during the wait below.
  const std::size_t events = Events.size();
  const auto start = std::chrono::steady_clock::now();
  Worker->Destroy();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60);
  QTest::qWait(200);
  EXPECT_EQ(Events.size(), events);
  EXPECT_EQ(Replies.size(), replies);
  EXPECT_EQ(Counting.Uninitialized, 1);
}

TEST_F(WorkerTest, FailedWaitEndsTheThreadQuietly) {
  platform::TPortableThreading threads;
  // Must precede StartWorker, as the worker takes its threading at creation.
  platform::TScopedPlatform scope(platform::TPlatform{nullptr, nullptr, nullptr, &threads});
  StartWorker();
  EXPECT_EQ(Run(Connect()).ErrorText, "");
  // Set after the connect has been answered, so that request goes through and the failure strikes
  // while the worker waits for work.
  threads.FailNextWait();
  Worker->Submit(Request(laRead));
  // There is no reply to wait for, so a fixed time is given in which a wrong one could arrive; the
  // single reply counted next is the connect's.
  QTest::qWait(300);
  EXPECT_EQ(Replies.size(), 1u);
  // Ended here because the local threading object goes out of scope before the fixture's
  // destructor resets Worker. The apartment must be released once even though the thread stopped
  // on a failed wait.
  Worker->Destroy();
  EXPECT_EQ(Counting.Uninitialized, 1);
}

}  // namespace
}  // namespace lumar
