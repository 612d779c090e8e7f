#pragma once

// Calls from other threads run on a window's thread: Post queues the call and posts
// kRunPostedMessage to the window, whose procedure runs RunPosted. The calls run in the order
// posted, one at a time taken from the queue, so a call that opens a modal box (its own
// message loop) lets the later ones run meanwhile, as a toolkit's queued calls do.

#include "app/win32/uWindows.h"

#include <deque>
#include <functional>
#include <mutex>

namespace lumar::win32 {

inline constexpr UINT kRunPostedMessage = WM_APP + 1;

class TWindowPoster {
 public:
  // The window that runs the calls; until then (and after Close) calls are dropped.
  void Open(HWND Window);
  // Drops the calls not yet run and every later one. Call it once the threads that post have
  // ended, before the window goes.
  void Close();

  // Any thread.
  void Post(std::function<void()> Call);
  // The window's thread, on kRunPostedMessage: runs queued calls until none is left.
  void RunPosted();

 private:
  std::mutex FLock;
  HWND FWindow = nullptr;
  std::deque<std::function<void()>> FCalls;
};

}  // namespace lumar::win32
