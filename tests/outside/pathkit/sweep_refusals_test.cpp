// What the two sweeps refuse, each with its error and both bodies left as they were, and the
// api frame: the traces and a failed outermost call that leaves nothing.

#include <gtest/gtest.h>
#include <stdio.h>

#include <functional>
#include <string>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/zk_husk/api/api_history.h"
#include "outside/buildkit/make_wire.h"
#include "tests/outside/pathkit/pathkit_test_support.h"

namespace {

using namespace pathkit_test;

// The direction is a unit vector, so the parameter is the distance from a and the range ends at b:
// upright() gets direction (0, 0, 1) and range [0, 2]. The points must differ, or there is no
// direction to normalise.
piece segment(position const &a, position const &b) {
    return piece{std::make_shared<straight>(a, normalise(b - a), 1.0), 0, (b - a).len(), 0};
}

// A quarter circle of radius 1 in z = 0 from (1, 0, 0) to (0, 1, 0), and the line up from its
// start.
piece quarter() {
    // The parameter is the angle from the major axis (1, 0, 0) about +z, so pi / 2 lands on (0, 1,
    // 0).
    return piece{std::make_shared<ellipse>(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0), 0,
                 pi / 2, 0};
}
piece upright() { return segment(position(1, 0, 0), position(1, 0, 2)); }

// Bits, tested one at a time by refusal_params(): both = 3 holds chain and rigid, so its row runs
// as two tests.
enum which { chain = 1, rigid = 2, both = 3 };

struct refusal {
    char const *name;
    int calls;
    // Functions rather than values, as is error below: the table is built when the tests are
    // registered, before SetUp has started the library, while these run inside the test.
    std::function<piece()> shape, path;
    // Changes made to the call's arguments: a second shape coedge in the list, a path body of
    // two coedges, a draft, a flag, a null shape or path.
    int extra_coedge, two_coedge_path;
    // Draft and flag reach only the chain call; the rigid call has no such arguments.
    double draft;
    int flag;
    // null_shape is read only by the rigid call and empty_list only by the chain call. null_path
    // serves both, as a null body for the chain call and a null coedge for the rigid one, hence
    // the two different errors in the table.
    int null_shape, null_path, empty_list;
    std::function<int()> error;
};

std::vector<refusal> const &refusals() {
    // Apart from ApartByOne, the paths meet an end of their shape, so that the refusal comes from
    // the named cause and not from a gap. ApartByOne starts at (2, 0, 0), one away from the
    // quarter's start (1, 0, 0).
    static std::vector<refusal> const r = {
        {"ApartByOne", both, quarter, [] { return segment(position(2, 0, 0), position(2, 0, 2)); }, 0, 0, 0, 0, 0,
         0, 0, [] { return pathkit_error("PK_NOT_TOUCHING"); }},
        {"TwoShapeCoedges", chain, quarter, upright, 1, 0, 0, 0, 0, 0, 0,
         [] { return pathkit_error("PK_NOT_ONE_COEDGE"); }},
        {"PathOfTwoCoedges", chain, quarter, upright, 0, 1, 0, 0, 0, 0, 0,
         [] { return pathkit_error("PK_NOT_ONE_COEDGE"); }},
        {"Draft", chain, quarter, upright, 0, 0, 0.1, 0, 0, 0, 0, [] { return pathkit_error("PK_DRAFT"); }},
        {"Solid", chain, quarter, upright, 0, 0, 0, 1, 0, 0, 0, [] { return pathkit_error("PK_SOLID"); }},
        {"NullPathBody", chain, quarter, upright, 0, 0, 0, 0, 0, 1, 0, [] { return api_error("NULL_BODY"); }},
        {"EmptyShapeList", chain, quarter, upright, 0, 0, 0, 0, 0, 0, 1, [] { return api_error("NULL_COEDGE"); }},
        {"NullShapeBody", rigid, quarter, upright, 0, 0, 0, 0, 1, 0, 0, [] { return api_error("NULL_BODY"); }},
        {"NullPathCoedge", rigid, quarter, upright, 0, 0, 0, 0, 0, 1, 0, [] { return api_error("NULL_COEDGE"); }},
        {"PathParallelToStraightShape", both, [] { return segment(position(0, 0, 0), position(1, 0, 0)); },
         [] { return segment(position(1, 0, 0), position(3, 0, 0)); }, 0, 0, 0, 0, 0, 0, 0,
         [] { return sweep_error("CHAIN_PARALLEL_PATH"); }},
        {"PathInNoPlane", chain, [] { return segment(position(0, 1, 0), position(0, 0, 0)); },
         [] {
             // The Bezier polygon of (t, t², t³): at t = 0.5 the curve is at (0.5, 0.25, 0.125).
             // It leaves the shape's end (0, 0, 0) and bends out of every plane.
             position const pts[4] = {position(0, 0, 0), position(1.0 / 3, 0, 0), position(2.0 / 3, 1.0 / 3, 0),
                                      position(1, 1, 1)};
             // Four equal knots at each end make a single cubic span; 8 = 4 control points +
             // degree 3 + 1.
             double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
             return piece{std::make_shared<intcurve>(
                              bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10), 0.0),
                          0, 1, 0};
         },
         0, 0, 0, 0, 0, 0, 0, [] { return sweep_error("PATH_NOT_PLANAR"); }},
        {"ClosedPath", both, quarter,
         [] {
             // The circle starts at its centre (1, 0, 1) plus (0, 0, -1), which is the quarter's
             // start (1, 0, 0), and a full turn brings it back there.
             return piece{std::make_shared<ellipse>(position(1, 0, 1), unit_vector(0, 1, 0), vector(0, 0, -1), 1.0),
                          0, 2 * pi, 0};
         },
         0, 0, 0, 0, 0, 0, 0, [] { return pathkit_error("PK_CLOSED_PATH"); }},
    };
    return r;
}

struct refusal_param {
    int index;
    bool rigid;
};

class Refusals : public PathkitTest, public ::testing::WithParamInterface<refusal_param> {};

// Each body is built twice from the same piece; the call gets the first and the second is the
// record of how it looked before.
TEST_P(Refusals, GiveTheirErrorAndLeaveBothBodies) {
    refusal const &k = refusals()[GetParam().index];
    trial([&] {
        piece const s = k.shape(), p = k.path();
        BODY *shape = wire_body(s), *shape_copy = wire_body(s);
        BODY *path = nullptr, *path_copy = nullptr;
        if (k.two_coedge_path) {
            // Three points give a wire of two edges; for upright() they are (1, 0, 0), (1, 0, 1)
            // and (1, 0, 2).
            position const pts[3] = {p.start(), p.at(0.5 * (p.lo() + p.hi())), p.end()};
            ASSERT_TRUE(api_make_wire(nullptr, 3, pts, path).ok());
            ASSERT_TRUE(api_make_wire(nullptr, 3, pts, path_copy).ok());
        } else {
            path = wire_body(p);
            path_copy = wire_body(p);
        }
        BODY *other = wire_body(upright());
        outcome r(0);
        if (GetParam().rigid) {
            // Only the argument is made null; both bodies still exist and are compared below.
            r = api_rsw_wire_path(k.null_shape ? nullptr : shape, k.null_path ? nullptr : body_coedge(path));
        } else {
            ENTITY_LIST list;
            if (!k.empty_list)
                list.add(body_coedge(shape));
            if (k.extra_coedge)
                list.add(body_coedge(other));
            r = api_sw_chain_wire(list, k.null_path ? nullptr : path, k.draft, k.flag);
        }
        EXPECT_EQ(r.error_number(), k.error()) << find_err_ident(r.error_number());
        EXPECT_EQ(obri_test::compare_bodies(shape, shape_copy), "");
        EXPECT_EQ(obri_test::compare_bodies(path, path_copy), "");
    });
}

// One entry per row and call: row 0 (both) gives {0, false} and {0, true}, row 1 (chain) only {1,
// false}.
std::vector<refusal_param> refusal_params() {
    std::vector<refusal_param> out;
    for (int i = 0; i < (int)refusals().size(); ++i) {
        if (refusals()[i].calls & chain)
            out.push_back({i, false});
        if (refusals()[i].calls & rigid)
            out.push_back({i, true});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::ValuesIn(refusal_params()),
                         [](::testing::TestParamInfo<refusal_param> const &i) {
                             // Test names must be unique within the suite, so a row run by both
                             // calls needs the suffix: ApartByOneChain and ApartByOneRigid.
                             return std::string(refusals()[i.param.index].name) +
                                    (i.param.rigid ? "Rigid" : "Chain");
                         });

class Unchecked : public PathkitTest {};

// With argument checking off a null body is still refused, by the work itself.
TEST_F(Unchecked, NullBodiesAreRefusedByTheWork) {
    // Pushed before the trial and popped after it, so both calls run unchecked and later tests get
    // the earlier setting back.
    api_checking_option.push(0);
    trial([] {
        BODY *shape = wire_body(quarter());
        ENTITY_LIST list;
        list.add(body_coedge(shape));
        // With checking on, the same null body gives NULL_BODY, as in the table's NullPathBody
        // row.
        EXPECT_EQ(api_sw_chain_wire(list, nullptr, 0.0, 0).error_number(), pathkit_error("PK_NOT_ONE_COEDGE"));
        BODY *path = wire_body(upright());
        EXPECT_EQ(api_rsw_wire_path(nullptr, body_coedge(path)).error_number(), pathkit_error("PK_NOT_ONE_COEDGE"));
        EXPECT_EQ(sheet_faults(shape).empty(), false) << "still a wire";
        EXPECT_EQ(shape->lump(), nullptr);
    });
    api_checking_option.pop();
}

// A text written to a temporary file, read back.
std::string text_of(FILE *fp) {
    fflush(fp);
    // The position after the last write is the length. An untouched file gives 0 and so an empty
    // string, which the level 0 case expects.
    long const n = ftell(fp);
    std::string s((size_t)n, '\0');
    rewind(fp);
    s.resize(fread(&s[0], 1, (size_t)n, fp));
    return s;
}

class SweepFrame : public PathkitTest {};

// The four rows run with both calls, eight trials in all.
TEST_F(SweepFrame, TracesCallingAndLeavingAtTheApiLevels) {
    struct level_case {
        unsigned level;
        bool fail;
        char const *chain, *rigid;
    } const cases[] = {
        {0, false, "", ""},
        {10, false, "calling api_sw_chain_wire\n", "calling api_rsw_wire_path\n"},
        {20, false, "calling api_sw_chain_wire\nleaving api_sw_chain_wire: SUCCESS\n",
         "calling api_rsw_wire_path\nleaving api_rsw_wire_path: SUCCESS\n"},
        {20, true, "calling api_sw_chain_wire\nleaving api_sw_chain_wire: PK_NOT_TOUCHING\n",
         "calling api_rsw_wire_path\nleaving api_rsw_wire_path: PK_NOT_TOUCHING\n"},
    };
    for (level_case const &c : cases)
        for (int rigid_call = 0; rigid_call < 2; ++rigid_call)
            trial([&] {
                BODY *shape = wire_body(quarter());
                // (5, 0, 0) is away from both ends of the quarter, so the failing row ends in
                // PK_NOT_TOUCHING.
                BODY *path = wire_body(c.fail ? segment(position(5, 0, 0), position(5, 0, 1)) : upright());
                FILE *fp = tmpfile();
                FILE *saved = get_debug_file_ptr();
                set_debug_file_ptr(fp);
                module_debug *api = find_module("api");
                unsigned const old = api->level;
                api->level = c.level;
                if (rigid_call) {
                    api_rsw_wire_path(shape, body_coedge(path));
                } else {
                    ENTITY_LIST list;
                    list.add(body_coedge(shape));
                    api_sw_chain_wire(list, path, 0.0, 0);
                }
                // Level and stream go back before the file is read and closed, so that no later
                // trace is written to a closed file.
                api->level = old;
                set_debug_file_ptr(saved);
                EXPECT_EQ(text_of(fp), rigid_call ? c.rigid : c.chain) << c.level;
                fclose(fp);
            });
}

// Outermost calls: a failure changes nothing, a success is kept.
TEST_F(SweepFrame, OutermostFailureChangesNothingAndSuccessIsKept) {
    BODY *shape = nullptr, *path = nullptr, *far = nullptr, *shape_copy = nullptr;
    // The board is closed before the sweeps below, which makes each of them an outermost call.
    in_board([&] {
        shape = wire_body(quarter());
        shape_copy = wire_body(quarter());
        path = wire_body(upright());
        far = wire_body(segment(position(5, 0, 0), position(5, 0, 1)));
    });
    EXPECT_EQ(api_rsw_wire_path(shape, body_coedge(far)).error_number(), pathkit_error("PK_NOT_TOUCHING"));
    EXPECT_EQ(obri_test::compare_bodies(shape, shape_copy), "");
    // The same shape that the failed call was given must still sweep.
    outcome const made = api_rsw_wire_path(shape, body_coedge(path));
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(sheet_faults(shape), "");
    // Nothing here is undone by a trial, so the bodies are deleted one by one.
    for (BODY *b : {shape, path, far, shape_copy})
        EXPECT_TRUE(api_del_entity(b).ok());
}

}  // namespace
