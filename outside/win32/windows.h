#pragma once
// The whole window layer: its types, windows, message queue, clock, alerts and debugger output.

#include "outside/win32/alerts.h"
#include "outside/win32/debug_output.h"
#include "outside/win32/message_queue.h"
#include "outside/win32/tick_count.h"
#include "outside/win32/win32_types.h"
#include "outside/win32/window.h"
