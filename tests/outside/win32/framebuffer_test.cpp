/*
 * Puts pixels into a window's framebuffer, directly or with SetPixel, and checks that the readers,
 * BitBlt and the PPM writer give back the same bytes. The frame from win32_framebuffer is a view
 * of the live pixels, not a copy, with 3 bytes a pixel in the order red, green, blue and rows
 * found by its stride. Once the window is destroyed there is no picture left to write out.
 */
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using framebuffer_test = gdi_test;

// Pixels written through the accessor, as another renderer puts them, are what the readers and
// the GDI calls see.
TEST_F(framebuffer_test, PixelsWrittenThroughTheAccessorAreSeenEverywhere) {
    HWND const w = drawing_window(7, 5);
    HDC const dc = GetDC(w);
    win32_frame const f = win32_framebuffer(dc);
    ASSERT_EQ(f.width, 7);
    ASSERT_EQ(f.height, 5);
    ASSERT_NE(f.rgb, nullptr);
    // Row 2, column 4: two strides down, then 4 pixels of 3 bytes.
    BYTE *p = f.rgb + 2 * f.stride + 4 * 3;
    p[0] = 11;
    p[1] = 22;
    p[2] = 33;
    EXPECT_EQ(win32_pixel(w, 4, 2), (win32_rgb{11, 22, 33}));
    EXPECT_EQ(win32_pixel(dc, 4, 2), (win32_rgb{11, 22, 33}));
    HDC const memory = CreateCompatibleDC(dc);
    HBITMAP const bitmap = CreateCompatibleBitmap(dc, 7, 5);
    HGDIOBJ const stand_in = SelectObject(memory, bitmap);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 7, 5, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(win32_pixel(memory, 4, 2), (win32_rgb{11, 22, 33}));

    // Columns 5 to 7 are asked for and 6 is the last one; a partly outside area gives nothing
    // instead of a cut one.
    EXPECT_TRUE(win32_read_pixels(w, 5, 0, 3, 1).empty()) << "reaches past the right edge";
    EXPECT_TRUE(win32_read_pixels(w, 0, -1, 1, 1).empty());
    EXPECT_TRUE(win32_read_pixels(w, 0, 0, 0, 1).empty());
    EXPECT_EQ(win32_read_pixels(w, 0, 0, 7, 5).size(), 35u);
    EXPECT_EQ(win32_framebuffer(nullptr).rgb, nullptr);

    SelectObject(memory, stand_in);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(framebuffer_test, PictureIsWrittenAsBinaryPpm) {
    HWND const w = drawing_window(3, 2);
    HDC const dc = GetDC(w);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 2, 1, RGB(1, 2, 3));
    std::string const path = testing::TempDir() + "win32_picture_" + std::to_string(getpid()) + ".ppm";
    ASSERT_TRUE(win32_write_ppm(w, path.c_str()));
    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[100];
    std::string const bytes(buffer, fread(buffer, 1, sizeof buffer, file));
    fclose(file);
    remove(path.c_str());
    // The 3 × 2 pixels take 18 bytes with no padding between the rows, and the pixel (2, 1) comes
    // last.
    char const pixels[18] = {char(255), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(bytes, "P6\n3 2\n255\n" + std::string(pixels, 18));

    EXPECT_FALSE(win32_write_ppm(w, "/nonexistent-directory/picture.ppm"));
    EXPECT_FALSE(win32_write_ppm(w, nullptr));
    DestroyWindow(w);
    EXPECT_FALSE(win32_write_ppm(w, path.c_str()));
}

}  // namespace
