#pragma once

// The one background thread that talks to Illustrator: connecting, reading the selection,
// nesting and exporting. The window submits one request at a time and gets exactly one
// reply per request, plus phase texts during a nest; both run on the thread that created the
// worker (the view's thread), through the view's post function, in the order posted.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "illustrator/uIllustratorConnection.h"
#include "nesting/uNestModels.h"
#include "platform/uPlatform.h"

namespace lumar {

enum TLumarAction : std::uint8_t { laConnect = 0, laRead = 1, laNest = 2, laExport = 3 };

struct TLumarRequest {
  TLumarAction Action = laConnect;
  // laConnect only: the installations of the window's last scan, the chosen entry (-1 =
  // automatic, prefer a running instance) and whether Illustrator may be started.
  std::vector<TIllustratorInstall> Installs;
  std::int32_t SelectedIndex = -1;
  bool AllowLaunch = false;
  // laRead uses FlattenTolerance, laNest the whole record.
  TNestSettings Settings;
  // laRead only: open paths and text inside a selected group are not read but travel with
  // the group's copy (TIllustratorDocument::ReadSelection).
  bool CarryOpen = false;
  // laNest only: spend the time left after the placement runs on a better layout. A cancel
  // during that phase ends the nest with the best layout found, not with an error.
  bool Improve = false;
};

// Starts empty with the request's Action; a non-empty ErrorText means failure whatever else
// it holds.
struct TLumarReply {
  TLumarAction Action = laConnect;
  std::string Description;  // connect: probe text; read: document name; export: receipt
  std::string ErrorText;
  std::vector<TNestPart> Parts;  // read only
  TNestResult Layout;            // nest only
};

// Runs Call later on the view's thread, in the order of the calls; called on the worker's
// thread. The view gives it (a queued invocation in Qt, PostMessage on Windows).
using TLumarPost = std::function<void(std::function<void()> Call)>;

using TLumarReplyEvent = std::function<void(const TLumarReply& Reply)>;
using TLumarProgressEvent = std::function<void(const std::string& MessageText)>;
// The improvement phase's state, a few times a second; Better is the best layout when it has
// changed since the last event, else empty.
using TLumarImproveEvent =
    std::function<void(const TNestImproveStatus& Status, const std::shared_ptr<const TNestResult>& Better)>;

class TIllustratorDocument;

// Create, Submit, Cancel and Destroy belong to the creating thread, which must run the calls
// that Post queues for the callbacks to arrive; Cancel may also be called from any other thread.
class TIllustratorWorker {
 public:
  // Starts the thread at once. The events come from the current platform's threading, COM
  // from its COM runtime, both taken now.
  TIllustratorWorker(TLumarPost Post, TLumarReplyEvent OnReply, TLumarProgressEvent OnProgress,
                     TLumarImproveEvent OnImprove = {});
  ~TIllustratorWorker();
  TIllustratorWorker(const TIllustratorWorker&) = delete;
  TIllustratorWorker& operator=(const TIllustratorWorker&) = delete;

  // Only while no request is outstanding: the slot holds one request, not a queue.
  void Submit(const TLumarRequest& Request);
  void Cancel();
  // Stops a running request at its next cancel check, waits for the thread (which releases
  // the connection and COM on its own thread) and drops every callback still queued, so no
  // reply or progress text runs afterwards. Idempotent; the destructor calls it.
  void Destroy();

 private:
  void Execute();
  void Serve(const TLumarRequest& Request, TLumarReply& Reply);
  bool CancelRequested() const;
  void Deliver(const TLumarReply& Reply);
  void Report(const std::string& MessageText);
  void ReportImprovement(const TNestImproveStatus& Status, std::shared_ptr<const TNestResult> Better);
  // Posts Call to run on the creating thread unless Destroy has run by then.
  void PostCall(std::function<void()> Call);

  platform::IThreading* FThreads;
  platform::IComRuntime* FCom;
  std::unique_ptr<platform::IEvent> FWake;    // auto-reset: Submit and Destroy wake the thread
  std::unique_ptr<platform::IEvent> FCancel;  // manual-reset: set by Cancel, reset by Submit
  TLumarRequest FRequest;
  TLumarReplyEvent FOnReply;
  TLumarProgressEvent FOnProgress;
  TLumarImproveEvent FOnImprove;
  std::atomic<bool> FTerminated{false};
  TLumarPost FPost;
  // Read and cleared on the creating thread only: every posted call checks it when it runs,
  // so Destroy drops those still pending.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::thread FThread;

  // Worker-thread state: the connection, the parts of the last read and the last layout.
  std::unique_ptr<TIllustratorDocument> FDoc;
  std::vector<TNestPart> FParts;
  TNestResult FLayout;
  std::int32_t FInit = 0;
};

}  // namespace lumar
