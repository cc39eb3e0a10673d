/*
 * Checks the colour attribute that hangs on an entity: its saved form, the notices it causes when
 * history rolls, what happens to it when its owner is split or merged, and its type and debug
 * answers. Cameras serve as plain owners. The fixture puts a counting handler in the process-wide
 * slot for the length of each test, so a roll that changes a colour can be seen as a count and as
 * the entity it was reported for.
 */
#include "viewkit/color/attrib_rgb.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/geomhusk/entity_notification_handler.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"
#include "tests/viewkit/saved_entity.h"
#include "viewkit/camera/camera_entity.h"
#include "viewkit/display/entity_display.h"
#include "viewkit/display/gi_entity_handler.h"

namespace {

using viewkit_test::restored;
using viewkit_test::saved;

using entity_test::captured_file;
using entity_test::operation;

// Counts the roll notices it hears.
class counting_handler : public gi_entity_handler {
public:
    int creates = 0, deletes = 0, updates = 0;
    // The entity named by the latest notice, whichever of the three kinds it was.
    ENTITY *last = nullptr;
    void roll_create(ENTITY *e) override {
        ++creates;
        last = e;
    }
    void roll_delete(ENTITY *e) override {
        ++deletes;
        last = e;
    }
    void roll_update(ENTITY *e) override {
        ++updates;
        last = e;
    }
    void after_roll() override {}
};

class ColourAttribute : public ModellerTest {
protected:
    counting_handler handler;
    // The handler that was installed before the test, given back at tear-down.
    gi_entity_handler *before = nullptr;
    void SetUp() override {
        ModellerTest::SetUp();
        before = get_gi_entity_handler();
        set_gi_entity_handler(&handler);
    }
    // The counting handler is a member of the fixture and dies with it, so the global slot must
    // stop pointing at it first.
    void TearDown() override {
        set_gi_entity_handler(before);
        ModellerTest::TearDown();
    }
    // Gives null when the entity carries no colour; the merge test relies on that.
    static ATTRIB_RGB *colour_of(ENTITY const *e) {
        return static_cast<ATTRIB_RGB *>(find_attrib(e, ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE));
    }
    static void lose(ENTITY *e) {
        operation([&] { e->lose(); });
    }
};

TEST_F(ColourAttribute, SavedAsItsNameThenThreeReals) {
    OBRI_CAMERA *owner = nullptr;
    operation([&] {
        owner = new OBRI_CAMERA;
        new ATTRIB_RGB(owner, rgb_color(0.25, 0.5, 1));
    });
    std::string const text = saved(owner);
    size_t const at = text.find("rgb_color-");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find(" 0.25 0.5 1 #", at), std::string::npos) << text;
    // The name is written as a chain from the class itself up through its bases.
    EXPECT_EQ(text.find("rgb_color-kw-attrib "), at) << "under the organisation attribute\n" << text;

    // A component saved outside 0 to 1 restores clamped.
    std::string edited = text;
    size_t const reals = edited.find(" 0.25 0.5 1 #", at);
    // The replaced text, from its leading blank to the closing mark, is 13 characters long. The
    // new red 1.5 should come back as 1 and the new blue -2 as 0.
    edited.replace(reals, 13, " 1.5 0.5 -2 #");
    ENTITY *back = restored(edited);
    ASSERT_TRUE(is_OBRI_CAMERA(back));
    ATTRIB_RGB *c = colour_of(back);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->color().red(), 1.0);
    EXPECT_EQ(c->color().green(), 0.5);
    EXPECT_EQ(c->color().blue(), 0.0);
    // And saves back as it now is.
    ENTITY *again = restored(saved(back));
    EXPECT_TRUE(colour_of(again)->color() == rgb_color(1, 0.5, 0));
    lose(owner);
    lose(back);
    lose(again);
}

// Three noted states are walked: red, blue, and a blue whose red component is 0.00005. Colours
// compare equal within a ten-thousandth, so stepping between the last two must stay silent.
TEST_F(ColourAttribute, ARollThatChangesTheColourTellsTheHandlerOnce) {
    OBRI_CAMERA *owner = nullptr;
    ATTRIB_RGB *colour = nullptr;
    operation([&] {
        owner = new OBRI_CAMERA;
        colour = new ATTRIB_RGB(owner, rgb_color(1, 0, 0));
    });
    note_state();
    operation([&] { colour->set_color(rgb_color(0, 0, 1)); });
    note_state();
    // A change that keeps the colour (within the equality of colours).
    operation([&] { colour->set_color(rgb_color(0.00005, 0, 1)); });
    note_state();

    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(handler.updates, 0) << "the colour did not change";
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(handler.updates, 1);
    // The notice carries the entity that owns the colour, not the attribute itself.
    EXPECT_EQ(handler.last, owner);
    EXPECT_TRUE(colour->color() == rgb_color(1, 0, 0));
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    EXPECT_EQ(handler.updates, 2);
    EXPECT_TRUE(colour->color() == rgb_color(0, 0, 1));

    // With no handler the notices are dropped.
    set_gi_entity_handler(nullptr);
    // This roll does change the colour back to red, yet the count stays at 2 because nobody is
    // listening.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(handler.updates, 2);
    set_gi_entity_handler(&handler);
    lose(owner);
}

TEST_F(ColourAttribute, SplitGivesTheNewPieceTheColourAndMergeKeepsTheSurvivors) {
    OBRI_CAMERA *a = nullptr, *piece = nullptr, *b = nullptr, *bare = nullptr;
    operation([&] {
        a = new OBRI_CAMERA;
        piece = new OBRI_CAMERA;
        b = new OBRI_CAMERA;
        bare = new OBRI_CAMERA;
        new ATTRIB_RGB(a, rgb_color(0, 1, 0));
        new ATTRIB_RGB(b, rgb_color(1, 0, 1));
        // Splitting tells the attributes of a that piece was cut from it; the colour answers by
        // giving piece an attribute of its own.
        split_attrib(a, piece);
    });
    ASSERT_NE(colour_of(piece), nullptr);
    EXPECT_TRUE(colour_of(piece)->color() == rgb_color(0, 1, 0));
    // The two pieces must not share one attribute, since each attribute belongs to a single owner.
    EXPECT_NE(colour_of(piece), colour_of(a));

    // Both coloured: the survivor keeps its own.
    operation([&] { merge_attrib(a, b); });
    EXPECT_TRUE(colour_of(a)->color() == rgb_color(0, 1, 0));
    // The survivor has none: the colour of the entity that goes moves over.
    ATTRIB_RGB *moving = colour_of(b);
    operation([&] { merge_attrib(bare, b); });
    EXPECT_EQ(colour_of(bare), moving);
    EXPECT_EQ(colour_of(b), nullptr);
    for (ENTITY *e : {(ENTITY *)a, (ENTITY *)piece, (ENTITY *)b, (ENTITY *)bare})
        lose(e);
}

TEST_F(ColourAttribute, IdentityAndDebugLines) {
    ATTRIB_RGB *c = nullptr;
    // Made without an owner, so the default construction is covered as well.
    operation([&] { c = new ATTRIB_RGB; });
    EXPECT_TRUE(is_ATTRIB_RGB(c));
    EXPECT_EQ(c->identity(0), ATTRIB_RGB_TYPE);
    // Positive levels count down from the root of the class tree, so 2 is the organisation
    // attribute and 4 lies past this class. A negative level counts up from the class itself,
    // which makes -1 its parent.
    EXPECT_EQ(c->identity(2), ATTRIB_KW_TYPE);
    EXPECT_EQ(c->identity(4), -1);
    EXPECT_EQ(c->identity(-1), ATTRIB_KW_TYPE);
    EXPECT_STREQ(c->type_name(), "rgb_color");
    EXPECT_TRUE(c->color() == rgb_color());
    captured_file out;
    c->debug_ent(out.fp());
    EXPECT_NE(out.text().find("\tColor           : 0, 0, 0\n"), std::string::npos) << out.text();
    lose(c);
}

}  // namespace
