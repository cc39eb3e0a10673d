// Working coordinate systems: made from three points, their conversions and those of a null
// WCS, the active WCS and the callbacks told of its changes, the saved record and its restore,
// copies, the debug print and the history.

#include "kernel/geomhusk/wcs.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <math.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernapi/api/api_wcs.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kerndata/savres/savres.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using geometry_test::records;
using savres_test::restored;
using savres_test::saved;

// One notification as a callback received it. The WCS pointers are compared as addresses and never
// followed, so a call can still be checked after the WCS it names has been lost.
struct call {
    wcs_change_type type;
    WCS *old_wcs, *new_wcs;
    bool operator==(call const &o) const {
        return type == o.type && old_wcs == o.old_wcs && new_wcs == o.new_wcs;
    }
};
// The callbacks are plain functions with nowhere to keep state, so what they see goes into these
// globals, which SetUp empties before each test.
std::vector<call> calls;
std::vector<char> order;

void record(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) { calls.push_back({type, old_wcs, new_wcs}); }
void mark_a(wcs_change_type, WCS *, WCS *) { order.push_back('A'); }
void mark_b(wcs_change_type, WCS *, WCS *) { order.push_back('B'); }

class Wcs : public savres_test::SaveRestore {
protected:
    // The logs outlive a test within the same process, so they are emptied here; otherwise a test
    // would count the calls of the one before.
    void SetUp() override {
        savres_test::SaveRestore::SetUp();
        calls.clear();
        order.clear();
    }
    void TearDown() override {
        // The callback list and the active WCS are global as well. The list goes first, so that
        // switching the active WCS off here reaches none of the test's callbacks, and both are
        // reset before the base fixture shuts down.
        get_WCS_callback_list().clear();
        wcs_set_active(nullptr);
        savres_test::SaveRestore::TearDown();
    }
    // Builds a WCS in an operation of its own. The test owns the result and hands it to lost()
    // when done.
    WCS *made(transf const &t) {
        WCS *w = nullptr;
        operation([&] { w = new WCS(t); });
        return w;
    }
    void lost(WCS *w) {
        operation([&] { w->lose(); });
    }
};

// The distance must be strictly below an absolute tolerance. A NaN coordinate makes the comparison
// false, so a bad result fails the check instead of slipping through.
bool near(position const &a, position const &b, double tol = 1e-12) { return (a - b).len() < tol; }

// A sheared placement, which a WCS cannot invert.
transf sheared() {
    // The matrix stretches y to twice its length and leaves x and z alone, while the separate
    // scale factor stays 1. No rotation with a single scale gives that, so the final argument
    // flags it as a shear.
    matrix const m(vector(1, 0, 0), vector(0, 2, 0), vector(0, 0, 1));
    return restore_transf(m, vector(0, 0, 0), 1.0, 0, 0, 1);
}

// The frame turns an error raised by the constructor into the returned outcome. In that case the
// assignment never happens and w keeps the caller's value.
outcome made_in_frame(transf const &t, WCS *&w) {
    API_BEGIN
        w = new WCS(t);
    API_END
    return result;
}

// Does for a change of an existing WCS what made_in_frame does for a new one: the error comes back
// as an outcome that the test can compare.
outcome placed_in_frame(WCS *w, transf const &t) {
    API_BEGIN
        w->set_to_model(t);
    API_END
    return result;
}
// Also serves unit vectors, so axes are compared by direction and sense: opposite axes are 2 apart
// and fail.
bool near(vector const &a, vector const &b, double tol = 1e-12) { return (a - b).len() < tol; }

// Each printed pointer, "0x" and hex digits or "(nil)", as P.
std::string masked_pointers(std::string const &s) {
    std::string out;
    // The loop header has no step because each branch moves i past what it consumed. For example
    // "from 0x55ab to (nil)" becomes "from P to P". Near the end of the string compare() looks
    // only at the characters left, so a short tail simply does not match.
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 5, "(nil)") == 0) {
            out += 'P';
            i += 5;
        } else if (s.compare(i, 2, "0x") == 0) {
            out += 'P';
            // Stops at the first character that is no hex digit, here the space or newline after a
            // pointer. The cast is needed because isxdigit is undefined for negative char values.
            for (i += 2; i < s.size() && isxdigit((unsigned char)s[i]); ++i) {
            }
        } else {
            out += s[i++];
        }
    }
    return out;
}

TEST_F(Wcs, MadeFromThreePoints) {
    int const collinear = obri_test::error_number("kernel/geomhusk", "COLLINEAR_POINTS");
    struct {
        // The x axis runs from the origin to x_point; xy_point only settles the side on which y
        // lies. In the second row x is (0, 3, 0) made unit, and xy_point lies at (6, -3, 0) from
        // the origin. Without its part along x that leaves (6, 0, 0), so y is (1, 0, 0) and z,
        // their cross product, is (0, 0, -1). The refused rows have three points on one line,
        // x_point on the origin, and xy_point on the origin.
        position origin, x_point, xy_point;
        bool made;
        unit_vector x, y, z;
    } const cases[] = {
        {{0, 0, 0}, {2, 0, 0}, {5, 3, 0}, true, unit_vector(1, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1)},
        // The xy point below the x axis turns the system over.
        {{1, 1, 1}, {1, 4, 1}, {7, -2, 1}, true, unit_vector(0, 1, 0), unit_vector(1, 0, 0), unit_vector(0, 0, -1)},
        {{0, 0, 0}, {2, 0, 0}, {5, 0, 0}, false, {}, {}, {}},
        {{0, 0, 0}, {0, 0, 0}, {5, 3, 0}, false, {}, {}, {}},
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, false, {}, {}, {}},
    };
    for (auto const &c : cases) {
        // Starts as a non-null pointer that is no WCS, so the null check below proves that a
        // failed wcs_create clears its result. It is never followed.
        WCS *w = reinterpret_cast<WCS *>(this);
        outcome result(0);
        operation([&] { result = wcs_create(c.origin, c.x_point, c.xy_point, w); });
        if (!c.made) {
            EXPECT_EQ(result.error_number(), collinear);
            EXPECT_EQ(w, nullptr);
            continue;
        }
        // An assertion that stops the test, because the lines below follow w.
        ASSERT_TRUE(result.ok());
        ASSERT_TRUE(is_WCS(w));
        EXPECT_TRUE(near(w->origin(), c.origin));
        EXPECT_TRUE(near(w->x_axis(), c.x));
        EXPECT_TRUE(near(w->y_axis(), c.y));
        EXPECT_TRUE(near(w->z_axis(), c.z));
        lost(w);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(Wcs, ConversionsAndTheNullWcs) {
    // A pure translation moves positions but not vectors: the origin goes to (1, 2, 3), while the
    // vector (4, 5, 6) is unchanged both ways.
    WCS *w = made(translate_transf(vector(1, 2, 3)));
    EXPECT_TRUE(near(w->to_model(position(0, 0, 0)), position(1, 2, 3)));
    EXPECT_TRUE(near(w->to_wcs(position(1, 2, 3)), position(0, 0, 0)));
    EXPECT_TRUE(near(w->to_model(vector(4, 5, 6)), vector(4, 5, 6)));
    EXPECT_TRUE(near(w->to_wcs(vector(4, 5, 6)), vector(4, 5, 6)));
    // A turned and scaled WCS: conversions there and back agree, unit vectors stay unit.
    WCS *turned = made(rotate_transf(PI / 3, vector(1, 1, 0)) * scale_transf(2.0) *
                       translate_transf(vector(-1, 0, 5)));
    position const p(0.3, -2, 7);
    EXPECT_TRUE(near(turned->to_wcs(turned->to_model(p)), p, 1e-12));
    // The constructor normalises (1, 2, 3). Converting a unit vector drops the scale, so its
    // length stays 1 where a plain vector would come out 2 long.
    unit_vector const u(1, 2, 3);
    EXPECT_NEAR(turned->to_model(u).len(), 1.0, 1e-12);
    EXPECT_TRUE(near(turned->to_wcs(turned->to_model(u)), u));
    // The scale does apply to plain vectors: (1, 0, 0) becomes 2 long, while x_axis() is a unit
    // vector, hence the factor 2.
    EXPECT_TRUE(near(turned->to_model(vector(1, 0, 0)), 2.0 * turned->x_axis()));

    // A null WCS is model space, through the functions that take one.
    WCS const *none = nullptr;
    // Compared exactly and not within a tolerance: the identity is expected as it stands, with no
    // rounding in it.
    EXPECT_EQ(wcs_to_model(none), transf());
    EXPECT_EQ(wcs_to_wcs(none), transf());
    EXPECT_TRUE(near(wcs_origin(none), position(0, 0, 0)));
    EXPECT_TRUE(near(wcs_x_axis(none), vector(1, 0, 0)));
    EXPECT_TRUE(near(wcs_y_axis(none), vector(0, 1, 0)));
    EXPECT_TRUE(near(wcs_z_axis(none), vector(0, 0, 1)));
    EXPECT_TRUE(near(to_model(none, p), p));
    EXPECT_TRUE(near(to_wcs(none, p), p));
    EXPECT_TRUE(near(to_model(none, vector(1, 2, 3)), vector(1, 2, 3)));
    EXPECT_TRUE(near(to_wcs(none, vector(1, 2, 3)), vector(1, 2, 3)));
    EXPECT_TRUE(near(to_model(none, u), u));
    EXPECT_TRUE(near(to_wcs(none, u), u));
    EXPECT_TRUE(near(to_model(static_cast<WCS const *>(w), p), w->to_model(p)));

    // Without an active WCS the active conversions are the model's; with one, its own.
    ASSERT_EQ(wcs_get_active(), nullptr);
    EXPECT_TRUE(near(wcs_origin(), position(0, 0, 0)));
    EXPECT_TRUE(near(wcs_x_axis(), vector(1, 0, 0)));
    EXPECT_TRUE(near(wcs_y_axis(), vector(0, 1, 0)));
    EXPECT_TRUE(near(wcs_z_axis(), vector(0, 0, 1)));
    EXPECT_EQ(wcs_active_to_model(), transf());
    EXPECT_EQ(wcs_model_to_active(), transf());
    EXPECT_TRUE(near(to_model(p), p));
    EXPECT_TRUE(near(to_wcs(p), p));
    EXPECT_TRUE(near(to_model(u), u));
    EXPECT_TRUE(near(to_wcs(vector(1, 2, 3)), vector(1, 2, 3)));
    wcs_set_active(turned);
    EXPECT_TRUE(near(wcs_origin(), turned->origin()));
    EXPECT_TRUE(near(wcs_z_axis(), turned->z_axis()));
    EXPECT_TRUE(near(to_model(p), turned->to_model(p)));
    EXPECT_TRUE(near(to_wcs(p), turned->to_wcs(p)));
    EXPECT_TRUE(near(to_model(vector(1, 2, 3)), turned->to_model(vector(1, 2, 3))));
    EXPECT_TRUE(near(to_wcs(u), turned->to_wcs(u)));
    // The active WCS's own transforms are expected, so exact equality is right here too.
    EXPECT_EQ(wcs_active_to_model(), turned->to_model());
    EXPECT_EQ(wcs_model_to_active(), turned->to_wcs());
    wcs_set_active(nullptr);
    lost(w);
    lost(turned);
}

TEST_F(Wcs, TheActiveWcsAndTheCallbackOrder) {
    register_wcs_change_callback(mark_a);
    register_wcs_change_callback(mark_b);
    register_wcs_change_callback(record);
    // Must be harmless: the calls below still reach the other callbacks in full.
    register_wcs_change_callback(nullptr);  // a function callback without a function
    WCS *w = made(transf());
    // wcs_set_active returns the WCS that was active before, so the three calls give null, w and
    // w.
    EXPECT_EQ(wcs_set_active(w), nullptr);
    // Set again while active: still told, as a replacement.
    EXPECT_EQ(wcs_set_active(w), w);
    EXPECT_EQ(wcs_set_active(nullptr), w);
    std::vector<call> const expected = {
        {WCS_ACTIVE_CHANGED, nullptr, w}, {WCS_ACTIVE_CHANGED, w, w}, {WCS_ACTIVE_CHANGED, w, nullptr}};
    EXPECT_EQ(calls, expected);
    // The newest first: B then A.
    EXPECT_EQ(std::string(order.begin(), order.end()), "BABABA");
    lost(w);
}

TEST_F(Wcs, ChangesOfTheActiveWcsAreTold) {
    register_wcs_change_callback(record);
    WCS *w = made(translate_transf(vector(1, 2, 3)));
    // Plain function pointers, which the lambdas below convert to because they capture nothing;
    // each gets its WCS as an argument. They return void, as ASSERT_TRUE requires of the function
    // it is used in.
    typedef void (*change)(WCS *);
    struct {
        char const *what;
        change work;
        // The origin expected after the change. The rows build on one another, so their order
        // matters: set to (0, 0, 1), moved by (1, 0, 0) to (1, 0, 1), placed at (5, 5, 5), then
        // moved by (0, 1, 0) to (5, 6, 5).
        position origin;
    } const cases[] = {
        {"set_to_model", [](WCS *x) { operation([&] { x->set_to_model(translate_transf(vector(0, 0, 1))); }); },
         {0, 0, 1}},
        {"times", [](WCS *x) { operation([&] { *x *= translate_transf(vector(1, 0, 0)); }); }, {1, 0, 1}},
        {"set origin", [](WCS *x) { ASSERT_TRUE(wcs_set_origin(x, position(5, 5, 5)).ok()); }, {5, 5, 5}},
        {"transformed", [](WCS *x) { ASSERT_TRUE(api_transform_entity(x, translate_transf(vector(0, 1, 0))).ok()); },
         {5, 6, 5}},
    };
    for (bool active : {false, true}) {
        // Both passes start from the same placement. It is set before w is made active, so this
        // change is not reported in either pass.
        operation([&] { w->set_to_model(translate_transf(vector(1, 2, 3))); });
        if (active)
            wcs_set_active(w);
        for (auto const &c : cases) {
            calls.clear();
            c.work(w);
            EXPECT_TRUE(near(w->origin(), c.origin)) << c.what;
            if (active) {
                // Exactly one call per change, with the same WCS as old and new, since the active
                // one was altered and not exchanged.
                EXPECT_EQ(calls, (std::vector<call>{{WCS_ACTIVE_MODIFIED, w, w}})) << c.what;
            } else {
                EXPECT_TRUE(calls.empty()) << c.what;
            }
        }
        // A roll that changes it.
        calls.clear();
        // The board kept here records the step from (5, 6, 5) to the identity. The first roll
        // undoes it and the second does it again, which is why the origin goes back to (5, 6, 5)
        // and then to (0, 0, 0).
        BULLETIN_BOARD *bb = operation([&] { w->set_to_model(transf()); });
        // Drops the call made by the change itself, so that only the roll is counted.
        calls.clear();
        bb->roll();
        EXPECT_TRUE(near(w->origin(), position(5, 6, 5)));
        EXPECT_EQ(calls.size(), active ? 1u : 0u);
        if (active) {
            EXPECT_EQ(calls[0], (call{WCS_ACTIVE_MODIFIED, w, w}));
        }
        bb->roll();
        EXPECT_TRUE(near(w->origin(), position(0, 0, 0)));
        calls.clear();
        // Ends the pass with none active, so that w is lost quietly after the loop.
        wcs_set_active(nullptr);
    }
    lost(w);
}

TEST_F(Wcs, SetOriginKeepsTheAxes) {
    WCS *w = nullptr;
    // A tilted system, so that no axis but x lies along a model axis: x is (0, 1, 0), y is (-1, 0,
    // 3) made unit and z is (3, 0, 1) made unit. Replacing the whole placement by a translation
    // would show up at once.
    ASSERT_TRUE(api_wcs_create(position(1, 0, 0), position(1, 1, 0), position(0, 0, 3), w).ok());
    // Taken by value before the move, so that the axes afterwards are compared with the old ones
    // and not with themselves.
    unit_vector const x = w->x_axis(), y = w->y_axis(), z = w->z_axis();
    ASSERT_TRUE(wcs_set_origin(w, position(-4, 2, 9)).ok());
    EXPECT_TRUE(near(w->origin(), position(-4, 2, 9)));
    EXPECT_TRUE(near(w->x_axis(), x));
    EXPECT_TRUE(near(w->y_axis(), y));
    EXPECT_TRUE(near(w->z_axis(), z));
    // The inverse has to follow the move as well: the new origin must convert to zero.
    EXPECT_TRUE(near(w->to_wcs(position(-4, 2, 9)), position(0, 0, 0)));
    EXPECT_EQ(wcs_set_origin(nullptr, position(0, 0, 0)).error_number(),
              obri_test::error_number("kernel/geomhusk", "NOT_VALID_ENTITY"));
    lost(w);
}

TEST_F(Wcs, LosingOrUncreatingTheActiveWcs) {
    register_wcs_change_callback(record);
    // Lost while active: none is active, told once.
    WCS *w = made(transf());
    wcs_set_active(w);
    // Forgets the call made by the activation, leaving just what losing w causes.
    calls.clear();
    lost(w);
    EXPECT_EQ(wcs_get_active(), nullptr);
    EXPECT_EQ(calls, (std::vector<call>{{WCS_ACTIVE_CHANGED, w, nullptr}}));
    // Its creation rolled back while active: the same; rolled forward it is not active again.
    WCS *v = nullptr;
    // The board holds nothing but the creation of v, so the first roll takes v away and the second
    // brings it back at the same address, where it is lost below.
    BULLETIN_BOARD *bb = operation([&] { v = new WCS(translate_transf(vector(1, 0, 0))); });
    wcs_set_active(v);
    calls.clear();
    bb->roll();
    EXPECT_EQ(wcs_get_active(), nullptr);
    EXPECT_EQ(calls, (std::vector<call>{{WCS_ACTIVE_CHANGED, v, nullptr}}));
    calls.clear();
    bb->roll();
    EXPECT_EQ(wcs_get_active(), nullptr);
    EXPECT_TRUE(calls.empty());
    // A WCS that is not active is lost quietly.
    lost(v);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Wcs, TheBaseCallbackPrints) {
    struct capture : output_callback {
        std::string *text;
        capture(std::string *t) : output_callback(stdout), text(t) {}
        // Takes the modeller's output into a string owned by the test, in place of the stream
        // handed to the base class.
        int print_string(char const *s) override {
            *text += s;
            return 1;
        }
    };
    std::string out;
    // The callback points to the local string, so the output list has to be emptied before this
    // function returns.
    add_obri_output_cb(new capture(&out));
    get_WCS_callback_list().add(new WCS_callback);
    WCS *w = made(transf());
    wcs_set_active(w);
    operation([&] { *w *= translate_transf(vector(1, 0, 0)); });
    wcs_set_active(nullptr);
    // A kind that the base callback does not know must print nothing, which is why the expected
    // text has no line for it.
    get_WCS_callback_list().execute(static_cast<wcs_change_type>(2), w, w);  // a kind of another library
    get_output_callback_list().clear();
    // Addresses differ from run to run, so the wording is compared with the pointers masked. The
    // masked text cannot tell which pointer was printed, so the check after it looks for w's real
    // address as the old WCS, which only the last line has.
    std::string const masked = masked_pointers(out);
    EXPECT_EQ(masked, "Active WCS changed from P to P\nThe Active WCS was modified\nActive WCS changed from P to P\n");
    char expected[64];
    snprintf(expected, sizeof expected, "from %p to", static_cast<void *>(w));
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    lost(w);
}

TEST_F(Wcs, RecordRoundTripsAndRestoresItsInverse) {
    ENTITY_LIST list;
    transf const t = rotate_transf(PI / 2, vector(0, 0, 1)) * translate_transf(vector(1, 2, 3));
    WCS *w = made(translate_transf(vector(1, 2, 3)));
    list.add(w);
    // The record holds nine matrix numbers, the translation, the scale and the three flags, and no
    // inverse.
    EXPECT_EQ(records(saved(list, 1)),
              "wcs $-1 1 0 0 0 1 0 0 0 1 1 2 3 1 no_rotate no_reflect no_shear #\nEnd-of-OBRI-data ");
    // A quarter turn makes the matrix differ from its own inverse, so a restore that mixed up the
    // two would be noticed. The list holds the same w, so the saves below write this placement.
    operation([&] { w->set_to_model(t); });
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        ENTITY_LIST back;
        // A failed ASSERT_EQ leaves just the lambda; the check of back[0] after it is what ends
        // the test.
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        ASSERT_TRUE(is_WCS(back[0]));
        auto *got = static_cast<WCS *>(back[0]);
        // Exact equality in text and binary alike: saving must not lose a digit.
        EXPECT_EQ(got->to_model(), w->to_model()) << text;
        // The inverse is computed again, not read.
        EXPECT_TRUE(near(got->to_wcs(position(1, 2, 3)), w->to_wcs(position(1, 2, 3)))) << text;
        EXPECT_TRUE(near(got->to_wcs(got->to_model(position(4, 5, 6))), position(4, 5, 6))) << text;
        lost(got);
    }
    lost(w);
}

TEST_F(Wcs, DamagedPlacementsAreRefused) {
    ENTITY_LIST list;
    WCS *w = made(translate_transf(vector(1, 2, 3)));
    list.add(w);
    std::string const file = saved(list, 1);
    std::string const good = " 1 2 3 1 no_rotate no_reflect no_shear";
    // Without a match, the replace below would be given npos as its position.
    ASSERT_NE(file.find(good), std::string::npos);
    // A placement that cannot be inverted is a damaged record; a word that is no number is
    // refused by the reader already.
    struct {
        char const *text, *error;
    } const damaged[] = {
        {" 1 2 3 0 no_rotate no_reflect no_shear", "BAD_ENTITY_ID"},  // no scale
        {" 1 2 3 1 no_rotate no_reflect shear", "BAD_ENTITY_ID"},     // a shear has no inverse here
        {" 1 2 3 inf no_rotate no_reflect no_shear", "RESTORE_NO_REAL"},
        {" 1 2 nan 1 no_rotate no_reflect no_shear", "RESTORE_NO_REAL"},
    };
    for (auto const &d : damaged) {
        // Each case starts from the undamaged text, so the damages do not add up.
        std::string bad = file;
        bad.replace(bad.find(good), good.size(), d.text);
        ENTITY_LIST back;
        int error = 0;
        operation([&] { error = restored(bad, 1, back); });
        ASSERT_NE(error, 0) << d.text;
        // The identifier tells who refused the record: RESTORE_NO_REAL comes from reading the
        // number, BAD_ENTITY_ID from judging a placement that was read without trouble.
        EXPECT_STREQ(find_err_ident(error), d.error) << d.text;
        EXPECT_EQ(back.count(), 0) << d.text;
    }
    // A binary file carries any double: a translation that is not finite is refused too.
    std::string binary = saved(list, 0);
    // The z of the translation is the only 3 among the record's numbers, so its bytes locate it in
    // the file. The NaN has the same size, so everything after it stays in place.
    double const three = 3.0, not_a_number = NAN;
    std::string const from((char const *)&three, sizeof three), to((char const *)&not_a_number, sizeof not_a_number);
    size_t const at = binary.find(from);
    ASSERT_NE(at, std::string::npos);
    binary.replace(at, from.size(), to);
    ENTITY_LIST back;
    int error = 0;
    operation([&] { error = restored(binary, 0, back); });
    EXPECT_NE(error, 0);
    EXPECT_EQ(back.count(), 0);
    lost(w);
}

TEST_F(Wcs, AShearedPlacementIsRefusedWholly) {
    int const shear = obri_test::error_number("kernel/kernutil/vector", "SHEAR_INVERSE");
    // A zero here would make the comparisons below accept success as the expected error.
    ASSERT_NE(shear, 0);
    register_wcs_change_callback(record);
    WCS *w = nullptr;
    EXPECT_EQ(made_in_frame(sheared(), w).error_number(), shear);
    WCS *v = made(translate_transf(vector(1, 2, 3)));
    wcs_set_active(v);
    // The activation was reported; from here on a call could only come from the refused change.
    calls.clear();
    EXPECT_EQ(placed_in_frame(v, sheared()).error_number(), shear);
    // Nothing changed and nobody was told.
    EXPECT_TRUE(near(v->origin(), position(1, 2, 3)));
    // The inverse is checked along with the origin, because a refusal halfway could leave one new
    // and the other old.
    EXPECT_TRUE(near(v->to_wcs(position(1, 2, 3)), position(0, 0, 0)));
    EXPECT_TRUE(calls.empty());
    lost(v);
}

TEST_F(Wcs, CopiesDebugPrintAndIdentity) {
    WCS *w = made(translate_transf(vector(1, 2, 3)));
    EXPECT_EQ(w->size(), (int)sizeof(WCS));
    EXPECT_STREQ(w->type_name(), "wcs");
    // Level 1 is the WCS type itself, directly below ENTITY. There is no level 2, which gives -1,
    // and level -1 counts back up to ENTITY.
    EXPECT_EQ(w->identity(1), WCS_TYPE);
    EXPECT_EQ(w->identity(2), -1);
    EXPECT_EQ(w->identity(-1), ENTITY_TYPE);
    EXPECT_FALSE(is_WCS(nullptr));
    ENTITY *copy = nullptr;
    operation([&] { copy = copy_entity_from_entity(w); });
    ASSERT_TRUE(is_WCS(copy));
    EXPECT_EQ(static_cast<WCS *>(copy)->to_model(), w->to_model());
    // The copy must carry a matching inverse too, down to the last bit.
    EXPECT_EQ(static_cast<WCS *>(copy)->to_wcs(), w->to_wcs());
    captured_file out;
    w->debug_ent(out.fp());
    std::string const s = out.text();
    for (char const *title : {"to model transf", "to wcs transf"}) {
        std::string line = "\t" + std::string(title);
        // Titles are padded to 17 characters, the tab included: "to model transf" gets one space
        // and "to wcs transf" three before the colon.
        line.resize(17, ' ');
        EXPECT_NE(s.find(line + ": "), std::string::npos) << title << "\n" << s;
    }
    // The order matters: lookup(0) only asks and finds nothing, while lookup(1) enters w in the
    // debug list and returns its index. The list is cleared again before w is lost.
    EXPECT_EQ(w->lookup(0), -1);
    EXPECT_GE(w->lookup(1), 0);
    clear_debug_lists();
    lost(static_cast<WCS *>(copy));
    lost(w);
}

}  // namespace
