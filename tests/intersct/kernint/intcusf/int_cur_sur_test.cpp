// The curve-surface dispatch: registered intersectors' lists cleaned up once, a pair with no
// intersector giving none, and the intersector of undefined curves.

#include <math.h>

#include <vector>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/curve/undefc.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/intersct/crossings_fixture.h"

using IntCurSur = CrossingsTest;

// The caller owns the list that comes back, so the loop frees it record by record while gathering
// the parameters. Each point is also checked against its parameter.
TEST_F(IntCurSur, BoundsAndBoxSelectTheCrossings) {
    // The x axis through the sphere of radius 2 about the origin: crossings at x = -2 and 2.
    sphere sp(position(0, 0, 0), 2.0);
    // Rooted at the origin with a unit direction, the line has its parameter equal to x. The
    // bounds' end points and the expected points below rely on this.
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    struct Case {
        char const *what;
        double t0, t1;  // null: the end of the curve
        bool use_box;
        std::vector<double> want;
    } const cases[] = {
        {"both crossings", -5, 5, false, {-2, 2}},
        {"the bounds keep one", -1, 5, false, {2}},
        {"the box keeps one", -5, 5, true, {-2}},
        {"none between", -1, 1, false, {}},
    };
    // Spans x from -3 to 0, so of the crossings at -2 and 2 it holds only the first.
    box const left(position(-3, -1, -1), position(0, 1, 1));
    for (Case const &c : cases) {
        position a(c.t0, 0, 0), b(c.t1, 0, 0);
        curve_bounds bounds(&a, c.t0, &b, c.t1);
        curve_surf_int *r = int_cur_sur(line, sp, bounds, c.use_box ? left : NULL_REF);
        std::vector<double> got;
        while (r) {
            got.push_back(r->param);
            EXPECT_NEAR((r->point - position(r->param, 0, 0)).len(), 0.0, resabs) << c.what;
            // The link is read before the delete, as the record is gone afterwards.
            curve_surf_int *n = r->next;
            delete r;
            r = n;
        }
        // Stops the test on a wrong count, so the loop below cannot index past the end of the
        // expected values. The list is already freed by then.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.want[i], resabs) << c.what;
    }
}

namespace {

// An intersector that answers a fixed raw list (copies), untrimmed, as registered ones do.
std::vector<double> raw_params;
// Ignores the surface, bounds and box on purpose, so any trimming seen in the result was done by
// the dispatch.
curve_surf_int *raw_fn(curve const &cu, surface const &, curve_bounds &, box const &) {
    curve_surf_int *head = nullptr;
    // Runs from the last value to the first because each new record goes in front: for {-4, -1, 1,
    // 2, 6} the 6 is made first and -4 ends as the head. An empty vector gives a null list.
    for (size_t i = raw_params.size(); i-- > 0;)
        head = new curve_surf_int(head, cu.eval_position(raw_params[i]), raw_params[i], cur_surf_inside);
    return head;
}

// Only reads the list; the caller must still delete it. A null list gives an empty vector.
std::vector<double> params_of(curve_surf_int *r) {
    std::vector<double> got;
    for (; r; r = r->next)
        got.push_back(r->param);
    return got;
}

}  // namespace

TEST_F(IntCurSur, RegisteredListIsCleanedOnce) {
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    meshsurf mesh;
    // Nothing registered for a line and a mesh surface: an empty list.
    curve_bounds none(0, nullptr, 0.0, 0, nullptr, 0.0);
    // Must come before the intersector below is registered, since after that this pair has one.
    EXPECT_EQ(int_cur_sur(line, mesh, none), nullptr);
    EXPECT_EQ(int_cur_sur(NULL_REF, mesh, none), nullptr);
    // A registered intersector's records outside the bounds and the box are dropped.
    curve_surf_intersector const reg(1, 30, raw_fn);
    // The bounds from -2 to 5 drop -4 and 6, and the box, ending at x = 1.5, drops 2. That leaves
    // -1 and 1.
    raw_params = {-4, -1, 1, 2, 6};
    position a(-2, 0, 0), b(5, 0, 0);
    curve_bounds bounds(&a, -2.0, &b, 5.0);
    box const region(position(-1.5, -1, -1), position(1.5, 1, 1));
    curve_surf_int *r = int_cur_sur(line, mesh, bounds, region);
    EXPECT_EQ(params_of(r), (std::vector<double>{-1, 1}));
    delete_curve_surf_list(r);
}

// A record's parameter tells which end met the surface: 0 for the start, 1 for the end. Its
// relations follow the direction there: going along the plane's normal passes from inside to
// outside, going against it from outside to inside.
TEST_F(IntCurSur, UndefinedCurveMeetsOnlyAtItsEnds) {
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    sphere ball(position(0, 0, 0), 1.0);
    // Holds every end point used in the table, so here the box rejects none.
    box const big(position(-10, -10, -10), position(10, 10, 10));
    // Zero curvature at an end. On a tangential arrival at the plane it leaves nothing to tell the
    // sides apart, hence the unknown relations; the curvature (0, 0, 1) bends towards the normal
    // and gives an outside touch.
    vector const straight_on(0, 0, 0);
    struct Case {
        char const *what;
        surface const *sf;
        undefc cu;
        std::vector<std::pair<int, int>> rels;  // per record, start first
        std::vector<double> params;
    } const cases[] = {
        {"end arrives along the plane normal", &pl,
         undefc(position(0, 0, -1), unit_vector(0, 0, 1), straight_on, position(0, 0, 0), unit_vector(0, 0, 1),
                straight_on),
         {{cur_surf_inside, cur_surf_outside}},
         {1.0}},
        {"end arrives tangentially, curvature equal to the plane's", &pl,
         undefc(position(-1, 0, 1), unit_vector(1, 0, 0), straight_on, position(0, 0, 0), unit_vector(1, 0, 0),
                straight_on),
         {{cur_surf_unknown, cur_surf_unknown}},
         {1.0}},
        {"end touches from outside, curving away", &pl,
         undefc(position(-1, 0, 1), unit_vector(1, 0, 0), straight_on, position(0, 0, 0), unit_vector(1, 0, 0),
                vector(0, 0, 1)),
         {{cur_surf_out_tangent, cur_surf_out_tangent}},
         {1.0}},
        {"both ends on the plane, start first", &pl,
         undefc(position(1, 0, 0), unit_vector(0, 0, -1), straight_on, position(2, 0, 0), unit_vector(0, 0, 1),
                straight_on),
         {{cur_surf_outside, cur_surf_inside}, {cur_surf_inside, cur_surf_outside}},
         {0.0, 1.0}},
        {"leaving a sphere along its normal", &ball,
         undefc(position(0, 0, 1), unit_vector(0, 0, 1), straight_on, position(0, 0, 3), unit_vector(0, 0, 1),
                straight_on),
         {{cur_surf_inside, cur_surf_outside}},
         {0.0}},
        {"entering a sphere along its normal", &ball,
         undefc(position(0, 0, 3), unit_vector(0, 0, -1), straight_on, position(0, 0, 1), unit_vector(0, 0, -1),
                straight_on),
         {{cur_surf_outside, cur_surf_inside}},
         {1.0}},
        {"no end on the surface", &ball,
         undefc(position(0, 0, 3), unit_vector(0, 0, -1), straight_on, position(0, 0, 2), unit_vector(0, 0, -1),
                straight_on),
         {},
         {}},
    };
    for (Case const &c : cases) {
        curve_bounds bounds(c.cu, nullptr, nullptr);
        curve_surf_int *r = int_cur_sur(c.cu, *c.sf, bounds, big);
        // A wrong number of records fails here without ending the test, so the list is still
        // deleted below.
        EXPECT_EQ(params_of(r), c.params) << c.what;
        size_t i = 0;
        // Stops at the shorter of the two lists, so a surplus record cannot read past the expected
        // relations.
        for (curve_surf_int *q = r; q && i < c.rels.size(); q = q->next, ++i) {
            EXPECT_EQ(q->low_rel, c.rels[i].first) << c.what << " " << i;
            EXPECT_EQ(q->high_rel, c.rels[i].second) << c.what << " " << i;
        }
        delete_curve_surf_list(r);
    }
    // Outside the box an end does not count.
    undefc through(position(0, 0, -1), unit_vector(0, 0, 1), straight_on, position(0, 0, 0), unit_vector(0, 0, 1),
                   straight_on);
    curve_bounds bounds(through, nullptr, nullptr);
    // Same curve as the table's first case, whose end at the origin gave a record at 1; the far
    // box alone makes the result empty.
    EXPECT_EQ(int_cur_sur(through, pl, bounds, box(position(5, 5, 5), position(6, 6, 6))), nullptr);
}
