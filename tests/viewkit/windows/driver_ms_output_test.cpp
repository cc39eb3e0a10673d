/*
 * Records a window's picture into metafiles and print jobs, then checks what reaches the
 * clipboard, a file or the page. The usual path is to build an output view from a window's view,
 * call refresh to draw into it, and delete it; results are read after the deletion, because that
 * is when the output is handed over. The clipboard, the display depth and the print dialog's
 * answer lie outside these objects, so tests set them before building a view and empty the
 * clipboard once its handles are no longer needed.
 */
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/viewkit/drivers/picture_files.h"
#include "tests/viewkit/windows/window_fixture.h"
#include "viewkit/windows/driver_ms_output.h"

namespace {

using viewkit_test::temp_picture;
using viewkit_test::WindowDriver;

win32_rgb const black{0, 0, 0};
win32_rgb const white{255, 255, 255};

// EmptyClipboard frees the handles the clipboard owns, so a metafile or bitmap fetched from it
// must not be used after this call.
void empty_clipboard() {
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(WindowDriver, AnEnhancedMetafileHoldsTheWindowsPicture) {
    view_3d_MS *v = shown(0, 500, 400);
    v->refresh();
    {
        // A null name sends the result to the clipboard. The third argument picks enhanced (1) or
        // old style (0), the fourth asks for the placeable header.
        auto *m = new view_3d_MS_Metafile(v, nullptr, 1, 0);
        auto *d = static_cast<driver_MS_Metafile *>(m->get_driver_context());
        // Four pixels make a millimetre: 500 / 4 = 125 and 400 / 4 = 100.
        EXPECT_EQ(d->width_mm(), 125);
        EXPECT_EQ(d->height_mm(), 100);
        EXPECT_EQ(m->get_width(), v->get_width()) << "the window's camera";
        m->refresh();
        delete m;
    }
    auto *metafile = (HENHMETAFILE)win32_clipboard_data(CF_ENHMETAFILE);
    ASSERT_NE(metafile, nullptr);
    ENHMETAHEADER header{};
    ASSERT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), sizeof header);
    EXPECT_EQ(header.rclFrame.left, 0);
    EXPECT_EQ(header.rclFrame.top, 0);
    // The frame is in hundredths of a millimetre, so 125 mm reads 12500 and 100 mm reads 10000.
    EXPECT_EQ(header.rclFrame.right, 12500);
    EXPECT_EQ(header.rclFrame.bottom, 10000);
    char description[64] = {};
    UINT const n = GetEnhMetaFileDescriptionA(metafile, sizeof description, description);
    // The length is given because the text holds NULs, at which a plain conversion would stop: 13
    // letters and a NUL, then 24 letters and two NULs, make 40.
    std::string const expected("Obri Metafile\0Enhanced Metafile Output\0\0", 40);
    EXPECT_EQ(std::string(description, n), expected);
    // Played into another window of the same size it gives the same picture.
    auto *other = new view_3d_MS(0, 0, 500, 400, 0, WS_OVERLAPPEDWINDOW);
    RECT const all{0, 0, 500, 400};
    ASSERT_TRUE(PlayEnhMetaFile(other->ms_driver()->device_context(), metafile, &all));
    std::vector<win32_rgb> const want = win32_read_pixels(v->get_window_handle(), 0, 0, 500, 400);
    EXPECT_EQ(win32_read_pixels(other->get_window_handle(), 0, 0, 500, 400), want);
    // Two blank windows would also compare equal, so the picture must hold some ink.
    EXPECT_GT(lit(want), 0);
    delete other;
    empty_clipboard();
    delete v;
}

TEST_F(WindowDriver, ANamedMetafileIsCompleteAtDeletion) {
    view_3d_MS *v = shown(0, 200, 100);
    for (int enhanced : {1, 0}) {
        temp_picture file(enhanced ? "named.emf" : "named.wmf");
        auto *m = new view_3d_MS_Metafile(v, file.c_str(), enhanced, 0);
        m->refresh();
        delete m;
        std::string const bytes = file.bytes();
        // Makes sure that byte 8 exists before it is read below.
        ASSERT_GT(bytes.size(), 8u) << enhanced;
        EXPECT_EQ(bytes.substr(0, 8), "OBRIWMF1");
        // The byte after the eight-letter mark tells the two kinds apart.
        EXPECT_EQ((int)(unsigned char)bytes[8], enhanced ? 1 : 2);
    }
    // A named metafile goes to its file only.
    EXPECT_TRUE(win32_clipboard_formats().empty());
    delete v;
}

TEST_F(WindowDriver, ThePlaceableFileHasItsHeaderBeforeTheMetafile) {
    view_3d_MS *v = shown(0, 300, 200);
    temp_picture file("placeable.wmf");
    std::string name = file.path;
    auto *m = new view_3d_MS_Metafile(v, name.c_str(), 0, 1);
    // The driver keeps its own copy of the name.
    name.assign(name.size(), 'x');
    m->refresh();
    delete m;
    std::string const bytes = file.bytes();
    ASSERT_GT(bytes.size(), 30u);
    // Going through unsigned char avoids sign extension, which would turn 0xD7 into 0xFFFFFFD7
    // where char is signed.
    auto byte = [&](size_t i) { return (unsigned)(unsigned char)bytes[i]; };
    EXPECT_EQ(byte(0), 0xD7u);
    EXPECT_EQ(byte(1), 0xCDu);
    EXPECT_EQ(byte(2), 0xC6u);
    EXPECT_EQ(byte(3), 0x9Au);
    // Words are stored low byte first: 300 is 0x012C, so the bytes 0x2C, 0x01 give 0x2C | 0x01 <<
    // 8.
    auto word = [&](size_t i) { return byte(i) | (byte(i + 1) << 8); };
    // The right and bottom edges of the bounding box, here the window's size in pixels, followed
    // by the units per inch.
    EXPECT_EQ(word(10), 300u);
    EXPECT_EQ(word(12), 200u);
    EXPECT_EQ(word(14), 1000u);
    // The header's last word is the XOR of the ten before it, so XOR over all eleven words, 22
    // bytes, must cancel to zero.
    unsigned sum = 0;
    for (size_t i = 0; i < 22; i += 2)
        sum ^= word(i);
    EXPECT_EQ(sum, 0u);
    EXPECT_EQ(bytes.substr(22, 8), "OBRIWMF1");
    delete v;
}

TEST_F(WindowDriver, AnUnnamedOldStyleMetafileGoesToTheClipboard) {
    for (int bits : {24, 8}) {
        win32_set_display_bits(bits);
        view_3d_MS *v = shown(0, 200, 100);
        auto *m = new view_3d_MS_Metafile(v, nullptr, 0, 0);
        m->refresh();
        delete m;
        HANDLE const block = win32_clipboard_data(CF_METAFILEPICT);
        ASSERT_NE(block, nullptr) << bits;
        // The clipboard hands out a global memory handle; it has to be locked to reach the
        // structure, and unlocked before the clipboard is emptied.
        auto const *picture = static_cast<METAFILEPICT const *>(GlobalLock(block));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->mm, 8);
        EXPECT_EQ(picture->xExt, 50) << "millimetres";
        EXPECT_EQ(picture->yExt, 25);
        // Shown in a rectangle of the window's size it is the window's picture.
        auto *other = new view_3d_MS(0, 0, 200, 100, 0, WS_OVERLAPPEDWINDOW);
        RECT const all{0, 0, 200, 100};
        EXPECT_TRUE(win32_play_metafile(other->ms_driver()->device_context(), picture->hMF, &all));
        EXPECT_EQ(win32_read_pixels(other->get_window_handle(), 0, 0, 200, 100),
                  win32_read_pixels(v->get_window_handle(), 0, 0, 200, 100));
        GlobalUnlock(block);
        // Only the palette display needs its colours sent along, so the 24-bit pass must find no
        // palette.
        EXPECT_EQ(win32_clipboard_data(CF_PALETTE) != nullptr, bits == 8) << bits;
        delete other;
        empty_clipboard();
        context->remove_view(v);
        delete v;
    }
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

TEST_F(WindowDriver, AFailingClipboardBlockShowsOutOfMemory) {
    view_3d_MS *v = shown(0, 100, 100);
    auto *m = new view_3d_MS_Metafile(v, nullptr, 0, 0);
    // The failure covers just the deletion, where the memory block for the clipboard is allocated.
    win32_fail_global_alloc(true);
    delete m;
    win32_fail_global_alloc(false);
    ASSERT_EQ(win32_message_boxes().size(), 1u);
    EXPECT_EQ(win32_message_boxes()[0].text, "Out of Memory");
    EXPECT_EQ(win32_message_boxes()[0].flags, MB_SYSTEMMODAL | MB_ICONERROR);
    EXPECT_TRUE(win32_clipboard_formats().empty());
    delete v;
    // With no clipboard to take the metafile over, the driver has to free it itself.
    EXPECT_EQ(win32_live_gdi_objects().metafiles, 0);
}

// No print answer is set here, so the dialog counts as cancelled. Refresh and deletion must still
// work on a view without a printer and leave nothing behind.
TEST_F(WindowDriver, ACancelledPrintDialogPrintsNothing) {
    view_3d_MS *v = shown(0, 200, 200);
    auto *p = new view_3d_MS_Printer(v);
    auto *d = static_cast<driver_MS_Printer *>(p->get_driver_context());
    EXPECT_EQ(d->HavePrinter(), 0);
    EXPECT_EQ(p->Init_Printer(), 0);
    p->refresh();
    delete p;
    EXPECT_TRUE(win32_printed_pages().empty());
    EXPECT_TRUE(win32_clipboard_formats().empty());
    delete v;
}

TEST_F(WindowDriver, APrintedPageFillsTheHeightCentred) {
    // The answer is accepted or not, then the page's width and height in pixels, then in
    // millimetres. It is set before the printer view is built, which already knows by then whether
    // there is a printer.
    win32_set_print_answer({true, 3000, 2000, 254, 169});
    view_3d_MS *v = shown(0, 400, 400);
    v->refresh();
    auto *p = new view_3d_MS_Printer(v);
    EXPECT_EQ(static_cast<driver_MS_Printer *>(p->get_driver_context())->HavePrinter(), 1);
    ASSERT_EQ(p->Init_Printer(), 1);
    p->refresh();
    delete p;
    ASSERT_EQ(win32_printed_pages().size(), 1u);
    win32_page const &page = win32_printed_pages()[0];
    EXPECT_EQ(page.document, "Prtst Job 1");
    ASSERT_EQ(page.width, 3000);
    ASSERT_EQ(page.height, 2000);
    // The black background square runs from the page's top to its bottom, white on each side.
    int const mid = 1000;
    // Minus one means no dark pixel found yet; left keeps the first one and right the last.
    int left = -1, right = -1;
    for (int x = 0; x < page.width; ++x) {
        bool const dark = page.pixels[(size_t)mid * 3000 + x] != white;
        if (dark && left < 0)
            left = x;
        if (dark)
            right = x;
    }
    ASSERT_GE(left, 0);
    // A 2000-pixel square on a 3000-pixel row runs from 500 to 2499, leaving 500 pixels on either
    // side.
    EXPECT_NEAR(left, 3000 - 1 - right, 1) << "margins equal";
    EXPECT_NEAR(right - left + 1, 2000, 2);
    EXPECT_NE(page.pixels[500], white) << "the top row is picture";
    EXPECT_NE(page.pixels[(size_t)1999 * 3000 + 1500], white) << "so is the bottom row";
    EXPECT_EQ(page.pixels[(size_t)1000 * 3000 + 100], white);
    // The page shows the block's outline, scaled five times.
    int outline = 0;
    // Anything neither white nor black on this row is line colour, which shows that the drawing
    // was printed and not just its background.
    for (int x = left; x <= right; ++x) {
        win32_rgb const c = page.pixels[(size_t)mid * 3000 + x];
        outline += c != white && c != black;
    }
    EXPECT_GT(outline, 0);
    // Printing also leaves the recorded metafile on the clipboard.
    EXPECT_NE(win32_clipboard_data(CF_ENHMETAFILE), nullptr);
    empty_clipboard();
    delete v;
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

TEST_F(WindowDriver, APrinterViewportIsGivenInMillimetres) {
    win32_set_print_answer({true, 3000, 2000, 300, 200});
    auto *v = new view_3d_MS(0, 0, 100, 100, 0, WS_OVERLAPPEDWINDOW);
    {
        // The inner block destroys this driver before the view whose driver it was built from.
        driver_MS_Printer d(10, 20, 30, 40, v->ms_driver());
        int x = 0, y = 0, w = 0, h = 0;
        d.get_viewport(x, y, w, h);
        // The page has 3000 / 300 = 10 pixels a millimetre, so 10, 20, 30 and 40 mm come back as
        // 100, 200, 300 and 400 pixels.
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 200);
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 400);
    }
    EXPECT_TRUE(win32_printed_pages().empty()) << "no recording, nothing printed";
    delete v;
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

}  // namespace

namespace {

TEST_F(WindowDriver, AMetafileThatCannotBeMadeSaysSo) {
    view_3d_MS *v = shown(0, 100, 100);
    // The message appears during construction. The view stays usable afterwards: refresh and
    // deletion do no harm, and nothing falls back to the clipboard.
    auto *m = new view_3d_MS_Metafile(v, viewkit_test::unwritable_path(), 1, 0);
    ASSERT_EQ(win32_message_boxes().size(), 1u);
    EXPECT_EQ(win32_message_boxes()[0].text, "Couldn't create Metafile");
    EXPECT_EQ(win32_message_boxes()[0].flags, MB_SYSTEMMODAL | MB_ICONERROR);
    m->refresh();
    delete m;
    EXPECT_TRUE(win32_clipboard_formats().empty());
    delete v;
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

TEST_F(WindowDriver, APrinterViewFromAnyViewAndWindow) {
    win32_set_print_answer({true, 1000, 2000, 100, 200});
    view_3d_MS *v = shown(0, 400, 400);
    // This constructor takes the base view and a window handle separately.
    auto *p = new view_3d_MS_Printer(static_cast<view3d *>(v), v->get_window_handle());
    ASSERT_EQ(p->Init_Printer(), 1);
    p->refresh();
    delete p;
    ASSERT_EQ(win32_printed_pages().size(), 1u);
    win32_page const &page = win32_printed_pages()[0];
    // A portrait page: the square fills the width, centred vertically.
    int top = -1, bottom = -1;
    for (int y = 0; y < page.height; ++y) {
        bool const dark = page.pixels[(size_t)y * page.width + 500] != win32_rgb{255, 255, 255};
        if (dark && top < 0)
            top = y;
        if (dark)
            bottom = y;
    }
    // The square is 1000 pixels high on a 2000-pixel page, so it starts at (2000 - 1000) / 2 = 500
    // and ends at 1499.
    EXPECT_NEAR(top, 500, 1);
    EXPECT_NEAR(bottom, 1499, 1);
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    delete v;
    EXPECT_EQ(win32_live_gdi_objects().total(), 0);
}

}  // namespace
