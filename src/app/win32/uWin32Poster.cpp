/*
 * Keeps the window handle and the queue under one mutex, so a call is queued only while a window
 * is open to run it.
 */
#include "app/win32/uWin32Poster.h"

namespace lumar::win32 {

void TWindowPoster::Open(HWND Window) {
  std::lock_guard<std::mutex> lock(FLock);
  FWindow = Window;
}

void TWindowPoster::Close() {
  // Declared outside the locked block, so the dropped calls and what they captured are destroyed
  // after FLock is released.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FWindow = nullptr;
    dropped.swap(FCalls);
  }
}

void TWindowPoster::Post(std::function<void()> Call) {
  std::lock_guard<std::mutex> lock(FLock);
  if (!FWindow) return;
  FCalls.push_back(std::move(Call));
  // One message per call: a message that finds the queue already emptied does nothing.
  PostMessageW(FWindow, kRunPostedMessage, 0, 0);
}

void TWindowPoster::RunPosted() {
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> lock(FLock);
      if (FCalls.empty()) return;
      call = std::move(FCalls.front());
      FCalls.pop_front();
    }
    // Runs unlocked, so the call may itself Post.
    call();
  }
}

}  // namespace lumar::win32
