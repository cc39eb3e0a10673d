/*
 * Takes a print job from the dialog to finished pages that can be read as pixels. A test first
 * sets the dialog's answer, then PrintDlgA returns a printer context, and StartDocA, StartPage,
 * drawing, EndPage and EndDoc follow in that order. The pages are examined afterwards through
 * win32_printed_pages. Since the tests run on gdi_test, each must delete the context and the
 * picture it was given, or the count at teardown fails.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/outside/win32/win32_fixture.h"

namespace {

using win32_fixture::gdi_test;

using printing_test = gdi_test;

win32_rgb const white{255, 255, 255}, red{255, 0, 0};

// Everything not set here is zero, so hDC starts null and the tests can tell whether the dialog
// filled it in. PD_RETURNDC is what asks for the context.
PRINTDLGA dialog_record() {
    PRINTDLGA d{};
    d.lStructSize = sizeof(PRINTDLGA);
    d.Flags = PD_USEDEVMODECOPIESANDCOLLATE | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
    d.nCopies = 1;
    d.nFromPage = d.nToPage = d.nMinPage = d.nMaxPage = 1;
    return d;
}

// Only the pointer to the name is stored, so the text must outlive the record; the callers pass
// literals.
DOCINFOA document(char const *name) {
    DOCINFOA info{};
    info.cbSize = sizeof(DOCINFOA);
    info.lpszDocName = name;
    return info;
}

TEST_F(printing_test, TheDialogAnswersAsSetAndRefusesOtherRecordSizes) {
    PRINTDLGA d = dialog_record();
    EXPECT_FALSE(PrintDlgA(&d)) << "cancelled at load";
    EXPECT_EQ(d.hDC, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);

    // The four numbers are the page's width and height in pixels, then in millimetres, as the
    // device capabilities below confirm.
    win32_set_print_answer({true, 2400, 3300, 203, 279});
    PRINTDLGA small = dialog_record();
    small.lStructSize = 66;  // the 32-bit figure
    // The dialog would now accept, so this refusal comes from the record's size and not from
    // cancelling.
    EXPECT_FALSE(PrintDlgA(&small));
    EXPECT_EQ(small.hDC, nullptr);
    EXPECT_FALSE(PrintDlgA(nullptr));

    ASSERT_TRUE(PrintDlgA(&d));
    ASSERT_NE(d.hDC, nullptr);
    struct caps_case {
        int index, value;
    } const cases[] = {{HORZRES, 2400}, {VERTRES, 3300}, {HORZSIZE, 203}, {VERTSIZE, 279},
                       {BITSPIXEL, 24}, {PLANES, 1},     {RASTERCAPS, RC_BITBLT | RC_DIBTODEV}};
    for (caps_case const &c : cases)
        EXPECT_EQ(GetDeviceCaps(d.hDC, c.index), c.value) << c.index;

    // Without PD_RETURNDC no context is made.
    PRINTDLGA no_dc = dialog_record();
    no_dc.Flags = PD_NOPAGENUMS;
    EXPECT_TRUE(PrintDlgA(&no_dc));
    EXPECT_EQ(no_dc.hDC, nullptr);
    EXPECT_TRUE(DeleteDC(d.hDC));
}

TEST_F(printing_test, APlayedPictureFillsThePrintedPage) {
    // A red rectangle over the whole of a 400 × 320 frame, with a black line.
    RECT const frame{0, 0, 10000, 8000};
    // The frame is in hundredths of a millimetre, 100 by 80 mm. The description is two strings,
    // and the literal's own terminator supplies the second zero that ends the pair.
    HDC const recording = CreateEnhMetaFileA(nullptr, nullptr, &frame, "Personal Obri\0Print Output\0");
    RECT const all{0, 0, 400, 320};
    HBRUSH const b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(recording, &all, b);
    // The brush may go before the picture is played, because the recording keeps what it needs to
    // make it again.
    DeleteObject(b);
    POINT const line[] = {{0, 160}, {400, 160}};
    Polyline(recording, line, 2);
    HENHMETAFILE const picture = CloseEnhMetaFile(recording);

    win32_set_print_answer({true, 2400, 3300, 203, 279});
    PRINTDLGA d = dialog_record();
    ASSERT_TRUE(PrintDlgA(&d));
    DOCINFOA const info = document("Prtst Job 1");
    ASSERT_GT(StartDocA(d.hDC, &info), 0);
    ASSERT_GT(StartPage(d.hDC), 0);
    // The width fills the page: scale 6, centred in height.
    RECT const rect{0, 690, 2400, 2610};
    // 2400 / 400 gives scale 6, the height becomes 320 · 6 = 1920, and (3300 − 1920) / 2 = 690
    // rows stay white above and below.
    ASSERT_TRUE(PlayEnhMetaFile(d.hDC, picture, &rect));
    ASSERT_GT(EndPage(d.hDC), 0);
    ASSERT_GT(EndDoc(d.hDC), 0);
    DeleteEnhMetaFile(picture);
    EXPECT_TRUE(DeleteDC(d.hDC));

    // The context and the picture are already deleted here; the printed pages outlast both.
    std::vector<win32_page> const &pages = win32_printed_pages();
    ASSERT_EQ(pages.size(), 1u);
    win32_page const &page = pages[0];
    EXPECT_EQ(page.document, "Prtst Job 1");
    ASSERT_EQ(page.width, 2400);
    ASSERT_EQ(page.height, 3300);
    int reds = 0, whites = 0, blacks = 0;
    // Whatever is neither red nor white counts as black, so a blended colour at an edge would
    // upset the totals.
    for (win32_rgb const &p : page.pixels)
        (p == red ? reds : p == white ? whites : blacks) += 1;
    // The pen stays one pixel thick although the picture is enlarged six times.
    EXPECT_EQ(blacks, 2400) << "one row of the line";
    EXPECT_EQ(reds, 2400 * 1920 - 2400);
    EXPECT_EQ(whites, 2400 * (3300 - 1920));
    // These four probes sit on both sides of the picture's edges: rows 690 to 2609 belong to it,
    // 689 and 2610 do not.
    EXPECT_EQ(page.pixels[size_t(689) * 2400 + 5], white);
    EXPECT_EQ(page.pixels[size_t(690) * 2400 + 5], red);
    EXPECT_EQ(page.pixels[size_t(2609) * 2400 + 2399], red);
    EXPECT_EQ(page.pixels[size_t(2610) * 2400 + 2399], white);
    EXPECT_EQ(page.pixels[size_t(690 + 160 * 6) * 2400 + 1000], (win32_rgb{0, 0, 0}));
}

TEST_F(printing_test, JobsKeepTheirOrder) {
    win32_set_print_answer({true, 30, 20, 3, 2});
    PRINTDLGA d = dialog_record();
    ASSERT_TRUE(PrintDlgA(&d));
    HDC const printer = d.hDC;
    DOCINFOA info = document("two pages");
    // Each refused call must also leave the job as it was, since the same context goes on to
    // print.
    EXPECT_EQ(StartPage(printer), SP_ERROR) << "no job yet";
    EXPECT_EQ(EndDoc(printer), SP_ERROR);
    info.cbSize = 20;  // the 32-bit figure
    EXPECT_EQ(StartDocA(printer, &info), SP_ERROR);
    info.cbSize = sizeof(DOCINFOA);
    HDC const screen = GetDC(nullptr);
    EXPECT_EQ(StartDocA(screen, &info), SP_ERROR) << "not a printer";
    ReleaseDC(nullptr, screen);
    ASSERT_GT(StartDocA(printer, &info), 0);
    EXPECT_EQ(StartDocA(printer, &info), SP_ERROR) << "one job at a time";
    EXPECT_EQ(EndPage(printer), SP_ERROR) << "no page yet";
    EXPECT_EQ(SetPixel(printer, 1, 1, RGB(255, 0, 0)), CLR_INVALID) << "no page to draw on";
    ASSERT_GT(StartPage(printer), 0);
    EXPECT_EQ(StartPage(printer), SP_ERROR);
    SetPixel(printer, 1, 2, RGB(255, 0, 0));
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(StartPage(printer), 0);
    SetPixel(printer, 29, 19, RGB(0, 0, 255));
    // There is no EndPage for the second page, yet it must appear among the printed ones.
    ASSERT_GT(EndDoc(printer), 0) << "ends the open page";
    EXPECT_TRUE(DeleteDC(printer));

    std::vector<win32_page> const &pages = win32_printed_pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].pixels[2 * 30 + 1], red);
    EXPECT_EQ(pages[1].pixels[2 * 30 + 1], white) << "each page starts white";
    EXPECT_EQ(pages[1].pixels[19 * 30 + 29], (win32_rgb{0, 0, 255}));

    std::string const path = win32_fixture::scratch_path("page.ppm");
    ASSERT_TRUE(win32_write_page_ppm(0, path.c_str()));
    // A binary PPM: a text header with width, height and largest value, then three raw bytes a
    // pixel. Zero bytes are part of the data, so the strings are built and compared by length.
    std::string expected = "P6\n30 20\n255\n";
    for (win32_rgb const &p : pages[0].pixels)
        expected += std::string{char(p.r), char(p.g), char(p.b)};
    std::vector<BYTE> const written = win32_fixture::file_bytes(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
    // Two pages were printed, so index 2 is the first one out of range.
    EXPECT_FALSE(win32_write_page_ppm(2, path.c_str()));
    remove(path.c_str());
}

}  // namespace
