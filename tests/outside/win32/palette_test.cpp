/*
 * Checks which pixel a requested colour becomes on a display of few colours, with a 216-entry
 * logical palette selected into a window's context. SetUp makes and selects the palette but leaves
 * realising it to the tests, because one of them first looks at the unrealised state. The tests
 * draw, read the framebuffer back and compare it with fixed colours or with the fixture's own
 * nearest-entry search. TearDown has to take the palette out of the context before deleting it,
 * and both before the base class counts live objects.
 */
#include <cmath>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

// A window on a palette display, with the colour cube a palette driver makes: 6 levels a
// channel with a square-root gamma, entry red · 36 + green · 6 + blue.
class palette_test : public gdi_test {
  protected:
    void SetUp() override {
        gdi_test::SetUp();
        win32_set_display_bits(8);
        window_ = drawing_window(20, 10);
        dc_ = GetDC(window_);
        // LOGPALETTE already holds one entry, so this leaves one to spare. The vector owns the
        // bytes and logical_ points into them, so it must not be resized after the cast.
        cube_.resize(sizeof(LOGPALETTE) + 216 * sizeof(PALETTEENTRY));
        logical_ = reinterpret_cast<LOGPALETTE *>(cube_.data());
        logical_->palVersion = 0x300;
        logical_->palNumEntries = 216;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    logical_->palPalEntry[r * 36 + g * 6 + b] = PALETTEENTRY{level(r), level(g), level(b), 0};
        palette_ = CreatePalette(logical_);
        ASSERT_NE(palette_, nullptr);
        before_ = SelectPalette(dc_, palette_, 0);
    }
    void TearDown() override {
        // A selected palette refuses deletion, so the former one goes back first.
        SelectPalette(dc_, before_, 0);
        EXPECT_TRUE(DeleteObject(palette_));
        gdi_test::TearDown();
    }

    // Spreads 0 to 5 over 0 to 255 in steps of 51, then takes the root: level(1) is 255 · √0.2 =
    // 114, level(2) is 255 · √0.4 = 161, and level(5) is 255.
    static BYTE level(int l) { return BYTE(std::lround(255 * std::sqrt(l * 51.0 / 255))); }

    // The entry nearest to the colour, found by brute force.
    win32_rgb nearest_entry(win32_rgb c) const {
        long best = -1;
        win32_rgb found{};
        for (int k = 0; k < 216; ++k) {
            PALETTEENTRY const &e = logical_->palPalEntry[k];
            long const d = (e.peRed - c.r) * (e.peRed - c.r) + (e.peGreen - c.g) * (e.peGreen - c.g) +
                           (e.peBlue - c.b) * (e.peBlue - c.b);
            // A negative best means no entry has been tried yet. The strict comparison lets the
            // lowest index win a tie.
            if (best < 0 || d < best) {
                best = d;
                found = win32_rgb{e.peRed, e.peGreen, e.peBlue};
            }
        }
        return found;
    }

    // Reads the pixel back from the window instead of taking SetPixel's return value, so the
    // comparison is with what is really shown.
    win32_rgb set(COLORREF colour) {
        SetPixel(dc_, 3, 4, colour);
        return win32_pixel(window_, 3, 4);
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    std::vector<BYTE> cube_;
    LOGPALETTE *logical_ = nullptr;
    HPALETTE palette_ = nullptr;
    HPALETTE before_ = nullptr;
};

TEST_F(palette_test, PaletteRelativeColoursTakeTheNearestEntryOnceRealised) {
    EXPECT_EQ(level(1), 114);
    EXPECT_EQ(set(0x02000072), (win32_rgb{128, 0, 0})) << "not yet realised: the nearest static colour";
    EXPECT_EQ(RealizePalette(dc_), 216u);
    EXPECT_TRUE(UpdateColors(dc_));
    // The high byte 2 marks a palette-relative colour. The answer comes back as a plain RGB
    // without that mark.
    EXPECT_EQ(SetPixel(dc_, 3, 4, 0x0200FF00), RGB(0, 255, 0));
    EXPECT_EQ(win32_pixel(window_, 3, 4), (win32_rgb{0, 255, 0})) << "the pure green entry";
    EXPECT_EQ(set(0x02000072), (win32_rgb{114, 0, 0}));
    for (COLORREF c : {0x02404040u, 0x02102030u, 0x02FF80C0u, 0x02C8C8C8u, 0x02010101u}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(set(c), nearest_entry(win32_rgb{GetRValue(c), GetGValue(c), GetBValue(c)}));
    }
    // A plain colour takes the nearest of the display's static colours.
    EXPECT_EQ(set(RGB(114, 0, 0)), (win32_rgb{128, 0, 0}));
    EXPECT_EQ(set(RGB(100, 100, 110)), (win32_rgb{128, 128, 128}));
    // The squared distance to (192, 220, 192) is only 4 + 4 + 9 = 17.
    EXPECT_EQ(set(RGB(190, 218, 195)), (win32_rgb{192, 220, 192}));
}

// Pens, brushes, text and images go through the same mapping, in a memory context too (the
// palette realised on the window).
TEST_F(palette_test, EveryDrawingCallMapsItsColour) {
    RealizePalette(dc_);
    HDC const memory = CreateCompatibleDC(dc_);
    HBITMAP const bitmap = CreateCompatibleBitmap(dc_, 20, 10);
    HGDIOBJ const stand_in = SelectObject(memory, bitmap);
    // The palette is now selected in two contexts, and both must let go of it before TearDown can
    // delete it.
    HPALETTE const memory_before = SelectPalette(memory, palette_, 0);
    // Red 120 lies nearer to level 114 than to 161, and green 157 nearer to 161 than to 114.
    win32_rgb const expected{114, 161, 0};
    COLORREF const asked = 0x02009D78;  // (120, 157, 0)
    for (HDC dc : {dc_, memory}) {
        HPEN const pen = CreatePen(PS_SOLID, 1, asked);
        HBRUSH const brush = CreateSolidBrush(asked);
        HGDIOBJ const old_pen = SelectObject(dc, pen);
        HGDIOBJ const old_brush = SelectObject(dc, brush);
        SetTextColor(dc, asked);
        // Polyline leaves out its end point, so this colours x 0 to 4 of row 0.
        POINT const line[] = {{0, 0}, {5, 0}};
        Polyline(dc, line, 2);
        // Right and bottom are exclusive: the fill covers x 0 to 1 and y 2 to 3, which makes (1,
        // 3), read below, its last pixel.
        RECT const r{0, 2, 2, 4};
        FillRect(dc, &r, brush);
        TextOutA(dc, 10, 0, "I", 1);
        win32_frame const f = win32_framebuffer(dc);
        auto at = [&](int x, int y) {
            BYTE const *p = f.rgb + size_t(y) * f.stride + size_t(x) * 3;
            return win32_rgb{p[0], p[1], p[2]};
        };
        EXPECT_EQ(at(2, 0), expected);
        EXPECT_EQ(at(1, 3), expected);
        EXPECT_EQ(at(12, 1), expected) << "the I's stem";
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        EXPECT_TRUE(DeleteObject(pen));
        EXPECT_TRUE(DeleteObject(brush));
    }
    SelectPalette(memory, memory_before, 0);
    SelectObject(memory, stand_in);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
}

// The palette bit is separate from the depth: 16 bits with it still gives static colours, while 8
// bits without it shows the colour as asked.
struct depth_case {
    char const *name;
    int bits;
    bool palette;
    COLORREF asked;
    win32_rgb shown;
};

TEST_F(palette_test, TheDisplaysDepthGivesItsStaticColours) {
    RealizePalette(dc_);
    depth_case const cases[] = {
        {"1 bit, light", 1, true, RGB(200, 200, 200), {255, 255, 255}},
        {"1 bit, dark", 1, true, RGB(60, 60, 60), {0, 0, 0}},
        {"1 bit, red", 1, true, RGB(255, 0, 0), {0, 0, 0}},
        {"4 bits: no money green", 4, true, RGB(192, 220, 192), {192, 192, 192}},
        {"8 bits", 8, true, RGB(192, 220, 192), {192, 220, 192}},
        {"16 bits with the palette bit", 16, true, RGB(1, 254, 3), {0, 255, 0}},
        {"24 bits", 24, false, RGB(1, 254, 3), {1, 254, 3}},
        {"24 bits, palette-relative", 24, false, 0x02009D78, {120, 157, 0}},
        {"8 bits without the palette bit", 8, false, 0x02009D78, {120, 157, 0}},
    };
    // Depth and palette bit are both set for each case, so none depends on the one before.
    for (depth_case const &c : cases) {
        SCOPED_TRACE(c.name);
        win32_set_display_bits(c.bits);
        win32_set_display_palette(c.palette);
        EXPECT_EQ(set(c.asked), c.shown);
    }
}

TEST_F(palette_test, PaletteCallsOnDeadContextsFail) {
    HDC const memory = CreateCompatibleDC(nullptr);
    // The handle is kept after deletion on purpose, as the calls below need a context that is
    // gone.
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(RealizePalette(memory), GDI_ERROR);
    EXPECT_FALSE(UpdateColors(memory));
    EXPECT_EQ(SelectPalette(memory, palette_, 0), nullptr);
    EXPECT_EQ(SelectPalette(dc_, nullptr, 0), nullptr);
    EXPECT_EQ(SelectPalette(dc_, HPALETTE(GetStockObject(WHITE_PEN)), 0), nullptr) << "not a palette";
    EXPECT_EQ(SelectObject(dc_, palette_), nullptr) << "palettes are selected by SelectPalette";
    EXPECT_FALSE(DeleteObject(palette_)) << "selected";
    // Still 216 entries: the refused selections and the refused deletion left the palette in
    // place.
    EXPECT_EQ(RealizePalette(dc_), 216u);
}

}  // namespace
