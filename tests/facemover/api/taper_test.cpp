#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/taper.h"
#include "intersct/kernbody/massprop/mass_props.h"
#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "outside/roundkit/blend_attribs.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/topology_compare.h"

namespace {

// The operations own what they hold (the taper plane): a copy would free it twice.
static_assert(!std::is_copy_constructible_v<TAPER> && !std::is_copy_assignable_v<TAPER>);

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using facemover_test::outermost;
using facemover_test::volume;
using obri_test::trial;

using TaperFaces = FacemoverTest;

double const H = 1.5707963267949;

position const origin(0, 0, 0);

// A "unit" vector 1.01 long, as a careless caller might pass.
unit_vector long_normal() {
    unit_vector u(0, 0, 1);
    static_cast<vector &>(u) = vector(0, 0, 1.01);
    return u;
}

bool same(vector const &a, vector const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }
bool same(position const &a, position const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }
unit_vector const up(0, 0, 1);

// Every loop closed, every edge with two coedges of opposite senses, every vertex on its
// edges' curves and its faces' surfaces; the face, edge and vertex counts.
struct shape {
    int faces = 0, edges = 0, vertices = 0;
};
shape check_solid(BODY *b) {
    shape s;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;
    for (LUMP *l = b->lump(); l; l = l->next())
        for (SHELL *sh = l->shell(); sh; sh = sh->next())
            for (FACE *f = sh->face(); f; f = f->next()) {
                ++s.faces;
                for (LOOP *lp = f->loop(); lp; lp = lp->next()) {
                    COEDGE *c = lp->start();
                    int n = 0;
                    do {
                        EXPECT_EQ(c->next()->previous(), c);
                        EXPECT_EQ(c->loop(), lp);
                        EDGE *e = c->edge();
                        EXPECT_NE(c->partner(), nullptr);
                        if (c->partner()) {
                            EXPECT_EQ(c->partner()->partner(), c);
                            EXPECT_NE(c->partner()->sense(), c->sense());
                        }
                        position const p = c->start()->geometry()->coords();
                        if (e->geometry()) {
                            position foot;
                            e->geometry()->equation().point_perp(p, foot);
                            EXPECT_LT((foot - p).len(), resabs);
                        }
                        position on;
                        f->geometry()->equation().point_perp(p, on);
                        EXPECT_LT((on - p).len(), resabs);
                        bool seen = false;
                        for (EDGE *x : edges)
                            seen = seen || x == e;
                        if (!seen)
                            edges.push_back(e);
                        seen = false;
                        for (VERTEX *x : vertices)
                            seen = seen || x == c->start();
                        if (!seen)
                            vertices.push_back(c->start());
                        c = c->next();
                        if (++n > 1000) {
                            ADD_FAILURE() << "loop not closed";
                            return s;
                        }
                    } while (c != lp->start());
                }
            }
    s.edges = static_cast<int>(edges.size());
    s.vertices = static_cast<int>(vertices.size());
    return s;
}

obri_test::block_body block() { return obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)); }

// The faces of a body in shell order.
std::vector<FACE *> faces_of(BODY *b) {
    std::vector<FACE *> out;
    for (FACE *f = b->lump()->shell()->face(); f; f = f->next())
        out.push_back(f);
    return out;
}

// The argument checks, each with its message.
TEST_F(TaperFaces, ArgumentChecks) {
    struct row {
        char const *what;
        int n;
        unit_vector normal;
        double angle;
        char const *error;  // null: the checks pass
    } const rows[] = {
        {"no faces", 0, up, 0.1, "LOP_TWK_NO_FACE"},
        {"angle 0", 1, up, 0.0, "LOP_TAP_BAD_ANGLE"},
        {"a right angle", 1, up, H, "LOP_TAP_BAD_ANGLE"},
        {"minus a right angle", 1, up, -H, "LOP_TAP_BAD_ANGLE"},
        {"just under a right angle", 1, up, H - 2 * resnor, nullptr},
        {"just over minus a right angle", 1, up, -(H - 2 * resnor), nullptr},
        {"a long normal", 1, long_normal(), 0.1, "LOP_TAP_BAD_NORMAL"},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        outcome const o = outermost([] { return block().body; },
                                    [&](BODY *b) {
                                        FACE *f = faces_of(b)[1];
                                        return api_taper_faces(r.n, &f, origin, r.normal, r.angle, origin, origin);
                                    });
        {
            if (r.error) {
                EXPECT_EQ(o.error_number(), lop_code(r.error));
                EXPECT_STREQ(find_err_mess(o.error_number()),
                             std::string(r.error) == "LOP_TWK_NO_FACE"      ? "no faces supplied"
                             : std::string(r.error) == "LOP_TAP_BAD_ANGLE" ? "invalid taper angle"
                                                                           : "invalid taper plane normal");
            } else {
                EXPECT_NE(o.error_number(), lop_code("LOP_TAP_BAD_ANGLE"));
                EXPECT_NE(o.error_number(), lop_code("LOP_TAP_BAD_NORMAL"));
            }
        }
    }
}

// The call is traced on entry only.
TEST_F(TaperFaces, TracesItsEntry) {
    trial([&] {
        obri_test::block_body b = block();
        FACE *f = b.faces[1];
        facemover_test::debug_level api("api", 40);
        std::string const text = facemover_test::debug_text(
            [&] { EXPECT_TRUE(api_taper_faces(1, &f, origin, up, 0.1, origin, origin).ok()); });
        EXPECT_EQ(text, "calling api_taper_faces\n");
    });
}

// The four sides by a and by -a about z = 0: the bottom stays exactly, the top shrinks (a > 0)
// or grows by 2 h tan a across, and the volume is the prismatoid's.
TEST_F(TaperFaces, TheBlocksSidesAboutItsBottom) {
    for (double a : {0.1, -0.1, 0.25})
        trial([&] {
            SCOPED_TRACE(a);
            obri_test::block_body b = block();
            std::vector<std::pair<EDGE *, CURVE *>> bottom;
            for (EDGE *e : b.edges)
                if (e->start()->geometry()->coords().z() == 0.0 && e->end()->geometry()->coords().z() == 0.0)
                    bottom.push_back({e, e->geometry()});
            ASSERT_EQ(bottom.size(), 4u);
            std::vector<straight> lines;
            for (auto const &p : bottom)
                lines.push_back(static_cast<straight const &>(p.second->equation()));
            FACE *sides[4] = {b.faces[0], b.faces[1], b.faces[2], b.faces[3]};
            outcome const o = api_taper_faces(4, sides, origin, up, a, origin, origin);
            ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
            shape const s = check_solid(b.body);
            EXPECT_EQ(s.faces, 6);
            EXPECT_EQ(s.edges, 12);
            EXPECT_EQ(s.vertices, 8);
            for (size_t k = 0; k < bottom.size(); ++k) {
                EXPECT_EQ(bottom[k].first->geometry(), bottom[k].second);
                straight const &now = static_cast<straight const &>(bottom[k].first->geometry()->equation());
                EXPECT_TRUE(same(now.root_point, lines[k].root_point));
                EXPECT_TRUE(same(now.direction, lines[k].direction));
            }
            double const t = 2.0 * tan(a);
            for (int i = 0; i < 8; ++i) {
                position const p = b.vertices[i]->geometry()->coords();
                double const in = p.z() < 1 ? 0.0 : t;
                EXPECT_NEAR(p.x(), i & 1 ? 4.0 - in : in, 1e-9) << i;
                EXPECT_NEAR(p.y(), i & 2 ? 3.0 - in : in, 1e-9) << i;
                if (p.z() < 1) {
                    EXPECT_TRUE(same(p, position(i & 1 ? 4 : 0, i & 2 ? 3 : 0, 0))) << i;
                }
            }
            double const A0 = 12.0, Am = (4 - t) * (3 - t), A1 = (4 - 2 * t) * (3 - 2 * t);
            EXPECT_NEAR(volume(b.body), 2.0 / 6.0 * (A0 + 4 * Am + A1), 1e-6);
        });
}

// A forward face and a reversed one get opposite face angles, so both lean the same way in
// space; a blend face gets no tool surface.
TEST_F(TaperFaces, FaceSensesAndBlends) {
    trial([&] {
        obri_test::block_body b = block();
        obri_test::block_body r = block();
        // The reversed face: the same outward side on the negated plane.
        r.faces[1]->set_geometry(make_surface(plane(position(4, 0, 0), unit_vector(-1, 0, 0))));
        r.faces[1]->set_sense(1);
        new ATTRIB_BLEND_FACE(b.faces[2], 1.0, 1);
        FACE *fb[2] = {b.faces[1], b.faces[2]};
        FACE *fr[1] = {r.faces[1]};
        int ok_b = 0, ok_r = 0;
        TAPER tb(2, fb, origin, up, -0.2, origin, origin, ok_b);
        TAPER tr(1, fr, origin, up, -0.2, origin, origin, ok_r);
        ASSERT_TRUE(ok_b);
        ASSERT_TRUE(ok_r);
        ASSERT_NE(tb.tool_surface(0), nullptr);
        EXPECT_EQ(tb.tool_surface(1), nullptr);
        ASSERT_NE(tr.tool_surface(0), nullptr);
        plane const &pf = static_cast<plane const &>(tb.tool_surface(0)->equation());
        plane const &pr = static_cast<plane const &>(tr.tool_surface(0)->equation());
        EXPECT_NEAR((pf.normal + pr.normal).len(), 0.0, 1e-12);
        EXPECT_NEAR((pr.root_point - pf.root_point) % pf.normal, 0.0, 1e-12);
        EXPECT_NEAR((pf.normal - vector(cos(0.2), 0, sin(0.2))).len(), 0.0, 1e-12);
    });
}

// A face that cannot be tapered fails the operation with its message, the body unchanged, and
// the tool surfaces made before it are not left behind.
TEST_F(TaperFaces, AFaceThatCannotBeTapered) {
    outcome const o = outermost([] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5).body; },
                                [](BODY *b) {
                                    std::vector<FACE *> const f = faces_of(b);
                                    FACE *faces[2] = {f[3], f.back()};
                                    return api_taper_faces(2, faces, origin, unit_vector(1, 0, 0), 0.1, origin,
                                                           origin);
                                });
    EXPECT_EQ(o.error_number(), lop_code("LOP_TAP_NO_SURF"));
    EXPECT_STREQ(find_err_mess(o.error_number()), "could not taper surface as requested");
    BODY *body = nullptr;
    obri_test::in_board([&] { body = obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5).body; });
    FACE *side = body->lump()->shell()->face()->next()->next()->next();
    FACE *hole = side;
    while (hole->next())
        hole = hole->next();
    int const before = check_free_lists();
    {
        FACE *faces[2] = {side, hole};
        int ok = 1;
        TAPER t(2, faces, origin, unit_vector(1, 0, 0), -0.1, origin, origin, ok);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(lop_pending_error(), lop_code("LOP_TAP_NO_SURF"));
    }
    lop_init();
    EXPECT_EQ(check_free_lists(), before);
    obri_test::in_board([&] { obri_test::lose_body_tree(body); });
}

}  // namespace

namespace {

// The block [0, 4] x [0, 3] x [0, 2] whose front y = 0 is two faces, x in [0, 2] (the first
// side face) and x in [2, 4], parted by the edge x = 2. Faces: bottom, top, front left, front
// right, right, back, left.
obri_test::lop_body parted_front_block() {
    std::vector<position> const p = {position(0, 0, 0), position(2, 0, 0), position(4, 0, 0), position(4, 3, 0),
                                     position(0, 3, 0), position(0, 0, 2), position(2, 0, 2), position(4, 0, 2),
                                     position(4, 3, 2), position(0, 3, 2)};
    return obri_test::make_polyhedron_body(
        p, {{0, 4, 3, 2, 1}, {7, 8, 9, 5, 6}, {0, 1, 6, 5}, {1, 2, 7, 6}, {2, 3, 8, 7}, {3, 4, 9, 8}, {4, 0, 5, 9}});
}

// A tapered face beside an untapered one on the same plane: the edge between them opens into
// a vent at right angles to the untapered face, closed at the top by a new edge along the top.
TEST_F(TaperFaces, AVentBesideAnUntaperedFace) {
    for (double a : {0.1, -0.1})
        trial([&] {
            SCOPED_TRACE(a);
            obri_test::lop_body b = parted_front_block();
            FACE *f = b.faces[2];
            outcome const o = api_taper_faces(1, &f, origin, up, a, origin, origin);
            ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
            shape const s = check_solid(b.body);
            EXPECT_EQ(s.faces, 8);
            EXPECT_NEAR(volume(b.body), 24.0 - 4.0 * tan(a), 1e-6);
            // The vent stands on x = 2.
            int vents = 0;
            for (FACE *g : faces_of(b.body))
                if (g->geometry()->equation().type() == 1) {
                    plane const &pl = static_cast<plane const &>(g->geometry()->equation());
                    vents += fabs(fabs(pl.normal.x()) - 1.0) < 1e-12 && fabs(pl.root_point.x() - 2.0) < 1e-12;
                }
            EXPECT_EQ(vents, 1);
        });
}

}  // namespace

namespace {

// The block [0, 4] x [0, 3] x [0, 2] whose front y = 0 is parted at z = 1 into a lower face
// (the third) and an upper one by two edges meeting at (2, 0, 1), a run on one curve. Faces:
// bottom, top, front lower, front upper, right, back, left.
obri_test::lop_body parted_low_front_block() {
    std::vector<position> const p = {position(0, 0, 0), position(4, 0, 0), position(4, 3, 0), position(0, 3, 0),
                                     position(0, 0, 2), position(4, 0, 2), position(4, 3, 2), position(0, 3, 2),
                                     position(0, 0, 1), position(2, 0, 1), position(4, 0, 1)};
    obri_test::lop_body b = obri_test::make_polyhedron_body(p, {{0, 3, 2, 1},
                                                                {4, 5, 6, 7},
                                                                {0, 1, 10, 9, 8},
                                                                {10, 5, 4, 8, 9},
                                                                {1, 2, 6, 5, 10},
                                                                {2, 3, 7, 6},
                                                                {3, 0, 8, 4, 7}});
    // The edges from (4, 0, 1) to (2, 0, 1) and on to (0, 0, 1) share the first one's line.
    EDGE *run[2] = {nullptr, nullptr};
    for (EDGE *e : b.edges) {
        position const s = e->start()->geometry()->coords(), t = e->end()->geometry()->coords();
        if (s.z() == 1.0 && t.z() == 1.0 && s.y() == 0.0 && t.y() == 0.0)
            run[s.x() > 3 ? 0 : 1] = e;
    }
    run[1]->set_geometry(run[0]->geometry());
    return b;
}

// Two unzipped edges meeting off the plane: their vents, on one plane, become one face; the
// ends at the sides close with new edges.
TEST_F(TaperFaces, VentsMeetingOffThePlaneAreSpliced) {
    for (double a : {0.1, -0.1})
        trial([&] {
            SCOPED_TRACE(a);
            obri_test::lop_body b = parted_low_front_block();
            FACE *f = b.faces[2];
            outcome const o = api_taper_faces(1, &f, origin, up, a, origin, origin);
            ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
            shape const s = check_solid(b.body);
            EXPECT_EQ(s.faces, 8);
            EXPECT_NEAR(volume(b.body), 24.0 - 2.0 * tan(a), 1e-6);
        });
}

// A mergeable edge crossing the taper plane is split there: each piece gets its own vent, the
// one above leaning in and the one below out.
TEST_F(TaperFaces, AVentEdgeCrossingThePlaneIsSplit) {
    double const a = 0.1;
    trial([&] {
        obri_test::lop_body b = parted_front_block();
        FACE *f = b.faces[2];
        outcome const o = api_taper_faces(1, &f, position(0, 0, 1), up, a, origin, origin);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
        shape const s = check_solid(b.body);
        EXPECT_EQ(s.faces, 9);
        EXPECT_NEAR(volume(b.body), 24.0, 1e-6);
        // The tapered face's corners on the left: in by tan a at the top, out at the bottom.
        for (VERTEX *v : b.vertices) {
            position const q = v->geometry()->coords();
            if (q.x() == 0.0 && fabs(q.y()) < 0.5) {
                EXPECT_NEAR(q.y(), (q.z() - 1.0) * tan(a), 1e-9) << q.z();
            }
        }
    });
}

// The block [0, 4] x [0, 3] x [0, 2] whose top carries a disc of radius 0.5 about (3, 1.5) as
// a face of its own (the last), inside a circle of the top face.
obri_test::lop_body disc_top_block() {
    using namespace obri_test::lop_detail;
    obri_test::lop_body body = obri_test::make_prism_body({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 2);
    body.vertices.push_back(new VERTEX(new APOINT(position(3.5, 1.5, 2))));
    EDGE *circle = new EDGE(body.vertices.back(), body.vertices.back(),
                            new ELLIPSE(position(3, 1.5, 2), z_axis, vector(0.5, 0, 0), 1.0), 0);
    body.edges.push_back(circle);
    FACE *top = body.faces[1];
    LOOP *hole = loop_of({circle}, {1});
    top->loop()->set_next(hole);
    hole->set_face(top);
    FACE *disc = new FACE(loop_of({circle}, {0}), nullptr, new PLANE(position(3, 1.5, 2), z_axis), 0);
    body.faces.back()->set_next(disc);
    disc->set_shell(body.faces.back()->shell());
    body.faces.push_back(disc);
    return body;
}

// A closed edge between a tapered and an untapered face gets a vent of two loops; turning the
// disc about x = 2 lifts or sinks it by (x - 2) tan a, so the volume changes by tan a times the
// disc's first moment about that line.
TEST_F(TaperFaces, AClosedVent) {
    for (double a : {0.1, -0.1})
        trial([&] {
            SCOPED_TRACE(a);
            obri_test::lop_body b = disc_top_block();
            FACE *f = b.faces.back();
            outcome const o = api_taper_faces(1, &f, position(2, 0, 0), unit_vector(1, 0, 0), a, origin, origin);
            ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
            shape const s = check_solid(b.body);
            EXPECT_EQ(s.faces, 8);
            FACE *vent = nullptr;
            for (FACE *g : faces_of(b.body))
                if (g->geometry()->equation().type() == 2)
                    vent = g;
            ASSERT_NE(vent, nullptr);
            ASSERT_NE(vent->loop(), nullptr);
            EXPECT_NE(vent->loop()->next(), nullptr);
            double const moment = 1.0 * M_PI * 0.25;
            double const v = volume(b.body);
            EXPECT_NEAR(fabs(v - 24.0), tan(fabs(a)) * moment, 1e-5) << v;
        });
}

}  // namespace

namespace {

// The block of disc_top_block with the disc bounded by a closed periodic B-spline (the rational
// circle of radius 0.5 about (3, 1.5, 2)) instead of an ellipse.
obri_test::lop_body spline_disc_top_block() {
    using namespace obri_test::lop_detail;
    obri_test::lop_body body = obri_test::make_prism_body({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 2);
    bs3_curve bs = bs3_curve_make_ellipse(position(3, 1.5, 2), vector(0, 0, 1), vector(0.5, 0, 0), 1.0, 0.0,
                                          2.0 * M_PI);
    bs3_curve_set_periodic(bs);
    body.vertices.push_back(new VERTEX(new APOINT(position(3.5, 1.5, 2))));
    EDGE *ring = new EDGE(body.vertices.back(), body.vertices.back(), new INTCURVE(intcurve(bs, 0.0)), 0);
    body.edges.push_back(ring);
    FACE *top = body.faces[1];
    LOOP *hole = loop_of({ring}, {1});
    top->loop()->set_next(hole);
    hole->set_face(top);
    FACE *disc = new FACE(loop_of({ring}, {0}), nullptr, new PLANE(position(3, 1.5, 2), z_axis), 0);
    body.faces.back()->set_next(disc);
    disc->set_shell(body.faces.back()->shell());
    body.faces.push_back(disc);
    return body;
}

TEST_F(TaperFaces, AClosedVentOnAPeriodicSpline) {
    for (double a : {0.1, -0.1})
        trial([&] {
            SCOPED_TRACE(a);
            obri_test::lop_body b = spline_disc_top_block();
            FACE *f = b.faces.back();
            ASSERT_TRUE(f->loop()->start()->edge()->geometry()->equation().periodic());
            outcome const o = api_taper_faces(1, &f, position(2, 0, 0), unit_vector(1, 0, 0), a, origin, origin);
            ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
            shape const s = check_solid(b.body);
            EXPECT_EQ(s.faces, 8);
            // The vent: a spline periodic round the ring, cut open by a seam into one loop
            // that runs along the seam edge both ways.
            FACE *vent = nullptr;
            for (FACE *g : faces_of(b.body))
                if (g->geometry()->equation().type() == 10)
                    vent = g;
            ASSERT_NE(vent, nullptr);
            EXPECT_TRUE(vent->geometry()->equation().periodic_u());
            ASSERT_NE(vent->loop(), nullptr);
            EXPECT_EQ(vent->loop()->next(), nullptr);
            int seams = 0, coedges = 0;
            COEDGE *c = vent->loop()->start();
            do {
                ++coedges;
                seams += c->partner() && lop_face_of(c->partner()) == vent;
                EXPECT_NE(c->geometry(), nullptr) << "a parameter curve on every coedge";
                c = c->next();
            } while (c != vent->loop()->start() && coedges < 100);
            EXPECT_EQ(seams, 2);
            double const moment = 1.0 * M_PI * 0.25;
            double const v = volume(b.body);
            EXPECT_NEAR(fabs(v - 24.0), tan(fabs(a)) * moment, 1e-5) << v;
        });
}

}  // namespace
