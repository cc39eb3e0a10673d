#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "facemover/api/lop_error.h"
#include "facemover/api/lop_pipes.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"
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
};

obri_test::lop_body block() { return obri_test::make_pipe_fillet_block_body(4, 3, 2, 1); }
obri_test::lop_body l_shape() { return obri_test::make_pipe_fillet_l_body(0.5, 2); }
obri_test::pipe_quarter_disc const disc{3.0, 0.5, 2.0};
obri_test::lop_body quarter_disc() { return obri_test::make_pipe_quarter_disc_body(disc); }

pipe_case const cases[] = {
    {"block fillet", block, 6, 1.0, true, (12.0 - (1.0 - M_PI / 4)) * 2.0},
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
            outcome const o = api_convert_pipes(1, &f);
            ASSERT_TRUE(o.ok()) << o.error_number() << " " << lop_pending_error();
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
            facemover_test::check_solid(b.body);
            EXPECT_EQ(facemover_test::lop_attribs_on(b.body), 0);
            EXPECT_NEAR(facemover_test::volume(b.body), k.volume, 1e-5);
            facemover_test::expect_round_trip(b.body);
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

}  // namespace
