#pragma once

#include <cstdint>

namespace lumar::platform {

// A busy automation server (Illustrator starting up, showing a modal dialog, the user in the
// middle of a drag) rejects incoming calls and asks the caller to retry later. The caller's
// message filter retries every kRejectedCallRetryMs until the call has waited
// kRejectedCallCapMs, then lets it fail with RPC_E_CALL_REJECTED.
inline constexpr std::uint32_t kRejectedCallRetryMs = 250;
inline constexpr std::uint32_t kRejectedCallCapMs = 60000;

// Milliseconds to wait before retrying a rejected call, or -1 to give up. RetryLater tells a
// busy server (SERVERCALL_RETRYLATER) from one that refuses the call for good.
inline std::int32_t RejectedCallRetryDelay(std::uint32_t ElapsedMs, bool RetryLater) {
  if (!RetryLater || ElapsedMs >= kRejectedCallCapMs) return -1;
  return static_cast<std::int32_t>(kRejectedCallRetryMs);
}

}  // namespace lumar::platform
