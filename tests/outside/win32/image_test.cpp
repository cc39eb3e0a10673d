/*
 * Checks how pixels reach a window or a memory bitmap through BitBlt and SetDIBitsToDevice. Each
 * test uses the context of a small window that starts black, then reads pixels back and compares
 * them with values worked out from the same coordinates or tables. Images for SetDIBitsToDevice
 * are built by `header`, given colours by `set_colour` where they need an RGB table, and passed on
 * through `info`. Pixels that a call should leave alone are checked in several places too, by
 * expecting them to be black or unchanged.
 */
#include <string.h>

#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using image_test = gdi_test;

win32_rgb const black{0, 0, 0};

// No pixel of the 20 × 10 bitmap wraps or looks black: the largest is (19, 9), which gives {190,
// 180, 29}, and blue is at least 1. So a stray or missing pixel shows up.
win32_rgb pattern(int x, int y) { return win32_rgb{BYTE(x * 10), BYTE(y * 20), BYTE(x + y + 1)}; }

// Copies between a window and a memory bitmap, pixel for pixel, cut to both frames.
TEST_F(image_test, BitBltCopiesBetweenContexts) {
    HWND const w = drawing_window(60, 50);
    HDC const window = GetDC(w);
    HDC const memory = CreateCompatibleDC(window);
    HBITMAP const bitmap = CreateCompatibleBitmap(window, 20, 10);
    HGDIOBJ const stand_in = SelectObject(memory, bitmap);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            win32_rgb const c = pattern(x, y);
            SetPixel(memory, x, y, RGB(c.r, c.g, c.b));
        }
    ASSERT_TRUE(BitBlt(window, 5, 7, 20, 10, memory, 0, 0, SRCCOPY));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
            bool const inside = x >= 5 && x < 25 && y >= 7 && y < 17;
            ASSERT_EQ(win32_pixel(w, x, y), inside ? pattern(x - 5, y - 7) : black) << x << ", " << y;
        }

    struct blt_case {
        char const *name;
        int x, y, width, height, source_x, source_y;
    } const cases[] = {
        {"part of the source", 0, 0, 4, 3, 3, 2},
        {"past the target's corner", 55, 46, 20, 10, 0, 0},
        {"from before the source's corner", 30, 30, 8, 8, -3, -2},
        {"nothing", 30, 30, 0, 0, 0, 0},
    };
    RECT const all{0, 0, 60, 50};
    for (blt_case const &c : cases) {
        SCOPED_TRACE(c.name);
        FillRect(window, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ASSERT_TRUE(BitBlt(window, c.x, c.y, c.width, c.height, memory, c.source_x, c.source_y, SRCCOPY));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) {
                // Maps a target pixel back to its source. With the source at (-3, -2) and the
                // target at (30, 30), pixel (30, 30) maps to (-3, -2) and stays black; the first
                // one copied is (33, 32), which maps to (0, 0).
                int const sx = x - c.x + c.source_x, sy = y - c.y + c.source_y;
                bool const copied = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height && sx >= 0 &&
                                    sx < 20 && sy >= 0 && sy < 10;
                ASSERT_EQ(win32_pixel(w, x, y), copied ? pattern(sx, sy) : black) << x << ", " << y;
            }
    }

    // Onto itself, moved one pixel right: through a copy, not smeared.
    FillRect(window, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_TRUE(BitBlt(window, 0, 0, 20, 10, memory, 0, 0, SRCCOPY));
    // Source and target overlap. Copying left to right in place would carry pixel 0 along the row,
    // so that x = 2 showed pattern(0, 4) and not pattern(1, 4).
    ASSERT_TRUE(BitBlt(window, 1, 0, 20, 10, window, 0, 0, SRCCOPY));
    for (int x = 1; x <= 20; ++x)
        EXPECT_EQ(win32_pixel(w, x, 4), pattern(x - 1, 4)) << x;

    // And back from the window into the bitmap, as a copy of the picture is made.
    RECT const spot{0, 0, 20, 10};
    HBRUSH const red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(window, &spot, red);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 20, 10, window, 0, 0, SRCCOPY));
    EXPECT_EQ(win32_read_pixels(memory, 0, 0, 20, 10), win32_read_pixels(w, 0, 0, 20, 10));

    std::vector<win32_rgb> const before = win32_read_pixels(w, 0, 0, 60, 50);
    EXPECT_FALSE(BitBlt(window, 0, 0, 20, 10, memory, 0, 0, 0x00EE0086)) << "only SRCCOPY";
    EXPECT_FALSE(BitBlt(window, 0, 0, -1, 10, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(win32_read_pixels(w, 0, 0, 60, 50), before);

    EXPECT_TRUE(DeleteObject(red));
    SelectObject(memory, stand_in);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
}

// A header with room for a colour table of up to 256 entries behind it.
struct dib {
    // The table has to follow the header without a gap, because `info` hands out the address of
    // the whole as a BITMAPINFO, whose colours are read right behind its header.
    BITMAPINFOHEADER header;
    BYTE table[256 * 4];
};

// Everything not set here is zero, the colour table included. A negative height is kept as it is
// and means rows stored from the top; `colours` of 0 stands for the full table of the depth, for
// example 16 entries at 4 bits.
dib header(int width, int height, int bits, int colours = 0) {
    dib d{};
    d.header.biSize = sizeof(BITMAPINFOHEADER);
    d.header.biWidth = width;
    d.header.biHeight = height;
    d.header.biPlanes = 1;
    d.header.biBitCount = WORD(bits);
    d.header.biCompression = BI_RGB;
    d.header.biClrUsed = DWORD(colours);
    return d;
}

BITMAPINFO const *info(dib const &d) { return reinterpret_cast<BITMAPINFO const *>(&d); }

// Entries are four bytes in the order blue, green, red, unused; entry 2 starts at byte 8. The
// index must stay below 256.
void set_colour(dib &d, int index, win32_rgb c) {
    d.table[4 * index] = c.b;
    d.table[4 * index + 1] = c.g;
    d.table[4 * index + 2] = c.r;
}

TEST_F(image_test, OneRowOfTwentyFourBitsLandsAtItsRow) {
    HWND const w = drawing_window(30, 20);
    HDC const dc = GetDC(w);
    dib const d = header(3, 1, 24);
    BYTE const row[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255};  // blue, green, red as stored
    ASSERT_EQ(SetDIBitsToDevice(dc, 4, 9, 3, 1, 0, 0, 0, 1, row, info(d), DIB_RGB_COLORS), 1);
    EXPECT_EQ(win32_read_pixels(w, 4, 9, 3, 1),
              (std::vector<win32_rgb>{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}));
    EXPECT_EQ(count_pixels(w, win32_rgb{0, 0, 0}), 600 - 3) << "nothing but row 9, x 4 … 6";
}

struct indexed_case {
    char const *name;
    int bits;
    int colours;  // biClrUsed
    std::vector<BYTE> row;
    std::vector<int> indices;  // what the row holds, pixel by pixel; past the table is black
};

TEST_F(image_test, IndexedRowsTakeTheirColourTable) {
    // Entry 2 is black like an index past the table, and no case below refers to it, so black is
    // expected only where an index is out of range.
    win32_rgb const table[] = {{10, 20, 30}, {200, 0, 100}, {0, 0, 0}, {1, 2, 3}, {9, 9, 9}, {250, 251, 252}};
    indexed_case const cases[] = {
        {"8 bits", 8, 6, {5, 0, 1, 3, 4}, {5, 0, 1, 3, 4}},
        {"8 bits past the table", 8, 4, {5, 3, 200}, {-1, 3, -1}},
        {"4 bits, high nibble first", 4, 0, {0x51, 0x30, 0x40}, {5, 1, 3, 0, 4}},
        {"1 bit, high bit first", 1, 0, {0xA6}, {1, 0, 1, 0, 0, 1, 1, 0}},
    };
    HWND const w = drawing_window(30, 20);
    HDC const dc = GetDC(w);
    for (indexed_case const &c : cases) {
        SCOPED_TRACE(c.name);
        dib d = header(int(c.indices.size()), 1, c.bits, c.colours);
        // All six colours are written even when `colours` is 4. Index 5 in the second case
        // therefore finds a real colour in memory and must still come out black, because biClrUsed
        // ends the table at 4.
        for (int k = 0; k < 6; ++k)
            set_colour(d, k, table[k]);
        std::vector<BYTE> row = c.row;
        row.resize(8, 0);
        ASSERT_EQ(SetDIBitsToDevice(dc, 2, 3, DWORD(c.indices.size()), 1, 0, 0, 0, 1, row.data(), info(d),
                                    DIB_RGB_COLORS),
                  1);
        std::vector<win32_rgb> expected;
        for (int i : c.indices)
            expected.push_back(i < 0 ? win32_rgb{0, 0, 0} : table[i]);
        EXPECT_EQ(win32_read_pixels(w, 2, 3, int(c.indices.size()), 1), expected);
    }
}

// With DIB_PAL_COLORS the table holds 16-bit indices into the context's palette.
TEST_F(image_test, PaletteIndicesGoThroughTheSelectedPalette) {
    HWND const w = drawing_window(30, 20);
    HDC const dc = GetDC(w);
    // LOGPALETTE declares room for one entry, so the other three are placed directly behind it to
    // give the four that the count announces.
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[3];
    } logical{{0x300, 4, {{10, 0, 0, 0}}}, {{0, 20, 0, 0}, {0, 0, 30, 0}, {40, 50, 60, 0}}};
    HPALETTE const palette = CreatePalette(&logical.head);
    HPALETTE const before = SelectPalette(dc, palette, 0);
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        win32_set_display_bits(bits);
        RealizePalette(dc);
        dib d = header(4, 1, 8, 3);
        // Pixel value 0 picks table slot 0, which holds palette index 3, so it becomes {40, 50,
        // 60}. Value 2 leads to index 7, beyond the four entries, and becomes black.
        WORD const indices[3] = {3, 0, 7};  // the third names no entry
        // Slots are two bytes wide in this mode, not four, so the indices are copied in as they
        // are and `set_colour` does not fit.
        memcpy(d.table, indices, sizeof indices);
        BYTE const row[4] = {0, 1, 2, 0};
        ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 1, 0, 0, 0, 1, row, info(d), DIB_PAL_COLORS), 1);
        EXPECT_EQ(win32_read_pixels(w, 0, 0, 4, 1),
                  (std::vector<win32_rgb>{{40, 50, 60}, {10, 0, 0}, {0, 0, 0}, {40, 50, 60}}));
    }
    SelectPalette(dc, before, 0);
    EXPECT_TRUE(DeleteObject(palette));
}

// Rows are stored from the bottom for a positive height and from the top for a negative one;
// the rows given may be a band of the image, and the source rectangle a part of it.
TEST_F(image_test, RowsRunFromTheBottomUnlessTheHeightIsNegative) {
    HWND const w = drawing_window(30, 20);
    HDC const dc = GetDC(w);
    // Two pixels a row, rows padded to 8 bytes; row k holds red k*10+1, green 1 and 2.
    BYTE rows[4][8] = {};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i) {
            rows[k][3 * i + 2] = BYTE(k * 10 + 1);
            rows[k][3 * i + 1] = BYTE(i + 1);
        }
    auto red_at = [&](int x, int y) { return int(win32_pixel(w, x, y).r); };

    dib up = header(2, 4, 24);
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 4, 0, 0, 0, 4, rows, info(up), DIB_RGB_COLORS), 4);
    EXPECT_EQ(red_at(0, 0), 31) << "the last stored row is the top";
    EXPECT_EQ(red_at(0, 3), 1);
    EXPECT_EQ(win32_pixel(w, 1, 3).g, 2);

    dib down = header(2, -4, 24);
    ASSERT_EQ(SetDIBitsToDevice(dc, 5, 0, 2, 4, 0, 0, 0, 4, rows, info(down), DIB_RGB_COLORS), 4);
    EXPECT_EQ(red_at(5, 0), 1) << "the first stored row is the top";
    EXPECT_EQ(red_at(5, 3), 31);

    // Rows 1 and 2 (from the bottom) given alone land where the whole image puts them.
    ASSERT_EQ(SetDIBitsToDevice(dc, 10, 0, 2, 4, 0, 0, 1, 2, rows[1], info(up), DIB_RGB_COLORS), 2);
    // In a bottom-up image of four rows, row k lands at y = 3 - k. The band starts at row 1, so
    // its first row, red 11, goes to y 2 and the next, red 21, to y 1.
    EXPECT_EQ(red_at(10, 2), 11);
    EXPECT_EQ(red_at(10, 1), 21);
    EXPECT_EQ(red_at(10, 0), 0) << "row 3 was not given";
    EXPECT_EQ(red_at(10, 3), 0) << "row 0 was not given";

    // The source's lower-left part: pixel 1 of rows 0 and 1, at the target's (15, 8).
    ASSERT_EQ(SetDIBitsToDevice(dc, 15, 8, 1, 2, 1, 0, 0, 4, rows, info(up), DIB_RGB_COLORS), 4);
    EXPECT_EQ(red_at(15, 9), 1);
    EXPECT_EQ(red_at(15, 8), 11);
    EXPECT_EQ(win32_pixel(w, 15, 8).g, 2);
    EXPECT_EQ(red_at(16, 8), 0);
    EXPECT_EQ(red_at(15, 7), 0);

    // Cut to the frame.
    ASSERT_EQ(SetDIBitsToDevice(dc, 29, 18, 2, 4, 0, 0, 0, 4, rows, info(up), DIB_RGB_COLORS), 4);
    EXPECT_EQ(red_at(29, 18), 31);
    EXPECT_EQ(red_at(29, 19), 21);
}

TEST_F(image_test, MalformedImagesAreRefused) {
    HWND const w = drawing_window(30, 20);
    HDC const dc = GetDC(w);
    BYTE const row[16] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct bad_case {
        char const *name;
        void (*spoil)(dib &);
        UINT usage;
    } const cases[] = {
        {"compressed", [](dib &d) { d.header.biCompression = 1; }, DIB_RGB_COLORS},
        {"16 bits", [](dib &d) { d.header.biBitCount = 16; }, DIB_RGB_COLORS},
        {"32 bits", [](dib &d) { d.header.biBitCount = 32; }, DIB_RGB_COLORS},
        {"two planes", [](dib &d) { d.header.biPlanes = 2; }, DIB_RGB_COLORS},
        {"no width", [](dib &d) { d.header.biWidth = 0; }, DIB_RGB_COLORS},
        {"no height", [](dib &d) { d.header.biHeight = 0; }, DIB_RGB_COLORS},
        {"short header", [](dib &d) { d.header.biSize = 12; }, DIB_RGB_COLORS},
        {"palette indices for 24 bits", [](dib &) {}, DIB_PAL_COLORS},
        {"unknown usage", [](dib &) {}, 2},
    };
    for (bad_case const &c : cases) {
        SCOPED_TRACE(c.name);
        dib d = header(2, 1, 24);
        c.spoil(d);
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, row, info(d), c.usage), 0);
    }
    dib const good = header(2, 1, 24);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, nullptr, info(good), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, row, nullptr, DIB_RGB_COLORS), 0);
    // `row` begins with non-zero bytes, so a refused call that drew after all would break this
    // count.
    EXPECT_EQ(count_pixels(w, win32_rgb{0, 0, 0}), 600);
}

}  // namespace
