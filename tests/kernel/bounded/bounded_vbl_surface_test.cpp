// The bounded surface and spans of an n-sided vertex blend, on a small fake blend whose
// surface is P(u, v) = (u, v, c u v) over a convex polygon of corners: sides and trimmed
// neighbours, nearest sides, distances to the polygon, corner continuity, offset lines, the
// Hermite patch of a quadrilateral span, the triangle split and the cut along a singular side.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/polygon.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/bounded/svec.h"
#include "kernel/bounded/svec_list.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_sing_list.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/constants.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/surface/surface_test_support.h"

namespace {


// The fake's maps: 0 (u, v, c u v); 1 pinched to a point along u = 1, (u, v (1 - u), 0);
// 2 nowhere regular but with distinct points, (u + v, (u + v)², 0); 3 flat along v, (u, 0, 0).
int fake_mode = 0;

position fake_point(double c, par_pos const &uv) {
    double const u = uv.u, v = uv.v;
    switch (fake_mode) {
    case 1: return position(u, v * (1 - u), 0);
    case 2: return position(u + v, (u + v) * (u + v), 0);
    case 3: return position(u, 0, 0);
    default: return position(u, v, c * u * v);
    }
}

class VblBoundedTest : public surface_test::SurfaceTest {
protected:
    void TearDown() override {
        fake_mode = 0;
        surface_test::SurfaceTest::TearDown();
    }
};

void fake_derivs(double c, par_pos const &uv, vector f[2], vector s[3]) {
    double const u = uv.u, v = uv.v;
    switch (fake_mode) {
    case 1:
        f[0] = vector(1, -v, 0), f[1] = vector(0, 1 - u, 0);
        s[0] = vector(0, 0, 0), s[1] = vector(0, -1, 0), s[2] = vector(0, 0, 0);
        break;
    case 2:
        f[0] = f[1] = vector(1, 2 * (u + v), 0);
        s[0] = s[1] = s[2] = vector(0, 2, 0);
        break;
    case 3:
        f[0] = vector(1, 0, 0), f[1] = vector(0, 0, 0);
        s[0] = s[1] = s[2] = vector(0, 0, 0);
        break;
    default:
        f[0] = vector(1, 0, c * v), f[1] = vector(0, 1, c * u);
        s[0] = vector(0, 0, 0), s[1] = vector(0, 0, c), s[2] = vector(0, 0, 0);
    }
}

// A side that starts at a given point with a given continuity (a point side whose corner data
// are written directly, as the blend's set-up would).
class fake_side : public BDY_GEOM_DEG {
public:
    int cont;
    fake_side(position const &s, int c) : cont(c) {
        set_geometry(s, z_axis, z_axis);
        C0_ = s;
    }
    int continuity() const override { return cont; }
};

class fake_vbl : public VBL_SURF {
public:
    double c;
    std::vector<par_pos> corners;
    std::vector<int> degenerate;
    std::vector<int> continuity;
    mutable std::vector<std::unique_ptr<fake_side>> sides;

    fake_vbl(double cc, std::vector<par_pos> const &pts, std::vector<int> const &deg = {},
             std::vector<int> const &cont = {})
        : c(cc), corners(pts), degenerate(deg), continuity(cont) {
        degenerate.resize(pts.size(), 0);
        continuity.resize(pts.size(), 2);
    }
    fake_vbl(fake_vbl const &o) : VBL_SURF(o), c(o.c), corners(o.corners), degenerate(o.degenerate), continuity(o.continuity) {}

    int m(int i) const { return ((i % n()) + n()) % n(); }
    char const *type_name() const override { return "fakevbl"; }
    subtrans_object *copy() const override { return new fake_vbl(*this); }
    void debug(char const *, int, FILE *) const override {}
    void split_u(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    void split_v(double, spl_sur *pieces[2]) override { pieces[0] = pieces[1] = nullptr; }
    par_pos param(position const &P, par_pos const & = NULL_REF) const override { return par_pos(P.x(), P.y()); }
    void eval(par_pos const &uv, position &P, vector *first = nullptr, vector *second = nullptr) const override {
        if (!is_null_ref(P))
            P = fake_point(c, uv);
        vector f[2], s[3];
        fake_derivs(c, uv, f, s);
        if (first) {
            first[0] = f[0];
            first[1] = f[1];
        }
        if (second) {
            second[0] = s[0];
            second[1] = s[1];
            second[2] = s[2];
        }
    }
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        vector f[2], s[3];
        eval(uv, P, f, s);
        if (nd > 0 && d && d[0]) {
            d[0][0] = f[0];
            d[0][1] = f[1];
        }
        if (nd > 1 && d && d[1])
            for (int k = 0; k < 3; ++k)
                d[1][k] = s[k];
        for (int o = 2; o < nd && d; ++o)
            if (d[o])
                for (int k = 0; k <= o + 1; ++k)
                    d[o][k] = vector(0, 0, 0);
        return nd < 0 ? 0 : nd;
    }
    par_box vbl_param_range() const override {
        par_box b(corners[0], corners[0]);
        for (par_pos const &p : corners)
            b |= par_box(p, p);
        return b;
    }
    par_box param_range(box const & = NULL_REF) const override { return vbl_param_range(); }
    interval param_range_u(box const & = NULL_REF) const override { return vbl_param_range().u_range(); }
    interval param_range_v(box const & = NULL_REF) const override { return vbl_param_range().v_range(); }
    int n() const override { return (int)corners.size(); }
    par_pos vertex(int i) const override { return corners[m(i)]; }
    BDY_GEOM *boundary(int i) const override {
        sides.push_back(std::make_unique<fake_side>(fake_point(c, vertex(i - 1)), continuity[m(i)]));
        return sides.back().get();
    }
    par_pos param_guess(position const &P, int &side) const override {
        side = -1;
        return par_pos(P.x(), P.y());
    }
    curve *boundary_curve(int i, double &t0, double &t1, par_pos &start, par_pos &end) const override {
        start = vertex(i - 1);
        end = vertex(i);
        position const a = fake_point(c, start), b = fake_point(c, end);
        t0 = 0.0;
        t1 = (b - a).len();
        if (t1 < resabs)
            return nullptr;
        return new straight(a, normalise(b - a));
    }
    bool boundary_degenerate(int i) const override { return degenerate[m(i)] != 0; }
    VBL_SURF *offset(double) const override { return nullptr; }
};

struct vbl_fixture {
    spline sp;
    std::unique_ptr<BOUNDED_SURFACE> b;
    explicit vbl_fixture(fake_vbl *f) : sp(f), b(BSF_make_bounded_surface(&sp, par_box())) {}
    BOUNDED_VBL_SURFACE *vbl() { return dynamic_cast<BOUNDED_VBL_SURFACE *>(b.get()); }
};

double area(VBL_POLYGON const &p) {
    double a = 0.0;
    for (svec_list *v = p.vertex_list(); v; v = v->next()) {
        par_pos const p0 = v->uv(), p1 = p.next_vertex(v)->uv();
        a += p0.u * p1.v - p1.u * p0.v;
    }
    return 0.5 * a;
}

bool has_corner(VBL_POLYGON const &p, par_pos const &q, double e = 1e-12) {
    for (svec_list *v = p.vertex_list(); v; v = v->next())
        if (fabs(v->uv().u - q.u) < e && fabs(v->uv().v - q.v) < e)
            return true;
    return false;
}

std::vector<par_pos> const skew_quad = {par_pos(0, 0), par_pos(2, 0.2), par_pos(1.8, 1.5), par_pos(-0.2, 1.0)};

}  // namespace

TEST_F(VblBoundedTest, FactoryAndSides) {
    vbl_fixture f(new fake_vbl(0.5, skew_quad, {0, 0, 1, 0}));
    BOUNDED_VBL_SURFACE *b = f.vbl();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(SUR_is_vertex_blend(f.sp));
    EXPECT_EQ(b->number_of_parametric_boundaries(), 4);
    EXPECT_NEAR(b->lo_u(), -0.2, 1e-12);
    EXPECT_NEAR(b->hi_v(), 1.5, 1e-12);
    // Side a runs from corner a - 1 to corner a; side 2 collapses.
    for (int a = 0; a < 4; ++a) {
        BOUNDARY *bd = b->boundary(a);
        ASSERT_NE(bd, nullptr);
        EXPECT_EQ(bd->degenerate(), a == 2);
        EXPECT_EQ(bd->geometric(), a != 2);
        EXPECT_NEAR(bd->uv0().u, skew_quad[(a + 3) % 4].u, 1e-12);
        EXPECT_NEAR(bd->uv1().v, skew_quad[a].v, 1e-12);
        EXPECT_TRUE(bd->sf_on_left());
    }
    ASSERT_NE(b->sing_list(), nullptr);
    EXPECT_EQ(b->sing_list()->boundary(), 2);
    EXPECT_EQ(b->sing_list()->next(), nullptr);
    SVEC in(b, par_pos(1.0, 0.7)), out(b, par_pos(2.1, 0.7));
    EXPECT_FALSE(b->exterior(in));
    EXPECT_TRUE(b->exterior(out));
}

// A trimmed record shortens its neighbours and becomes a geometric side on its cut.
TEST_F(VblBoundedTest, TrimmedNeighboursAreShortened) {
    std::vector<par_pos> const sq = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
    vbl_fixture f(new fake_vbl(0.0, sq, {0, 0, 1, 0}));
    BOUNDED_VBL_SURFACE *b = f.vbl();
    VBL_SING_LIST *chain = new VBL_SING_LIST(2, nullptr);
    // Side 2 runs up u = 1. The cut runs from 0.2 back along side 1 (v = 0, corner 0 to 1) to
    // 0.3 on along side 3 (v = 1, corner 2 to 3).
    chain->trim(par_pos(0.8, 0), par_pos(0.7, 1), 0.3, 0.2);
    chain->set_cur(new straight(position(0.8, 0, 0), normalise(vector(-0.1, 1, 0))));
    b->set_sing_list(chain);
    BOUNDARY *b2 = b->boundary(2);
    EXPECT_TRUE(b2->geometric());
    EXPECT_NEAR(b2->uv0().u, 0.8, 1e-12);
    EXPECT_NEAR(b2->uv1().u, 0.7, 1e-12);
    BOUNDARY *b1 = b->boundary(1);  // its end moves back by 0.2
    EXPECT_NEAR(b1->uv0().u, 0.0, 1e-12);
    EXPECT_NEAR(b1->uv1().u, 0.8, 1e-12);
    EXPECT_NEAR(b1->uv1().v, 0.0, 1e-12);
    BOUNDARY *b3 = b->boundary(3);  // its start moves on by 0.3
    EXPECT_NEAR(b3->uv0().u, 0.7, 1e-12);
    EXPECT_NEAR(b3->uv0().v, 1.0, 1e-12);
    EXPECT_NEAR(b3->uv1().u, 0.0, 1e-12);
    BOUNDARY *b0 = b->boundary(0);  // not a neighbour: whole
    EXPECT_NEAR(b0->uv0().v, 1.0, 1e-12);
    EXPECT_NEAR(b0->uv1().v, 0.0, 1e-12);
}

TEST_F(VblBoundedTest, NearestSidesAndCorners) {
    std::vector<par_pos> const sq = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
    vbl_fixture f(new fake_vbl(0.0, sq, {}, {2, 1, 2, 2}));
    BOUNDED_VBL_SURFACE *b = f.vbl();
    // Side 1 runs along v = 0 (corner 0 to 1); side 2 along u = 1.
    int i1 = -1, i2 = -1;
    b->closest_parametric_boundaries(par_pos(0.6, 0.1), i1, i2);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, 2);
    b->closest_parametric_boundaries(par_pos(0.1, 0.3), i1, i2);
    EXPECT_EQ(i1, 0);  // side 0 runs along u = 0, from corner 3 to corner 0
    EXPECT_EQ(i2, 1);
    SVEC p(b, par_pos(0.2, 0.3));
    par_vec d1, d2;
    b->distance_from_boundary(d1, d2, p);
    EXPECT_NEAR(d1.u, -0.2, 1e-12);
    EXPECT_NEAR(d1.v, 0.0, 1e-12);
    EXPECT_NEAR(d2.u, 0.0, 1e-12);
    EXPECT_NEAR(d2.v, -0.3, 1e-12);
    // Side 1 is of first-order continuity: corner 0, where it starts, is not C2.
    EXPECT_EQ(b->non_C2_point(par_pos(5 * resnor, 0)), 1);
    EXPECT_EQ(b->non_C2_point(par_pos(20 * resnor, 0)), 0);
    EXPECT_EQ(b->non_C2_point(par_pos(1, 0)), 0);
}

TEST_F(VblBoundedTest, OffsetLinesEndOnTheNeighbours) {
    std::vector<par_pos> const sq = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
    vbl_fixture f(new fake_vbl(0.3, sq));
    BOUNDED_VBL_SURFACE *b = f.vbl();
    curve *cu = nullptr;
    interval r;
    par_pos s, e;
    // Side 2 runs up u = 1; a quarter inside is u = 0.75 from side 1 to side 3.
    b->offset_boundary_curve(2, 0.25, cu, r, s, e);
    ASSERT_NE(cu, nullptr);
    EXPECT_NEAR(s.u, 0.75, 1e-12);
    EXPECT_NEAR(s.v, 0.0, 1e-12);
    EXPECT_NEAR(e.u, 0.75, 1e-12);
    EXPECT_NEAR(e.v, 1.0, 1e-12);
    EXPECT_EQ(r.start_pt(), 0.0);
    EXPECT_EQ(r.end_pt(), 1.0);
    for (double t : {0.0, 0.3, 1.0}) {
        position P;
        cu->eval(t, P);
        EXPECT_NEAR(P.x(), 0.75, 1e-6);
        EXPECT_NEAR(P.z(), 0.3 * 0.75 * P.y(), 1e-6);
    }
    delete cu;
    for (double x : {1.0, 1.5}) {
        cu = reinterpret_cast<curve *>(1);
        b->offset_boundary_curve(2, x, cu, r, s, e);
        EXPECT_EQ(cu, nullptr);
    }
}

// The root over a quadrilateral: the Hermite patch over (s, t) reproduces the fake exactly.
TEST_F(VblBoundedTest, QuadrilateralHermiteIsExact) {
    vbl_fixture f(new fake_vbl(0.7, skew_quad));
    VBL_BISPAN *root = dynamic_cast<VBL_BISPAN *>(f.b->root());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->bs3(), nullptr);
    EXPECT_NEAR(root->uv10().u, 2.0, 1e-12);
    EXPECT_NEAR(root->uv01().u, -0.2, 1e-12);
    EXPECT_NEAR(root->range_u().start_pt(), -0.2, 1e-12);
    EXPECT_NEAR(root->range_v().end_pt(), 1.5, 1e-12);
    for (double s : {0.0, 0.3, 0.5, 1.0})
        for (double t : {0.0, 0.25, 0.8, 1.0}) {
            position const P = bs3_surface_position(par_pos(s, t), root->bs3());
            surface_test::expect_near(P, fake_point(0.7, root->local_to_global(par_pos(s, t))), 1e-12);
        }
    box const bx = root->bx();
    for (double s = 0; s <= 1.0; s += 0.125)
        for (double t = 0; t <= 1.0; t += 0.125)
            EXPECT_TRUE(BOX_clash(bx, fake_point(0.7, root->local_to_global(par_pos(s, t))), 1e-12));
    par_pos const g = root->estimate_parms(fake_point(0.7, par_pos(1.0, 0.6)));
    EXPECT_NEAR(g.u, 1.0, 0.2);  // an estimate only
    EXPECT_NEAR(g.v, 0.6, 0.2);
    // Children of the best cut cover the polygon.
    double const whole = area(*root->polygon());
    ASSERT_EQ(root->subdivide(), 1);
    VBL_BISPAN *a = dynamic_cast<VBL_BISPAN *>(root->sub_bispan0());
    VBL_BISPAN *b = dynamic_cast<VBL_BISPAN *>(root->sub_bispan1());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(root->polygon(), nullptr);
    EXPECT_NEAR(area(*a->polygon()) + area(*b->polygon()), whole, 1e-12);
    EXPECT_GT(area(*a->polygon()), 0.25 * whole);
    EXPECT_GT(area(*b->polygon()), 0.25 * whole);
}

// A triangle splits into three quadrilaterals round its centroid; the second child has no
// polygon and two children.
TEST_F(VblBoundedTest, TriangleSplitsIntoThreeQuadrilaterals) {
    std::vector<par_pos> const tri = {par_pos(0, 0), par_pos(3, 0), par_pos(0, 3)};
    vbl_fixture f(new fake_vbl(0.2, tri));
    VBL_BISPAN *root = dynamic_cast<VBL_BISPAN *>(f.b->root());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->bs3(), nullptr);
    EXPECT_EQ(root->max_boundary_angle(), 6.2831853071796);
    EXPECT_EQ(root->hull(), nullptr);
    ASSERT_EQ(root->subdivide(), 1);
    VBL_BISPAN *c0 = dynamic_cast<VBL_BISPAN *>(root->sub_bispan0());
    VBL_BISPAN *c1 = dynamic_cast<VBL_BISPAN *>(root->sub_bispan1());
    ASSERT_NE(c0, nullptr);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->polygon(), nullptr);
    ASSERT_TRUE(c1->subdivided());
    VBL_BISPAN *q[3] = {c0, dynamic_cast<VBL_BISPAN *>(c1->sub_bispan0()), dynamic_cast<VBL_BISPAN *>(c1->sub_bispan1())};
    double total = 0.0;
    for (VBL_BISPAN *s : q) {
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->polygon(), nullptr);
        EXPECT_EQ(s->polygon()->n(), 4);
        EXPECT_TRUE(has_corner(*s->polygon(), par_pos(1, 1)));  // the centroid
        EXPECT_NE(s->bs3(), nullptr);
        EXPECT_GT(area(*s->polygon()), 0.0);
        total += area(*s->polygon());
    }
    EXPECT_NEAR(total, 4.5, 1e-12);
    EXPECT_TRUE(has_corner(*q[0]->polygon(), par_pos(0, 0)));
    EXPECT_TRUE(has_corner(*q[1]->polygon(), par_pos(3, 0)));
    EXPECT_TRUE(has_corner(*q[2]->polygon(), par_pos(0, 3)));
}

// A singular side is cut off first by the line a quarter along its two neighbours.
TEST_F(VblBoundedTest, SingularSideIsCutOffFirst) {
    std::vector<par_pos> const pent = {par_pos(0, 0), par_pos(2, 0), par_pos(3, 1.5), par_pos(1, 3), par_pos(-1, 1.5)};
    vbl_fixture f(new fake_vbl(0.0, pent, {0, 0, 1, 0, 0}));
    VBL_BISPAN *root = dynamic_cast<VBL_BISPAN *>(f.b->root());
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->sing(), nullptr);
    EXPECT_EQ(root->sing()->boundary(), 2);
    ASSERT_EQ(root->subdivide(), 1);
    VBL_BISPAN *strip = dynamic_cast<VBL_BISPAN *>(root->sub_bispan0());
    VBL_BISPAN *rest = dynamic_cast<VBL_BISPAN *>(root->sub_bispan1());
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(rest, nullptr);
    // Side 2 runs from corner 1 to corner 2; the cut joins corner 2 + (corner 3 - corner 2)/4
    // and corner 1 + (corner 0 - corner 1)/4.
    par_pos const p0(3 - 0.5, 1.5 + 0.375), p1(2 - 0.5, 0);
    for (VBL_BISPAN *s : {strip, rest}) {
        EXPECT_TRUE(has_corner(*s->polygon(), p0, 1e-9));
        EXPECT_TRUE(has_corner(*s->polygon(), p1, 1e-9));
    }
    EXPECT_TRUE(has_corner(*strip->polygon(), pent[1]));
    EXPECT_TRUE(has_corner(*strip->polygon(), pent[2]));
    EXPECT_EQ(strip->polygon()->n(), 4);
    EXPECT_EQ(strip->sing(), nullptr);
    EXPECT_EQ(rest->sing(), nullptr);
    EXPECT_TRUE(has_corner(*rest->polygon(), pent[4]));
}

namespace {

std::vector<par_pos> const unit_square = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};

}  // namespace

// The trim of a side pinched to a point: the record is marked trimmed with the cut, the cut
// away piece is kept, the new side is regular and passes within d of the point.
TEST_F(VblBoundedTest, TrimAtAPinchedSide) {
    fake_mode = 1;
    vbl_fixture f(new fake_vbl(0.0, unit_square, {0, 0, 1, 0}));
    BOUNDED_VBL_SURFACE *b = f.vbl();
    BOUNDARY *side = b->boundary(2);
    ASSERT_TRUE(side->degenerate());
    double const d = 0.1;
    std::unique_ptr<BOUNDED_SURFACE> t(b->trim_back_from_singularity(d, *static_cast<DEGENERATE_BOUNDARY *>(side)));
    ASSERT_NE(t, nullptr);
    BOUNDED_VBL_SURFACE *tv = dynamic_cast<BOUNDED_VBL_SURFACE *>(t.get());
    ASSERT_NE(tv, nullptr);
    // The surface trimmed from is unchanged.
    EXPECT_FALSE(b->sing_list()->trimmed());
    VBL_SING_LIST *rec = tv->sing_list();
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->trimmed());
    ASSERT_NE(rec->cur(), nullptr);
    EXPECT_GT(rec->first(), 0.0);
    EXPECT_LE(rec->first(), 0.33);
    EXPECT_NEAR(rec->uv0().v, 0.0, 1e-12);  // on side 1
    EXPECT_NEAR(rec->uv1().v, 1.0, 1e-12);  // on side 3
    BOUNDARY *nb = t->boundary(2);
    EXPECT_TRUE(nb->geometric());
    EXPECT_TRUE(nb->trimmed());
    for (int k = 0; k <= 10; ++k) {
        SVEC sv(t.get(), nb->interp(0.1 * k));
        EXPECT_TRUE(sv.regular());
        EXPECT_LE((sv.P() - position(1, 0, 0)).len(), d + 1e-9);
    }
    // The domain lost the strip by the side.
    CONVEX_POLYGON *poly = tv->polygon();
    EXPECT_EQ(poly->n(), 4);
    EXPECT_LT(poly->u_range().end_pt(), 1.0);
    EXPECT_TRUE(has_corner(*poly, rec->uv0()));
    EXPECT_TRUE(has_corner(*poly, rec->uv1()));
    ASSERT_NE(tv->cut_away(), nullptr);
    EXPECT_TRUE(has_corner(*tv->cut_away(), par_pos(1, 0)));
    EXPECT_TRUE(has_corner(*tv->cut_away(), par_pos(1, 1)));
    EXPECT_EQ(b->cut_away(), nullptr);
    SVEC inside(t.get(), par_pos(0.5, 0.5)), beyond(t.get(), par_pos(0.995, 0.5));
    EXPECT_FALSE(t->exterior(inside));
    EXPECT_TRUE(t->exterior(beyond));
    // A second trim of the same side has no untrimmed record left.
    EXPECT_EQ(tv->trim_back_from_singularity(d, *static_cast<DEGENERATE_BOUNDARY *>(side)), nullptr);
}

// Neither approximation of the cut can be made (its points coincide): null, nothing leaked.
TEST_F(VblBoundedTest, TrimWithoutAnApproximationIsNull) {
    fake_mode = 3;
    vbl_fixture f(new fake_vbl(0.0, unit_square, {0, 0, 1, 0}));
    BOUNDARY *side = f.b->boundary(2);
    ASSERT_TRUE(side->degenerate());
    EXPECT_EQ(f.b->trim_back_from_singularity(0.1, *static_cast<DEGENERATE_BOUNDARY *>(side)), nullptr);
}

// A side that stays singular however far it is cut: the retries end once a retry would make
// the same cut as the last.
TEST_F(VblBoundedTest, TrimThatStaysSingularEnds) {
    fake_mode = 2;
    vbl_fixture f(new fake_vbl(0.0, unit_square, {0, 0, 1, 0}));
    BOUNDARY *side = f.b->boundary(2);
    ASSERT_TRUE(side->degenerate());
    EXPECT_EQ(f.b->trim_back_from_singularity(0.01, *static_cast<DEGENERATE_BOUNDARY *>(side)), nullptr);
}

namespace {

// A curve of a trim or an offset line: a parameter-line curve of fit tolerance 0.01 whose true
// points are the vertex blend's at the line's (u, v).
void expect_parameter_line_of(curve const *cu, surface const &s, char const *what) {
    ASSERT_NE(cu, nullptr) << what;
    ASSERT_STREQ(cu->type_name(), "parcur-intcurve") << what;
    intcurve const &ic = *static_cast<intcurve const *>(cu);
    EXPECT_EQ(ic.fitol(), 0.01) << what;
    ASSERT_NE(ic.pcur1(), nullptr) << what;
    ASSERT_NE(ic.surf1(), nullptr) << what;
    for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        par_pos uv = bs2_curve_position(t, ic.pcur1());
        position want = s.eval_position(uv);
        position got = cu->eval_position(t);
        EXPECT_LT((got - want).len(), 1e-12) << what << " at " << t;
    }
}

}  // namespace

TEST_F(VblBoundedTest, TrimsAndOffsetLinesHoldParameterLineCurves) {
    fake_mode = 1;
    vbl_fixture f(new fake_vbl(0.0, unit_square, {0, 0, 1, 0}));
    BOUNDED_VBL_SURFACE *b = f.vbl();
    BOUNDARY *side = b->boundary(2);
    ASSERT_TRUE(side->degenerate());
    std::unique_ptr<BOUNDED_SURFACE> t(b->trim_back_from_singularity(0.1, *static_cast<DEGENERATE_BOUNDARY *>(side)));
    ASSERT_NE(t, nullptr);
    BOUNDED_VBL_SURFACE *tv = dynamic_cast<BOUNDED_VBL_SURFACE *>(t.get());
    ASSERT_NE(tv, nullptr);
    ASSERT_NE(tv->sing_list(), nullptr);
    expect_parameter_line_of(tv->sing_list()->cur(), f.sp, "trim");

    std::vector<par_pos> const sq = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
    vbl_fixture g(new fake_vbl(0.3, sq));
    curve *cu = nullptr;
    interval r;
    par_pos s, e;
    g.vbl()->offset_boundary_curve(2, 0.25, cu, r, s, e);
    std::unique_ptr<curve> owned(cu);
    expect_parameter_line_of(cu, g.sp, "offset line");
}
