#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "facemover/api/edge_taper.h"
#include "facemover/api/lop_error.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/topology_compare.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using facemover_test::outermost;
using facemover_test::volume;
using obri_test::trial;

using EdgeTaper = FacemoverTest;

double const H = 1.5707963267949;
position const origin(0, 0, 0);
unit_vector const up(0, 0, 1);

obri_test::block_body block() { return obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)); }

// The edge of the block's face x = 4 on its bottom, running along +y.
EDGE *hinge(obri_test::block_body const &b) { return obri_test::block_detail::edge_between(b, 1, 3); }

std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (FACE *f = b->lump()->shell()->face(); f; f = f->next())
        out.push_back(f);
    return out;
}

// A "unit" vector 1.01 long.
unit_vector long_direction() {
    unit_vector u(0, 0, 1);
    static_cast<vector &>(u) = vector(0, 0, 1.01);
    return u;
}

// The edge of the block between two vertices given by index.
EDGE *block_edge(BODY *b, position const &p, position const &q) {
    for (FACE *f : faces_of(b))
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            do {
                position const s = c->edge()->start()->geometry()->coords(), t = c->edge()->end()->geometry()->coords();
                if (((s - p).len() < 1e-12 && (t - q).len() < 1e-12) || ((s - q).len() < 1e-12 && (t - p).len() < 1e-12))
                    return c->edge();
                c = c->next();
            } while (c != l->start());
        }
    return nullptr;
}

TEST_F(EdgeTaper, ArgumentChecks) {
    struct row {
        char const *what;
        int n;
        position e0, e1;  // the taper edge of the face x = 4
        unit_vector dir;
        double angle;
        char const *error;
    } const rows[] = {
        {"no faces", 0, position(4, 0, 0), position(4, 3, 0), up, 0.1, "LOP_TWK_NO_FACE"},
        {"an edge off the face", 1, position(0, 0, 0), position(0, 3, 0), up, 0.1, "LOP_TWK_NO_EDGE"},
        {"an edge along the draft", 1, position(4, 0, 0), position(4, 0, 2), up, 0.1, "LOP_TWK_NO_EDGE"},
        {"a long direction", 1, position(4, 0, 0), position(4, 3, 0), long_direction(), 0.1, "LOP_TAP_BAD_NORMAL"},
        {"angle 0", 1, position(4, 0, 0), position(4, 3, 0), up, 0.0, "LOP_TAP_BAD_ANGLE"},
        {"a right angle", 1, position(4, 0, 0), position(4, 3, 0), up, H, "LOP_TAP_BAD_ANGLE"},
        {"minus a right angle", 1, position(4, 0, 0), position(4, 3, 0), up, -H, "LOP_TAP_BAD_ANGLE"},
        {"just under", 1, position(4, 0, 0), position(4, 3, 0), up, H - 2 * resnor, nullptr},
        {"just over minus", 1, position(4, 0, 0), position(4, 3, 0), up, -(H - 2 * resnor), nullptr},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        outcome const o = outermost([] { return block().body; },
                                    [&](BODY *b) {
                                        FACE *f = faces_of(b)[1];
                                        EDGE *e = block_edge(b, r.e0, r.e1);
                                        return api_edge_taper_faces(r.n, &f, &e, r.dir, r.angle, origin, origin);
                                    });
        if (r.error) {
            EXPECT_EQ(o.error_number(), lop_code(r.error));
        } else {
            EXPECT_NE(o.error_number(), lop_code("LOP_TAP_BAD_ANGLE"));
        }
    }
    EXPECT_STREQ(find_err_mess(lop_code("LOP_TWK_NO_EDGE")), "no solution for an edge");
}

// The edge taper writes no trace line.
TEST_F(EdgeTaper, TracesNothing) {
    trial([&] {
        obri_test::block_body b = block();
        FACE *f = b.faces[1];
        EDGE *e = hinge(b);
        facemover_test::debug_level api("api", 40);
        std::string const text = facemover_test::debug_text(
            [&] { EXPECT_TRUE(api_edge_taper_faces(1, &f, &e, up, 0.1, origin, origin).ok()); });
        EXPECT_EQ(text, "");
    });
}

// The face x = 4 hinged on its bottom edge turns by the angle (by atan(tan a / sin 45) for a
// draft at 45 degrees to the edge): the hinge and its vertices stay, the top edge moves in by
// 2 tan of the turn and the volume loses the wedge.
TEST_F(EdgeTaper, TheBlocksSideAboutItsBottomEdge) {
    double const r2 = sqrt(0.5);
    struct row {
        char const *what;
        unit_vector dir;
        double angle, turn;
    } const rows[] = {
        {"up by 0.1", up, 0.1, 0.1},
        {"up by -0.1", up, -0.1, -0.1},
        {"up by 0.3", up, 0.3, 0.3},
        {"at 45 degrees", unit_vector(0, 1, 1), 0.1, atan(tan(0.1) / r2)},
    };
    for (row const &r : rows)
        trial([&] {
            SCOPED_TRACE(r.what);
            obri_test::block_body b = block();
            FACE *f = b.faces[1];
            EDGE *e = hinge(b);
            CURVE *curve = e->geometry();
            outcome const o = api_edge_taper_faces(1, &f, &e, r.dir, r.angle, origin, origin);
            ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
            EXPECT_EQ(e->geometry(), curve);
            EXPECT_NEAR((e->start()->geometry()->coords() - position(4, 0, 0)).len(), 0.0, 0.0);
            EXPECT_NEAR((e->end()->geometry()->coords() - position(4, 3, 0)).len(), 0.0, 0.0);
            for (int i : {5, 7})
                EXPECT_NEAR(b.vertices[i]->geometry()->coords().x(), 4.0 - 2.0 * tan(r.turn), 1e-9);
            EXPECT_NEAR(volume(b.body), 24.0 - 6.0 * tan(r.turn), 1e-6);
        });
}

// A reversed face is turned by the negated angle: the same plane in space as the forward face.
TEST_F(EdgeTaper, AReversedFace) {
    trial([&] {
        obri_test::block_body b = block();
        obri_test::block_body r = block();
        r.faces[1]->set_geometry(make_surface(plane(position(4, 0, 0), unit_vector(-1, 0, 0))));
        r.faces[1]->set_sense(1);
        EDGE *eb = hinge(b), *er = hinge(r);
        FACE *fb = b.faces[1], *fr = r.faces[1];
        int okb = 0, okr = 0;
        EDGE_TAPER tb(1, &fb, &eb, up, 0.2, origin, origin, okb);
        EDGE_TAPER tr(1, &fr, &er, up, 0.2, origin, origin, okr);
        ASSERT_TRUE(okb && okr);
        plane const &pb = static_cast<plane const &>(tb.tool_surface(0)->equation());
        plane const &pr = static_cast<plane const &>(tr.tool_surface(0)->equation());
        EXPECT_NEAR((pb.normal + pr.normal).len(), 0.0, 1e-12);
        EXPECT_NEAR((pb.normal - vector(cos(0.2), 0, sin(0.2))).len(), 0.0, 1e-12);
        EXPECT_NEAR((pr.root_point - pb.root_point) % pb.normal, 0.0, 1e-12);
    });
}

// A face on a spline swept along the draft becomes a swept taper; tapering it again tilts the
// same taper further (the angles add, the defining surface stays the first spline).
TEST_F(EdgeTaper, ReTaperingASweptTaper) {
    double const a1 = 0.1, a2 = 0.15;
    trial([&] {
        obri_test::block_body b = block();
        obri_test::put_on_flat_spline(b.faces[1], position(4, 0, 0), vector(0, 3, 0), vector(0, 0, 2));
        FACE *f = b.faces[1];
        EDGE *e = hinge(b);
        outcome o = api_edge_taper_faces(1, &f, &e, up, a1, origin, origin);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
        ASSERT_STREQ(f->geometry()->equation().type_name(), "swepttapersur-spline");
        EXPECT_NEAR(volume(b.body), 24.0 - 6.0 * tan(a1), 1e-5);
        o = api_edge_taper_faces(1, &f, &e, up, a2, origin, origin);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
        surface const &s = f->geometry()->equation();
        ASSERT_STREQ(s.type_name(), "swepttapersur-spline");
        auto const *t = static_cast<swept_tpr_spl_sur const *>(static_cast<spline const &>(s).get_spl_sur());
        EXPECT_STREQ(t->def_surf()->type_name(), "exactsur-spline");
        EXPECT_NEAR(t->sine_angle(), sin(a1 + a2), 1e-12);
        EXPECT_NEAR(volume(b.body), 24.0 - 6.0 * tan(a1 + a2), 1e-5);
    });
}

// A cone turned past its axis, or a face that cannot be tapered, fails with its message and
// leaves the body as it was.
TEST_F(EdgeTaper, Failures) {
    outcome o = outermost([] { return obri_test::make_chamfered_cylinder_body(3, 4, 1).body; },
                          [](BODY *b) {
                              FACE *f = faces_of(b)[2];
                              EDGE *e = f->loop()->start()->edge();
                              return api_edge_taper_faces(1, &f, &e, up, 1.0, origin, origin);
                          });
    EXPECT_EQ(o.error_number(), lop_code("LOP_TAP_BAD_ANGLE"));
    o = outermost([] { return obri_test::make_capped_cylinder_body(3, 4, 2, 5).body; },
                  [](BODY *b) {
                      FACE *f = faces_of(b)[3];
                      EDGE *e = f->loop()->start()->edge();
                      return api_edge_taper_faces(1, &f, &e, up, 0.1, origin, origin);
                  });
    EXPECT_EQ(o.error_number(), lop_code("LOP_TAP_NO_SURF"));
    EXPECT_STREQ(find_err_mess(o.error_number()), "could not taper surface as requested");
}

// The top of a prism over a notched profile, given twice with the two edges of its notch:
// it is first split through their shared end along the draft, then each half turns about its
// own edge by atan(tan a / sin phi), phi the angle between the edge and the draft. By symmetry
// the volume loses twice tan of the turn times the first moment of a half about its edge.
TEST_F(EdgeTaper, AFaceGivenTwiceIsSplitFirst) {
    double const a = 0.1;
    trial([&] {
        obri_test::lop_body b =
            obri_test::make_prism_body({{0, 0}, {1.5, 0.5}, {3, 0}, {3, 2}, {0, 2}}, 4.0);
        FACE *top = b.faces[1];
        FACE *faces[2] = {top, top};
        EDGE *edges[2] = {block_edge(b.body, position(0, 0, 4), position(1.5, 0.5, 4)),
                          block_edge(b.body, position(1.5, 0.5, 4), position(3, 0, 4))};
        ASSERT_TRUE(edges[0] && edges[1]);
        unit_vector const draft(0, 1, 0);
        outcome const o = api_edge_taper_faces(2, faces, edges, draft, a, origin, origin);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
        EXPECT_EQ(faces_of(b.body).size(), 8u);
        // The half x in [0, 1.5]: its area, centroid and distance from its edge.
        double const xs[4] = {0, 1.5, 1.5, 0}, ys[4] = {0, 0.5, 2, 2};
        double A = 0, cx = 0, cy = 0;
        for (int k = 0; k < 4; ++k) {
            int const l = (k + 1) % 4;
            double const c = xs[k] * ys[l] - xs[l] * ys[k];
            A += c / 2;
            cx += (xs[k] + xs[l]) * c / 6;
            cy += (ys[k] + ys[l]) * c / 6;
        }
        cx /= A;
        cy /= A;
        double const len = hypot(1.5, 0.5);
        double const rho = (-0.5 * cx + 1.5 * cy) / len;
        double const sin_phi = sqrt(1.0 - (0.5 / len) * (0.5 / len));
        double const turn = atan(tan(a) / sin_phi);
        EXPECT_NEAR(volume(b.body), 4.0 * 5.25 - 2.0 * tan(turn) * A * rho, 1e-6);
    });
}

// Feet on the taper edge: a point of the edge is its own foot; a point of the face has its
// foot down the draft, found between samples; a face whose normal runs along the draft finds
// none, and the walk round its loop ends.
TEST_F(EdgeTaper, FeetOnTheTaperEdge) {
    trial([&] {
        obri_test::block_body b = block();
        FACE *f = b.faces[1];
        EDGE *e = hinge(b);
        int ok = 0;
        EDGE_TAPER t(1, &f, &e, up, 0.1, origin, origin, ok);
        ASSERT_TRUE(ok);
        COEDGE *c = e->coedge()->loop()->face() == f ? e->coedge() : e->coedge()->partner();
        position foot;
        EDGE *on = e;
        EXPECT_EQ(t.find_foot(c, position(4, 1, 0), foot, on), 1);
        EXPECT_NEAR((foot - position(4, 1, 0)).len(), 0.0, 1e-12);
        EXPECT_EQ(t.find_foot(c, position(4, 1.3, 1.5), foot, on), 1);
        EXPECT_NEAR((foot - position(4, 1.3, 0)).len(), 0.0, 1e-9);
        EXPECT_EQ(on, e);
    });
    trial([&] {
        obri_test::block_body b = block();
        FACE *f = b.faces[5];
        EDGE *e = obri_test::block_detail::edge_between(b, 4, 5);
        int ok = 0;
        EDGE_TAPER t(1, &f, &e, up, 0.1, origin, origin, ok);
        ASSERT_TRUE(ok);
        COEDGE *c = e->coedge()->loop()->face() == f ? e->coedge() : e->coedge()->partner();
        position foot;
        EDGE *on = e;
        EXPECT_EQ(t.find_foot(c, position(1.3, 1.0, 2.0), foot, on), 0);
        EXPECT_NEAR((foot - position(1.3, 1.0, 2.0)).len(), 0.0, 0.0);
    });
}

// The block whose bottom edge under x = 4 is two edges on one line, parted at (4, 1.5, 0). Faces:
// bottom, top, front, right, back, left.
obri_test::lop_body parted_hinge_block() {
    std::vector<position> const p = {position(0, 0, 0), position(4, 0, 0), position(4, 3, 0), position(0, 3, 0),
                                     position(0, 0, 2), position(4, 0, 2), position(4, 3, 2), position(0, 3, 2),
                                     position(4, 1.5, 0)};
    obri_test::lop_body b = obri_test::make_polyhedron_body(
        p, {{0, 3, 2, 8, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 6, 5, 1, 8}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    EDGE *first = nullptr, *second = nullptr;
    for (EDGE *e : b.edges) {
        position const s = e->start()->geometry()->coords(), t = e->end()->geometry()->coords();
        if (s.x() == 4 && t.x() == 4 && s.z() == 0 && t.z() == 0)
            (s.y() + t.y() < 3 ? first : second) = e;
    }
    // One line under both, running the same way.
    bool const up1 = first->start()->geometry()->coords().y() < first->end()->geometry()->coords().y();
    bool const up2 = second->start()->geometry()->coords().y() < second->end()->geometry()->coords().y();
    if (up1 == up2)
        second->set_geometry(first->geometry());
    return b;
}

// An edge along the taper edge, between the same two faces, keeps its curve and its ends stay.
TEST_F(EdgeTaper, EdgesAlongTheTaperEdgeStay) {
    double const a = 0.1;
    trial([&] {
        obri_test::lop_body b = parted_hinge_block();
        FACE *f = b.faces[3];
        EDGE *hinge_edge = nullptr, *other = nullptr;
        for (EDGE *e : b.edges) {
            position const s = e->start()->geometry()->coords(), t = e->end()->geometry()->coords();
            if (s.x() == 4 && t.x() == 4 && s.z() == 0 && t.z() == 0)
                (s.y() + t.y() < 3 ? hinge_edge : other) = e;
        }
        ASSERT_TRUE(hinge_edge && other);
        CURVE *kept = other->geometry();
        outcome const o = api_edge_taper_faces(1, &f, &hinge_edge, up, a, origin, origin);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
        EXPECT_EQ(other->geometry(), kept);
        for (VERTEX *v : {other->start(), other->end()})
            EXPECT_NEAR(v->geometry()->coords().z(), 0.0, 0.0);
        EXPECT_NEAR(volume(b.body), 24.0 - 6.0 * tan(a), 1e-6);
    });
}

// A circular cone hinged on one of its circles is re-angled on that circle.
TEST_F(EdgeTaper, AConeHingedOnACircle) {
    trial([&] {
        obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(3, 4, 1);
        FACE *f = b.faces[2];
        EDGE *e = b.edges[1];
        int ok = 0;
        double const a = 0.2;
        EDGE_TAPER t(1, &f, &e, up, a, origin, origin, ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(t.tool_surface(0)->equation().type(), 2);
        cone const &c = static_cast<cone const &>(t.tool_surface(0)->equation());
        cone const &old = static_cast<cone const &>(f->geometry()->equation());
        // The draft runs along the axis: the angle turns back.
        double const q = -a, s = old.sine_angle, k = old.cosine_angle;
        EXPECT_NEAR(c.sine_angle, cos(q) * s + sin(q) * k, 1e-12);
        EXPECT_NEAR(c.cosine_angle, cos(q) * k - sin(q) * s, 1e-12);
        EXPECT_NEAR((c.base.centre - position(0, 0, 3)).len(), 0.0, 1e-12);
        EXPECT_NEAR(c.base.major_axis.len(), 3.0, 1e-12);
    });
}

// The chamfered cylinder's side hinged on its bottom circle: a cone of radius 3 - z tan a, which
// now meets the chamfer's cone r = 6 - z at z1 = 3 / (1 - tan a); the volume is the two
// frusta's.
TEST_F(EdgeTaper, ACylinderHingedOnItsBottomCircle) {
    for (double a : {0.1, -0.1})
        trial([&] {
            SCOPED_TRACE(a);
            obri_test::lop_body b = obri_test::make_chamfered_cylinder_body(3, 4, 1);
            FACE *f = b.faces[1];
            EDGE *e = b.edges[0];
            outcome const o = api_edge_taper_faces(1, &f, &e, up, a, origin, origin);
            ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
            EXPECT_EQ(faces_of(b.body).size(), 4u);
            double const t = tan(a), z1 = 3.0 / (1.0 - t), r1 = 6.0 - z1;
            auto frustum = [](double h, double R, double r) { return M_PI * h * (R * R + R * r + r * r) / 3.0; };
            EXPECT_NEAR(volume(b.body), frustum(z1, 3.0, r1) + frustum(4.0 - z1, r1, 2.0), 1e-5);
            position const p = b.edges[1]->start()->geometry()->coords();
            EXPECT_NEAR(p.z(), z1, 1e-9);
            EXPECT_NEAR(hypot(p.x(), p.y()), r1, 1e-9);
        });
}

}  // namespace
