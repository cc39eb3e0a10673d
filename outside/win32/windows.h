#pragma once
// The whole window layer: its types, windows, message queue, clock, alerts, debugger output,
// device contexts, GDI objects and drawing, OpenGL contexts, metafiles, printing, the
// clipboard, memory, files and bitmaps.

#include "outside/win32/alerts.h"
#include "outside/win32/bitmaps.h"
#include "outside/win32/clipboard.h"
#include "outside/win32/debug_output.h"
#include "outside/win32/device_context.h"
#include "outside/win32/drawing.h"
#include "outside/win32/files.h"
#include "outside/win32/gdi_objects.h"
#include "outside/win32/gdi_types.h"
#include "outside/win32/message_queue.h"
#include "outside/win32/metafile.h"
#include "outside/win32/opengl.h"
#include "outside/win32/printing.h"
#include "outside/win32/system_memory.h"
#include "outside/win32/system_types.h"
#include "outside/win32/tick_count.h"
#include "outside/win32/win32_types.h"
#include "outside/win32/window.h"
