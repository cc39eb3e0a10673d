// The extension registries and entry points: what is registered after load, which entry a key
// finds, null objects and records, and what the entry points report for kinds with and without
// an extender.

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/extend/ext_exact.h"
#include "intersct/kernint/extend/ext_rot.h"
#include "intersct/kernint/extend/ext_spline.h"
#include "intersct/kernint/extend/ext_sum.h"
#include "intersct/kernint/extend/ext_taper.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/derived/law_int_cur.h"
#include "kernel/derived/offset_int_cur.h"
#include "kernel/derived/sub_spl_sur.h"
#include "kernel/derived/subset_int_cur.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/pcur_int_cur.h"
#include "kernel/kerngeom/intcur/proj_int_cur.h"
#include "kernel/kerngeom/intcur/spring_int_cur.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/ortho_spl_sur.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rot_spl_sur.h"
#include "kernel/kerngeom/splsur/ruled_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/shadow_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/sum_spl_sur.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/tube_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "intersct/kernint/divcon/divcon_errmod.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/extend/extend_test_support.h"

namespace {

using ExtendRegistryTest = CrossingsTest;

// Bounds are compared exactly, with no tolerance. Once the types agree, both intervals are bounded
// on the same sides, so asking only a about its sides is enough for both. An unbounded side counts
// as equal because the types match.
bool same_interval(interval const &a, interval const &b) {
    if (a.type() != b.type())
        return false;
    // start_pt and end_pt are read only on a bounded side, since an unbounded one has no end value
    // to compare.
    bool const lo = !a.bounded_below() || a.start_pt() == b.start_pt();
    bool const hi = !a.bounded_above() || a.end_pt() == b.end_pt();
    return lo && hi && a.empty() == b.empty();
}

bool same_box(par_box const &a, par_box const &b) {
    return same_interval(a.u_range(), b.u_range()) && same_interval(a.v_range(), b.v_range());
}

// A record whose statuses show whether anyone wrote them.
extension_info unwritten() {
    // The tests expect a status of 0 or 1 from the entry points, so a 7 left in place fails
    // whichever of the two is expected.
    extension_info e;
    e.set_statuses(7);
    return e;
}

// Ignores the request and leaves the surface and both records alone. Its box [1, 2]² differs from
// the [3, 4]² of other_surface_extender, so the value that comes back tells which of the two ran.
par_box fake_surface_extender(surface &, par_box const &, int, extension_info &, extension_info &) {
    return par_box(interval(1, 2), interval(1, 2));
}
par_box other_surface_extender(surface &, par_box const &, int, extension_info &, extension_info &) {
    return par_box(interval(3, 4), interval(3, 4));
}
// Used for its address only: the tests look it up and compare pointers without calling it. The
// same goes for the two curve versions below.
par_box fake_splsur_extender(spl_sur &, par_box const &, int, extension_info &, extension_info &) {
    return par_box();
}
interval fake_intcur_extender(int_cur &, interval const &, int, extension_info &) { return interval(); }
interval fake_curve_extender(curve &, interval const &, int, extension_info &) { return interval(); }

// ---- the table after load

struct splsur_row {
    // Printed when a row fails, because the subtype number alone would not tell a reader which
    // kind was meant.
    char const *kind;
    int (*id)();
    splsur_extender expected;  // null: the kind has no extender
};

TEST_F(ExtendRegistryTest, SplineDefinitionRegistryHoldsItsTableAfterLoad) {
    // Four kinds share taper_spl_sur_extender, so changing that function affects swept, ruled and
    // shadow tapers and ortho surfaces together. The last three rows pin kinds that must find
    // nothing; giving one of them an extender means changing its row here.
    splsur_row const rows[] = {
        {"exact", exact_spl_sur::id, exact_spl_sur_extender},
        {"revolution", rot_spl_sur::id, rot_spl_sur_extender},
        {"sum", sum_spl_sur::id, sum_spl_sur_extender},
        {"swept taper", swept_tpr_spl_sur::id, taper_spl_sur_extender},
        {"ruled taper", ruled_tpr_spl_sur::id, taper_spl_sur_extender},
        {"shadow taper", shadow_tpr_spl_sur::id, taper_spl_sur_extender},
        {"ortho", ortho_spl_sur::id, taper_spl_sur_extender},
        {"tube", tube_spl_sur::id, nullptr},
        {"pipe", pipe_spl_sur::id, nullptr},
        {"subset", sub_spl_sur::id, nullptr},
    };
    for (splsur_row const &r : rows) {
        // The lookup depends on the definition's subtype number, so an object built from the
        // number alone is enough and no real tube or taper geometry has to be made.
        held<keyed_spl_sur> def(new keyed_spl_sur(r.id()));
        EXPECT_EQ(find_splsur_extend_function(*def), r.expected) << r.kind;
    }
}

TEST_F(ExtendRegistryTest, IntersectionCurveKindsOutsideTheTableHaveNoExtender) {
    int (*const ids[])() = {proj_int_cur::id,   surf_int_cur::id,   pcur_int_cur::id,  spring_int_cur::id,
                            law_int_cur::id,    subset_int_cur::id, offset_int_cur::id};
    // The list holds no names, so a failure prints the subtype number.
    for (auto id : ids) {
        held<keyed_int_cur> def(new keyed_int_cur(id()));
        EXPECT_EQ(find_intcur_extend_function(*def), nullptr) << id();
    }
}

TEST_F(ExtendRegistryTest, OnlySplineSurfacesHaveASurfaceExtender) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere sp(position(0, 0, 0), 2.0);
    torus to(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    // 0.5 and sqrt(0.75) are the sine and cosine of the half-angle, 30 degrees. They must belong
    // to one angle: 0.25 + 0.75 = 1.
    cone co(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.5, sqrt(0.75));
    spline sl(paraboloid_bs3());
    // The surface registry is keyed by surface type, so one entry serves splines of every
    // definition kind. What differs between definitions is looked up in the separate spl_sur
    // registry.
    EXPECT_EQ(find_surface_extend_function(sl), &spline_extender);
    surface const *analytic[] = {&pl, &sp, &to, &co};
    for (surface const *s : analytic)
        EXPECT_EQ(find_surface_extend_function(*s), nullptr) << s->type();
    straight st(position(0, 0, 0), unit_vector(1, 0, 0));
    ellipse el(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    EXPECT_EQ(find_curve_extend_function(st), nullptr);
    EXPECT_EQ(find_curve_extend_function(el), nullptr);
}

// ---- lookup order and unlinking

TEST_F(ExtendRegistryTest, TheEntryConstructedLastForAKeyIsFoundFirst) {
    spline sl(paraboloid_bs3());
    {
        // 10 is the type number under which a spline is looked up, as the next check shows. The
        // calculator links itself in when constructed and stays linked for its lifetime, so the
        // block decides how long the entry is in force.
        surface_extend_calculator first(10, fake_surface_extender);
        EXPECT_EQ(find_surface_extend_function(sl), &fake_surface_extender);
        {
            surface_extend_calculator second(10, other_surface_extender);
            EXPECT_EQ(find_surface_extend_function(sl), &other_surface_extender);
            // The entry point calls what it finds.
            par_box got = extend_surface(sl, par_box(interval(0, 1), interval(0, 1)));
            // The request starts at 0 and the older entry would answer 1, so a start of 3 can only
            // come from the newer one.
            EXPECT_EQ(got.u_range().start_pt(), 3.0);
        }
        // Leaving the inner block destroyed the second entry, and the first, hidden until then, is
        // found again.
        EXPECT_EQ(find_surface_extend_function(sl), &fake_surface_extender);
    }
    // The entry made at load was hidden by the two test entries, not replaced, so it must
    // reappear. A leftover test entry would also disturb the tests that run afterwards in the same
    // process.
    EXPECT_EQ(find_surface_extend_function(sl), &spline_extender);
}

TEST_F(ExtendRegistryTest, EntriesUnlinkInAnyOrderAndLeaveOtherKeysAlone) {
    // A newly assigned number belongs to no existing kind, so whatever is found under it was
    // registered by this test.
    int const key = assign_subtype_number();
    held<keyed_spl_sur> def(new keyed_spl_sur(key));
    held<exact_spl_sur> exact(new exact_spl_sur(paraboloid_bs3()));
    EXPECT_EQ(find_splsur_extend_function(*def), nullptr);
    // Held by pointer because local objects are destroyed in reverse order of construction, which
    // would only ever remove the newest entry first.
    auto a = std::make_unique<splsur_extend_calculator>(key, fake_splsur_extender);
    // The real extender serves here just as an address different from the fake one; it is not
    // called.
    auto b = std::make_unique<splsur_extend_calculator>(key, exact_spl_sur_extender);
    EXPECT_EQ(find_splsur_extend_function(*def), &exact_spl_sur_extender);
    a.reset();  // the older one goes first
    // Removing a takes out an entry that is not the first match for its key. The newer one must
    // stay linked and still be found.
    EXPECT_EQ(find_splsur_extend_function(*def), &exact_spl_sur_extender);
    b.reset();
    EXPECT_EQ(find_splsur_extend_function(*def), nullptr);
    // The entry b held this same function under another key. Removing b must take out that one
    // entry, not others that share its function.
    EXPECT_EQ(find_splsur_extend_function(*exact), &exact_spl_sur_extender);

    // The same for the two curve registries, whose keys may have nothing else registered.
    int const ckey = assign_subtype_number();
    held<keyed_int_cur> ic(new keyed_int_cur(ckey));
    {
        intcur_extend_calculator e(ckey, fake_intcur_extender);
        EXPECT_EQ(find_intcur_extend_function(*ic), &fake_intcur_extender);
    }
    EXPECT_EQ(find_intcur_extend_function(*ic), nullptr);
    straight st(position(0, 0, 0), unit_vector(1, 0, 0));
    {
        // Straights have no entry from load, so this one is the only match, and the lookup after
        // the block has to fall back to null.
        curve_extend_calculator e(st.type(), fake_curve_extender);
        EXPECT_EQ(find_curve_extend_function(st), &fake_curve_extender);
    }
    EXPECT_EQ(find_curve_extend_function(st), nullptr);
}

// ---- null objects and records

TEST_F(ExtendRegistryTest, NullObjectsFindNothingAndExtendToNothing) {
    EXPECT_EQ(find_surface_extend_function(NULL_REF), nullptr);
    EXPECT_EQ(find_splsur_extend_function(NULL_REF), nullptr);
    EXPECT_EQ(find_intcur_extend_function(NULL_REF), nullptr);
    EXPECT_EQ(find_curve_extend_function(NULL_REF), nullptr);
    par_box const want(interval(0, 1), interval(0, 1));
    // Both records start at 7, so the 1s checked below must have been written by the call even
    // though there was no object to extend.
    extension_info u = unwritten(), v = unwritten();
    par_box got = extend_surface(NULL_REF, want, 0, u, v);
    EXPECT_TRUE(got.u_range().empty());
    EXPECT_EQ(u.start_status(), 1);
    EXPECT_EQ(v.end_status(), 1);
    // Filled with 7 again before the next call; otherwise the 1s left by the previous one would
    // pass the checks.
    u = unwritten();
    v = unwritten();
    got = extend_spl_sur(NULL_REF, want, 0, u, v);
    EXPECT_TRUE(got.v_range().empty());
    EXPECT_EQ(u.end_status(), 1);
    EXPECT_EQ(v.start_status(), 1);
    u = unwritten();
    EXPECT_TRUE(extend_int_cur(NULL_REF, interval(0, 1), 0, u).empty());
    EXPECT_EQ(u.start_status(), 1);
    u = unwritten();
    EXPECT_TRUE(extend_curve(NULL_REF, interval(0, 1), 0, u).empty());
    EXPECT_EQ(u.end_status(), 1);
}

TEST_F(ExtendRegistryTest, TheRecordStartsWithDefinedStatuses) {
    extension_info e;
    EXPECT_EQ(e.start_status(), 0);
    EXPECT_EQ(e.end_status(), 0);
    // Starts at -1 so that a count of 0 shows the call really wrote it.
    int n = -1;
    e.discontinuities().discontinuities(n, 2);
    EXPECT_EQ(n, 0);
    e.set_start_status(1);
    // The copies need something beyond the statuses to carry, here a discontinuity of order 2 at
    // 0.5.
    e.discontinuities().add_discontinuity(0.5, 2);
    extension_info copy(e);
    extension_info assigned;
    // Assigned after default construction, so this goes through the assignment operator, while
    // copy above goes through the copy constructor. Both must carry the statuses and the
    // discontinuities.
    assigned = e;
    for (extension_info const *c : {&copy, &assigned}) {
        EXPECT_EQ(c->start_status(), 1);
        EXPECT_EQ(c->end_status(), 0);
        EXPECT_EQ(c->discontinuities().discontinuous_at(0.5), 2);
    }
}

// ---- entry points

TEST_F(ExtendRegistryTest, AnalyticSurfacesLoseTheirSubsetAndReportOneEverywhere) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere sp(position(1, 2, 3), 2.0);
    torus to(position(0, 0, 0), unit_vector(0, 0, 1), 3.0, 1.0);
    cone co(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0, 0.5, sqrt(0.75));
    surface *kinds[] = {&pl, &sp, &to, &co};
    for (surface *s : kinds) {
        // The expected range is taken from an unlimited copy made before the subset is set, so the
        // check holds for bounded and unbounded parameter ranges alike.
        std::unique_ptr<surface> whole(s->make_copy());
        whole->unlimit();
        s->limit(par_box(interval(0.1, 0.2), interval(0.1, 0.2)));
        // Without a subset in place beforehand, the check that it is gone would prove nothing.
        ASSERT_TRUE(s->subsetted()) << s->type();
        extension_info u = unwritten(), v = unwritten();
        // The request has no influence on the result: the surface goes back to its whole natural
        // range, and the statuses are 1 even for the plane, whose range contains the request.
        par_box got = extend_surface(*s, par_box(interval(-50, 50), interval(-50, 50)), 0, u, v);
        EXPECT_FALSE(s->subsetted()) << s->type();
        EXPECT_TRUE(same_box(got, whole->param_range())) << s->type();
        EXPECT_EQ(u.start_status(), 1);
        EXPECT_EQ(u.end_status(), 1);
        EXPECT_EQ(v.start_status(), 1);
        EXPECT_EQ(v.end_status(), 1);
    }
}

TEST_F(ExtendRegistryTest, ASplineThatCoversTheRequestIsOnlyUnlimited) {
    spline a(paraboloid_bs3());
    spline b(a);  // shares the definition
    a.limit(par_box(interval(0.2, 0.8), interval(0.2, 0.8)));
    spl_sur const *def = a.get_spl_sur();
    // Kept to compare the handle afterwards: an approximation that was rebuilt would show up as a
    // different one.
    bs3_surface approx = def->sur();
    extension_info u = unwritten(), v = unwritten();
    // The request lies within the definition's [0, 1]² but reaches outside a's subset [0.2, 0.8]².
    // Dropping the subset is enough, and the result is the definition's full range, not the
    // requested box.
    par_box got = extend_surface(a, par_box(interval(0.1, 0.9), interval(0.0, 1.0)), 0, u, v);
    EXPECT_TRUE(same_box(got, par_box(interval(0, 1), interval(0, 1))));
    EXPECT_FALSE(a.subsetted());
    EXPECT_EQ(a.get_spl_sur(), def);
    EXPECT_EQ(b.get_spl_sur(), def);
    // Still shared by a and b. A definition needs its own copy only when it is about to be
    // changed, and here it is not.
    EXPECT_TRUE(def->mult());
    EXPECT_EQ(def->sur(), approx);
    EXPECT_EQ(u.start_status(), 0);
    EXPECT_EQ(u.end_status(), 0);
    EXPECT_EQ(v.start_status(), 0);
    EXPECT_EQ(v.end_status(), 0);
}

// The unit cylinder about z as a closed rational spline in u (nine points), linear in v.
bs3_surface closed_cylinder_bs3() {
    // The weight of the middle control point of a quarter arc is cos 45°. Halfway along the first
    // quarter, x = (0.25 + 0.5w) / (0.5 + 0.5w) = 0.6036 / 0.8536 = 0.7071, and y is the same,
    // which lies on the unit circle.
    double const w = sqrt(0.5);
    // Points on the circle alternate with corners of the surrounding square. The last point
    // repeats the first, which closes the curve.
    double const xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    double const wt[9] = {1, w, 1, w, 1, w, 1, w, 1};
    position pts[18];
    double weights[18];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j) {
            // The v index runs fastest: the two points of column i are at 2i and 2i + 1, with z
            // equal to j. Weights use the same layout.
            pts[i * 2 + j] = position(xy[i][0], xy[i][1], j);
            weights[i * 2 + j] = wt[i];
        }
    double const h = 3.1415926535898 / 2;
    // Twelve knots are nine points plus degree 2 plus one. Triple end knots make the spline start
    // and end on its outer control points, and double inner knots separate the quarter arcs, so u
    // runs from 0 to 4h, one full turn.
    double const ku[12] = {0, 0, 0, h, h, 2 * h, 2 * h, 3 * h, 3 * h, 4 * h, 4 * h, 4 * h};
    double const kv[4] = {0, 0, 1, 1};
    // The first five arguments describe u (degree 2, rational, closed, no pole, nine points) and
    // the next five v (degree 1, not rational, open, no pole, two points).
    return bs3_surface_from_ctrlpts(2, 1, 1, 0, 9, 1, 0, 0, 0, 2, pts, weights, 1e-9, 12, ku, 4, kv, 1e-10);
}

TEST_F(ExtendRegistryTest, AClosedDirectionIsNotExtendedAndReportsOne) {
    struct row {
        char const *what;
        interval v;       // requested v
        double v_end;     // expected v end afterwards
        int v_status;
    } const rows[] = {
        {"only u asked", interval(0.0, 1.0), 1.0, 0},
        {"v asked too", interval(0.0, 1.5), 1.5, 0},
    };
    for (row const &r : rows) {
        spline s(closed_cylinder_bs3());
        // The rows rely on the spline seeing itself as closed in u; if it did not, u would be
        // extended like any open direction.
        ASSERT_TRUE(s.closed_u()) << r.what;
        interval const u0 = s.param_range_u();
        extension_info u = unwritten(), v = unwritten();
        // The u request [-1, 8] passes both ends of [0, 6.283]. Neither end moves, yet v is still
        // handled by itself: in the second row it grows from 1 to 1.5 and reports 0.
        par_box got = extend_surface(s, par_box(interval(-1.0, 8.0), r.v), 0, u, v);
        EXPECT_TRUE(same_interval(got.u_range(), u0)) << r.what;
        EXPECT_NEAR(got.v_range().end_pt(), r.v_end, 1e-12) << r.what;
        EXPECT_EQ(u.start_status(), 1) << r.what;
        EXPECT_EQ(u.end_status(), 1) << r.what;
        EXPECT_EQ(v.start_status(), 0) << r.what;
        EXPECT_EQ(v.end_status(), r.v_status) << r.what;
        // Still the cylinder: a point of the new strip and one inside.
        for (double vv : {0.5, r.v_end}) {
            // The radius must be 1 at any u, so the check needs no link between u and the angle. z
            // equals v because the control points sit at heights 0 and 1 over v in [0, 1].
            position P = s.eval_position(par_pos(1.0, vv));
            EXPECT_NEAR(sqrt(P.x() * P.x() + P.y() * P.y()), 1.0, 1e-9) << r.what;
            EXPECT_NEAR(P.z(), vv, 1e-9) << r.what;
        }
    }
}

TEST_F(ExtendRegistryTest, ExtensionMakesTheDefinitionSingleOwnedFirst) {
    spline a(paraboloid_bs3());
    spline b(a);
    // Asked before, so that the spline holds its discontinuities for the unbounded subset.
    EXPECT_EQ(a.discontinuous_at_u(0.0), 0);
    extension_info u, v;
    par_box got = extend_surface(a, par_box(interval(-0.5, 1.5), interval(0.0, 1.0)), 0, u, v);
    // The extension changes the definition in place, so a must first get a copy of its own. If it
    // kept the shared one, b would grow along with it.
    EXPECT_NE(a.get_spl_sur(), b.get_spl_sur());
    EXPECT_FALSE(a.get_spl_sur()->mult());
    EXPECT_FALSE(b.get_spl_sur()->mult());
    EXPECT_TRUE(same_box(got, par_box(interval(-0.5, 1.5), interval(0, 1))));
    EXPECT_TRUE(same_box(b.param_range(), par_box(interval(0, 1), interval(0, 1))));
    EXPECT_TRUE(same_box(a.param_range(), got));
    EXPECT_EQ(u.start_status(), 0);
    EXPECT_EQ(u.end_status(), 0);
    // The two outer values are the new ends and 0.3 lies in the old range, so both the added
    // strips and the untouched middle are compared with the exact paraboloid.
    for (double uu : {-0.5, 0.3, 1.5}) {
        position P = a.eval_position(par_pos(uu, 0.25));
        position Q = paraboloid_point(uu, 0.25);
        EXPECT_NEAR((P - Q).len(), 0.0, 1e-12) << uu;
    }
    // The spline sees the new joins among its discontinuities.
    EXPECT_EQ(a.discontinuous_at_u(0.0), 2);
    // The same question gave 0 before the extension, so an answer kept from then would fail here.
    // The old ends 0 and 1 are now inner joins, recorded with order 2.
    EXPECT_EQ(a.discontinuous_at_u(1.0), 2);
    EXPECT_EQ(b.discontinuous_at_u(0.0), 0);
}

// Degree 1 with clamped knots, so x equals the parameter on [0, 1]. That is the range the tests
// expect a definition without an extender to keep.
bs3_curve unit_line_bs3() {
    position pts[2] = {position(0, 0, 0), position(1, 0, 0)};
    double const knots[4] = {0, 0, 1, 1};
    return bs3_curve_from_ctrlpts(1, 0, 0, 0, 2, pts, nullptr, 1e-9, 4, knots, 1e-10);
}

TEST_F(ExtendRegistryTest, ACurveDefinitionWithoutExtenderKeepsItsRangeAndEmptiesTheRecord) {
    held<keyed_int_cur> def(new keyed_int_cur(assign_subtype_number(), unit_line_bs3()));
    extension_info e = unwritten();
    // Entries of two different orders are put in beforehand, so the loop below can tell a record
    // that was emptied from one that was merely left alone.
    e.discontinuities().add_discontinuity(0.5, 2);
    e.discontinuities().add_discontinuity(0.25, 1);
    interval got = extend_int_cur(*def, interval(-1, 2), 0, e);
    EXPECT_TRUE(same_interval(got, def->param_range()));
    EXPECT_TRUE(same_interval(got, interval(0, 1)));
    EXPECT_EQ(e.start_status(), 1);
    EXPECT_EQ(e.end_status(), 1);
    for (int order = 1; order <= 3; ++order) {
        int n = -1;
        e.discontinuities().discontinuities(n, order);
        EXPECT_EQ(n, 0) << order;
    }
}

TEST_F(ExtendRegistryTest, CurvesWithoutExtenderAreUnlimited) {
    straight st(position(0, 0, 0), unit_vector(1, 0, 0));
    ellipse el(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
    curve *kinds[] = {&st, &el};
    for (curve *c : kinds) {
        // Made before the limit, as with the surfaces above, to supply the natural range that
        // should come back whatever the request is.
        std::unique_ptr<curve> whole(c->make_copy());
        whole->unlimit();
        c->limit(interval(0.1, 0.2));
        extension_info e = unwritten();
        interval got = extend_curve(*c, interval(-5, 5), 1, e);
        EXPECT_FALSE(c->subsetted()) << c->type();
        EXPECT_TRUE(same_interval(got, whole->param_range())) << c->type();
        EXPECT_EQ(e.start_status(), 1);
        EXPECT_EQ(e.end_status(), 1);
    }
}

TEST_F(ExtendRegistryTest, TheNullRecordIsAcceptedEverywhere) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    pl.limit(par_box(interval(0, 1), interval(0, 1)));
    extend_surface(pl, par_box(interval(-2, 2), interval(-2, 2)), 0, NULL_REF, NULL_REF);
    EXPECT_FALSE(pl.subsetted());

    spline s(paraboloid_bs3());
    // Flag and records are left out, so their defaults are used. v is asked to grow at both ends,
    // which takes this call through a real extension and not just the removal of a subset.
    par_box got = extend_surface(s, par_box(interval(0, 1), interval(-1, 2)));
    EXPECT_TRUE(same_box(got, par_box(interval(0, 1), interval(-1, 2))));
    // v = 2 is the far end of the new strip, where an error in the continuation would be largest.
    EXPECT_NEAR((s.eval_position(par_pos(0.5, 2.0)) - paraboloid_point(0.5, 2.0)).len(), 0.0, 1e-12);

    held<exact_spl_sur> ex(new exact_spl_sur(paraboloid_bs3()));
    // Called on the definition itself, with no spline around it. u grows only below, from 0 to -1,
    // and its upper end stays at 1.
    got = extend_spl_sur(*ex, par_box(interval(-1, 1), interval(0, 1)), 0, NULL_REF, NULL_REF);
    EXPECT_TRUE(same_box(got, par_box(interval(-1, 1), interval(0, 1))));

    held<keyed_int_cur> ic(new keyed_int_cur(assign_subtype_number(), unit_line_bs3()));
    EXPECT_TRUE(same_interval(extend_int_cur(*ic, interval(-1, 2)), interval(0, 1)));

    straight st(position(0, 0, 0), unit_vector(1, 0, 0));
    st.limit(interval(0, 1));
    extend_curve(st, interval(-1, 2));
    EXPECT_FALSE(st.subsetted());
}

// ---- what passes through the entry points

int seen_flag = -1;
// Does the least a curve extender must do besides noting the flag: it writes the statuses, makes
// the curve cover the request and returns the range. Unlimiting is enough for a straight, whose
// natural range is unbounded.
interval flag_recording_extender(curve &cu, interval const &request, int flag, extension_info &ext) {
    seen_flag = flag;
    set_extension_statuses(ext, 0, 0);
    cu.unlimit();
    return request;
}

TEST_F(ExtendRegistryTest, TheFlagReachesNestedExtensionsUnchanged) {
    straight const a(position(0, 0, 0), unit_vector(1, 0, 0));
    straight const b(position(0, 0, 0), unit_vector(0, 1, 0));
    // Registered last for the straight's type, so the sum's curves are extended through it.
    curve_extend_calculator const recorder(a.type(), flag_recording_extender);
    // The 5 shows that the flag is handed on as it is and not reduced to 0 or 1 on the way.
    for (int flag : {0, 1, 5}) {
        // Cleared on each pass, so that a recorder that was not called cannot pass with an earlier
        // value.
        seen_flag = -1;
        // Made anew for each flag because extending changes the surface; one already grown to [-1,
        // 2] would cover the next request and need no extension.
        spline s(new sum_spl_sur(a, b, interval(0, 1), interval(0, 1)));
        extend_surface(s, par_box(interval(-1, 2), interval(0, 1)), flag);
        EXPECT_EQ(seen_flag, flag);
        // Shows that the surface was really extended with what the recorder returned, not only
        // that the recorder was called.
        EXPECT_NEAR(s.param_range().u_range().start_pt(), -1.0, 1e-12);
    }
}

int raising_error() { return DISASTER; }
par_box raising_splsur_extender(spl_sur &, par_box const &, int, extension_info &, extension_info &) {
    // sys_error leaves by raising the error, so the return after it is there only to give the
    // function a value.
    sys_error(raising_error());
    return par_box();
}

TEST_F(ExtendRegistryTest, AnErrorInsideAnExtenderPassesThroughUnchanged) {
    // Registered after the built-in entry for the same key, so it is found first. It goes out of
    // scope with the test, which brings the real extender back.
    splsur_extend_calculator const raiser(exact_spl_sur::id(), raising_splsur_extender);
    spline s(paraboloid_bs3());
    extension_info u, v;
    // The request passes both u ends of [0, 1], so the definition has to be extended and the
    // raising entry is reached. raised_by gives the number of the error that came out, which must
    // be the one raised inside.
    int const caught =
        raised_by([&] { extend_surface(s, par_box(interval(-1, 2), interval(0, 1)), 0, u, v); });
    EXPECT_EQ(caught, raising_error());
}

}  // namespace
