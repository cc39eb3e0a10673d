// Every local operation leaves a sound body or none: results that would be broken are refused
// and rolled back, sound ones are kept and pass the body check.

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/move.h"
#include "facedrop/api/remove_faces.h"
#include "facemover/api/edge_taper.h"
#include "facemover/api/offset.h"
#include "facemover/api/shadow_taper.h"
#include "facemover/api/taper.h"
#include "facemover/api/tweak_faces.h"
#include "intersct/kerndata/bodycheck/body_check.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/round_bodies.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::lop_body;

using LopResult = FacemoverTest;

position const none(0, 0, 0);

lop_body block(double a, double b, double c) {
    return obri_test::make_prism_body({{0, 0}, {a, 0}, {a, b}, {0, b}}, c);
}

// The top of the body (its second face) tweaked onto the tool.
outcome tweak_top(lop_body const &b, SURFACE *tool) {
    FACE *top = b.faces[1];
    return api_tweak_faces(1, &top, &tool, nullptr, none, none);
}

plane const below(position(0, 0, -1), z_axis), bottom(position(0, 0, 0), z_axis), above(position(0, 0, 3), z_axis),
    leaning(position(0, 0, 2), normalise(vector(-0.1, 0, 1)));

struct block_case {
    char const *what;
    plane const *tool;  // for a tweak, else null
    std::function<outcome(lop_body const &, SURFACE *)> call;
    char const *error;  // null: succeeds
    double volume;      // of the result, or of the block when refused
};

outcome tweak(lop_body const &b, SURFACE *tool) { return tweak_top(b, tool); }

block_case const block_cases[] = {
    {"top onto z = -1", &below, tweak, "LOP_TWK_TOPOL_CHANGE", 24},
    {"top onto z = 0", &bottom, tweak, "LOP_TWK_TOPOL_CHANGE", 24},
    {"top moved by (0, 0, -2)", nullptr,
     [](lop_body const &b, SURFACE *) {
         FACE *top = b.faces[1];
         return api_move_faces(1, &top, translate_transf(vector(0, 0, -2)), none, none);
     },
     "LOP_TWK_TOPOL_CHANGE", 24},
    {"top offset by -2", nullptr,
     [](lop_body const &b, SURFACE *) {
         FACE *top = b.faces[1];
         return api_offset_faces(1, &top, -2, none, none);
     },
     "LOP_OFF_BAD_OFFSET", 24},
    {"top onto z = 3", &above, tweak, nullptr, 36},
    {"top onto z = 2 + 0.1 x", &leaning, tweak, nullptr, 26.4},
    {"the block offset by 1", nullptr,
     [](lop_body const &b, SURFACE *) { return api_offset_body(b.body, 1, none, none); }, nullptr, 120},
    {"the block offset by -0.5", nullptr,
     [](lop_body const &b, SURFACE *) { return api_offset_body(b.body, -0.5, none, none); }, nullptr, 6},
};

// The block [0, 4] x [0, 3] x [0, 2]: the results of zero or negative thickness are refused with
// the operation's error and the block left as it was; the others are kept with their volumes.
TEST_F(LopResult, TheBlock) {
    for (block_case const &k : block_cases) {
        SCOPED_TRACE(k.what);
        lop_body b;
        SURFACE *tool = nullptr;
        outcome const o = facemover_test::outermost(
            [&] {
                b = block(4, 3, 2);
                if (k.tool)
                    tool = make_surface(*k.tool);
                return b.body;
            },
            [&](BODY *) {
                outcome const r = k.call(b, tool);
                obri_test::in_board([&] {
                    if (!r.ok()) {
                        facemover_test::shape const s = facemover_test::check_solid(b.body);
                        EXPECT_EQ(s.faces, 6);
                        EXPECT_EQ(s.edges, 12);
                        EXPECT_EQ(s.vertices, 8);
                    }
                    EXPECT_NEAR(facemover_test::volume(b.body), k.volume, 1e-6);
                    EXPECT_TRUE(check_body_result(b.body, nullptr).ok());
                    if (tool && tool->use_count() == 0)
                        tool->lose();
                });
                return r;
            });
        if (k.error)
            EXPECT_EQ(o.error_number(), lop_code(k.error)) << find_err_ident(o.error_number());
        else
            EXPECT_TRUE(o.ok()) << find_err_ident(o.error_number());
    }
}

// An offset of exactly minus half the largest extent passes the argument check: the 4 x 4 x 4
// cube's top offset by -2 leaves a block of height 2.
TEST_F(LopResult, HalfTheLargestExtentInwardsPasses) {
    obri_test::trial([&] {
        lop_body b = block(4, 4, 4);
        FACE *top = b.faces[1];
        outcome const o = api_offset_faces(1, &top, -2, none, none);
        ASSERT_TRUE(o.ok()) << find_err_ident(o.error_number());
        facemover_test::shape const s = facemover_test::check_solid(b.body);
        EXPECT_EQ(s.faces, 6);
        EXPECT_EQ(s.edges, 12);
        EXPECT_EQ(s.vertices, 8);
        EXPECT_NEAR(facemover_test::volume(b.body), 32.0, 1e-6);
        EXPECT_TRUE(check_body_result(b.body, nullptr).ok());
    });
}

// ---------------------------------------------------------------- every operation on four bodies

// The four bodies: the block [0, 4] x [0, 3] x [0, 2], the cylinder of radius 1 and height 2
// about the z axis (two half faces), the L of arms 1 wide over [0, 4] x [0, 4] and height 2, and
// the block with a through hole of radius 0.5 about (2, 1.5). Each answers its volume after a
// change of its top's height to h (area times h), after an offset of the whole body by d, and
// after its side face 2 (on y = 0 for the prisms, a half cylinder) leans in by angle a about
// its bottom edge: not positive where no sound body of that shape exists (the case must be
// refused), NAN where no closed form is given.
struct test_body {
    char const *name;
    std::function<lop_body()> make;
    double top_area;
    std::function<double(double)> offset_volume;
    std::function<double(double)> lean_volume;
};

double const hole = M_PI * 0.25;

// The lean that takes the face's top edge a distance w in.
bool leans_past(double a, double w) { return 2.0 * tan(a) > w; }

test_body const bodies[] = {
    {"block", [] { return block(4, 3, 2); }, 12.0,
     [](double d) { return (4 + 2 * d) * (3 + 2 * d) * (2 + 2 * d); },
     [](double a) { return leans_past(a, 3.0) ? -1.0 : 24.0 - 8.0 * tan(a); }},
    // The half leans into a half cone; the other half stays.
    {"cylinder",
     [] { return obri_test::make_prism_body({{1, 0, true, 0, 0, true}, {-1, 0, true, 0, 0, true}}, 2); }, M_PI,
     [](double d) { return M_PI * (1 + d) * (1 + d) * (2 + 2 * d); },
     [](double a) {
         double const r = 1.0 - 2.0 * tan(a);
         return r <= 0.0 ? -1.0 : M_PI + M_PI / 3.0 * (1.0 + r + r * r);
     }},
    {"L", [] { return obri_test::make_prism_body({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, 2); }, 7.0,
     [](double d) { return (1 + 2 * d) * (7 + 2 * d) * (2 + 2 * d); },
     [](double a) { return leans_past(a, 1.0) ? -1.0 : 14.0 - 8.0 * tan(a); }},
    {"holed block", [] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5); }, 12.0 - hole,
     [](double d) {
         // The hole closes at 0.5 and touches the sides at -0.5.
         if (fabs(d) >= 0.5)
             return -1.0;
         return (4 + 2 * d) * (3 + 2 * d) * (2 + 2 * d) - M_PI * (0.5 - d) * (0.5 - d) * (2 + 2 * d);
     },
     [](double a) { return leans_past(a, 1.0) ? -1.0 : 24.0 - 2.0 * hole - 8.0 * tan(a); }},
};

struct operation {
    char const *name;
    std::vector<double> args;
    std::function<outcome(lop_body const &, double)> call;
    std::function<double(test_body const &, double)> volume;
};

FACE *top_of(lop_body const &b) { return b.faces[1]; }

operation const operations[] = {
    {"move top up by", {0.5, -1.0, -1.99, -2.0, -3.0},
     [](lop_body const &b, double dz) {
         FACE *f = top_of(b);
         return api_move_faces(1, &f, translate_transf(vector(0, 0, dz)), none, none);
     },
     [](test_body const &t, double dz) { return t.top_area * (2 + dz); }},
    {"move top sideways by", {0.5, 3.0},
     [](lop_body const &b, double dx) {
         FACE *f = top_of(b);
         return api_move_faces(1, &f, translate_transf(vector(dx, 0, 0)), none, none);
     },
     [](test_body const &t, double) { return t.top_area * 2; }},
    {"offset top by", {0.5, -1.0, -1.99, -2.0, -2.5},
     [](lop_body const &b, double d) {
         FACE *f = top_of(b);
         return api_offset_faces(1, &f, d, none, none);
     },
     [](test_body const &t, double d) { return t.top_area * (2 + d); }},
    {"offset body by", {0.5, -0.2, -0.45, -0.5, -0.75, -1.0},
     [](lop_body const &b, double d) { return api_offset_body(b.body, d, none, none); },
     [](test_body const &t, double d) { return t.offset_volume(d); }},
    {"taper side by", {-0.5, 0.1, 0.4, 0.9, 1.2, 1.4},
     [](lop_body const &b, double a) {
         FACE *f = b.faces[2];
         return api_taper_faces(1, &f, position(0, 0, 0), z_axis, a, none, none);
     },
     [](test_body const &t, double a) { return t.lean_volume(a); }},
    {"edge taper side by", {-0.5, 0.1, 0.4, 0.9, 1.2, 1.4},
     [](lop_body const &b, double a) {
         FACE *f = b.faces[2];
         EDGE *e = b.edges[0];
         return api_edge_taper_faces(1, &f, &e, z_axis, a, none, none);
     },
     [](test_body const &t, double a) { return t.lean_volume(a); }},
    {"shadow taper side by", {0.1, 0.5},
     [](lop_body const &b, double a) {
         FACE *f = b.faces[2];
         return api_shadow_taper_faces(1, &f, z_axis, a, none, none);
     },
     [](test_body const &, double) { return NAN; }},
    {"remove the last face", {0.0},
     [](lop_body const &b, double) {
         FACE *f = b.faces.back();
         return api_remove_faces(1, &f, none, none);
     },
     [](test_body const &, double) { return NAN; }},
};

// Each case succeeds with a sound result of its volume, or is refused with the body unchanged.
TEST_F(LopResult, EveryOperationOnFourBodies) {
    int kept = 0, refused = 0;
    for (test_body const &t : bodies)
        for (operation const &op : operations)
            for (double arg : op.args) {
                SCOPED_TRACE(std::string(t.name) + ": " + op.name + " " + std::to_string(arg));
                lop_body b;
                outcome const o = facemover_test::outermost(
                    [&] {
                        b = t.make();
                        return b.body;
                    },
                    [&](BODY *) {
                        outcome const r = op.call(b, arg);
                        if (r.ok())
                            obri_test::in_board([&] {
                                EXPECT_EQ(check_body_result(b.body, nullptr).fault, body_sound);
                                double const v = facemover_test::volume(b.body);
                                double const want = op.volume(t, arg);
                                EXPECT_FALSE(want <= 0.0) << "no sound result has this shape: volume " << v;
                                if (want > 0.0) {
                                    EXPECT_NEAR(v, want, 1e-6);
                                }
                                EXPECT_GT(v, 0.0);
                            });
                        return r;
                    });
                ++(o.ok() ? kept : refused);
            }
    // Both kinds of case are in the table.
    EXPECT_GT(kept, 60);
    EXPECT_GT(refused, 40);
}

// ---------------------------------------------------------------- sound results are kept

struct sound_case {
    char const *what;
    std::function<BODY *()> make;
    std::function<outcome(BODY *)> call;
    double volume;    // NAN: no sound result has this shape
    bool may_refuse;  // a refusal is allowed too (with the body unchanged)
};

FACE *last_face(BODY *b) {
    FACE *last = nullptr;
    for (FACE *f = b->lump()->shell()->face(); f; f = f->next())
        last = f;
    return last;
}

FACE *second_face(BODY *b) { return b->lump()->shell()->face()->next(); }

// Made as the outermost call: the tool is made and lost in boards of their own.
outcome tweak_onto(FACE *f, plane const &p) {
    SURFACE *tool = nullptr;
    obri_test::in_board([&] { tool = make_surface(p); });
    outcome const o = api_tweak_faces(1, &f, &tool, nullptr, none, none);
    obri_test::in_board([&] {
        if (tool->use_count() == 0)
            tool->lose();
    });
    return o;
}

sound_case const sound_cases[] = {
    // The hole's circles would reach the side x = 4: the operation refuses it itself.
    {"the hole wall moved 1.5 towards a side",
     [] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5).body; },
     [](BODY *b) {
         FACE *f = last_face(b);
         return api_move_faces(1, &f, translate_transf(vector(1.5, 0, 0)), none, none);
     },
     24.0 - M_PI * 0.25, true},
    // The hole would poke out through the side y = 3 while no edge says so: refused.
    {"the hole wall moved 1.2 through a side",
     [] { return obri_test::make_holed_block_body(4, 3, 2, 2, 1.5, 0.5).body; },
     [](BODY *b) {
         FACE *f = last_face(b);
         return api_move_faces(1, &f, translate_transf(vector(0, 1.2, 0)), none, none);
     },
     NAN, true},
    {"the top onto z = 2 - x", [] { return block(4, 3, 2).body; },
     [](BODY *b) { return tweak_onto(second_face(b), plane(position(0, 0, 2), normalise(vector(1, 0, 1)))); }, 6.0,
     true},
    {"a side leaning out by 1.2", [] { return block(4, 3, 2).body; },
     [](BODY *b) {
         FACE *f = b->lump()->shell()->face()->next()->next();
         return api_taper_faces(1, &f, position(0, 0, 0), z_axis, -1.2, none, none);
     },
     24.0 + 8.0 * tan(1.2), false},
    {"a cylinder grown by 0.5", [] { return obri_test::make_cylinder_body(1, 2).body; },
     [](BODY *b) { return api_offset_body(b, 0.5, none, none); }, M_PI * 1.5 * 1.5 * 3.0, false},
    {"a cylinder shrunk by 0.4", [] { return obri_test::make_cylinder_body(1, 2).body; },
     [](BODY *b) { return api_offset_body(b, -0.4, none, none); }, M_PI * 0.6 * 0.6 * 1.2, false},
    {"a sphere grown by 0.5", [] { return obri_test::make_sphere_body(2).body; },
     [](BODY *b) { return api_offset_body(b, 0.5, none, none); }, 4.0 / 3.0 * M_PI * 2.5 * 2.5 * 2.5, false},
    {"a sphere shrunk by 1", [] { return obri_test::make_sphere_body(2).body; },
     [](BODY *b) { return api_offset_body(b, -1, none, none); }, 4.0 / 3.0 * M_PI, false},
    {"the fillet of a rounded block removed", [] { return obri_test::make_fillet_block_body(4, 3, 2, 1).body; },
     [](BODY *b) {
         FACE *f = last_face(b);
         return api_remove_faces(1, &f, none, none);
     },
     24.0, false},
};

// Sound results the check must accept: each is kept (or, where marked, refused with the body
// unchanged), of its volume.
TEST_F(LopResult, SoundResultsAreKept) {
    for (sound_case const &k : sound_cases) {
        SCOPED_TRACE(k.what);
        outcome const o = facemover_test::outermost(k.make, [&](BODY *b) {
            outcome const r = k.call(b);
            if (r.ok())
                obri_test::in_board([&] {
                    facemover_test::check_solid(b);
                    EXPECT_FALSE(isnan(k.volume)) << "kept";
                    EXPECT_NEAR(facemover_test::volume(b), k.volume, 1e-6);
                });
            return r;
        });
        if (!k.may_refuse) {
            EXPECT_TRUE(o.ok()) << find_err_ident(o.error_number());
        }
    }
}

// The prism under a spline top (its fillet kept) with its floor y = 0 raised: kept while the
// floor stays below the fillet, of the volume less the slab; refused once it would pass the
// lowest point of the top (y = 10), which no result of the same faces can show.
TEST_F(LopResult, FloorRaisedUnderASplineTop) {
    obri_test::curved_top const shape;
    double const whole = 10 * shape.area_before();
    struct {
        double rise;
        bool sound;
    } const cases[] = {{2, true}, {5, true}, {7, true}, {10.5, false}, {12, false}};
    for (auto const &k : cases) {
        SCOPED_TRACE("floor raised by " + std::to_string(k.rise));
        lop_body b;
        outcome const o = facemover_test::outermost(
            [&] {
                b = obri_test::make_curved_top_fillet_body();
                return b.body;
            },
            [&](BODY *) {
                FACE *floor = b.faces[2];
                outcome const r = api_move_faces(1, &floor, translate_transf(vector(0, k.rise, 0)), none, none);
                if (r.ok())
                    obri_test::in_board([&] {
                        facemover_test::check_solid(b.body);
                        EXPECT_NEAR(facemover_test::volume(b.body), whole - 100 * k.rise, 1e-6);
                    });
                return r;
            });
        // A refused call leaves the body as it was (compared by outermost).
        EXPECT_EQ(o.ok(), k.sound) << find_err_ident(o.error_number());
    }
}

}  // namespace
