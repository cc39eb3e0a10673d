// Convex parameter polygons and their vertex lists: cuts (shared crossing points, cuts
// through vertices, misses), the best cut, the axis-parallel cut point, exterior tests,
// longest edges, alignment and the point cache of svec_list.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/polygon.h"
#include "kernel/bounded/svec.h"
#include "kernel/bounded/svec_list.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace {

class ParPolygonTest : public surface_test::SurfaceTest {
protected:
    plane pl{position(0, 0, 0), z_axis};
    std::unique_ptr<BOUNDED_SURFACE> bsf;
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        bsf.reset(BSF_make_bounded_surface(&pl, par_box(interval(-10, 10), interval(-10, 10))));
    }
    void TearDown() override {
        bsf.reset();
        surface_test::SurfaceTest::TearDown();
    }
    // A polygon on the given corners, in order.
    CONVEX_POLYGON *polygon(std::vector<par_pos> const &pts) {
        svec_list *head = nullptr;
        for (size_t i = pts.size(); i-- > 0;)
            head = new svec_list(pts[i], bsf.get(), head);
        return new CONVEX_POLYGON(head);
    }
};

std::vector<par_pos> corners(VBL_POLYGON const &p) {
    std::vector<par_pos> out;
    for (svec_list *v = p.vertex_list(); v; v = v->next())
        out.push_back(v->uv());
    return out;
}

// Signed area (positive anticlockwise).
double area(VBL_POLYGON const &p) {
    std::vector<par_pos> c = corners(p);
    double a = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        par_pos const &p0 = c[i], &p1 = c[(i + 1) % c.size()];
        a += p0.u * p1.v - p1.u * p0.v;
    }
    return 0.5 * a;
}

bool has_corner(VBL_POLYGON const &p, par_pos const &q) {
    for (par_pos const &c : corners(p))
        if (fabs(c.u - q.u) < 1e-12 && fabs(c.v - q.v) < 1e-12)
            return true;
    return false;
}

SVEC *point_at(VBL_POLYGON const &p, par_pos const &q) {
    for (svec_list *v = p.vertex_list(); v; v = v->next())
        if (fabs(v->uv().u - q.u) < 1e-12 && fabs(v->uv().v - q.v) < 1e-12)
            return v->svec();
    return nullptr;
}

}  // namespace

// split_u at 0.5 of the unit square: [0, 0.5] kept, [0.5, 1] returned, sharing the new points.
TEST_F(ParPolygonTest, SplitUOfTheUnitSquare) {
    CONVEX_POLYGON sq(par_box(interval(0, 1), interval(0, 1)), *bsf);
    EXPECT_EQ(sq.n(), 4);
    EXPECT_NEAR(area(sq), 1.0, 1e-12);
    std::unique_ptr<CONVEX_POLYGON> right(sq.split_u(0.5));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(sq.n(), 4);
    EXPECT_EQ(right->n(), 4);
    EXPECT_NEAR(area(sq), 0.5, 1e-12);
    EXPECT_NEAR(area(*right), 0.5, 1e-12);
    EXPECT_NEAR(sq.u_range().end_pt(), 0.5, 1e-12);
    EXPECT_NEAR(right->u_range().start_pt(), 0.5, 1e-12);
    for (par_pos q : {par_pos(0.5, 0), par_pos(0.5, 1)}) {
        ASSERT_TRUE(has_corner(sq, q));
        ASSERT_TRUE(has_corner(*right, q));
        EXPECT_EQ(point_at(sq, q), point_at(*right, q));  // one shared point
    }
    // split_v keeps the part above.
    std::unique_ptr<CONVEX_POLYGON> below(sq.split_v(0.25));
    ASSERT_NE(below, nullptr);
    EXPECT_NEAR(sq.v_range().start_pt(), 0.25, 1e-12);
    EXPECT_NEAR(below->v_range().end_pt(), 0.25, 1e-12);
    EXPECT_NEAR(area(sq) + area(*below), 0.5, 1e-12);
}

TEST_F(ParPolygonTest, CutsThroughVerticesAndMisses) {
    // The diagonal of a square passes through two vertices: no new points are made.
    CONVEX_POLYGON sq(par_box(interval(0, 1), interval(0, 1)), *bsf);
    SVEC *c10 = point_at(sq, par_pos(1, 0)), *c01 = point_at(sq, par_pos(0, 1));
    std::unique_ptr<CONVEX_POLYGON> other(sq.split(par_pos(1, 0), par_vec(-1, 1)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(sq.n(), 3);
    EXPECT_EQ(other->n(), 3);
    EXPECT_EQ(point_at(sq, par_pos(1, 0)), c10);
    EXPECT_EQ(point_at(*other, par_pos(1, 0)), c10);
    EXPECT_EQ(point_at(sq, par_pos(0, 1)), c01);
    EXPECT_EQ(point_at(*other, par_pos(0, 1)), c01);
    // The left of the line running from (1, 0) towards (0, 1) holds the origin.
    EXPECT_TRUE(has_corner(sq, par_pos(0, 0)));
    EXPECT_TRUE(has_corner(*other, par_pos(1, 1)));
    EXPECT_NEAR(area(sq), 0.5, 1e-12);
    // A line that misses, and one touching a single corner, leave the polygon alone.
    std::vector<par_pos> const before = corners(*other);
    EXPECT_EQ(other->split(par_pos(5, 5), par_vec(1, 0)), nullptr);
    EXPECT_EQ(other->split(par_pos(1, 0), par_vec(1, 1)), nullptr);
    EXPECT_EQ(corners(*other).size(), before.size());
}

// Cuts of the pieces of a cut reuse the shared points within resnor.
TEST_F(ParPolygonTest, RepeatedCutsShareCrossingPoints) {
    CONVEX_POLYGON sq(par_box(interval(0, 2), interval(0, 1)), *bsf);
    std::unique_ptr<CONVEX_POLYGON> right(sq.split_u(1.0));
    ASSERT_NE(right, nullptr);
    std::unique_ptr<CONVEX_POLYGON> a(sq.split_v(0.5));
    std::unique_ptr<CONVEX_POLYGON> b(right->split_v(0.5));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    par_pos const centre(1.0, 0.5);
    SVEC *p = point_at(sq, centre);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(point_at(*a, centre), p);
    for (VBL_POLYGON const *q : {(VBL_POLYGON const *)&sq, (VBL_POLYGON const *)a.get(),
                                 (VBL_POLYGON const *)right.get(), (VBL_POLYGON const *)b.get()})
        EXPECT_NEAR(area(*q), 0.5, 1e-12);
}

TEST_F(ParPolygonTest, ExteriorAndEdges) {
    std::unique_ptr<CONVEX_POLYGON> tri(polygon({par_pos(0, 0), par_pos(2, 0), par_pos(0, 1)}));
    struct row {
        par_pos uv;
        bool out;
    } const rows[] = {
        {par_pos(0.5, 0.25), false}, {par_pos(1, 0), false},    {par_pos(1, 0.5), false},  // on edges
        {par_pos(1, -1e-9), true},   {par_pos(1.01, 0.5), true}, {par_pos(-1e-9, 0.5), true},
    };
    for (row const &r : rows)
        EXPECT_EQ(tri->exterior(r.uv), r.out) << r.uv.u << " " << r.uv.v;
    svec_list *first = tri->vertex_list();
    EXPECT_EQ(tri->prev_vertex(first), first->next()->next());
    EXPECT_EQ(tri->next_vertex(first->next()->next()), first);
    EXPECT_NEAR(tri->length(first), 2.0, 1e-12);
    par_pos const m = tri->mid_pt(first->next());
    EXPECT_NEAR(m.u, 1.0, 1e-12);
    EXPECT_NEAR(m.v, 0.5, 1e-12);
    svec_list *e1 = nullptr, *e2 = nullptr, *e3 = nullptr;
    tri->longest_edges(e1, e2, e3);
    EXPECT_EQ(e1, first->next());        // the hypotenuse, sqrt 5
    EXPECT_EQ(e2, first);                // 2
    EXPECT_EQ(e3, first->next()->next());  // 1
    tri->longest_edges(NULL_REF, e2);
    EXPECT_EQ(e2, first);
    // Align: the chosen vertex first, the order kept round.
    svec_list *v2 = first->next()->next();
    tri->align(v2);
    std::vector<par_pos> const c = corners(*tri);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].v, 1.0);
    EXPECT_EQ(c[1].u, 0.0);
    EXPECT_EQ(c[2].u, 2.0);
}

// The best cut of a quadrilateral joins the midpoint of the longest edge to that of the
// opposite edge; other polygons cut axis-parallel at their turning points.
TEST_F(ParPolygonTest, BestSplitAndSplitPoint) {
    std::unique_ptr<CONVEX_POLYGON> thin(polygon({par_pos(0, 0), par_pos(4, 0), par_pos(4, 0.5), par_pos(0, 0.5)}));
    par_pos p;
    par_vec d;
    thin->best_split(p, d);
    EXPECT_NEAR(p.u, 2.0, 1e-12);
    EXPECT_NEAR(p.v, 0.0, 1e-12);
    EXPECT_NEAR(d.u, 0.0, 1e-12);
    EXPECT_NEAR(d.v, 0.5, 1e-12);
    std::unique_ptr<CONVEX_POLYGON> half(thin->split(p, d));
    ASSERT_NE(half, nullptr);
    EXPECT_NEAR(area(*thin), 1.0, 1e-12);
    // A pentagon in the unit square: the v cut passes through a vertex strictly inside.
    std::unique_ptr<CONVEX_POLYGON> pent(
        polygon({par_pos(0.2, 0), par_pos(0.8, 0), par_pos(1, 0.6), par_pos(0.5, 1), par_pos(0, 0.6)}));
    double const whole = area(*pent);
    par_pos const uv = pent->uv_split_pt();
    // u: turning points between 0.2 and 0.8, the vertex at 0.5 taken; v: between 0 and 0.6,
    // no vertex strictly inside, the middle.
    EXPECT_NEAR(uv.u, 0.5, 1e-12);
    EXPECT_NEAR(uv.v, 0.3, 1e-12);
    pent->best_split(p, d);
    // du = 0.5 beats dv = 0.3: the cut runs along v through u.
    EXPECT_NEAR(p.u, 0.5, 1e-12);
    EXPECT_EQ(d.u, 0.0);
    std::unique_ptr<CONVEX_POLYGON> rest(pent->split(p, d));
    ASSERT_NE(rest, nullptr);
    EXPECT_NEAR(area(*pent) + area(*rest), whole, 1e-12);
    EXPECT_GT(area(*rest), 0.0);
    EXPECT_GT(area(*pent), 0.0);
}

TEST_F(ParPolygonTest, SvecListCacheAndCopy) {
    svec_list *head = new svec_list(par_pos(0, 0), bsf.get(), nullptr);
    svec_list *b = head->append(par_pos(1, 0));
    head->append(par_pos(0.5, 0.5));  // inserted between
    EXPECT_EQ(head->next()->next(), b);
    SVEC *p = head->request_svec(par_pos(0.25, 0.0));
    EXPECT_EQ(head->request_svec(par_pos(0.25 + 0.1 * resnor, 0.0)), p);
    EXPECT_NE(head->request_svec(par_pos(0.3, 0.0)), p);
    surface_test::expect_near(p->P(), position(0.25, 0, 0), 1e-12);
    std::unique_ptr<BOUNDED_SURFACE> other(
        BSF_make_bounded_surface(&pl, par_box(interval(-1, 1), interval(-1, 1))));
    svec_list *c = head->copy(other.get());
    int n = 0;
    for (svec_list *x = c, *y = head; x; x = x->next(), y = y->next(), ++n) {
        EXPECT_EQ(x->bsf(), other.get());
        EXPECT_NE(x->svec(), y->svec());
        EXPECT_EQ(x->uv().u, y->uv().u);
    }
    EXPECT_EQ(n, 3);
    c->kill();
    head->kill();
}
