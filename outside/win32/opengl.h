#pragma once
// WGL over the off-screen Mesa renderer. Every device context offers one pixel format (RGBA, 24
// colour and 32 depth bits, described with the flags it was chosen with); a context draws into a
// buffer of its device context's size, which SwapBuffers copies into the context's framebuffer
// (a window's or a memory context's selected bitmap), rows turned top first. A single-buffered
// format is copied also when its context stops being current. Lists are shared only when a
// context is made: wglShareLists remakes the second context sharing the first while the second
// has no lists (its state starts again) and fails otherwise.

#include "outside/win32/win32_types.h"

struct win32_glrc_handle;
typedef win32_glrc_handle *HGLRC;

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the Windows layout");

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_DRAW_TO_BITMAP = 0x00000008;
constexpr DWORD PFD_SUPPORT_GDI = 0x00000010;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr DWORD PFD_NEED_PALETTE = 0x00000080;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

extern "C" {

// 1, the one format, for a live context and a descriptor; 0 otherwise.
int ChoosePixelFormat(HDC dc, PIXELFORMATDESCRIPTOR const *asked);
BOOL SetPixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR const *asked);
// The number of formats (1), the descriptor written when one is given; 0 for a dead context or
// another index.
int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR *out);

// Null, with the last error set, for a context without pixels or without a pixel format.
HGLRC wglCreateContext(HDC dc);
// A null context releases the current one.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglDeleteContext(HGLRC context);
BOOL wglShareLists(HGLRC shared, HGLRC other);
HGLRC wglGetCurrentContext();
BOOL SwapBuffers(HDC dc);

}

// Test hooks. The next n wglCreateContext calls fail (0: none fail).
void win32_fail_gl_contexts(int n);
// Described formats carry PFD_NEED_PALETTE with these channel sizes (red, green and blue bits,
// shifts from blue upwards); colour bits 0 puts the true-colour format back.
void win32_force_palette_format(int colour_bits, int red_bits, int green_bits, int blue_bits);
// Contexts alive.
int win32_live_gl_contexts();
// Destroys every context (win32_reset does).
void win32_reset_opengl();
