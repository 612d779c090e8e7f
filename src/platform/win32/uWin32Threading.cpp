/*
 * Wraps kernel events and joins them with the thread's message queue, so that a thread can wait
 * for either, dispatch its messages when they woke it, and wait again.
 */
#define NOMINMAX
#include <windows.h>
// windows.h maps CreateEvent to CreateEventW; the interface's member keeps its own name.
#undef CreateEvent

#include "platform/win32/uWin32Text.h"
#include "platform/win32/uWin32Threading.h"

namespace lumar::platform {
namespace {

class TWin32Event final : public IEvent {
 public:
  // Events start non-signalled. A failed creation throws, so the destructor has a valid handle to
  // close.
  explicit TWin32Event(bool ManualReset) : FHandle(CreateEventW(nullptr, ManualReset, FALSE, nullptr)) {
    if (!FHandle) RaiseLastError();
  }
  ~TWin32Event() override { CloseHandle(FHandle); }
  TWin32Event(const TWin32Event&) = delete;
  TWin32Event& operator=(const TWin32Event&) = delete;

  void Set() override { SetEvent(FHandle); }
  void Reset() override { ResetEvent(FHandle); }
  bool Wait(std::uint32_t TimeoutMs) override {
    return WaitForSingleObject(FHandle, TimeoutMs) == WAIT_OBJECT_0;
  }
  HANDLE Handle() const { return FHandle; }

 private:
  HANDLE FHandle;
};

}  // namespace

std::unique_ptr<IEvent> TWin32Threading::CreateEvent(bool ManualReset) {
  return std::make_unique<TWin32Event>(ManualReset);
}

TWakeResult TWin32Threading::WaitForEventOrMessages(IEvent& Event) {
  auto* event = dynamic_cast<TWin32Event*>(&Event);
  // Only a TWin32Event carries a kernel handle; another implementation's event gives wrFailed
  // without waiting.
  if (!event) return wrFailed;
  HANDLE handle = event->Handle();
  DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_ALLINPUT);
  if (result == WAIT_OBJECT_0) return wrSignalled;
  // With one handle, index 1 stands for queue input. Messages already looked at but left queued do
  // not end a later wait, so drain the queue after this result.
  if (result == WAIT_OBJECT_0 + 1) return wrMessages;
  return wrFailed;
}

void TWin32Threading::PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace lumar::platform
