/*
 * Checks that calls posted through a window's poster run on that window's thread, in the order
 * posted, and stop once the poster is closed. The helper window answers the poster's message by
 * running what is queued, and finds the poster through its own user data. Posting alone runs
 * nothing here, so the tests pump their thread's messages until a condition holds or time runs
 * out.
 */
#include "app/win32/uWin32Poster.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace lumar::win32 {
namespace {

// A message-only window that runs its poster's calls, as the main window does.
class TPostingWindow {
 public:
  TPostingWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"LumarPosterTests";
    RegisterClassW(&window_class);
    FWindow = CreateWindowExW(0, L"LumarPosterTests", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              window_class.hInstance, nullptr);
    // Set before Open, so that Procedure finds the poster when the first kRunPostedMessage
    // arrives.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Poster));
    Poster.Open(FWindow);
  }
  // The window goes before the member Poster is destroyed, so Procedure cannot reach a dead
  // poster.
  ~TPostingWindow() { DestroyWindow(FWindow); }

  // Dispatches this thread's messages until Done holds or Milliseconds pass.
  template <typename TDone>
  static bool PumpUntil(TDone Done, int Milliseconds = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!Done() && std::chrono::steady_clock::now() < end) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(1);
    }
    // Asked once more, so a condition met by the last messages counts even past the deadline.
    return Done();
  }

  TWindowPoster Poster;

 private:
  static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == kRunPostedMessage) {
      reinterpret_cast<TWindowPoster*>(GetWindowLongPtrW(Window, GWLP_USERDATA))->RunPosted();
      return 0;
    }
    return DefWindowProcW(Window, Message, W, L);
  }
  HWND FWindow = nullptr;
};

TEST(Win32WindowPoster, CallsFromAnotherThreadRunOnTheWindowThreadInTheOrderPosted) {
  TPostingWindow window;
  const DWORD window_thread = GetCurrentThreadId();
  std::vector<int> order;
  bool elsewhere = false;
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i)
      window.Poster.Post([&, i] {
        order.push_back(i);
        elsewhere |= GetCurrentThreadId() != window_thread;
      });
  });
  // Joined before pumping, so all 200 calls are posted before the first one runs.
  worker.join();
  ASSERT_TRUE(TPostingWindow::PumpUntil([&] { return order.size() == 200; }));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(order[i], i);
  EXPECT_FALSE(elsewhere);
}

TEST(Win32WindowPoster, NothingRunsAfterCloseNeitherQueuedNorLaterCalls) {
  TPostingWindow window;
  int runs = 0;
  for (int i = 0; i < 5; ++i) window.Poster.Post([&] { ++runs; });
  window.Poster.Close();
  window.Poster.Post([&] { ++runs; });
  // The condition never holds, so messages are pumped for the full 200 ms and a leftover call has
  // time to show itself.
  TPostingWindow::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(runs, 0);
}

TEST(Win32WindowPoster, ACallThatRunsAMessageLoopLetsTheLaterCallsRunMeanwhile) {
  // As a reply that opens a modal box: the box's loop runs the progress texts posted after it.
  TPostingWindow window;
  std::vector<int> order;
  window.Poster.Post([&] {
    order.push_back(0);
    // The inner loop needs calls 1 and 2 to reach a size of 3; if they waited for this call to
    // return, it would time out and -1 would come second.
    EXPECT_TRUE(TPostingWindow::PumpUntil([&] { return order.size() == 3; }));
    order.push_back(-1);
  });
  window.Poster.Post([&] { order.push_back(1); });
  window.Poster.Post([&] { order.push_back(2); });
  ASSERT_TRUE(TPostingWindow::PumpUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, -1}));
}

}  // namespace
}  // namespace lumar::win32
