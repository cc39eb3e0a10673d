/*
 * Checks how pixels travel between device-independent images, sections, device bitmaps and
 * windows. Most tests describe an image with image_info, pass it to a GDI call, then compare raw
 * bytes or read-back pixels with values worked out by hand. Two conventions run through the
 * expected data: 24-bit pixels lie in memory as blue, green, red, and rows start at the bottom
 * unless the height is negative. Rows are padded to a multiple of four bytes. A bitmap drawn on
 * through a memory context is selected first, and the old object is put back before the bitmap is
 * deleted.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using bitmaps_test = gdi_test;

win32_rgb const red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

// A header with room for a colour table of up to 256 entries (or three masks).
struct image_info {
    // The header must stay first with the table directly behind it, because info() hands out the
    // whole struct as a BITMAPINFO, whose colours follow the header in the same way.
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];

    // Fields not set here stay zero, among them biClrUsed and biSizeImage. A negative height
    // describes a top-down image.
    image_info(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB) : header{}, colours{} {
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = bits;
        header.biCompression = compression;
    }
    BITMAPINFO const *info() const { return reinterpret_cast<BITMAPINFO const *>(this); }
};

// A 32-bit section whose pixels are red, green, blue, unused in memory.
HBITMAP rgb_section(HDC dc, LONG width, LONG height, BYTE **bits) {
    // With BI_BITFIELDS the three channel masks stand where a colour table would, in the order
    // red, green, blue. The lowest byte of a little-endian pixel comes first in memory, so the red
    // mask 0xFF makes red the first byte. The positive height makes the section bottom-up.
    image_info i(width, height, 32, BI_BITFIELDS);
    DWORD const masks[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
    memcpy(i.colours, masks, sizeof masks);
    void *p = nullptr;
    HBITMAP const b = CreateDIBSection(dc, i.info(), DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<BYTE *>(p);
    return b;
}

// Each case converts one row of four pixels. In the 4-bit case the bytes 0x12, 0x30 give the
// indexes 1, 2, 3, 0, high half first, and entry 1, stored as blue 30, green 20, red 10, arrives
// as 10, 20, 30. In the 5-5-5 case the last pixel is 0x0443, with channels 1, 2, 3 that widen to
// 8, 16, 24, yet a full channel of 31 becomes 255 and not 248.
TEST_F(bitmaps_test, SetDIBitsConvertsRowsIntoASection) {
    struct conversion_case {
        char const *name;
        WORD bits;
        LONG height;
        DWORD compression;
        std::vector<RGBQUAD> table;
        std::vector<BYTE> row;
        // The number of lines SetDIBits should report; a refused image gives 0 and leaves the
        // section's 16 bytes at zero.
        int converted;
        std::vector<BYTE> section;  // four pixels, red, green, blue, unused
    } const cases[] = {
        {"4 bits with a colour table", 4, 1, BI_RGB,
         {{0, 0, 0, 0}, {30, 20, 10, 0}, {0, 0, 255, 0}, {3, 2, 1, 0}},
         {0x12, 0x30, 0, 0}, 1,
         {10, 20, 30, 0, 255, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0}},
        {"16 bits of 5-5-5", 16, 1, BI_RGB, {},
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x43, 0x04}, 1,
         {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 8, 16, 24, 0}},
        {"1 bit, first pixel highest", 1, 1, BI_RGB, {{255, 255, 255, 0}, {7, 6, 5, 0}},
         {0xA0, 0, 0, 0}, 1,
         {5, 6, 7, 0, 255, 255, 255, 0, 5, 6, 7, 0, 255, 255, 255, 0}},
        {"8 bits, an index past the table black", 8, 1, BI_RGB, {{1, 1, 1, 0}, {2, 2, 2, 0}, {0, 255, 0, 0}},
         {2, 0, 200, 1}, 1,
         {0, 255, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 2, 2, 2, 0}},
        {"24 bits", 24, 1, BI_RGB, {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1,
         {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0}},
        {"32 bits", 32, 1, BI_RGB, {},
         {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99}, 1,
         {3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0}},
        {"top-down: nothing", 24, -1, BI_RGB, {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0,
         std::vector<BYTE>(16, 0)},
        {"compressed: nothing", 8, 1, 1, {{1, 1, 1, 0}},
         {0, 0, 0, 0}, 0,
         std::vector<BYTE>(16, 0)},
    };
    HDC const dc = CreateCompatibleDC(nullptr);
    for (conversion_case const &c : cases) {
        SCOPED_TRACE(c.name);
        BYTE *bits = nullptr;
        // A new section for each case keeps one conversion's pixels from standing in for those of
        // the next.
        HBITMAP const section = rgb_section(dc, 4, 1, &bits);
        ASSERT_NE(section, nullptr);
        image_info i(4, c.height, c.bits, c.compression);
        // This count makes index 200 lie past the table in the 8-bit case, where only three
        // entries are given. It is 0 for the cases that have no table.
        i.header.biClrUsed = DWORD(c.table.size());
        std::copy(c.table.begin(), c.table.end(), i.colours);
        EXPECT_EQ(SetDIBits(dc, section, 0, 1, c.row.data(), i.info(), DIB_RGB_COLORS), c.converted);
        EXPECT_EQ(std::vector<BYTE>(bits, bits + 16), c.section);
        EXPECT_TRUE(DeleteObject(section));
    }
    DeleteDC(dc);
}

TEST_F(bitmaps_test, SetDIBitsSetsTheLinesAskedCountedFromTheBottom) {
    HDC const dc = CreateCompatibleDC(nullptr);
    BYTE *bits = nullptr;
    HBITMAP const section = rgb_section(dc, 1, 3, &bits);
    image_info i(1, 3, 24);
    BYTE const rows[] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    // Lines 1 and 2: the source holds them from its first row.
    EXPECT_EQ(SetDIBits(dc, section, 1, 2, rows, i.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(std::vector<BYTE>(bits, bits + 12), (std::vector<BYTE>{0, 0, 0, 0, 30, 20, 10, 0, 60, 50, 40, 0}));
    EXPECT_EQ(SetDIBits(dc, section, 2, 5, rows, i.info(), DIB_RGB_COLORS), 1) << "cut at the top";
    EXPECT_EQ(SetDIBits(dc, nullptr, 0, 1, rows, i.info(), DIB_RGB_COLORS), 0);
    EXPECT_TRUE(DeleteObject(section));
    DeleteDC(dc);
}

// The texture path: a bitmap file mapped, its header taken, its pixels converted into a section
// selected into a memory context.
TEST_F(bitmaps_test, AMappedBitmapFileConvertsIntoASection) {
    // The file has 14 bytes of file header, 40 of image header and 16 of pixels, 70 in all. The
    // pixels start at byte 54, as the offset field at byte 10 says.
    std::vector<BYTE> file = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                              40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Two pixels take 6 bytes, padded to 8 in each row: red, green, then blue, white.
    BYTE const rows[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    file.insert(file.end(), rows, rows + sizeof rows);
    std::string const path = win32_fixture::scratch_path("texture.bmp");
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);

    HANDLE const h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HANDLE const mapping = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    BYTE const *view = static_cast<BYTE const *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // The offset is put together byte by byte, lowest first, because its position at byte 10 is
    // not aligned for a DWORD read.
    DWORD const offset = DWORD(view[10]) | DWORD(view[11]) << 8 | DWORD(view[12]) << 16 | DWORD(view[13]) << 24;
    ASSERT_LT(offset, GetFileSize(h, nullptr));
    // The zeros are placeholders: the copy below overwrites the whole header with the 40 bytes
    // from the file.
    image_info header(0, 0, 0);
    memcpy(&header.header, view + 14, 40);

    HDC const dc = CreateCompatibleDC(nullptr);
    BYTE *bits = nullptr;
    HBITMAP const section = rgb_section(dc, 2, 2, &bits);
    HGDIOBJ const old = SelectObject(dc, section);
    EXPECT_EQ(SetDIBits(dc, section, 0, 2, view + offset, header.info(), DIB_RGB_COLORS), 2);
    // Rows from the bottom as in the file: red, green; then blue, white.
    EXPECT_EQ(std::vector<BYTE>(bits, bits + 16),
              (std::vector<BYTE>{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0}));
    // Reading through the context starts at the top row, so the two rows come in the opposite
    // order to the section's memory.
    EXPECT_EQ(win32_read_pixels(dc, 0, 0, 2, 2), (std::vector<win32_rgb>{blue, white, red, green}));

    // A bitmap cannot be deleted while it is selected into a context, so the old object goes back
    // first.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(section));
    DeleteDC(dc);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(h);
    remove(path.c_str());
}

// The section's memory and its drawing surface are the same pixels: what SetPixel draws shows up
// in the bytes, and a byte written by hand shows up in the drawing.
TEST_F(bitmaps_test, SectionBitsAndDrawingFollowEachOther) {
    HDC const dc = CreateCompatibleDC(nullptr);
    image_info i(3, -2, 24);  // top-down, rows of 12 bytes
    void *p = nullptr;
    HBITMAP const section = CreateDIBSection(dc, i.info(), DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_NE(section, nullptr);
    BYTE *bits = static_cast<BYTE *>(p);
    HGDIOBJ const old = SelectObject(dc, section);
    SetPixel(dc, 2, 1, RGB(10, 20, 30));
    // Pixel (2, 1) starts at one row of 12 bytes plus two pixels of 3 bytes, so its blue, green
    // and red are bytes 18, 19 and 20.
    EXPECT_EQ(bits[12 + 6], 30);
    EXPECT_EQ(bits[12 + 7], 20);
    EXPECT_EQ(bits[12 + 8], 10);
    bits[0] = 255;  // blue of the top-left pixel
    EXPECT_EQ(win32_pixel(dc, 0, 0), blue);
    EXPECT_EQ(win32_pixel(dc, 2, 1), (win32_rgb{10, 20, 30})) << "kept through the bits";
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(section));

    struct refused_case {
        char const *name;
        WORD bits;
        DWORD compression;
        DWORD masks[3];
    } const refused[] = {
        {"8 bits", 8, BI_RGB, {0, 0, 0}},
        {"masks not of whole bytes", 32, BI_BITFIELDS, {0x3FF, 0xFFC00, 0x3FF00000}},
        {"two masks alike", 32, BI_BITFIELDS, {0xFF, 0xFF, 0xFF0000}},
    };
    for (refused_case const &c : refused) {
        SCOPED_TRACE(c.name);
        image_info r(2, 2, c.bits, c.compression);
        memcpy(r.colours, c.masks, sizeof c.masks);
        // The pointer starts out non-null, so finding it null afterwards proves that the refused
        // call cleared it.
        void *q = &q;
        EXPECT_EQ(CreateDIBSection(dc, r.info(), DIB_RGB_COLORS, &q, nullptr, 0), nullptr);
        EXPECT_EQ(q, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    DeleteDC(dc);
}

TEST_F(bitmaps_test, ADeviceBitmapCopiesOutAsAnImage) {
    HBITMAP const bitmap = CreateBitmap(3, 2, 1, 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    HDC const dc = CreateCompatibleDC(nullptr);
    HGDIOBJ const old = SelectObject(dc, bitmap);
    // Each pixel gets its own colour, so a swapped row or column would show: (2, 1) becomes red
    // 21, green 22, blue 3.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetPixel(dc, x, y, RGB(10 * x + 1, 20 * y + 2, 3));
    // GetDIBits needs a bitmap that is not selected into a context.
    SelectObject(dc, old);

    image_info i(3, 2, 24);
    // With no output buffer the call copies no pixels but fills in the header, here the image
    // size.
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, 2, nullptr, reinterpret_cast<BITMAPINFO *>(&i), DIB_RGB_COLORS), 2);
    EXPECT_EQ(i.header.biSizeImage, 24u) << "rows of 9 bytes padded to 12";
    // The filler 0xEE differs from the expected padding, so the zeros at the end of each row must
    // have been written by the call.
    std::vector<BYTE> out(24, 0xEE);
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<BITMAPINFO *>(&i), DIB_RGB_COLORS), 2);
    // Bottom-up: the row of y = 1 first; blue, green, red.
    EXPECT_EQ(out, (std::vector<BYTE>{3, 22, 1, 3, 22, 11, 3, 22, 21, 0, 0, 0, 3, 2, 1, 3, 2, 11, 3, 2, 21, 0, 0, 0}));
    i.header.biHeight = -2;
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<BITMAPINFO *>(&i), DIB_RGB_COLORS), 2);
    // Byte 1 is the green of the first pixel, which is 2 for y = 0 and would be 22 if the row of y
    // = 1 came first.
    EXPECT_EQ(out[0 + 1], 2) << "top-down: y = 0 first";
    i.header.biWidth = 4;
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, 2, out.data(), reinterpret_cast<BITMAPINFO *>(&i), DIB_RGB_COLORS), 0)
        << "another width";
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);

    int const data = 0;
    EXPECT_EQ(CreateBitmap(3, 2, 1, 24, &data), nullptr) << "initial bits are not taken";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateBitmap(3, 2, 2, 24, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(3, 2, 1, 7, nullptr), nullptr);
    // The request below has one plane and no initial bits, so the error code is what tells this
    // forced failure from a refused argument.
    win32_fail_next_bitmap();
    EXPECT_EQ(CreateBitmap(3, 2, 1, 24, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

// The target is 4 by 6 pixels at (1, 2), so with the whole image as source each pixel covers a
// block 2 wide and 3 high. The source y counts from the bottom row, which is why the top row is
// asked for with 1.
TEST_F(bitmaps_test, StretchDIBitsScalesTheSourceRectangle) {
    // 2 × 2, bottom-up: red, green at the bottom; blue, white on top.
    BYTE const rows[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    image_info i(2, 2, 24);
    struct stretch_case {
        char const *name;
        int source_x, source_y, source_width, source_height;
        std::vector<win32_rgb> quadrants;  // top left, top right, bottom left, bottom right
    } const cases[] = {
        {"the whole image", 0, 0, 2, 2, {blue, white, red, green}},
        {"its lower right pixel", 1, 0, 1, 1, {green, green, green, green}},
        {"its top row", 0, 1, 2, 1, {blue, white, blue, white}},
    };
    for (stretch_case const &c : cases) {
        SCOPED_TRACE(c.name);
        HWND const w = drawing_window(10, 10);
        // The answer is the number of source lines used, not the height drawn.
        ASSERT_EQ(StretchDIBits(GetDC(w), 1, 2, 4, 6, c.source_x, c.source_y, c.source_width, c.source_height, rows,
                                i.info(), DIB_RGB_COLORS, SRCCOPY),
                  c.source_height);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                bool const inside = x >= 1 && x < 5 && y >= 2 && y < 8;
                // The target splits at x = 3 and y = 5. Pixel (3, 5) gives 2 + 1 = 3, the bottom
                // right quadrant, and whatever lies outside the target must still be black.
                win32_rgb const expected =
                    inside ? c.quadrants[size_t((y >= 5 ? 2 : 0) + (x >= 3 ? 1 : 0))] : win32_rgb{0, 0, 0};
                ASSERT_EQ(win32_pixel(w, x, y), expected) << x << ", " << y;
            }

        // Recorded and played, the same.
        RECT const frame{0, 0, 250, 250};  // 10 × 10 pixels
        HDC const recording = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
        StretchDIBits(recording, 1, 2, 4, 6, c.source_x, c.source_y, c.source_width, c.source_height, rows, i.info(),
                      DIB_RGB_COLORS, SRCCOPY);
        HENHMETAFILE const m = CloseEnhMetaFile(recording);
        HWND const played = drawing_window(10, 10);
        RECT const all{0, 0, 10, 10};
        ASSERT_TRUE(PlayEnhMetaFile(GetDC(played), m, &all));
        // The direct drawing was checked pixel by pixel above, so it can serve as the reference
        // for the played one.
        EXPECT_EQ(win32_read_pixels(played, 0, 0, 10, 10), win32_read_pixels(w, 0, 0, 10, 10));
        DeleteEnhMetaFile(m);
    }
    HWND const w = drawing_window(4, 4);
    // A raster operation other than SRCCOPY draws nothing and answers 0, and so does the negative
    // target width below.
    EXPECT_EQ(StretchDIBits(GetDC(w), 0, 0, 4, 4, 0, 0, 2, 2, rows, i.info(), DIB_RGB_COLORS, 0x00EE0086), 0);
    EXPECT_EQ(StretchDIBits(GetDC(w), 0, 0, -4, 4, 0, 0, 2, 2, rows, i.info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
