// WGL over OSMesa: each context draws into its own RGBA buffer, copied into the device
// context's framebuffer on a swap.

#include "outside/win32/opengl.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <vector>

#include "outside/win32/device_context.h"
#include "outside/win32/framebuffer.h"
#include "outside/win32/gdi_types.h"
#include "outside/win32/system_memory.h"
#include "outside/win32/system_types.h"

// One rendering context. Its address is the HGLRC itself, and state().contexts owns it. Mesa draws
// straight into buffer through a raw pointer, so resizing buffer means making the context current
// again. width and height describe buffer and stay 0 until wglMakeCurrent first sizes it.
struct win32_glrc_handle {
    OSMesaContext mesa = nullptr;
    HDC dc = nullptr;
    DWORD flags = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> buffer;  // RGBA, rows from the bottom
    // Stays set after the first successful wglMakeCurrent. While it is false, has_no_lists skips
    // its probe, since buffer may still be empty.
    bool was_current = false;
};

namespace {

// Shared by every WGL call. chosen and set are keyed by device context, and an entry in set is
// what lets wglCreateContext proceed. failures and the palette sizes are filled by the test hooks.
struct gl_state {
    std::map<HGLRC, std::unique_ptr<win32_glrc_handle>> contexts;
    std::map<HDC, DWORD> chosen;  // flags asked for each context's format
    std::map<HDC, int> set;       // format set on each context
    HGLRC current = nullptr;
    int failures = 0;
    int palette_bits = 0, red = 0, green = 0, blue = 0;
};

gl_state &state() {
    static gl_state s;
    return s;
}

bool live(HDC dc) { return dc != nullptr && GetDeviceCaps(dc, PLANES) != 0; }

// Compares the handle as a map key without dereferencing it, so a deleted context's handle gives
// null.
HGLRC find(HGLRC rc) {
    auto const &c = state().contexts;
    return rc != nullptr && c.count(rc) ? rc : nullptr;
}

// The static initialiser runs on the first call, which puts the variable in place before this code
// makes its first Mesa context.
OSMesaContext make_mesa(OSMesaContext share) {
    // The software renderer starts no threads of its own.
    static bool const once = (setenv("LP_NUM_THREADS", "0", 1), true);
    (void)once;
    // The 32 depth bits match the cDepthBits that DescribePixelFormat reports; stencil and
    // accumulation get none.
    return OSMesaCreateContextExt(OSMESA_RGBA, 32, 0, 0, share);
}

// The buffer into the context's framebuffer, rows turned top first.
void copy_out(win32_glrc_handle const &rc) {
    if (!live(rc.dc))
        return;
    win32_frame const f = win32_framebuffer(rc.dc);
    if (f.rgb == nullptr || rc.buffer.empty())
        return;
    // Only the overlap is copied: the buffer keeps its size until the next wglMakeCurrent, while
    // the framebuffer may have changed since.
    int const w = f.width < rc.width ? f.width : rc.width, h = f.height < rc.height ? f.height : rc.height;
    for (int y = 0; y < h; ++y) {
        // OSMesa's row 0 is the bottom one. With a 640 by 480 buffer, y = 0 reads row 479, at byte
        // 4 * 479 * 640 = 1226240.
        unsigned char const *src = &rc.buffer[4 * (size_t)(rc.height - 1 - y) * (size_t)rc.width];
        BYTE *dst = f.rgb + (size_t)y * f.stride;
        // Four source bytes become three, and alpha is dropped.
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
}

// Unbinds the current context, first delivering the picture of a single-buffered one, which may
// never see SwapBuffers. glFinish has to run while the context is still bound, and the copy goes
// to rc->dc, so callers release before they change or destroy anything.
void release_current() {
    gl_state &s = state();
    if (s.current == nullptr)
        return;
    if (HGLRC rc = find(s.current))
        if ((rc->flags & PFD_DOUBLEBUFFER) == 0) {
            glFinish();
            copy_out(*rc);
        }
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    s.current = nullptr;
}

// Mesa hands out list names above the largest in use: a context whose first name would be 1 has
// no lists. Probed with the context current, the current one put back.
bool has_no_lists(HGLRC rc) {
    if (!rc->was_current)
        return true;
    gl_state &s = state();
    HGLRC const before = s.current;
    bool none = false;
    if (OSMesaMakeCurrent(rc->mesa, rc->buffer.data(), GL_UNSIGNED_BYTE, rc->width, rc->height)) {
        // With lists 1 to 3 in use the probe gets 4 and the answer is false. A probe of 0 means
        // the call failed and also counts as having lists. The name is deleted again so that it
        // does not spoil a later probe.
        GLuint const probe = glGenLists(1);
        none = probe == 1;
        if (probe != 0)
            glDeleteLists(probe, 1);
    }
    // s.current was not touched, so Mesa's binding must be brought back to match it. When rc was
    // itself the current context it is still bound and nothing is needed.
    if (before != nullptr && before != rc)
        OSMesaMakeCurrent(before->mesa, before->buffer.data(), GL_UNSIGNED_BYTE, before->width, before->height);
    else if (before == nullptr)
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    return none;
}

}  // namespace

extern "C" {

int ChoosePixelFormat(HDC dc, PIXELFORMATDESCRIPTOR const *asked) {
    if (!live(dc) || asked == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Kept per device context; wglCreateContext copies the flags, so choosing again does not alter
    // contexts already made.
    state().chosen[dc] = asked->dwFlags;
    return 1;
}

BOOL SetPixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR const *) {
    if (!live(dc) || format != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    state().set[dc] = format;
    return 1;
}

int DescribePixelFormat(HDC dc, int format, UINT size, PIXELFORMATDESCRIPTOR *out) {
    if (!live(dc) || format != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A null descriptor is a plain query for the number of formats.
    if (out != nullptr) {
        if (size < sizeof *out) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        gl_state const &s = state();
        PIXELFORMATDESCRIPTOR d{};
        d.nSize = sizeof d;
        d.nVersion = 1;
        auto const c = s.chosen.find(dc);
        d.dwFlags = c != s.chosen.end() ? c->second : PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW;
        d.iPixelType = PFD_TYPE_RGBA;
        d.iLayerType = PFD_MAIN_PLANE;
        d.cDepthBits = 32;
        // Channels are packed from blue upwards. With 3 red, 3 green and 2 blue bits, blue starts
        // at bit 0, green at 2 and red at 2 + 3 = 5.
        if (s.palette_bits > 0) {
            d.dwFlags |= PFD_NEED_PALETTE;
            d.cColorBits = (BYTE)s.palette_bits;
            d.cBlueBits = (BYTE)s.blue;
            d.cBlueShift = 0;
            d.cGreenBits = (BYTE)s.green;
            d.cGreenShift = (BYTE)s.blue;
            d.cRedBits = (BYTE)s.red;
            d.cRedShift = (BYTE)(s.blue + s.green);
        } else {
            d.cColorBits = 24;
            d.cRedBits = d.cGreenBits = d.cBlueBits = 8;
            d.cRedShift = 0;
            d.cGreenShift = 8;
            d.cBlueShift = 16;
        }
        *out = d;
    }
    return 1;
}

HGLRC wglCreateContext(HDC dc) {
    gl_state &s = state();
    if (!live(dc) || s.set.count(dc) == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // Counts down only for calls that passed the pixel format check above.
    if (s.failures > 0) {
        --s.failures;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    OSMesaContext const m = make_mesa(nullptr);
    if (m == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto rc = std::make_unique<win32_glrc_handle>();
    rc->mesa = m;
    rc->dc = dc;
    auto const c = s.chosen.find(dc);
    rc->flags = c != s.chosen.end() ? c->second : 0;
    // Taken before the move: the object stays at the same address, which becomes both key and
    // handle.
    HGLRC const h = rc.get();
    s.contexts[h] = std::move(rc);
    return h;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    gl_state &s = state();
    if (context == nullptr) {
        release_current();
        return 1;
    }
    HGLRC const rc = find(context);
    win32_frame const f = live(dc) ? win32_framebuffer(dc) : win32_frame{0, 0, 0, nullptr};
    // Checked before anything is released, so a refused call leaves the previous context current.
    if (rc == nullptr || f.rgb == nullptr || f.width < 1 || f.height < 1) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Switching contexts delivers the old one's single-buffered picture; making the same context
    // current again does not.
    if (s.current != rc)
        release_current();
    rc->dc = dc;
    // A new size clears the picture to zeros and may move the storage, so the OSMesaMakeCurrent
    // below has to follow. At an unchanged size the old pixels stay.
    if (rc->width != f.width || rc->height != f.height) {
        rc->width = f.width;
        rc->height = f.height;
        rc->buffer.assign(4 * (size_t)f.width * (size_t)f.height, 0);
    }
    if (!OSMesaMakeCurrent(rc->mesa, rc->buffer.data(), GL_UNSIGNED_BYTE, rc->width, rc->height)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    rc->was_current = true;
    s.current = rc;
    return 1;
}

BOOL wglDeleteContext(HGLRC context) {
    gl_state &s = state();
    HGLRC const rc = find(context);
    if (rc == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Must come before the destruction, because releasing still calls glFinish and reads the
    // buffer.
    if (s.current == rc)
        release_current();
    OSMesaDestroyContext(rc->mesa);
    s.contexts.erase(rc);
    return 1;
}

BOOL wglShareLists(HGLRC shared, HGLRC other) {
    gl_state &s = state();
    HGLRC const a = find(shared), b = find(other);
    // has_no_lists comes last because it switches Mesa's binding and needs two live, distinct
    // contexts.
    if (a == nullptr || b == nullptr || a == b || !has_no_lists(b)) {
        SetLastError(ERROR_INVALID_OPERATION);
        return 0;
    }
    // Remembered here because release_current clears s.current.
    bool const was_current = s.current == b;
    if (was_current)
        release_current();
    // Mesa takes the sharing partner only at creation, hence a new context. It is made before the
    // old one is destroyed, so on failure b keeps its old one. The handle, buffer and flags of b
    // carry over.
    OSMesaContext const m = make_mesa(a->mesa);
    if (m == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    OSMesaDestroyContext(b->mesa);
    b->mesa = m;
    // Made anew: its state is the initial one.
    if (was_current && OSMesaMakeCurrent(b->mesa, b->buffer.data(), GL_UNSIGNED_BYTE, b->width, b->height))
        s.current = b;
    return 1;
}

HGLRC wglGetCurrentContext() { return state().current; }

BOOL SwapBuffers(HDC dc) {
    gl_state &s = state();
    HGLRC const rc = find(s.current);
    // The device context must be the one the current context was last made current with. The
    // double-buffer flag is not consulted.
    if (rc == nullptr || rc->dc != dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    glFinish();
    copy_out(*rc);
    return 1;
}

}

void win32_fail_gl_contexts(int n) { state().failures = n > 0 ? n : 0; }

void win32_force_palette_format(int colour_bits, int red_bits, int green_bits, int blue_bits) {
    gl_state &s = state();
    s.palette_bits = colour_bits > 0 ? colour_bits : 0;
    s.red = red_bits;
    s.green = green_bits;
    s.blue = blue_bits;
}

int win32_live_gl_contexts() { return (int)state().contexts.size(); }

void win32_reset_opengl() {
    gl_state &s = state();
    // Runs while the contexts are still in the map, since release_current looks the current one up
    // there.
    release_current();
    for (auto &[h, rc] : s.contexts)
        OSMesaDestroyContext(rc->mesa);
    s.contexts.clear();
    s.chosen.clear();
    s.set.clear();
    s.failures = 0;
    s.palette_bits = s.red = s.green = s.blue = 0;
}
