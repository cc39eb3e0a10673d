/*
 * Checks the PNM and Targa drivers by the exact bytes they leave on disk. Most tests push rows of
 * packed pixels through image_file, which opens a driver, sends image_start, draw_scanline and
 * image_end, and reads the file back once the driver is gone. Expected strings are built from the
 * same parts: the comment lines of a PNM header, or an 18-byte Targa header and a 26-byte footer
 * around the pixel data. The last test takes the same route through views, where deleting the view
 * ends the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewkit/drivers/picture_files.h"
#include "tests/viewkit/recording_driver.h"
#include "viewkit/drivers/driver_pnm.h"
#include "viewkit/drivers/driver_targa.h"
#include "viewkit/view/viewport_manager.h"

namespace {

using viewkit_test::temp_picture;

// These lines follow the magic number in each non-empty PNM file the tests expect, so a change to
// the text the driver writes is mirrored here once.
std::string const pnm_comments = "# Keswin Technology Inc\n# Velumar\n";

// Writes the rows through the image protocol of a fresh driver and answers the file.
template <class Driver>
std::string image_file(temp_picture const &file, int colour, int flag, int width,
                       std::vector<std::vector<int>> rows) {
    {
        // The inner block destroys the driver before the bytes are read; reading earlier could
        // miss output that is still to be written.
        Driver d(file.c_str(), colour, flag);
        EXPECT_EQ(d.is_valid(), 1);
        // The height comes from the number of rows, but the width is passed separately and is not
        // checked against the length of each row.
        d.image_start(0, 0, width, (int)rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            d.draw_scanline(0, (int)r, (int)rows[r].size(), rows[r].data());
        d.image_end();
    }
    return file.bytes();
}

// Counts from 1 to n, so no two neighbours are equal: ramp(3) gives 1, 2, 3. Run-length coding
// finds no run in it, and each text value shows its own position.
std::vector<int> ramp(int n) {
    std::vector<int> row;
    for (int i = 1; i <= n; ++i)
        row.push_back(i);
    return row;
}

TEST(PnmFiles, EachFormByTable) {
    struct Case {
        char const *what;
        int colour, binary, width;
        std::vector<std::vector<int>> rows;
        std::string expected;
    };
    // Each pixel is below 256, so just its blue part is set: pixel 3 reads "0 0 3". The line
    // breaks stand before pixels 1 and 7, which puts six pixels on the first line and the seventh
    // on a second; other pixels are parted by two spaces.
    std::string text_colour = "P3\n" + pnm_comments + "7 1\n255";
    for (int i = 1; i <= 7; ++i)
        text_colour += std::string(i == 1 || i == 7 ? "\n" : "  ") + "0 0 " + std::to_string(i);
    text_colour += "\n";
    // Grey text holds sixteen values to a line, so 17 is the shortest ramp that shows the break.
    std::string text_grey = "P2\n" + pnm_comments + "17 1\n255";
    for (int i = 1; i <= 17; ++i)
        text_grey += std::string(i == 1 || i == 17 ? "\n" : " ") + std::to_string(i);
    text_grey += "\n";
    // Pixels are packed as 0xRRGGBB and written red first, so 0x0000FF becomes 00 00 FF. Grey
    // keeps the low byte alone: 0x1234 becomes 34. The binary strings are given an explicit length
    // because a zero byte would otherwise end them early.
    Case const cases[] = {
        {"binary colour, blue over white", 1, 1, 1, {{0x0000FF}, {0xFFFFFF}},
         "P6\n" + pnm_comments + "1 2\n255\n" + std::string("\x00\x00\xFF\xFF\xFF\xFF", 6)},
        {"binary colour, red then green", 1, 1, 2, {{0xFF0000, 0x00FF00}},
         "P6\n" + pnm_comments + "2 1\n255\n" + std::string("\xFF\x00\x00\x00\xFF\x00", 6)},
        {"binary grey, low bytes", 0, 1, 3, {{0x1234, 7, 0xFF}},
         "P5\n" + pnm_comments + "3 1\n255\n" + std::string("\x34\x07\xFF", 3)},
        {"text colour, six to a line", 1, 0, 7, {ramp(7)}, text_colour},
        {"text grey, sixteen to a line", 0, 0, 17, {ramp(17)}, text_grey},
    };
    for (Case const &c : cases) {
        temp_picture file("image.pnm");
        EXPECT_EQ(image_file<driver_pnm>(file, c.colour, c.binary, c.width, c.rows), c.expected) << c.what;
    }
}

TEST(PnmFiles, TheDriverTakesOnlyImages) {
    temp_picture file("image.pnm");
    {
        driver_pnm d(file.c_str(), 0, 1);
        // Vector calls answer 0 and must not touch the file; the check after the block confirms
        // it.
        EXPECT_EQ(d.get_driver_capabilities(), 2ul);
        float const xy[] = {0, 0, 10, 10};
        EXPECT_EQ(d.draw_polyline_2d(2, xy, 0), 0);
        EXPECT_EQ(d.draw_text_2d(1, 1, "ignored"), 0);
        EXPECT_EQ(d.get_foreground_color(), 0u);
        EXPECT_EQ(d.get_background_color(), 7u);
        // The mode starts at a value neither driver should report, so the check fails if
        // get_color_map leaves it alone. It then holds COLOR_GREY when the colour driver is asked,
        // which must overwrite it again.
        ColorMode mode = COLOR_CUBE;
        int r = 0, g = 0, b = 0;
        d.get_color_map(mode, r, g, b);
        EXPECT_EQ(mode, COLOR_GREY);
        EXPECT_EQ(r, 256);
        driver_pnm colour(nullptr, file.c_str(), 1, 1);
        colour.get_color_map(mode, r, g, b);
        EXPECT_EQ(mode, COLOR_DIRECT);
    }
    EXPECT_EQ(file.bytes(), "") << "nothing but images is written";
}

// The header of a run-length colour image 3 wide and 2 high.
std::string const rle_colour_header("\x00\x00\x0A\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x02\x00\x18\x20", 18);
// Eight zero bytes, 17 characters and a closing zero make 26. The last zero is added by hand
// because the string built from the literal does not include its terminator.
std::string const targa_footer = std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0');

// Targa stores blue first, so the packed value is written from its low byte up: 0x102030 becomes
// 30 20 10.
std::string bgr(int v) {
    return std::string{(char)(v & 255), (char)((v >> 8) & 255), (char)((v >> 16) & 255)};
}

TEST(TargaFiles, HeaderAndFooter) {
    temp_picture file("image.tga");
    std::string const s = image_file<driver_targa>(file, 1, 1, 3, {{1, 1, 1}, {2, 2, 2}});
    // An assertion, because the subtraction of 26 further down would wrap round for a shorter file
    // and substr would throw.
    ASSERT_EQ(s.size(), 18u + 4 + 4 + 26);
    EXPECT_EQ(s.substr(0, 18), rle_colour_header);
    // A run of n pixels starts with 0x80 + n - 1, so three equal pixels give 0x82 and then the
    // pixel once.
    EXPECT_EQ(s.substr(18, 8), "\x82" + bgr(1) + "\x82" + bgr(2));
    EXPECT_EQ(s.substr(s.size() - 26), targa_footer);
    EXPECT_EQ(targa_footer.size(), 26u);
}

TEST(TargaFiles, RunLengthPacketsByTable) {
    struct Case {
        char const *what;
        int colour;
        std::vector<int> row;
        std::string packets;
    };
    int const p = 0x102030;
    // One packet holds at most 128 pixels. A run's first byte is 0x80 + n - 1 and a raw packet's
    // is n - 1: 128 equal pixels give FF, 44 give AB, and a single raw pixel gives 00.
    Case const cases[] = {
        {"129 equal: a full run, then a raw single", 1, std::vector<int>(129, p),
         "\xFF" + bgr(p) + std::string(1, '\0') + bgr(p)},
        {"300 equal: 128, 128 and 44", 1, std::vector<int>(300, p),
         "\xFF" + bgr(p) + "\xFF" + bgr(p) + "\xAB" + bgr(p)},
        {"1 2 2 3: raw one, run two, raw one", 1, {1, 2, 2, 3},
         std::string(1, '\0') + bgr(1) + "\x81" + bgr(2) + std::string(1, '\0') + bgr(3)},
        {"grey singles make one raw packet", 0, {0x105, 6, 7}, std::string("\x02\x05\x06\x07", 4)},
        {"grey: 129 singles are raw packets of 128 and 1", 0, ramp(129), [] {
             // 0x7F announces 128 raw values; the value 129 needs a second packet whose first byte
             // is zero.
             std::string s = "\x7F";
             for (int i = 1; i <= 128; ++i)
                 s += (char)i;
             return s + std::string(1, '\0') + (char)129;
         }()},
    };
    for (Case const &c : cases) {
        temp_picture file("image.tga");
        std::string const s = image_file<driver_targa>(file, c.colour, 1, (int)c.row.size(), {c.row});
        // 44 is the 18-byte header plus the 26-byte footer. A shorter file would make the length
        // passed to substr below wrap round.
        ASSERT_GE(s.size(), 44u) << c.what;
        // Byte 2 is the image type, 10 for run-length colour and 11 for run-length grey; byte 16
        // is the number of bits per pixel.
        EXPECT_EQ((int)(unsigned char)s[2], c.colour ? 10 : 11) << c.what;
        EXPECT_EQ((int)(unsigned char)s[16], c.colour ? 24 : 8) << c.what;
        EXPECT_EQ(s.substr(18, s.size() - 44), c.packets) << c.what;
    }
}

TEST(TargaFiles, UncompressedSizes) {
    for (int colour : {1, 0}) {
        temp_picture file("image.tga");
        std::vector<std::vector<int>> rows(3, std::vector<int>{0x112233, 0x445566, 0x778899, 0, 1});
        std::string const s = image_file<driver_targa>(file, colour, 0, 5, rows);
        // Five by three pixels take 45 bytes in colour and 15 in grey, so the files are 89 and 59
        // bytes long.
        EXPECT_EQ(s.size(), 18u + (colour ? 3u : 1u) * 5 * 3 + 26) << colour;
        EXPECT_EQ((int)s[2], colour ? 2 : 3);
        EXPECT_EQ(s.substr(18, colour ? 3 : 1), colour ? bgr(0x112233) : std::string("\x33"));
    }
}

TEST(TargaFiles, AnImageTooLargeForTheHeaderIsRefused) {
    temp_picture file("image.tga");
    {
        driver_targa d(file.c_str(), 1, 1);
        // The header keeps each side in 16 bits, so 65535 is the limit. One width and one height
        // go over it, and a negative width is refused as well. A refusal shows in draw_scanline
        // answering 0, while the driver itself stays valid.
        for (auto const &size : {std::pair<int, int>{70000, 1}, {1, 65536}, {-1, 4}}) {
            d.image_start(0, 0, size.first, size.second);
            int row[4] = {1, 2, 3, 4};
            EXPECT_EQ(d.draw_scanline(0, 0, 4, row), 0);
            d.image_end();
            EXPECT_EQ(d.is_valid(), 1);
        }
        EXPECT_EQ(file.bytes(), "") << "nothing of a refused image";
        // The largest that fits is written, and the driver goes on.
        d.image_start(0, 0, 65535, 1);
        std::vector<int> row(65535, 9);
        d.draw_scanline(0, 0, 65535, row.data());
        d.image_end();
    }
    std::string const s = file.bytes();
    // 511 runs of 128 and one of 127, four bytes each.
    ASSERT_EQ(s.size(), 18u + 512 * 4 + 26);
    // Bytes 12 and 13 hold the width, low byte first: FF FF is 65535.
    EXPECT_EQ((unsigned char)s[12], 0xFF);
    EXPECT_EQ((unsigned char)s[13], 0xFF);
}

TEST(TargaFiles, ARowLongerThanTheImageIsCutToItsWidth) {
    int const w = 6;
    std::vector<int> row;
    // Multiples of three keep neighbours different, so the run-length case gives a single raw
    // packet with one extra byte: 63 bytes against 62 without run lengths.
    for (int i = 0; i < w + 5; ++i)
        row.push_back(i * 3);
    for (int run_length : {1, 0}) {
        temp_picture file("image.tga");
        {
            driver_targa d(file.c_str(), 1, run_length);
            d.image_start(0, 0, w, 1);
            d.draw_scanline(0, 0, w + 5, row.data());
            d.image_end();
        }
        std::string const s = file.bytes();
        EXPECT_EQ(s.size(), 18u + (run_length ? 1 : 0) + 3u * w + 26) << run_length;
        if (run_length) {
            EXPECT_EQ((int)s[18], w - 1) << "one raw packet of the image's width";
        }
    }
}

TEST(RasterViews, AViewMadeFromAnotherKeepsItsCameraAndViewport) {
    view3d *window = viewkit_test::view_with_driver(320, 200);
    window->set_eye(position(10, 20, 300));
    window->zoom(2);
    temp_picture pnm("view.pnm"), tga("view.tga");
    // The last two arguments choose the format, as the files show: the PNM is binary colour, and
    // the Targa is uncompressed grey with one byte for each of its two pixels.
    view3d *views[] = {new view_3d_PNM(window, pnm.c_str(), 1, 1), new view_3d_TARGA(window, tga.c_str(), 0, 0)};
    for (view3d *v : views) {
        EXPECT_EQ(v->is_valid(), 1);
        // The new view has a driver of its own that points back to it; sharing the window's driver
        // would send the image to the window.
        EXPECT_EQ(v->get_driver_context()->get_view3d(), v);
        EXPECT_NE(v->get_driver_context(), window->get_driver_context());
        EXPECT_EQ(v->get_eye().z(), 300);
        EXPECT_EQ(v->get_width(), window->get_width());
        int x, y, w, h;
        v->get_viewport(x, y, w, h);
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 200);
        int pixels[2] = {0x000000, 0xFFFFFF};
        v->image_start(0, 0, 2, 1);
        v->draw_scanline(0, 0, 2, pixels);
        v->image_end();
    }
    // The window and the two file views are all on the global list.
    EXPECT_EQ(get_All_Views().count(), 3);
    // Deleting the view closes its file.
    delete views[0];
    delete views[1];
    EXPECT_EQ(pnm.bytes(), "P6\n" + pnm_comments + "2 1\n255\n" + std::string("\0\0\0\xFF\xFF\xFF", 6));
    EXPECT_EQ(tga.bytes().size(), 18u + 2 + 26);
    // Standalone views: the default view and a window-less driver.
    auto *standalone = new view_3d_TARGA(tga.c_str(), 1, 0);
    int x, y, w, h;
    standalone->get_viewport(x, y, w, h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(standalone->get_driver_context()->get_view3d(), standalone);
    // Without a file name the view still gets built, but it reports itself as not valid.
    auto *none = new view_3d_PNM();
    EXPECT_EQ(none->is_valid(), 0);
    delete_all_views();
}

}  // namespace
