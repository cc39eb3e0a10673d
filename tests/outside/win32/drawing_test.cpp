/*
 * Draws lines, polygons, pixels, rectangles and text through a context and compares the
 * framebuffer, pixel by pixel, with sets worked out in the test. The fixture owns a 60 × 50
 * window, its context and the selected pen and brush; a test picks tools with use(), clears the
 * frame with fill() and reads results through where() or picture(). A fresh frame is black, and
 * the cases of a loop share one frame, so these loops paint the background before each case. The
 * exception is the exclusive-or test, which draws everything twice and thereby restores it.
 */
#include <stdlib.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

win32_rgb const black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};

// A window of its own with its context and one pen and brush selected, all released at the end.
class drawing_test : public gdi_test {
  protected:
    // The size 60 × 50 is repeated in picture(), where() and fill() and must change together with
    // them.
    void SetUp() override {
        gdi_test::SetUp();
        window_ = drawing_window(60, 50);
        dc_ = GetDC(window_);
    }
    void TearDown() override {
        use(nullptr, nullptr);
        gdi_test::TearDown();
    }

    // Selects a new pen and brush (either may be null: the stock black pen, white brush) and
    // deletes the ones before.
    void use(HPEN pen, HBRUSH brush) {
        // The new tools go in before the old ones are deleted, because DeleteObject refuses an
        // object that is still selected. The old one may be a stock object, for which DeleteObject
        // must answer true as well. A pen or brush handed in belongs to the fixture from here on;
        // the test must not delete it.
        HGDIOBJ const old_pen = SelectObject(dc_, pen ? HGDIOBJ(pen) : GetStockObject(BLACK_PEN));
        HGDIOBJ const old_brush = SelectObject(dc_, brush ? HGDIOBJ(brush) : GetStockObject(WHITE_BRUSH));
        EXPECT_TRUE(DeleteObject(old_pen));
        EXPECT_TRUE(DeleteObject(old_brush));
    }

    // Rows from the top, each from the left, so the pixel (x, y) is element y * 60 + x.
    std::vector<win32_rgb> picture() const { return win32_read_pixels(window_, 0, 0, 60, 50); }

    // The pixels of that colour.
    std::set<std::pair<int, int>> where(win32_rgb colour) const {
        std::set<std::pair<int, int>> at;
        std::vector<win32_rgb> const all = picture();
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x)
                if (all[size_t(y) * 60 + size_t(x)] == colour)
                    at.insert({x, y});
        return at;
    }

    // FillRect takes the brush as an argument and leaves the selection alone, so the brush can be
    // deleted at once. It copies even under R2_XORPEN, so this clears the frame in whatever mode a
    // test has set.
    void fill(COLORREF colour) {
        HBRUSH const b = CreateSolidBrush(colour);
        RECT const all{0, 0, 60, 50};
        FillRect(dc_, &all, b);
        DeleteObject(b);
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(drawing_test, OnePixelLineLeavesOutItsLastPoint) {
    use(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)), nullptr);
    POINT const line[] = {{10, 10}, {20, 10}};
    ASSERT_TRUE(Polyline(dc_, line, 2));
    std::set<std::pair<int, int>> expected;
    for (int x = 10; x <= 19; ++x)
        expected.insert({x, 10});
    EXPECT_EQ(where(red), expected);
    EXPECT_EQ(win32_pixel(window_, 20, 10), black);
    EXPECT_FALSE(Polyline(dc_, line, 1)) << "one point is no line";
    EXPECT_FALSE(Polyline(dc_, nullptr, 2));
}

TEST_F(drawing_test, ExclusiveOrTwiceRestoresTheBackground) {
    // A background of several colours, so that the combination is seen in each channel.
    fill(RGB(12, 200, 77));
    for (int x = 0; x < 60; ++x)
        SetPixel(dc_, x, 10, RGB(x * 4, 255 - x, 3 * x));
    std::vector<win32_rgb> const before = picture();
    struct pen_case {
        char const *name;
        int style, width;
    } const pens[] = {{"solid", PS_SOLID, 0}, {"dashed", PS_DASH, 1}, {"wide", PS_SOLID, 3}};
    POINT const path[] = {{5, 10}, {40, 10}, {40, 30}, {5, 12}, {50, 45}};
    for (pen_case const &p : pens) {
        SCOPED_TRACE(p.name);
        use(CreatePen(p.style, p.width, RGB(255, 0, 0)), nullptr);
        EXPECT_EQ(SetROP2(dc_, R2_XORPEN), R2_COPYPEN);
        ASSERT_TRUE(Polyline(dc_, path, 5));
        EXPECT_NE(picture(), before);
        win32_rgb const crossed = win32_pixel(window_, 6, 10);
        win32_rgb const under = before[10 * 60 + 6];
        EXPECT_EQ(crossed, (win32_rgb{BYTE(under.r ^ 255), under.g, under.b}));
        ASSERT_TRUE(Polyline(dc_, path, 5));
        EXPECT_EQ(picture(), before);
        // A polygon's fill combines too.
        ASSERT_TRUE(Polygon(dc_, path, 5));
        // No brush was given to use(), so the stock white one fills; it inverts the background 12,
        // 200, 77 to 243, 55, 178. The point lies inside the path, off its outline.
        win32_rgb const filled = win32_pixel(window_, 30, 14);
        EXPECT_EQ(filled, (win32_rgb{BYTE(12 ^ 255), BYTE(200 ^ 255), BYTE(77 ^ 255)})) << "white brush";
        ASSERT_TRUE(Polygon(dc_, path, 5));
        EXPECT_EQ(picture(), before);
        // The next case expects R2_COPYPEN as the previous mode, so it has to be put back here.
        SetROP2(dc_, R2_COPYPEN);
    }
}

struct line_case {
    char const *name;
    POINT from, to;
};

// Each step along the longer axis sets one pixel, the shorter axis within half a pixel of the
// true line, the first point set and the last left out.
TEST_F(drawing_test, LinesFollowTheTrueLineWithinHalfAPixel) {
    line_case const cases[] = {
        {"right", {3, 4}, {40, 4}},   {"left", {40, 4}, {3, 4}},     {"down", {7, 2}, {7, 45}},
        {"up", {7, 45}, {7, 2}},      {"diagonal", {2, 2}, {30, 30}}, {"shallow", {1, 40}, {58, 25}},
        {"steep", {50, 1}, {41, 48}}, {"backwards steep", {41, 48}, {50, 1}}, {"point", {9, 9}, {9, 9}},
    };
    use(CreatePen(PS_SOLID, 1, RGB(0, 255, 0)), nullptr);
    for (line_case const &c : cases) {
        SCOPED_TRACE(c.name);
        fill(0);
        POINT const line[] = {c.from, c.to};
        ASSERT_TRUE(Polyline(dc_, line, 2));
        std::set<std::pair<int, int>> const drawn = where(green);
        long const dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
        long const steps = std::max(labs(dx), labs(dy));
        ASSERT_EQ(long(drawn.size()), steps);
        if (steps == 0)
            continue;
        EXPECT_EQ(drawn.count({c.from.x, c.from.y}), 1u);
        EXPECT_EQ(drawn.count({c.to.x, c.to.y}), 0u);
        for (auto const &[x, y] : drawn) {
            // The share of the way along the longer axis, 0 at the first point and below 1 because
            // the last is left out. For the shallow line at x = 20 it is 19 / 57, a third, where
            // the true height is 40 - 5 = 35; minor is the pixel's distance from that.
            double const t = labs(dx) >= labs(dy) ? double(x - c.from.x) / dx : double(y - c.from.y) / dy;
            EXPECT_GE(t, 0.0);
            EXPECT_LT(t, 1.0);
            double const minor = labs(dx) >= labs(dy) ? c.from.y + t * dy - y : c.from.x + t * dx - x;
            EXPECT_LE(std::fabs(minor), 0.5) << x << ", " << y;
        }
    }
}

// A line cut by the frame's edges sets the pixels the same line sets inside a larger frame.
TEST_F(drawing_test, ClippedLinesMatchTheUncutLine) {
    // Large enough to leave 100 pixels on every side of a 60 × 50 picture at (100, 100), so a line
    // cut by the small frame has room to run on here.
    HWND const large = drawing_window(260, 250);
    HDC const large_dc = GetDC(large);
    line_case const cases[] = {
        {"across", {-37, -20}, {95, 71}}, {"in from the left", {-100, 13}, {30, 20}},
        {"out at the bottom", {20, 10}, {35, 120}}, {"passing by", {-50, 80}, {120, -30}},
        {"far away", {-150, 60}, {-20, 5}},
    };
    HPEN const pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    use(CreatePen(PS_SOLID, 1, RGB(0, 255, 0)), nullptr);
    HGDIOBJ const large_pen = SelectObject(large_dc, pen);
    for (line_case const &c : cases) {
        SCOPED_TRACE(c.name);
        fill(0);
        RECT const all{0, 0, 260, 250};
        FillRect(large_dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        POINT const line[] = {c.from, c.to};
        POINT const moved[] = {{c.from.x + 100, c.from.y + 100}, {c.to.x + 100, c.to.y + 100}};
        ASSERT_TRUE(Polyline(dc_, line, 2));
        ASSERT_TRUE(Polyline(large_dc, moved, 2));
        EXPECT_EQ(picture(), win32_read_pixels(large, 100, 100, 60, 50));
    }
    // Ends far outside the frame still draw at once what lies inside.
    fill(0);
    // The horizontal distance is 4000000000, more than a 32-bit signed integer holds, and walking
    // it step by step would take billions of steps. All 60 pixels of row 5 are expected.
    POINT const across[] = {{-2000000000, 5}, {2000000000, 5}};
    ASSERT_TRUE(Polyline(dc_, across, 2));
    EXPECT_EQ(where(green).size(), 60u);
    SelectObject(large_dc, large_pen);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(drawing_test, PolygonIsFilledThenOutlined) {
    use(CreatePen(PS_SOLID, 1, RGB(0, 255, 0)), CreateSolidBrush(RGB(0, 0, 255)));
    POINT const square[] = {{10, 10}, {14, 10}, {14, 14}, {10, 14}};
    ASSERT_TRUE(Polygon(dc_, square, 4));
    std::set<std::pair<int, int>> inside, border;
    // The 25 pixels of the 5 × 5 square split into 16 on the border and 9 inside. The outline also
    // closes the path from the last point to the first.
    for (int y = 10; y <= 14; ++y)
        for (int x = 10; x <= 14; ++x)
            (x == 10 || x == 14 || y == 10 || y == 14 ? border : inside).insert({x, y});
    EXPECT_EQ(where(blue), inside);
    EXPECT_EQ(where(green), border);
    EXPECT_EQ(where(black).size(), size_t(60 * 50 - 25));
}

// The fill alone, with the outline drawn in the background's colour: pixels whose centre is
// inside the triangle x + y < 20, less the outline's row, column and diagonal.
TEST_F(drawing_test, FillTakesThePixelsWhoseCentreIsInside) {
    use(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreateSolidBrush(RGB(0, 0, 255)));
    POINT const triangle[] = {{0, 0}, {20, 0}, {0, 20}};
    ASSERT_TRUE(Polygon(dc_, triangle, 3));
    // With the half-pixel centres the condition means x + y < 19. Row 1 then has x from 1 to 17,
    // each further row one less, and 17 + 16 + ... + 1 = 153. Pixels with x + y = 19 have their
    // centre exactly on the edge and stay empty.
    std::set<std::pair<int, int>> expected;
    for (int y = 1; y < 50; ++y)
        for (int x = 1; x < 60; ++x)
            if ((x + 0.5) + (y + 0.5) < 20)
                expected.insert({x, y});
    EXPECT_EQ(where(blue), expected);
    EXPECT_EQ(expected.size(), 153u);
}

TEST_F(drawing_test, SelfCrossingPolygonFillsByEvenOdd) {
    use(CreatePen(PS_SOLID, 1, RGB(0, 255, 0)), CreateSolidBrush(RGB(0, 0, 255)));
    // A five-pointed star drawn in one stroke: its middle is crossed twice and stays empty.
    POINT star[5];
    // Each step turns by 144 degrees, starting from the top at (30, 3), so every side skips a
    // corner and the sides cross.
    for (int k = 0; k < 5; ++k) {
        double const a = -1.5707963267948966 + k * 4 * 3.14159265358979 / 5;
        star[k] = POINT{LONG(std::lround(30 + 22 * std::cos(a))), LONG(std::lround(25 + 22 * std::sin(a)))};
    }
    ASSERT_TRUE(Polygon(dc_, star, 5));
    EXPECT_EQ(win32_pixel(window_, 30, 25), black) << "the middle";
    EXPECT_EQ(win32_pixel(window_, 30, 8), blue) << "the top point";
    EXPECT_EQ(win32_pixel(window_, 14, 20), blue) << "the left point";
    EXPECT_FALSE(Polygon(dc_, star, 1));
}

TEST_F(drawing_test, DashesAndDotsKeepTheirRhythmAcrossSegments) {
    // The function tells whether the step with that number, counted from the start of the call,
    // sets its pixel: a dash is 6 steps drawn and 3 left out, a dot every second step.
    struct style_case {
        char const *name;
        int style;
        bool (*on)(int step);
    } const cases[] = {
        {"dash", PS_DASH, [](int k) { return k % 9 < 6; }},
        {"dot", PS_DOT, [](int k) { return k % 2 == 0; }},
        {"solid", PS_SOLID, [](int) { return true; }},
    };
    // Along the top row, then down: the count of steps runs on at the corner.
    POINT const path[] = {{2, 3}, {40, 3}, {40, 45}};
    for (style_case const &c : cases) {
        SCOPED_TRACE(c.name);
        fill(0);
        use(CreatePen(c.style, 1, RGB(255, 0, 0)), nullptr);
        ASSERT_TRUE(Polyline(dc_, path, 3));
        std::set<std::pair<int, int>> expected;
        // The row takes steps 0 to 37, so the column starts at step 38. For dashes 38 % 9 = 2,
        // which leaves 4 drawn pixels, y = 3 to 6, before the next gap; a count begun again at the
        // corner would give 6.
        int step = 0;
        for (int x = 2; x < 40; ++x, ++step)
            if (c.on(step))
                expected.insert({x, 3});
        for (int y = 3; y < 45; ++y, ++step)
            if (c.on(step))
                expected.insert({40, y});
        EXPECT_EQ(where(red), expected);
    }
    // Each call starts the rhythm again.
    fill(0);
    use(CreatePen(PS_DASH, 0, RGB(255, 0, 0)), nullptr);
    // The second line has 8 steps and shows the first 6, x = 4 to 9. Had the count run on from the
    // first line's 4 steps, a gap would start at x = 6.
    POINT const first[] = {{0, 20}, {4, 20}}, second[] = {{4, 20}, {12, 20}};
    Polyline(dc_, first, 2);
    Polyline(dc_, second, 2);
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x < 4; ++x)
        expected.insert({x, 20});
    for (int x = 4; x < 10; ++x)
        expected.insert({x, 20});
    EXPECT_EQ(where(red), expected);
}

TEST_F(drawing_test, WidePensStampSquaresAndAreSolid) {
    // The square runs from -(width - 1) / 2 to width / 2 in whole numbers: -1 to 2 for width 4.
    // Dashed and dotted pens wider than 1 draw without gaps.
    struct wide_case {
        int style, width, low, high;  // the square's offsets from each point
    } const cases[] = {{PS_SOLID, 2, 0, 1}, {PS_SOLID, 3, -1, 1}, {PS_SOLID, 4, -1, 2}, {PS_DASH, 3, -1, 1},
                       {PS_DOT, 5, -2, 2}};
    for (wide_case const &c : cases) {
        SCOPED_TRACE(c.width);
        fill(0);
        use(CreatePen(c.style, c.width, RGB(255, 0, 0)), nullptr);
        POINT const line[] = {{10, 20}, {30, 20}};
        ASSERT_TRUE(Polyline(dc_, line, 2));
        std::set<std::pair<int, int>> expected;
        for (int x = 10; x < 30; ++x)
            for (int j = c.low; j <= c.high; ++j)
                for (int i = c.low; i <= c.high; ++i)
                    expected.insert({x + i, 20 + j});
        EXPECT_EQ(where(red), expected);
    }
}

TEST_F(drawing_test, PixelsAndRectanglesCopyWhateverTheMode) {
    SetROP2(dc_, R2_XORPEN);
    fill(RGB(0, 0, 255));
    EXPECT_EQ(where(blue).size(), 3000u) << "FillRect copies in exclusive-or mode";
    EXPECT_EQ(SetPixel(dc_, 5, 6, 0x000000FF), RGB(255, 0, 0));
    // The same colour a second time: in exclusive-or mode it would bring the blue back.
    EXPECT_EQ(SetPixel(dc_, 5, 6, 0x000000FF), RGB(255, 0, 0));
    EXPECT_EQ(win32_pixel(window_, 5, 6), red) << "SetPixel copies";
    EXPECT_EQ(SetPixel(dc_, 60, 6, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc_, -1, 6, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc_, 5, 50, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc_, 5, 6, 0x0200FF00), RGB(0, 255, 0)) << "palette-relative on 24 bits: the RGB";
    HBRUSH const brush = CreateSolidBrush(RGB(255, 0, 0));
    // Of this rectangle x = 50 to 59 and y = 0 to 2 lie in the frame, 10 × 3 = 30 pixels. The
    // reversed one below is accepted but draws nothing.
    RECT const spill{50, -5, 70, 3};
    EXPECT_TRUE(FillRect(dc_, &spill, brush));
    EXPECT_EQ(where(red).size(), 30u) << "cut to the frame";
    RECT const backwards{20, 20, 10, 30};
    EXPECT_TRUE(FillRect(dc_, &backwards, brush));
    EXPECT_EQ(where(red).size(), 30u);
    EXPECT_FALSE(FillRect(dc_, &spill, nullptr));
    EXPECT_FALSE(FillRect(dc_, nullptr, brush));
    EXPECT_TRUE(DeleteObject(brush));
}

// The letter I of the built-in font: 5 columns, 7 rows above the baseline.
char const *const letter_i[] = {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};

// The lowest of the 7 rows is the one just above the baseline's y: for 20 the ink is in rows 13 to
// 19.
std::set<std::pair<int, int>> letter_i_at(int left, int baseline) {
    std::set<std::pair<int, int>> ink;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
            if (letter_i[r][c] == '#')
                ink.insert({left + c, baseline - 7 + r});
    return ink;
}

TEST_F(drawing_test, TextDrawsOnlyTheInkOfTheFont) {
    fill(RGB(0, 0, 255));
    SetTextColor(dc_, RGB(255, 0, 0));
    SetBkColor(dc_, RGB(0, 255, 0));
    // The five positions name the same place, left 10 and baseline 20: top 12 + 8, bottom 22 - 2,
    // right 16 - 6, centre 13 - 3. The cell is thus 6 wide with 8 rows above the baseline and 2
    // below.
    struct align_case {
        char const *name;
        UINT align;
        int x, y;
    } const cases[] = {
        {"baseline", TA_BASELINE, 10, 20}, {"top", TA_TOP, 10, 12},          {"bottom", TA_BOTTOM, 10, 22},
        {"right", TA_BASELINE | TA_RIGHT, 16, 20}, {"centre", TA_BASELINE | TA_CENTER, 13, 20},
    };
    for (align_case const &c : cases) {
        SCOPED_TRACE(c.name);
        fill(RGB(0, 0, 255));
        SetTextAlign(dc_, c.align);
        ASSERT_TRUE(TextOutA(dc_, c.x, c.y, "I", 1));
        EXPECT_EQ(where(red), letter_i_at(10, 20));
        EXPECT_TRUE(where(green).empty()) << "no background is drawn";
        EXPECT_EQ(where(blue).size(), 3000 - letter_i_at(10, 20).size());
    }
    // Cells of 6 pixels; a character without a glyph leaves its cell empty; only `count`
    // characters are drawn; a descender reaches below the baseline.
    fill(0);
    SetTextAlign(dc_, TA_BASELINE);
    ASSERT_TRUE(TextOutA(dc_, 10, 20, "\x01II", 2));
    EXPECT_EQ(where(red), letter_i_at(16, 20));
    fill(0);
    ASSERT_TRUE(TextOutA(dc_, 10, 20, "g", 1));
    int lowest = 0;
    for (auto const &[x, y] : where(red))
        lowest = std::max(lowest, y);
    EXPECT_EQ(lowest, 21) << "two rows below the baseline";
    EXPECT_TRUE(TextOutA(dc_, 10, 20, nullptr, 0));
    EXPECT_FALSE(TextOutA(dc_, 10, 20, nullptr, 1));
    EXPECT_FALSE(TextOutA(dc_, 10, 20, "I", -1));
    // Text runs off the frame without harm.
    fill(0);
    // Columns 57 to 59 of the first letter fit, the second begins at 63, and the rows above 0 are
    // cut too. Ink left of 57 would mean that it had wrapped into a neighbouring row.
    ASSERT_TRUE(TextOutA(dc_, 57, 3, "II", 2));
    for (auto const &[x, y] : where(red))
        EXPECT_GE(x, 57);
}

// Drawing on the screen's context, which has no pixels, is accepted and changes nothing.
TEST_F(drawing_test, TheScreenContextDrawsNothing) {
    HDC const screen = GetDC(nullptr);
    POINT const line[] = {{0, 0}, {10, 10}};
    EXPECT_TRUE(Polyline(screen, line, 2));
    EXPECT_TRUE(Polygon(screen, line, 2));
    EXPECT_TRUE(TextOutA(screen, 0, 0, "I", 1));
    EXPECT_EQ(SetPixel(screen, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(win32_framebuffer(screen).rgb, nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The same call was accepted above, so it is the release that makes it fail and not the lack
    // of pixels.
    EXPECT_FALSE(Polyline(screen, line, 2)) << "released";
}

}  // namespace
