/*
 * Fits parameter curves to the coedges of cylinder, sphere, skin, plane and spline faces and
 * measures how far each curve, mapped through the face's surface, strays from its edge. The faces
 * are built inside a trial, and where a coedge may already hold a curve it is cleared first,
 * because the single-coedge call keeps a curve it finds while the whole-entity call replaces it.
 * The last argument of the single call is 0 for a general fit or 1 to 4 for a side of the surface.
 * A fit that misses the edge has to raise an error and leave the coedge without a curve.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/outside/buildkit/buildkit_test_support.h"
#include "tests/outside/buildkit/skin_faces.h"
#include "tests/support/block_body.h"

namespace {

using namespace buildkit_test;

class CoedgePcurves : public BuildkitTest {};

// The face is made by a callback so that it comes into being inside the trial that uses it, not
// when the list of cases is put together.
struct face_case {
    char const *name;
    std::function<FACE *()> make;
};

std::vector<face_case> curved_faces() {
    return {
        {"half cylinder",
         [] {
             return make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, pi, 3.0);
         }},
        {"sphere sector",
         [] {
             return make_spface(position(0, 0, 0), 2.0, unit_vector(1, 0, 0), unit_vector(0, 0, 1), 0.2, 1.2, 0.0, 1.5);
         }},
        {"skin face",
         [] {
             section_set s = open_sections();
             spline const k = s.skin();
             return make_face_spline(k, s.front(), s.back(), NULL_REF, NULL_REF);
         }},
    };
}

TEST_F(CoedgePcurves, AFitFollowsTheEdgeInTheCoedgesDirection) {
    for (face_case const &k : curved_faces()) {
        SCOPED_TRACE(k.name);
        trial([&] {
            FACE *f = k.make();
            // A failed ASSERT returns from the lambda only, so the loop still goes on to the next
            // kind of face.
            ASSERT_NE(f, nullptr);
            // Sums the senses, 0 or 1 each. A loop with no reversed coedge would pass without the
            // direction having been tested, hence the check after the loop.
            int reversed = 0;
            for (COEDGE *c : ring(f->loop())) {
                c->set_geometry(nullptr);
                zk_add_pcurve_to_coedge(c, 0, 0);
                ASSERT_NE(c->geometry(), nullptr);
                // The error is sampled in the coedge's own parameters: on an edge with range [0,
                // 3] a reversed coedge runs over [-3, 0]. A curve fitted in the edge's direction
                // instead would be out of range or run the wrong way.
                EXPECT_LT(pcurve_error(c), resfit);
                reversed += c->sense();
                // One it has is kept.
                PCURVE *held = c->geometry();
                zk_add_pcurve_to_coedge(c, 0, 0);
                EXPECT_EQ(c->geometry(), held);
            }
            EXPECT_GT(reversed, 0);
        });
    }
}

TEST_F(CoedgePcurves, SkinBoundaryKindsHoldTheirParameterExactly) {
    section_set s = open_sections();
    spline const k = s.skin();
    // Kinds 1 and 2 hold u at its low and high end, kinds 3 and 4 do the same for v. Here u runs
    // over [0, 1] and v over [0, 2], so the first coedge, kind 3, must stay at v = 0 and the
    // second, kind 2, at u = 1.
    interval const ur = k.param_range_u(), vr = k.param_range_v();
    // In loop order: first section (v low), end side (u high), last section (v high), start
    // side (u low).
    int const kinds[4] = {3, 2, 4, 1};
    trial([&] {
        FACE *f = make_face_spline(k, s.front(), s.back(), NULL_REF, NULL_REF);
        std::vector<COEDGE *> const cs = ring(f->loop());
        ASSERT_EQ(cs.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            COEDGE *c = cs[i];
            c->set_geometry(nullptr);
            zk_add_pcurve_to_coedge(c, 0, kinds[i]);
            ASSERT_NE(c->geometry(), nullptr);
            // Distance in space alone is not enough here: a general fit could pass it and still
            // wander slightly off the side, which the parameter checks below do not allow.
            EXPECT_LT(pcurve_error(c), resfit);
            pcurve const pc = c->geometry()->equation();
            interval const r = coedge_range(c);
            for (int q = 0; q <= 8; ++q) {
                par_pos const uv = pc.eval_position(r.interpolate(q / 8.0));
                switch (kinds[i]) {
                case 1: EXPECT_NEAR(uv.u, ur.start_pt(), 1e-14); break;
                case 2: EXPECT_NEAR(uv.u, ur.end_pt(), 1e-14); break;
                case 3: EXPECT_NEAR(uv.v, vr.start_pt(), 1e-14); break;
                case 4: EXPECT_NEAR(uv.v, vr.end_pt(), 1e-14); break;
                }
            }
        }
    });
}

// A planar face is no error for the fit: the call returns normally and the coedge stays without a
// curve.
TEST_F(CoedgePcurves, APlaneGetsNone) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        for (COEDGE *c : ring(b.faces[0]->loop())) {
            zk_add_pcurve_to_coedge(c, 0, 0);
            EXPECT_EQ(c->geometry(), nullptr);
        }
    });
}

TEST_F(CoedgePcurves, AFaceWhoseSurfaceBecameASplineGetsNewCurvesOnIt) {
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
        FACE *top = b.faces[5];
        // (x, y, 1) over a square a little larger than the face.
        position P[4] = {{-1, -1, 1}, {-1, 2, 1}, {2, -1, 1}, {2, 2, 1}};
        double kn[4] = {0, 0, 1, 1};
        // A degree one patch with two poles each way, so x and y each run as -1 + 3t in one
        // parameter. The face's sides at 0 and 1 fall at t = 1/3 and 2/3, inside the patch and not
        // on its boundary.
        spline const flat(bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-9, 4, kn, 4, kn, 1e-10));
        top->set_geometry(make_surface(flat));
        zk_add_pcurves_to_entity(top);
        std::vector<PCURVE *> first;
        for (COEDGE *c : ring(top->loop())) {
            ASSERT_NE(c->geometry(), nullptr);
            EXPECT_LT(pcurve_error(c), resfit);
            first.push_back(c->geometry());
        }
        // Run again: every curve replaced, still on the surface.
        first[0]->add();
        // The use added to the first curve keeps it alive when its coedge lets it go. Otherwise a
        // new curve could be given the same address, and the comparison of pointers below would
        // prove nothing.
        zk_add_pcurves_to_entity(top);
        EXPECT_NE(ring(top->loop())[0]->geometry(), first[0]);
        // Gives back the extra use. The old curve may be gone after this, so first[0] must not be
        // read any more.
        first[0]->remove();
        for (COEDGE *c : ring(top->loop()))
            EXPECT_LT(pcurve_error(c), resfit);
    });
}

TEST_F(CoedgePcurves, AnEdgeOffTheSurfaceRaisesAndLeavesNoCurve) {
    trial([] {
        FACE *f =
            make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0.0, 1.0, 0.0, pi, 3.0);
        // The surface swapped for a wider cylinder: the edges no longer lie on it.
        f->set_geometry(new CONE(position(0, 0, 0), unit_vector(0, 0, 1), vector(3, 0, 0), 1.0, 0.0, 1.0));
        // The edges were made on radius 2 and the surface now has radius 3, so every point of them
        // is 1 away from it, on the arcs and on the straight sides alike.
        for (COEDGE *c : ring(f->loop())) {
            EXPECT_EQ(obri_test::trapped([&] { zk_add_pcurve_to_coedge(c, 0, 0); }), buildkit_error("BK_PCURVE_NO_FIT"));
            EXPECT_EQ(c->geometry(), nullptr);
        }
    });
}

TEST_F(CoedgePcurves, ABoundaryKindTheEdgeDoesNotLieOnRaises) {
    section_set s = open_sections();
    spline const k = s.skin();
    trial([&] {
        FACE *f = make_face_spline(k, s.front(), s.back(), NULL_REF, NULL_REF);
        // The loop starts with the first section, at y = 0 and v = 0. Kind 4 holds v at 2, where
        // the surface follows the last section at y = 3, so no point of that side comes within 3
        // of the edge.
        COEDGE *c = f->loop()->start();
        c->set_geometry(nullptr);
        // The first section asked for as the last.
        EXPECT_EQ(obri_test::trapped([&] { zk_add_pcurve_to_coedge(c, 0, 4); }), buildkit_error("BK_PCURVE_NO_FIT"));
        EXPECT_EQ(c->geometry(), nullptr);
    });
}

TEST_F(CoedgePcurves, AnExtendedSurfaceIsFittedWhole) {
    section_set s = open_sections();
    spline const k = s.skin();
    trial([&] {
        FACE *f = make_face_spline(k, s.front(), s.back(), NULL_REF, NULL_REF);
        // The face's surface kept to the first half of u: the first section runs past it.
        std::unique_ptr<surface> half(k.make_copy());
        // Cutting u at 0.5 leaves the surface ending at x = 1 along the first section, while the
        // edge goes on to x = 2.
        half->limit(par_box(par_pos(0.0, 0.0), par_pos(0.5, 2.0)));
        f->set_geometry(make_surface(*half));
        COEDGE *c = f->loop()->start();
        c->set_geometry(nullptr);
        // The 1 asks for the fit on the surface without its limits; 3 is the low v side, where the
        // first section lies.
        zk_add_pcurve_to_coedge(c, 1, 3);
        ASSERT_NE(c->geometry(), nullptr);
        EXPECT_LT(pcurve_error(c), resfit);
        // The curve lies on the whole surface, not on the face's part of it.
        pcurve const pc = c->geometry()->equation();
        ASSERT_NE(pc.surf(), nullptr);
        // The curve carries its own surface, so it can be unlimited while the face keeps the
        // limited one. Its end at u = 1 lies beyond the face's 0.5.
        EXPECT_FALSE(pc.surf()->subsetted());
        EXPECT_NEAR(pc.eval_position(coedge_range(c).end_pt()).u, 1.0, 1e-6);
    });
}

}  // namespace
