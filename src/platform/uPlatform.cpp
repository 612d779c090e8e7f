/*
 * Overlays the non-null members of a given platform on the shared one and puts the saved copy back
 * on destruction, so nested overrides must end in reverse order.
 */
#include "platform/uPlatform.h"

namespace lumar::platform {

TScopedPlatform::TScopedPlatform(const TPlatform& Replacement) : FSaved(CurrentPlatform()) {
  TPlatform& current = CurrentPlatform();
  if (Replacement.Registry) current.Registry = Replacement.Registry;
  if (Replacement.Files) current.Files = Replacement.Files;
  if (Replacement.Com) current.Com = Replacement.Com;
  if (Replacement.Threads) current.Threads = Replacement.Threads;
}

TScopedPlatform::~TScopedPlatform() { CurrentPlatform() = FSaved; }

}  // namespace lumar::platform
