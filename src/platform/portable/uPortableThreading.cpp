/*
 * Lets a thread sleep until its event is set or a message is queued for it, using the hub's one
 * lock and condition. Setting an event, posting a message or requesting a failure changes state
 * under that lock and wakes all waiters, and each waiter then rechecks what it is waiting for.
 * Events share ownership of the hub, so they stay usable after the threading object is gone.
 */
#include "platform/portable/uPortableThreading.h"

#include <chrono>

namespace lumar::platform {

// One lock and one condition for all events and queues of a threading object, so that a
// thread can wait for "its event or its messages" without polling.
struct TPortableThreading::THub {
  std::mutex Lock;
  std::condition_variable Changed;
  std::map<std::thread::id, std::deque<std::function<void()>>> Queues;
  bool FailNextWait = false;
};

namespace {

class TPortableEvent final : public IEvent {
 public:
  TPortableEvent(std::shared_ptr<TPortableThreading::THub> Hub, bool ManualReset)
      : FHub(std::move(Hub)), FManualReset(ManualReset) {}

  void Set() override {
    std::lock_guard<std::mutex> guard(FHub->Lock);
    FSignalled = true;
    FHub->Changed.notify_all();
  }

  void Reset() override {
    std::lock_guard<std::mutex> guard(FHub->Lock);
    FSignalled = false;
  }

  bool Wait(std::uint32_t TimeoutMs) override {
    std::unique_lock<std::mutex> lock(FHub->Lock);
    // The predicate handles an event set before the wait began, as well as wake-ups caused by
    // other events or messages.
    bool signalled = FHub->Changed.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                                            [this] { return FSignalled; });
    if (signalled) ConsumeLocked();
    return signalled;
  }

  // Caller holds the hub's lock.
  bool SignalledLocked() const { return FSignalled; }
  // Clearing under the same lock that saw the signal means one Set releases at most one waiter of
  // an auto-reset event. A manual-reset event stays set until Reset.
  void ConsumeLocked() {
    if (!FManualReset) FSignalled = false;
  }
  const TPortableThreading::THub* Hub() const { return FHub.get(); }

 private:
  std::shared_ptr<TPortableThreading::THub> FHub;
  bool FManualReset;
  bool FSignalled = false;
};

}  // namespace

TPortableThreading::TPortableThreading() : FHub(std::make_shared<THub>()) {}
TPortableThreading::~TPortableThreading() = default;

std::unique_ptr<IEvent> TPortableThreading::CreateEvent(bool ManualReset) {
  return std::make_unique<TPortableEvent>(FHub, ManualReset);
}

TWakeResult TPortableThreading::WaitForEventOrMessages(IEvent& Event) {
  auto* event = dynamic_cast<TPortableEvent*>(&Event);
  // An event of another hub is guarded by a different lock, and its Set would not wake this wait.
  if (!event || event->Hub() != FHub.get()) return wrFailed;
  const auto self = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(FHub->Lock);
  for (;;) {
    if (FHub->FailNextWait) {
      FHub->FailNextWait = false;
      return wrFailed;
    }
    // The event is tested before the queue, so when both are ready the result is wrSignalled and
    // the messages stay queued.
    if (event->SignalledLocked()) {
      event->ConsumeLocked();
      return wrSignalled;
    }
    auto queue = FHub->Queues.find(self);
    if (queue != FHub->Queues.end() && !queue->second.empty()) return wrMessages;
    FHub->Changed.wait(lock);
  }
}

void TPortableThreading::PumpMessages() {
  const auto self = std::this_thread::get_id();
  for (;;) {
    std::function<void()> message;
    {
      std::lock_guard<std::mutex> guard(FHub->Lock);
      auto queue = FHub->Queues.find(self);
      if (queue == FHub->Queues.end() || queue->second.empty()) return;
      message = std::move(queue->second.front());
      queue->second.pop_front();
    }
    // Runs with the lock released, so a message may post or set events itself. One that it posts
    // to this thread runs in this same call.
    if (message) message();
  }
}

void TPortableThreading::PostMessageTo(std::thread::id Thread, std::function<void()> Message) {
  std::lock_guard<std::mutex> guard(FHub->Lock);
  FHub->Queues[Thread].push_back(std::move(Message));
  // All waiters share the condition, so waking just one could pick a thread this message is not
  // for.
  FHub->Changed.notify_all();
}

void TPortableThreading::FailNextWait() {
  std::lock_guard<std::mutex> guard(FHub->Lock);
  FHub->FailNextWait = true;
  FHub->Changed.notify_all();
}

}  // namespace lumar::platform
