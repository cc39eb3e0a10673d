/*
 * Exercises a part through its life: adding, moving, updating, removing, printing, naming,
 * clearing and deleting. The Parts fixture makes two registered parts and one block, and most
 * checks read a change back through views that must agree: the part's table, the ID_ATTRIB on the
 * entity and the recorded events. Adding numbers the owning body before the entity given, so a
 * face added first is 2. A test that compares events clears them after its set-up adds, because
 * those are recorded too.
 */
#include "part/pmhusk/part.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/attrib_history.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/raising_poll.h"

namespace {

using namespace part_test;

// Counts by walking from the first attribute of the type to null, so a second attachment shows as
// 2 where find_attrib alone would hide it.
int history_attribs(ENTITY const *e) {
    int n = 0;
    for (ATTRIB *a = find_attrib(e, ATTRIB_HISTORY_TYPE); a; a = find_next_attrib(a, ATTRIB_HISTORY_TYPE))
        ++n;
    return n;
}

class Parts : public PartTest {
protected:
    obri_test::block_body b;
    HASHTABLE_PART *part = nullptr;
    HASHTABLE_PART *other = nullptr;
    void SetUp() override {
        PartTest::SetUp();
        part = new HASHTABLE_PART;
        other = new HASHTABLE_PART;
        // The side of 25.4 makes the block one unit wide once its lengths are divided by 25.4.
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(25.4, 25.4, 25.4)); });
    }
    // The parts delete what they hold; the body unless a part holds it.
    void TearDown() override {
        // Asked while the parts still exist, since the base TearDown deletes them. A null body
        // means the test has already let a part delete it.
        if (b.body != nullptr && get_part(b.body) == nullptr) {
            EXPECT_TRUE(api_del_entity(b.body).ok());
        }
        PartTest::TearDown();
    }
};

TEST_F(Parts, AddingNumbersOwnersFirstAndRefusesOthersEntities) {
    struct step {
        char const *what;
        bool into_other;
        ENTITY *(*entity)(obri_test::block_body const &);
        // The number add must return, 0 for a refusal. The count beside it takes in top-level
        // entities alone, so it stays at 1 while the numbers reach 3.
        unsigned long number;
        int top_count;
    };
    step const steps[] = {
        // The body is in no part: added first as 1, the face 2.
        {"face of a body in no part", false, [](auto &bb) -> ENTITY * { return bb.faces[0]; }, 2, 1},
        {"the same face again", false, [](auto &bb) -> ENTITY * { return bb.faces[0]; }, 2, 1},
        {"the body again", false, [](auto &bb) -> ENTITY * { return bb.body; }, 1, 1},
        {"another face", false, [](auto &bb) -> ENTITY * { return bb.faces[1]; }, 3, 1},
        // The body is the first part's: the other refuses its faces.
        {"face of another part's body", true, [](auto &bb) -> ENTITY * { return bb.faces[2]; }, 0, 0},
    };
    for (step const &s : steps) {
        SCOPED_TRACE(s.what);
        HASHTABLE_PART *into = s.into_other ? other : part;
        EXPECT_EQ(into->add(s.entity(b)), s.number);
        EXPECT_EQ(into->count(), s.top_count);
    }
    EXPECT_EQ(find_ID_ATTRIB(b.faces[2]), nullptr);
    EXPECT_EQ(part->lookup(1), b.body);
    EXPECT_EQ(part->lookup(2), b.faces[0]);
    EXPECT_EQ(get_part(b.faces[0]), part);
    EXPECT_EQ(get_part(b.faces[2]), part);  // through its owner
    EXPECT_TRUE(part->is_modified());
    EXPECT_FALSE(other->is_modified());
    // Both start with values the calls must replace: 2 and the part on success, 0 and null for a
    // face that has no number of its own.
    unsigned long id = 9;
    PART *in = nullptr;
    EXPECT_TRUE(pm_entity_id_and_part(b.faces[0], id, in));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(in, part);
    EXPECT_FALSE(pm_entity_id_and_part(b.faces[2], id, in));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(in, nullptr);
    EXPECT_EQ(pm_lookup_entity(3, part), b.faces[1]);
    ENTITY_LIST tops;
    pm_part_entities(part, tops, nullptr);
    EXPECT_EQ(tops.count(), 1);
    EXPECT_TRUE(same_part(b.faces[0], b.body));
    EXPECT_FALSE(same_part(b.faces[0], nullptr));
}

// Moving a body from a millimetre part to an inch part scales it by 1/25.4 and renumbers it.
TEST_F(Parts, MovingBetweenUnitsRescales) {
    ASSERT_EQ(part->add(b.faces[0]), 2u);
    other->SetUnitsScale(25.4, 0);
    EXPECT_EQ(other->add(b.body), 1u);
    EXPECT_EQ(get_part(b.body), other);
    EXPECT_EQ(part->lookup(1), nullptr);
    EXPECT_EQ(part->count(), 0);
    EXPECT_EQ(other->count(), 1);
    transf const t = get_owner_transf(b.body);
    // The far corner, at 25.4 on the three axes, lands at 1.0. The scale sits in the body's
    // transform, so that has to be applied to the vertex.
    position const far = b.vertices[7]->geometry()->coords() * t;
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(far.coordinate(axis), 1.0, 1e-12);
    // Equal scales within the distance tolerance move nothing.
    part->SetUnitsScale(25.4 + 1e-9, 0);
    // The number is 3 because 1 and 2 went to the body and its face before the move and are not
    // given again.
    EXPECT_EQ(part->add(b.body), 3u);
    EXPECT_EQ(other->count(), 0);
    // A rescale by the 1e-9 difference would shift the corner by about 4e-11, which the 1e-12
    // allowed here would catch.
    EXPECT_NEAR((b.vertices[7]->geometry()->coords() * get_owner_transf(b.body)).x(), 1.0, 1e-12);
}

TEST_F(Parts, EntityHistoryAttachesOneStream) {
    part->set_entity_history(1);
    part->add(b.body);
    ASSERT_EQ(history_attribs(b.body), 1);
    auto *h = static_cast<ATTRIB_HISTORY *>(find_attrib(b.body, ATTRIB_HISTORY_TYPE));
    EXPECT_EQ(part->get_history_index(h->stream()), 0);
    EXPECT_EQ(part->lookup_history(0), h->stream());
    // Neither adding the body again nor adding one of its faces may attach another history; the
    // face stays without one, since its body carries it.
    part->add(b.body);
    part->add(b.faces[3]);
    EXPECT_EQ(history_attribs(b.body), 1);
    EXPECT_EQ(history_attribs(b.faces[3]), 0);
    EXPECT_EQ(part->lookup_history(1), nullptr);
}

TEST_F(Parts, UpdateRaisesTheRevisionAndTellsTheCallbacks) {
    part->set_callback(new part_recorder);
    part->add(b.body);
    ID_ATTRIB *id = find_ID_ATTRIB(b.body);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->revision(), 0);
    events.clear();
    part->update(b.body);
    EXPECT_EQ(id->revision(), 1);
    // The global list hears of the change before the part's own list.
    EXPECT_EQ(events, (std::vector<event>{{'g', pm_update, b.body}, {'p', pm_update, b.body}}));
    events.clear();
    other->update(b.body);  // not the other part's
    other->update(b.faces[0]);
    EXPECT_EQ(id->revision(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(Parts, RemovingAnotherPartsEntityDoesNothing) {
    part->set_callback(new part_recorder);
    // Both parts record, so an event sent by the wrong one would show.
    other->set_callback(new part_recorder);
    part->add(b.body);
    events.clear();
    EXPECT_FALSE(other->remove(b.body));
    EXPECT_FALSE(other->remove(b.faces[0]));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(part->remove(b.body));
    EXPECT_EQ(events, (std::vector<event>{{'g', pm_delete, b.body}, {'p', pm_delete, b.body}}));
    EXPECT_EQ(find_ID_ATTRIB(b.body), nullptr);
    EXPECT_EQ(part->lookup(1), nullptr);
    EXPECT_EQ(part->count(), 0);
    EXPECT_TRUE(part->is_empty());
}

// Losing the attributes below top level goes through the part: the table keeps the body.
TEST_F(Parts, PurgeDropsTheNumbersBelowTopLevel) {
    // These adds give the body 1, the face 2 and the edge 3.
    part->add(b.faces[0]);
    part->add(b.edges[0]);
    ASSERT_EQ(part->lookup(3), b.edges[0]);
    events.clear();
    part->remove_ids();
    EXPECT_EQ(part->lookup(1), b.body);
    EXPECT_EQ(part->lookup(2), nullptr);
    EXPECT_EQ(part->lookup(3), nullptr);
    EXPECT_EQ(find_ID_ATTRIB(b.faces[0]), nullptr);
    EXPECT_EQ(find_ID_ATTRIB(b.edges[0]), nullptr);
    EXPECT_EQ(part->count(), 1);
    EXPECT_TRUE(events.empty());  // no pm_delete for entities below top level
}

TEST_F(Parts, DebugPrintsTheTable) {
    part->add(b.faces[0]);
    captured_file out;
    part->debug(out.fp());
    // Addresses differ from run to run, so they are masked before the text is compared.
    EXPECT_EQ(masked(out.text()),
              "--- Entity ID table ---\n1, body, PTR, top level\n2, face, PTR, not top level\n"
              "--- End of ID table ---\n");
}

TEST_F(Parts, NamesAreCopied) {
    char name[] = "bracket";
    part->set_part_name(name);
    // Had the part kept the pointer, its name would now read Xracket.
    name[0] = 'X';
    EXPECT_STREQ(part->part_name(), "bracket");
    part->set_part_name("a much longer name than before");
    EXPECT_STREQ(part->part_name(), "a much longer name than before");
    // A shorter name after a longer one must not keep the longer one's tail.
    part->set_part_name("short");
    EXPECT_STREQ(part->part_name(), "short");
    part->set_part_name(nullptr);
    EXPECT_EQ(part->part_name(), nullptr);
    part->set_flags(0xabc);
    EXPECT_EQ(part->get_flags(), 0xabcu);
}

TEST_F(Parts, ClearDeletesTheTopLevelEntities) {
    APOINT *p = nullptr;
    operation([&] { p = new APOINT(position(0, 0, 0)); });
    part->add(p);
    // The point took 1, so the body becomes 2 and the face 3, and the check on 3 below covers an
    // entity under top level.
    part->add(b.faces[0]);
    part->set_part_name("p");
    part->clear();
    EXPECT_EQ(part->count(), 0);
    EXPECT_EQ(part->lookup(1), nullptr);
    EXPECT_EQ(part->lookup(3), nullptr);
    EXPECT_EQ(part->part_name(), nullptr);
    EXPECT_NE(logging_opt_on(), 0);
}

// A part with its own stream deletes with logging off, and the flag comes back also when a
// deletion fails.
TEST_F(Parts, ClearWithAStreamSwitchesLoggingOffAndBack) {
    struct {
        int fail_at;  // the interrupt poll that raises; 0 none
        int error;
    } const cases[] = {{0, 0}, {1, 1}};
    for (auto const &c : cases) {
        SCOPED_TRACE(c.fail_at);
        auto *p = new HASHTABLE_PART;
        p->attach_history_stream();
        EXPECT_EQ(p->get_history_index(p->history_stream()), 0);
        // Made unrecorded: the states of the part's stream are deleted first, and nothing
        // distributes the default stream's to it yet.
        APOINT *q = nullptr;
        {
            logging_off_scope quiet;
            q = new APOINT(position(0, 0, 0));
            p->add(q);
        }
        p->set_part_name("p");
        struct logging_seen : entity_callback {
            std::vector<int> *seen;
            explicit logging_seen(std::vector<int> *s) : seen(s) {}
            // Notes the logging flag as it stands at the moment of an event, which gives a view
            // from inside clear.
            void execute(entity_event_type, ENTITY *) override { seen->push_back(logging_opt_on()); }
        };
        std::vector<int> seen;
        p->set_callback(new logging_seen(&seen));
        int error = 0;
        {
            obri_test::poll_injection poll;
            obri_test::checks_left = c.fail_at;
            error = raised([&] { p->clear(); });
        }
        EXPECT_EQ(error != 0, c.error != 0);
        EXPECT_NE(logging_opt_on(), 0);
        if (c.error) {
            // The failed deletion stops clear before the name or the table entry is dropped, so
            // the part still holds q when it is deleted below.
            EXPECT_STREQ(p->part_name(), "p");
            EXPECT_EQ(p->lookup(1), q);
        } else {
            // One event, for q, heard with logging off.
            EXPECT_EQ(seen, std::vector<int>{0});
            EXPECT_EQ(p->part_name(), nullptr);
            EXPECT_EQ(p->count(), 0);
        }
        delete p;
    }
}

// The destructor leaves the registry: a handle of a deleted part resolves to null.
TEST_F(Parts, DeletedPartsHandlesResolveToNull) {
    part->add(b.body);
    ID_ATTRIB *id = find_ID_ATTRIB(b.body);
    // Taken by value, since the part cannot be asked once it is deleted.
    part_handle const h = part->handle();
    EXPECT_EQ(id->get_part(), part);
    delete part;
    part = nullptr;
    EXPECT_EQ(h.Part(), nullptr);
    EXPECT_EQ(count_parts(), 1);
    b.body = nullptr;  // deleted with its part
}

}  // namespace
