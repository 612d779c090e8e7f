#pragma once

#include "platform/uPlatform.h"

namespace lumar::platform {

// COM through ole32/oleaut32: apartments, CLSIDFromProgID, GetActiveObject, CoCreateInstance
// with a local server, and late-bound IDispatch calls on the application objects it returns.
// While a thread's apartment is open, a message filter retries calls the busy server rejects.
class TWin32ComRuntime final : public IComRuntime {
 public:
  std::int32_t InitializeApartment() override;
  void Uninitialize() override;
  std::string ErrorText(std::int32_t Code) const override;
  std::string ClassIdFromProgID(const std::string& ProgID) override;
  TAutomationApp GetActiveObject(const std::string& ProgID) override;
  TAutomationApp CreateInstance(const std::string& ProgID) override;
  std::string NewGuid() override;
};

}  // namespace lumar::platform
