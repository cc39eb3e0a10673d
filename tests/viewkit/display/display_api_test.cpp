/*
 * Checks the api layer over display and colour: colours set and read by index or by value, the
 * enquiry whether an entity is shown, and the trace lines each function writes. The calls act on
 * the block and the contexts of the shared fixture, which also gives back the process-wide colours
 * afterwards. Each call returns an outcome, which must be ok before its effect is looked at.
 */
#include "viewkit/display/display_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kernel/kernutil/debug/debug.h"
#include "tests/viewkit/display/display_fixture.h"

namespace {

using viewkit_test::DisplayTest;

using DisplayApi = DisplayTest;

TEST_F(DisplayApi, ColoursByIndexAndByValue) {
    ENTITY *e = block.edges[0];
    int index = -1;
    // Indices wrap at eight, so 10 means colour 2.
    ASSERT_TRUE(api_gi_set_entity_color(e, 10).ok());
    EXPECT_EQ(get_entity_color(e), rgb_color(2));
    // The default becomes colour 4 first, so the entity set with -4 can be compared with the
    // default and with colour 4 alike.
    ASSERT_TRUE(api_gi_set_default_color(4).ok());
    ASSERT_TRUE(api_gi_set_entity_color(e, -4).ok());
    EXPECT_EQ(get_entity_color(e), get_default_color());
    EXPECT_EQ(get_entity_color(e), rgb_color(4));
    ASSERT_TRUE(api_gi_set_entity_rgb(e, rgb_color(0.7, 0.2, 0.9)).ok());
    ASSERT_TRUE(api_gi_get_entity_color(e, index).ok());
    // Reading a free colour as an index gives the nearest corner: (0.7, 0.2, 0.9) goes to (1, 0,
    // 1), index 6. Read by value, below, the exact components are still there.
    EXPECT_EQ(index, 6);
    rgb_color c;
    ASSERT_TRUE(api_gi_get_entity_rgb(e, c).ok());
    EXPECT_EQ(c, rgb_color(0.7, 0.2, 0.9));
    // A negative default index counts by its absolute value: -3 is blue.
    ASSERT_TRUE(api_gi_set_default_color(-3).ok());
    EXPECT_EQ(get_default_color(), rgb_color(0, 0, 1));
    ASSERT_TRUE(api_gi_get_default_color(index).ok());
    // The sign is not kept: the default set with -3 reads back as 3.
    EXPECT_EQ(index, 3);
    ASSERT_TRUE(api_gi_set_default_rgb(rgb_color(1, 0, 0)).ok());
    ASSERT_TRUE(api_gi_get_default_rgb(c).ok());
    EXPECT_EQ(c, rgb_color(1, 0, 0));
    ASSERT_TRUE(api_gi_set_highlight_color(9).ok());
    EXPECT_EQ(get_highlight_color(), rgb_color(1));
    ASSERT_TRUE(api_gi_set_highlight_rgb(rgb_color(0, 1, 1)).ok());
    ASSERT_TRUE(api_gi_get_highlight_color(index).ok());
    EXPECT_EQ(index, (int)rgb_color(0, 1, 1));
    ASSERT_TRUE(api_gi_get_highlight_rgb(c).ok());
    EXPECT_EQ(c, rgb_color(0, 1, 1));
}

TEST_F(DisplayApi, IsDisplayedIsAnEnquiryWithoutABoard) {
    // 7 is no possible answer, so the 0 checked below must have been written by the call.
    int shown = 7;
    outcome const enquiry = api_gi_is_displayed(block.body, shown);
    ASSERT_TRUE(enquiry.ok());
    // An enquiry changes no model data, so its outcome brings no bulletin board.
    EXPECT_EQ(enquiry.bb(), nullptr);
    EXPECT_EQ(shown, 0);
    shown = 7;
    ASSERT_TRUE(api_gi_is_displayed(block.body, one, shown).ok());
    EXPECT_EQ(shown, 0);
    ASSERT_TRUE(api_gi_display_entity(block.body, one).ok());
    // Shown in one context only, the entity counts as displayed for the overload that names no
    // context.
    ASSERT_TRUE(api_gi_is_displayed(block.body, shown).ok());
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(api_gi_erase_entity(block.body).ok());
    ASSERT_TRUE(api_gi_is_displayed(block.body, one, shown).ok());
    EXPECT_EQ(shown, 0);
}

// An api call paired with the name expected in its trace lines.
struct traced_call {
    char const *name;
    std::function<outcome()> call;
};

TEST_F(DisplayApi, EachFunctionTracesItsOwnName) {
    ENTITY *e = block.edges[1];
    int i = 0;
    rgb_color c;
    // The names are compared as they are traced: the enquiry for the default colour index traces
    // as api_get_default_color, without the gi that its function name has. Display is called with
    // a null manager and must still succeed.
    traced_call const calls[] = {
        {"api_gi_display_entity", [&] { return api_gi_display_entity(e, (RENDERING_MANAGER *)nullptr); }},
        {"api_gi_erase_entity", [&] { return api_gi_erase_entity(e); }},
        {"api_gi_redisplay_entity", [&] { return api_gi_redisplay_entity(e); }},
        {"api_gi_highlight_entity", [&] { return api_gi_highlight_entity(e, 0); }},
        {"api_gi_get_highlight", [&] { return api_gi_get_highlight(e, i); }},
        {"api_gi_is_displayed", [&] { return api_gi_is_displayed(e, i); }},
        {"api_get_default_color", [&] { return api_gi_get_default_color(i); }},
        {"api_gi_get_default_rgb", [&] { return api_gi_get_default_rgb(c); }},
        {"api_gi_set_default_color", [&] { return api_gi_set_default_color(2); }},
        {"api_gi_set_default_rgb", [&] { return api_gi_set_default_rgb(c); }},
        {"api_gi_get_entity_color", [&] { return api_gi_get_entity_color(e, i); }},
        {"api_gi_get_entity_rgb", [&] { return api_gi_get_entity_rgb(e, c); }},
        {"api_gi_set_entity_color", [&] { return api_gi_set_entity_color(e, 1); }},
        {"api_gi_set_entity_rgb", [&] { return api_gi_set_entity_rgb(e, c); }},
        {"api_gi_get_highlight_color", [&] { return api_gi_get_highlight_color(i); }},
        {"api_gi_get_highlight_rgb", [&] { return api_gi_get_highlight_rgb(c); }},
        {"api_gi_set_highlight_color", [&] { return api_gi_set_highlight_color(3); }},
        {"api_gi_set_highlight_rgb", [&] { return api_gi_set_highlight_rgb(c); }},
    };
    module_debug *api = find_module("api");
    ASSERT_NE(api, nullptr);
    // The level belongs to the whole process, so it is kept here and put back after each call,
    // before any check.
    uint32_t const level = api->level;
    for (traced_call const &t : calls) {
        SCOPED_TRACE(t.name);
        entity_test::captured_file file;
        api->level = 20;
        // Declared outside the inner block, since the result is checked after the redirection of
        // the debug output has ended.
        outcome r(0);
        {
            entity_test::debug_file_scope scope(file.fp());
            r = t.call();
        }
        api->level = level;
        EXPECT_TRUE(r.ok());
        std::string const text = file.text();
        // The trace must begin with the calling line, which is why the search is tied to position
        // 0 and each call writes to a file of its own. The leaving line may come anywhere after
        // it.
        std::string const calling = std::string("calling ") + t.name + "\n";
        std::string const leaving = std::string("leaving ") + t.name + ": ";
        EXPECT_EQ(text.rfind(calling, 0), 0u) << text;
        EXPECT_NE(text.find(leaving), std::string::npos) << text;
    }
}

}  // namespace
