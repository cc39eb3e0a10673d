/*
 * Checks how pens, brushes, fonts, palettes and bitmaps are made, selected into device contexts,
 * counted and deleted, and how the one installed font face is enumerated. A context holds one
 * current object of each kind, and selecting answers the one displaced; as a selected object
 * cannot be deleted, the tests put the earlier object back, or delete the context, before they
 * delete their own. The live counts are compared with absolute numbers, so objects left over from
 * an earlier step would upset later ones. Calls starting with win32_ look into the implementation
 * or make it fail on purpose.
 */
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using gdi_objects_test = gdi_test;

// `make` must build a new object at each call, since the loop calls it twice per row. `count` is a
// pointer to member, so that `.*c.count` reads the one counter belonging to the row's kind.
struct maker_case {
    char const *name;
    std::function<HGDIOBJ()> make;
    int win32_gdi_counts::*count;
    UINT kind;
};

// Each kind of object is counted while it lives, selects in place of its kind's default and
// cannot be deleted while selected.
TEST_F(gdi_objects_test, ObjectsAreCountedSelectedAndDeleted) {
    // Static, so the lambdas that capture nothing can still take their addresses.
    static LOGFONTA const font{};
    static LOGPALETTE const palette{0x300, 1, {{1, 2, 3, 0}}};
    HDC const reference = CreateCompatibleDC(nullptr);
    maker_case const cases[] = {
        {"pen", [] { return HGDIOBJ(CreatePen(PS_DASH, 2, RGB(1, 2, 3))); }, &win32_gdi_counts::pens, OBJ_PEN},
        {"brush", [] { return HGDIOBJ(CreateSolidBrush(RGB(1, 2, 3))); }, &win32_gdi_counts::brushes, OBJ_BRUSH},
        {"font", [] { return HGDIOBJ(CreateFontIndirectA(&font)); }, &win32_gdi_counts::fonts, OBJ_FONT},
        {"palette", [] { return HGDIOBJ(CreatePalette(&palette)); }, &win32_gdi_counts::palettes, OBJ_PAL},
        {"bitmap", [&] { return HGDIOBJ(CreateCompatibleBitmap(reference, 4, 4)); }, &win32_gdi_counts::bitmaps,
         OBJ_BITMAP},
    };
    for (maker_case const &c : cases) {
        SCOPED_TRACE(c.name);
        HDC const dc = CreateCompatibleDC(nullptr);
        HGDIOBJ const made = c.make();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(win32_live_gdi_objects().*c.count, 1);
        HGDIOBJ const before = GetCurrentObject(dc, c.kind);
        ASSERT_NE(before, nullptr);
        HGDIOBJ const replaced = c.kind == OBJ_PAL ? HGDIOBJ(SelectPalette(dc, HPALETTE(made), 0)) : SelectObject(dc, made);
        EXPECT_EQ(replaced, before) << "the previous object is answered";
        EXPECT_EQ(GetCurrentObject(dc, c.kind), made);
        EXPECT_FALSE(DeleteObject(made)) << "selected objects are not deleted";
        EXPECT_EQ(win32_live_gdi_objects().*c.count, 1);
        // Selecting the default again releases `made`; without this the delete below would be
        // refused as the one above was.
        if (c.kind == OBJ_PAL)
            SelectPalette(dc, HPALETTE(before), 0);
        else
            SelectObject(dc, before);
        EXPECT_TRUE(DeleteObject(made));
        EXPECT_EQ(win32_live_gdi_objects().*c.count, 0);
        EXPECT_FALSE(DeleteObject(made)) << "twice";
        EXPECT_EQ(SelectObject(dc, made), nullptr) << "a deleted object selects nothing";

        // Deleting the context frees what it held.
        HGDIOBJ const held = c.make();
        c.kind == OBJ_PAL ? HGDIOBJ(SelectPalette(dc, HPALETTE(held), 0)) : SelectObject(dc, held);
        EXPECT_FALSE(DeleteObject(held));
        EXPECT_TRUE(DeleteDC(dc));
        // Ending the context releases the object but does not delete it: this call still finds it
        // and succeeds.
        EXPECT_TRUE(DeleteObject(held));
    }
    EXPECT_TRUE(DeleteDC(reference));
}

TEST_F(gdi_objects_test, StockObjectsAreSharedAndNeverDeleted) {
    int const stock[] = {WHITE_BRUSH, BLACK_BRUSH, WHITE_PEN, BLACK_PEN, ANSI_FIXED_FONT, SYSTEM_FONT, DEFAULT_PALETTE};
    for (int index : stock) {
        SCOPED_TRACE(index);
        HGDIOBJ const o = GetStockObject(index);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(GetStockObject(index), o);
        EXPECT_TRUE(DeleteObject(o)) << "answers success";
        EXPECT_EQ(GetStockObject(index), o) << "and does nothing";
    }
    // Not every number in the range names an object here: 5 sits between BLACK_BRUSH (4) and
    // WHITE_PEN (6) and still gives null.
    EXPECT_EQ(GetStockObject(5), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(win32_live_gdi_objects().total(), 0) << "stock objects are not counted";

    // The driver's close: the stock objects go in, its own come out and can be deleted.
    HWND const w = drawing_window(10, 10);
    HDC const dc = GetDC(w);
    HPEN const pen = CreatePen(PS_SOLID, 0, 0x0200FF00);
    HBRUSH const brush = CreateSolidBrush(0x0200FF00);
    LOGFONTA description{};
    HFONT const font = CreateFontIndirectA(&description);
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
    // Each selection answers the test's own object and releases it at the same time, which the
    // three deletes at the end depend on.
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), brush);
    EXPECT_EQ(SelectObject(dc, GetStockObject(ANSI_FIXED_FONT)), font);
    EXPECT_EQ(SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), 0), GetStockObject(DEFAULT_PALETTE));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(gdi_objects_test, CreationRefusesWhatCannotBeMade) {
    EXPECT_EQ(CreatePen(5, 1, 0), nullptr) << "no such style here";
    EXPECT_EQ(CreatePen(PS_SOLID, -1, 0), nullptr);
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    LOGPALETTE wrong_version{0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&wrong_version), nullptr);
    LOGPALETTE empty{0x300, 0, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    HDC const dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 4), nullptr);
    // Each side is 32768, giving 2^30 pixels; at three bytes a pixel that is 3 GiB, more than a
    // signed 32-bit size can express.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 1 << 15, 1 << 15), nullptr) << "too large to hold";
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
    // Zero is not refused as -1 is: the bitmap becomes 1 × 1, as the framebuffer shows once it is
    // selected.
    HBITMAP const tiny = CreateCompatibleBitmap(dc, 0, 0);
    ASSERT_NE(tiny, nullptr);
    HGDIOBJ const one_pixel = SelectObject(dc, tiny);
    EXPECT_EQ(win32_framebuffer(dc).width, 1);
    EXPECT_EQ(win32_framebuffer(dc).height, 1);
    SelectObject(dc, one_pixel);
    EXPECT_TRUE(DeleteObject(tiny));

    // The switch makes the next creation fail, and only that one.
    win32_fail_next_bitmap();
    EXPECT_EQ(CreateCompatibleBitmap(dc, 4, 4), nullptr);
    HBITMAP const next = CreateCompatibleBitmap(dc, 4, 4);
    EXPECT_NE(next, nullptr);
    EXPECT_TRUE(DeleteObject(next));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(gdi_objects_test, BitmapsGoIntoOneMemoryContextAtATime) {
    HWND const w = drawing_window(10, 10);
    HDC const window = GetDC(w);
    HDC const a = CreateCompatibleDC(window);
    HDC const b = CreateCompatibleDC(window);
    HBITMAP const bitmap = CreateCompatibleBitmap(window, 8, 6);
    EXPECT_EQ(SelectObject(window, bitmap), nullptr) << "not into a window's context";
    HGDIOBJ const a_default = SelectObject(a, bitmap);
    ASSERT_NE(a_default, nullptr);
    EXPECT_EQ(SelectObject(b, bitmap), nullptr) << "held by another context";
    EXPECT_EQ(SelectObject(a, bitmap), bitmap) << "selecting it again where it is";
    win32_frame const f = win32_framebuffer(a);
    EXPECT_EQ(f.width, 8);
    EXPECT_EQ(f.height, 6);
    // 8 pixels of 3 bytes make 24, which is already a multiple of four, so this value does not
    // show whether rows are padded.
    EXPECT_EQ(f.stride, 24u);
    ASSERT_NE(f.rgb, nullptr);
    EXPECT_EQ(f.rgb[0], 0) << "black when made";
    EXPECT_EQ(win32_framebuffer(b).width, 1) << "the 1 × 1 stand-in";
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_NE(SelectObject(b, bitmap), nullptr) << "free again once its context is gone";
    // Must come before the delete, because `b` now holds the bitmap.
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_TRUE(DeleteObject(bitmap));
}

struct font_seen {
    std::vector<std::string> faces;
    int stop_after = 0;
};

// Called by EnumFontsA for a face, with `data` carrying the address of the caller's font_seen. It
// answers 1 to go on while fewer than `stop_after` faces were seen, otherwise 0 to stop: after the
// first face, a stop_after of 5 gives 1 < 5 and so 1, while a stop_after of 0 gives 0.
int record_font(LOGFONTA const *font, TEXTMETRICA const *metrics, DWORD type, LPARAM data) {
    auto *seen = reinterpret_cast<font_seen *>(data);
    seen->faces.push_back(font->lfFaceName);
    EXPECT_EQ(type, RASTER_FONTTYPE);
    EXPECT_EQ(metrics->tmAscent + metrics->tmDescent, metrics->tmHeight);
    EXPECT_EQ(metrics->tmAveCharWidth, 6);
    return int(seen->faces.size()) < seen->stop_after ? 1 : 0;
}

TEST_F(gdi_objects_test, OneInstalledFace) {
    // A name matches whole and without regard to case, so a prefix or a trailing blank finds
    // nothing. Null names no face and still gives one call.
    struct face_case {
        char const *face;
        int calls;
    } const cases[] = {{"Fixed", 1}, {"FIXED", 1}, {nullptr, 1}, {"", 1}, {"Courier", 0}, {"Fixe", 0}, {"Fixed ", 0}};
    HDC const dc = CreateCompatibleDC(nullptr);
    for (face_case const &c : cases) {
        SCOPED_TRACE(c.face ? c.face : "(null)");
        font_seen seen;
        seen.stop_after = 5;
        int const result = EnumFontsA(dc, c.face, record_font, reinterpret_cast<LPARAM>(&seen));
        ASSERT_EQ(int(seen.faces.size()), c.calls);
        if (c.calls) {
            EXPECT_EQ(seen.faces[0], "Fixed");
        }
        EXPECT_EQ(result, 1) << "the callback's last answer, or 1 without a call";
    }
    font_seen stopping;
    stopping.stop_after = 0;
    EXPECT_EQ(EnumFontsA(dc, "Fixed", record_font, reinterpret_cast<LPARAM>(&stopping)), 0);
    EXPECT_EQ(EnumFontsA(dc, "Fixed", nullptr, 0), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // `dc` was deleted just above; the enumeration then ends with 0 and without a call, unlike an
    // unknown face, which answers 1.
    font_seen none;
    EXPECT_EQ(EnumFontsA(dc, "Fixed", record_font, reinterpret_cast<LPARAM>(&none)), 0) << "a dead context";
    EXPECT_TRUE(none.faces.empty());
}

}  // namespace
