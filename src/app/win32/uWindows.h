#pragma once

// <windows.h> for the window's sources: without the min and max macros, and without the
// CreateEvent macro, which would rename the platform layer's IThreading::CreateEvent.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef CreateEvent
