/*
 * Checks the Windows events and the wait that ends on either an event or a window message.
 * CreateEvent is undefined after windows.h because that macro would otherwise rename the method of
 * the same name. Messages belong to the thread that created the window, so posting, waiting and
 * pumping all happen on the test's thread.
 */
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>
#undef CreateEvent

#include <chrono>
#include <thread>

#include "platform/portable/uPortableThreading.h"
#include "platform/win32/uWin32Threading.h"

namespace lumar::platform {
namespace {

// A message-only window that counts the WM_APP messages dispatched to it.
class TCountingWindow {
 public:
  TCountingWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"LumarWin32TestsCounter";
    RegisterClassW(&window_class);
    FWindow = CreateWindowExW(0, L"LumarWin32TestsCounter", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              window_class.hInstance, nullptr);
    // The counter is attached after creation, so messages sent while the window is being created
    // find no pointer; Procedure reads it for WM_APP alone. The address is that of a member, so
    // the object must stay in place while the window lives.
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&FCount));
  }
  ~TCountingWindow() { DestroyWindow(FWindow); }
  HWND Handle() const { return FWindow; }
  int Count() const { return FCount; }

 private:
  static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM W, LPARAM L) {
    if (Message == WM_APP) ++*reinterpret_cast<int*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    return DefWindowProcW(Window, Message, W, L);
  }
  HWND FWindow = nullptr;
  int FCount = 0;
};

TEST(Win32Threading, EventsResetAsCreated) {
  TWin32Threading threads;
  auto automatic = threads.CreateEvent(false);
  auto manual = threads.CreateEvent(true);
  EXPECT_FALSE(automatic->Wait(0));
  automatic->Set();
  EXPECT_TRUE(automatic->Wait(0));
  // The successful wait before this one has already reset the automatic event, while the manual
  // one below stays set until Reset.
  EXPECT_FALSE(automatic->Wait(0));
  manual->Set();
  EXPECT_TRUE(manual->Wait(0));
  EXPECT_TRUE(manual->Wait(10));
  manual->Reset();
  EXPECT_FALSE(manual->Wait(10));
}

TEST(Win32Threading, PostedMessagesWakeTheWaitAndArePumpedToTheirWindow) {
  TWin32Threading threads;
  TCountingWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  auto event = threads.CreateEvent(false);
  ASSERT_TRUE(PostMessageW(window.Handle(), WM_APP, 0, 0));
  ASSERT_TRUE(PostMessageW(window.Handle(), WM_APP, 0, 0));
  // The wait reports waiting messages but does not dispatch them, hence the count of 0 until
  // PumpMessages runs.
  EXPECT_EQ(threads.WaitForEventOrMessages(*event), wrMessages);
  EXPECT_EQ(window.Count(), 0);
  threads.PumpMessages();
  EXPECT_EQ(window.Count(), 2);
  MSG left;
  // One pump must empty the thread's whole queue, not take a single message.
  EXPECT_FALSE(PeekMessageW(&left, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(Win32Threading, AnotherThreadsSetWakesTheWait) {
  TWin32Threading threads;
  auto event = threads.CreateEvent(false);
  std::thread setter([&] {
    // The delay makes it likely that the main thread is already waiting when the event is set.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    event->Set();
  });
  EXPECT_EQ(threads.WaitForEventOrMessages(*event), wrSignalled);
  setter.join();
  EXPECT_FALSE(event->Wait(0));  // consumed by the wait
}

TEST(Win32Threading, WaitingOnAnotherKindOfEventFails) {
  TWin32Threading threads;
  TPortableThreading portable;
  auto foreign = portable.CreateEvent(true);
  // The event is already set, so wrFailed shows that its kind is refused whatever its state.
  foreign->Set();
  EXPECT_EQ(threads.WaitForEventOrMessages(*foreign), wrFailed);
}

}  // namespace
}  // namespace lumar::platform
