// Planar faces from two sections and two sides, and the check of skin surfaces whose u and v
// directions run parallel. Areas and senses are measured by the mass properties.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

std::vector<COEDGE *> ring_of(FACE *f) {
    std::vector<COEDGE *> out;
    COEDGE *first = f->loop()->start();
    for (COEDGE *c = first; c && out.size() < 50; c = c->next() == first ? nullptr : c->next())
        out.push_back(c);
    return out;
}

double face_area(FACE *f) {
    double achieved = 0.0;
    return ent_area_prop(f, 1e-6, achieved).area();
}

// A straight joining two points, on the parameter range of its length.
straight line_between(position const &a, position const &b) { return straight(a, normalise(b - a), 1.0); }

struct section {
    std::vector<position> pts;  // one point: a point section
};

BODY *section_body(section const &s) { return s.pts.size() == 1 ? point_section(s.pts[0]) : polyline(s.pts, false); }

// The side curve, or none where the side is collapsed.
curve const &side(int collapsed, curve const &c) { return collapsed ? static_cast<curve const &>(NULL_REF) : c; }

position start_of(section const &s) { return s.pts.front(); }
position end_of(section const &s) { return s.pts.back(); }

// The wire form over the collapse flags: coedges, distinct vertices, the loop's first coedge
// and the area measured with the face's final sense.
TEST_F(LofterTest, MakeFacePlaneWireFormOverCollapseFlags) {
    struct face_case {
        char const *name;
        section first, last;
        double nz;  // plane normal along z
        int sc, ec, fc, lc;
        size_t coedges, vertices;
        double area;
        int sense;  // the face's sense at the end
        position loop_start;
    } const cases[] = {
        {"none", {{position(0, 0, 0), position(4, 0, 0)}}, {{position(0, 3, 0), position(4, 3, 0)}}, 1, 0, 0, 0, 0,
         4, 4, 12, 0, position(0, 0, 0)},
        {"clockwise", {{position(0, 0, 0), position(4, 0, 0)}}, {{position(0, 3, 0), position(4, 3, 0)}}, -1, 0, 0, 0,
         0, 4, 4, 12, 1, position(0, 0, 0)},
        {"two coedges a section", {{position(0, 0, 0), position(2, 0, 0), position(4, 0, 0)}},
         {{position(0, 3, 0), position(1, 3, 0), position(4, 3, 0)}}, 1, 0, 0, 0, 0, 6, 6, 12, 0, position(0, 0, 0)},
        {"start collapsed", {{position(0, 0, 0), position(4, 0, 0)}}, {{position(0, 0, 0), position(4, 3, 0)}}, 1, 1,
         0, 0, 0, 3, 3, 6, 0, position(0, 0, 0)},
        {"end collapsed", {{position(0, 0, 0), position(4, 0, 0)}}, {{position(0, 3, 0), position(4, 0, 0)}}, 1, 0, 1,
         0, 0, 3, 3, 6, 0, position(0, 0, 0)},
        {"first collapsed", {{position(2, -3, 0)}}, {{position(0, 0, 0), position(4, 0, 0)}}, 1, 0, 0, 1, 0, 3, 3, 6,
         0, position(2, -3, 0)},
        {"last collapsed", {{position(0, 0, 0), position(4, 0, 0)}}, {{position(2, 3, 0)}}, 1, 0, 0, 0, 1, 3, 3, 6, 0,
         position(0, 0, 0)},
    };
    for (auto const &k : cases) {
        SCOPED_TRACE(k.name);
        trial([&] {
            BODY *a = section_body(k.first), *b = section_body(k.last);
            std::vector<position> const a_before = k.first.pts;
            straight const sc = line_between(start_of(k.first), start_of(k.last));
            straight const ec = line_between(end_of(k.first), end_of(k.last));
            plane const pl(position(0, 0, 0), unit_vector(0, 0, k.nz));
            FACE *f = zk_make_face_plane(pl, *zk_wire_of_body(a), *zk_wire_of_body(b), side(k.sc, sc),
                                         side(k.ec, ec), k.sc, k.ec, k.fc, k.lc);
            ASSERT_NE(f, nullptr);
            std::vector<COEDGE *> const ring = ring_of(f);
            ASSERT_EQ(ring.size(), k.coedges);
            std::set<VERTEX *> vs;
            std::set<EDGE *> edges;
            for (size_t i = 0; i < ring.size(); ++i) {
                vs.insert(ring[i]->start());
                edges.insert(ring[i]->edge());
                // A closed chain: each coedge ends at the vertex where the next one starts.
                EXPECT_EQ(ring[i]->end(), ring[(i + 1) % ring.size()]->start());
                EXPECT_EQ(ring[i]->loop(), f->loop());
            }
            EXPECT_EQ(vs.size(), k.vertices);
            EXPECT_LE(dist(coedge_start_pt(ring[0]), k.loop_start), resabs);
            EXPECT_EQ(f->sense(), k.sense);
            EXPECT_NEAR(face_area(f), k.area, 1e-6);
            // The sections are copied, never used: their edges and points stay as they were.
            for (BODY *in : {a, b})
                for (COEDGE *c : coedges(in))
                    EXPECT_EQ(edges.count(c->edge()), 0u);
            std::vector<COEDGE *> const ac = coedges(a);
            if (!k.fc) {
                ASSERT_EQ(ac.size() + 1, a_before.size());
                for (size_t i = 0; i < ac.size(); ++i) {
                    EXPECT_EQ(dist(coedge_start_pt(ac[i]), a_before[i]), 0.0);
                    EXPECT_EQ(ac[i]->owner(), zk_wire_of_body(a));
                }
            }
            f->lose();
            drop({a, b});
        });
    }
}

// The last section's copies run against their sources, from its end back to its start.
TEST_F(LofterTest, MakeFacePlaneRunsBackAlongTheLastWire) {
    trial([&] {
        BODY *a = polyline({position(0, 0, 0), position(4, 0, 0)}, false);
        BODY *b = polyline({position(0, 3, 0), position(1, 3, 0), position(4, 3, 0)}, false);
        // The last section's first coedge runs against its edge.
        COEDGE *c0 = coedges(b)[0];
        EDGE *e0 = c0->edge();
        VERTEX *s = e0->start(), *t = e0->end();
        e0->set_start(t);
        e0->set_end(s);
        e0->set_geometry(new STRAIGHT(position(1, 3, 0), unit_vector(-1, 0, 0)));
        c0->set_sense(1);
        straight const sc = line_between(position(0, 0, 0), position(0, 3, 0));
        straight const ec = line_between(position(4, 0, 0), position(4, 3, 0));
        FACE *f = zk_make_face_plane(plane(position(0, 0, 0), unit_vector(0, 0, 1)), *zk_wire_of_body(a),
                                     *zk_wire_of_body(b), sc, ec, 0, 0, 0, 0);
        std::vector<COEDGE *> const ring = ring_of(f);
        ASSERT_EQ(ring.size(), 5u);
        position const expect[5][2] = {{position(0, 0, 0), position(4, 0, 0)}, {position(4, 0, 0), position(4, 3, 0)},
                                       {position(4, 3, 0), position(1, 3, 0)}, {position(1, 3, 0), position(0, 3, 0)},
                                       {position(0, 3, 0), position(0, 0, 0)}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_LE(dist(coedge_start_pt(ring[i]), expect[i][0]), resabs) << i;
            EXPECT_LE(dist(coedge_end_pt(ring[i]), expect[i][1]), resabs) << i;
        }
        EXPECT_EQ(ring[3]->sense(), 0);  // the copy of the reversed coedge runs with its edge
        EXPECT_EQ(ring[2]->sense(), 1);
        EXPECT_NEAR(face_area(f), 12.0, 1e-6);
        f->lose();
        drop({a, b});
    });
}

TEST_F(LofterTest, MakeFacePlaneCurveForm) {
    trial([&] {
        straight first = line_between(position(0, 0, 0), position(4, 0, 0));
        first.limit(interval(0, 4));
        ellipse last(position(2, 2, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        last.limit(interval(0, pi));  // (4, 2) over the top to (0, 2): against the first
        last.negate();                // now from (0, 2) to (4, 2)
        straight const sc = line_between(position(0, 0, 0), position(0, 2, 0));
        straight const ec = line_between(position(4, 0, 0), position(4, 2, 0));
        FACE *f = zk_make_face_plane(plane(position(0, 0, 0), unit_vector(0, 0, -1)), first, last, sc, ec, 0, 0, 0, 0);
        std::vector<COEDGE *> const ring = ring_of(f);
        ASSERT_EQ(ring.size(), 4u);
        EXPECT_EQ(ring[2]->sense(), 1);
        EXPECT_LE(dist(coedge_start_pt(ring[2]), position(4, 2, 0)), resabs);
        EXPECT_EQ(f->sense(), 1);  // clockwise about -z
        EXPECT_NEAR(face_area(f), 8.0 + pi * 2.0, 1e-5);
        f->lose();
    });
}

TEST_F(LofterTest, MakeFacePlaneTraces) {
    trial([&] {
        BODY *a = polyline({position(0, 0, 0), position(4, 0, 0)}, false);
        BODY *b = polyline({position(0, 3, 0), position(4, 3, 0)}, false);
        straight const sc = line_between(position(0, 0, 0), position(0, 3, 0));
        straight const ec = line_between(position(4, 0, 0), position(4, 3, 0));
        FACE *f = nullptr;
        std::string const t20 = skin_trace(20, [&] {
            f = zk_make_face_plane(plane(position(0, 0, 0), unit_vector(0, 0, 1)), *zk_wire_of_body(a),
                                   *zk_wire_of_body(b), sc, ec, 0, 0, 0, 0);
        });
        EXPECT_EQ(t20.rfind("zk_make_face_plane is called.\n", 0), 0u) << t20;
        EXPECT_NE(t20.find("zk_copy_coedge_to_coedge called..\n"), std::string::npos);
        EXPECT_EQ(t20.find("\tcoedge_to"), std::string::npos);
        COEDGE *to = nullptr, *from = coedges(a)[0];
        std::string const t30 = skin_trace(30, [&] { zk_copy_coedge_to_coedge(to, from); });
        char expect[200];
        snprintf(expect, sizeof expect, "zk_copy_coedge_to_coedge called..\n\tcoedge_to : %p\n\tcoedge_from : %p\n",
                 (void *)nullptr, (void *)from);
        EXPECT_EQ(t30, expect);
        ASSERT_NE(to, nullptr);
        EXPECT_NE(to->edge(), from->edge());
        EXPECT_EQ(to->sense(), from->sense());
        EXPECT_EQ(skin_trace(19, [&] { zk_copy_coedge_to_coedge(to, from); }), "");
        f->lose();
        drop({a, b});
    });
}

// A skin surface of two section curves.
spline skin_of(curve *a, curve *b) {
    curve *cs[2] = {a, b};
    double knots[2] = {0.0, 1.0};
    return spline(new skin_spl_sur(0, 2, cs, knots, nullptr, nullptr, nullptr));
}

TEST_F(LofterTest, BadSurfaceCheck) {
    EXPECT_EQ(trapped([&] {
        // Two circles: a cylinder, u and v at right angles everywhere.
        ellipse c0(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        ellipse c1(position(0, 0, 3), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0);
        spline cyl = skin_of(&c0, &c1);
        EXPECT_EQ(check_for_bad_surface_u_v(&cyl), 0);
        // Two straight sections along the skinning direction: u and v run together.
        straight l0(position(0, 0, 0), unit_vector(1, 0, 0), 1.0), l1(position(5, 0, 0), unit_vector(1, 0, 0), 1.0);
        l0.limit(interval(0, 1));
        l1.limit(interval(0, 1));
        spline along = skin_of(&l0, &l1);
        EXPECT_EQ(check_for_bad_surface_u_v(&along), 1);
        // A ruled strip whose v direction (0.01 (u, 15 - u)) turns steadily towards its u
        // direction, parallel only at (15, 0), far from the start grid: the minimiser must go
        // further than 2 from its start, which counts as a failure, so the surface is good.
        bs3_curve r0 = bs3_curve_make_line(position(0, 0, 0), position(20, 0, 0), 0, 20);
        bs3_curve r1 = bs3_curve_make_line(position(0, 0.15, 0), position(20.2, -0.05, 0), 0, 20);
        spline far(bs3_surface_ruled(r0, r1));
        bs3_curve_delete(r0);
        bs3_curve_delete(r1);
        EXPECT_EQ(far.param_range_u().end_pt(), 20.0);
        position P;
        vector d[2];
        far.eval(par_pos(15, 0), P, d, nullptr);
        EXPECT_LE((d[0] * d[1]).len(), 1e-9 * d[0].len() * d[1].len());
        EXPECT_EQ(check_for_bad_surface_u_v(&far), 0);
        // A plane as a spline surface: u and v square everywhere.
        bs3_curve p0 = bs3_curve_make_line(position(0, 0, 0), position(3, 0, 0), 0, 1);
        bs3_curve p1 = bs3_curve_make_line(position(0, 2, 0), position(3, 2, 0), 0, 1);
        spline flat(bs3_surface_ruled(p0, p1));
        bs3_curve_delete(p0);
        bs3_curve_delete(p1);
        EXPECT_EQ(check_for_bad_surface_u_v(&flat), 0);
    }), 0);
}

// The start of the search: the grid is read v row by v row, u within a row; of equal values
// the first is kept.
TEST_F(LofterTest, BadSurfaceStartGridOrder) {
    EXPECT_EQ(trapped([&] {
        law_use u(new identity_law(0, 'X')), v(new identity_law(1, 'Y'));
        law_use quarter(new constant_law(0.25)), half(new constant_law(0.5));
        law_use du(new minus_law(u.get(), quarter.get())), dv(new minus_law(v.get(), half.get()));
        // ((u - 1/4)(v - 1/2))^2 is zero on u = 1/4 and on v = 1/2: the first zero read is
        // (1/4, 0) row by row, (0, 1/2) column by column.
        law_use m(new times_law(du.get(), dv.get()));
        law_use sq(new times_law(m.get(), m.get()));
        complex_number const s = bad_surface_start(sq.get());
        EXPECT_EQ(s.re, 0.25);
        EXPECT_EQ(s.im, 0.0);
        law_use one(new constant_law(1.0));
        complex_number const flat = bad_surface_start(one.get());
        EXPECT_EQ(flat.re, 0.0);
        EXPECT_EQ(flat.im, 0.0);
    }), 0);
}

}  // namespace
