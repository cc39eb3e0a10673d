#pragma once
// The pixels behind a device context, for the layers that draw into them by other means (OpenGL
// pixels put where the window layer's readers find them). Rows run from the top, 3 bytes a pixel
// (red, green, blue), `stride` bytes apart.

#include <stddef.h>

#include "outside/win32/win32_types.h"

struct win32_frame {
    int width;
    int height;
    size_t stride;
    BYTE *rgb;  // null when the context has no pixels
};

// The framebuffer of a window's context, or of the bitmap selected into a memory context; valid
// until the next call into the layer.
win32_frame win32_framebuffer(HDC dc);
