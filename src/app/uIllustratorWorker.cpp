/*
 * Runs the Illustrator calls and the nesting on one thread of its own, so that the calling thread
 * never waits for them except in Destroy. Submit copies a request into a single slot and sets the
 * wake event; Execute picks it up, Serve carries it out and Deliver posts the reply back. The
 * connection, the parts and the layout stay between requests, so a nest uses the parts of the last
 * read and an export the layout of the last nest. Running work polls a separate cancel event.
 */
#include "app/uIllustratorWorker.h"

#include "app/uNestSummary.h"
#include "illustrator/uIllustratorDocument.h"
#include "nesting/uNestEngine.h"

namespace lumar {

namespace {

constexpr char kEllipsis[] = "…";
constexpr char kConnectFirst[] = "Önce Illustrator’a bağlanın.";
constexpr char kReadFirst[] = "Önce seçili vektörleri okuyun.";

}  // namespace

TIllustratorWorker::TIllustratorWorker(TLumarPost Post, TLumarReplyEvent OnReply, TLumarProgressEvent OnProgress,
                                       TLumarImproveEvent OnImprove)
    : FThreads(platform::CurrentPlatform().Threads),
      FCom(platform::CurrentPlatform().Com),
      FOnReply(std::move(OnReply)),
      FOnProgress(std::move(OnProgress)),
      FOnImprove(std::move(OnImprove)),
      FPost(std::move(Post)) {
  // Both events must exist before the thread starts, because Execute waits on FWake at once.
  FWake = FThreads->CreateEvent(false);
  FCancel = FThreads->CreateEvent(true);
  FThread = std::thread([this] { Execute(); });
}

TIllustratorWorker::~TIllustratorWorker() { Destroy(); }

// FRequest is written without a lock; this relies on the worker reading the slot only after FWake
// is set, and on no request being outstanding.
void TIllustratorWorker::Submit(const TLumarRequest& Request) {
  FRequest = Request;
  // Reset before waking, so that a cancel left over from an earlier request never reaches
  // this one.
  FCancel->Reset();
  FWake->Set();
}

void TIllustratorWorker::Cancel() {
  if (FCancel) FCancel->Set();
}

void TIllustratorWorker::Destroy() {
  // The flag goes up before FWake is set, so that the woken thread sees it and leaves the loop.
  // The events are released only after the join, as the thread uses them until then.
  FTerminated = true;
  if (FWake) FWake->Set();
  Cancel();
  if (FThread.joinable()) FThread.join();
  // The calls posted and not yet run find the flag down and do nothing.
  *FAlive = false;
  FCancel.reset();
  FWake.reset();
}

bool TIllustratorWorker::CancelRequested() const { return FTerminated || FCancel->Wait(0); }

void TIllustratorWorker::Execute() {
  if (FTerminated) return;
  // A negative result is kept, not thrown here: Serve turns it into the error of each request.
  // Zero and positive results count as success and are balanced by Uninitialize at the end.
  FInit = FCom->InitializeApartment();
  for (;;) {
    if (FTerminated) break;
    const platform::TWakeResult wake = FThreads->WaitForEventOrMessages(*FWake);
    if (wake == platform::wrMessages) {
      // The thread's COM apartment needs its messages dispatched while it is idle.
      FThreads->PumpMessages();
      continue;
    }
    if (wake != platform::wrSignalled) break;
    if (FTerminated) break;

    const TLumarRequest request = FRequest;
    TLumarReply reply;
    reply.Action = request.Action;
    // An exception leaving the thread function would end the program, so it becomes the reply's
    // ErrorText and the request still gets its answer.
    try {
      Serve(request, reply);
    } catch (const std::exception& error) {
      reply.ErrorText = FailureText(error);
    }
    Deliver(reply);
  }
  // The document is released while the COM apartment it was created in still exists.
  FDoc.reset();
  FParts.clear();
  FLayout = TNestResult{};
  if (FInit >= 0) FCom->Uninitialize();
}

void TIllustratorWorker::Serve(const TLumarRequest& Request, TLumarReply& Reply) {
  if (FInit < 0) throw platform::EOleSysError(FCom->ErrorText(FInit), FInit);
  if (Request.Action != laConnect && !FDoc) throw Exception(kConnectFirst);
  const TNestCancel cancel = [this] { return CancelRequested(); };

  switch (Request.Action) {
    case laConnect: {
      FParts.clear();
      FLayout = TNestResult{};
      FDoc.reset();
      std::string version;
      platform::TAutomationApp app =
          ConnectPreferredIllustrator(Request.Installs, Request.SelectedIndex, Request.AllowLaunch, version);
      FDoc = std::make_unique<TIllustratorDocument>(app);
      try {
        Reply.Description = FDoc->Probe();
      } catch (...) {
        // A document that fails its probe is dropped, so a later request is told to connect first.
        FDoc.reset();
        throw;
      }
      break;
    }
    case laRead:
      FParts.clear();
      FLayout = TNestResult{};
      FParts =
          FDoc->ReadSelection(Request.Settings.FlattenTolerance, cancel, Reply.Description, Request.CarryOpen);
      Reply.Parts = FParts;
      break;
    case laNest: {
      // Emptied before the calculation, so a nest that fails leaves no earlier layout behind to be
      // exported.
      FLayout = TNestResult{};
      if (FParts.empty()) throw Exception(kReadFirst);
      const TNestPhaseProgress phase = [this](TNestPhase Phase) {
        Report(std::string(PhaseNames[Phase]) + kEllipsis);
      };
      TNestJobOptions options;
      options.Improve = Request.Improve;
      // Better layouts go to the window with the next status, so it redraws at most as often
      // as the status changes (a few times a second).
      std::shared_ptr<const TNestResult> better;
      options.OnBetterLayout = [&better](const TNestResult& Layout) {
        better = std::make_shared<const TNestResult>(Layout);
      };
      options.OnImproveStatus = [&](const TNestImproveStatus& Status) {
        ReportImprovement(Status, std::move(better));
        better.reset();
      };
      FLayout = CalculateNest(FParts, Request.Settings, options, cancel, TNestProgress(), phase);
      Reply.Layout = FLayout;
      break;
    }
    case laExport:
      Reply.Description = FDoc->ExportNest(FLayout);
      break;
  }
}

void TIllustratorWorker::PostCall(std::function<void()> Call) {
  // The call holds its own share of the flag and does not go through this, so it can still test
  // the flag after the worker is gone.
  FPost([alive = FAlive, call = std::move(Call)] {
    if (*alive) call();
  });
}

void TIllustratorWorker::Deliver(const TLumarReply& Reply) {
  PostCall([receiver = FOnReply, reply = Reply] { if (receiver) receiver(reply); });
}

void TIllustratorWorker::Report(const std::string& MessageText) {
  PostCall([receiver = FOnProgress, text = MessageText] { if (receiver) receiver(text); });
}

void TIllustratorWorker::ReportImprovement(const TNestImproveStatus& Status,
                                           std::shared_ptr<const TNestResult> Better) {
  PostCall([receiver = FOnImprove, status = Status, better = std::move(Better)] {
    if (receiver) receiver(status, better);
  });
}

}  // namespace lumar
