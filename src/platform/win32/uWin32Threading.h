#pragma once

#include "platform/uPlatform.h"

namespace lumar::platform {

// Kernel events and the thread's message queue (MsgWaitForMultipleObjects with QS_ALLINPUT).
class TWin32Threading final : public IThreading {
 public:
  std::unique_ptr<IEvent> CreateEvent(bool ManualReset) override;
  TWakeResult WaitForEventOrMessages(IEvent& Event) override;
  void PumpMessages() override;
};

}  // namespace lumar::platform
