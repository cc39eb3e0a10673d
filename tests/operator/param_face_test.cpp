#include "operator/param_face.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/debug/debug.h"
#include "operator/seam_split.h"
#include "tests/operator/opkit_test_support.h"
#include "tests/outside/boolkit/imprint_support.h"
#include "tests/support/boards.h"
#include "tests/support/round_bodies.h"

namespace opkit_test {
namespace {

constexpr double pi = 3.14159265358979323846;

using boolkit_test::face_area;
using boolkit_test::loop_ring;
using obri_test::trial;

class ParamFace : public OpkitTest {
protected:
    FILE *kept_ = nullptr;
    captured_file trace_;
    void SetUp() override {
        OpkitTest::SetUp();
        kept_ = get_debug_file_ptr();
        set_debug_file_ptr(trace_.fp());
    }
    void TearDown() override {
        tess2_kwx_module_header.level = 0;
        set_debug_file_ptr(kept_);
        OpkitTest::TearDown();
    }
};

// A meridian of the sphere of radius 2 about the origin at angle a, from the south pole to the
// north pole over -π/2 to π/2.
EDGE *meridian(VERTEX *south, VERTEX *north, double a) {
    EDGE *e = new EDGE(south, north,
                       new ELLIPSE(position(0, 0, 0), unit_vector(sin(a), -cos(a), 0), vector(2 * cos(a), 2 * sin(a), 0),
                                   1.0),
                       0);
    e->set_param_range(interval(-pi / 2, pi / 2));
    return e;
}

FACE *on_sphere(LOOP *loop) { return new FACE(loop, nullptr, new SPHERE(position(0, 0, 0), 2.0), 0); }

// The lune between the meridians at -π/2 and π/2: up one, down the other.
FACE *lune() {
    VERTEX *south = new VERTEX(new APOINT(position(0, 0, -2))), *north = new VERTEX(new APOINT(position(0, 0, 2)));
    COEDGE *up = new COEDGE(meridian(south, north, -pi / 2), 0, nullptr, nullptr);
    new COEDGE(meridian(south, north, pi / 2), 1, up, up);
    return on_sphere(new LOOP(up, nullptr));
}

// The cap above z = 1, its circle starting on the seam (angle π): its parameter image runs
// from one end of the v range to the other and does not close.
FACE *cap_from_the_seam() {
    double const rho = sqrt(3.0);
    VERTEX *v = new VERTEX(new APOINT(position(-rho, 0, 1)));
    EDGE *e = new EDGE(v, v, new ELLIPSE(position(0, 0, 1), z_axis, vector(-rho, 0, 0), 1.0), 0);
    e->set_param_range(interval(0, 2 * pi));
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    return on_sphere(new LOOP(c, nullptr));
}

TEST_F(ParamFace, LoopRoundTheSeamDoesNotClose) {
    trial([&] {
        FACE *cap = cap_from_the_seam();
        tess2_kwx_module_header.level = 5;
        FACE *pf = zk_tess_make_pface(cap, nullptr, &cap->geometry()->equation_for_update(), 1e-3);
        EXPECT_EQ(pf, nullptr);
        std::string const text = trace_.text();
        EXPECT_NE(text.find("error: parameter space loop not closed: dist = 6.28318"), std::string::npos) << text;
    });
}

// The lune draws as the rectangle u from -π/2 to π/2, v from -π/2 to π/2: a flat face on z = 0,
// each meridian straight from end to end, each pole crossed by one more edge.
TEST_F(ParamFace, LuneInParameterSpace) {
    trial([&] {
        FACE *f = lune();
        surface *s = &f->geometry()->equation_for_update();
        tess2_kwx_module_header.level = 30;
        FACE *pf = zk_tess_make_pface(f, nullptr, s, 1e-3);
        tess2_kwx_module_header.level = 0;
        std::string const text = trace_.text();
        ASSERT_NE(pf, nullptr) << text;
        ASSERT_NE(pf->geometry(), nullptr);
        ASSERT_EQ(pf->geometry()->equation().type(), 1);
        plane const &pl = static_cast<plane const &>(pf->geometry()->equation());
        EXPECT_LT((pl.root_point - position(0, 0, 0)).len(), 1e-12);
        EXPECT_LT((pl.normal - unit_vector(0, 0, 1)).len(), 1e-12);
        ASSERT_NE(pf->loop(), nullptr);
        EXPECT_EQ(pf->loop()->next(), nullptr);
        std::vector<COEDGE *> const ring = loop_ring(pf->loop());
        ASSERT_EQ(ring.size(), 4u) << text;
        for (COEDGE *c : ring) {
            position const p = c->start()->geometry()->coords();
            EXPECT_EQ(p.z(), 0.0);
            EXPECT_NEAR(fabs(p.x()), pi / 2, 1e-6);
            EXPECT_NEAR(fabs(p.y()), pi / 2, 1e-6);
            EXPECT_EQ(c->end(), c->next()->start());
        }
        EXPECT_NE(text.find("sph: ellipse curve is a v iso curve\n"), std::string::npos) << text;
        EXPECT_NE(text.find("zk_tess_make_pface:\n"), std::string::npos);
        EXPECT_NEAR(fabs(face_area(pf)), pi * pi, 1e-6);
    });
}

// A whole sphere has no loops: the rectangle of its parameter range.
TEST_F(ParamFace, FaceWithoutLoopsGetsItsParameterRange) {
    trial([&] {
        auto sph = obri_test::make_sphere_body(1.0);
        FACE *pf = zk_tess_make_pface(sph.side, nullptr, &sph.side->geometry()->equation_for_update(), 1e-3);
        ASSERT_NE(pf, nullptr);
        ASSERT_NE(pf->loop(), nullptr);
        EXPECT_EQ(loop_ring(pf->loop()).size(), 4u);
        EXPECT_NEAR(fabs(face_area(pf)), pi * 2 * pi, 1e-6);
    });
}

}  // namespace
}  // namespace opkit_test
