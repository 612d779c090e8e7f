/*
 * Tests the portable events and per-thread message queues. WaitForEventOrMessages returns when the
 * event is set or a message arrives for the calling thread, and PumpMessages then runs that
 * thread's messages. Events belong to the TPortableThreading that made them.
 */
#include "platform/portable/uPortableThreading.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace lumar::platform {
namespace {

TEST(PortableThreading, AutoResetEventsAreConsumedByOneWait) {
  TPortableThreading threads;
  auto event = threads.CreateEvent(false);
  EXPECT_FALSE(event->Wait(0));
  event->Set();
  EXPECT_TRUE(event->Wait(0));
  EXPECT_FALSE(event->Wait(0));
  event->Set();
  // The combined wait consumes an auto-reset event just as Wait does, so the next poll finds
  // nothing.
  EXPECT_EQ(threads.WaitForEventOrMessages(*event), wrSignalled);
  EXPECT_FALSE(event->Wait(0));
}

TEST(PortableThreading, ManualResetEventsStaySignalledUntilReset) {
  TPortableThreading threads;
  auto event = threads.CreateEvent(true);
  event->Set();
  EXPECT_TRUE(event->Wait(0));
  EXPECT_EQ(threads.WaitForEventOrMessages(*event), wrSignalled);
  EXPECT_TRUE(event->Wait(0));
  event->Reset();
  EXPECT_FALSE(event->Wait(10));
}

TEST(PortableThreading, WaitWakesWhenAnotherThreadSetsTheEvent) {
  TPortableThreading threads;
  auto event = threads.CreateEvent(false);
  std::thread setter([&] {
    // The pause makes it likely that the main thread is already waiting; the result is the same if
    // it is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event->Set();
  });
  EXPECT_EQ(threads.WaitForEventOrMessages(*event), wrSignalled);
  setter.join();
}

TEST(PortableThreading, MessagesWakeOnlyTheirThreadAndRunWhenPumped) {
  TPortableThreading threads;
  auto event = threads.CreateEvent(false);
  std::vector<int> ran;
  int wakes_for_messages = 0;
  // The worker loop of the job worker: pump on messages, stop on the event.
  std::thread worker([&] {
    while (threads.WaitForEventOrMessages(*event) == wrMessages) {
      ++wakes_for_messages;
      threads.PumpMessages();
    }
  });
  // A message for this (test) thread must neither wake the worker nor run there.
  threads.PostMessageTo(std::this_thread::get_id(), [&] { ran.push_back(0); });
  std::atomic<int> pumped{0};
  threads.PostMessageTo(worker.get_id(), [&] { ran.push_back(1); ++pumped; });
  threads.PostMessageTo(worker.get_id(), [&] { ran.push_back(2); ++pumped; });
  while (pumped < 2) std::this_thread::yield();
  // Set only once both messages have run: a worker that saw the event first would leave its loop
  // with messages still queued.
  event->Set();
  worker.join();
  // One pump can run both messages, so a single wake is enough.
  EXPECT_GE(wakes_for_messages, 1);
  // Read after join, which makes the unlocked access to ran valid. Messages run in posting order,
  // and the 0 is still waiting for this thread to pump.
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  threads.PumpMessages();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 0}));
}

TEST(PortableThreading, FailedWaitsAreReported) {
  TPortableThreading threads, other;
  auto event = threads.CreateEvent(false);
  auto foreign = other.CreateEvent(false);
  // Signalled on purpose: the wait must fail because of the event's owner, not because nothing was
  // set.
  foreign->Set();
  EXPECT_EQ(threads.WaitForEventOrMessages(*foreign), wrFailed);
  threads.FailNextWait();
  event->Set();
  EXPECT_EQ(threads.WaitForEventOrMessages(*event), wrFailed);
  // The forced failure lasts for one wait and does not consume the signal.
  EXPECT_EQ(threads.WaitForEventOrMessages(*event), wrSignalled);
}

}  // namespace
}  // namespace lumar::platform
