// Enquiries along edges and coedges: positions, tangents and curvatures against closed forms
// of circles and lines, in both senses and under transforms; the smallest radius of curvature;
// the normal, outward direction and cross curvature of plane, sphere and spline faces with
// and without transforms; and the errors of faceless coedges.

#include "kernel/kerndata/geometry/edge_enquiry.h"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/geometry_errmod.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using entity_test::operation;
using obri_test::error_number;
using obri_test::trapped;

constexpr double pi = 3.1415926535898;
constexpr double tol = 1e-9;

int geometry_error(char const *ident) { return error_number("kernel/kerndata/geometry", ident); }

void expect_near(vector const &a, vector const &b, double eps, char const *what) {
    EXPECT_NEAR(a.x(), b.x(), eps) << what;
    EXPECT_NEAR(a.y(), b.y(), eps) << what;
    EXPECT_NEAR(a.z(), b.z(), eps) << what;
}

void expect_near(position const &a, position const &b, double eps, char const *what) {
    expect_near(a - position(0, 0, 0), b - position(0, 0, 0), eps, what);
}

// The topology a test builds, lost at its end.
class EdgeEnquiry : public ModellerTest {
public:
    std::vector<ENTITY *> made;

    template <class T>
    T *keep(T *e) {
        made.push_back(e);
        return e;
    }
    VERTEX *vertex_at(position const &p) { return keep(new VERTEX(new APOINT(p))); }
    EDGE *edge(position const &a, position const &b, CURVE *c, int sense) {
        return keep(new EDGE(vertex_at(a), vertex_at(b), c, sense));
    }
    COEDGE *coedge(EDGE *e, int sense) { return keep(new COEDGE(e, sense, nullptr, nullptr)); }
    // A face of one loop around the coedge.
    FACE *face_on(COEDGE *c, SURFACE *s, int sense) {
        LOOP *l = keep(new LOOP(c, nullptr));
        return keep(new FACE(l, nullptr, s, sense));
    }
    FACE *bare_face(SURFACE *s, int sense) { return keep(new FACE(nullptr, nullptr, s, sense)); }

protected:
    void TearDown() override {
        operation([&] {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                (*it)->lose();
        });
        ModellerTest::TearDown();
    }
};

// The circle of radius r about the z axis, parameter the angle.
ELLIPSE *circle(double r) { return new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(r, 0, 0), 1.0); }

position on_circle(double r, double a) { return position(r * cos(a), r * sin(a), 0); }

// A rigid motion.
transf moved_by() { return rotate_transf(0.7, vector(1, 1, 0)) * translate_transf(vector(1, 2, 3)); }

TEST_F(EdgeEnquiry, MessagesOfTheGeometryModuleInOrder) {
    char const *const idents[] = {"NULL_FACE_DERIV", "NULL_SURFACE_DERIV", "NULL_VERTEX", "NULL_SURFACE_GEOM"};
    char const *const texts[] = {"null face for finding derivatives", "null surface for finding derivatives",
                                 "null vertex for finding surface derivatives", "face without surface"};
    int const first = geometry_error(idents[0]);
    ASSERT_NE(first, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(geometry_error(idents[i]), first + i) << idents[i];
        EXPECT_STREQ(find_err_mess(first + i), texts[i]);
    }
    EXPECT_NE(find_module("geometry"), nullptr);
}

// An arc of radius 2 from angle 0.3 to 1.7, run either way; T null or a rigid motion.
TEST_F(EdgeEnquiry, ReversedCoedgeStartsWhereItsEdgeEnds) {
    double const r = 2.0, a0 = 0.3, a1 = 1.7;
    struct arc_case {
        int edge_sense;
        bool transformed;
    } const cases[] = {{0, false}, {1, false}, {0, true}, {1, true}};
    for (auto const &k : cases) {
        SCOPED_TRACE(testing::Message() << "edge sense " << k.edge_sense << " transformed " << k.transformed);
        transf const moved = moved_by();
        transf const &T = k.transformed ? moved : static_cast<transf const &>(NULL_REF);
        EDGE *e = nullptr;
        COEDGE *fwd = nullptr, *rev = nullptr;
        operation([&] {
            // A reversed edge runs from the curve's higher angle to its lower one.
            double const from = k.edge_sense ? a1 : a0, to = k.edge_sense ? a0 : a1;
            e = edge(on_circle(r, from), on_circle(r, to), circle(r), k.edge_sense);
            fwd = coedge(e, 0);
            rev = coedge(e, 1);
        });
        double const to = k.edge_sense ? a0 : a1;
        double const turn = k.edge_sense ? -1.0 : 1.0;  // the edge's sense of travel in angle
        position const end = on_circle(r, to) * T;
        unit_vector const end_dir = unit_vector(-sin(to) * turn, cos(to) * turn, 0) * T;
        vector const end_curv = ((position(0, 0, 0) - on_circle(r, to)) * (1.0 / (r * r))) * T;

        expect_near(edge_end_pos(e, T), end, tol, "edge end");
        expect_near(edge_end_dir(e, T), end_dir, tol, "edge end direction");
        expect_near(edge_end_curv(e, T), end_curv, 1e-7, "edge end curvature");
        expect_near(coedge_start_pos(rev, T), edge_end_pos(e, T), 0.0, "reversed coedge start");
        expect_near(coedge_start_dir(rev, T), -edge_end_dir(e, T), 0.0, "reversed coedge direction");
        expect_near(coedge_start_curv(rev, T), edge_end_curv(e, T), 0.0, "reversed coedge curvature");
        expect_near(coedge_end_pos(rev, T), edge_start_pos(e, T), 0.0, "reversed coedge end");
        expect_near(coedge_start_pos(fwd, T), edge_start_pos(e, T), 0.0, "forward coedge start");
        expect_near(coedge_start_dir(fwd, T), edge_start_dir(e, T), 0.0, "forward coedge direction");
        // The middle is the same point both ways; the direction turns with the coedge.
        expect_near(coedge_mid_pos(rev, T), edge_mid_pos(e, T), 0.0, "middle");
        expect_near(coedge_mid_dir(rev, T), -edge_mid_dir(e, T), 0.0, "middle direction");
        double const mid = (a0 + a1) / 2;
        expect_near(edge_mid_pos(e, T), on_circle(r, mid) * T, tol, "middle on the arc");
        // Parameter forms agree with the end forms at the coedge's own end parameter.
        double const rev_start = -static_cast<double>(e->end_param());
        expect_near(coedge_param_pos(rev, rev_start, T), coedge_start_pos(rev, T), 0.0, "parameter start");
        expect_near(coedge_param_dir(rev, rev_start + 0.25, T), -edge_param_dir(e, -rev_start - 0.25, T), 0.0,
                    "parameter direction");
        expect_near(coedge_param_curv(rev, rev_start + 0.25, T), edge_param_curv(e, -rev_start - 0.25, T), 0.0,
                    "parameter curvature");
    }
}

TEST_F(EdgeEnquiry, ParamPosAnswersTheVertexOnlyAtExactlyTheEndParameters) {
    EDGE *e = nullptr;
    // The vertices lie a little off the line (within resabs), so the curve's points differ.
    position const a(0.2, 3e-7, 0), b(1.5, -4e-7, 0);
    operation([&] { e = edge(a, b, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0); });
    double const t0 = e->start_param(), t1 = e->end_param();
    position const on0 = e->geometry()->equation().eval_position(t0);
    ASSERT_NE(on0.y(), a.y());
    EXPECT_EQ(edge_param_pos(e, t0).y(), a.y());
    EXPECT_EQ(edge_param_pos(e, t1).y(), b.y());
    EXPECT_EQ(edge_param_pos(e, nextafter(t0, 10.0)).y(), 0.0);
    EXPECT_EQ(edge_param_pos(e, nextafter(t1, -10.0)).y(), 0.0);
    transf const moved = moved_by();
    expect_near(edge_param_pos(e, t0, moved), a * moved, 0.0, "vertex moved");
}

TEST_F(EdgeEnquiry, ReversedEdgeTangentIsTheNegatedCurveTangentAtMinusT) {
    double const r = 1.5;
    EDGE *e = nullptr;
    operation([&] { e = edge(on_circle(r, 2.0), on_circle(r, 0.5), circle(r), 1); });
    EXPECT_NEAR(e->start_param(), -2.0, tol);
    for (double t : {-2.0, -1.3, -0.5}) {
        // The curve's tangent at angle -t is (-sin, cos); the edge runs against it.
        unit_vector const truth(sin(-t), -cos(-t), 0);
        expect_near(edge_param_dir(e, t), truth, tol, "edge tangent");
        expect_near(edge_param_dir(e, t), -e->geometry()->equation().eval_direction(-t), 0.0, "negated curve");
        expect_near(edge_param_pos(e, t), on_circle(r, -t), tol, "point");
    }
    expect_near(edge_start_dir(e), unit_vector(sin(2.0), -cos(2.0), 0), tol, "start tangent");
}

TEST_F(EdgeEnquiry, MinRadiusOfCurvature) {
    struct radius_case {
        char const *name;
        std::function<EDGE *(EdgeEnquiry &)> make;
        double radius;
        double eps;
    } const cases[] = {
        {"straight", [](EdgeEnquiry &f) {
             return f.edge(position(0, 0, 0), position(3, 1, 0), new STRAIGHT(position(0, 0, 0), unit_vector(3, 1, 0)), 0);
         }, -1.0, 0.0},
        {"arc of radius 0.5", [](EdgeEnquiry &f) {
             return f.edge(on_circle(0.5, 0.1), on_circle(0.5, 2.9), circle(0.5), 0);
         }, 0.5, 1e-9},
        {"reversed arc of radius 3", [](EdgeEnquiry &f) {
             return f.edge(on_circle(3, 1.0), on_circle(3, -0.5), circle(3), 1);
         }, 3.0, 1e-9},
        // An ellipse of half axes 2 and 1 over its major vertex: b²/a there, inside the range.
        {"ellipse over its vertex", [](EdgeEnquiry &f) {
             auto *el = new ELLIPSE(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5);
             return f.edge(position(2 * cos(-0.45), sin(-0.45), 0), position(2 * cos(0.6), sin(0.6), 0), el, 0);
         }, 0.5, 1e-6},
    };
    for (auto const &k : cases) {
        EDGE *e = nullptr;
        operation([&] { e = k.make(*this); });
        double const got = edge_min_radius_curv(e);
        if (k.eps == 0.0)
            EXPECT_EQ(got, k.radius) << k.name;
        else
            EXPECT_NEAR(got, k.radius, k.eps) << k.name;
        COEDGE *c = nullptr;
        operation([&] { c = coedge(e, 1); });
        EXPECT_EQ(coedge_min_radius_curv(c), got) << k.name;
    }
}

// An interrupt in the middle of the search comes out as the error, the copy freed (the
// sanitizer build checks the freeing); the next call answers.
TEST_F(EdgeEnquiry, MinRadiusPassesAnInterruptOn) {
    EDGE *e = nullptr;
    operation([&] { e = edge(on_circle(2, 0.1), on_circle(2, 2.9), circle(2), 0); });
    set_obri_interrupt_checker([](char const *) { sys_error(geometry_error("NULL_VERTEX")); });
    curve_evaluator_count = 1001;
    EXPECT_EQ(trapped([&] { edge_min_radius_curv(e); }), geometry_error("NULL_VERTEX"));
    set_obri_interrupt_checker(nullptr);
    EXPECT_NEAR(edge_min_radius_curv(e), 2.0, 1e-9);
}

// z = u v over [0, 1]², whose normal at (x, y, x y) is along (-y, -x, 1).
SPLINE *saddle() {
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    double k[4] = {0, 0, 1, 1};
    return new SPLINE(spline(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k,
                                                      1e-10)));
}

// The face's normal along an edge lying on the ruling y = 0.5 of the saddle (which the plane
// y = 0.5 contains too), with the edge placed by Tf so that it lies on the placed surface.
TEST_F(EdgeEnquiry, ReversedFaceNegatesTheNormalWithAndWithoutTransforms) {
    transf const Te = rotate_transf(0.7, vector(1, 1, 0)) * translate_transf(vector(1, 2, 3));
    transf const Tf = rotate_transf(-0.4, vector(0, 0, 1)) * translate_transf(vector(-1, 0, 2));
    transf const &none = NULL_REF;
    struct transform_case {
        char const *name;
        transf const *te, *tf;
    } const placements[] = {{"none", &none, &none}, {"Te", &Te, &none}, {"Tf", &none, &Tf}, {"both", &Te, &Tf}};
    for (bool spline_face : {false, true}) {
        for (auto const &pl : placements) {
            SCOPED_TRACE(testing::Message() << (spline_face ? "spline " : "plane ") << pl.name);
            transf const &te = *pl.te, &tf = *pl.tf;
            EDGE *e = nullptr;
            FACE *faces[2] = {};
            operation([&] {
                position const a = position(0.1, 0.5, 0.05) * tf, b = position(0.9, 0.5, 0.45) * tf;
                e = edge(a, b, new STRAIGHT(a, normalise(b - a)), 0);
                for (int sense : {0, 1}) {
                    SURFACE *s = spline_face ? static_cast<SURFACE *>(saddle())
                                             : new PLANE(position(0, 0.5, 0), unit_vector(0, 1, 0));
                    faces[sense] = bare_face(s, sense);
                }
            });
            for (double f : {0.0, 0.3, 0.8}) {
                double const t = e->start_param() + f * (e->end_param() - e->start_param());
                position const Q = edge_param_pos(e, t) * tf.inverse();
                unit_vector const base = spline_face ? unit_vector(-Q.y(), -Q.x(), 1) : unit_vector(0, 1, 0);
                unit_vector const truth = (base * tf) * te;
                expect_near(edge_param_norm(e, t, te, faces[0], tf), truth, 1e-8, "forward");
                expect_near(edge_param_norm(e, t, te, faces[1], tf), -truth, 1e-8, "reversed");
                expect_near(edge_param_outdir(e, t, te, faces[1], tf), -truth, 1e-8, "outward direction");
            }
            expect_near(edge_mid_norm(e, te, faces[1], tf),
                        edge_param_norm(e, (e->start_param() + e->end_param()) * 0.5, te, faces[1], tf), 0.0,
                        "middle form");
        }
    }
}

// The sphere's curvature across any direction is 1/r, the face's sense its sign, and a
// scaling transform divides it; the spline's follows its reversal and scaling the same way.
TEST_F(EdgeEnquiry, CrossCurvatureFollowsTheFaceSenseAndTheScaling) {
    double const r = 2.0;
    transf const grow = scale_transf(3.0) * rotate_transf(0.5, vector(0, 1, 1));
    EDGE *great = nullptr, *ruling = nullptr;
    FACE *sphere_face[2] = {}, *spline_face[2] = {};
    operation([&] {
        great = edge(on_circle(r, 0.2), on_circle(r, 1.4), circle(r), 0);
        ruling = edge(position(0.1, 0.5, 0.05), position(0.9, 0.5, 0.45),
                      new STRAIGHT(position(0.1, 0.5, 0.05), unit_vector(0.8, 0, 0.4)), 0);
        for (int sense : {0, 1}) {
            sphere_face[sense] = bare_face(new SPHERE(position(0, 0, 0), r), sense);
            spline_face[sense] = bare_face(saddle(), sense);
        }
    });
    transf const &none = NULL_REF;
    for (int flip : {0, 1}) {
        EXPECT_NEAR(edge_mid_cross(great, none, sphere_face[0], none, flip), 1.0 / r, tol);
        EXPECT_NEAR(edge_mid_cross(great, none, sphere_face[1], none, flip), -1.0 / r, tol);
        EXPECT_NEAR(edge_mid_cross(great, grow, sphere_face[0], none, flip), 1.0 / (3.0 * r), tol);
        EXPECT_NEAR(edge_mid_cross(great, none, sphere_face[1], grow, flip), -1.0 / (3.0 * r), tol);
    }
    // Across the ruling through (0.5, 0.5) of z = x y the normal curvature is
    // 2 M du dv / I with du = -dv F / E: (1/3) / sqrt(1.5) in size.
    double const k = edge_mid_cross(ruling, none, spline_face[0], none, 0);
    EXPECT_NEAR(fabs(k), (1.0 / 3.0) / sqrt(1.5), 1e-6);
    EXPECT_NEAR(edge_mid_cross(ruling, none, spline_face[1], none, 0), -k, tol);
    transf const s2 = scale_transf(2.0);
    EXPECT_NEAR(edge_mid_cross(ruling, s2, spline_face[0], NULL_REF, 0), k / 2.0, tol);
}

TEST_F(EdgeEnquiry, CoedgeFormsTakeTheFaceOfTheLoopAndThePcurveDirection) {
    EDGE *e = nullptr;
    COEDGE *c[2] = {};
    FACE *f[2] = {};
    operation([&] {
        e = edge(on_circle(2, 0.2), on_circle(2, 1.4), circle(2), 0);
        for (int sense : {0, 1}) {
            c[sense] = coedge(e, sense);
            f[sense] = face_on(c[sense], new SPHERE(position(0, 0, 0), 2.0), sense);
        }
    });
    transf const moved = moved_by();
    for (int sense : {0, 1}) {
        SCOPED_TRACE(sense);
        // The sphere's outward normal at the coedge's own start, negated on the reversed face.
        position const start = coedge_start_pos(c[sense]);
        unit_vector const out = normalise(start - position(0, 0, 0));
        expect_near(coedge_start_norm(c[sense]), sense ? -out : out, tol, "start normal");
        expect_near(coedge_mid_norm(c[sense], moved), edge_mid_norm(e, moved, f[sense], NULL_REF), 0.0, "middle");
        expect_near(coedge_end_outdir(c[sense]), coedge_end_norm(c[sense]), 0.0, "outward direction");
        EXPECT_NEAR(coedge_mid_cross(c[sense]), sense ? -0.5 : 0.5, tol);
        // A face passed in is used instead of the loop's.
        expect_near(coedge_mid_norm(c[sense], NULL_REF, f[1 - sense]), edge_mid_norm(e, NULL_REF, f[1 - sense], NULL_REF),
                    0.0, "given face");
    }
}

TEST_F(EdgeEnquiry, FacelessCoedgesAndNullFacesRaise) {
    EDGE *e = nullptr;
    COEDGE *in_wire = nullptr, *loose = nullptr, *in_bare_loop = nullptr;
    operation([&] {
        e = edge(position(0, 0, 0), position(1, 0, 0), new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        in_wire = coedge(e, 0);
        keep(new WIRE(in_wire, nullptr));
        loose = coedge(e, 1);
        in_bare_loop = coedge(e, 0);
        keep(new LOOP(in_bare_loop, nullptr));
    });
    struct error_case {
        char const *name;
        std::function<void()> ask;
        char const *error;
    } const cases[] = {
        {"wire normal", [&] { coedge_param_norm(in_wire, 0.5); }, "NULL_FACE_DERIV"},
        {"wire outdir", [&] { coedge_mid_outdir(in_wire); }, "NULL_FACE_DERIV"},
        {"wire cross", [&] { coedge_param_cross(in_wire, 0.5); }, "NULL_VERTEX"},
        {"ownerless normal", [&] { coedge_start_norm(loose); }, "NULL_FACE_DERIV"},
        {"ownerless cross", [&] { coedge_end_cross(loose); }, "NULL_VERTEX"},
        {"faceless loop normal", [&] { coedge_mid_norm(in_bare_loop); }, "NULL_SURFACE_DERIV"},
        {"faceless loop cross", [&] { coedge_mid_cross(in_bare_loop); }, "NULL_VERTEX"},
        {"edge, null face", [&] { edge_mid_norm(e, NULL_REF, nullptr, NULL_REF); }, "NULL_SURFACE_DERIV"},
        {"edge cross, null face", [&] { edge_mid_cross(e, NULL_REF, nullptr, NULL_REF, 0); }, "NULL_SURFACE_DERIV"},
    };
    for (auto const &k : cases)
        EXPECT_EQ(trapped(k.ask), geometry_error(k.error)) << k.name;
}

}  // namespace
