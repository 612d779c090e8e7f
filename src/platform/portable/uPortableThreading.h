#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/uPlatform.h"

namespace lumar::platform {

// Events and per-thread message queues on the standard library. A thread's queue receives
// messages only through PostMessageTo (there is no window system here), so
// WaitForEventOrMessages returns wrMessages only after something was posted to the waiting
// thread. Thread-safe.
class TPortableThreading final : public IThreading {
 public:
  TPortableThreading();
  ~TPortableThreading() override;

  std::unique_ptr<IEvent> CreateEvent(bool ManualReset) override;
  // Event must come from this object's CreateEvent.
  TWakeResult WaitForEventOrMessages(IEvent& Event) override;
  // Runs every message queued for the calling thread, in the order posted.
  void PumpMessages() override;

  // Queues Message for Thread and wakes it if it waits.
  void PostMessageTo(std::thread::id Thread, std::function<void()> Message);
  // Makes the next WaitForEventOrMessages (on any thread) return wrFailed.
  void FailNextWait();

  struct THub;

 private:
  std::shared_ptr<THub> FHub;
};

}  // namespace lumar::platform
