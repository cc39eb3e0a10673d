#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "intersct/kerndata/ptinface/loop_classification.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/ptinface/ptinface_errmod.h"
#include "intersct/kerndata/ptinface/spline_loops.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kerndata/ptinface/round_faces.h"
#include "tests/intersct/kerndata/ptinface/spline_faces.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace spline_faces;
using round_faces::in_board;
using round_faces::name;

// What the plane worker was handed while a recording one stands in for it; it raises when
// asked to, holding a use of the copy face's plane and of a copied edge's curve, so that
// their release shows after the call.
struct plane_worker_record {
    static inline int calls = 0;
    static inline int raise = 0;
    static inline SURFACE *plane_held = nullptr;
    static inline CURVE *curve_held = nullptr;
    static inline int coedges = 0;       // of the copy loop handed over last
    static inline int pole_vertices = 0;  // its distinct vertices at u = 0
    static point_face_containment worker(position const &point, LOOP *loop, transf const &tr, plane const &pla,
                                         int multi_loop) {
        ++calls;
        coedges = pole_vertices = 0;
        std::vector<VERTEX *> seen;
        COEDGE *c = loop->start();
        do {
            ++coedges;
            VERTEX *v = c->start();
            if (fabs(v->geometry()->coords().x()) < resnor && std::find(seen.begin(), seen.end(), v) == seen.end()) {
                seen.push_back(v);
                ++pole_vertices;
            }
            c = c->next();
        } while (c && c != loop->start() && coedges < 100);
        if (raise == 0)
            return point_in_plane_loop(point, loop, tr, pla, multi_loop);
        plane_held = loop->face()->geometry();
        plane_held->add();
        curve_held = loop->start()->edge()->geometry();
        curve_held->add();
        sys_error(raise);
        return point_face_unknown;
    }
    spline_plane_worker before;
    plane_worker_record() {
        calls = raise = 0;
        plane_held = nullptr;
        curve_held = nullptr;
        before = set_spline_plane_worker(worker);
    }
    ~plane_worker_record() { set_spline_plane_worker(before); }
};

// A point of a loop's parameter space and the answer wanted for it.
struct loop_case {
    char const *what;
    par_pos uv;
    point_face_containment want;
};

class SplineLoops : public CrossingsTest {
protected:
    spline_face square;  // [0.25, 0.75]² of the flat spline: (1, 1) to (3, 3) in space
    spline flat = flat_spline();
    void SetUp() override {
        CrossingsTest::SetUp();
        in_board([&] { square = make_flat_square(0.25, 0.75); });
    }
    void TearDown() override {
        in_board([&] { lose_spline_face(square); });
        CrossingsTest::TearDown();
    }
    // The worker inside a board, as the modeller's callers run it, on the flat spline or another.
    point_face_containment in_loop(par_pos const &uv, LOOP *loop, spline const &sf) {
        point_face_containment got = point_face_unknown;
        in_board([&] { got = point_in_spline_loop(uv, loop, NULL_REF, sf, 1); });
        return got;
    }
    point_face_containment in_loop(par_pos const &uv, LOOP *loop) { return in_loop(uv, loop, flat); }
    // The error the worker raises, its board closed all the same.
    int raised_in_loop(par_pos const &uv, LOOP *loop) {
        int err = 0;
        in_board([&] { err = raised_by([&] { point_in_spline_loop(uv, loop, NULL_REF, flat, 1); }); });
        return err;
    }
};

TEST_F(SplineLoops, PointsOfASquare) {
    loop_case const cases[] = {
        {"the middle", par_pos(0.5, 0.5), point_face_inside},
        {"near a corner", par_pos(0.3, 0.7), point_face_inside},
        {"beside it", par_pos(0.1, 0.5), point_face_outside},
        {"beyond a corner", par_pos(0.9, 0.9), point_face_outside},
        {"at a side's middle", par_pos(0.75, 0.5), point_face_boundary},
    };
    for (loop_case const &c : cases) {
        point_face_containment const got = in_loop(c.uv, square.face->loop());
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
        point_face_containment through = point_face_unknown;
        position const p(4 * c.uv.u, 4 * c.uv.v, 0);
        in_board([&] { through = point_in_face(p, square.face); });
        EXPECT_EQ(through, c.want) << c.what << " through the registry";
    }
}

TEST_F(SplineLoops, ACoedgeWithoutPcurveRaises) {
    int const missing = obri_test::error_number("intersct/kerndata/ptinface", "MISSING_PCURVE");
    ASSERT_NE(missing, 0);
    EXPECT_STREQ(find_err_mess(missing), "coedge on parametric surface with no pcurve");
    in_board([&] { square.coedges[2]->set_geometry(nullptr); });
    EXPECT_EQ(raised_in_loop(par_pos(0.5, 0.5), square.face->loop()), missing);
}

// A degenerate edge (no curve, one vertex) at the first corner: a point there is on the loop,
// answered before any face is built; elsewhere the edge adds nothing.
TEST_F(SplineLoops, ADegenerateEdgeAtACorner) {
    spline_face pole;
    in_board([&] {
        auto P = [](double u, double v) { return position(4 * u, 4 * v, 0); };
        auto line = [&](double u0, double v0, double u1, double v1) {
            position const p = P(u0, v0), q = P(u1, v1);
            return side{new STRAIGHT(p, normalise(q - p)), par_pos(u0, v0), par_pos(u1, v1), 0.0, (q - p).len()};
        };
        pole = make_spline_face(flat_spline(), {P(0.25, 0.25), P(0.75, 0.25), P(0.75, 0.75), P(0.25, 0.75)},
                                {side{nullptr, par_pos(0, 0), par_pos(0, 0), 0, 0}, line(0.25, 0.25, 0.75, 0.25),
                                 line(0.75, 0.25, 0.75, 0.75), line(0.75, 0.75, 0.25, 0.75),
                                 line(0.25, 0.75, 0.25, 0.25)});
    });
    plane_worker_record record;
    EXPECT_EQ(in_loop(par_pos(0.25, 0.25 + 0.1 * resabs), pole.face->loop()), point_face_boundary);
    EXPECT_EQ(record.calls, 0);
    EXPECT_EQ(in_loop(par_pos(0.5, 0.5), pole.face->loop()), point_face_inside);
    EXPECT_EQ(in_loop(par_pos(0.2, 0.2), pole.face->loop()), point_face_outside);
    EXPECT_EQ(record.calls, 2);
    in_board([&] { lose_spline_face(pole); });
}

TEST_F(SplineLoops, OnlyDegenerateEdgesHoldEveryPoint) {
    spline_face point;
    in_board([&] {
        point = make_spline_face(flat_spline(), {position(2, 2, 0)},
                                 {side{nullptr, par_pos(0, 0), par_pos(0, 0), 0, 0}});
    });
    plane_worker_record record;
    EXPECT_EQ(in_loop(par_pos(0.1, 0.9), point.face->loop()), point_face_inside);
    EXPECT_EQ(record.calls, 0);
    in_board([&] { lose_spline_face(point); });
}

// The copy face is temporary topology: an error raised while the plane worker has it loses it
// all the same.
TEST_F(SplineLoops, TheCopyFaceIsLostWhenThePlaneWorkerRaises) {
    plane_worker_record record;
    record.raise = NO_PCURVE_LEFT;
    EXPECT_EQ(raised_in_loop(par_pos(0.5, 0.5), square.face->loop()), NO_PCURVE_LEFT);
    ASSERT_NE(record.plane_held, nullptr);
    ASSERT_NE(record.curve_held, nullptr);
    // Only the uses taken here are left.
    EXPECT_EQ(record.plane_held->use_count(), 1);
    EXPECT_EQ(record.curve_held->use_count(), 1);
    in_board([&] {
        record.plane_held->remove(1);
        record.curve_held->remove(1);
    });
}

TEST_F(SplineLoops, ANonPeriodicPeripheryIsParametric) {
    loop_class_data d;
    in_board([&] { d = classify_loop_box(square.face->loop()); });
    EXPECT_EQ(d.kind, loop_periphery);
    EXPECT_EQ(d.parametric, 1);
    EXPECT_NEAR(d.par_bounds.low().u, 0.25, 1e-9);
    EXPECT_NEAR(d.par_bounds.low().v, 0.25, 1e-9);
    EXPECT_NEAR(d.par_bounds.high().u, 0.75, 1e-9);
    EXPECT_NEAR(d.par_bounds.high().v, 0.75, 1e-9);
    // Outside the bounds the answer comes at once.
    EXPECT_EQ(point_in_loop(position(0.4, 3.6, 0), square.face->loop(), NULL_REF, d), point_face_outside);
}

// Across the seam of a spline periodic in u the pcurves are moved by whole periods so that the
// copy runs on without a jump, and the test u is brought into the copy's range.
TEST_F(SplineLoops, ALoopAcrossTheSeam) {
    spline_face seam;
    in_board([&] { seam = make_seam_patch(); });
    spline const cyl = cylinder_spline();
    loop_case const cases[] = {
        {"before the seam", par_pos(0.95, 0.5), point_face_inside},
        {"after the seam", par_pos(0.02, 0.4), point_face_inside},
        {"after the seam, a period on", par_pos(1.05, 0.6), point_face_inside},
        {"opposite", par_pos(0.5, 0.5), point_face_outside},
        {"above it", par_pos(0.0, 0.9), point_face_outside},
    };
    for (loop_case const &c : cases) {
        point_face_containment got = in_loop(c.uv, seam.face->loop(), cyl);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
        in_board([&] { got = point_in_face(cyl.eval_position(c.uv), seam.face); });
        EXPECT_EQ(got, c.want) << c.what << " through the registry";
        vector const moved(0.5, 2, -1);
        in_board([&] { got = point_in_face(cyl.eval_position(c.uv) + moved, seam.face, translate_transf(moved)); });
        EXPECT_EQ(got, c.want) << c.what << ", moved";
    }
    // A periodic spline has no parameter extent to classify by.
    in_board([&] { EXPECT_EQ(classify_loop_box(seam.face->loop()).kind, loop_unknown); });
    in_board([&] { lose_spline_face(seam); });
}

// Through a pole the pcurves end and start at different places on the singular line: a u-iso
// bridge joins them, and the pole has a parameter vertex at each end of it.
TEST_F(SplineLoops, ALoopThroughAPole) {
    spline_face tri;
    in_board([&] { tri = make_pole_triangle(); });
    spline const pole = pole_spline();
    plane_worker_record record;
    loop_case const cases[] = {
        {"the middle", par_pos(0.5, 0.5), point_face_inside},
        {"near the pole", par_pos(0.1, 0.5), point_face_inside},
        {"below it", par_pos(0.5, 0.1), point_face_outside},
        {"near the pole, above it", par_pos(0.1, 0.9), point_face_outside},
        {"beyond it", par_pos(0.9, 0.5), point_face_outside},
    };
    for (loop_case const &c : cases) {
        point_face_containment const got = in_loop(c.uv, tri.face->loop(), pole);
        EXPECT_EQ(got, c.want) << c.what << ": " << name(got);
        EXPECT_EQ(record.coedges, 4) << c.what;
        EXPECT_EQ(record.pole_vertices, 2) << c.what;
    }
    in_board([&] { lose_spline_face(tri); });
}

}  // namespace
