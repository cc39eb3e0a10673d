/*
 * Checks how the display attribute ties an entity to the contexts that show it, and how the
 * entity-level display, colour, highlight and roll functions reach those contexts. The tests act
 * through contexts `one` and `two` of `manager`, then read back the calls logged in `log` and the
 * number of datums left in `live_data`. Many clear the log after their setup, so that the counts
 * cover just the step under test. Attributes and points are created, changed and lost inside
 * `operation`, and the tests that move through the history mark their states with `note_state`
 * first.
 */
#include "viewkit/display/entity_display.h"

#include <gtest/gtest.h>

#include <functional>

#include "kernel/geomhusk/wcs.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/viewkit/display/display_fixture.h"
#include "tests/viewkit/saved_entity.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/display/display_api.h"

namespace viewkit_test {
namespace {

using EntityDisplay = DisplayTest;

// The downcast rests on the search being limited to ATTRIB_RGB_TYPE. An entity without such an
// attribute has nothing to return, so a caller must check the result before it uses it.
ATTRIB_RGB *rgb_of(ENTITY const *e) {
    return static_cast<ATTRIB_RGB *>(find_attrib(e, ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE));
}

using viewkit_test::restored;
using viewkit_test::saved;

// ---- the display attribute

TEST_F(EntityDisplay, SetDataDropsTheOldDatumWithoutErasing) {
    one->add(block.body, 0);
    DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(block.body);
    ASSERT_NE(attrib, nullptr);
    EXPECT_EQ(attrib->revision(), 1);
    void *old = attrib->get_data(one);
    // The attribute takes `fresh` over, so the test does not delete it. The old datum goes out
    // through the context's delete_data, and a final count of 1 shows that the fresh one alone is
    // left.
    auto *fresh = new counted_datum(block.body, 99);
    one->log.clear();
    attrib->set_data(one, fresh);
    ASSERT_EQ(one->count("delete_data"), 1);
    EXPECT_EQ(one->calls("delete_data")[0].data, old);
    EXPECT_EQ(one->count("erase_from_view"), 0);
    EXPECT_EQ(attrib->get_data(one), fresh);
    // The datum is kept per context: what is set for `one` must not turn up for `two`.
    EXPECT_EQ(attrib->get_data(two), nullptr);
    EXPECT_EQ(live_data, 1);
}

TEST_F(EntityDisplay, RemoveErasesOnlyWhileAutoEraseIsSet) {
    for (int auto_erase : {1, 0}) {
        one->add(block.body, 1);
        one->log.clear();
        // The flag is static and so shared with the other tests. It is set for the one call and
        // put back to 1 before the checks, so that a failing check cannot leave it cleared.
        DISPLAY_ATTRIB::auto_erase = auto_erase;
        find_DISPLAY_ATTRIB(block.body)->remove(one);
        DISPLAY_ATTRIB::auto_erase = 1;
        // The flag governs the erasing alone: with 1 the removal logs two erasures, with 0 none,
        // but in both passes the datum is deleted and the record is gone.
        EXPECT_EQ(one->count("erase_from_view"), auto_erase ? 2 : 0);
        EXPECT_EQ(one->count("delete_data"), 1);
        EXPECT_EQ(one->find_data(block.body), nullptr);
        EXPECT_EQ(live_data, 0);
        one->remove(block.body);
    }
}

TEST_F(EntityDisplay, SavedAsItsNameAndRevisionAndRestoredShowingNothing) {
    one->add(block.body, 1);
    DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(block.body);
    std::string const text = saved(block.body);
    size_t const at = text.find("display_attribute-kw-attrib ");
    ASSERT_NE(at, std::string::npos) << text;
    // The search starts at the record's name, so an equal text in an earlier record is not taken.
    // The newline check then proves that the hit lies within this record and not in a later one.
    size_t const rev = text.find(" 1 #", at);
    ASSERT_NE(rev, std::string::npos) << text;
    EXPECT_LT(rev, text.find('\n', at)) << "the revision ends the record";
    std::string edited = text;
    // " 1 #" and " 5 #" are both four characters long, so the rest of the text keeps its place and
    // just the number differs.
    edited.replace(rev, 4, " 5 #");
    ENTITY *back = restored(edited);
    ASSERT_TRUE(is_BODY(back));
    DISPLAY_ATTRIB *again = find_DISPLAY_ATTRIB(back);
    ASSERT_NE(again, nullptr);
    // The text said 5, yet the restored attribute reports 1: the number is read past but not taken
    // over. Without the edit, both outcomes would look the same.
    EXPECT_EQ(again->revision(), 1);
    EXPECT_EQ(again->get_first_rendering_context(), nullptr);
    EXPECT_EQ(is_displayed(back), 0);
    EXPECT_EQ(is_displayed(back, one), 0);
    EXPECT_NE(again, attrib);
    EXPECT_TRUE(api_del_entity(back).ok());
    captured_file dump;
    attrib->debug_ent(dump.fp());
    EXPECT_NE(dump.text().find("\tDisplay revision: 1\n"), std::string::npos) << dump.text();
}

TEST_F(EntityDisplay, TheBackupKeepsTheRevisionAndNoRecords) {
    one->add(block.body, 1);
    two->add(block.body, 1);
    DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(block.body);
    // Each add raises the revision by one, so the two adds have brought it to 2. The update takes
    // the live attribute to 3 while the backup in the bulletin stays at 2.
    BULLETIN_BOARD *bb = operation([&] { attrib->update_revision(); });
    ASSERT_NE(bb, nullptr);
    BULLETIN *b = bb->start_bulletin();
    ASSERT_NE(b, nullptr);
    auto *copy = static_cast<DISPLAY_ATTRIB *>(b->old_entity_ptr());
    // The cast before this is unchecked. It holds because the update is the one change in the
    // operation, so the first bulletin must be the attribute's; this line confirms it before the
    // copy is used.
    ASSERT_TRUE(is_DISPLAY_ATTRIB(copy));
    EXPECT_EQ(copy->revision(), 2);
    EXPECT_EQ(attrib->revision(), 3);
    EXPECT_EQ(copy->get_first_rendering_context(), nullptr);
    // The newest record comes first, so `two`, added last, precedes `one`. The second call takes
    // no argument and goes on from where the first one stopped, so the order of these two lines
    // matters.
    EXPECT_EQ(attrib->get_first_rendering_context(), two);
    EXPECT_EQ(attrib->get_next_rendering_context(), one);
}

// The roll notices, called as a roll calls them: the type before the roll and the other copy.
TEST_F(EntityDisplay, RollNoticesEraseKeepOrSwapTheRecords) {
    // One roll notice and what it must lead to. `erased` is the number of erase_from_view calls,
    // `records_left` is 1 if the attribute keeps its own record, and `swapped` is 1 if it trades
    // records with the other copy.
    struct notice {
        char const *name;
        BULLETIN_TYPE type;
        // The other copy: 0 none, 1 of the same revision, 2 of another.
        int other;
        int erased, records_left, swapped;
    };
    // A notice erases where the picture no longer fits: after a create, or after a change to
    // another revision. A delete, or a change without a copy, leaves the records alone. With equal
    // revisions the picture is still good, so the records change places and nothing is erased.
    notice const cases[] = {{"create", CREATE_BULLETIN, 0, 2, 0, 0},
                            {"delete", DELETE_BULLETIN, 0, 0, 1, 0},
                            {"change_equal_revision", CHANGE_BULLETIN, 1, 0, 0, 1},
                            {"change_other_revision", CHANGE_BULLETIN, 2, 2, 0, 0},
                            {"change_without_copy", CHANGE_BULLETIN, 0, 0, 1, 0}};
    for (notice const &n : cases) {
        SCOPED_TRACE(n.name);
        one->add(block.body, 1);
        DISPLAY_ATTRIB *attrib = find_DISPLAY_ATTRIB(block.body);
        DISPLAY_ATTRIB *copy = nullptr;
        if (n.other) {
            operation([&] {
                // The copy has no owner and holds a record for `two`, while the attribute holds
                // one for `one`. A swap can therefore be told by which context each of them
                // answers afterwards.
                copy = new DISPLAY_ATTRIB(nullptr, two, nullptr);
                // With the attribute at 1, `other` 1 raises the copy to 1 and `other` 2 raises it
                // to 2, so the revisions either match or differ by exactly one.
                int const wanted = attrib->revision() + (n.other == 2 ? 1 : 0);
                while (copy->revision() < wanted)
                    copy->update_revision();
            });
        }
        one->log.clear();
        attrib->roll_notify(n.type, copy);
        EXPECT_EQ(one->count("erase_from_view"), n.erased);
        // The attribute must have some record if it kept its own or got the copy's. Which of the
        // two it is gets settled by the checks for the swapped case.
        EXPECT_EQ(attrib->get_first_rendering_context() != nullptr, n.records_left == 1 || n.swapped);
        if (n.swapped) {
            EXPECT_EQ(attrib->get_first_rendering_context(), two);
            EXPECT_EQ(copy->get_first_rendering_context(), one);
            // The records go back where they were, so that each is freed with its own.
            attrib->roll_notify(n.type, copy);
        }
        if (copy)
            operation([&] { copy->lose(); });
        one->remove(block.body);
        EXPECT_EQ(live_data, 0);
    }
}

// ---- entity functions

TEST_F(EntityDisplay, DisplayEntityTakesTheGivenManagerElseTheEntitysElseTheActive) {
    RENDERING_MANAGER other(new test_context(ctx_one_type));
    auto *there = static_cast<test_context *>(other.first_rendering_context());
    struct step {
        char const *name;
        std::function<void()> act;
        test_context *shows;
    };
    // Not displayed and no manager given: the active one.
    other.Activate();
    // The cast picks the overload, since a bare nullptr would fit the manager and the context
    // version alike. A face is passed, but the datum is looked up under the body: the call works
    // on the owner.
    display_entity(block.faces[0], (RENDERING_MANAGER *)nullptr);
    EXPECT_NE(there->find_data(block.body), nullptr);
    EXPECT_EQ(one->find_data(block.body), nullptr);
    // Given: that one, whatever is active.
    display_entity(block.body, manager);
    EXPECT_NE(one->find_data(block.body), nullptr);
    EXPECT_NE(two->find_data(block.body), nullptr);
    // The entity's own manager beats the active one: the newest record is two's, in manager.
    one->remove(block.body);
    there->remove(block.body);
    display_entity(block.edges[0], (RENDERING_MANAGER *)nullptr);
    EXPECT_NE(one->find_data(block.body), nullptr);
    EXPECT_EQ(there->find_data(block.body), nullptr);
    // A context given directly; a null context does nothing.
    display_entity(block.body, (rendering_context *)there);
    EXPECT_NE(there->find_data(block.body), nullptr);
    display_entity(block.body, (rendering_context *)nullptr);
    // The face has no record of its own; it counts as displayed because its body is.
    EXPECT_EQ(is_displayed(block.faces[3]), 1);
    EXPECT_EQ(is_displayed(block.faces[3], there), 1);
    // Erasing by way of a vertex clears the whole body from `one`, `two` and `there`, across both
    // managers. The count of zero below covers the datums of all three.
    erase_entity(block.vertices[2]);
    EXPECT_EQ(is_displayed(block.body), 0);
    EXPECT_EQ(find_DISPLAY_ATTRIB(block.body), nullptr) << "the attribute is lost";
    EXPECT_EQ(live_data, 0);
}

TEST_F(EntityDisplay, ColourFunctionsTable) {
    struct colour_case {
        char const *name;
        // What the entity carries: 0 nothing, an ATTRIB_COL index + 1 otherwise.
        int col;
        int rgb;
        rgb_color set_to;
        rgb_color previous;
    };
    // The offset of 1 keeps index 0 apart from "nothing": 3 + 1 attaches index 3 and 0 attaches
    // none. In the last case the face carries index 6 as well as an explicit colour, and the
    // explicit one must be answered as the previous colour.
    colour_case const cases[] = {{"index_3_gives_blue", 3 + 1, 0, rgb_color(1, 1, 0), rgb_color(0, 0, 1)},
                                 {"index_1_gives_red", 1 + 1, 0, rgb_color(0, 1, 1), rgb_color(1, 0, 0)},
                                 {"plain_gives_the_default", 0, 0, rgb_color(1, 0, 1), rgb_color(0, 1, 0)},
                                 {"rgb_wins", 6 + 1, 1, rgb_color(1, 1, 1), rgb_color(0.5, 0.25, 0)}};
    for (colour_case const &c : cases) {
        SCOPED_TRACE(c.name);
        FACE *face = block.faces[4];
        operation([&] {
            if (c.col)
                new ATTRIB_COL(face, c.col - 1);
            if (c.rgb)
                new ATTRIB_RGB(face, rgb_color(0.5, 0.25, 0));
        });
        rgb_color const previous = set_entity_color(face, c.set_to);
        EXPECT_TRUE(previous == c.previous);
        // Setting a colour replaces whatever the face carried: the index attribute goes, and a
        // single ATTRIB_RGB holds the new value even where there was one before.
        EXPECT_EQ(find_ATTRIB_COL(face), nullptr);
        ASSERT_NE(rgb_of(face), nullptr);
        EXPECT_EQ(find_next_attrib(rgb_of(face), ATTRIB_KW_TYPE, ATTRIB_RGB_TYPE), nullptr) << "one colour only";
        EXPECT_TRUE(get_entity_color(face) == c.set_to);
        // The cases share one face, so the colour just set has to go, or the next case would find
        // it as its previous colour.
        operation([&] { rgb_of(face)->lose(); });
    }
    // An edge of a red body is red; an uncoloured entity without owner has the default.
    operation([&] { new ATTRIB_COL(block.body, 1); });
    EXPECT_TRUE(get_entity_color(block.edges[5]) == rgb_color(1, 0, 0));
    APOINT *alone = nullptr;
    operation([&] { alone = new APOINT(position(0, 0, 0)); });
    EXPECT_TRUE(get_entity_color(alone) == rgb_color(0, 1, 0));
    rgb_color got;
    EXPECT_TRUE(api_gi_get_entity_rgb(block.faces[0], got).ok());
    EXPECT_TRUE(got == rgb_color(1, 0, 0));
    operation([&] { alone->lose(); });
}

TEST_F(EntityDisplay, SettingAColourRecoloursEveryContextOfTheOwner) {
    manager->display(block.body);
    one->log.clear();
    // A face goes to the body's contexts with itself; the base finds no datum of a face.
    set_entity_color(block.faces[0], rgb_color(1, 0, 0));
    ASSERT_EQ(one->count("set_color"), 1);
    EXPECT_EQ(one->calls("set_color")[0].entity, block.faces[0]);
    EXPECT_EQ(two->count("set_color"), 1);
    EXPECT_EQ(one->count("set_data_color"), 0);
    set_entity_color(block.body, rgb_color(0, 0, 1));
    // The log has not been cleared since before the face was coloured. The count was 0 after that
    // call, so this single entry belongs to the body.
    ASSERT_EQ(one->count("set_data_color"), 1);
    EXPECT_TRUE(one->datum(block.body)->color == rgb_color(0, 0, 1));
    EXPECT_TRUE(two->datum(block.body)->color == rgb_color(0, 0, 1));
    EXPECT_EQ(one->count("display_in_view"), 2) << "redrawn in the new colour";
}

// A vertex mark: style 2, 10 pixels, in every view there is.
class point_driver : public recording_driver {
public:
    struct mark {
        position at;
        int style, size, foreground;
    };
    std::vector<mark> marks;
    point_driver() : recording_driver(0, 0, 100, 100) {}
    // Keeps the drawing state as it is at the moment of the call. Read after the highlight has
    // returned, the driver might already hold other values.
    int draw_point_3d(position const &p) override {
        marks.push_back({p, (int)get_point_style(), get_point_size(), foreground});
        return 0;
    }
};

TEST_F(EntityDisplay, HighlightingAVertexMarksItInEveryViewAndRecordsNothing) {
    manager->display(block.body);
    set_highlight_color(rgb_color(1, 1, 0));
    auto *view = new view3d;
    auto *driver = new point_driver;
    driver->set_view3d(view);
    view->set_driver_context(driver);
    // The idle foreground 2 differs from both expected results, 5 for the highlight colour and 4
    // for the background. A mark drawn without a change of colour would show 2 and fail in either
    // pass.
    driver->background = 4;
    driver->foreground = 2;
    one->log.clear();
    for (int on : {1, 0}) {
        highlight_entity(block.vertices[7], on);
        ASSERT_EQ(driver->marks.size(), 1u);
        point_driver::mark const m = driver->marks[0];
        EXPECT_LT((m.at - position(4, 2, 2)).len(), 1e-12);
        EXPECT_EQ(m.style, 2);
        EXPECT_EQ(m.size, 10);
        // Switching the highlight off draws the same mark again in the background colour, which is
        // why one mark is expected in both passes.
        EXPECT_EQ(m.foreground, on ? 5 : 4);
        driver->marks.clear();
    }
    EXPECT_TRUE(one->log.empty()) << "the contexts are not asked";
    EXPECT_EQ(is_highlighted(block.vertices[7]), 0);
    EXPECT_EQ(driver->get_point_size(), 10) << "the view context is given back";
    // Any other entity goes to the contexts with itself.
    highlight_entity(block.faces[2], 1);
    ASSERT_EQ(one->count("highlight"), 1);
    EXPECT_EQ(one->calls("highlight")[0].entity, block.faces[2]);
    EXPECT_EQ(two->count("highlight"), 1);
    highlight_entity(block.body, 1);
    EXPECT_EQ(one->count("highlight_in_view"), 2);
    delete view;
}

TEST_F(EntityDisplay, RedisplayGivesBothContextsFreshData) {
    manager->display(block.body);
    // The serials are noted before the call, because redisplaying frees the datums they are read
    // from. A higher serial afterwards proves a new datum, which a comparison of addresses could
    // not, as freed memory may be reused.
    int const a = one->datum(block.body)->serial, b = two->datum(block.body)->serial;
    redisplay_entity(block.faces[1]);
    ASSERT_NE(one->datum(block.body), nullptr);
    ASSERT_NE(two->datum(block.body), nullptr);
    EXPECT_GT(one->datum(block.body)->serial, a);
    EXPECT_GT(two->datum(block.body)->serial, b);
    // Two datums after the call mean that the old pair was freed when the new pair was made.
    EXPECT_EQ(live_data, 2);
    update_entity_display(block.body);
    EXPECT_EQ(live_data, 2);
    // The log runs from the first display: one computation for that, one for the redisplay and one
    // for the update make 3.
    EXPECT_EQ(one->count("compute_data"), 3);
}

// ---- colours

int wcs_calls = 0;
// The kind and the two pointers start with values that no notice is expected to bring. Null would
// not do for the pointers, since it could equal the active WCS and let a check pass without any
// notice. They are compared but never dereferenced.
int wcs_kind = -1;
WCS *wcs_old = (WCS *)1, *wcs_new = (WCS *)1;
// Keeps the arguments of the last notice only; the counter tells whether there was more than one.
void note_wcs(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) {
    ++wcs_calls;
    wcs_kind = (int)type;
    wcs_old = old_wcs;
    wcs_new = new_wcs;
}

class wcs_listener : public WCS_callback {
public:
    void execute(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) override { note_wcs(type, old_wcs, new_wcs); }
};

TEST_F(EntityDisplay, ColourSettersAnswerThePreviousColour) {
    struct setter {
        char const *name;
        rgb_color (*set)(rgb_color);
        rgb_color (*get)();
        rgb_color initial;
    };
    setter const cases[] = {{"default", set_default_color, get_default_color, rgb_color(0, 1, 0)},
                            {"highlight", set_highlight_color, get_highlight_color, rgb_color(1, 1, 1)},
                            {"active_wcs", set_active_wcs_color, get_active_wcs_color, rgb_color(0, 1, 0)}};
    for (setter const &s : cases) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.get() == s.initial);
        // The second call puts the initial colour back and also proves that the first one took
        // effect, because its answer must be the colour set just before.
        EXPECT_TRUE(s.set(rgb_color(0.25, 0.5, 0.75)) == s.initial);
        EXPECT_TRUE(s.set(s.initial) == rgb_color(0.25, 0.5, 0.75));
    }
    auto *listener = new wcs_listener;
    // The listener joins after the table has run, so the two calls of set_active_wcs_color made
    // there are not counted.
    get_WCS_callback_list().add(listener);
    wcs_calls = 0;
    set_active_wcs_color(rgb_color(1, 0, 0));
    get_WCS_callback_list().remove(listener);
    EXPECT_EQ(wcs_calls, 1);
    EXPECT_EQ(wcs_kind, 2);
    // A change of colour leaves the active WCS in place, so the notice names the same one as old
    // and as new.
    EXPECT_EQ(wcs_old, wcs_get_active());
    EXPECT_EQ(wcs_new, wcs_get_active());
}

// ---- the roll handler

TEST_F(EntityDisplay, ARollThatChangesTheIndexRecoloursThePicture) {
    ATTRIB_COL *col = nullptr;
    operation([&] { col = new ATTRIB_COL(block.body, 1); });
    manager->display(block.body);
    // Three states are marked: index 1 on display, then 3, then 3 set once more. The last step
    // changes the attribute but not the colour, which gives the handler a change it must ignore.
    note_state();
    operation([&] { col->set_colour(3); });
    note_state();
    operation([&] { col->set_colour(3); });
    note_state();
    gi_entity_handler *handler = get_gi_entity_handler();
    ASSERT_NE(handler, nullptr);

    // Back over the change that kept the index: nothing listed, nothing recoloured.
    handler->before_roll();
    // The answer is the number of states moved, with its sign: -1 for one step back, 1 for one
    // step forward.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(handler->roll_entities().iteration_count(), 0);
    one->log.clear();
    handler->after_roll();
    EXPECT_EQ(one->count("set_data_color"), 0);

    // Back over 1 → 3: the body is redrawn red.
    handler->before_roll();
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    // The lookup answers a position, so 0 means that the body stands first in the list, not that
    // it is absent.
    EXPECT_EQ(handler->roll_entities().lookup(block.body), 0);
    one->log.clear();
    handler->after_roll();
    ASSERT_EQ(one->count("set_data_color"), 1);
    EXPECT_TRUE(one->datum(block.body)->color == rgb_color(1, 0, 0));
    EXPECT_TRUE(two->datum(block.body)->color == rgb_color(1, 0, 0));

    // Without a handler the notices do nothing.
    handler->before_roll();
    // The handler is global, so it is put back right after the roll. The roll forward takes the
    // index from 1 to 3, which would have listed the body; an empty list shows that the change
    // went unnoticed.
    set_gi_entity_handler(nullptr);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    set_gi_entity_handler(handler);
    EXPECT_EQ(handler->roll_entities().iteration_count(), 0);
    EXPECT_EQ(col->colour(), 3);
    handler->before_roll();
}

// ---- the colour and no-render attributes

TEST_F(EntityDisplay, ColourIndexSavesAndPrints) {
    struct index_case {
        int index;
        char const *saved_as;
        rgb_color shown;
        char const *printed;
    };
    // Index 12 has no colour name: it is saved and printed as the number it is, yet shown as (0,
    // 1, 1). The indices 6 and 0 print their names.
    index_case const cases[] = {{6, " 6 #", rgb_color(1, 0, 1), "magenta"},
                                {12, " 12 #", rgb_color(0, 1, 1), "index 12"},
                                {0, " 0 #", rgb_color(0, 0, 0), "black"}};
    for (index_case const &c : cases) {
        SCOPED_TRACE(c.index);
        APOINT *p = nullptr;
        operation([&] {
            p = new APOINT(position(1, 2, 3));
            new ATTRIB_COL(p, c.index);
        });
        std::string const text = saved(p);
        size_t const at = text.find("colour-hbl-attrib ");
        ASSERT_NE(at, std::string::npos) << text;
        // The search begins at the attribute's name, so that a number in the point's own record
        // cannot match.
        EXPECT_NE(text.find(c.saved_as, at), std::string::npos) << text;
        ENTITY *back = restored(text);
        ATTRIB_COL *col = find_ATTRIB_COL(back);
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->colour(), c.index);
        EXPECT_TRUE(get_entity_color(back) == c.shown);
        captured_file dump;
        col->debug_ent(dump.fp());
        EXPECT_NE(dump.text().find(std::string("\tColour          : ") + c.printed + "\n"), std::string::npos)
            << dump.text();
        operation([&] {
            p->lose();
            back->lose();
        });
    }
}

TEST_F(EntityDisplay, SplitColoursBothHalvesAndMergeKeepsTheSurvivorsColour) {
    APOINT *a = nullptr, *piece = nullptr, *b = nullptr, *bare = nullptr;
    operation([&] {
        a = new APOINT(position(0, 0, 0));
        piece = new APOINT(position(1, 0, 0));
        b = new APOINT(position(2, 0, 0));
        bare = new APOINT(position(3, 0, 0));
        new ATTRIB_COL(a, 2);
        new ATTRIB_COL(b, 5);
        split_attrib(a, piece);
    });
    // The split gives the piece an attribute of its own with the same index; the one on `a` stays,
    // as the merge below relies on.
    ASSERT_NE(find_ATTRIB_COL(piece), nullptr);
    EXPECT_EQ(find_ATTRIB_COL(piece)->colour(), 2);
    operation([&] { merge_attrib(a, b); });
    // Both points are coloured, 2 and 5, and the survivor keeps its 2. The attribute on `b` is
    // still there afterwards, and the next merge needs it.
    EXPECT_EQ(find_ATTRIB_COL(a)->colour(), 2);
    ATTRIB_COL *moving = find_ATTRIB_COL(b);
    operation([&] { merge_attrib(bare, b); });
    // The pointers are equal: an uncoloured survivor gets the very attribute of the other point,
    // not a copy, so `b` is left without one.
    EXPECT_EQ(find_ATTRIB_COL(bare), moving);
    EXPECT_EQ(find_ATTRIB_COL(b), nullptr);
    operation([&] {
        for (APOINT *p : {a, piece, b, bare})
            p->lose();
    });
}

TEST_F(EntityDisplay, ColourFilterComparesTheShownColour) {
    APOINT *plain = nullptr, *near_green = nullptr, *red = nullptr;
    operation([&] {
        plain = new APOINT(position(0, 0, 0));
        near_green = new APOINT(position(1, 0, 0));
        red = new APOINT(position(2, 0, 0));
        // This green is 0.00005 short of 1, and the filter must still take it as equal: the
        // comparison has a tolerance of at least that much.
        new ATTRIB_RGB(near_green, rgb_color(0, 0.99995, 0));
        new ATTRIB_COL(red, 1);
    });
    auto *green = new entity_color_filter(rgb_color(0, 1, 0));
    // The plain point carries no attribute and passes by the default colour (0, 1, 0), as the
    // filter looks at the colour shown and not at what is attached.
    EXPECT_EQ(green->test(plain), 1);
    EXPECT_EQ(green->test(near_green), 1);
    EXPECT_EQ(green->test(red), 0);
    green->lose();
    operation([&] {
        for (APOINT *p : {plain, near_green, red})
            p->lose();
    });
}

TEST_F(EntityDisplay, NoRenderMarkerSavesItsNameOnly) {
    APOINT *p = nullptr;
    operation([&] {
        p = new APOINT(position(0, 0, 0));
        new NORENDER_ATTRIB(p);
    });
    ASSERT_NE(find_NORENDER_ATTRIB(p), nullptr);
    std::string const text = saved(p);
    size_t const at = text.find("norender_attribute-kw-attrib ");
    ASSERT_NE(at, std::string::npos) << text;
    ENTITY *back = restored(text);
    EXPECT_NE(find_NORENDER_ATTRIB(back), nullptr);
    // A null entity is allowed and answers null, so callers need not check before they ask.
    EXPECT_EQ(find_NORENDER_ATTRIB(nullptr), nullptr);
    operation([&] {
        p->lose();
        back->lose();
    });
}

}  // namespace
}  // namespace viewkit_test

namespace viewkit_test {
namespace {

TEST_F(EntityDisplay, TheNewKindsFollowThePattern) {
    ENTITY *made[3] = {};
    operation([&] {
        made[0] = new DISPLAY_ATTRIB;
        made[1] = new ATTRIB_COL;
        made[2] = new NORENDER_ATTRIB;
    });
    // The size is asked through an ENTITY pointer, so each kind must answer for itself; a kind
    // that inherited the answer would report the size of its base.
    EXPECT_EQ(made[0]->size(), (int)sizeof(DISPLAY_ATTRIB));
    EXPECT_EQ(made[1]->size(), (int)sizeof(ATTRIB_COL));
    EXPECT_EQ(made[2]->size(), (int)sizeof(NORENDER_ATTRIB));
    EXPECT_STREQ(made[0]->type_name(), "display_attribute");
    EXPECT_STREQ(made[1]->type_name(), "colour");
    EXPECT_STREQ(made[2]->type_name(), "norender_attribute");
    // Level 2 names the family a kind derives from. It matches the saved names:
    // "colour-hbl-attrib" for the index, "display_attribute-kw-attrib" for the display attribute.
    EXPECT_EQ(made[1]->identity(2), ATTRIB_HBL_TYPE);
    EXPECT_EQ(made[0]->identity(2), ATTRIB_KW_TYPE);
    // A new attribute starts at 0, which is why the first add to a context brings it to 1.
    EXPECT_EQ(static_cast<DISPLAY_ATTRIB *>(made[0])->revision(), 0);
    EXPECT_EQ(static_cast<ATTRIB_COL *>(made[1])->colour(), 0);
    operation([&] {
        for (ENTITY *e : made)
            e->lose();
    });
}

}  // namespace
}  // namespace viewkit_test

namespace viewkit_test {
namespace {

// Through the history: undoing the display's own board erases the picture and frees the datum;
// redoing it brings back an attribute that shows nothing.
TEST_F(EntityDisplay, RollingBackTheDisplayErasesIt) {
    // The states marked before and after the add enclose it alone, so one step back undoes the
    // display and leaves the block itself in place.
    note_state();
    one->add(block.body, 1);
    note_state();
    ASSERT_NE(find_DISPLAY_ATTRIB(block.body), nullptr);
    one->log.clear();
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), -1), -1);
    EXPECT_EQ(find_DISPLAY_ATTRIB(block.body), nullptr);
    EXPECT_EQ(one->count("erase_from_view"), 2);
    EXPECT_EQ(live_data, 0);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(get_default_stream(), 1), 1);
    ASSERT_NE(find_DISPLAY_ATTRIB(block.body), nullptr);
    // The attribute is back but has no record of a context, so the body counts as not displayed
    // and no datum was made for it.
    EXPECT_EQ(is_displayed(block.body), 0);
    EXPECT_EQ(live_data, 0);
}

}  // namespace
}  // namespace viewkit_test
