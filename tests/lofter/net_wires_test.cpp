// Net surfaces through two families of crossing wires: the input checks, a net of arcs on a
// sphere (the surface through every crossing, its boundary along the outer wires), crossings
// found by the distance minimum within the tolerance, the unwrapping of crossing parameters
// along closed curves, the alignment of the second family, the planar net, and the API entries.

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/zk_husk/skin/net_corner.h"
#include "kernel/zk_husk/skin/net_errmod.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "tests/lofter/lofter_test_support.h"

namespace {

using namespace lofter_test;

constexpr double R = 10.0;

// A wire body of one arc edge of the circle (centre, normal, major) from angle a0 to a1.
BODY *arc(position const &c, unit_vector const &n, vector const &major, double a0, double a1) {
    ellipse const e(c, n, major, 1.0);
    VERTEX *s = new_vertex(e.eval_position(a0)), *f = new_vertex(e.eval_position(a1));
    auto *ed = new EDGE(s, f, new ELLIPSE(c, n, major, 1.0), 0);
    s->add_edge(ed);
    f->add_edge(ed);
    return wire_of({new COEDGE(ed, 0, nullptr, nullptr)}, false);
}

position on_sphere(double theta, double phi) {
    return position(R * cos(theta) * cos(phi), R * cos(theta) * sin(phi), R * sin(theta));
}

// Meridian arc at longitude phi over latitudes [-0.4, 0.4]; latitude arc at theta over
// longitudes [-0.4, 0.4].
BODY *meridian(double phi) {
    return arc(position(0, 0, 0), unit_vector(sin(phi), -cos(phi), 0), vector(R * cos(phi), R * sin(phi), 0), -0.4,
               0.4);
}
BODY *parallel(double theta) {
    return arc(position(0, 0, R * sin(theta)), unit_vector(0, 0, 1), vector(R * cos(theta), 0, 0), -0.4, 0.4);
}

BODY *segment(position const &a, position const &b) { return polyline({a, b}, false); }

double off_face(FACE *f, position const &p) {
    position foot;
    f->geometry()->equation().point_perp(p, foot);
    return (foot - p).len();
}

FACE *only_face(BODY *b) {
    ENTITY_LIST l;
    get_faces(b, l);
    return l.count() == 1 ? (FACE *)l[0] : nullptr;
}

TEST_F(LofterTest, NetOfSphereArcsPassesThroughEveryCrossing) {
    trial([&] {
        double const a[3] = {-0.4, 0.0, 0.4};
        std::vector<BODY *> v, u;
        for (double phi : a)
            v.push_back(meridian(phi));
        for (double theta : a)
            u.push_back(parallel(theta));
        BODY *body = nullptr;
        zk_net_distance_crossings(1);
        int const err = trapped([&] { zk_net_wires(3, v.data(), 3, u.data(), body, 0, 1e-3); });
        ASSERT_EQ(0, err) << find_err_ident(err);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(0, zk_net_distance_crossings(1));  // the curves truly cross
        FACE *f = only_face(body);
        ASSERT_NE(nullptr, f);
        for (double theta : a)
            for (double phi : a)
                EXPECT_LT(off_face(f, on_sphere(theta, phi)), resfit) << theta << " " << phi;
        // The outer wires bound the face: points along them lie on it.
        for (int k = 0; k <= 8; ++k) {
            double const x = -0.4 + 0.1 * k;
            for (double e : {-0.4, 0.4}) {
                EXPECT_LT(off_face(f, on_sphere(x, e)), resfit);
                EXPECT_LT(off_face(f, on_sphere(e, x)), resfit);
            }
        }
        drop(v);
        drop(u);
        drop({body});
    });
}

// After culling every curve runs exactly from its first to its last crossing, the crossings'
// parameters 0 and 1 there.
TEST_F(LofterTest, NetCullingTrimsToTheOuterCrossings) {
    trial([&] {
        // Two lines along x at y = 0, 2 and two along y at x = 1, 3, each reaching past the others.
        curve *vc[2] = {new straight(position(-1, 0, 0), unit_vector(1, 0, 0), 1.0),
                        new straight(position(-1, 2, 0), unit_vector(1, 0, 0), 1.0)};
        curve *uc[2] = {new straight(position(1, -1, 0), unit_vector(0, 1, 0), 1.0),
                        new straight(position(3, -1, 0), unit_vector(0, 1, 0), 1.0)};
        for (curve *c : vc)
            c->limit(interval(0, 6));
        for (curve *c : uc)
            c->limit(interval(0, 5));
        corner **cs = zk_create_corner_data(2, 2);
        ASSERT_EQ(0, trapped([&] {
                      zk_net_find_crossings(cs, 2, 2, vc, uc, 1e-3);
                      zk_cull_curves(cs, 2, 2, vc, uc);
                  }));
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                EXPECT_EQ(j == 0 ? 0.0 : 1.0, cs[i][j].s_par());
                EXPECT_EQ(i == 0 ? 0.0 : 1.0, cs[i][j].t_par());
            }
        EXPECT_NEAR(2.0, vc[0]->param_range().start_pt(), 10 * resabs);  // x = 1
        EXPECT_NEAR(4.0, vc[0]->param_range().end_pt(), 10 * resabs);    // x = 3
        EXPECT_NEAR(1.0, uc[1]->param_range().start_pt(), 10 * resabs);  // y = 0
        EXPECT_NEAR(3.0, uc[1]->param_range().end_pt(), 10 * resabs);    // y = 2
        zk_delete_corner_data(cs, 2);
        for (curve *c : vc)
            delete c;
        for (curve *c : uc)
            delete c;
    });
}

// Skew lines: crossing found by the distance minimum within the tolerance, else not at all.
TEST_F(LofterTest, NetCrossingByDistanceWithinTolerance) {
    double const tol = 1e-2;
    for (double gap : {0.5 * tol, 2.0 * tol}) {
        straight v(position(0, 0, 0), unit_vector(1, 0, 0), 1.0), u(position(3, -2, gap), unit_vector(0, 1, 0), 1.0);
        v.limit(interval(0, 4));
        u.limit(interval(0, 8));
        position p;
        double t = -1, s = -1;
        int found = 0;
        zk_net_distance_crossings(1);
        ASSERT_EQ(0, trapped([&] { found = zk_net_curve_crossing(&v, &u, tol, p, t, s); }));
        if (gap < tol) {
            EXPECT_EQ(1, found);
            EXPECT_EQ(1, zk_net_distance_crossings(1));
            EXPECT_NEAR(0.75, t, 1e-4);
            EXPECT_NEAR(0.25, s, 1e-4);
        } else {
            EXPECT_EQ(0, found);
            curve *vc[2] = {&v, &v}, *uc[2] = {&u, &u};
            corner **cs = zk_create_corner_data(2, 2);
            int const err = trapped([&] { zk_net_find_crossings(cs, 2, 2, vc, uc, tol); });
            EXPECT_EQ(CRVS_DO_NOT_INT, err);
            EXPECT_STREQ("Net curves do not intersect within net surface tolerance", find_err_mess(err));
            zk_delete_corner_data(cs, 2);
        }
    }
}

struct unwrap_case {
    std::vector<double> in, out;
    int closed;
    bool crosses;
};

class NetUnwrap : public LofterTest, public ::testing::WithParamInterface<unwrap_case> {};

TEST_P(NetUnwrap, ParametersAlongAClosedCurve) {
    unwrap_case const &k = GetParam();
    std::vector<double> x = k.in;
    int const err = trapped([&] { zk_net_unwrap_params(x.data(), (int)x.size(), k.closed); });
    if (k.crosses) {
        EXPECT_EQ(CRVS_INT_CROSS, err);
        return;
    }
    ASSERT_EQ(0, err);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_DOUBLE_EQ(k.out[i], x[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, NetUnwrap,
    ::testing::Values(unwrap_case{{0.3, 0.6, 0.95, 0.2}, {0.3, 0.6, 0.95, 1.2}, 1, false},
                      unwrap_case{{0.7, 0.4, 0.1, 0.8}, {0.7, 0.4, 0.1, -0.2}, 1, false},
                      unwrap_case{{0.4, 0.4}, {0.4, 1.4}, 1, false},
                      unwrap_case{{0.3, 0.6, 0.95, 0.2}, {0.3, 0.6, 0.95, 0.2}, 0, false},
                      unwrap_case{{0.1, 0.5, 0.2, 0.6, 0.3}, {}, 1, true},
                      unwrap_case{{0.1, 0.5, 0.2, 0.6, 0.3}, {}, 0, true}));

// The three end matches of the first V and U wires on a 2 x 2 net of segments.
struct align_case {
    bool reverse_wires, reverse_order;
};

class NetAlign : public LofterTest, public ::testing::WithParamInterface<align_case> {};

TEST_P(NetAlign, SecondFamilyTurned) {
    align_case const &k = GetParam();
    trial([&] {
        // V wires along x at y = 0 and 1; U wires along y at x = 0 and 1, first at x = 0.
        BODY *v[2] = {segment(position(0, 0, 0), position(1, 0, 0)), segment(position(0, 1, 0), position(1, 1, 0))};
        std::vector<std::pair<position, position>> us = {{position(0, 0, 0), position(0, 1, 0)},
                                                         {position(1, 0, 0), position(1, 1, 0)}};
        if (k.reverse_order)
            std::swap(us[0], us[1]);
        if (k.reverse_wires)
            for (auto &p : us)
                std::swap(p.first, p.second);
        BODY *u[2] = {segment(us[0].first, us[0].second), segment(us[1].first, us[1].second)};
        BODY *given[2] = {u[0], u[1]};
        EXPECT_EQ(0, zk_net_align_uv(2, v, 2, u));
        // The first U wire now starts where the first V wire starts.
        EXPECT_LT(dist(coedge_start_pt(coedges(u[0])[0]), position(0, 0, 0)), resabs);
        EXPECT_EQ(k.reverse_order, u[0] == given[1]);
        drop({v[0], v[1], u[0], u[1]});
    });
}

INSTANTIATE_TEST_SUITE_P(EndMatches, NetAlign,
                         ::testing::Values(align_case{false, false}, align_case{true, false},
                                           align_case{false, true}, align_case{true, true}));

TEST_F(LofterTest, NetAlignLeavesAClosedFirstWire) {
    trial([&] {
        BODY *v[2] = {circle(position(0, 0, 0), 1), segment(position(0, 1, 0), position(1, 1, 0))};
        BODY *u[2] = {segment(position(1, 0, 0), position(1, 1, 0)), segment(position(0, 1, 0), position(0, 0, 0))};
        BODY *given[2] = {u[0], u[1]};
        position const s = coedge_start_pt(coedges(u[0])[0]);
        EXPECT_EQ(0, zk_net_align_uv(2, v, 2, u));
        EXPECT_EQ(given[0], u[0]);
        EXPECT_LT(dist(s, coedge_start_pt(coedges(u[0])[0])), resabs);
        drop({v[0], v[1], u[0], u[1]});
    });
}

// A planar 3 x 3 grid of segments: one planar face bounded by the outer four.
std::vector<BODY *> grid_family(bool along_x, double reach) {
    std::vector<BODY *> w;
    for (int k = 0; k < 3; ++k)
        w.push_back(along_x ? segment(position(0, k, 0), position(2 + reach, k, 0))
                            : segment(position(k, 0, 0), position(k, 2 + reach, 0)));
    return w;
}

TEST_F(LofterTest, NetPlanarGridIsOnePlanarFace) {
    trial([&] {
        std::vector<BODY *> v = grid_family(true, 0), u = grid_family(false, 0);
        BODY *body = nullptr;
        int ok = 0;
        ASSERT_EQ(0, trapped([&] { ok = zk_net_simplify_planar(3, v.data(), 3, u.data(), body, 0); }));
        ASSERT_EQ(1, ok);
        FACE *f = only_face(body);
        ASSERT_NE(nullptr, f);
        EXPECT_NE(nullptr, dynamic_cast<plane const *>(&f->geometry()->equation()));
        ENTITY_LIST edges;
        get_edges(body, edges);
        EXPECT_EQ(4, edges.count());
        drop(v);
        drop(u);
        drop({body});
    });
}

// Outer wires reaching past each other close no loop: no planar net, and the API builds the
// net surface instead.
TEST_F(LofterTest, NetPlanarRefusedThenNetSurface) {
    trial([&] {
        std::vector<BODY *> v = grid_family(true, 0.5), u = grid_family(false, 0.5);
        BODY *body = nullptr;
        EXPECT_EQ(0, zk_net_simplify_planar(3, v.data(), 3, u.data(), body, 0));
        EXPECT_EQ(nullptr, body);
        outcome const r = api_net_wires(3, v.data(), 3, u.data(), body, 0, 1, 1e-3);
        ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
        FACE *f = only_face(body);
        ASSERT_NE(nullptr, f);
        EXPECT_NE(nullptr, dynamic_cast<spline const *>(&f->geometry()->equation()));
        drop(v);
        drop(u);
        drop({body});
    });
}

// Input checks before any copy.
TEST_F(LofterTest, NetInputChecks) {
    trial([&] {
        std::vector<BODY *> v = grid_family(true, 0), u = grid_family(false, 0);
        BODY *two = polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0)}, false);
        BODY *pt = point_section(position(1, 1, 0));
        BODY *body = nullptr;
        std::vector<BODY *> bad_v = {v[0], two, v[2]}, point_u = {u[0], pt, u[2]};
        EXPECT_EQ(V_WIRE_MULTI_COEDGE, trapped([&] { zk_net_wires(3, bad_v.data(), 3, u.data(), body, 0, 1e-3); }));
        EXPECT_STREQ("Net V Wire contains more than one coedge", find_err_mess(V_WIRE_MULTI_COEDGE));
        EXPECT_EQ(U_WIRE_DEGENERATE, trapped([&] { zk_net_wires(3, v.data(), 3, point_u.data(), body, 0, 1e-3); }));
        // A point as the first wire passes the checks.
        std::vector<BODY *> first_point = {pt, u[1], u[2]};
        int const err = trapped([&] { zk_net_wires(3, v.data(), 3, first_point.data(), body, 0, 1e-3); });
        EXPECT_NE(U_WIRE_DEGENERATE, err);
        EXPECT_NE(U_WIRE_MULTI_COEDGE, err);
        drop(v);
        drop(u);
        drop({two, pt});
        if (body)
            drop({body});
    });
}

TEST_F(LofterTest, ApiSkinWiresChecksAndSimplifies) {
    trial([&] {
        // A face body among the wires, with checking on.
        BODY *w0 = polygon(3, 1, 0), *w1 = polygon(3, 1, 1);
        BODY *sheet = nullptr;
        std::vector<BODY *> sec = {polyline({position(0, 0, 0), position(1, 0, 0)}, false),
                                   polyline({position(0, 1, 0), position(1, 1, 0)}, false)};
        ASSERT_EQ(0, trapped([&] { zk_skin_wires(2, sec.data(), sheet, 0, 0, 0, 0); }));
        BODY *mixed[2] = {w0, sheet};
        BODY *body = nullptr;
        outcome r = api_skin_wires(2, mixed, body, 0, 0, 0, 0);
        EXPECT_EQ(NOT_WIRE_BODY, r.error_number());
        EXPECT_STREQ("given pointer is not to a wire body", find_err_mess(r.error_number()));
        EXPECT_EQ(nullptr, body);
        // Coplanar open sections of two pieces each: the planar simplifier's one face (skinning
        // would give one face per piece).
        std::vector<BODY *> flat = {polyline({position(0, 0, 0), position(1, 0, 0), position(2, 0, 0)}, false),
                                    polyline({position(0, 2, 0), position(1, 2, 0), position(2, 2, 0)}, false)};
        r = api_skin_wires(2, flat.data(), body, 0, 0, 0, 1);
        ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
        EXPECT_NE(nullptr, only_face(body));
        drop({body});
        // A failure leaves no body.
        std::vector<BODY *> parallel_uv = {polyline({position(0, 0, 0), position(1, 0, 0)}, false),
                                           polyline({position(2, 0, 0), position(3, 0, 0)}, false)};
        r = api_skin_wires(2, parallel_uv.data(), body, 0, 0, 0, 0);
        EXPECT_EQ(BAD_UV_SKIN_DIR, r.error_number());
        EXPECT_EQ(nullptr, body);
        drop({w0, w1, sheet});
        drop(sec);
        drop(flat);
        drop(parallel_uv);
    });
}

}  // namespace

namespace {

using namespace lofter_test;

// A U wire that meets the first V line tangentially: the net surface is made (it takes the
// corner grid) and then found to run u along v there; nothing is freed twice.
TEST_F(LofterTest, NetBadSurfaceAfterTheSurfaceTookTheCorners) {
    trial([&] {
        std::vector<BODY *> v = {segment(position(0, 0, 0), position(4, 0, 0)),
                                 segment(position(0, 1, 0), position(4, 1, 0))};
        // The quarter of the circle about (1, 1) from its lowest point (1, 0) to (2, 1).
        std::vector<BODY *> u = {arc(position(1, 1, 0), unit_vector(0, 0, 1), vector(0, -1, 0), 0, pi / 2),
                                 segment(position(3, 0, 0), position(3, 1, 0))};
        BODY *body = nullptr;
        int const err = trapped([&] { zk_net_wires(2, v.data(), 2, u.data(), body, 0, 1e-3); });
        EXPECT_EQ(BAD_UV_NET_DIR, err) << find_err_ident(err);
        EXPECT_EQ(nullptr, body);
        drop(v);
        drop(u);
    });
}

TEST_F(LofterTest, ApiNetWiresChecksVWiresFirst) {
    trial([&] {
        std::vector<BODY *> v = grid_family(true, 0), u = grid_family(false, 0);
        BODY *sheet = nullptr;
        ASSERT_EQ(0, trapped([&] { zk_net_simplify_planar(3, v.data(), 3, u.data(), sheet, 0); }));
        ASSERT_NE(nullptr, sheet);
        std::vector<BODY *> bad_v = {v[0], sheet, v[2]}, null_u = {u[0], nullptr, u[2]};
        BODY *body = nullptr;
        EXPECT_EQ(NOT_WIRE_BODY, api_net_wires(3, bad_v.data(), 3, null_u.data(), body, 0, 0, 1e-3).error_number());
        EXPECT_EQ(NULL_BODY, api_net_wires(3, v.data(), 3, null_u.data(), body, 0, 0, 1e-3).error_number());
        EXPECT_EQ(nullptr, body);
        drop(v);
        drop(u);
        drop({sheet});
    });
}

// The frame's traces name the entry: its call at "api" level 10, its leaving at 20.
TEST_F(LofterTest, ApiSkinWiresTraces) {
    trial([&] {
        std::vector<BODY *> in = {polygon(3, 1, 0), polygon(3, 1, 1)};
        for (unsigned level : {10u, 20u}) {
            FILE *const saved = get_debug_file_ptr();
            FILE *fp = tmpfile();
            set_debug_file_ptr(fp);
            unsigned const old = api_module_header.level;
            api_module_header.level = level;
            BODY *body = nullptr;
            outcome const r = api_skin_wires(2, in.data(), body, 0, 0, 0, 0);
            api_module_header.level = old;
            set_debug_file_ptr(saved);
            std::string const s = obri_test::file_bytes(fp);
            fclose(fp);
            EXPECT_TRUE(r.ok());
            EXPECT_NE(std::string::npos, s.find("calling api_skin_wires\n"));
            EXPECT_EQ(level >= 20, s.find("leaving api_skin_wires: ") != std::string::npos) << s;
            drop({body});
        }
        drop(in);
    });
}

TEST_F(LofterTest, ApiLoftCoedgesFailsWithTheError) {
    trial([&] {
        BODY *w = polygon(4, 1, 0);
        std::vector<COEDGE *> cs = coedges(w);
        Loft_Connected_Coedge_List s[2] = {{4, cs.data(), 0, 0.0}, {0, cs.data(), 0, 0.0}};
        BODY *body = nullptr;
        EXPECT_EQ(NULL_COEDGE, api_loft_coedges(2, s, body, 0, 0, 0, 0, 0).error_number());
        EXPECT_EQ(nullptr, body);
        BODY *w2 = polygon(4, 0.5, 1);
        std::vector<COEDGE *> cs2 = coedges(w2);
        s[1] = {4, cs2.data(), 0, 0.0};
        outcome const r = api_loft_coedges(2, s, body, 0, 0, 0, 0, 0);
        ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
        ENTITY_LIST faces;
        get_faces(body, faces);
        EXPECT_EQ(4, faces.count());
        drop({w, w2, body});
    });
}

}  // namespace

namespace {

using namespace lofter_test;

// Bodies made in the current board and still alive.
int bodies_made() {
    int n = 0;
    for (BULLETIN *b = current_bb()->start_bulletin(); b; b = b->next())
        if (b->old_entity_ptr() == nullptr && b->new_entity_ptr() && is_BODY(b->new_entity_ptr()))
            ++n;
    return n;
}

// The working copies of a planar net go, whether the net is made or refused: the model holds
// the inputs and the result only.
TEST_F(LofterTest, NetPlanarLeavesNoCopies) {
    trial([&] {
        for (double reach : {0.0, 0.5}) {
            std::vector<BODY *> v = grid_family(true, reach), u = grid_family(false, reach);
            int const before = bodies_made();
            BODY *body = nullptr;
            int ok = 0;
            ASSERT_EQ(0, trapped([&] { ok = zk_net_simplify_planar(3, v.data(), 3, u.data(), body, 0); }));
            EXPECT_EQ(reach == 0.0 ? 1 : 0, ok);
            EXPECT_EQ(before + ok, bodies_made()) << reach;
            drop(v);
            drop(u);
            if (body)
                drop({body});
        }
    });
}

}  // namespace

namespace {

using namespace lofter_test;

// Keeps what obri_printf writes to standard output while it is listed.
struct stdout_capture : output_callback {
    std::string *text;
    explicit stdout_capture(std::string *t) : output_callback(stdout), text(t) {}
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

// At "net" level 30: the s lines U index outer, then the t lines V index outer, after finding,
// after unwrapping and around culling.
TEST_F(LofterTest, NetCornerTracesInTheirOrders) {
    curve *vc[2] = {new straight(position(0, 0, 0), unit_vector(1, 0, 0), 1.0),
                    new straight(position(0, 1, 0), unit_vector(1, 0, 0), 1.0)};
    curve *uc[2] = {new straight(position(0, 0, 0), unit_vector(0, 1, 0), 1.0),
                    new straight(position(1, 0, 0), unit_vector(0, 1, 0), 1.0)};
    for (curve *c : vc)
        c->limit(interval(0, 1));
    for (curve *c : uc)
        c->limit(interval(0, 1));
    corner **cs = zk_create_corner_data(2, 2);
    std::string text;
    auto *cap = new stdout_capture(&text);
    get_output_callback_list().add(cap);
    // The debug file (the flow trace of culling) kept apart from standard output.
    FILE *const saved = get_debug_file_ptr();
    FILE *fp = tmpfile();
    set_debug_file_ptr(fp);
    unsigned const old = net_module_header.level;
    net_module_header.level = 30;
    int const err = trapped([&] {
        zk_net_find_crossings(cs, 2, 2, vc, uc, 1e-3);
        zk_cull_curves(cs, 2, 2, vc, uc);
    });
    net_module_header.level = old;
    set_debug_file_ptr(saved);
    get_output_callback_list().remove(cap);
    EXPECT_EQ("Calling routine zk_cull_curves.\n", obri_test::file_bytes(fp));
    fclose(fp);
    EXPECT_EQ(0, err);
    std::string block;
    for (char const *what : {"get", "create", "cull", "cull"}) {
        for (char const *line : {"%s corner s 0 0 = 0.000000\n", "%s corner s 0 1 = 1.000000\n",
                                 "%s corner s 1 0 = 0.000000\n", "%s corner s 1 1 = 1.000000\n",
                                 "%s corner t 0 0 = 0.000000\n", "%s corner t 1 0 = 1.000000\n",
                                 "%s corner t 0 1 = 0.000000\n", "%s corner t 1 1 = 1.000000\n"}) {
            char buf[64];
            snprintf(buf, sizeof buf, line, what);
            block += buf;
        }
    }
    EXPECT_EQ(block, text);
    zk_delete_corner_data(cs, 2);
    for (curve *c : vc)
        delete c;
    for (curve *c : uc)
        delete c;
}

}  // namespace
