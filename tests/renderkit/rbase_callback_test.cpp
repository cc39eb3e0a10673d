/*
 * Checks how a request travels through the two global callback lists, one of renderers and one of
 * application callbacks: who is asked, in which order, when the walk stops and what comes back
 * when nobody is listed. The test callbacks append "name method" to the log that call_log()
 * returns, so a test compares both the answer and the exact path. The fixture empties that log and
 * the deletion count first and drains both lists afterwards. A callback handed to a list belongs
 * to it, which is why the tests allocate with new and do not delete.
 */
#include "renderkit/intrface/rbase_callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/position.h"
#include "tests/renderkit/test_renderer.h"

namespace {

using namespace renderkit_test;
using log_t = std::vector<std::string>;

class RendererLists : public ::testing::Test {
protected:
    void SetUp() override {
        // The log and the count outlive a test, so leftovers from the previous one would show up
        // in the comparisons.
        call_log().clear();
        renderers_deleted() = 0;
    }
    void TearDown() override {
        // The loop ends because removal takes the head off the list as well as deleting it;
        // first() then gives the next one, and null once the list is empty.
        while (toolkit_callback *cb = rbase_renderers().first())
            remove_rbase_cb(static_cast<rbase_callback *>(cb));
        while (toolkit_callback *cb = rbase_app_callbacks().first())
            remove_rbase_app_cb(static_cast<rbase_app_callback *>(cb));
    }
};

TEST_F(RendererLists, WithNoRendererEveryRequestHasItsDefaultAnswer) {
    ENTITY_LIST list;
    EXPECT_EQ(rh_render_entities(list, 0), 1);
    // 9 is a start value that no answer uses, so finding 2 afterwards shows that the call wrote
    // the mode itself.
    Render_Mode mode = (Render_Mode)9;
    EXPECT_EQ(rh_get_render_mode(mode), 1);
    EXPECT_EQ(mode, (Render_Mode)2);
    // Both arguments start with recognisable values: -1, and a non-null address that is compared
    // but not followed. Unchanged values show that the refusal leaves the caller's variables
    // alone.
    int count = -1;
    void **handles = reinterpret_cast<void **>(&count);
    EXPECT_EQ(rh_set_entity_list(list, count, handles, 0), 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(handles, reinterpret_cast<void **>(&count));
    EXPECT_EQ(pi_render_cube_environment(64, nullptr), nullptr);
    EXPECT_EQ(pi_create_cube_environment(nullptr, 3, nullptr, nullptr, nullptr), nullptr);
    // There is no result to compare here; the call just has to return with an empty list.
    rh_convert_image_start(4, 4);
    EXPECT_EQ(rh_check_interrupt(), 0);
}

TEST_F(RendererLists, TheNewestIsAskedFirstUnderEachResultRule) {
    auto *a = new test_renderer("A");
    auto *b = new test_renderer("B");
    add_rbase_cb(a);
    add_rbase_cb(b);
    ENTITY_LIST list;
    int count = 0;
    void **handles = nullptr;
    Render_Mode mode = (Render_Mode)0;
    // Each renderer hands out its own address as the environment, so the pointer that comes back
    // tells which of the two made it.
    a->environment = a;
    b->environment = b;
    // The two answers are given to B, the newer renderer, while A keeps the ones it was built
    // with. The field asked is the whole expected log, so a renderer absent from it was not
    // reached. With b_answer 0, for example, render_entities returns 0 and logs B alone; with 1
    // the walk goes on to A.
    struct rule_case {
        char const *name;
        int b_answer, b_list_answer;
        std::function<long()> ask;
        long result;
        log_t asked;
    } const cases[] = {
        {"all agree", 1, 0, [&] { return rh_render_entities(list, 0); }, 1, {"B render_entities", "A render_entities"}},
        {"the first 0 stops", 0, 0, [&] { return rh_render_entities(list, 0); }, 0, {"B render_entities"}},
        {"the mode is 2 before anyone answers", 1, 0, [&] { return (long)rh_get_render_mode(mode) * 100 + mode; }, 107,
         {"B get_render_mode", "A get_render_mode"}},
        {"a list is taken by the first that answers", 1, 1,
         [&] { return (long)rh_set_entity_list(list, count, handles, 0) * 100 + count; }, 103, {"B set_entity_list"}},
        {"nobody takes the list", 1, 0, [&] { return rh_set_entity_list(list, count, handles, 0); }, 0,
         {"B set_entity_list", "A set_entity_list"}},
        {"every renderer is told", 0, 0, [&] { return (rh_update_active_light_list(), 1L); }, 1,
         {"B update_active_light_list", "A update_active_light_list"}},
        {"the head renders the environment", 1, 0, [&] { return (long)(pi_render_cube_environment(8, nullptr) == b); },
         1, {"B render_cube_env"}},
        {"the head makes the environment", 1, 0,
         [&] { return (long)(pi_create_cube_environment(nullptr, 3, nullptr, nullptr, nullptr) == b); }, 1,
         {"B create_cube_env"}},
    };
    for (rule_case const &k : cases) {
        SCOPED_TRACE(k.name);
        call_log().clear();
        b->answer = k.b_answer;
        b->list_answer = k.b_list_answer;
        // A row in which a renderer takes the list leaves a number in count, which must not carry
        // over into the next row.
        count = 0;
        EXPECT_EQ(k.ask(), k.result);
        EXPECT_EQ(call_log(), k.asked);
    }
}

TEST_F(RendererLists, RemovingDeletesTheRendererListedOrNot) {
    auto *a = new test_renderer("A");
    // B answers 0 and would stand at the head, so if it were still listed after its removal, the
    // request below would stop at it and return 0 instead of 1.
    auto *b = new test_renderer("B", 0);
    add_rbase_cb(a);
    add_rbase_cb(b);
    remove_rbase_cb(b);
    EXPECT_EQ(renderers_deleted(), 1);
    ENTITY_LIST list;
    EXPECT_EQ(rh_render_entities(list, 0), 1);
    EXPECT_EQ(call_log(), log_t{"A render_entities"});
    // Deletion does not depend on membership: a renderer that was not in the list is deleted too,
    // so the caller must not use the pointer after the call.
    remove_rbase_cb(new test_renderer("never listed"));
    EXPECT_EQ(renderers_deleted(), 2);
    // Null is accepted and leaves the count at 2.
    remove_rbase_cb(nullptr);
    EXPECT_EQ(renderers_deleted(), 2);
    EXPECT_EQ(rbase_renderers().first(), a);
}

TEST_F(RendererLists, AnImageReachesEveryApplicationCallbackInOrder) {
    auto *first = new test_app_callback("first");
    auto *second = new test_app_callback("second");
    // Added in reverse, because the newest goes to the head: "first" is added last and is
    // therefore called first.
    add_rbase_app_cb(second);
    add_rbase_app_cb(first);
    auto *r = new test_renderer("R");
    add_rbase_cb(r);
    // The image is 2 by 1 pixels, a red one and a blue one, which makes the six bytes compared
    // below. Both callbacks get one stage before either gets the next.
    r->deliver_image();
    EXPECT_EQ(call_log(), (log_t{"first image_start", "second image_start", "first image_scanline",
                                 "second image_scanline", "first image_end", "second image_end"}));
    for (test_app_callback *cb : {first, second}) {
        EXPECT_EQ(cb->width, 2);
        EXPECT_EQ(cb->height, 1);
        EXPECT_EQ(cb->pixels, (std::vector<unsigned char>{255, 0, 0, 0, 0, 255}));
    }
    // The interrupt poll stops at the first that answers.
    call_log().clear();
    first->interrupt = 1;
    EXPECT_EQ(rh_check_interrupt(), 1);
    EXPECT_EQ(call_log(), log_t{"first check_interrupt"});
    first->interrupt = 0;
    call_log().clear();
    EXPECT_EQ(rh_check_interrupt(), 0);
    EXPECT_EQ(call_log(), (log_t{"first check_interrupt", "second check_interrupt"}));
}

TEST_F(RendererLists, ABaseRendererAnswersAsOneThatOverridesNothing) {
    // This object lives on the stack and is called directly. It must not be added to the list,
    // whose removal would delete it.
    rbase_callback plain;
    Render_Mode mode = (Render_Mode)0;
    EXPECT_EQ(plain.get_render_mode(mode), 1);
    EXPECT_EQ(mode, (Render_Mode)2);
    ENTITY_LIST list;
    int count = 0;
    void **handles = nullptr;
    EXPECT_EQ(plain.set_entity_list(list, count, handles, 0), 0);
    EXPECT_EQ(plain.render_cube_env(1, nullptr), nullptr);
    // Unlike the render mode, the output mode is answered with 1 but not written, so the 4 stays.
    Output_Mode out = (Output_Mode)4;
    EXPECT_EQ(plain.get_output_mode(out), 1);
    EXPECT_EQ(out, (Output_Mode)4);
    rbase_app_callback app;
    EXPECT_EQ(app.check_interrupt(), 0);
}

// What is still listed when the library unloads goes with the lists, once.
class counted_at_exit : public rbase_callback {
public:
    // Written to stderr because that is the stream a death test captures and matches.
    ~counted_at_exit() override { fputs("renderer deleted\n", stderr); }
};

// The block runs in a child process, so the parent's list stays as it was. It has to leave through
// exit, which runs the destructors of static objects, and the anchored pattern fails if the line
// is printed twice or not at all.
TEST(RendererListsAtUnload, WhatIsStillListedIsDeletedOnce) {
    EXPECT_EXIT(
        {
            add_rbase_cb(new counted_at_exit);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "^renderer deleted\n$");
}

}  // namespace
