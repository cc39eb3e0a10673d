/*
 * Checks the PostScript and Interleaf drivers by the text they write. Each test draws in viewport
 * units, with y growing downwards, lets the driver go out of scope so that the file is finished,
 * and compares the text with numbers worked out from the page size and the viewport. The fixed
 * opening of each format is kept in one constant, which is stripped or prepended before the
 * drawing itself is compared. The last tests cover viewports with an empty side and views that
 * draw through these drivers.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "tests/support/test_helpers.h"
#include "tests/viewkit/drivers/picture_files.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/drivers/driver_ileaf.h"
#include "viewkit/drivers/driver_ps.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using viewkit_test::recording_driver;
using viewkit_test::temp_picture;

std::string const ps_head =
    "%!\n%! Keswin Technology Inc\n%! Velumar\n72 25.4 div dup scale\t% millimeters\n"
    "107.95 139.7 translate\t% origin at center of page\n1 setlinecap 1 setlinejoin\n.1 setlinewidth\n";
// Follows the head directly, and just for a landscape page.
std::string const landscape = "90 rotate\t% Landscape orientation\n";

// What follows the head in the file.
std::string after(std::string const &s, std::string const &head) {
    // A non-fatal check, since the fatal ones cannot be used in a function that returns a value.
    // The caller still gets the rest of the text to compare.
    EXPECT_EQ(s.substr(0, head.size()), head);
    // substr throws when its start lies past the end, so a file shorter than the head gives an
    // empty string instead.
    return s.size() >= head.size() ? s.substr(head.size()) : std::string();
}

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
int count_of(std::string const &s, std::string const &what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST(PostScriptFiles, ThePageFitsTheViewportWithItsCentreOnTheOrigin) {
    struct Case {
        int vw, vh;
        double width_mm, height_mm;
        bool rotated;
        char const *corner;  // the drawable point (0, 0)
        char const *centre;  // ten units right of and above the viewport's centre
    } const cases[] = {
        // Higher than wide: a landscape page of 259.4 × 195.9, scale 195.9 / 600, offsets -150, -300.
        {300, 600, 0, 0, true, "-48.975 97.95", "3.265 3.265"},
        // Wider than high: portrait 195.9 × 259.4, scale 195.9 / 640.
        {640, 480, 0, 0, false, "-97.95 73.4625", "3.06094 3.06094"},
        // Asked for: a page of 100 × 50 mm is landscape; scale min(100 / 200, 50 / 200).
        {200, 200, 100, 50, true, "-25 25", "2.5 2.5"},
        // Asked for, too large: clipped to 195.9 × 259.4.
        {200, 200, 300, 400, false, "-97.95 97.95", "9.795 9.795"},
    };
    for (Case const &c : cases) {
        // The driver under test takes its viewport from this one. A page side of 0 asks for the
        // largest page, turned to suit the viewport. For 640 by 480 the scale is 195.9 / 640 =
        // 0.30609, so the point (0, 0) lands at -320 and 240 units from the centre, which is
        // -97.95 and 73.4625 mm.
        recording_driver source(0, 0, c.vw, c.vh);
        temp_picture file("page.ps");
        {
            driver_ps d(&source, file.c_str(), 0, c.width_mm, c.height_mm);
            // Subtracting 10 from y moves the point up in the viewport, and it must come out
            // positive on the page, where y grows upwards.
            float const xy[] = {0, 0, (float)(c.vw / 2 + 10), (float)(c.vh / 2 - 10)};
            d.draw_polyline_2d(2, xy, 0);
        }
        std::string const body = after(file.bytes(), ps_head);
        // The showpage at the end comes from destroying the driver; the test never asks for it.
        std::string const expected = std::string(c.rotated ? landscape : "") + "newpath\n" + c.corner + " moveto\n" +
                                     c.centre + " lineto\nstroke\n\nshowpage\n";
        EXPECT_EQ(body, expected) << c.vw << " x " << c.vh;
    }
}

TEST(PostScriptFiles, TextFontsAndPages) {
    temp_picture file("text.ps");
    {
        driver_ps d(file.c_str(), 0, 0, 0);
        // Clearing a page with nothing on it writes nothing: the body below starts with the font.
        d.clear();
        // Parentheses and the backslash would break a PostScript string, so they get a backslash
        // in front, and the tab is spelled \t.
        EXPECT_EQ(d.draw_text_2d(250, 250, "a(b)\\\t"), 1);
        // Helvetica at 12 points is already in force, so no second font line appears. The font is
        // written with the text that needs it, and again only after a change.
        d.set_text_font("Helvetica");
        d.draw_text_2d(260, 240, "same");
        // Sizes are in points and written in millimetres: 24 * 25.4 / 72 = 8.46667.
        d.set_text_size(24);
        d.draw_text_2d(250, 250, "bigger");
        d.set_text_font("Times-Roman");
        // A negative size falls back to 12 points, which is 4.23333 mm.
        d.set_text_size(-3);
        d.draw_text_2d(250, 250, "x");
        // The first of these ends the page. The second finds an empty page, and so does the end of
        // the driver, so neither adds a showpage.
        d.clear();
        d.clear();
    }
    // A square 500 × 500 viewport is not wider than high: a landscape page, scale 195.9 / 500.
    std::string const body = after(file.bytes(), ps_head + landscape);
    EXPECT_EQ(body,
              "/Helvetica findfont 4.23333 scalefont setfont\n0 -0 moveto\n(a\\(b\\)\\\\\\t) show\n"
              "3.918 3.918 moveto\n(same) show\n"
              "/Helvetica findfont 8.46667 scalefont setfont\n0 -0 moveto\n(bigger) show\n"
              "/Times-Roman findfont 4.23333 scalefont setfont\n0 -0 moveto\n(x) show\n"
              "\nshowpage\n");
    EXPECT_EQ(count_of(body, "showpage"), 1) << "two clears make one page break";
}

TEST(PostScriptFiles, StylesColoursAndImages) {
    recording_driver source(0, 0, 100, 200);
    temp_picture file("styles.ps");
    {
        driver_ps d(&source, file.c_str(), 1, 0, 0);
        // The four style calls leave two setdash lines in the file, so a call does not necessarily
        // write anything.
        d.set_line_style((line_style)0);
        d.set_line_style((line_style)1);
        d.set_line_style((line_style)2);
        d.set_line_style((line_style)7);
        // The width of 10 leaves no line in the file. The width of 3 is scaled like a length: 3 *
        // 0.9795 = 2.9385.
        d.set_line_width(10);
        d.set_line_width(3);
        // The same colour set twice is written once.
        d.set_foreground_rgb(rgb_color(1, 0.5, 0));
        d.set_foreground_rgb(rgb_color(1, 0.5, 0));
        d.set_foreground_color(4);
        EXPECT_TRUE(d.get_foreground_rgb() == rgb_color(4));
        EXPECT_EQ(d.get_foreground_color(), 4u);
        // The background is index 7, written as 1.000 1.000 1.000.
        d.set_foreground_to_background();
        EXPECT_EQ(d.get_background_color(), 7u);
        // The image starts at the viewport's centre, hence the zero translation. Its 17 by 1
        // pixels scale to 16.6515 by 0.9795 mm.
        d.image_start(50, 100, 17, 1);
        int row[17];
        // Each pixel has three different channels, such as 0x102030 for the last, so a swapped
        // channel or a misplaced pixel would show.
        for (int i = 0; i < 17; ++i)
            row[i] = 0x010203 * i;
        d.draw_scanline(50, 100, 17, row);
        d.image_end();
        // Three corners with the fill flag set: the path is closed and filled rather than stroked.
        float const square[] = {0, 0, 10, 0, 10, 10};
        d.draw_polyline_2d(3, square, 1);
    }
    // A 100 × 200 viewport on a landscape page: scale 195.9 / 200.
    std::string image_row;
    // Sixteen pixels of six hex digits go on a line, so the seventeenth starts a new one.
    for (int i = 0; i < 17; ++i) {
        char hex[8];
        snprintf(hex, sizeof hex, "%06x", 0x010203 * i);
        image_row += std::string(i % 16 == 0 ? "\n" : "") + hex;
    }
    std::string const body = after(file.bytes(), ps_head + landscape);
    EXPECT_EQ(body, "[2 1] 1 setdash\n[1 1] 0 setdash\n2.9385 setlinewidth\n1.000 0.500 0.000 setrgbcolor\n"
                    "0.000 1.000 1.000 setrgbcolor\n1.000 1.000 1.000 setrgbcolor\n"
                    "gsave\n0.000000 -0.000000 translate\n16.651500 0.979500 scale\n/picstr 17 string def\n"
                    "17 1 8 [ 17 0 0 -1 0 0 ]\n{ currentfile picstr readhexstring pop }\nfalse 3 colorimage" +
                        image_row +
                        "\ngrestore\nnewpath\n-48.975 97.95 moveto\n-39.18 97.95 lineto\n-39.18 88.155 lineto\n"
                        "closepath fill\n\nshowpage\n");
    // Without colour, grey levels two digits each and no colour at all.
    temp_picture grey("grey.ps");
    {
        driver_ps d(&source, grey.c_str(), 0, 0, 0);
        d.set_foreground_rgb(rgb_color(1, 0, 0));
        d.image_start(50, 100, 2, 1);
        int levels[2] = {0x0A, 0xFF};
        d.draw_scanline(50, 100, 2, levels);
        d.image_end();
        // Starts at the colour mode, so the check proves that the grey driver overwrote it.
        ColorMode mode = COLOR_DIRECT;
        int r, g, b;
        d.get_color_map(mode, r, g, b);
        EXPECT_EQ(mode, COLOR_GREY);
    }
    std::string const grey_body = after(grey.bytes(), ps_head + landscape);
    // Setting a foreground colour on a driver without colour must leave no trace in the file.
    EXPECT_EQ(count_of(grey_body, "setrgbcolor"), 0);
    EXPECT_NE(grey_body.find("image\n0aff\ngrestore\n"), std::string::npos) << grey_body;
}

// Written once per file. The eight colours are named C0 to C7 by index, and the master frame
// declared here is the one each frame refers to by name.
std::string const ileaf_head =
    "<!OPS, Version = 8.0>\n<!Comment, Keswin Technology Inc>\n<!Comment, Velumar>\n<!Document>\n<!Colors,\n"
    "  C0 =   0,   0,   0, 100,\n  C1 =   0, 100, 100,   0,\n  C2 = 100,   0, 100,   0,\n"
    "  C3 = 100, 100,   0,   0,\n  C4 = 100,   0,   0,   0,\n  C5 =   0,   0, 100,   0,\n"
    "  C6 =   0, 100,   0,   0,\n  C7 =   0,   0,   0,   0>\n<!Class, \"fig:frm:fix\">\n"
    "<!Master Frame, Name = OBRI>\n<!End Declarations>\n";

// Opens one page. The group number goes up through the whole file rather than starting again with
// each frame, so the caller has to know how many groups came before.
std::string frame_head(char const *width, char const *height, int group) {
    return std::string("<\"fig:frm:fix\">\n<Frame,\n  Name = OBRI,\n  Placement = At Anchor,\n  Width = ") + width +
           " inches,\n  Height = " + height + " inches,\n  Diagram =\nV11,\n(g9," + std::to_string(group) + ",0,\n";
}

TEST(InterleafFiles, PageSizesInInches) {
    struct Case {
        double width_mm, height_mm;
        char const *width, *height;
    } const cases[] = {
        {100, 400, "3.93701", "10"},
        {300, 300, "7.5", "10"},
        {0, 0, "7.5", "10"},
        {50.8, 25.4, "2", "1"},
    };
    for (Case const &c : cases) {
        // Constructing and destroying the driver without drawing still writes one complete frame.
        // Millimetres become inches and are held to 7.5 by 10: 400 mm would be 15.7 and is cut to
        // 10, while a side of 0 takes the limit.
        temp_picture file("page.doc");
        { driver_ileaf d(file.c_str(), 0, c.width_mm, c.height_mm); }
        EXPECT_EQ(file.bytes(), ileaf_head + frame_head(c.width, c.height, 1) + ")>\n") << c.width_mm;
    }
}

TEST(InterleafFiles, PolylinesTextFramesAndImages) {
    temp_picture file("drawing.doc");
    {
        // 7.5 × 10 inches over a 500 × 500 viewport: 0.015 inch a unit.
        driver_ileaf d(file.c_str(), 1, 254, 0);
        // Clearing the untouched first frame opens no second one.
        d.clear();
        d.set_foreground_color(2);
        d.set_line_style((line_style)2);
        d.set_line_width(3);
        // Three points become a group of two line segments. Distances are measured down from the
        // top as in the viewport, so y is scaled but not flipped: 200 * 0.015 = 3.
        float const three[] = {100, 200, 200, 200, 200, 100};
        d.draw_polyline_2d(3, three, 0);
        // Style 9 changes nothing: the line drawn after it ends in 3,5 like the ones before.
        d.set_line_style((line_style)9);
        float const two[] = {0, 0, 100, 100};
        d.draw_polyline_2d(2, two, 1);
        d.set_text_font("");
        // A size of 0 falls back to 12, seen at the end of the font name in the expected text.
        d.set_text_size(0);
        // Interleaf needs more characters escaped than PostScript: the space, the angle brackets
        // and the comma get a backslash as well.
        EXPECT_EQ(d.draw_text_2d(100, 100, "a(b) <c>,\\"), 1);
        // Two clears in a row start one new frame, not two.
        d.clear();
        d.clear();
        d.set_foreground_to_background();
        d.image_start(100, 200, 3, 2);
        // A row of three bytes is padded with 00 to an even length, so the two rows take eight
        // bytes in all, the count given after X0.
        int row[3] = {0x0A, 0xB0, 0xFF};
        d.draw_scanline(100, 200, 3, row);
        d.draw_scanline(100, 201, 3, row);
        d.image_end();
        d.set_text_font("wst:timsps");
        d.set_text_size(20);
        d.draw_text_2d(0, 0, "t");
    }
    // Objects are numbered 1 to 6 straight through both frames. Groups have a count of their own:
    // 1 is the first frame, 2 the polyline and 3 the second frame.
    EXPECT_EQ(file.bytes(),
              ileaf_head + frame_head("7.5", "10", 1) +
                  "(p8,2,0,,5,2,127\n (g9,2,0\n  (g9,2,0\n"
                  "   (v7,1,0,,1.5,3,3,3,2,0,3,5)\n   (v7,2,0,,3,3,3,1.5,2,0,3,5)\n)))\n"
                  "   (v7,3,0,,0,0,1.5,1.5,2,127,3,5)\n"
                  "(t14,4,0,,1.5,1.5,1,2,0,0,,wst:helvps12,a\\(b\\)\\ \\<c\\>\\,\\\\)\n"
                  ")>\n" +
                  frame_head("7.5", "10", 3) +
                  "(i18,5,0,,1.5,3,1.545,3,1.5,3.03,0,0,2,1,1,0,0,0,0,0.045,0.03,0,5,2,0,0,1,0,0,2,1,0,0,0,"
                  "0,0,2,1,8,0,8\n  (X0,8,\n0AB0FF00\n0AB0FF00\n)0)\n"
                  "(t14,6,0,,0,0,1,7,0,0,,wst:timsps20,t)\n"
                  ")>\n");
}

TEST(InterleafFiles, WithoutColourEverythingIsIndexZero) {
    temp_picture file("grey.doc");
    {
        driver_ileaf d(file.c_str(), 0, 254, 0);
        // Index 3 is taken without complaint but reads back as 0, and the line below is written
        // with 0 as well.
        d.set_foreground_color(3);
        EXPECT_EQ(d.get_foreground_color(), 0u);
        ColorMode mode = COLOR_DIRECT;
        int r, g, b;
        d.get_color_map(mode, r, g, b);
        EXPECT_EQ(mode, COLOR_GREY);
        EXPECT_EQ(r, 256);
        float const two[] = {0, 0, 100, 100};
        d.draw_polyline_2d(2, two, 0);
    }
    EXPECT_NE(file.bytes().find("   (v7,1,0,,0,0,1.5,1.5,0,0,1,0)\n"), std::string::npos);
}

TEST(VectorViews, AnEmptyViewportGivesNoFaultUnderTheTraps) {
    // The scale divides the page by the viewport's sides: an empty one gives no ratio.
    temp_picture ps("empty.ps"), doc("empty.doc"), flat_ps("flat.ps");
    // One viewport has no extent at all and the other has a width but no height, so both the
    // missing ratio and the single usable one are tried.
    recording_driver empty(0, 0, 0, 0), flat(0, 0, 400, 0);
    int const got = obri_test::trapped([&] {
        driver_ps a(&empty, ps.c_str(), 0, 0, 0);
        driver_ileaf b(&empty, doc.c_str(), 0, 0, 0);
        // Changing the viewport of a live driver works out the scale again, here with only the
        // width empty.
        a.set_viewport(0, 0, 0, 10);
        b.set_viewport(0, 0, 0, 10);
        driver_ps c(&flat, flat_ps.c_str(), 0, 0, 0);
        float const xy[] = {0, 0, 100, 0};
        c.draw_polyline_2d(2, xy, 0);
    });
    // 0 means that no trap fired while the drivers were built, changed, used and destroyed.
    EXPECT_EQ(got, 0);
    // The one side there is sets the scale: a portrait page 195.9 mm wide over 400 units.
    EXPECT_NE(flat_ps.bytes().find("-97.95 -0 moveto\n-48.975 -0 lineto\n"), std::string::npos) << flat_ps.bytes();
}

TEST(VectorViews, AViewMadeFromAnotherDrawsItsPictureIntoTheFile) {
    view3d *window = viewkit_test::view_with_driver(200, 100);
    temp_picture ps("view.ps"), doc("view.doc");
    view3d *views[] = {new view_3d_PS(window, ps.c_str(), 0, 0, 0), new view_3d_Ileaf(window, doc.c_str(), 0, 0, 0)};
    for (view3d *v : views) {
        EXPECT_EQ(v->get_driver_context()->get_view3d(), v);
        EXPECT_EQ(v->get_width(), 200);
        EXPECT_EQ(v->get_height(), 100);
        // The model's origin lands on the viewport's centre: the page's origin in PostScript.
        v->draw_line(position(0, 0, 0), position(50, 25, 0));
    }
    // The files are complete once their views are deleted, so both must go before the text is
    // read.
    delete views[0];
    delete views[1];
    std::string const body = after(ps.bytes(), ps_head);
    // Portrait, 195.9 mm over 200 units: (150, 25) is 50 units right of the centre and 25 above.
    EXPECT_EQ(body, "newpath\n0 -0 moveto\n48.975 24.4875 lineto\nstroke\n\nshowpage\n");
    // 7.5 × 10 inches over 200 × 100 units: 0.0375 inch a unit; (100, 50) and (150, 25).
    EXPECT_NE(doc.bytes().find("   (v7,1,0,,3.75,1.875,5.625,0.9375,0,0,1,0)\n"), std::string::npos) << doc.bytes();
    // Made without a window, the view takes a default viewport of 500 by 500.
    auto *standalone = new view_3d_PS(ps.c_str(), 1, 0, 0);
    int x, y, w, h;
    standalone->get_viewport(x, y, w, h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 500);
    auto *none = new view_3d_Ileaf();
    EXPECT_EQ(none->is_valid(), 0);
    delete_all_views();
}

}  // namespace
