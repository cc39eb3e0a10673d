/*
 * Tests the counted start and stop of the operators library and its ten dependencies, then the API
 * functions around its operations. The life-cycle tests swap in fake dependencies that log each
 * call into one string and return preset answers, and a further test watches the use counts of
 * real ones. The API tests compare debug traces, error numbers and, for the wire area, the saved
 * model before and after. The use count is shared by all tests in the process, so each test has to
 * balance its starts with stops.
 */
#include "operator/operator_life.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/zk_husk/api/api_history.h"
#include "outside/boolkit/boolkit_errmod.h"
#include "outside/roundkit/blending_life.h"
#include "outside/topokit/euler_ops_life.h"
#include "tests/operator/opkit_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/boards.h"
#include "tests/support/save_files.h"
#include "tests/support/test_helpers.h"

namespace {

// Stand-ins for the ten dependencies, recording the order of their calls.
std::string calls;
// One answer per dependency, read by both its start and its stop: 1 is success and 0 failure.
int answers[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The dependency table holds plain function pointers, which carry no data, so the index is a
// template argument and each instance is a distinct function. Instance 4 logs "s4" on start and
// its counterpart "t4" on stop.
template <int I>
int fake_start() {
    calls += "s" + std::to_string(I);
    return answers[I];
}
template <int I>
int fake_stop() {
    calls += "t" + std::to_string(I);
    return answers[I];
}

// Expands the index pack twice, so position 3 of the first list is fake_start<3> and position 3 of
// the second is fake_stop<3>.
template <int... I>
constexpr operators_dependencies make_fakes(std::integer_sequence<int, I...>) {
    return {{fake_start<I>...}, {fake_stop<I>...}};
}
// Kept at namespace scope because its address is handed to set_operators_dependencies() and must
// stay valid while installed.
operators_dependencies const fakes = make_fakes(std::make_integer_sequence<int, 10>());

// Installs the fakes for one scope. The log and the answers are globals, so the constructor resets
// both, or a failure set by an earlier test would carry over. The destructor passes nullptr, after
// which the test of the real dependencies expects their use counts to move again.
struct fake_dependencies {
    fake_dependencies() {
        calls.clear();
        for (int &a : answers)
            a = 1;
        set_operators_dependencies(&fakes);
    }
    ~fake_dependencies() { set_operators_dependencies(nullptr); }
};

std::string const all_starts = "s0s1s2s3s4s5s6s7s8s9";
std::string const all_stops = "t0t1t2t3t4t5t6t7t8t9";

// roundkit, pathkit, patchkit, spacer, boolkit, topokit, buildkit, crossings, solidcore, nurbkit.
TEST(OperatorsLife, NestedStartsReachTheDependenciesOnce) {
    ASSERT_EQ(operators_use_count(), 0);
    fake_dependencies fake;
    EXPECT_EQ(initialize_operators(), 1);
    EXPECT_EQ(calls, all_starts);
    EXPECT_EQ(initialize_operators(), 1);
    EXPECT_EQ(calls, all_starts) << "a nested start calls nothing";
    EXPECT_EQ(terminate_operators(), 1);
    EXPECT_EQ(calls, all_starts) << "one stop of two leaves them running";
    EXPECT_EQ(terminate_operators(), 1);
    EXPECT_EQ(calls, all_starts + all_stops);
    EXPECT_EQ(terminate_operators(), 0);
    EXPECT_EQ(calls, all_starts + all_stops) << "a stop without a start calls nothing";
    EXPECT_EQ(operators_use_count(), 0);
}

TEST(OperatorsLife, TheLastStopStopsAllTenAfterAFailure) {
    fake_dependencies fake;
    ASSERT_EQ(initialize_operators(), 1);
    calls.clear();
    // Set only after the start, because the start reads the same answer. The fifth stop then
    // reports 0, yet t5 to t9 must still appear in the log and the overall result must be 0.
    answers[4] = 0;
    EXPECT_EQ(terminate_operators(), 0);
    EXPECT_EQ(calls, all_stops);
}

TEST(OperatorsLife, TheRealDependenciesRunAndStop) {
    ASSERT_EQ(operators_use_count(), 0);
    // The counts are compared with their values beforehand, not with fixed numbers, so users that
    // already hold these libraries do not disturb the test.
    int const blending = blending_use_count(), euler = euler_ops_use_count();
    EXPECT_EQ(initialize_operators(), 1);
    EXPECT_EQ(blending_use_count(), blending + 1);
    EXPECT_EQ(euler_ops_use_count(), euler + 1);
    EXPECT_EQ(terminate_operators(), 1);
    EXPECT_EQ(blending_use_count(), blending);
    EXPECT_EQ(euler_ops_use_count(), euler);
}

// The start result is never reset, so the failed start runs in a process of its own.
TEST(OperatorsLifeDeathTest, AFailedStartStaysFailed) {
    // The child's exit code tells which check failed, from 1 to 5, and 0 means that all passed.
    // Setting answers[6] to 0 makes both the start and the stop of the seventh dependency fail,
    // and putting it back to 1 must not make the next start succeed.
    EXPECT_EXIT(
        {
            fake_dependencies fake;
            answers[6] = 0;
            if (initialize_operators() != 0)
                exit(1);
            if (calls != all_starts)
                exit(2);  // every dependency is still asked
            if (terminate_operators() != 0)
                exit(3);
            answers[6] = 1;
            if (initialize_operators() != 0)
                exit(4);  // after a full stop the old failure still counts
            if (api_initialize_operators().error_number() != API_FAILED)
                exit(5);
            terminate_operators();
            terminate_operators();
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

using OperatorsApi = opkit_test::OpkitTest;

// Runs the work with the debug stream pointed at a temporary file and returns what was written.
// The argument is a plain function pointer, so a lambda passed here cannot capture. The text is
// read before fclose(), which deletes a tmpfile().
std::string debug_text(void (*work)()) {
    FILE *fp = tmpfile();
    FILE *saved = get_debug_file_ptr();
    set_debug_file_ptr(fp);
    work();
    set_debug_file_ptr(saved);
    std::string s = obri_test::file_bytes(fp);
    fclose(fp);
    return s;
}

// A debug module's level for a stretch, put back afterwards.
class debug_level {
    module_debug *m_;
    unsigned saved_;

public:
    // m_ is declared before saved_ and so is initialised first, which lets saved_ read the level
    // through it. The name must belong to an existing module, as the pointer is used at once.
    debug_level(char const *name, unsigned level) : m_(find_module(name)), saved_(m_->level) { m_->level = level; }
    ~debug_level() { m_->level = saved_; }
};

TEST_F(OperatorsApi, StartAndStopFrames) {
    std::string const text = debug_text([] {
        debug_level api("api", 20);
        EXPECT_TRUE(api_initialize_operators().ok());
        EXPECT_TRUE(api_terminate_operators().ok());
        EXPECT_EQ(api_terminate_operators().error_number(), API_FAILED) << "no start to stop";
        // Called directly and not through the API, so it adds nothing to the trace: the expected
        // text has three calling and leaving pairs for the three API calls.
        EXPECT_EQ(terminate_operators(), 0);
    });
    EXPECT_EQ(text,
              "calling api_initialize_operators\nleaving api_initialize_operators: SUCCESS\n"
              "calling api_terminate_operators\nleaving api_terminate_operators: SUCCESS\n"
              "calling api_terminate_operators\nleaving api_terminate_operators: API_FAILED\n");
}

TEST_F(OperatorsApi, ArgumentChecksAndFailures) {
    int const not_body = obri_test::error_number("kernel/kernapi/api", "NOT_BODY");
    int const null_entity = obri_test::error_number("kernel/kernapi/api", "NULL_ENTITY");
    int const null_wire = obri_test::error_number("kernel/kernapi/api", "NULL_WIRE");
    int const null_body = obri_test::error_number("kernel/kernapi/api", "NULL_BODY");
    int const null_edge = obri_test::error_number("kernel/kernapi/api", "NULL_EDGE");
    // Each case is a captureless lambda that builds its own input, deletes it again and returns
    // the error number, with 0 for success.
    struct {
        char const *name;
        int (*call)();
        int error;
    } const cases[] = {
        {"convert a null entity",
         [] {
             ENTITY *r = nullptr;
             return api_convert_to_spline(nullptr, r).error_number();
         },
         null_entity},
        {"convert a vertex: nothing to convert, the vertex is the result",
         [] {
             ENTITY *r = nullptr;
             VERTEX *v = nullptr;
             opkit_test::in_api([&] { v = new VERTEX(new APOINT(1, 2, 3)); });
             int err = api_convert_to_spline(v, r).error_number();
             // The marker -2 differs from the expected 0, so a wrong result entity fails the case
             // even when the call itself reports success.
             if (r != v)
                 err = -2;
             api_del_entity(v);
             return err;
         },
         0},
        {"convert a null entity unchecked: convert_to_spline's error",
         [] {
             ENTITY *r = nullptr;
             // Switches argument checks off for this one call, so the null gets past the API
             // layer. The pop must come before the return, or later cases would run unchecked and
             // miss their expected errors.
             api_checking_option.push(0);
             int const err = api_convert_to_spline(nullptr, r).error_number();
             api_checking_option.pop();
             return err;
         },
         BOOL_NO_SPLINE},
        {"blend on a null body",
         [] {
             BODY *b = nullptr;
             return api_local_manifold_blend(b, nullptr).error_number();
         },
         null_body},
        {"blend on a vertex",
         [] {
             VERTEX *v = nullptr;
             opkit_test::in_api([&] { v = new VERTEX(new APOINT(1, 2, 3)); });
             // The static type now claims a body, so NOT_BODY can only come from looking at the
             // entity's run-time identity.
             BODY *b = reinterpret_cast<BODY *>(v);
             int const err = api_local_manifold_blend(b, nullptr).error_number();
             api_del_entity(v);
             return err;
         },
         not_body},
        {"blend along a null edge",
         [] {
             BODY *b = nullptr;
             // A genuine body is needed to reach the edge check. The two cases above also pass a
             // null edge and still expect the body's error, which fixes the order of the checks.
             opkit_test::in_api([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1)).body; });
             int const err = api_local_manifold_blend(b, nullptr).error_number();
             api_del_entity(b);
             return err;
         },
         null_edge},
        {"area of a null wire",
         [] {
             double a = -1;
             // The cast picks the overload; a bare nullptr would fit both the WIRE and the BODY
             // version.
             return api_wire_area(static_cast<WIRE *>(nullptr), a).error_number();
         },
         null_wire},
        {"area of a null wire body",
         [] {
             double a = -1;
             return api_wire_area(static_cast<BODY *>(nullptr), a).error_number();
         },
         null_body},
        {"a null edge to spline: edge_to_spline's own outcome",
         [] {
             EDGE *r = nullptr;
             return api_edge_to_spline(nullptr, r).error_number();
         },
         null_edge},
    };
    for (auto const &c : cases) {
        int const err = c.call();
        EXPECT_EQ(err, c.error) << c.name << ": " << find_err_ident(err);
    }
}

TEST_F(OperatorsApi, EdgeToSplineTracesItsName) {
    std::string const text = debug_text([] {
        debug_level api("api", 20);
        EDGE *r = nullptr;
        api_edge_to_spline(nullptr, r);
    });
    EXPECT_EQ(text, "calling api_edge_to_spline\nleaving api_edge_to_spline: NULL_EDGE\n");
}

// Globals because the hooks that raise them are lambdas without captures and cannot reach the
// test's locals.
int polls = 0, updates = 0;

// A wire's area is a query: the model is as it was; the frame adds no poll of its own (the
// polls are those of the measure alone) and no update.
TEST_F(OperatorsApi, WireAreaLeavesTheModelAsItWas) {
    BODY *body = nullptr;
    WIRE *wire = nullptr;
    opkit_test::in_api([&] {
        // An open rectangle 3 by 2: the measure closes it.
        position const p[4] = {position(0, 0, 0), position(3, 0, 0), position(3, 2, 0), position(0, 2, 0)};
        VERTEX *v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = new VERTEX(new APOINT(p[i]));
        // Each coedge is given the previous one, which chains three edges p0-p1, p1-p2 and p2-p3,
        // and the first is kept as the wire's start.
        COEDGE *first = nullptr, *prev = nullptr;
        for (int i = 0; i < 3; ++i) {
            EDGE *e = new EDGE(v[i], v[i + 1], new STRAIGHT(p[i], normalise(p[i + 1] - p[i])), 0);
            // The direction is normalised, so the parameter runs in units of length: the first
            // edge covers 0 to 3 and the second 0 to 2.
            e->set_param_range(interval(0.0, (p[i + 1] - p[i]).len()));
            prev = new COEDGE(e, 0, prev, nullptr);
            if (first == nullptr)
                first = prev;
        }
        wire = new WIRE(first, nullptr);
        // The walk ends at a null next(), which relies on the chain being open; on a closed ring
        // it would not stop.
        for (COEDGE *c = first; c; c = c->next())
            c->set_wire(wire);
        body = new BODY(wire);
    });
    ENTITY_LIST list;
    list.add(body);
    // The date is taken out of both saved texts, since it could differ between two saves of an
    // unchanged model.
    std::string const before = obri_test::without_date(opkit_test::saved(list));
    polls = updates = 0;
    // Only the frames' own polls: the evaluators and free lists poll by counts that depend on
    // what earlier work left.
    set_obri_interrupt_checker([](char const *name) {
        if (name != nullptr && strcmp(name, "API") == 0)
            ++polls;
    });
    update_func = [] { ++updates; };
    // Measures the area directly first, to learn how many "API" polls the measure itself makes.
    // The counter is then reset, and the two API calls together must make exactly twice that
    // number.
    obri_test::trial([&] { EXPECT_NEAR(wire_area(wire), 6.0, 1e-9); });
    int const measure_polls = polls;
    polls = 0;
    double area = 0, body_area = 0;
    outcome const r = api_wire_area(wire, area);
    outcome const rb = api_wire_area(body, body_area);
    // Both hooks are removed before the checks and the deletion, so that later work is not counted
    // and no hook stays behind for other tests.
    set_obri_interrupt_checker(nullptr);
    update_func = nullptr;
    EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
    EXPECT_TRUE(rb.ok()) << find_err_ident(rb.error_number());
    EXPECT_NEAR(area, 6.0, 1e-9);
    EXPECT_NEAR(body_area, 6.0, 1e-9);
    EXPECT_EQ(polls, 2 * measure_polls) << "the frame adds no poll of its own";
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(obri_test::without_date(opkit_test::saved(list)), before);
    EXPECT_TRUE(api_del_entity(body).ok());
}

}  // namespace
