/*
 * Drives the hidden-line interface: computing results, storing them on bodies under a view token,
 * retrieving and cleaning them, and starting, stopping and setting up the library. The fixture
 * installs a canned engine that numbers its results by segment start, so the order of delivery can
 * be read back from any list or chain. Tests that need the library's own stages set the engine to
 * null. Results handed to the caller are given back by the test, while stored copies go through
 * api_phl_clean. Engine fields and settings are static or process-wide, so the code resets those
 * that later tests depend on.
 */
#include "hidlines/phl_func/phl_funcs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_func/phl_entities.h"
#include "hidlines/phl_func/phl_errmod.h"
#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/hidlines/hidlines_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace hidlines_test;
using entity_test::in_use;
typedef PHL_SEGMENT::PhlSegSta Sta;
typedef PHL_SEGMENT::PhlSegVis Vis;

// The start doubles as the serial number of the delivery, so it must be unique within one run of
// the engine.
PHL_SEGMENT *one_segment(double from, Vis v) {
    return new PHL_SEGMENT(interval(from, from + 1), Sta::PHL_SEG_EDGE, v);
}

// The edge has no owner until a PHL_EDGE with a face takes it, and the clean of that result edge
// then deletes it.
EDGE *free_edge() {
    return new EDGE(new VERTEX(new APOINT(0, 0, 0)), new VERTEX(new APOINT(1, 0, 0)),
                    new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
}

// The canned engine: for each block given, two result edges: its edge 0 with its body set, and
// a silhouette of its face 0 with no body (found from the face). The segment's start numbers
// the delivery. A free face given gives a model edge and a silhouette without a body.
struct canned_engine {
    static inline BODY *bodies[2] = {};
    // This is null except while the free-face test runs. The engine compares each entity with it
    // before treating the entity as a body.
    static inline FACE *free_face = nullptr;
    static inline int fail = 0;
    static inline int calls = 0;
    static int run(ENTITY_LIST const &entities, position const &, position const &, int, ENTITY_LIST &results) {
        ++calls;
        // The count runs on across all the entities: with two bodies the first gets 0 for its
        // model edge and 1 for its silhouette, the second 2 and 3.
        int n = 0;
        for (int i = 0; i < entities.count(); ++i) {
            ENTITY *e = entities[i];
            if (e == free_face) {
                results.add(new PHL_EDGE(free_face->loop()->start()->edge(), nullptr, one_segment(n++, Vis::PHL_SEG_VISIBLE), nullptr));
                results.add(new PHL_EDGE(free_edge(), nullptr, one_segment(n++, Vis::PHL_SEG_HIDDEN), free_face));
                continue;
            }
            // Whatever is not the free face is taken to be a BODY without a check, so a test may
            // pass only bodies besides that face.
            auto *body = static_cast<BODY *>(e);
            FACE *face = body->lump()->shell()->first_face();
            EDGE *edge = face->loop()->start()->edge();
            results.add(new PHL_EDGE(edge, body, one_segment(n++, Vis::PHL_SEG_VISIBLE), nullptr));
            results.add(new PHL_EDGE(free_edge(), nullptr, one_segment(n++, Vis::PHL_SEG_HIDDEN), face));
        }
        // Non-zero means success. The results have been added by then even when fail is set, so
        // the caller has to discard them, which is what AFailedEngineLeavesNothing checks.
        return !fail;
    }
};

// A list of one entity.
struct just {
    ENTITY_LIST list;
    // The conversion below lets one entity be passed where a list is expected. The temporary lives
    // until the end of the full expression, so the reference holds for the whole call.
    explicit just(ENTITY *e) { list.add(e); }
    operator ENTITY_LIST const &() const { return list; }
};

// The camera's fields are those given.
bool camera_is(PHL_CAMERA const *c, position const &eye, position const &target, int perspective) {
    // The comparison is exact, without the resabs tolerance of PHL_CAMERA's own equality, so a
    // camera that has been stored or copied must keep its coordinates unchanged.
    return c != nullptr && (c->eyepos() - eye).len() == 0 && (c->target() - target).len() == 0 &&
           c->perspective() == perspective;
}

class PhlInterface : public HidlinesTest {
public:
    obri_test::block_body a, b;
    ENTITY_LIST both_bodies;
    void SetUp() override {
        HidlinesTest::SetUp();
        operation([&] {
            a = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            b = obri_test::make_block_body(position(2, 0, 0), position(3, 1, 1));
        });
        // The numbers expected in the tests depend on this order: a receives deliveries 0 and 1,
        // and b receives 2 and 3.
        both_bodies.add(a.body);
        both_bodies.add(b.body);
        canned_engine::bodies[0] = a.body;
        canned_engine::bodies[1] = b.body;
        // The engine's fields are static and outlive each test, so they are reset here. The engine
        // itself is installed again because some tests replace it.
        canned_engine::fail = 0;
        canned_engine::calls = 0;
        set_phl_engine(canned_engine::run);
    }
    void TearDown() override {
        // Deleting the bodies must succeed here too, and it comes before the base fixture is torn
        // down.
        EXPECT_TRUE(api_del_entity(a.body).ok());
        EXPECT_TRUE(api_del_entity(b.body).ok());
        both_bodies.clear();
        HidlinesTest::TearDown();
    }

    ENTITY_LIST const &both() const { return both_bodies; }
    // The segment starts of the result edges of a list, in order.
    static std::vector<double> order(ENTITY_LIST const &l) {
        // Every live entry must be a result edge that has at least one segment, as neither is
        // checked.
        std::vector<double> v;
        for (ENTITY *e : live(l))
            v.push_back(static_cast<PHL_EDGE *>(e)->segment()->start_pt());
        return v;
    }
    static std::vector<double> chain(ATTRIB_PHL_VW const *v) {
        // The edges come in stored order, with the newest at the head. A missing attribute gives
        // an empty vector.
        std::vector<double> out;
        for (PHL_EDGE *e = v ? v->edge_list() : nullptr; e; e = e->next())
            out.push_back(e->segment()->start_pt());
        return out;
    }
    // Loses what the application got: result edges (with their silhouette edges) and a camera.
    static void give_back(ENTITY_LIST const &results, PHL_CAMERA *camera = nullptr) {
        // Each edge is cleaned before it is lost, so its segments and any silhouette edge go with
        // it. The edges of the bodies stay.
        operation([&] {
            for (ENTITY *e : live(results)) {
                static_cast<PHL_EDGE *>(e)->clean();
                e->lose();
            }
            if (camera)
                camera->lose();
        });
    }
};

// The two eyes differ far beyond any tolerance, so computations made with them carry cameras that
// do not match.
position const eye1(0, 0, 10), eye2(0, 10, 0), target(0, 0, 0);

TEST_F(PhlInterface, StoredResultsPerViewToken) {
    // All cases work on the same two bodies, so each must remove what it stored; the loop at the
    // end checks that no attribute is left. A failed ASSERT leaves only its own lambda, and the
    // remaining cases still run.
    struct interface_case {
        char const *what;
        std::function<void(PhlInterface &)> run;
    } const cases[] = {
        {"token 0 stores nothing",
         [](PhlInterface &t) {
             ENTITY_LIST results;
             ASSERT_TRUE(api_phl_compute(t.both(), 0, eye1, target, 0, results).ok());
             // With token 0 the caller still receives all the results; only the attributes on the
             // bodies are left out.
             EXPECT_EQ(order(results), (std::vector<double>{0, 1, 2, 3}));
             EXPECT_EQ(t.a.body->attrib(), nullptr);
             EXPECT_EQ(t.b.body->attrib(), nullptr);
             give_back(results);
         }},
        {"two computations accumulate newest first under the first camera",
         [](PhlInterface &t) {
             // Both runs use token 4 but differ in eye and perspective. The attribute keeps the
             // camera of the first run, and the edges of the second are added to it.
             ENTITY_LIST first, second;
             ASSERT_TRUE(api_phl_compute(t.both(), 4, eye1, target, 1, first).ok());
             ASSERT_TRUE(api_phl_compute(t.both(), 4, eye2, target, 0, second).ok());
             for (BODY *body : {t.a.body, t.b.body}) {
                 ATTRIB_PHL_VW *v = ATTRIB_PHL_VW::attrib(body, 4);
                 ASSERT_NE(v, nullptr);
                 EXPECT_EQ(v->next(), nullptr) << "one attribute per body";
                 EXPECT_TRUE(camera_is(v->camera(), eye1, target, 1));
                 // Each stored edge becomes the head of the chain, so deliveries 0 and 1 are
                 // stored as 1, 0. The second run puts its own 1, 0 in front, which gives 1, 0, 1,
                 // 0 for a and 3, 2, 3, 2 for b.
                 std::vector<double> const expected =
                     body == t.a.body ? std::vector<double>{1, 0, 1, 0} : std::vector<double>{3, 2, 3, 2};
                 EXPECT_EQ(chain(v), expected);
                 // Copies, not the delivered edges; a silhouette copy has its own edge.
                 EXPECT_EQ(first.lookup(v->edge_list()), -1);
                 EXPECT_EQ(second.lookup(v->edge_list()), -1);
                 // The head of the chain is a copy of the silhouette delivered last for that body,
                 // at index 1 for a and 3 for b. Its edge must be a different one, or giving back
                 // the results would delete the edge that the stored copy uses.
                 EXPECT_NE(v->edge_list()->edge(), static_cast<PHL_EDGE *>(second[body == t.a.body ? 1 : 3])->edge());
             }
             give_back(first);
             give_back(second);
             ASSERT_TRUE(api_phl_clean(t.both(), 4).ok());
         }},
        {"retrieving a token no body carries",
         [](PhlInterface &t) {
             ENTITY_LIST results;
             // The list already holds an entry, which shows that retrieval neither clears the list
             // nor adds to it when nothing is stored.
             results.add(t.a.body);
             // The pointer only has to be something other than null, to show that the call resets
             // it. It is never followed.
             PHL_CAMERA *camera = reinterpret_cast<PHL_CAMERA *>(&results);
             ASSERT_TRUE(api_phl_retrieve(t.both(), 8, results, camera).ok());
             EXPECT_EQ(camera, nullptr);
             EXPECT_EQ(results.count(), 1);
         }},
        {"retrieving two bodies: the list's order, each in delivery order, one camera",
         [](PhlInterface &t) {
             ENTITY_LIST computed, results;
             ASSERT_TRUE(api_phl_compute(t.both(), 6, eye1, target, 0, computed).ok());
             PHL_CAMERA *camera = nullptr;
             ASSERT_TRUE(api_phl_retrieve(t.both(), 6, results, camera).ok());
             // The chains are stored newest first, so retrieval has to turn them round to give
             // each body's edges in delivery order.
             EXPECT_EQ(order(results), (std::vector<double>{0, 1, 2, 3}));
             ASSERT_NE(camera, nullptr);
             EXPECT_TRUE(camera_is(camera, eye1, target, 0));
             // The caller gets a camera of its own and loses it with the results, while the
             // attribute keeps the stored one.
             EXPECT_NE(camera, ATTRIB_PHL_VW::attrib(t.a.body, 6)->camera());
             // The order follows the list that is passed in: with b first, its edges 2 and 3 come
             // before 0 and 1.
             ENTITY_LIST reversed, again;
             reversed.add(t.b.body);
             reversed.add(t.a.body);
             PHL_CAMERA *second_camera = nullptr;
             ASSERT_TRUE(api_phl_retrieve(reversed, 6, again, second_camera).ok());
             EXPECT_EQ(order(again), (std::vector<double>{2, 3, 0, 1}));
             give_back(computed);
             give_back(results, camera);
             give_back(again, second_camera);
             ASSERT_TRUE(api_phl_clean(t.both(), 6).ok());
         }},
        {"retrieving bodies whose cameras differ",
         [](PhlInterface &t) {
             ENTITY_LIST one, two, results;
             // The bodies are computed one at a time, so the same token ends up with a different
             // camera on each of them.
             ASSERT_TRUE(api_phl_compute(just(t.a.body), 2, eye1, target, 0, one).ok());
             ASSERT_TRUE(api_phl_compute(just(t.b.body), 2, eye2, target, 0, two).ok());
             PHL_CAMERA *camera = nullptr;
             outcome r = api_phl_retrieve(t.both(), 2, results, camera);
             EXPECT_EQ(r.error_number(), PHL_CAMERA_MISMATCH);
             EXPECT_STREQ(find_err_mess(r.error_number()), "Camera definitions not the same for all bodies");
             // The mismatch must leave the output empty: neither the edges of the body that came
             // first nor its camera are handed over.
             EXPECT_EQ(results.count(), 0);
             EXPECT_EQ(camera, nullptr);
             give_back(one);
             give_back(two);
             ASSERT_TRUE(api_phl_clean(t.both(), 2).ok());
         }},
        {"cleaning removes everything stored, and again does nothing",
         [](PhlInterface &t) {
             ENTITY_LIST results;
             ASSERT_TRUE(api_phl_compute(t.both(), 3, eye1, target, 0, results).ok());
             // The delivered edges go first, so everything the clean removes afterwards is a
             // stored copy.
             give_back(results);
             // These addresses are taken while the attribute still exists. The head of the chain
             // is the silhouette, as it was stored last, and so it has an edge of its own to
             // delete.
             ATTRIB_PHL_VW *v = ATTRIB_PHL_VW::attrib(t.a.body, 3);
             PHL_CAMERA *camera = v->camera();
             PHL_EDGE *silhouette = v->edge_list();
             EDGE *sil_edge = silhouette->edge();
             PHL_SEGMENT *segment = silhouette->segment();
             outcome cleaned = api_phl_clean(t.both(), 3);
             ASSERT_TRUE(cleaned.ok());
             EXPECT_EQ(ATTRIB_PHL_VW::attrib(t.a.body, 3), nullptr);
             EXPECT_EQ(ATTRIB_PHL_VW::attrib(t.b.body, 3), nullptr);
             int lost = 0;
             for (BULLETIN *bl = cleaned.bb() ? cleaned.bb()->start_bulletin() : nullptr; bl; bl = bl->next())
                 if (bl->type() == DELETE_BULLETIN)
                     for (ENTITY const *e : {(ENTITY const *)v, (ENTITY const *)camera, (ENTITY const *)silhouette,
                                             (ENTITY const *)sil_edge, (ENTITY const *)segment})
                         lost += bl->old_entity_ptr() == e;
             // One deletion must be recorded for each of the attribute, camera, result edge,
             // silhouette edge and segment. A smaller number would mean that something stored was
             // left behind.
             EXPECT_EQ(lost, 5);
             EXPECT_TRUE(api_phl_clean(t.both(), 3).ok());
         }},
    };
    for (interface_case const &k : cases) {
        SCOPED_TRACE(k.what);
        k.run(*this);
        EXPECT_EQ(a.body->attrib(), nullptr);
        EXPECT_EQ(b.body->attrib(), nullptr);
    }
}

TEST_F(PhlInterface, AFailedEngineLeavesNothing) {
    // The engine fills its result list before it reports failure, so the empty list expected below
    // shows that the interface dropped those edges.
    canned_engine::fail = 1;
    ENTITY_LIST results;
    outcome r = api_phl_compute(both(), 1, eye1, target, 0, results);
    EXPECT_EQ(r.error_number(), PHL_COMPUTE_FAILED);
    EXPECT_STREQ(find_err_mess(r.error_number()), "Could not compute hidden line data");
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(a.body->attrib(), nullptr);
    EXPECT_EQ(b.body->attrib(), nullptr);
    // The library's own stages fail too for an eye at the target, storing nothing.
    set_phl_engine(nullptr);
    EXPECT_EQ(api_phl_compute(both(), 1, target, target, 0, results).error_number(), PHL_COMPUTE_FAILED);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(a.body->attrib(), nullptr);
}

// An eye or target whose distances the view cannot square (beyond 1e154 from the origin or from
// each other) is refused with VALUE_OUT_RANGE, nothing stored, where the stages faulted and
// failed with PHL_COMPUTE_FAILED; one just within works.
TEST_F(PhlInterface, ACameraBeyondWhatTheViewHoldsIsRefused) {
    // The null engine brings back the library's own stages, which do the arithmetic on the camera
    // that this test is about.
    set_phl_engine(nullptr);
    struct row {
        char const *what;
        position eye, target;
        int perspective;
        bool ok;
    } const rows[] = {
        {"a perspective eye at 1e155", position(1e155, 8, 6), target, 1, false},
        {"a perspective eye at 1e154", position(1e154, 8, 6), target, 1, true},
        {"a target at 1e200", position(1e200, 1, 1), position(1e200, 0, 0), 0, false},
        {"an eye at 1e308", position(1e308, 8, 6), target, 0, false},
        {"eye and target 2e154 apart", position(1e154, 0, 0), position(-1e154, 0, 0), 0, false},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        ENTITY_LIST results;
        outcome const o = api_phl_compute(both(), 1, r.eye, r.target, r.perspective, results);
        if (r.ok) {
            EXPECT_TRUE(o.ok()) << find_err_ident(o.error_number());
            EXPECT_GT(results.count(), 0);
            give_back(results);
            // The accepted row stores its results under token 1, so they must be removed before
            // the later rows check that the bodies carry no attribute.
            api_phl_clean(both(), 1);
            continue;
        }
        EXPECT_EQ(o.error_number(), VALUE_OUT_RANGE) << find_err_ident(o.error_number());
        EXPECT_EQ(results.count(), 0);
        EXPECT_EQ(a.body->attrib(), nullptr);
        EXPECT_EQ(b.body->attrib(), nullptr);
    }
}

int (*hook_seen)() = nullptr;
// The value -1 stands for no hook seen, which keeps that case apart from a hook that answers 0.
int hook_answer = -1;
int hook_watching_engine(ENTITY_LIST const &, position const &, position const &, int, ENTITY_LIST &) {
    // The hook is read while the computation is running, the only time the test expects it to be
    // set. Calling it as well shows that it answers, and does not just exist.
    hook_seen = get_phl_interrupted();
    hook_answer = hook_seen ? hook_seen() : -1;
    return 1;
}

TEST_F(PhlInterface, TheComputationRunsUnderItsInterruptHook) {
    set_phl_engine(hook_watching_engine);
    ENTITY_LIST results;
    ASSERT_TRUE(api_phl_compute(both(), 0, eye1, target, 0, results).ok());
    EXPECT_NE(hook_seen, nullptr);
    EXPECT_EQ(hook_answer, 0);
    // The hook must be gone again once the call returns, so it is in force only for the length of
    // a computation.
    EXPECT_EQ(get_phl_interrupted(), nullptr);
    EXPECT_EQ(results.count(), 0);
}

TEST_F(PhlInterface, ResultsOfAFreeFaceAreNotStored) {
    FACE *face = nullptr;
    operation([&] {
        // The face has one loop with a single coedge and is put in no shell, so there is no body
        // to be found from it.
        EDGE *e = free_edge();
        COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
        face = new FACE(new LOOP(c, nullptr), nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
    });
    canned_engine::free_face = face;
    // Only the change in the count is compared, so result edges left from elsewhere do not matter.
    // Two are delivered; stored copies would raise the count by four.
    int const before = in_use("phl_edge");
    ENTITY_LIST results;
    ASSERT_TRUE(api_phl_compute(just(face), 5, eye1, target, 0, results).ok());
    EXPECT_EQ(results.count(), 2);
    // The two delivered, no copies.
    EXPECT_EQ(in_use("phl_edge"), before + 2);
    EXPECT_EQ(face->attrib(), nullptr);
    give_back(results);
    // The static pointer is cleared before the face is deleted, so that no later engine run
    // compares its entities with a deleted face.
    canned_engine::free_face = nullptr;
    EXPECT_TRUE(api_del_entity(face).ok());
}

TEST_F(PhlInterface, StartAndStopAreUseCounted) {
    // The base fixture has already started the library once, so the count begins at 1 here.
    EXPECT_EQ(intersectors_use_count(), 1);
    EXPECT_TRUE(api_initialize_precise_hidden_line().ok());
    // A second start raises the library's own count but starts the intersectors no further. Two
    // starts then need two stops, and only the second stop takes the intersectors down to 0.
    EXPECT_EQ(intersectors_use_count(), 1);
    EXPECT_EQ(terminate_precise_hidden_line(), 1);
    EXPECT_EQ(intersectors_use_count(), 1);
    EXPECT_TRUE(api_terminate_precise_hidden_line().ok());
    EXPECT_EQ(intersectors_use_count(), 0);
    // A stop with nothing started is refused: the plain function answers 0 and the API call
    // reports API_FAILED.
    EXPECT_EQ(terminate_precise_hidden_line(), 0);
    EXPECT_EQ(api_terminate_precise_hidden_line().error_number(), API_FAILED);
    // The library is started again so that the base fixture finds it running when it is torn down.
    EXPECT_EQ(initialize_precise_hidden_line(), 1);
    EXPECT_EQ(intersectors_use_count(), 1);
}

TEST_F(PhlInterface, TheMessageModuleInItsOrder) {
    // The position in the module fixes the error number, so the two codes must be consecutive.
    // Swapping the entries would attach each message to the wrong code.
    EXPECT_STREQ(hidlines_phl_func_errmod.message(0)->ident, "PHL_CAMERA_MISMATCH");
    EXPECT_STREQ(hidlines_phl_func_errmod.message(1)->ident, "PHL_COMPUTE_FAILED");
    EXPECT_STREQ(find_err_ident(PHL_CAMERA_MISMATCH), "PHL_CAMERA_MISMATCH");
    EXPECT_STREQ(find_err_ident(PHL_COMPUTE_FAILED), "PHL_COMPUTE_FAILED");
    EXPECT_EQ(PHL_COMPUTE_FAILED, PHL_CAMERA_MISMATCH + 1);
}

// ---- settings

TEST_F(PhlInterface, EachSettingIsSetShownAndFollowsItsOption) {
    // Each row pairs an option with its two functions. The initial value must still be in force
    // when the test starts, so a test that runs earlier must not leave one of these settings
    // changed.
    struct setting_case {
        char const *option;
        outcome (*set)(double);
        outcome (*show)(double &);
        double initial, value, through_option;
    } const cases[] = {
        {"phl_cell_factor", api_phl_set_cell_factor, api_phl_show_cell_factor, 1.0, 2.5, 3.5},
        {"phl_rescrv", api_phl_set_curve_resolution, api_phl_show_curve_resolution, 24.0, 12.0, 6.0},
        {"phl_reshoot", api_phl_set_shooting, api_phl_show_shooting, 0.001, 0.01, 0.1},
    };
    for (setting_case const &k : cases) {
        SCOPED_TRACE(k.option);
        option_header *o = find_option(k.option);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->value(), k.initial);
        double shown = 0;
        ASSERT_TRUE(k.show(shown).ok());
        EXPECT_EQ(shown, k.initial);
        ASSERT_TRUE(k.set(k.value).ok());
        // Setting through the function also writes the option, so both show the new value at once.
        // The other direction is delayed.
        EXPECT_EQ(o->value(), k.value);
        ASSERT_TRUE(k.show(shown).ok());
        EXPECT_EQ(shown, k.value);
        // Refused, unchanged.
        EXPECT_EQ(k.set(0.0).error_number(), VALUE_NOT_POSITIVE);
        EXPECT_EQ(k.set(-1.0).error_number(), VALUE_NOT_POSITIVE);
        ASSERT_TRUE(k.show(shown).ok());
        EXPECT_EQ(shown, k.value);
        // Set through the option: seen from the next computation on.
        o->set(k.through_option);
        ASSERT_TRUE(k.show(shown).ok());
        // The option already holds the new value, but show still gives the old one until a
        // computation takes it over. For the cell factor the option is at 3.5 while show gives
        // 2.5, and after the compute call show gives 3.5 too.
        EXPECT_EQ(shown, k.value);
        ENTITY_LIST results;
        ASSERT_TRUE(api_phl_compute(both(), 0, eye1, target, 0, results).ok());
        give_back(results);
        ASSERT_TRUE(k.show(shown).ok());
        EXPECT_EQ(shown, k.through_option);
    }
    // With checking off a non-positive cell factor is taken.
    entity_test::option_scope unchecked("api_checking", 0);
    EXPECT_TRUE(api_phl_set_cell_factor(0.0).ok());
}

TEST_F(PhlInterface, OcclusionIsOnForAnyNonZeroValue) {
    // The value is reduced to 0 or 1 when it is set, so -3 and 7 are both shown as 1.
    struct occlusion_case {
        int set, shown;
    } const cases[] = {{-3, 1}, {0, 0}, {7, 1}, {1, 1}};
    option_header *o = find_option("phl_occ");
    ASSERT_NE(o, nullptr);
    int shown = -1;
    // The switch is process-wide: what an earlier test left goes back at the end.
    ASSERT_TRUE(api_phl_show_occlusion(shown).ok());
    int const before = shown;
    for (occlusion_case const &k : cases) {
        SCOPED_TRACE(k.set);
        ASSERT_TRUE(api_phl_set_occlusion(k.set).ok());
        ASSERT_TRUE(api_phl_show_occlusion(shown).ok());
        EXPECT_EQ(shown, k.shown);
        EXPECT_EQ(o->on(), k.shown);
    }
    // As with the other settings, a change made through the option reaches show once a computation
    // has run.
    o->set(0);
    ENTITY_LIST results;
    ASSERT_TRUE(api_phl_compute(both(), 0, eye1, target, 0, results).ok());
    give_back(results);
    ASSERT_TRUE(api_phl_show_occlusion(shown).ok());
    EXPECT_EQ(shown, 0);
    ASSERT_TRUE(api_phl_set_occlusion(before).ok());
}

TEST_F(PhlInterface, TheSmoothAngleRunsWithoutABoard) {
    outcome framed = api_phl_set_occlusion(1);
    // An ordinary setting call runs with a bulletin board of its own, which gives the contrast to
    // the smooth angle: that outcome succeeds but carries no board.
    EXPECT_NE(framed.bb(), nullptr);
    outcome bare = api_phl_set_smooth_angle(30.0);
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(bare.bb(), nullptr);
    EXPECT_EQ(find_option("phl_smooth")->value(), 30.0);
    // The angle is taken in degrees: the cosine of 30 degrees is about 0.8660.
    EXPECT_NEAR(get_smooth_cosine(), 0.8660254037844, 1e-12);
    struct angle_case {
        double angle, stored, cosine;
        int answer;
    } const cases[] = {{0.0, 0.0, 1.0, 0}, {200.0, 200.0, -1.0, 1}, {-30.0, -30.0, 0.8660254037844, 1}};
    // The angle is stored as given, while the cosine is limited: 200 degrees gives -1, the value
    // at 180, and not the true cosine of about -0.94. For -30 the cosine is that of 30. The answer
    // is 0 for an angle of zero and 1 for the other two.
    for (angle_case const &k : cases) {
        SCOPED_TRACE(k.angle);
        EXPECT_EQ(set_smooth_angle(k.angle), k.answer);
        EXPECT_EQ(find_option("phl_smooth")->value(), k.stored);
        EXPECT_NEAR(get_smooth_cosine(), k.cosine, 1e-9);
    }
}

}  // namespace
