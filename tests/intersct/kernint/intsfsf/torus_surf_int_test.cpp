// The torus section workers: generator cuts, parameters and ranges, insertion, the span tests
// of the expansion and its caps, the directions of a given curvature and at an apex.

#include <math.h>

#include <string>
#include <vector>

#include "intersct/kernint/intsfsf/torus_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using TorusLists = CrossingsTest;

unit_vector const xax(1, 0, 0), yax(0, 1, 0), zax(0, 0, 1);
double const pi = 3.14159265358979323846;

torus const doughnut(position(0, 0, 0), zax, 3.0, 1.0);
torus const apple(position(0, 0, 0), zax, 0.5, 1.0);

// The point of the doughnut at major parameter phi in the xz half-plane (x > 0).
position at_phi(double phi) { return position(3.0 + cos(phi), 0.0, -sin(phi)); }

int nodes(cone_surf_int const *head) {
    int n = 0;
    cone_surf_int const *p = head;
    do {
        ++n;
        p = p->next;
    } while (p && p != head);
    return n;
}

// The expansion's trace, the lists left to the caller.
std::string expand_traced(torus const &W, surface const &other, vector const &v, int family, cone_surf_int *l1,
                          cone_surf_int *l2, int up1, int up2, int *raised = nullptr) {
    captured_text out;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(out.fp());
    intsfsf_module().level = DEBUG_DETAILS;
    int const err = raised_by([&] { expand_torus_int_lists(W, other, v, family, l1, l2, up1, up2); });
    intsfsf_module().level = DEBUG_OFF;
    set_debug_file_ptr(was);
    if (raised)
        *raised = err;
    return out.text();
}

// The first value printed after a text.
double value_after(std::string const &text, std::string const &what) {
    size_t const at = text.find(what);
    return at == std::string::npos ? 1e37 : atof(text.c_str() + at + what.size());
}

// A plane whose normal points the wrong way: every tangent it gives runs against the chord,
// so no span ever passes.
class contrary_plane : public plane {
public:
    using plane::plane;
    unit_vector point_normal(position const &, par_pos const & = NULL_REF) const override { return -normal; }
};

// A closed one-node list is a full loop, split half a period on.
TEST_F(TorusLists, OneNodeLoopSplitsAtHalfAPeriod) {
    plane const pl(position(0, 0, 0), normalise(vector(0.3, 0, 1)));
    cone_surf_int *l1 = nullptr, *l2 = nullptr;
    int up1 = 0, up2 = 0;
    start_torus_int_lists(doughnut, pl, xax, torus_major_family, l1, l2, up1, up2);
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l1->next, l1);
    EXPECT_EQ(up2, !up1);
    std::string const text = expand_traced(doughnut, pl, xax, torus_major_family, l1, l2, up1, up2);
    size_t const first = text.find("Test span from ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.compare(text.find('\n', first) + 1, 11, "\tfull loop\n"), 0);
    double const from = value_after(text, "Test span from ");
    double const split = value_after(text, "\t\tsplit at ");
    EXPECT_NEAR(fabs(split - from), pi, 1e-9);
    delete_int_lists(l1);
    delete_int_lists(l2);
}

// Two nodes closer than resabs are a closed curve, whatever follows; a span from an "out" node
// is never tested.
TEST_F(TorusLists, ClosedCurveAndOutSpans) {
    plane const pl(position(2, 0, 0), xax);
    unit_vector const t1 = normalise(vector(0, 1, 1)), t2 = normalise(vector(0, 1, -1));
    cone_surf_int *l = new cone_surf_int(nullptr, position(2, 0, 0), &t1);
    l->next = new cone_surf_int(nullptr, position(2, 0, 0.5 * resabs), &t2);
    std::string const text = expand_traced(doughnut, pl, xax, torus_major_family, l, nullptr, 1, 0);
    EXPECT_NE(text.find("Test span from "), std::string::npos);
    EXPECT_EQ(text.compare(text.find('\n', text.find("Test span from ")) + 1, 14, "\tclosed curve\n"), 0);
    delete_int_lists(l);
    cone_surf_int *out = new cone_surf_int(nullptr, at_phi(0.0), &t1);
    out->next = new cone_surf_int(nullptr, at_phi(2.0), &t2);
    out->span = 2;
    std::string const none = expand_traced(doughnut, pl, xax, torus_major_family, out, nullptr, 1, 0);
    EXPECT_EQ(none.find("Test span from "), std::string::npos);
    EXPECT_EQ(nodes(out), 2);
    delete_int_lists(out);
}

// Parallel tangents fail the nearest approach and split at the middle; where the generator
// at the split meets nothing the span stays.
TEST_F(TorusLists, ParallelTangentsSplitAtTheMiddle) {
    plane const far(position(0, 0, 5), zax);
    position const A = at_phi(0.2), B = at_phi(0.4);
    unit_vector const c = normalise(B - A);
    cone_surf_int *l = new cone_surf_int(nullptr, A, &c);
    l->next = new cone_surf_int(nullptr, B, &c);
    std::string const text = expand_traced(doughnut, far, xax, torus_major_family, l, nullptr, 1, 0);
    EXPECT_NE(text.find("\tbad nearest approach\n"), std::string::npos);
    EXPECT_NEAR(value_after(text, "\t\tsplit at "), 0.3, 1e-9);
    EXPECT_EQ(nodes(l), 2);
    delete_int_lists(l);
}

// The node meant for an absent other list is dropped; each split gives the walked list one.
TEST_F(TorusLists, NodeForAnAbsentListDropped) {
    plane const pl(position(0.5, 0, 0), xax);
    cone_surf_int *l1 = nullptr, *l2 = nullptr;
    int up1 = 0, up2 = 0;
    start_torus_int_lists(doughnut, pl, xax, torus_major_family, l1, l2, up1, up2);
    ASSERT_NE(l2, nullptr);
    delete_int_lists(l2);
    expand_torus_int_lists(doughnut, pl, xax, torus_major_family, l1, nullptr, up1, 0);
    EXPECT_GT(nodes(l1), 4);
    double const side = l1->point.y();
    for (cone_surf_int const *p = l1->next; p != l1; p = p->next) {
        EXPECT_NEAR(p->point.x(), 0.5, 1e-9);
        EXPECT_GT(p->point.y() * side, 0.0);
    }
    delete_int_lists(l1);
}

// A node beyond the other list's range after whole periods is dropped.
TEST_F(TorusLists, NodeBeyondTheOtherRangeDropped) {
    plane const pl(position(3.5, 0, 0), xax);
    cone_surf_int *l1 = nullptr, *l2 = nullptr;
    int up1 = 0, up2 = 0;
    start_torus_int_lists(doughnut, pl, yax, torus_major_family, l1, l2, up1, up2);
    ASSERT_NE(l2, nullptr);
    // List 2 opened into a short arc: its nodes cover a small range only.
    cone_surf_int *g = intersect_torus_generator(doughnut, torus_major_family, yax, 0.1, pl);
    ASSERT_NE(g, nullptr);
    cone_surf_int *mine = torus_node_sense(doughnut, torus_major_family, g->point, g->tangent) == (up2 != 0)
                              ? g
                              : g->next;
    cone_surf_int *rest = mine == g ? g->next : g;
    mine->next = nullptr;
    rest->next = nullptr;
    delete_int_lists(rest);
    l2->next = mine;
    interval r2;
    torus_list_params(doughnut, nullptr, nullptr, l2, up1, up2, nullptr, &r2);
    EXPECT_LT(r2.length(), 0.5);
    expand_torus_int_lists(doughnut, pl, yax, torus_major_family, l1, l2, up1, up2);
    // Only splits within list 2's short range could have reached it.
    int inside = 0;
    for (cone_surf_int const *p = l2; p; p = p->next)
        ++inside;
    EXPECT_LE(inside, 2 + 4);
    delete_int_lists(l1);
    delete_int_lists(l2);
}

// A major generator of radius resabs or less yields nothing; touching points no node.
TEST_F(TorusLists, GeneratorsThatGiveNoNodes) {
    plane const through(position(0, 0, 0), xax);
    double const phi = acos(-0.5 + 0.5 * resabs);
    EXPECT_EQ(intersect_torus_generator(apple, torus_major_family, xax, phi, through), nullptr);
    cone_surf_int *near = intersect_torus_generator(apple, torus_major_family, yax, 0.0, through);
    EXPECT_NE(near, nullptr);
    delete_int_lists(near);
    EXPECT_EQ(intersect_torus_generator(doughnut, torus_minor_family, xax, 0.0, plane(position(4, 0, 0), xax)),
              nullptr);
    cone_surf_int *two =
        intersect_torus_generator(doughnut, torus_minor_family, xax, 0.0, plane(position(3.5, 0, 0), xax));
    ASSERT_NE(two, nullptr);
    ASSERT_NE(two->next, nullptr);
    EXPECT_EQ(two->next->next, nullptr);
    delete_int_lists(two);
    // On an apple only the arc between the apexes is searched: a plane square to the axis
    // meets it once.
    cone_surf_int *one =
        intersect_torus_generator(apple, torus_minor_family, xax, 0.0, plane(position(0, 0, 0.3), zax));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->next, nullptr);
    EXPECT_GT(one->point.x(), 0.0);
    delete_int_lists(one);
}

// The directions of a given normal curvature, against Euler's formula from the principal
// curvatures.
TEST_F(TorusLists, CurvatureDirections) {
    position const P(4, 0, 0);
    unit_vector d1, d2;
    double k1, k2;
    doughnut.point_prin_curv(P, d1, k1, d2, k2);
    double const lo = fmin(k1, k2), hi = fmax(k1, k2);
    unit_vector u1, u2;
    double const k = 0.5 * (lo + hi);
    ASSERT_EQ(Get_torus_curv_directions(P, doughnut, k, u1, u2), 2);
    for (unit_vector const *u : {&u1, &u2}) {
        double const c1 = *u % d1, c2 = *u % d2;
        EXPECT_NEAR(k1 * c1 * c1 + k2 * c2 * c2, k, 1e-9);
        EXPECT_NEAR(*u % doughnut.point_normal(P), 0.0, 1e-12);
    }
    // Symmetric: they agree along the axis direction and are opposite across it.
    EXPECT_NEAR(u1 % zax, -(u2 % zax), 1e-12);
    EXPECT_NEAR(u1 % yax, u2 % yax, 1e-12);
    unit_vector one;
    ASSERT_EQ(Get_torus_curv_directions(P, doughnut, hi, one, u2), 1);
    double const c1 = one % d1, c2 = one % d2;
    EXPECT_NEAR(k1 * c1 * c1 + k2 * c2 * c2, hi, 1e-9);
    EXPECT_EQ(Get_torus_curv_directions(P, doughnut, hi + 1.0, u1, u2), 0);
    EXPECT_EQ(Get_torus_curv_directions(P, doughnut, lo - 1.0, u1, u2), 0);
}

TEST_F(TorusLists, MissingListRange) {
    interval r1(0.0, 1.0), r2(0.0, 1.0);
    torus_list_params(doughnut, nullptr, nullptr, nullptr, 1, 0, &r1, &r2);
    EXPECT_EQ(r1.start_pt(), -3.1415926535898);
    EXPECT_EQ(r1.end_pt(), 3.1415926535898);
    EXPECT_EQ(r2.start_pt(), -3.1415926535898);
    EXPECT_EQ(r2.end_pt(), 3.1415926535898);
}

// A split generator that meets the other surface only for the other list: NO_GEN_INT, the
// lists still the caller's.
TEST_F(TorusLists, MissingNodeRaises) {
    plane const pl(position(0, 0, 0.3), zax);
    cone_surf_int *a = intersect_torus_generator(apple, torus_minor_family, xax, 0.0, pl);
    cone_surf_int *b = intersect_torus_generator(apple, torus_minor_family, xax, 2.0, pl);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->next = b;
    int const sense = torus_node_sense(apple, torus_minor_family, a->point, a->tangent);
    int err = 0;
    expand_traced(apple, pl, xax, torus_minor_family, a, nullptr, !sense, sense, &err);
    EXPECT_EQ(err, NO_GEN_INT);
    delete_int_lists(a);
}

// A span that never passes its tests is split at most torus_max_splits times in one list.
TEST_F(TorusLists, ResplittingIsCapped) {
    contrary_plane const pl(position(3.5, 0, 0), xax);
    auto on_section = [](double phi) {
        double const rho = 3.0 + cos(phi);
        return position(3.5, sqrt(rho * rho - 12.25), -sin(phi));
    };
    position const A = on_section(0.2), B = on_section(0.6);
    unit_vector const tA = point_int_tan(A, doughnut, pl), tB = point_int_tan(B, doughnut, pl);
    cone_surf_int *l = new cone_surf_int(nullptr, A, &tA);
    l->next = new cone_surf_int(nullptr, B, &tB);
    int const up = 1;  // from 0.2 to 0.6
    int err = -1;
    std::string const text = expand_traced(doughnut, pl, yax, torus_major_family, l, nullptr, up, !up, &err);
    EXPECT_NE(text.find("\textends beyond end of chord\n"), std::string::npos);
    EXPECT_EQ(err, 0);
    EXPECT_LE(nodes(l), 2 + torus_max_splits);
    EXPECT_GT(nodes(l), 2);
    delete_int_lists(l);
}

TEST_F(TorusLists, InsertByParameter) {
    auto node = [](double t) {
        cone_surf_int *n = new cone_surf_int(nullptr, position(t, 0, 0), nullptr);
        n->param = t;
        return n;
    };
    cone_surf_int *head = nullptr;
    insert_by_torus_param(node(1.0), 1e-3, head, 1);
    insert_by_torus_param(node(3.0), 1e-3, head, 1);
    insert_by_torus_param(node(2.0), 1e-3, head, 1);
    insert_by_torus_param(node(0.5), 1e-3, head, 1);
    cone_surf_int *m = node(2.0005);
    m->mark = 2;
    cone_surf_int *stands = insert_by_torus_param(m, 1e-3, head, 1);
    EXPECT_EQ(stands->param, 2.0);
    EXPECT_EQ(stands->mark, 2);
    std::vector<double> got;
    for (cone_surf_int *p = head; p; p = p->next)
        got.push_back(p->param);
    EXPECT_EQ(got, (std::vector<double>{0.5, 1.0, 2.0, 3.0}));
    delete_int_lists(head);
}

TEST_F(TorusLists, TangentLinesApproach) {
    position X1, X2;
    EXPECT_EQ(tangent_lines_approach(position(0, 0, 0), vector(1, 1, 0), position(2, 0, 0), vector(1, -1, 0), X1, X2),
              1);
    EXPECT_NEAR((X1 - position(1, 1, 0)).len(), 0.0, 1e-12);
    EXPECT_NEAR((X2 - position(1, 1, 0)).len(), 0.0, 1e-12);
    EXPECT_EQ(tangent_lines_approach(position(0, 0, 0), vector(-1, 1, 0), position(2, 0, 0), vector(1, 1, 0), X1, X2),
              0);
    EXPECT_EQ(tangent_lines_approach(position(0, 0, 0), vector(1, 0, 0), position(2, 0, 0), vector(1, 0, 0), X1, X2),
              0);
}

// At an apple's apex a plane through the axis leaves and arrives along the tangent cone.
TEST_F(TorusLists, ApexDirections) {
    position const apex(0, 0, apple.apex_dist());
    unit_vector leave, arrive;
    ASSERT_EQ(torus_apex_directions(apple, apex, yax, leave, arrive), 2);
    // The tube circle through the apex is square there to the radius from its centre.
    double const slope = apple.major_radius / apple.apex_dist();
    for (unit_vector const *d : {&leave, &arrive}) {
        EXPECT_NEAR(*d % yax, 0.0, 1e-9);
        EXPECT_NEAR(fabs(d->z()) / fabs(d->x()), slope, 1e-6);
    }
    // The apex lies at the bottom of the apple's dimple: up one generator, back down the other.
    EXPECT_GT(leave.z(), 0.0);
    EXPECT_LT(arrive.z(), 0.0);
    EXPECT_GT(leave.x() * arrive.x(), 0.0);
}

}  // namespace
