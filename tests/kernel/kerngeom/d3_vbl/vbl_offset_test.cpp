// The blend's box, transforms, copies, splits, parameter lines, patch coordinates, the offset
// range and the offset blend: its evaluation against differences and the base normal, its
// operations and its record.

#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/d3_vbl/bdy_geom.h"
#include "kernel/kerngeom/d3_vbl/vbl_surf.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerngeom/d3_vbl/vbl_test_support.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/support/test_helpers.h"

using namespace vbl_test;
using curve_test::set_versions;
using splsur_test::saved_text;

namespace {

using VblOffsetTest = VblTest;

position at(VBL_SURF const &s, par_pos const &p) {
    position P;
    s.eval(p, P);
    return P;
}

// Points inside the polygon on a grid over its parameter box.
std::vector<par_pos> samples(VBL_SURF const &s, int k = 9) {
    // k counts steps, not points, so the default k = 9 tries 10 x 10 parameters and k = 120 tries
    // 121 x 121 = 14641. Those in the box but outside the polygon are dropped, since the box of a
    // polygon such as a triangle also covers ground where the blend isn't defined.
    std::vector<par_pos> out;
    par_box const b = s.vbl_param_range();
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= k; ++j) {
            par_pos const p(b.u_range().interpolate(i / (double)k), b.v_range().interpolate(j / (double)k));
            if (s.on_surface(p))
                out.push_back(p);
        }
    return out;
}

// The comparison is closed and each face is moved outwards by tol, so a point lying exactly on a
// face passes even after rounding.
bool holds(box const &b, position const &p, double tol) {
    position const lo = b.low(), hi = b.high();
    return p.x() >= lo.x() - tol && p.y() >= lo.y() - tol && p.z() >= lo.z() - tol && p.x() <= hi.x() + tol &&
           p.y() <= hi.y() + tol && p.z() <= hi.z() + tol;
}

// Fixed parameters shared by the three-sided and four-sided blends, so all of them have to lie
// inside each of those polygons, with room for a difference step of 1e-5 around them. The farthest
// from the centre is (0.2, -0.5), at about 0.54.
std::vector<par_pos> interior() {
    return {par_pos(0, 0), par_pos(0.3, 0.2), par_pos(-0.4, 0.1), par_pos(0.2, -0.5), par_pos(-0.1, -0.3)};
}

// The offset blend whose inner values the tests read.
class open_off : public VBL_OFFSURF {
public:
    VBL_CACHE &the_cache() const { return *cache; }
};

// Splits at white space, so comparisons of saved records don't depend on spacing or line breaks.
std::vector<std::string> tokens(std::string const &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

}  // namespace

TEST_F(VblOffsetTest, FlatSquareBoxIsTheSquare) {
    std::unique_ptr<open_vbl> s(flat_square());
    // Both corners are compared, not just containment: a box that merely held the square would
    // fail. The z extent has to come out as zero.
    box const b = s->vbl_bound();
    expect_near(b.low(), position(0, 0, 0), 1e-12, "low");
    expect_near(b.high(), position(1, 1, 0), 1e-12, "high");
}

TEST_F(VblOffsetTest, BoxesHoldTheSurfaceAndItsSides) {
    std::vector<named_blend> const cases = curved_blends();
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(c.make());
        box const b = s->vbl_bound();
        // Beside the collapsed side the five-sided blend bulges 9.9e-4 above the pole: every
        // point of a dense grid, and the highest point there refined, lie in the box as made.
        double top = -HUGE_VAL;
        par_pos top_at(0, 0);
        // The grid finds the highest point only to within one step; the search below starts from
        // there to get closer to the true top.
        for (par_pos const &p : samples(*s, 120)) {
            position const P = at(*s, p);
            EXPECT_TRUE(holds(b, P, 1e-12)) << p.u << " " << p.v;
            if (P.z() > top) {
                top = P.z();
                top_at = p;
            }
        }
        // A compass search: each round tries a step h both ways in u and in v and keeps any that
        // climbs. h shrinks by 0.7 a round, from 0.01 to about 9e-9 in the last of the 40, and the
        // steps in one direction add up to at most about 0.033. on_surface is asked first, so the
        // blend isn't evaluated outside its polygon when the top lies near a side.
        double h = 0.01;
        for (int k = 0; k < 40; ++k, h *= 0.7)
            for (par_vec const d : {par_vec(h, 0), par_vec(-h, 0), par_vec(0, h), par_vec(0, -h)})
                if (s->on_surface(top_at + d) && at(*s, top_at + d).z() > top) {
                    top = at(*s, top_at + d).z();
                    top_at = top_at + d;
                }
        EXPECT_LE(top, b.high().z() + 1e-12);
        // A side's box lies inside b exactly when its low and high corners do, so two point checks
        // cover the whole side.
        for (int i = 0; i < s->n(); ++i) {
            box const sb = s->boundary(i)->bound();
            EXPECT_TRUE(holds(b, sb.low(), 1e-12) && holds(b, sb.high(), 1e-12)) << "side " << i;
        }
    }
}

// Two equal blends are built and only s is transformed. Every expected value is then the untouched
// base's value with the transform applied afterwards.
TEST_F(VblOffsetTest, TransformsMoveTheSurfaceAndItsApproximation) {
    struct transf_case {
        char const *name;
        transf t;
        double scale;
    } const cases[] = {
        {"translation", translate_transf(vector(1, -2, 3)), 1.0},
        {"rotation", rotate_transf(0.7, vector(1, 2, 3)), 1.0},
        {"scaling by 2", scale_transf(2.0), 2.0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> base(octant()), s(octant());
        ASSERT_NE(base->make_sur(0.05), nullptr);
        ASSERT_NE(s->make_sur(0.05), nullptr);
        int const acc = s->accurate_derivs();
        s->param(at(*s, par_pos(0.1, 0.1)));
        // Set by hand, so the check below doesn't depend on whether the inversion above filled the
        // centre. The transform has to clear the flag, because a centre worked out earlier belongs
        // to the surface before it moved.
        s->the_cache().got_centre = 1;
        *s *= c.t;
        EXPECT_EQ(s->the_cache().got_centre, 0);
        // The fit tolerance is a length: translation and rotation leave it alone, and scaling by 2
        // doubles it.
        EXPECT_NEAR(s->fitol(), base->fitol() * c.scale, 1e-15);
        EXPECT_EQ(s->accurate_derivs(), acc);
        for (par_pos const &p : interior()) {
            position const want = at(*base, p) * c.t;
            EXPECT_LT((at(*s, p) - want).len(), 1e-9 * (1.0 + vec(want).len()));
            position A, B;
            // The approximations are evaluated directly through sur(), apart from the blend's own
            // evaluator, so a transform that moved only one of the two representations is noticed.
            bs3_surface_eval(p, base->sur(), A);
            bs3_surface_eval(p, s->sur(), B);
            EXPECT_LT((B - A * c.t).len(), 1e-9 * (1.0 + vec(B).len()));
        }
        // The inversion finds the transformed point.
        par_pos const q(0.2, -0.1);
        par_pos const back = s->param(at(*s, q));
        // Positions are compared, not parameters: what counts is that the parameter found leads
        // back to the same point.
        EXPECT_LT((at(*s, back) - at(*s, q)).len(), 1e-6);
    }
}

TEST_F(VblOffsetTest, CopyIsEqualAndIndependent) {
    std::unique_ptr<open_vbl> s(octant());
    // Equality is checked first, then the copy alone is moved by 5 along x. If the two shared
    // their geometry, the original would move with it and the distance would stay 0 instead of
    // becoming 5.
    std::unique_ptr<VBL_SURF> c(static_cast<VBL_SURF *>(s->copy()));
    for (par_pos const &p : interior())
        EXPECT_LT((at(*c, p) - at(*s, p)).len(), 1e-15);
    *c *= translate_transf(vector(5, 0, 0));
    for (par_pos const &p : interior())
        EXPECT_NEAR((at(*c, p) - at(*s, p)).len(), 5.0, 1e-12);
}

TEST_F(VblOffsetTest, SplitNeedsAnApproximationAndKeepsThePolygon) {
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir);
        std::unique_ptr<open_vbl> s(octant());
        // Without an approximation there is nothing to divide, and the second piece has to stay
        // null.
        spl_sur *pieces[2] = {nullptr, nullptr};
        if (dir == 0)
            s->split_u(0.1, pieces);
        else
            s->split_v(0.1, pieces);
        EXPECT_TRUE(pieces[1] == nullptr);

        ASSERT_NE(s->make_sur(0.05), nullptr);
        // s is changed by the split, so a second blend, built the same way, serves as the
        // reference.
        std::unique_ptr<open_vbl> whole(octant());
        ASSERT_NE(whole->make_sur(0.05), nullptr);
        pieces[0] = pieces[1] = nullptr;
        if (dir == 0)
            s->split_u(0.1, pieces);
        else
            s->split_v(0.1, pieces);
        // The lower piece is the split blend itself, still owned by s. Only pieces[1] is a new
        // object and needs an owner of its own; wrapping pieces[0] as well would delete the blend
        // twice.
        ASSERT_EQ(pieces[0], s.get());
        ASSERT_NE(pieces[1], nullptr);
        std::unique_ptr<VBL_SURF> upper(static_cast<VBL_SURF *>(pieces[1]));
        EXPECT_EQ(upper->type(), VBL_SURF::id());
        EXPECT_EQ(upper->n(), 3);
        // Only the approximation is cut: the lower one ends at 0.1 and the upper one starts there
        // in the split direction.
        par_box const lo = bs3_surface_range(s->sur()), hi = bs3_surface_range(upper->sur());
        EXPECT_NEAR(dir == 0 ? lo.u_range().end_pt() : lo.v_range().end_pt(), 0.1, 1e-12);
        EXPECT_NEAR(dir == 0 ? hi.u_range().start_pt() : hi.v_range().start_pt(), 0.1, 1e-12);
        // Both still evaluate the whole polygon.
        for (par_pos const &p : interior()) {
            EXPECT_LT((at(*s, p) - at(*whole, p)).len(), 1e-9);
            EXPECT_LT((at(*upper, p) - at(*whole, p)).len(), 1e-9);
        }
    }
}

TEST_F(VblOffsetTest, AppendLeavesBothUnchanged) {
    std::unique_ptr<open_vbl> a(octant()), b(octant());
    ASSERT_NE(a->make_sur(0.05), nullptr);
    ASSERT_NE(b->make_sur(0.05), nullptr);
    // The handles are kept to show that neither append replaces an approximation, on the blend
    // called or on its argument.
    bs3_surface const sa = a->sur(), sb = b->sur();
    a->append_u(*b);
    a->append_v(*b);
    EXPECT_EQ(a->sur(), sa);
    EXPECT_EQ(b->sur(), sb);
}

TEST_F(VblOffsetTest, FlatSquareOffsets) {
    std::unique_ptr<open_vbl> s(flat_square());
    // The range is symmetric about zero for the flat square. Distances of 8000 either way lie
    // outside it, so offset returns null for them.
    interval const r = s->suggest_offset();
    EXPECT_NEAR(r.start_pt(), -7692.3076923076915, 1e-12 * 7692.3);
    EXPECT_NEAR(r.end_pt(), 7692.3076923076915, 1e-12 * 7692.3);
    EXPECT_EQ(s->offset(8000.0), nullptr);
    EXPECT_EQ(s->offset(-8000.0), nullptr);
    std::unique_ptr<VBL_SURF> o(s->offset(1.0));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->type_name(), "offsetvbsur");
    for (par_pos const &p : interior()) {
        // The square's normal is +z, so an offset by 1 lifts each point to z = 1 and leaves x and
        // y as they were.
        position const P = at(*o, p), B = at(*s, p);
        EXPECT_NEAR(P.z(), 1.0, 1e-12);
        EXPECT_NEAR(P.x(), B.x(), 1e-12);
        EXPECT_NEAR(P.y(), B.y(), 1e-12);
    }
    // An offset of the offset is an offset of the base by the sum.
    std::unique_ptr<VBL_SURF> oo(o->offset(0.5));
    ASSERT_NE(oo, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<VBL_OFFSURF *>(oo.get())->offset_distance(), 1.5);
    for (par_pos const &p : interior())
        EXPECT_NEAR(at(*oo, p).z(), 1.5, 1e-12);
    // The side geometry stays that of the base: the sides are still at z = 0 although the surface
    // is at 1.5. Only evaluation adds the distance.
    EXPECT_EQ(oo->boundary(0)->bound().low().z(), 0.0);
    // The range of the offset is the base's shifted.
    interval const ro = o->suggest_offset();
    // Ranges are measured from the surface asked. The base allows up to about 7692.3, and the
    // blend already offset by 1 has about 7691.3 left. So 7692 is refused here although the base
    // itself would accept it.
    EXPECT_NEAR(ro.start_pt(), r.start_pt() - 1.0, 1e-9);
    EXPECT_NEAR(ro.end_pt(), r.end_pt() - 1.0, 1e-9);
    EXPECT_EQ(o->offset(7692.0), nullptr);
}

TEST_F(VblOffsetTest, DegenerateSideRefusesOffset) {
    std::unique_ptr<open_vbl> s(five_sided());
    // Even a distance as small as 0.01 is refused, so it is the collapsed side that decides here
    // and not the size of the offset.
    EXPECT_EQ(s->offset(0.01), nullptr);
}

TEST_F(VblOffsetTest, OctantOffsetAgainstDifferencesAndTheBaseNormal) {
    std::unique_ptr<open_vbl> s(octant());
    interval const r = s->suggest_offset();
    EXPECT_TRUE(r.start_pt() < -0.1 || r.end_pt() > 0.1);
    // The sign follows the range: 0.1 if the range reaches beyond it, otherwise -0.1. The check
    // above makes sure that one of the two lies inside, so offset has no reason to refuse the
    // distance.
    double const d = r.end_pt() > 0.1 ? 0.1 : -0.1;
    std::unique_ptr<VBL_SURF> o(s->offset(d));
    ASSERT_NE(o, nullptr);
    double const h = 1e-5;
    for (par_pos const &p : interior()) {
        position P;
        vector d1[2], d2[3];
        o->eval(p, P, d1, d2);
        position B;
        vector b1[2];
        s->eval(p, B, b1);
        // Between vectors * is the cross product and % the dot product. The expected point is
        // rebuilt from the base's own derivatives as B + d * n with n the unit vector of Su x Sv,
        // so the order of the factors fixes the side to which a positive distance goes.
        vector const n = normalise(b1[0] * b1[1]);
        EXPECT_LT((P - (B + d * n)).len(), 1e-12);
        // First derivatives are compared with central differences of positions, second ones with
        // central differences of first derivatives. Differencing positions twice would divide
        // rounding errors by h * h = 1e-10 and drown the result.
        position Pu0, Pu1, Pv0, Pv1;
        vector u0[2], u1[2], v0[2], v1[2];
        o->eval(par_pos(p.u - h, p.v), Pu0, u0);
        o->eval(par_pos(p.u + h, p.v), Pu1, u1);
        o->eval(par_pos(p.u, p.v - h), Pv0, v0);
        o->eval(par_pos(p.u, p.v + h), Pv1, v1);
        expect_near(d1[0], (Pu1 - Pu0) / (2 * h), 1e-6, "Pu");
        expect_near(d1[1], (Pv1 - Pv0) / (2 * h), 1e-6, "Pv");
        // The second derivatives carry the base's third ones (about 0.02 off without them).
        expect_near(d2[0], (u1[0] - u0[0]) / (2 * h), 1e-5, "Puu");
        // The mixed derivative is checked both ways, as the change of Pu along v here and of Pv
        // along u next. An error in only one of the first derivatives would make the two disagree.
        expect_near(d2[1], (v1[0] - v0[0]) / (2 * h), 1e-5, "Puv");
        expect_near(d2[1], (u1[1] - u0[1]) / (2 * h), 1e-5, "Pvu");
        expect_near(d2[2], (v1[1] - v0[1]) / (2 * h), 1e-5, "Pvv");
    }
}

TEST_F(VblOffsetTest, OperationsOfTheOffsetBlend) {
    std::unique_ptr<open_vbl> s(octant());
    // The base's approximation has to exist before the offset is made, as the checks on o's
    // approximation and grid size rest on it.
    ASSERT_NE(s->make_sur(0.05), nullptr);
    interval const r = s->suggest_offset();
    double const d = r.end_pt() > 0.1 ? 0.1 : -0.1;
    std::unique_ptr<VBL_OFFSURF> o(static_cast<VBL_OFFSURF *>(s->offset(d)));
    ASSERT_NE(o, nullptr);
    // Made with an approximation of its own at the base's grid size.
    ASSERT_NE(o->sur(), nullptr);
    EXPECT_EQ(o->approx_grid_size(), s->approx_grid_size());

    struct eval_case {
        bool first, second;
        int want;
    } const ev[] = {{true, true, -2}, {true, false, -1}, {false, false, 0}};
    // Three derivatives are asked for, but the third has no array. The expected result is minus
    // the highest order that has one: -2 with both arrays, -1 with the first alone and 0 with
    // none.
    for (auto const &c : ev) {
        vector a[2], b[3];
        vector *arrays[3] = {c.first ? a : nullptr, c.second ? b : nullptr, nullptr};
        position P;
        EXPECT_EQ(o->evaluate(par_pos(0.1, 0.1), P, c.first ? arrays : nullptr, 3), c.want);
    }
    vector a[2], b[3];
    vector *arrays[2] = {a, b};
    position P;
    // When just the two orders with arrays are asked for, the same count comes back positive.
    EXPECT_EQ(o->evaluate(par_pos(0.1, 0.1), P, arrays, 2), 2);

    int const base_acc = s->accurate_derivs();
    // The offset point needs the normal, which is built from first derivatives, so each order of
    // the offset uses one order more of the base. One is lost, and the count doesn't go below
    // zero.
    EXPECT_EQ(o->accurate_derivs(), base_acc > 0 ? base_acc - 1 : 0);
    EXPECT_FALSE(o->boundary_degenerate(0));
    EXPECT_STREQ(o->type_name(), "offsetvbsur");
    EXPECT_EQ(o->type(), VBL_OFFSURF::id());
    EXPECT_NE(VBL_OFFSURF::id(), VBL_SURF::id());

    box const bb = s->vbl_bound(), ob = o->vbl_bound();
    // The box grows by the absolute distance on all sides: for d = -0.1 it still moves out by 0.1
    // and not in, since a normal may point any way.
    expect_near(ob.low(), bb.low() - vector(1, 1, 1) * fabs(d), 1e-12, "low");
    expect_near(ob.high(), bb.high() + vector(1, 1, 1) * fabs(d), 1e-12, "high");

    interval const ro = o->suggest_offset();
    EXPECT_NEAR(ro.start_pt(), r.start_pt() - d, 1e-12);
    EXPECT_NEAR(ro.end_pt(), r.end_pt() - d, 1e-12);

    // Starting values that the call can't return, so the checks below show that both parameters
    // were written.
    double t0 = -5, t1 = -5;
    par_pos p0, p1;
    std::unique_ptr<curve> bc(o->boundary_curve(1, t0, t1, p0, p1));
    EXPECT_EQ(t0, 0.0);
    EXPECT_EQ(t1, 1.0);
    // Side i runs from vertex i - 1 to vertex i, so side 1 starts at vertex 0 and ends at vertex
    // 1.
    EXPECT_EQ(p0.u, o->vertex(0).u);
    EXPECT_NE(bc, nullptr);
    EXPECT_EQ(p1.v, o->vertex(1).v);

    // Split pieces are offset blends of the same distance.
    std::unique_ptr<VBL_OFFSURF> c(static_cast<VBL_OFFSURF *>(o->copy()));
    spl_sur *pieces[2] = {nullptr, nullptr};
    c->split_u(0.1, pieces);
    ASSERT_NE(pieces[1], nullptr);
    std::unique_ptr<VBL_SURF> up(static_cast<VBL_SURF *>(pieces[1]));
    // The type is asserted before the downcast that follows, which would be invalid on a plain
    // blend.
    ASSERT_EQ(up->type(), VBL_OFFSURF::id());
    EXPECT_EQ(static_cast<VBL_OFFSURF *>(up.get())->offset_distance(), d);
    for (par_pos const &p : interior())
        EXPECT_LT((at(*up, p) - at(*o, p)).len(), 1e-9);

    // The scaling scales the distance.
    *c *= scale_transf(2.0);
    // Exact equality is fair, because doubling a floating-point number loses no digits. After the
    // split c still evaluates the whole polygon, so the scaled points can be compared with o at
    // all the interior parameters.
    EXPECT_EQ(c->offset_distance(), 2 * d);
    for (par_pos const &p : interior())
        EXPECT_LT((at(*c, p) - at(*o, p) * scale_transf(2.0)).len(), 1e-9);
}

TEST_F(VblOffsetTest, OffsetRecordStartsWithTheDistanceAndRoundTrips) {
    std::unique_ptr<open_vbl> s(flat_square());
    std::unique_ptr<VBL_OFFSURF> o(static_cast<VBL_OFFSURF *>(s->offset(1.0)));
    ASSERT_NE(o, nullptr);
    // Both records are saved with the same version number, otherwise the part they share could
    // differ in layout.
    std::vector<std::string> const got = tokens(saved_text(300, [&] { o->save_data(); }));
    std::vector<std::string> const base = tokens(saved_text(300, [&] { s->save_data(); }));
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "1");
    EXPECT_EQ(got[1], "4");
    EXPECT_EQ(got[2], "plane");
    // Everything after the first token has to be the base's record, token for token. The offset
    // thus adds its distance in front and changes nothing behind it.
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), base);
}

TEST_F(VblOffsetTest, SavedOffsetBlendRestoresEqual) {
    struct rt_case {
        char const *name;
        bool approximated;
    } const cases[] = {{"without approximation", false}, {"approximated", true}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(octant());
        if (c.approximated) {
            ASSERT_NE(s->make_sur(0.05), nullptr);
        }
        interval const r = s->suggest_offset();
        double const d = r.end_pt() > 0.1 ? 0.1 : -0.1;
        // Kept as a plain pointer because the spline below takes the definition over; a unique_ptr
        // beside it would delete it a second time.
        VBL_OFFSURF *o = static_cast<VBL_OFFSURF *>(s->offset(d));
        ASSERT_NE(o, nullptr);
        spline held(o);
        set_versions(300);
        curve_test::text_file f;
        // The table remembers definitions already saved, so that repeats can be written as
        // references. Starting it afresh makes this record hold the full definition, and emptying
        // it afterwards keeps the entry from reaching the next case.
        init_subtype_io_table();
        save_subtype(o);
        empty_subtype_io_table();
        EXPECT_EQ(tokens(f.bytes())[1], "offsetvbsur") << f.bytes().substr(0, 40);
        spline back = splsur_test::restored_definition();
        ASSERT_NE(back.get_spl_sur(), nullptr);
        ASSERT_STREQ(back.get_spl_sur()->type_name(), "offsetvbsur");
        VBL_SURF const *b = static_cast<VBL_SURF const *>(back.get_spl_sur());
        EXPECT_EQ(static_cast<VBL_OFFSURF const *>(b)->offset_distance(), d);
        // An approximation is expected after restoring in both cases, including the one where the
        // base had none when the offset was made.
        EXPECT_EQ(b->sur() != nullptr, true);
        for (par_pos const &p : interior())
            EXPECT_LT((at(*b, p) - at(*o, p)).len(), 1e-7);
    }
}

TEST_F(VblOffsetTest, FlatSquareLineCounts) {
    std::unique_ptr<open_vbl> s(flat_square());
    int m = 0, k = 0;
    // The total is the return value and the two separate counts come back through m and k. This
    // line crosses the square's full width, from u = -1 to u = 1.
    EXPECT_EQ(vbl_param_line_counts(*s, par_pos(-1, 0.3), par_pos(1, 0.3), m, k), 16);
    EXPECT_EQ(m, 8);
    EXPECT_EQ(k, 4);
    // A short line keeps two main points.
    EXPECT_EQ(vbl_param_line_counts(*s, par_pos(0, 0), par_pos(0.05, 0), m, k), 2);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(k, 0);
}

TEST_F(VblOffsetTest, ParameterLinesFollowThePolygonLines) {
    struct line_case {
        char const *name;
        open_vbl *(*make)();
        bool along_u;
        double at;
    } const cases[] = {
        {"square, v = 0.3", [] { return flat_square(); }, true, 0.3},
        {"square, u = -0.2", [] { return flat_square(); }, false, -0.2},
        {"octant, v = 0.1", [] { return octant(); }, true, 0.1},
        {"octant, u = 0.2", [] { return octant(); }, false, 0.2},
        {"five sides, u = 0", [] { return five_sided(); }, false, 0.0},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        // The spline owns the definition from here on, so def stays valid for as long as S does
        // and must not be deleted.
        open_vbl *def = c.make();
        spline S(def);
        // The interval is the part of the line inside the polygon. The curve has to be
        // parametrised over just that part, which the range checks below test.
        interval const I = c.along_u ? def->u_range_for_v(c.at) : def->v_range_for_u(c.at);
        std::unique_ptr<curve> cu(c.along_u ? def->u_param_line(c.at, S) : def->v_param_line(c.at, S));
        ASSERT_NE(cu, nullptr);
        ASSERT_EQ(cu->type(), 11);  // an intcurve
        intcurve const *ic = static_cast<intcurve const *>(cu.get());
        interval const r = cu->param_range();
        EXPECT_NEAR(r.start_pt(), I.start_pt(), 1e-12);
        EXPECT_NEAR(r.end_pt(), I.end_pt(), 1e-12);
        // The floor of 1e-9 leaves room for rounding where the fit tolerance is zero or tiny, as a
        // straight line on the flat square may give.
        double const tol = ic->fitol() > 1e-9 ? ic->fitol() : 1e-9;
        // The cubic's points densely, as a polyline; each surface point lies within the fit
        // tolerance of it (the two need not share the parametrisation).
        std::vector<position> poly;
        // The last argument of eval_position admits the approximate position, so the fitted curve
        // itself is sampled, at 4001 points that make 4000 segments.
        for (int j = 0; j <= 4000; ++j)
            poly.push_back(cu->eval_position(I.interpolate(j / 4000.0), 0, 1));
        expect_near(poly.front(), at(*def, c.along_u ? par_pos(I.start_pt(), c.at) : par_pos(c.at, I.start_pt())),
                    1e-9, "start");
        expect_near(poly.back(), at(*def, c.along_u ? par_pos(I.end_pt(), c.at) : par_pos(c.at, I.end_pt())), 1e-9,
                    "end");
        for (int j = 0; j <= 40; ++j) {
            double const t = I.interpolate(j / 40.0);
            position const P = at(*def, c.along_u ? par_pos(t, c.at) : par_pos(c.at, t));
            double best = 1e300;
            for (size_t q = 0; q + 1 < poly.size(); ++q) {
                vector const e = poly[q + 1] - poly[q];
                double const ee = e % e;
                // f places the foot of the perpendicular along the segment, and the clamp moves it
                // to the nearer end when it falls outside. For a segment of length 2 and a point
                // projecting 3 along it, f = 6 / 4 = 1.5 becomes 1, the far end. A segment without
                // length takes f = 0, which avoids dividing by zero.
                double f = ee > 0.0 ? ((P - poly[q]) % e) / ee : 0.0;
                f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
                double const dd = (P - (poly[q] + f * e)).len();
                if (dd < best)
                    best = dd;
            }
            EXPECT_LT(best, tol) << t;
        }
    }
}

TEST_F(VblOffsetTest, LinesWithoutLengthAreNull) {
    open_vbl *def = flat_square();
    spline S(def);
    EXPECT_EQ(vbl_param_line(*def, par_pos(0.2, 0.2), par_pos(0.2, 0.2), 0.0, 1.0, S), nullptr);
    // The ends differ in the polygon, but the parameter interval is only 1e-12 long, and that
    // alone makes the result null.
    EXPECT_EQ(vbl_param_line(*def, par_pos(-1, 0), par_pos(1, 0), 0.5, 0.5 + 1e-12, S), nullptr);
    // A line that misses the polygon.
    EXPECT_EQ(def->u_param_line(5.0, S), nullptr);
}

TEST_F(VblOffsetTest, OffsetBoundaryIsTheLineAlongTheSide) {
    std::unique_ptr<open_vbl> s(flat_square());
    std::unique_ptr<VBL_SURF> o(s->offset(1.0));
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        double t0 = -1, t1 = -1;
        par_pos a, b;
        std::unique_ptr<curve> cu(o->boundary_curve(i, t0, t1, a, b));
        ASSERT_NE(cu, nullptr);
        EXPECT_EQ(t0, 0.0);
        EXPECT_EQ(t1, 1.0);
        // For i = 0 this asks for vertex(-1), so vertex has to wrap round to the last corner.
        expect_near(cu->eval_position(0.0, 0, 1), at(*o, o->vertex(i - 1)), 1e-9, "start");
        expect_near(cu->eval_position(1.0, 0, 1), at(*o, o->vertex(i)), 1e-9, "end");
        // In contrast to boundary(i), which stays on the base, boundary_curve follows the offset
        // surface: the middle of each side is at z = 1.
        EXPECT_NEAR(cu->eval_position(0.5, 0, 1).z(), 1.0, 1e-9);
    }
}

namespace {

// An offset blend over four collinear corners: the base's Su × Sv vanishes everywhere.
class flat_line_off : public VBL_OFFSURF {
public:
    flat_line_off() : VBL_OFFSURF(4, 1.0) {
        // The corners are out of order along the x axis, so that neighbours are always distinct
        // and each side has a direction to normalise. Side i joins corner i - 1 to corner i: 2 to
        // 3, 3 to 1, 1 to 0 and 0 to 2 in x. (i + 3) % 4 is the previous index without going
        // negative.
        position const pts[4] = {position(3, 0, 0), position(1, 0, 0), position(0, 0, 0), position(2, 0, 0)};
        for (int i = 0; i < 4; ++i) {
            position const &a = pts[(i + 3) % 4], &b = pts[i];
            // The direction is a unit vector, so the line's parameter is arc length and its range
            // runs from 0 to the distance between the two corners.
            set_geometry(i, straight(a, normalise(b - a)), 0.0, (b - a).len(), 1.0, 0);
        }
    }
    void give_approximation(bs3_surface s, double band) {
        set_sur(s);
        coord_tol = band;
    }
    // Evaluates the blend before the distance is applied, giving the point from which an offset
    // would start.
    position base_at(par_pos const &p) const {
        position P;
        _eval_no_offset(p, P, nullptr, nullptr);
        return P;
    }
};

}  // namespace

TEST_F(VblOffsetTest, WhereTheBaseNormalVanishes) {
    // This one has no approximation to fall back on, so the evaluator has to cope with the missing
    // normal by itself.
    flat_line_off plain;
    for (par_pos const &p : interior()) {
        position P;
        vector d1[2], d2[3];
        plain.eval(p, P, d1, d2);
        // Nothing to move along: the base point.
        expect_near(P, plain.base_at(p), 1e-15, "base");
        // Normalising a zero cross product would divide by zero; these checks catch infinities or
        // NaNs that reach the second derivatives.
        EXPECT_TRUE(std::isfinite(d2[0].x()) && std::isfinite(d2[2].z()));
    }
    flat_line_off approximated;
    approximated.give_approximation(flat_approximation(7.0), 0.01);
    for (par_pos const &p : interior()) {
        position P;
        approximated.eval(p, P);
        // The approximation answers.
        EXPECT_NEAR(P.z(), 7.0, 1e-12);
    }
}

TEST_F(VblOffsetTest, OffsetOfAVertexBlendSpline) {
    spline S(flat_square());
    // The caller owns the new spline, while S keeps its own definition and is used again below.
    std::unique_ptr<spline> off(SUR_offset_vertex_blend(S, 1.0));
    ASSERT_NE(off, nullptr);
    ASSERT_EQ(off->get_spl_sur()->type(), VBL_OFFSURF::id());
    EXPECT_EQ(static_cast<VBL_OFFSURF const *>(off->get_spl_sur())->offset_distance(), 1.0);
    for (par_pos const &p : interior())
        EXPECT_NEAR(off->eval_position(p).z(), 1.0, 1e-12);
    // 1e5 is far beyond the flat square's limit of about 7692.3, and the refusal reaches the
    // caller as a null spline.
    EXPECT_EQ(SUR_offset_vertex_blend(S, 1e5), nullptr);
}

TEST_F(VblOffsetTest, PatchCoordinatesCornersAndOutside) {
    struct patch_case {
        char const *name;
        open_vbl *(*make)();
    } const cases[] = {{"square", [] { return flat_square(); }},
                       {"octant", [] { return octant(); }},
                       {"five sides", [] { return five_sided(); }}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(c.make());
        for (int a = 0; a < s->n(); ++a) {
            par_pos uv;
            position P;
            // Corner a of the polygon is at (1, 1) in its own patch, and (0, 0) is the centre
            // shared by all patches. The result is 0 because no derivatives were asked for.
            EXPECT_EQ(s->st_evaluate(a, par_pos(1, 1), uv, P), 0);
            EXPECT_NEAR(uv.u, s->vertex(a).u, 1e-12);
            EXPECT_NEAR(uv.v, s->vertex(a).v, 1e-12);
            expect_near(P, at(*s, s->vertex(a)), 1e-9, "corner");
            s->st_evaluate(a, par_pos(0, 0), uv);
            EXPECT_NEAR(uv.u, 0.0, 1e-15);
            EXPECT_NEAR(uv.v, 0.0, 1e-15);
            // Outside the square: nothing written.
            par_pos keep(7, 7);
            // Recognisable values are put in every output. With s = 1.1 beyond the patch's limit
            // of 1, the call has to return 0 despite the request for first derivatives and leave
            // them as they are.
            position untouched(5, 5, 5);
            vector d1[2] = {vector(9, 9, 9), vector(9, 9, 9)};
            vector *d[1] = {d1};
            EXPECT_EQ(s->st_evaluate(a, par_pos(1.1, 0.5), keep, untouched, d, 1), 0);
            EXPECT_EQ(keep.u, 7.0);
            expect_near(untouched, position(5, 5, 5), 0.0, "P");
            expect_near(d1[0], vector(9, 9, 9), 0.0, "Ps");
        }
    }
    // On four sides the squares are the quadrants: patch 0 is the identity.
    std::unique_ptr<open_vbl> sq(flat_square());
    for (par_pos const &st : {par_pos(0.3, 0.7), par_pos(0.9, 0.1), par_pos(0.5, 0.5)}) {
        par_pos uv;
        sq->st_evaluate(0, st, uv);
        EXPECT_NEAR(uv.u, st.u, 1e-13);
        EXPECT_NEAR(uv.v, st.v, 1e-13);
    }
}

TEST_F(VblOffsetTest, PatchDerivativesAgainstDifferences) {
    struct patch_case {
        char const *name;
        open_vbl *(*make)();
    } const cases[] = {{"octant", [] { return octant(); }}, {"five sides", [] { return five_sided(); }}};
    double const h = 1e-5;
    for (auto const &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<open_vbl> s(c.make());
        // Both helpers evaluate through st_evaluate itself, so the differences are taken in s and
        // t and test the chain rule from patch to polygon coordinates as well as the blend.
        auto point = [&](int a, double x, double y) {
            par_pos uv;
            position P;
            s->st_evaluate(a, par_pos(x, y), uv, P);
            return P;
        };
        auto firsts = [&](int a, double x, double y, vector out[2]) {
            par_pos uv;
            vector *d[1] = {out};
            // NULL_REF stands for an output that isn't wanted, here the position, as only the
            // first derivatives are needed.
            s->st_evaluate(a, par_pos(x, y), uv, NULL_REF, d, 1);
        };
        for (int a = 0; a < s->n(); ++a)
            for (par_pos const &st : {par_pos(0.3, 0.4), par_pos(0.7, 0.2), par_pos(0.5, 0.8)}) {
                par_pos uv;
                position P;
                vector d1[2], d2[3];
                vector *d[2] = {d1, d2};
                ASSERT_EQ(s->st_evaluate(a, st, uv, P, d, 2), 2);
                double const x = st.u, y = st.v;
                expect_near(d1[0], (point(a, x + h, y) - point(a, x - h, y)) / (2 * h), 1e-6, "Ps");
                expect_near(d1[1], (point(a, x, y + h) - point(a, x, y - h)) / (2 * h), 1e-6, "Pt");
                vector sp[2], sm[2], tp[2], tm[2];
                firsts(a, x + h, y, sp);
                firsts(a, x - h, y, sm);
                firsts(a, x, y + h, tp);
                firsts(a, x, y - h, tm);
                expect_near(d2[0], (sp[0] - sm[0]) / (2 * h), 1e-4, "Pss");
                // The mixed derivative is taken as the change of Ps along t. The second-order
                // bounds are looser than the first-order ones, 1e-4 against 1e-6.
                expect_near(d2[1], (tp[0] - tm[0]) / (2 * h), 1e-4, "Pst");
                expect_near(d2[2], (tp[1] - tm[1]) / (2 * h), 1e-4, "Ptt");
            }
    }
}

TEST_F(VblOffsetTest, OffsetDebugPrintsTheDistanceAfterTheBlend) {
    std::unique_ptr<open_vbl> s(flat_square());
    std::unique_ptr<VBL_SURF> o(s->offset(1.25));
    ASSERT_NE(o, nullptr);
    // The base's own output is the expected beginning, so the test doesn't repeat the layout of
    // the blend's text. The distance 1.25 is exact in binary and prints without rounding.
    std::string const base = obri_test::written([&](FILE *fp) { s->debug("L ", 1, fp); });
    std::string const text = obri_test::written([&](FILE *fp) { o->debug("L ", 1, fp); });
    EXPECT_EQ(text, base + "L offset: 1.25\n");
    // A null file has to be accepted; the call passes simply by returning.
    o->debug("L ", 1, nullptr);
}
