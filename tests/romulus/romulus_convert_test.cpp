/*
 * Checks the conversion of curve and surface equations, the choice among intersection curves, the
 * handling of unknown types and bad arguments, and the reader's start and stop. Some tests call a
 * routine directly, under a scale set by hand; others read a whole text through the fixture's
 * read_text, often after replace_line has changed one line of a data file. Tests that look at the
 * trace point the debug file at a captured_text and raise a module's level. Both settings outlast
 * a test, so they are put back before the checks, where a failed ASSERT would return at once.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <math.h>

#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/romulus/romulus_fixture.h"

using rom_test::data_file;
using rom_test::rom_error;

namespace {

// Sets the reading's scale for a conversion called directly, and gives the old one back.
struct scale_scope {
    double was;
    // The old scale is taken in the initialiser, before the body overwrites it; the destructor
    // then restores it even when a failed ASSERT leaves the test early.
    explicit scale_scope(double s) : was(rom_tables().scale) { rom_tables().scale = s; }
    ~scale_scope() { rom_tables().scale = was; }
};

// Replaces the first line equal to from. The newline on both sides keeps a longer line that merely
// contains the text from matching, but it also means that the first line of the text, or one
// ending in a carriage return, is not found. When nothing matches, the test is marked failed and
// the text comes back unchanged.
std::string replace_line(std::string text, std::string const &from, std::string const &to) {
    size_t const at = text.find("\n" + from + "\n");
    EXPECT_NE(at, std::string::npos) << from;
    // The match starts at the newline before the line, so at + 1 keeps that newline; the one after
    // it is kept too, and an empty replacement leaves an empty line.
    if (at != std::string::npos)
        text.replace(at + 1, from.size(), to);
    return text;
}

}  // namespace

// The values in eq are as a file would give them, before scaling; major and ratio are what slots 6
// to 8 and slot 9 must hold after the conversion.
struct conic_case {
    char const *name;
    int type;
    double scale;
    std::vector<double> eq;
    vector major;
    double ratio;
};

class RomulusConic : public RomulusTest, public ::testing::WithParamInterface<conic_case> {};

TEST_P(RomulusConic, Layout) {
    conic_case const &c = GetParam();
    scale_scope scale(c.scale);
    // The conversion works in place and gives back more values than a circle brings, 7 in and 10
    // out, so the array has the full size and not that of the input.
    double eq[ROM_MAX_EQ] = {};
    for (size_t i = 0; i < c.eq.size(); ++i)
        eq[i] = c.eq[i];
    int count = int(c.eq.size());
    calc_obri_curve_eq(c.type, eq, count);
    EXPECT_EQ(count, 10);
    EXPECT_NEAR((vector(eq[6], eq[7], eq[8]) - c.major).len(), 0, 1e-12) << c.name;
    EXPECT_NEAR(eq[9], c.ratio, 1e-12);
    // The centre is scaled too: in circle_scaled its x goes from 1 to 3. The product is compared
    // exactly, as it is the same single multiplication.
    EXPECT_EQ(eq[0], c.eq[0] * c.scale);
}

// The normal's length must not reach the result: circle_scaled has the normal (0,0,5), radius 2
// and scale 3, and expects a major axis of length 2 * 3 = 6. The ellipse has radii 4 and 1 and a
// direction of length 3 along y; at scale 2 its major axis is 4 * 2 = 8 long, and the ratio 1 / 4
// = 0.25 does not depend on the scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, RomulusConic,
    ::testing::Values(conic_case{"circle_z", 2, 1, {1, 0, 0, 0, 0, 1, 2}, vector(0, 2, 0), 1},
                      conic_case{"circle_x", 2, 1, {0, 0, 0, 1, 0, 0, 2}, vector(0, 0, 2), 1},
                      conic_case{"circle_scaled", 2, 3, {1, 0, 0, 0, 0, 5, 2}, vector(0, 6, 0), 1},
                      conic_case{"ellipse", 3, 2, {0, 0, 0, 0, 0, 1, 4, 0, 3, 0, 1}, vector(0, 8, 0), 0.25}),
    [](auto const &info) { return std::string(info.param.name); });

// Here eq holds a point, an axis and a radius, followed for type 3 by the sine and cosine of the
// angle; the other fields are the expected results.
struct cone_case {
    char const *name;
    int type;
    std::vector<double> eq;
    position root;
    vector major;
    double sine, cosine;
};

class RomulusConeLayout : public RomulusTest, public ::testing::WithParamInterface<cone_case> {};

TEST_P(RomulusConeLayout, Layout) {
    cone_case const &c = GetParam();
    scale_scope scale(1);
    double eq[ROM_MAX_EQ] = {};
    for (size_t i = 0; i < c.eq.size(); ++i)
        eq[i] = c.eq[i];
    // Count goes in as the number of values read, 7 for a cylinder or 9 for a cone, and comes back
    // as 12 for both, since both end in the same layout.
    int count = int(c.eq.size());
    calc_obri_surface_eq(c.type, eq, count);
    EXPECT_EQ(count, 12);
    EXPECT_NEAR((position(eq[0], eq[1], eq[2]) - c.root).len(), 0, 1e-12) << c.name;
    // A tolerance of 0 demands that the axis is not changed at all, not even brought to unit
    // length.
    EXPECT_NEAR((vector(eq[3], eq[4], eq[5]) - vector(c.eq[3], c.eq[4], c.eq[5])).len(), 0, 0) << "axis as read";
    EXPECT_NEAR((vector(eq[6], eq[7], eq[8]) - c.major).len(), 0, 1e-12) << c.name;
    EXPECT_EQ(eq[9], 1);
    // A cylinder brings no angle of its own, so the conversion has to fill in sine 0 and cosine 1.
    EXPECT_EQ(eq[10], c.sine);
    EXPECT_EQ(eq[11], c.cosine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RomulusConeLayout,
    ::testing::Values(cone_case{"cylinder", 2, {0, 0, 0, 0, 0, 1, 3}, position(0, 0, 0), vector(0, 3, 0), 0, 1},
                      cone_case{"cone", 3, {0, 0, 0, 0, 0, 1, 2, 0.6, 0.8}, position(0, 0, 0), vector(0, 2, 0), 0.6,
                                0.8},
                      // (0,0,-1) x (1,0,0) = (0,-1,0): from the reversed axis the major axis is +y.
                      cone_case{"negative_sine", 3, {0, 0, 0, 0, 0, 1, 2, -0.6, 0.8}, position(0, 0, 0),
                                vector(0, -2, 0), -0.6, 0.8},
                      cone_case{"apex", 3, {1, 1, 1, 0, 0, 2, 0, 0.6, 0.8}, position(1, 1, 3), vector(0, 0.75, 0),
                                0.6, 0.8}),
    [](auto const &info) { return std::string(info.param.name); });

TEST_F(RomulusTest, RomIsZeroBelowResnor) {
    EXPECT_TRUE(rom_is_zero(unit_vector(0, 0, 0)));
    EXPECT_FALSE(rom_is_zero(unit_vector(0, 0, 1)));
}

// A plane parallel to the cylinder's axis meets it in two lines: the help point chooses; a help
// point on neither gives none; surfaces that do not meet fail.
TEST_F(RomulusTest, HelpPointChoosesAmongSeveral) {
    scale_scope scale(1);
    // These calls do not go through the API, so the test opens the error handling itself; trapped
    // gives the number of the error raised, or 0 when there was none.
    error_begin();
    plane const p(position(0.5, 0, 0), unit_vector(1, 0, 0));
    // A cone with sine 0 and cosine 1 has straight sides: this is the cylinder of radius 1 about
    // the z axis.
    cone const cyl(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 1);
    // The plane x = 0.5 cuts the unit circle where y * y = 1 - 0.25, so the two lines run at y =
    // 0.866 and y = -0.866.
    double const y = sqrt(0.75);
    curve *on = nullptr, *none = nullptr;
    int const e1 = obri_test::trapped([&] { on = get_intersection_curve_on_help_point(position(0.5, y, 3), p, cyl, nullptr); });
    // This point lies on the plane but only 0.5 from the cylinder's axis, so it is on neither
    // line. That is no error: the result is a null curve.
    int const e2 = obri_test::trapped([&] { none = get_intersection_curve_on_help_point(position(0.5, 0, 0), p, cyl, nullptr); });
    // The sphere covers x from 9 to 11 and cannot reach the plane at x = 0.5.
    sphere const far(position(10, 0, 0), 1);
    int const e3 = obri_test::trapped([&] { get_intersection_curve_on_help_point(position(0, 0, 0), p, far, nullptr); });
    error_end();
    EXPECT_EQ(e1, 0);
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->test_point_tol(position(0.5, y, 3), resabs));
    // Oriented along N1 x N2 at its middle.
    interval const r = on->param_range();
    // A straight line may have no bounds and so no middle; parameter 0 serves then, as its
    // direction is the same everywhere.
    double const t = r.bounded() ? r.mid_pt() : 0;
    position const P = on->eval_position(t);
    EXPECT_GE(on->eval_deriv(t) % (p.point_normal(P) * cyl.point_normal(P)), 0);
    // The curve returned belongs to the caller.
    delete on;
    EXPECT_EQ(e2, 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(e3, rom_error("ROM_BAD_INT"));
}

TEST_F(RomulusTest, RestrictedIntcurveWithoutApproximation) {
    rom_test::captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    read_romulus_module_header.level = DEBUG_FLOW;
    error_begin();
    // The INTCURVE is made outside any API call, so the test opens the bulletin board that records
    // its creation and its loss, and closes it only after lose.
    open_bulletin_board(0);
    auto *c = new INTCURVE();
    interval range(0, 1);
    int const e = obri_test::trapped([&] { restricted_intcurve(c, range); });
    c->lose();
    close_bulletin_board(1, 0);
    error_end();
    read_romulus_module_header.level = 0;
    set_debug_file_ptr(was);
    EXPECT_EQ(e, rom_error("ROM_NULL_INTCUR"));
    EXPECT_NE(out.text().find("Original intersection curve is NULL!!!\n"), std::string::npos);
}

// Unknown track and surface types warn, trace their equation and leave bare geometry; the
// reading succeeds.
struct unknown_case {
    // The lines from and to are whole lines of cylinder.xmt; warning names the error expected as a
    // warning, and trace is text that must appear in the debug output.
    char const *name;
    char const *from, *to;
    char const *warning, *trace;
};

class RomulusUnknown : public RomulusTest, public ::testing::WithParamInterface<unknown_case> {};

TEST_P(RomulusUnknown, WarnsAndGoesOn) {
    unknown_case const &u = GetParam();
    rom_test::captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    read_romulus_module_header.level = DEBUG_FLOW;
    BODY *body = nullptr;
    outcome const r = read_text(replace_line(data_file("cylinder.xmt"), u.from, u.to), 1, body);
    int const warned = obri_test::warnings_of(rom_error(u.warning));
    read_romulus_module_header.level = 0;
    set_debug_file_ptr(was);
    ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
    ASSERT_NE(body, nullptr);
    EXPECT_GE(warned, 1);
    EXPECT_NE(out.text().find(u.trace), std::string::npos) << out.text();
    // Geometry that could not be understood must not cost any topology: all three faces are still
    // there.
    EXPECT_EQ(rom_test::count_body(body).faces, 3);
    EXPECT_TRUE(api_del_entity(body).ok());
}

// In these lines the second number is the type and the third the count of equation values that
// follow. So "15 9 2 0 0 0" is type 9 with two values, both traced, and "15 9 0 0" has none, which
// gives the "no equation" text. The last three cases keep the known type 2 and spoil its values
// instead, and must be reported in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, RomulusUnknown,
    ::testing::Values(
        unknown_case{"surface_type_7", "17 2 7 0 0 0 0 0 1 1", "17 7 7 0 0 0 0 0 1 1", "ROM_BAD_SURF",
                     "unknown surface type 7 having equation\n0.000000 "},
        unknown_case{"track_type_9", "15 2 7 0 0 0 0 0 1 1 0", "15 9 2 0 0 0", "ROM_BAD_CURVE",
                     "unknown track type 9 having equation\n0.000000 0.000000 \n"},
        unknown_case{"no_equation", "15 2 7 0 0 0 0 0 1 1 0", "15 9 0 0", "ROM_BAD_CURVE", "\tno equation\n"},
        // Too few values for a circle, a zero normal or radius: never stale values.
        unknown_case{"short_circle", "15 2 7 0 0 0 0 0 1 1 0", "15 2 3 0 0 0 0", "ROM_BAD_CURVE",
                     "unknown track type 2"},
        unknown_case{"zero_normal", "15 2 7 0 0 0 0 0 1 1 0", "15 2 7 0 0 0 0 0 0 1 0", "ROM_BAD_CURVE",
                     "unknown track type 2"},
        unknown_case{"zero_radius", "17 2 7 0 0 0 0 0 1 1", "17 2 7 0 0 0 0 0 1 0", "ROM_BAD_SURF",
                     "unknown surface type 2"}),
    [](auto const &info) { return std::string(info.param.name); });

// The intersection track between an unknown surface and the cylinder: bare curve, reading
// succeeds with the warning.
TEST_F(RomulusTest, IntersectionWithUnknownSurfaceIsBare) {
    std::string text = data_file("intersection.xmt");
    // Only the type changes, from 1 to 8; the count of 6 and the values stay, so the line can
    // still be read and the failure comes later, when the intersection is wanted.
    text = replace_line(text, "19 1 6 0 0 2 0 0 1", "19 8 6 0 0 2 0 0 1");
    rom_test::captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    read_romulus_module_header.level = DEBUG_FLOW;
    BODY *body = nullptr;
    outcome const r = read_text(text, 1, body);
    read_romulus_module_header.level = 0;
    set_debug_file_ptr(was);
    ASSERT_TRUE(r.ok());
    EXPECT_NE(out.text().find("Cannot determine intersection due to undefined surface\n"), std::string::npos);
    EXPECT_TRUE(api_del_entity(body).ok());
}

// The API: argument checks, its traces, the start-up pair. A scale of 0 or below is no length;
// one above 0 but below resabs would make the model's lengths (the cube's edges, 1 long in the
// file) fall below resabs, and says so. At resabs the cube is read, its edges resabs long.
TEST_F(RomulusTest, ApiChecksItsArguments) {
    BODY *body = nullptr;
    EXPECT_EQ(api_read_romulus(nullptr, 1, body).error_number(), obri_test::error_number("kernel/kernapi/api", "NULL_FILE"));
    struct scale_case {
        double scale;
        int error;
    };
    int const no_length = obri_test::error_number("kernel/kernapi/api", "NON_POS_LENGTH");
    // The value from nextafter is the largest double below resabs, so together with resabs itself
    // it pins the limit from both sides: the one is refused, the other accepted.
    for (scale_case const k : {scale_case{0, no_length}, scale_case{-1, no_length}, scale_case{1e-8, ROM_SCALE_TOO_SMALL},
                               scale_case{nextafter(resabs, 0.0), ROM_SCALE_TOO_SMALL}, scale_case{resabs, 0}}) {
        SCOPED_TRACE(k.scale);
        bool left_open = false;
        // Cleared on each turn, so that the null check below speaks of this reading and not of the
        // one before.
        body = nullptr;
        outcome const r = read_text(data_file("cube.xmt"), k.scale, body, &left_open);
        EXPECT_EQ(r.error_number(), k.error) << find_err_ident(r.error_number());
        if (k.error != 0) {
            // A refused scale must leave the caller's file open; read_text closes it afterwards.
            EXPECT_TRUE(left_open);
            EXPECT_EQ(body, nullptr);
        } else {
            ASSERT_NE(body, nullptr);
            box const b = get_body_box(body);
            // The diagonal of a cube with edges of length resabs is sqrt(3) * resabs. The
            // tolerance is a fraction of resabs, as a fixed one could be larger than the cube.
            EXPECT_NEAR((b.high() - b.low()).len(), sqrt(3.0) * resabs, 1e-3 * resabs);
            EXPECT_TRUE(api_del_entity(body).ok());
        }
    }
    EXPECT_STREQ(find_err_ident(ROM_SCALE_TOO_SMALL), "ROM_SCALE_TOO_SMALL");
    EXPECT_STREQ(find_err_mess(ROM_SCALE_TOO_SMALL), "Scale below resabs: the model's lengths would fall below resabs");
}

TEST_F(RomulusTest, ApiTracesItsCall) {
    rom_test::captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    api_module_header.level = DEBUG_FLOW;
    read_romulus_module_header.level = DEBUG_CALLS;
    BODY *body = nullptr;
    outcome const r = read_text(data_file("cube.xmt"), 1, body);
    api_module_header.level = 0;
    read_romulus_module_header.level = 0;
    set_debug_file_ptr(was);
    ASSERT_TRUE(r.ok());
    std::string const t = out.text();
    EXPECT_NE(t.find("calling api_read_romulus\n"), std::string::npos) << t;
    EXPECT_NE(t.find("leaving api_read_romulus: "), std::string::npos) << t;
    EXPECT_NE(t.find("entering zk_read_romulus\n"), std::string::npos) << t;
    EXPECT_NE(t.find("leaving zk_read_romulus\n"), std::string::npos) << t;
    EXPECT_TRUE(api_del_entity(body).ok());
}

// The fixture has started the reader once, so the uses go 2, 1, 0 over the first three calls. The
// fourth finds none and answers 0. The next start brings back the one use that TearDown will end,
// and the API pair cancels itself out.
TEST_F(RomulusTest, StartUpPairCountsItsUses) {
    EXPECT_EQ(initialize_romulus(), 1);
    EXPECT_EQ(terminate_romulus(), 1);
    EXPECT_EQ(terminate_romulus(), 1);  // the fixture's start
    EXPECT_EQ(terminate_romulus(), 0);  // nothing left to stop
    EXPECT_EQ(initialize_romulus(), 1);
    EXPECT_TRUE(api_initialize_romulus().ok());
    EXPECT_TRUE(api_terminate_romulus().ok());
}

// Nothing has been read here, so no record type has entries. The answer then depends on the type:
// 0 for some, -1 for others, and an error for "FA", so a caller must know which to expect.
TEST_F(RomulusTest, AbsentRecordTypes) {
    EXPECT_EQ(get_rec_st("ED"), 0);
    EXPECT_EQ(get_rec_st("tr"), 0);
    EXPECT_EQ(get_rec_st("GP"), -1);
    EXPECT_EQ(get_rec_st("SH"), -1);
    EXPECT_EQ(find_rec_type("ED"), -1);
    error_begin();
    EXPECT_EQ(obri_test::trapped([] { get_rec_st("FA"); }), rom_error("ROM_BAD_RECORD"));
    EXPECT_EQ(obri_test::trapped([] { get_sch_index(1); }), rom_error("ROM_BAD_RECORD"));
    error_end();
}

TEST_F(RomulusTest, LongHeaderLineKeepsItsStart) {
    std::string text = data_file("cube.xmt");
    text.insert(0, std::string(300, 'x') + "\r\n");
    // The long line adds one to the header, so another is emptied to keep the number right; an
    // empty line is not counted.
    text = replace_line(text, "end of header", "");  // still four lines that count
    rom_test::captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    read_romulus_module_header.level = DEBUG_DETAILS;
    BODY *body = nullptr;
    outcome const r = read_text(text, 1, body);
    read_romulus_module_header.level = 0;
    set_debug_file_ptr(was);
    ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
    // Of the 300 characters, 111 are kept and the other 189 dropped; were they taken as further
    // lines, the header would end too early.
    EXPECT_NE(out.text().find("#" + std::string(111, 'x') + "\n"), std::string::npos);
    EXPECT_TRUE(api_del_entity(body).ok());
}

// Every seed of the fuzz corpus reads to a body or an error, leaving nothing behind.
TEST_F(RomulusTest, FuzzSeedsReadCleanly) {
    std::string const dir = std::string(ROMULUS_DATA_DIR) + "/../../../fuzz/corpus/read_romulus";
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    int files = 0;
    while (dirent *e = readdir(d)) {
        // Skips the entries for the directory itself and its parent, along with hidden files.
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        BODY *body = nullptr;
        outcome const r = read_text(s.str(), 1, body);
        // A reading must give exactly one of the two: success with a body, or an error with a null
        // body.
        EXPECT_EQ(r.ok(), body != nullptr) << e->d_name;
        if (body) {
            EXPECT_TRUE(api_del_entity(body).ok());
        }
        ++files;
    }
    closedir(d);
    // Without this check an empty directory would pass, as the loop would have tested nothing.
    EXPECT_GT(files, 10);
}
