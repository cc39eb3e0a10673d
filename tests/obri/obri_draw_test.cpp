// The picture of a save file through the obri program: a parallel view fitted to the bodies'
// box with a margin of 5 % round it, seen lines white and hidden ones grey.

#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "tests/obri/obri_command.h"

namespace {

using obri_test::read_file;
using ObriDraw = obri_test::command_test<>;

struct picture {
    int width = 0, height = 0;
    std::string px;  // red, green, blue from the top row
    bool read(std::string const &ppm, int w, int h) {
        if (ppm.rfind("P6\n", 0) != 0 || ppm.find("\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n") ==
                                             std::string::npos || ppm.size() < (size_t)w * h * 3)
            return false;
        width = w, height = h;
        px = ppm.substr(ppm.size() - (size_t)w * h * 3);
        return true;
    }
    // 0 black, else the grey level (the pictures draw in greys only).
    int at(int x, int y) const {
        size_t const i = 3 * ((size_t)y * width + x);
        return (unsigned char)px[i];
    }
    bool lit(int x, int y) const { return at(x, y) != 0; }
    // The box of the lit pixels.
    void bounds(int &lo_x, int &hi_x, int &lo_y, int &hi_y) const {
        lo_x = width, hi_x = -1, lo_y = height, hi_y = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (lit(x, y))
                    lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x), lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
    }
};

// Where a point of the 4 by 3 by 2 block from the origin falls in a w by h picture seen from
// direction out, computed apart from the program: up is z made square to out, right is up × out,
// and the box's outline fills the picture but for 5 % on each side in one direction at least.
struct expected_view {
    double o[3], u[3], r[3], mid[3] = {2, 1.5, 1}, per_pixel = 0;
    int w, h;
    expected_view(double ox, double oy, double oz, int width, int height) : w(width), h(height) {
        double const n = sqrt(ox * ox + oy * oy + oz * oz);
        o[0] = ox / n, o[1] = oy / n, o[2] = oz / n;
        double up[3] = {-o[2] * o[0], -o[2] * o[1], 1 - o[2] * o[2]};
        double const un = sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
        for (int i = 0; i < 3; ++i)
            u[i] = up[i] / un;
        r[0] = u[1] * o[2] - u[2] * o[1], r[1] = u[2] * o[0] - u[0] * o[2], r[2] = u[0] * o[1] - u[1] * o[0];
        double hw = 0, hh = 0;
        for (int k = 0; k < 8; ++k) {
            double const p[3] = {k & 1 ? 4.0 : 0.0, k & 2 ? 3.0 : 0.0, k & 4 ? 2.0 : 0.0};
            double a = 0, b = 0;
            for (int i = 0; i < 3; ++i)
                a += (p[i] - mid[i]) * r[i], b += (p[i] - mid[i]) * u[i];
            hw = std::max(hw, fabs(a)), hh = std::max(hh, fabs(b));
        }
        per_pixel = std::max(2 * hw / (0.9 * w), 2 * hh / (0.9 * h));
    }
    void pixel(double x, double y, double z, double &px, double &py) const {
        double const p[3] = {x - mid[0], y - mid[1], z - mid[2]};
        double a = 0, b = 0;
        for (int i = 0; i < 3; ++i)
            a += p[i] * r[i], b += p[i] * u[i];
        px = w / 2.0 + a / per_pixel;
        py = h / 2.0 - b / per_pixel;
    }
};

// The default view, isometric from (1, 1, 1): the outline is the hexagon of the six outer
// corners, inside the margin and touching it left and right; the corner nearest the eye is
// where three seen edges meet (white), the farthest where three hidden ones do (grey).
TEST_F(ObriDraw, TheBlockIsometricInsideTheMarginWithItsHiddenEdgesGrey) {
    int status = -1;
    run("draw " + example("block.txt") + " " + path("b.ppm") + " 200 160", status);
    ASSERT_EQ(status, 0) << err;
    picture pic;
    ASSERT_TRUE(pic.read(read_file(path("b.ppm")), 200, 160));
    expected_view const v(1, 1, 1, 200, 160);
    int lo_x, hi_x, lo_y, hi_y;
    pic.bounds(lo_x, hi_x, lo_y, hi_y);
    double ax, ay, bx, by, cx, cy, dx, dy;
    v.pixel(4, 0, 0, ax, ay);  // leftmost: the right vector is (-1, 1, 0) / sqrt 2
    v.pixel(0, 3, 0, bx, by);  // rightmost
    v.pixel(4, 3, 0, cx, cy);  // lowest
    v.pixel(0, 0, 2, dx, dy);  // highest
    EXPECT_NEAR(lo_x, ax, 1.0);
    EXPECT_NEAR(hi_x, bx, 1.0);
    EXPECT_NEAR(hi_y, cy, 1.0);
    EXPECT_NEAR(lo_y, dy, 1.0);
    // Not on the border: 5 % clear on each side (within the pixel an outline point falls in), and
    // no more in one direction at least (here the height).
    EXPECT_GE(lo_x, 10 - 1);
    EXPECT_LE(hi_x, 189 + 1);
    EXPECT_GE(lo_y, 8 - 1);
    EXPECT_LE(hi_y, 151 + 1);
    EXPECT_LE(std::min(lo_y, 159 - hi_y), 8);
    double nx, ny, fx, fy;
    v.pixel(4, 3, 2, nx, ny);
    v.pixel(0, 0, 0, fx, fy);
    EXPECT_EQ(pic.at((int)lround(nx), (int)lround(ny)), 255);
    EXPECT_EQ(pic.at((int)lround(fx), (int)lround(fy)), 128);
    // Halfway along a hidden edge (from the far corner up) grey; along a seen one white.
    v.pixel(0, 0, 1, fx, fy);
    v.pixel(4, 3, 1, nx, ny);
    EXPECT_EQ(pic.at((int)lround(fx), (int)lround(fy)), 128);
    EXPECT_EQ(pic.at((int)lround(nx), (int)lround(ny)), 255);
}

// Seen from above (--view 0,0,1, up then y): a 4 by 3 rectangle fitted to the width inside the
// margins, and nothing else, the bottom edges lying under the top ones.
TEST_F(ObriDraw, AViewFromAboveIsTheOutlineWithinTheMargin) {
    int status = -1;
    run("draw " + example("block.bin") + " " + path("top.ppm") + " 200 200 --view 0,0,1", status);
    ASSERT_EQ(status, 0) << err;
    picture pic;
    ASSERT_TRUE(pic.read(read_file(path("top.ppm")), 200, 200));
    int lo_x, hi_x, lo_y, hi_y;
    pic.bounds(lo_x, hi_x, lo_y, hi_y);
    // 4 units across 180 pixels: from 10 to 190, and 135 pixels high about the middle.
    EXPECT_NEAR(lo_x, 10, 1);
    EXPECT_NEAR(hi_x, 190, 1);
    EXPECT_NEAR(lo_y, 100 - 67.5, 1);
    EXPECT_NEAR(hi_y, 100 + 67.5, 1);
    int count = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            bool const side = (x == lo_x || x == hi_x) && y >= lo_y && y <= hi_y;
            bool const cap = (y == lo_y || y == hi_y) && x >= lo_x && x <= hi_x;
            ASSERT_EQ(pic.lit(x, y), side || cap) << x << ", " << y;
            if (pic.lit(x, y)) {
                ++count;
                EXPECT_EQ(pic.at(x, y), 255) << x << ", " << y;
            }
        }
    EXPECT_EQ(count, 2 * (hi_x - lo_x + 1) + 2 * (hi_y - lo_y + 1) - 4);
}

// A sphere has no edges: what is drawn is its silhouette, a circle of its radius about the
// picture's middle.
TEST_F(ObriDraw, ASphereIsDrawnAsItsSilhouette) {
    int status = -1;
    run("draw " + example("sphere.txt") + " " + path("s.ppm") + " 120 120 --view 0,0,1", status);
    ASSERT_EQ(status, 0) << err;
    picture pic;
    ASSERT_TRUE(pic.read(read_file(path("s.ppm")), 120, 120));
    // The box 2 across fills 108 pixels: radius 54 about (60, 60).
    int lit = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            if (pic.lit(x, y)) {
                ++lit;
                double const d = hypot(x + 0.5 - 60, y + 0.5 - 60);
                EXPECT_NEAR(d, 54, 1.5) << x << ", " << y;
            }
    EXPECT_GT(lit, 300);
}

// A tube of outer radius 1, bore 0.5 and height 2 seen side-on along +x: the box of 2 by 2
// fills 108 of 120 pixels, the outer silhouettes (y = +-1) are seen, white, at 54 pixels from
// the middle, and the bore's (y = +-0.5), which lie in the wall, hidden, grey, at 27 pixels.
TEST_F(ObriDraw, TheBoreOfATubeSeenSideOnIsGrey) {
    int status = -1;
    run("draw " + std::string(OBRI_TEST_DATA_DIR) + "/tube-bore-half-its-radius.txt " + path("t.ppm") +
            " 120 120 --view -1,0,0",
        status);
    ASSERT_EQ(status, 0) << err;
    picture pic;
    ASSERT_TRUE(pic.read(read_file(path("t.ppm")), 120, 120));
    for (int off : {27, 54}) {
        SCOPED_TRACE(off);
        for (int side : {-1, 1}) {
            // The brightest pixel of each row near the line, away from the circles' rows.
            int rows = 0;
            for (int y = 20; y < 100; ++y) {
                int brightest = 0;
                for (int x = 60 + side * off - 2; x <= 60 + side * off + 1; ++x)
                    brightest = std::max(brightest, pic.at(x, y));
                if (brightest == 0)
                    continue;
                ++rows;
                if (off == 54)
                    EXPECT_EQ(brightest, 255) << y;
                else
                    EXPECT_LT(brightest, 255) << y;
            }
            EXPECT_GT(rows, 70);
        }
    }
}

// The torus of radii 2 and 0.5 seen exactly along its equatorial plane: its outline is the two
// tube circles square to the view and the top and bottom circles, seen as lines touching them;
// the inner half of each tube circle is hidden (grey), the rest seen (white). Every lit pixel
// lies on that outline; seen from (1, 0, 0) and (0, 1, 0) the pictures are the same.
TEST_F(ObriDraw, ATorusSeenEdgeOnIsItsOutline) {
    struct row {
        char const *view;
        double across;  // the width of the box's projection
    };
    std::string first;
    for (row const &c : {row{"1,0,0", 5}, row{"0,1,0", 5}, row{"1,1,0", 5 * sqrt(2.0)}}) {
        SCOPED_TRACE(c.view);
        int status = -1;
        run("draw " + example("torus.txt") + " " + path("t.ppm") + " 200 100 --view " + c.view, status);
        ASSERT_EQ(status, 0) << err;
        std::string const ppm = read_file(path("t.ppm"));
        picture pic;
        ASSERT_TRUE(pic.read(ppm, 200, 100));
        if (first.empty()) {
            first = ppm;
        } else if (c.across == 5) {
            EXPECT_EQ(ppm, first);
        }
        double const pp = std::max(c.across / 180, 1.0 / 90), R = 2 / pp, r = 0.5 / pp;
        // Pixel centres from the middle of the picture, y up.
        auto x_of = [](int x) { return x + 0.5 - 100; };
        auto y_of = [](int y) { return 50 - (y + 0.5); };
        int lit = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                if (!pic.lit(x, y))
                    continue;
                ++lit;
                double const a = x_of(x), b = y_of(y);
                double const to_circle = std::min(fabs(hypot(a - R, b) - r), fabs(hypot(a + R, b) - r));
                double const to_line = fabs(a) <= R ? fabs(fabs(b) - r) : 1e9;
                EXPECT_LT(std::min(to_circle, to_line), 1.5) << x << ", " << y;
            }
        EXPECT_GT(lit, 2 * 2 * R + 2 * 3 * r);
        // Halfway round each half of each tube circle, and halfway along the lines: the
        // brightest of the pixel there and its neighbours.
        auto at = [&](double a, double b) {
            int const x = (int)floor(a + 100), y = (int)floor(50 - b);
            int v = 0;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    v = std::max(v, pic.at(x + i, y + j));
            return v;
        };
        for (double side : {-1.0, 1.0}) {
            EXPECT_EQ(at(side * (R + r), 0), 255);
            EXPECT_EQ(at(side * (R - r), 0), 128);
            EXPECT_EQ(at(side * R, r), 255);
            EXPECT_EQ(at(side * R, -r), 255);
        }
        EXPECT_EQ(at(0, r), 255);
        EXPECT_EQ(at(0, -r), 255);
    }
}

// The torus seen just off its equatorial plane (1e-4 above and below, and 1e-8, within the
// picture's resolution of the plane): the same outline, and the whole inner half of each tube
// circle hidden (grey) behind the near side of the tube, down to the top and bottom lines.
// (A tube's half is drawn by chords of the silhouette, which runs round it over a short range
// of its parameter: within 2 pixels of the circle.)
TEST_F(ObriDraw, ATorusSeenJustOffItsPlaneHidesTheInnerHalvesOfItsTubes) {
    for (char const *view : {"1,0,0.0001", "0,1,-0.0001", "1,0,0.00000001"}) {
        SCOPED_TRACE(view);
        int status = -1;
        run("draw " + example("torus.txt") + " " + path("t.ppm") + " 200 100 --view " + view, status);
        ASSERT_EQ(status, 0) << err;
        picture pic;
        ASSERT_TRUE(pic.read(read_file(path("t.ppm")), 200, 100));
        double const pp = 5.0 / 180, R = 2 / pp, r = 0.5 / pp;
        int lit = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                if (!pic.lit(x, y))
                    continue;
                ++lit;
                double const a = x + 0.5 - 100, b = 50 - (y + 0.5);
                double const to_circle = std::min(fabs(hypot(a - R, b) - r), fabs(hypot(a + R, b) - r));
                double const to_line = fabs(a) <= R ? fabs(fabs(b) - r) : 1e9;
                EXPECT_LT(std::min(to_circle, to_line), 2.0) << x << ", " << y;
            }
        EXPECT_GT(lit, 2 * 2 * R + 2 * 3 * r);
        auto at = [&](double a, double b) {
            int const x = (int)floor(a + 100), y = (int)floor(50 - b);
            int v = 0;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    v = std::max(v, pic.at(x + i, y + j));
            return v;
        };
        double const deg = 3.14159265358979323846 / 180;
        for (double side : {-1.0, 1.0})
            for (double v : {-50.0, -25.0, 0.0, 25.0, 50.0}) {
                // From the outside of the tube circle, and from its inside.
                EXPECT_EQ(at(side * (R + r * cos(v * deg)), r * sin(v * deg)), 255) << side << " " << v;
                EXPECT_EQ(at(side * (R - r * cos(v * deg)), r * sin(v * deg)), 128) << side << " " << v;
            }
        EXPECT_EQ(at(0, r), 255);
        EXPECT_EQ(at(0, -r), 255);
    }
}

TEST_F(ObriDraw, TheDefaultSizeAMissingFileAndWrongArguments) {
    int status = -1;
    run("draw " + example("block.bin") + " " + path("d.ppm"), status);
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(read_file(path("d.ppm")).find("\n400 300\n255\n"), std::string::npos);
    run("draw " + path("missing.txt") + " " + path("m.ppm"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "error: CANNOT_OPEN: cannot open " + path("missing.txt") + "\n");
    EXPECT_EQ(read_file(path("m.ppm")), "");
    std::string const usage = "usage: obri draw FILE OUT.ppm [width height] [--view x,y,z]\n";
    std::string const block = example("block.txt");
    expect_usage({"draw " + path("missing.txt"), "draw " + block + " " + path("m.ppm") + " 0 10",
                  "draw " + block + " " + path("m.ppm") + " 10", "draw " + block + " " + path("m.ppm") + " --view",
                  "draw " + block + " " + path("m.ppm") + " --view 0,0,0",
                  "draw " + block + " " + path("m.ppm") + " --view 1,1"},
                 usage);
}

}  // namespace
