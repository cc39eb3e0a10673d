#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/move.h"
#include "facemover/api/tweak_phases.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "tests/facemover/facemover_test_support.h"
#include "tests/facemover/lop_result_check.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/raising_poll.h"

namespace {

using facemover_test::FacemoverTest;
using facemover_test::lop_code;
using obri_test::trial;

using PipeConversion = FacemoverTest;

static_assert(!std::is_copy_constructible_v<analyse_pipe> && !std::is_copy_assignable_v<analyse_pipe>,
              "an analysis owns its geometry: moved, never copied");

// Points of the face's old surface over its parameter box, u and v each at n + 1 places.
std::vector<position> surface_samples(surface const &s, interval const &u, interval const &v, int n) {
    std::vector<position> out;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            out.push_back(s.eval_position(
                par_pos(u.start_pt() + u.length() * i / n, v.start_pt() + v.length() * j / n)));
    return out;
}

struct pipe_case {
    char const *what;
    obri_test::lop_body (*make)();
    int face;
    double r;
    bool convex;
    double volume;
    // The contact curves hold copies of the blend's definition, which come back shared.
    bool shared_after_restore = false;
};

obri_test::lop_body block() { return obri_test::make_pipe_fillet_block_body(4, 3, 2, 1); }
// The same block whose two spring edges lie on exact spline curves: each takes the blend's
// contact curve on its side.
obri_test::lop_body spline_spring_block() {
    obri_test::lop_body b = block();
    for (int k : {10, 14}) {
        EDGE *e = b.edges[static_cast<size_t>(k)];
        straight const line(e->start_pos(), normalise(e->end_pos() - e->start_pos()));
        double err = 0;
        bs3_curve const cu = bs3_curve_make_cur(line, 0.0, (e->end_pos() - e->start_pos()).len(), 1e-9, err);
        e->set_geometry(new INTCURVE(intcurve(cu, 0.0)));
    }
    return b;
}
// A straight spine on an exact spline whose definition records a tangent discontinuity at its
// middle: the conversion must compute the ball's spine afresh.
struct kinked_int_cur : exact_int_cur {
    explicit kinked_int_cur(bs3_curve cu, double at) : exact_int_cur(cu) { disc_info.add_discontinuity(at, 1); }
};

obri_test::lop_body kinked_spine_block() {
    obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
    straight const axis(position(3, 2, 0), z_axis);
    double err = 0;
    intcurve const spine(new kinked_int_cur(bs3_curve_make_cur(axis, 0.0, 2.0, 1e-9, err), 1.0));
    straight const guide(position(4, 2, 0), z_axis);
    FACE *f = b.faces.back();
    f->set_geometry(make_surface(spline(new pipe_spl_sur(1.0, spine, guide, interval(0.0, M_PI / 2)))));
    obri_test::lop_detail::fit_pcurves(f);
    return b;
}

// The same block placed by a transform: the conversion works in body space, its box mapped.
obri_test::lop_body placed_block() {
    obri_test::lop_body b = block();
    b.body->set_transform(new TRANSFORM(translate_transf(vector(10, -5, 3)) * rotate_transf(0.5, vector(0, 0, 1))));
    return b;
}
obri_test::lop_body l_shape() { return obri_test::make_pipe_fillet_l_body(0.5, 2); }
obri_test::pipe_quarter_disc const disc{3.0, 0.5, 2.0};
obri_test::lop_body quarter_disc() { return obri_test::make_pipe_quarter_disc_body(disc); }

pipe_case const cases[] = {
    {"block fillet", block, 6, 1.0, true, (12.0 - (1.0 - M_PI / 4)) * 2.0},
    {"block fillet, the body placed", placed_block, 6, 1.0, true, (12.0 - (1.0 - M_PI / 4)) * 2.0},
    {"block fillet about a spine with a kink", kinked_spine_block, 6, 1.0, true, (12.0 - (1.0 - M_PI / 4)) * 2.0},
    {"block fillet, spring edges on splines", spline_spring_block, 6, 1.0, true, (12.0 - (1.0 - M_PI / 4)) * 2.0,
     true},
    {"inner fillet of an L", l_shape, 5, 0.5, false, (7.0 + 0.25 - M_PI * 0.25 / 4) * 2.0},
    {"plane and cylinder", quarter_disc, 3, 0.5, true, disc.area() * disc.h},
};

// Each pipe becomes a rolling-ball blend between its supports: offsets -r when convex, +r
// otherwise; the face keeps its shape, the body its volume.
TEST_F(PipeConversion, PipesBecomeRollingBallBlends) {
    for (pipe_case const &k : cases)
        trial([&] {
            SCOPED_TRACE(k.what);
            obri_test::lop_body b = k.make();
            FACE *f = b.faces[static_cast<size_t>(k.face)];
            ASSERT_TRUE(SUR_is_pipe(f->geometry()->equation()));
            EXPECT_NEAR(facemover_test::volume(b.body), k.volume, 1e-5) << "before";
            surface const &old = f->geometry()->equation();
            std::vector<position> const pts =
                surface_samples(old, old.param_range_u(), old.param_range_v(), 6);
            CURVE *springs[2] = {nullptr, nullptr};
            if (k.shared_after_restore) {
                springs[0] = b.edges[10]->geometry();
                springs[1] = b.edges[14]->geometry();
            }
            outcome const o = api_convert_pipes(1, &f);
            ASSERT_TRUE(o.ok()) << o.error_number() << " " << lop_pending_error();
            if (k.shared_after_restore) {
                EXPECT_NE(b.edges[10]->geometry(), springs[0]) << "the contact curve taken";
                EXPECT_NE(b.edges[14]->geometry(), springs[1]);
            }
            surface const &now = f->geometry()->equation();
            ASSERT_TRUE(SUR_is_rb_blend(now));
            blend_spl_sur const *bl =
                static_cast<blend_spl_sur const *>(static_cast<spline const &>(now).get_spl_sur());
            double const want = k.convex ? -k.r : k.r;
            EXPECT_NEAR(bl->left_off(), want, 1e-12);
            EXPECT_NEAR(bl->right_off(), want, 1e-12);
            for (position const &p : pts) {
                position foot;
                now.point_perp(p, foot);
                EXPECT_LT((foot - p).len(), resabs) << p.x() << " " << p.y() << " " << p.z();
            }
            // The face's edges lie on the new surface along their whole length.
            COEDGE *c = f->loop()->start();
            do {
                curve const &cu = c->edge()->geometry()->equation();
                interval range = c->edge()->param_range();
                if (c->edge()->sense())
                    range = -range;
                for (double t : {0.1, 0.5, 0.9}) {
                    position const q = cu.eval_position(range.interpolate(t));
                    position foot;
                    now.point_perp(q, foot);
                    EXPECT_LT((foot - q).len(), resabs) << q.x() << " " << q.y() << " " << q.z();
                }
                c = c->next();
            } while (c != f->loop()->start());
            facemover_test::check_solid(b.body);
            EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
            EXPECT_NEAR(facemover_test::volume(b.body), k.volume, 1e-5);
            facemover_test::expect_round_trip(b.body, k.shared_after_restore);
        });
}

TEST_F(PipeConversion, ArgumentChecks) {
    trial([] {
        obri_test::lop_body b = block();
        FACE *f = b.faces.back();
        FACE *twice[2] = {f, f};
        FACE *null_face = nullptr;
        EXPECT_EQ(api_convert_pipes(0, &f).error_number(), lop_code("LOP_TWK_NO_FACE"));
        EXPECT_EQ(api_convert_pipes(2, twice).error_number(), lop_code("LOP_TWK_BAD_FACE"));
        EXPECT_EQ(api_convert_pipes(1, &null_face).error_number(), lop_code("LOP_TWK_BAD_FACE"));
        EDGE *not_a_face = b.edges[0];
        EXPECT_EQ(api_convert_pipes(1, reinterpret_cast<FACE *const *>(&not_a_face)).error_number(),
                  lop_code("LOP_TWK_BAD_FACE"));
        EXPECT_TRUE(SUR_is_pipe(f->geometry()->equation()));
    });
}

TEST_F(PipeConversion, TraceLine) {
    facemover_test::debug_level api("api", 20);
    trial([] {
        obri_test::block_body b = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2));
        FACE *top = b.faces[5];
        EXPECT_EQ(facemover_test::debug_text([&] { api_convert_pipes(1, &top); }), "calling api_convert_pipes\n");
    });
}

// A set without pipes succeeds and leaves the body as it was.
TEST_F(PipeConversion, NoPipesNoChange) {
    trial([] {
        obri_test::lop_body b = obri_test::make_fillet_block_body(4, 3, 2, 1);
        std::string const before = facemover_test::saved_text(b.body);
        FACE *faces[2] = {b.faces[1], b.faces.back()};
        EXPECT_TRUE(api_convert_pipes(2, faces).ok());
        EXPECT_EQ(facemover_test::saved_text(b.body), before);
    });
}

// The operations' form converts the pipes next to the given faces too, while the option is on;
// with it off it converts nothing, and the application's call still converts.
TEST_F(PipeConversion, TheOptionGovernsTheOperationsForm) {
    option_header *o = find_option("lop_convert_pipe");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->on());
    for (int on : {1, 0})
        trial([&] {
            SCOPED_TRACE(on);
            o->push(on);
            obri_test::lop_body b = block();
            FACE *top = b.faces[1], *fillet = b.faces.back();
            EXPECT_EQ(replace_pipes(1, &top, 1), 1);
            EXPECT_FALSE(lop_error_set());
            EXPECT_EQ(SUR_is_rb_blend(fillet->geometry()->equation()), on);
            if (!on) {
                EXPECT_TRUE(api_convert_pipes(1, &fillet).ok());
                EXPECT_TRUE(SUR_is_rb_blend(fillet->geometry()->equation()));
            }
            EXPECT_NEAR(facemover_test::volume(b.body), cases[0].volume, 1e-5);
            o->pop();
        });
}

// The block [0, 4] x [0, 3] whose corner (4, 3) carries a fillet of radius 1 and whose corner
// (4, 0) an arc of radius 2 about the same centre (3, 2) that touches y = 0 but cuts x = 4 at
// 60 degrees: both on pipes. Faces: the good fillet faces[5], the arc faces[3].
obri_test::lop_body one_sided_pipe_body() {
    double const y1 = 2 - sqrt(3.0);
    obri_test::lop_body b = obri_test::make_prism_body(
        {{0, 0}, {3, 0, true, 3, 2, true}, {4, y1}, {4, 2, true, 3, 2, true}, {3, 3}, {0, 3}}, 2);
    obri_test::put_on_pipe(b.faces[3], position(3, 2, 0), 2, vector(0, -1, 0), M_PI / 3, 2);
    obri_test::put_on_pipe(b.faces[5], position(3, 2, 0), 1, vector(1, 0, 0), M_PI / 2, 2);
    return b;
}

// A pipe without a spring on one side fails the whole set: "invalid tool surface supplied",
// every attribute the other analyses added removed, the faces still pipes.
TEST_F(PipeConversion, APipeWithoutASupportFailsTheSet) {
    trial([] {
        obri_test::lop_body b = one_sided_pipe_body();
        FACE *faces[2] = {b.faces[5], b.faces[3]};
        lop_init();
        EXPECT_EQ(replace_pipes(2, faces, 1), 1) << "the operations' form never fails";
        EXPECT_FALSE(lop_error_set());
        EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
        EXPECT_EQ(api_convert_pipes(2, faces).error_number(), lop_code("LOP_TWK_BAD_SURFACE"));
        EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
        EXPECT_TRUE(SUR_is_pipe(faces[0]->geometry()->equation()));
        EXPECT_TRUE(SUR_is_pipe(faces[1]->geometry()->equation()));
        // The driver's own trap and pending error, outside any frame.
        EXPECT_EQ(obri_test::trapped([&] { replace_pipes(2, faces); }), lop_code("LOP_TWK_BAD_SURFACE"));
        EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
    });
}

// An S of two pipes tangent to each other (a convex fillet about (3, 1), a concave one about
// (3, 3)): each is the other's support. Faces: the convex faces[4], the concave faces[5].
obri_test::lop_body s_curve_body() {
    obri_test::lop_body b = obri_test::make_prism_body(
        {{0, 0}, {4, 0}, {4, 1, true, 3, 1, true}, {3, 2, true, 3, 3, false}, {2, 3}, {2, 4}, {0, 4}}, 2);
    obri_test::put_on_pipe(b.faces[4], position(3, 1, 0), 1, vector(1, 0, 0), M_PI / 2, 2);
    obri_test::put_on_pipe(b.faces[5], position(3, 3, 0), 1, vector(-1, 0, 0), M_PI / 2, 2);
    return b;
}

// A spine with a kink is computed afresh: the spine of the ball between the two planes, running
// the old one's way.
TEST_F(PipeConversion, AKinkedSpineIsComputedAfresh) {
    for (bool kinked : {false, true})
        trial([&] {
            SCOPED_TRACE(kinked);
            obri_test::lop_body b = kinked ? kinked_spine_block() : block();
            FACE *f = b.faces.back();
            box const bx(position(-2, -2, -2), position(6, 5, 4));
            FACE *set[1] = {f};
            SURFACE *slots[1] = {nullptr};
            analyse_pipe a(f, bx, 1, set, slots);
            SURFACE *s = a.process();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(a.new_spine(), kinked ? 1 : 0);
            for (double z : {0.3, 1.0, 1.7}) {
                position foot;
                a.spine().point_perp(position(3, 2, z), foot);
                EXPECT_LT((foot - position(3, 2, z)).len(), 1e-6) << z;
            }
            EXPECT_GT(a.spine().eval_direction(a.spine().param(position(3, 2, 1))).z(), 0.0);
            a.remove_edge_attributes();
            a.remove_vertex_attributes();
            s->lose();
        });
}

// Two pipes that support each other: the analysis of the one does not analyse the other
// without end; a support under analysis counts as missing, so the set fails.
TEST_F(PipeConversion, TwoPipesSupportingEachOther) {
    trial([] {
        obri_test::lop_body b = s_curve_body();
        double const v = facemover_test::volume(b.body);
        // The polygon through the arcs' ends; the convex arc's segment and the concave one's cancel.
        EXPECT_NEAR(v, 12.0 * 2, 1e-5);
        FACE *both[2] = {b.faces[4], b.faces[5]};
        EXPECT_EQ(api_convert_pipes(2, both).error_number(), lop_code("LOP_TWK_BAD_SURFACE"));
        EXPECT_EQ(api_convert_pipes(1, both).error_number(), lop_code("LOP_TWK_BAD_SURFACE"));
        EXPECT_EQ(replace_pipes(2, both, 0), 1);
        EXPECT_TRUE(SUR_is_pipe(both[0]->geometry()->equation()));
        EXPECT_TRUE(SUR_is_pipe(both[1]->geometry()->equation()));
        EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
        EXPECT_NEAR(facemover_test::volume(b.body), v, 1e-9);
    });
}

// The slots are shared by the analyses of a set: a face whose slot is filled is not analysed
// again, its surface is the answer; a face outside the set stores nothing.
TEST_F(PipeConversion, TheSlotsAreShared) {
    trial([] {
        obri_test::lop_body b = block();
        FACE *f = b.faces.back();
        box const bx(position(-2, -2, -2), position(6, 5, 4));
        FACE *set[1] = {f};
        SURFACE *slots[1] = {nullptr};
        SURFACE *first = nullptr;
        {
            analyse_pipe a(f, bx, 1, set, slots);
            EXPECT_EQ(a.index(), 0);
            first = a.process();
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(slots[0], first);
            EXPECT_NE(a.left_spring(), nullptr);
            EXPECT_NE(a.right_spring(), nullptr);
            EXPECT_GT(facemover_test::lop_attribs_on(b.body), 0);
            a.remove_edge_attributes();
            a.remove_vertex_attributes();
        }
        {
            analyse_pipe again(f, bx, 1, set, slots);
            EXPECT_EQ(again.process(), first);
            EXPECT_EQ(again.left_spring(), nullptr) << "not analysed again";
            EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
        }
        {
            FACE *other[1] = {b.faces[0]};
            SURFACE *none_made[1] = {nullptr};
            analyse_pipe outside(f, bx, 1, other, none_made);
            EXPECT_EQ(outside.index(), -1);
            SURFACE *s = outside.process();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(none_made[0], nullptr);
            outside.remove_edge_attributes();
            outside.remove_vertex_attributes();
            s->lose();
        }
        first->lose();
    });
}

// An analysis owns its spine, contact curves and support uses: moved, the new owner frees them
// once; the emptied one frees nothing (the sanitizers see a double free or a leak).
TEST_F(PipeConversion, AnAnalysisMovesItsGeometry) {
    trial([] {
        obri_test::lop_body b = block();
        FACE *f = b.faces.back();
        box const bx(position(-2, -2, -2), position(6, 5, 4));
        FACE *set[1] = {f};
        SURFACE *slots[1] = {nullptr};
        std::unique_ptr<analyse_pipe> a(new analyse_pipe(f, bx, 1, set, slots));
        SURFACE *s = a->process();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(a->left_surface(), nullptr);
        int const uses = a->left_surface()->use_count();
        analyse_pipe moved(std::move(*a));
        EXPECT_EQ(a->left_surface(), nullptr);
        a.reset();
        ASSERT_NE(moved.left_surface(), nullptr);
        EXPECT_EQ(moved.left_surface()->use_count(), uses);
        EXPECT_EQ(moved.left_offset(), -1.0);
        analyse_pipe assigned(f, bx, 1, set, slots);
        assigned = std::move(moved);
        EXPECT_NE(assigned.left_surface(), nullptr);
        EXPECT_LT((assigned.spine().eval_position(0.5) - position(3, 2, assigned.spine().eval_position(0.5).z())).len(),
                  1e-12);
        assigned.remove_edge_attributes();
        assigned.remove_vertex_attributes();
        s->lose();
    });
}

// The spine of a ball of radius 1 between the planes x = 4 and y = 3 (offsets -1) runs along
// x = 3, y = 2, in the sense asked for; the two contact curves come with it.
TEST_F(PipeConversion, TheSpineOfARollingBall) {
    for (double sense : {1.0, -1.0})
        trial([&] {
            SCOPED_TRACE(sense);
            SURFACE *x = make_surface(plane(position(4, 0, 0), unit_vector(1, 0, 0)));
            SURFACE *y = make_surface(plane(position(0, 3, 0), unit_vector(0, 1, 0)));
            position p(3.1, 2.1, 1);
            unit_vector t(0, 0, sense);
            pcurve *lp = nullptr, *rp = nullptr;
            bs2_curve lb = nullptr, rb = nullptr;
            std::unique_ptr<curve> spine(compute_new_spine(x, y, -1.0, -1.0, box(position(0, 0, 0), position(4, 3, 2)),
                                                           p, t, lp, rp, lb, rb));
            ASSERT_NE(spine, nullptr);
            EXPECT_LT((p - position(3, 2, p.z())).len(), 1e-6);
            for (double z : {0.2, 1.0, 1.8}) {
                position foot;
                spine->point_perp(position(3, 2, z), foot);
                EXPECT_LT((foot - position(3, 2, z)).len(), 1e-6) << z;
            }
            EXPECT_GT(spine->eval_direction(spine->param(p)).z() * sense, 0.0);
            delete lp;
            delete rp;
            if (lb)
                bs2_curve_delete(lb);
            if (rb)
                bs2_curve_delete(rb);
            x->lose();
            y->lose();
        });
}

// An error raised at any of the polls inside a conversion (the supports' relaxations, the
// blend's approximation, the solver), by itself or as the first step of a move, ends it with
// everything it holds freed and no solver attribute left.
TEST_F(PipeConversion, ARaiseInsideFreesEverything) {
    int raised = 0;
    for (bool moving : {false, true})
        for (int k = 1; k <= 60; k += 3)
            trial([&] {
                SCOPED_TRACE(testing::Message() << (moving ? "move " : "convert ") << k);
                obri_test::lop_body b = block();
                FACE *f = b.faces.back(), *top = b.faces[1];
                outcome o(0);
                {
                    obri_test::poll_injection inject;
                    obri_test::checks_left = k;
                    o = moving ? api_move_faces(1, &top, translate_transf(vector(0, 0, 0.5)), position(0, 0, 0),
                                                position(0, 0, 0))
                               : api_convert_pipes(1, &f);
                }
                raised += !o.ok();
                EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
            });
    EXPECT_GT(raised, 0) << "the sweep reaches the conversion's polls";
}

// A conversion whose solver run fails (an edge of the pipe pinned onto a curve far off, which no
// vertex can meet): the operations' form goes on without an error and leaves the body as it
// was, pin included, with no attribute of the failed run.
TEST_F(PipeConversion, AFailedRunLeavesNoAttributes) {
    trial([] {
        obri_test::lop_body b = block();
        FACE *fillet = b.faces.back();
        EDGE *arc = nullptr;
        for (EDGE *e : b.edges)
            if (e->start_pos().z() > 1 && dynamic_cast<ellipse const *>(&e->geometry()->equation()))
                arc = e;
        ASSERT_NE(arc, nullptr);
        CURVE *far = new ELLIPSE(position(3, 2, 7), unit_vector(0, 0, 1), vector(5, 0, 0), 1.0);
        ASSERT_TRUE(api_tweak_fix_edge(arc, far).ok());
        lop_init();
        EXPECT_EQ(replace_pipes(1, &fillet, 1), 1);
        EXPECT_FALSE(lop_error_set());
        // The body is left as it was: the fillet still a pipe with its parameter curves, the pin
        // still waiting (seen from both coedges of its edge), nothing else.
        EXPECT_TRUE(SUR_is_pipe(fillet->geometry()->equation()));
        ASSERT_NE(find_lop_attrib(arc), nullptr);
        EXPECT_EQ(find_lop_attrib(arc)->cu(), far);
        EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 2);
        facemover_test::check_solid(b.body);
        EXPECT_NEAR(facemover_test::volume(b.body), cases[0].volume, 1e-5);
        find_lop_attrib(arc)->lose();
    });
}

}  // namespace
