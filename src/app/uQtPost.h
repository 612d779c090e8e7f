#pragma once

// The session's post function in Qt: a queued invocation on an object of the view's thread.

#include "app/uIllustratorWorker.h"

class QObject;

namespace lumar {

// Runs each posted call in Context's thread's event loop, in the order posted; calls still
// pending when Context is deleted are dropped with it.
TLumarPost QueuedPost(QObject* Context);

}  // namespace lumar
