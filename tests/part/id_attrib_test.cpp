/*
 * Checks how the identifier attribute that a part puts on its entities behaves when saved and
 * restored, copied, rolled through history, lost, and traced to the debug file. Tests that watch
 * notifications compare the shared events list, where 'g' entries come from the global callbacks
 * and 'p' entries from the part's own. They clear that list after their setup, so only the action
 * under test is compared. The roll tests call note_state between changes, so that each change is a
 * state that one roll step can cross.
 */
#include "part/pmhusk/id_attrib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernapi/api/api_copy.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/part/part_fixture.h"

namespace {

using namespace part_test;

class IdAttrib : public PartTest {
protected:
    HASHTABLE_PART *part = nullptr;
    void SetUp() override {
        PartTest::SetUp();
        part = new HASHTABLE_PART;
        part->set_callback(new part_recorder);
    }
    // The point starts outside the part: a test either adds it to the part or deletes it itself.
    APOINT *new_point() {
        APOINT *p = nullptr;
        operation([&] { p = new APOINT(position(0, 0, 0)); });
        return p;
    }
};

TEST_F(IdAttrib, RestoredAttributesHaveNoNumberAndTheBackgroundPart) {
    APOINT *p = new_point();
    ASSERT_EQ(part->add(p), 1u);
    ENTITY_LIST list;
    list.add(p);
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        captured_file out;
        ASSERT_TRUE(api_save_entity_list(out.fp(), text, list).ok());
        if (text) {
            // The match runs up to the closing #, so a further field in the record, such as the
            // entity's number, would break it.
            EXPECT_NE(out.text().find("id_attribute-kw-attrib $-1 $-1 $-1 $0 1 #"), std::string::npos) << out.text();
        }
        // Saving left the file position at the end, and the restore reads from the same stream.
        rewind(out.fp());
        ENTITY_LIST back;
        ASSERT_TRUE(api_restore_entity_list(out.fp(), text, back).ok());
        ASSERT_EQ(back.count(), 1);
        ID_ATTRIB *id = find_ID_ATTRIB(back[0]);
        ASSERT_NE(id, nullptr);
        // The saved point had number 1 in its part, so 0 shows that the number did not travel with
        // the save.
        EXPECT_EQ(id->get_id(), 0u);
        EXPECT_EQ(id->handle(), part_handle());
        EXPECT_EQ(id->get_part(), backgroundPart);
        EXPECT_EQ(id->revision(), 0);
        EXPECT_TRUE(api_del_entity(back[0]).ok());
    }
}

TEST_F(IdAttrib, CopiesHaveNoNumberAndTheNullHandle) {
    APOINT *p = new_point();
    part->add(p);
    // The update moves the original's revision off 0, so the 0 expected below shows that the copy
    // starts afresh.
    part->update(p);
    ENTITY *copy = nullptr;
    ASSERT_TRUE(api_copy_entity(p, copy).ok());
    ID_ATTRIB *id = find_ID_ATTRIB(copy);
    ASSERT_NE(id, nullptr);
    EXPECT_NE(id, find_ID_ATTRIB(p));
    EXPECT_EQ(id->get_id(), 0u);
    EXPECT_EQ(id->handle(), part_handle());
    EXPECT_EQ(id->revision(), 0);
    EXPECT_EQ(id->size(), (int)sizeof(ID_ATTRIB));
    EXPECT_TRUE(is_ID_ATTRIB(id));
    EXPECT_EQ(get_entity_id_attrib(copy), id);
    EXPECT_TRUE(api_del_entity(copy).ok());
}

// Rolls keep the part's numbers in step and tell the global list, then the part's.
TEST_F(IdAttrib, RollsOfCreationDeletionAndUpdate) {
    // These take numbers 1 to 6, which is why the next point gets 7 and why six remain once its
    // creation is rolled back.
    for (int i = 0; i < 6; ++i)
        part->add(new_point());
    note_state();
    APOINT *p = nullptr;
    operation([&] {
        p = new APOINT(position(1, 1, 1));
        EXPECT_EQ(part->add(p), 7u);
    });
    note_state();
    part->update(p);
    note_state();
    int done = 0;
    events.clear();
    // Back over the update, then over the creation.
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), -1, done).ok());
    EXPECT_EQ(find_ID_ATTRIB(p)->revision(), 0);
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), -1, done).ok());
    EXPECT_EQ(part->lookup(7), nullptr);
    EXPECT_EQ(part->count(), 6);
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), 1, done).ok());
    EXPECT_EQ(part->lookup(7), p);
    EXPECT_EQ(part->count(), 7);
    // The pairs follow the three rolls so far: back over the update, back over the creation, then
    // forward again, which is reported as pm_roll_deletion. The last roll comes after this
    // comparison.
    EXPECT_EQ(events, (std::vector<event>{{'g', pm_roll_update, p},
                                          {'p', pm_roll_update, p},
                                          {'g', pm_roll_creation, p},
                                          {'p', pm_roll_creation, p},
                                          {'g', pm_roll_deletion, p},
                                          {'p', pm_roll_deletion, p}}));
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), 1, done).ok());
    EXPECT_EQ(find_ID_ATTRIB(p)->revision(), 1);
}

TEST_F(IdAttrib, AChangeThatKeepsTheRevisionRollsSilently) {
    APOINT *p = new_point();
    part->add(p);
    note_state();
    ID_ATTRIB *id = find_ID_ATTRIB(p);
    operation([&] { check_valid(id); });
    note_state();
    events.clear();
    int done = 0;
    ASSERT_TRUE(api_roll_n_states(get_default_stream(), -1, done).ok());
    // One state was really crossed, so the empty list means silence and not a roll that did
    // nothing.
    EXPECT_EQ(done, -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(IdAttrib, LosingTellsThePartForEveryNumber) {
    APOINT *p = new_point();
    ID_ATTRIB *id = nullptr;
    operation([&] { id = new ID_ATTRIB(p, part->handle()); });  // number 0, top-level owner
    events.clear();
    operation([&] { id->lose(); });
    EXPECT_EQ(events, (std::vector<event>{{'g', pm_delete, p}, {'p', pm_delete, p}}));
    // Losing the attribute leaves its owner alive, and the point was never added to the part.
    EXPECT_TRUE(api_del_entity(p).ok());
}

TEST_F(IdAttrib, NumbersAreTracedAtFlow) {
    APOINT *p = new_point();
    ID_ATTRIB *id = nullptr;
    captured_file out;
    FILE *was = get_debug_file_ptr();  // set_ answers the new file
    set_debug_file_ptr(out.fp());
    id_attrib_module_header.level = 20;
    operation([&] { id = new ID_ATTRIB(p, part->handle()); });
    id->set_id(12);
    id_attrib_module_header.level = 10;
    // Level 10 is too low for the trace: 13 is stored, as get_id shows, but is missing from the
    // expected text.
    id->set_id(13);
    id_attrib_module_header.level = 0;
    set_debug_file_ptr(was);
    EXPECT_EQ(masked(out.text()), "creating new ID_ATTRIB, owner = PTR\nSet ENTITY ID to 12\n");
    EXPECT_EQ(id->get_id(), 13u);
    EXPECT_TRUE(api_del_entity(p).ok());
}

}  // namespace
