// Lofts between coedge lists taken from planar faces: the faces and their joins, the sections
// lying on the loft, a cylinder's area, the take-off surfaces and their sides, the take-off
// check turning one stripe perpendicular, the common edges at corners recomputed or (when no
// intersection is found) replaced by shared vertices, and failures leaving nothing held.

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <string>

#include "intersct/kernbody/faceprop/area_props.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

// A sheet of one planar face bounded by a polygon (anticlockwise about the face's normal);
// reversed: the plane's normal points the other way and the face is REVERSED, so that the
// face's own normal is the same.
struct plane_face {
    BODY *body = nullptr;
    FACE *face = nullptr;
    std::vector<COEDGE *> coedges;
};

plane_face polygon_face(std::vector<position> const &pts, unit_vector const &n, bool reversed = false) {
    plane_face f;
    std::vector<VERTEX *> vs;
    for (position const &p : pts)
        vs.push_back(new_vertex(p));
    int const k = (int)pts.size();
    COEDGE *first = nullptr, *last = nullptr;
    for (int i = 0; i < k; ++i) {
        last = new COEDGE(line_edge(vs[i], vs[(i + 1) % k]), 0, last, i == k - 1 ? first : nullptr);
        if (i == 0)
            first = last;
        f.coedges.push_back(last);
    }
    auto *pl = new PLANE(pts[0], reversed ? -n : n);
    f.face = new FACE(new LOOP(first, nullptr), nullptr, pl, reversed ? 1 : 0);
    f.body = new BODY(new LUMP(new SHELL(f.face, nullptr, nullptr), nullptr));
    return f;
}

plane_face square_face(double half, double z, bool reversed = false) {
    return polygon_face({position(-half, -half, z), position(half, -half, z), position(half, half, z),
                         position(-half, half, z)},
                        unit_vector(0, 0, 1), reversed);
}

// A disc of radius r at height z bounded by one circular coedge.
plane_face disc_face(double r, double z) {
    plane_face f;
    VERTEX *v = new_vertex(position(r, 0, z));
    auto *e = new EDGE(v, v, new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
    v->add_edge(e);
    auto *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    f.coedges.push_back(c);
    f.face = new FACE(new LOOP(c, nullptr), nullptr, new PLANE(position(0, 0, z), unit_vector(0, 0, 1)), 0);
    f.body = new BODY(new LUMP(new SHELL(f.face, nullptr, nullptr), nullptr));
    return f;
}

// A disc of radius r at height z bounded by three arcs of 120 degrees (no corners); reversed
// as for polygon_face.
plane_face arcs_disc(double r, double z, bool reversed = false) {
    plane_face f;
    VERTEX *vs[3];
    for (int k = 0; k < 3; ++k)
        vs[k] = new_vertex(position(r * cos(2 * pi * k / 3), r * sin(2 * pi * k / 3), z));
    COEDGE *first = nullptr, *last = nullptr;
    for (int k = 0; k < 3; ++k) {
        auto *e = new EDGE(vs[k], vs[(k + 1) % 3],
                           new ELLIPSE(position(0, 0, z), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0), 0);
        vs[k]->add_edge(e);
        last = new COEDGE(e, 0, last, k == 2 ? first : nullptr);
        if (k == 0)
            first = last;
        f.coedges.push_back(last);
    }
    f.face = new FACE(new LOOP(first, nullptr), nullptr,
                      new PLANE(position(0, 0, z), unit_vector(0, 0, reversed ? -1 : 1)), reversed ? 1 : 0);
    f.body = new BODY(new LUMP(new SHELL(f.face, nullptr, nullptr), nullptr));
    return f;
}

Loft_Connected_Coedge_List section(std::vector<COEDGE *> &cs, double factor, int orientation = 0) {
    return Loft_Connected_Coedge_List{(int)cs.size(), cs.data(), orientation, factor};
}

std::vector<FACE *> faces_of(BODY *b) {
    ENTITY_LIST l;
    get_faces(b, l);
    std::vector<FACE *> out;
    for (int i = 0; i < l.count(); ++i)
        out.push_back((FACE *)l[i]);
    return out;
}

skin_spl_sur const *loft_surface(FACE *f) {
    auto const *sp = dynamic_cast<spline const *>(&f->geometry()->equation());
    return sp ? dynamic_cast<skin_spl_sur const *>(sp->get_spl_sur()) : nullptr;
}

double off_faces(BODY *b, position const &p) {
    double best = 1e30;
    for (FACE *f : faces_of(b)) {
        position foot;
        f->geometry()->equation().point_perp(p, foot);
        best = fmin(best, (foot - p).len());
    }
    return best;
}

// Edges used by two coedges that are each other's partners, and edges used once.
void count_edges(BODY *b, int &shared, int &single) {
    ENTITY_LIST l;
    get_edges(b, l);
    shared = single = 0;
    for (int i = 0; i < l.count(); ++i) {
        COEDGE *c = ((EDGE *)l[i])->coedge();
        COEDGE *p = c->partner();
        if (p && p != c && p->partner() == c && p->edge() == c->edge())
            ++shared;
        else if (p == nullptr || p == c)
            ++single;
    }
}

// Points of every coedge of the sections within resfit of the loft.
void expect_sections_on(BODY *body, std::vector<std::vector<COEDGE *>> const &secs) {
    for (auto const &cs : secs)
        for (COEDGE *c : cs) {
            curve const &k = c->edge()->geometry()->equation();
            interval const r = c->edge()->param_range();
            for (int i = 0; i <= 4; ++i) {
                double t = r.interpolate(i / 4.0);
                if (c->edge()->sense())
                    t = -t;
                EXPECT_LT(off_faces(body, k.eval_position(t)), resfit) << i;
            }
        }
}

int warnings_of(int number) {
    int *list = nullptr;
    int const n = get_warnings(list);
    int found = 0;
    for (int i = 0; i < n; ++i)
        found += list[i] == number;
    return found;
}

void drop_faces(std::vector<plane_face> const &fs) {
    for (plane_face const &f : fs)
        f.body->lose();
}

TEST_F(LofterTest, LoftSquaresWithoutTangency) {
    trial([&] {
        plane_face a = square_face(1, 0), b = square_face(0.5, 2);
        std::vector<Loft_Connected_Coedge_List> s = {section(a.coedges, 0), section(b.coedges, 0)};
        std::string const before_a = saved(a.body), before_b = saved(b.body);
        init_warnings();
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(before_a, saved(a.body));  // the faces lofted from are unchanged
        EXPECT_EQ(before_b, saved(b.body));
        int *list = nullptr;
        EXPECT_EQ(0, get_warnings(list));
        std::vector<FACE *> fs = faces_of(body);
        ASSERT_EQ(4u, fs.size());
        for (FACE *f : fs) {
            ASSERT_NE(nullptr, loft_surface(f));
            EXPECT_FALSE(loft_surface(f)->has_tangent_surfaces());
            EXPECT_EQ(1, f->sense());  // reversed once
        }
        int shared = 0, single = 0;
        count_edges(body, shared, single);
        EXPECT_EQ(4, shared);
        EXPECT_EQ(8, single);
        expect_sections_on(body, {a.coedges, b.coedges});
        // A frustum of a square pyramid: four trapezia of slant height sqrt(4 + 0.25).
        double achieved = 0;
        EXPECT_NEAR(4 * 0.5 * (2 + 1) * sqrt(4.25), ent_area_prop(body, 1e-6, achieved).area(), 1e-3);
        drop_faces({a, b});
        body->lose();
    });
}

TEST_F(LofterTest, LoftEqualCoaxialDiscsIsCylinder) {
    trial([&] {
        plane_face a = disc_face(1, 0), b = disc_face(1, 3);
        std::vector<Loft_Connected_Coedge_List> s = {section(a.coedges, 0), section(b.coedges, 0)};
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        ASSERT_EQ(1u, faces_of(body).size());
        double achieved = 0;
        EXPECT_NEAR(2 * pi * 3, ent_area_prop(body, 1e-6, achieved).area(), 1e-3 * 2 * pi * 3);
        for (int i = 0; i < 16; ++i) {
            double const a_ = 2 * pi * i / 16, z = 3.0 * i / 15;
            EXPECT_LT(off_faces(body, position(cos(a_), sin(a_), z)), 1e-4) << i;
        }
        drop_faces({a, b});
        body->lose();
    });
}

// The take-off plane of a section is the face's plane, negated when an odd number of these
// hold: the loft's coedge runs against the face's (the section listed backwards, so that every
// copy is turned), the face is REVERSED, orientation 1. The arcs meet without corners.
struct side_case {
    bool backwards, reversed_face;
    int orientation;
};

class LoftTakeOffSide : public LofterTest, public ::testing::WithParamInterface<side_case> {};

TEST_P(LoftTakeOffSide, PlaneNegatedOnOddCount) {
    side_case const &k = GetParam();
    trial([&] {
        plane_face a = arcs_disc(1, 0, k.reversed_face), b = arcs_disc(0.5, 2);
        std::vector<COEDGE *> ca = a.coedges, cb = b.coedges;
        if (k.backwards) {
            std::reverse(ca.begin(), ca.end());
            std::reverse(cb.begin(), cb.end());
        }
        std::vector<Loft_Connected_Coedge_List> s = {section(ca, 1.0, k.orientation), section(cb, 0)};
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        bool const negated = k.backwards ^ k.reversed_face ^ (k.orientation == 1);
        unit_vector const face_plane_normal(0, 0, k.reversed_face ? -1 : 1);
        std::vector<FACE *> fs = faces_of(body);
        ASSERT_EQ(3u, fs.size());
        for (FACE *f : fs) {
            skin_spl_sur const *ls = loft_surface(f);
            ASSERT_NE(nullptr, ls);
            auto const *pl = dynamic_cast<plane const *>(ls->get_tangent_surface(0));
            ASSERT_NE(nullptr, pl);
            EXPECT_EQ(nullptr, ls->get_tangent_surface(1));
            EXPECT_NEAR(negated ? -1.0 : 1.0, pl->normal % face_plane_normal, 1e-12);
            EXPECT_DOUBLE_EQ(1.0, ls->get_tangent_factors()[0]);
            // The loft leaves the take-off face tangent to it: along the first section its
            // normal is the plane's (up to sign).
            curve const *first = ls->get_curve(0);
            for (int i = 0; i <= 4; ++i) {
                position const p = first->eval_position(first->param_range().interpolate(i / 4.0));
                unit_vector const n = f->geometry()->equation().point_normal(p);
                EXPECT_NEAR(1.0, fabs(n % face_plane_normal), 1e-9) << i;
            }
        }
        drop_faces({a, b});
        body->lose();
    });
}

INSTANTIATE_TEST_SUITE_P(EightWays, LoftTakeOffSide,
                         ::testing::Values(side_case{false, false, 0}, side_case{false, false, 1},
                                           side_case{false, true, 0}, side_case{false, true, 1},
                                           side_case{true, false, 0}, side_case{true, false, 1},
                                           side_case{true, true, 0}, side_case{true, true, 1}));

// An open section on a face in z = 0 and an open polyline above it whose first piece crosses
// straight over the face's edge at its middle: only the first stripe is made perpendicular. At
// the vertex the stripes share, the join to the polyline is 1/3 long and square to the
// section, so that the perpendicular take-off (a third of the factor long) and the one turned
// into the plane give one side edge.
TEST_F(LofterTest, LoftBadTakeOffTurnsThatStripePerpendicular) {
    trial([&] {
        plane_face a = polygon_face({position(0, 0, 0), position(2, 0, 0), position(4, 0, 0), position(4, 3, 0),
                                     position(0, 3, 0)},
                                    unit_vector(0, 0, 1));
        std::vector<COEDGE *> ca = {a.coedges[0], a.coedges[1]};
        double const h = 0.2, c = sqrt(1.0 / 9.0 - h * h);
        BODY *top = polyline({position(0, -c, h), position(2, c, h), position(4, 1, h)}, false);
        std::vector<COEDGE *> cb = coedges(top);
        std::vector<Loft_Connected_Coedge_List> s = {section(ca, 1.0), section(cb, 0)};
        init_warnings();
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(1, warnings_of(BAD_LOFT_DIR));
        EXPECT_STREQ("Lofting Bad loft take off direction found, perpendicular option was used to create the loft",
                     find_err_mess(BAD_LOFT_DIR));
        int perpendicular_faces = 0;
        for (FACE *f : faces_of(body)) {
            skin_spl_sur const *ls = loft_surface(f);
            ASSERT_NE(nullptr, ls);
            position const mid = ls->get_curve(0)->eval_position(ls->get_curve(0)->param_range().mid_pt());
            EXPECT_EQ(mid.x() < 2.0 ? 1 : 0, ls->get_perpendicular()) << mid.x();
            perpendicular_faces += ls->get_perpendicular();
        }
        EXPECT_EQ(1, perpendicular_faces);
        drop_faces({a});
        drop({top, body});
    });
}

// The surfaces of the two faces apart: nothing found.
surf_surf_int *finds_nothing(surface const &, surface const &, box const &) { return nullptr; }

struct corner_case {
    bool fail;
    double top_half;  // the top square's half side (the bottom's is 1)
};

class LoftCorners : public LofterTest, public ::testing::WithParamInterface<corner_case> {
protected:
    void TearDown() override {
        set_loft_intersector(nullptr);
        LofterTest::TearDown();
    }
};

// A square on a face with tangency has a corner at each vertex: the side edges are the
// intersections of the neighbouring loft surfaces, or, when none is found, the faces share
// vertices only, with a warning, and every parameter curve lies on its (extended) surface.
TEST_P(LoftCorners, CommonEdgesRefitOrVerticesShared) {
    bool const fail = GetParam().fail;
    if (fail)
        set_loft_intersector(finds_nothing);
    trial([&] {
        plane_face a = square_face(1, 0), b = square_face(GetParam().top_half, 2);
        std::vector<Loft_Connected_Coedge_List> s = {section(a.coedges, 1.0), section(b.coedges, 0)};
        init_warnings();
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        std::vector<FACE *> fs = faces_of(body);
        ASSERT_EQ(4u, fs.size());
        int shared = 0, single = 0;
        count_edges(body, shared, single);
        ENTITY_LIST verts;
        get_vertices(body, verts);
        EXPECT_EQ(8, verts.count());
        if (fail) {
            EXPECT_EQ(1, warnings_of(G1_DISCONT_LOFT));  // listed once
            EXPECT_EQ(0, shared);
            EXPECT_EQ(16, single);
        } else {
            EXPECT_EQ(0, warnings_of(G1_DISCONT_LOFT));
            EXPECT_EQ(4, shared);
            EXPECT_EQ(8, single);
        }
        expect_sections_on(body, {a.coedges, b.coedges});
        // Each face's parameter curves follow its edges on its surface.
        for (FACE *f : fs) {
            surface const &sf = f->geometry()->equation();
            for (COEDGE *c = f->loop()->start();;) {
                if (c->geometry()) {
                    pcurve const pc = c->geometry()->equation();
                    curve const &k = c->edge()->geometry()->equation();
                    interval const r = c->edge()->param_range();
                    for (int i = 0; i <= 4; ++i) {
                        double t = r.interpolate(i / 4.0);
                        double const tc = c->sense() ? -t : t;
                        double const tk = c->edge()->sense() ? -t : t;
                        EXPECT_LT((sf.eval_position(pc.eval_position(tc)) - k.eval_position(tk)).len(), resfit);
                    }
                }
                c = c->next();
                if (c == f->loop()->start())
                    break;
            }
        }
        drop_faces({a, b});
        body->lose();
    });
}

INSTANTIATE_TEST_SUITE_P(FoundOrNot, LoftCorners,
                         ::testing::Values(corner_case{false, 1.5}, corner_case{true, 1.5}, corner_case{false, 0.5},
                                           corner_case{true, 0.5}));

TEST_F(LofterTest, RefitCommonEdgeOfSurfacesApartIsZero) {
    trial([&] {
        plane_face a = square_face(1, 0), b = square_face(1, 5);
        EXPECT_EQ(0, refit_common_edge(a.face, a.coedges[0], 0, b.face, b.coedges[0], 0));
        drop_faces({a, b});
    });
}

// Sections that refuse before anything is copied.
TEST_F(LofterTest, LoftRefusesEmptyOrNullSections) {
    trial([&] {
        plane_face a = square_face(1, 0);
        std::vector<COEDGE *> with_null = {a.coedges[0], nullptr};
        std::vector<COEDGE *> none;
        for (auto &bad : {Loft_Connected_Coedge_List{0, a.coedges.data(), 0, 0.0},
                          Loft_Connected_Coedge_List{2, with_null.data(), 0, 0.0},
                          Loft_Connected_Coedge_List{1, none.data(), 0, 0.0}}) {
            std::vector<Loft_Connected_Coedge_List> s = {section(a.coedges, 0), bad};
            BODY *body = nullptr;
            EXPECT_EQ(NULL_COEDGE, trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); }));
            EXPECT_EQ(nullptr, body);
        }
        drop_faces({a});
    });
}

// Open sections whose second stripe makes u and v run together: the raise comes after that
// stripe's loft surface took the take-off copies (the sanitizers see nothing freed twice).
TEST_F(LofterTest, LoftBadSecondStripeLeavesNothing) {
    trial([&] {
        plane_face a = polygon_face({position(0, -1, 0), position(1, 0, 0), position(2, 0, 0), position(2, -3, 0)},
                                    unit_vector(0, 0, 1));
        std::vector<COEDGE *> ca = {a.coedges[0], a.coedges[1]};
        BODY *top = polyline({position(3, -1, 1), position(3, 0, 0), position(4, 0, 0)}, false);
        std::vector<COEDGE *> cb = coedges(top);
        std::vector<Loft_Connected_Coedge_List> s = {section(ca, 1.0), section(cb, 0)};
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); });
        EXPECT_EQ(BAD_UV_LOFT_DIR, err) << find_err_ident(err);
        EXPECT_EQ(nullptr, body);
        drop_faces({a});
        drop({top});
    });
}

// The application's interrupt checker raising on the n-th poll of the loft.
int loft_polls = 0, loft_raise_at = 0;
void loft_checker(char const *name) {
    if (std::string(name ? name : "") != "zk_loft_coedges")
        return;
    if (++loft_polls == loft_raise_at)
        sys_error(API_FAILED);
}

class LoftInterrupt : public LofterTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        set_obri_interrupt_checker(nullptr);
        LofterTest::TearDown();
    }
};

// Polls after each section curve, each stripe and at the end (two sections of three stripes:
// 10); raised in the second stripe, with its take-off copy made, it leaves nothing.
TEST_P(LoftInterrupt, PolledAndLeavesNothing) {
    loft_polls = 0;
    loft_raise_at = GetParam();
    set_obri_interrupt_checker(loft_checker);
    trial([&] {
        plane_face a = arcs_disc(1, 0), b = arcs_disc(0.5, 2);
        std::vector<Loft_Connected_Coedge_List> s = {section(a.coedges, 1.0), section(b.coedges, 0)};
        BODY *body = nullptr;
        int const err = trapped([&] { body = zk_loft_coedges(2, s.data(), 0, 0, 0, 0, 0); });
        if (loft_raise_at == 0) {
            EXPECT_EQ(0, err) << find_err_ident(err);
            EXPECT_EQ(10, loft_polls);
            ASSERT_NE(nullptr, body);
            body->lose();
        } else {
            EXPECT_EQ(API_FAILED, err);
            EXPECT_EQ(loft_raise_at, loft_polls);
            EXPECT_EQ(nullptr, body);
        }
        drop_faces({a, b});
    });
}

INSTANTIATE_TEST_SUITE_P(Polls, LoftInterrupt, ::testing::Values(0, 4, 5, 6, 10));

// Start and end tangents follow the coedge's direction whichever way its edge runs.
TEST_F(LofterTest, CoedgeTangentsFollowTheCoedge) {
    trial([&] {
        for (int edge_sense : {0, 1})
            for (int coedge_sense : {0, 1}) {
                VERTEX *a = new_vertex(position(0, 0, 0)), *b = new_vertex(position(2, 0, 0));
                // The curve runs along +x; a reversed edge runs from b to a against it.
                auto *e = edge_sense ? new EDGE(b, a, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 1)
                                     : new EDGE(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
                auto *c = new COEDGE(e, coedge_sense, nullptr, nullptr);
                double const along = ((edge_sense ^ coedge_sense) ? -1.0 : 1.0);
                EXPECT_NEAR(along, coedge_start_tangent(c).x(), 1e-12) << edge_sense << coedge_sense;
                EXPECT_NEAR(along, coedge_end_tangent(c).x(), 1e-12) << edge_sense << coedge_sense;
                c->lose();
                e->lose();
                a->lose();
                b->lose();
            }
    });
}

TEST_F(LofterTest, WireOnFaceSeesTheSourceCoedges) {
    trial([&] {
        plane_face a = square_face(1, 0);
        BODY *free_wire = polygon(4, 1, 1);
        std::vector<COEDGE *> cw = coedges(free_wire);
        BODY *on = zk_make_wire_from_coedlist(4, a.coedges.data());
        BODY *off = zk_make_wire_from_coedlist(4, cw.data());
        EXPECT_TRUE(wire_on_face(zk_wire_of_body(on)));
        EXPECT_FALSE(wire_on_face(zk_wire_of_body(off)));
        BODY *both[2] = {off, on};
        EXPECT_TRUE(sections_on_faces(2, both, nullptr));
        EXPECT_FALSE(sections_on_faces(1, both, nullptr));
        drop_faces({a});
        drop({free_wire, on, off});
    });
}

}  // namespace
