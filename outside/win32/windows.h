#pragma once
// The whole window layer: its types, windows, message queue, clock, alerts, debugger output,
// device contexts, GDI objects and drawing.

#include "outside/win32/alerts.h"
#include "outside/win32/debug_output.h"
#include "outside/win32/device_context.h"
#include "outside/win32/drawing.h"
#include "outside/win32/gdi_objects.h"
#include "outside/win32/gdi_types.h"
#include "outside/win32/message_queue.h"
#include "outside/win32/tick_count.h"
#include "outside/win32/win32_types.h"
#include "outside/win32/window.h"
