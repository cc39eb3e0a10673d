/*
 * Draws with OpenGL through the wgl calls and checks where the picture ends up, in a window or a
 * memory bitmap, and when. A device context needs a pixel format before a rendering context can be
 * made on it, and that has to be made current before any drawing. Most pictures come from one
 * helper that marks the lower left quarter, so that a flipped or wrongly sized result shows in
 * single pixels and in the count of green ones. Sharing of display lists and the failing calls are
 * checked as well.
 */
#include "outside/win32/opengl.h"

#include <GL/gl.h>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

class opengl_test : public gdi_test {
  protected:
    // Runs after each test and before the base class cleans up, so a test that leaves a rendering
    // context undeleted fails here.
    void TearDown() override {
        EXPECT_EQ(win32_live_gl_contexts(), 0);
        gdi_test::TearDown();
    }
    static PIXELFORMATDESCRIPTOR asked(DWORD flags) {
        PIXELFORMATDESCRIPTOR p{};
        p.nSize = sizeof p;
        p.nVersion = 1;
        p.dwFlags = flags;
        p.iPixelType = PFD_TYPE_RGBA;
        p.cColorBits = 24;
        p.cDepthBits = 32;
        return p;
    }
    // Chooses a format, sets it and creates the context, in the order that wglCreateContext needs.
    // The context is not made current, and the caller has to delete it. The default flags ask for
    // a double-buffered window.
    static HGLRC context_on(HDC dc, DWORD flags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER) {
        PIXELFORMATDESCRIPTOR const p = asked(flags);
        int const i = ChoosePixelFormat(dc, &p);
        EXPECT_EQ(i, 1);
        EXPECT_TRUE(SetPixelFormat(dc, i, &p));
        return wglCreateContext(dc);
    }
    // Red everywhere, green over the lower left quarter.
    static void draw_marked() {
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // With both matrices reset, coordinates run from −1 to 1 over the viewport, so the
        // rectangle from −1, −1 to 0, 0 is its lower left quarter. The viewport is left as it is,
        // and the caller must have a context current.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(0, 1, 0);
        glRectf(-1, -1, 0, 0);
    }
};

win32_rgb const red{255, 0, 0}, green{0, 255, 0}, black{0, 0, 0};

TEST_F(opengl_test, SwapBuffersShowsThePictureTopFirst) {
    HWND const w = drawing_window(16, 8);
    HDC const dc = GetDC(w);
    HGLRC const rc = context_on(dc);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_GE(depth, 24);
    draw_marked();
    // Double buffered: nothing shows before the swap.
    EXPECT_EQ(win32_pixel(w, 0, 7), black);
    ASSERT_TRUE(SwapBuffers(dc));
    // OpenGL counts rows from the bottom and the window from the top, so the green quarter of 16 ×
    // 8 is columns 0 to 7 and rows 4 to 7, 32 pixels. The pixel at 7, 4 is its inner corner, and
    // 8, 4 lies just outside.
    EXPECT_EQ(win32_pixel(w, 0, 7), green);  // the bottom left
    EXPECT_EQ(win32_pixel(w, 7, 4), green);
    EXPECT_EQ(win32_pixel(w, 0, 0), red);
    EXPECT_EQ(win32_pixel(w, 8, 4), red);
    EXPECT_EQ(win32_pixel(w, 15, 7), red);
    EXPECT_EQ(count_pixels(w, green), 32);
    // The buffer follows the window's size at the next making current.
    ASSERT_TRUE(win32_resize_window(w, 4, 2, 0));
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    glViewport(0, 0, 4, 2);  // the viewport is the caller's
    draw_marked();
    ASSERT_TRUE(SwapBuffers(dc));
    // A quarter of 4 × 2 is 2 × 1 pixels, in the bottom row.
    EXPECT_EQ(count_pixels(w, green), 2);
    EXPECT_EQ(win32_pixel(w, 1, 1), green);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_FALSE(SwapBuffers(dc)) << "no context current";
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_FALSE(wglDeleteContext(rc));
}

TEST_F(opengl_test, TheFormatDescribesItselfWithTheFlagsAsked) {
    HWND const w = drawing_window(4, 4);
    HDC const dc = GetDC(w);
    DWORD const cases[] = {PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER,
                           PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_GDI,
                           PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP};
    for (DWORD flags : cases) {
        PIXELFORMATDESCRIPTOR const p = asked(flags);
        ASSERT_EQ(ChoosePixelFormat(dc, &p), 1);
        ASSERT_TRUE(SetPixelFormat(dc, 1, &p));
        PIXELFORMATDESCRIPTOR d{};
        ASSERT_EQ(DescribePixelFormat(dc, 1, sizeof d, &d), 1);
        EXPECT_EQ(d.nSize, 40);
        EXPECT_EQ(d.dwFlags, flags);
        EXPECT_EQ(d.iPixelType, PFD_TYPE_RGBA);
        EXPECT_EQ(d.cColorBits, 24);
        EXPECT_EQ(d.cDepthBits, 32);
    }
    PIXELFORMATDESCRIPTOR d{};
    // Index 1 is the one format on offer, so 2 is refused, and so is a size too small for the
    // descriptor.
    EXPECT_EQ(DescribePixelFormat(dc, 2, sizeof d, &d), 0);
    EXPECT_EQ(DescribePixelFormat(dc, 1, 10, &d), 0);
    EXPECT_FALSE(SetPixelFormat(dc, 2, &d));
    EXPECT_EQ(ChoosePixelFormat(nullptr, &d), 0);
    // A forced palette format carries its channel sizes.
    win32_force_palette_format(8, 3, 3, 2);
    ASSERT_EQ(DescribePixelFormat(dc, 1, sizeof d, &d), 1);
    EXPECT_TRUE(d.dwFlags & PFD_NEED_PALETTE);
    EXPECT_EQ(d.cColorBits, 8);
    EXPECT_EQ(d.cRedBits, 3);
    // The channels are packed with blue lowest: blue's 2 bits put green at shift 2, and green's 3
    // more put red at 5.
    EXPECT_EQ(d.cRedShift, 5);
    EXPECT_EQ(d.cGreenShift, 2);
    EXPECT_EQ(d.cBlueBits, 2);
    win32_force_palette_format(0, 0, 0, 0);
    ASSERT_EQ(DescribePixelFormat(dc, 1, sizeof d, &d), 1);
    EXPECT_FALSE(d.dwFlags & PFD_NEED_PALETTE);
}

TEST_F(opengl_test, AContextNeedsAFormatAndCanBeMadeToFail) {
    HWND const w = drawing_window(4, 4);
    HDC const dc = GetDC(w);
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PIXEL_FORMAT);
    PIXELFORMATDESCRIPTOR const p = asked(PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW);
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &p), &p));
    // One creation is made to fail, so the next one on the same device context has to succeed.
    win32_fail_gl_contexts(1);
    EXPECT_EQ(wglCreateContext(dc), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    HGLRC const rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    // The screen's context has no pixels to draw into.
    HDC const screen = GetDC(nullptr);
    EXPECT_FALSE(wglMakeCurrent(screen, rc));
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(wglDeleteContext(rc));
}

TEST_F(opengl_test, ListsAreSharedOnlyByAContextWithoutLists) {
    HWND const w = drawing_window(8, 8);
    HDC const dc = GetDC(w);
    // The format set by context_on stays with the device context, so the other two can be created
    // directly.
    HGLRC const shared = context_on(dc), other = wglCreateContext(dc), late = wglCreateContext(dc);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(late, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, shared));
    GLuint const list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    draw_marked();
    glEndList();
    ASSERT_TRUE(wglMakeCurrent(dc, late));
    // Asked before this context makes a list of its own, which might get the same number.
    EXPECT_FALSE(glIsList(list));
    GLuint const own = glGenLists(1);
    // Even an empty list counts as one of its own, which is enough to refuse the sharing below.
    glNewList(own, GL_COMPILE);
    glEndList();
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(wglShareLists(shared, late)) << "it has lists of its own";
    // Current and without lists: shared, and current again.
    ASSERT_TRUE(wglMakeCurrent(dc, other));
    ASSERT_TRUE(wglShareLists(shared, other));
    EXPECT_EQ(wglGetCurrentContext(), other);
    EXPECT_TRUE(glIsList(list));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_FALSE(wglShareLists(shared, other)) << "it has the shared lists now";
    ASSERT_TRUE(wglMakeCurrent(dc, other));
    EXPECT_TRUE(glIsList(list));
    // GL_COMPILE stored the drawing without running it, so this call paints the picture: a quarter
    // of 8 × 8 gives 16 green pixels.
    glCallList(list);
    ASSERT_TRUE(SwapBuffers(dc));
    EXPECT_EQ(count_pixels(w, green), 16);
    EXPECT_FALSE(wglShareLists(shared, shared));
    EXPECT_FALSE(wglShareLists(shared, nullptr));
    EXPECT_TRUE(wglDeleteContext(other));  // the current one: released first
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(late));
    EXPECT_TRUE(wglDeleteContext(shared));
}

TEST_F(opengl_test, ASingleBufferedBitmapGetsThePictureWhenReleased) {
    HWND const w = drawing_window(6, 4);
    HDC const dc = GetDC(w);
    HDC const memory = CreateCompatibleDC(dc);
    HBITMAP const bitmap = CreateCompatibleBitmap(dc, 6, 4);
    HGDIOBJ const stand_in = SelectObject(memory, bitmap);
    HGLRC const rc = context_on(memory, PFD_SUPPORT_OPENGL | PFD_DRAW_TO_BITMAP);
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(memory, rc));
    draw_marked();
    // There is no SwapBuffers in this test; releasing the context has to bring the picture into
    // the bitmap. Its green quarter is columns 0 to 2 of rows 2 and 3.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(win32_pixel(memory, 0, 3), green);
    EXPECT_EQ(win32_pixel(memory, 5, 0), red);
    EXPECT_EQ(win32_pixel(w, 0, 3), black) << "the window is not drawn";
    EXPECT_TRUE(wglDeleteContext(rc));
    // The bitmap has to leave the memory context before it can be deleted.
    SelectObject(memory, stand_in);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
}

}  // namespace
