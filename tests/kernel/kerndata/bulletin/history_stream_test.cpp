/*
 * Drives the default history stream through operations, noted states and rolls, and checks the
 * links, the entity contents and the number of live objects afterwards. An operation records its
 * changes in a bulletin board, note_state turns the boards gathered so far into a delta state, and
 * change_state rolls that state back or forward. The tests compare in_use counts before and after
 * pruning or deleting history, which shows whether entities held by history were freed. Deleting
 * all delta states also removes the default stream, so a test that goes on afterwards has to fetch
 * it again.
 */
#include "kernel/kerndata/bulletin/history_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/data/data_errmod.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"

namespace {

using namespace entity_test;

class Streams : public ModellerTest {
protected:
    // Points at the default stream as it was at set-up. It dangles once delete_all_delta_states
    // has run, which is why several tests assign it again before going on.
    HISTORY_STREAM *s = nullptr;
    void SetUp() override {
        ModellerTest::SetUp();
        s = get_default_stream();
    }
    // One operation and the delta state noted after it.
    template <class F>
    DELTA_STATE *step(F work) {
        // Noting straight after the operation gives each step a delta state of its own. Two
        // operations without a note between them would share one, and change_state refuses to roll
        // while an operation is still unnoted.
        operation(work);
        return note_state();
    }
};

// The links of one delta state, to compare before and after.
struct links {
    // The defaulted comparison checks the pointers by identity, so equal links mean the very same
    // neighbouring states and not merely states with equal ids.
    DELTA_STATE *prev, *next, *partner;
    int from, to, backward;
    bool operator==(links const &) const = default;
};
links links_of(DELTA_STATE const *d) {
    return {d->prev(), d->next(), d->partner(), d->from(), d->to(), d->backward()};
}

// State numbers start at 2, the id of the root, so the first noted state gets 3 and the second 4.
// The root has nothing before it and refuses to roll.
TEST_F(Streams, ANewStreamStartsAtItsRoot) {
    EXPECT_EQ(s->get_current_state(), 2);
    EXPECT_EQ(s->get_next_state(), 2);
    DELTA_STATE *root = s->get_root_ds();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->id(), 2);
    EXPECT_EQ(s->get_active_ds(), root);
    // The current delta state is the one collecting boards for the next note, so it is null until
    // an operation runs. The active one is the last state noted or rolled to, here the root.
    EXPECT_EQ(s->get_current_ds(), nullptr);
    EXPECT_FALSE(s->can_roll_back());
    EXPECT_FALSE(s->can_roll_forward());
    EXPECT_EQ(trapped([&] { root->roll(); }), WRONG_STATE);
}

TEST_F(Streams, RollBackAndForwardRestoresTheLinks) {
    TEST_ENT *e = nullptr;
    DELTA_STATE *root = s->get_root_ds();
    DELTA_STATE *d1 = step([&] { e = new TEST_ENT(1); });
    DELTA_STATE *d2 = step([&] { e->set_value(2); });
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(d2->id(), 4);
    EXPECT_EQ(d2->from(), 4);
    // A state leads from the number the stream has now to the one it has after the roll: d2 takes
    // it from 4 back to 3, the id of d1.
    EXPECT_EQ(d2->to(), 3);
    EXPECT_EQ(d2->next(), d1);
    EXPECT_EQ(d1->prev(), d2);
    EXPECT_TRUE(s->can_roll_back());
    // Taken while both states are in place, so that the end of the test can show that two rolls
    // back and two forward restore each link exactly.
    links const before1 = links_of(d1), before2 = links_of(d2);

    // Rolling back the active state makes its predecessor active. d2 stays in the stream as a
    // state to roll forward, reached through the partner ring of d1 and not through a prev link.
    change_state(d2);
    EXPECT_EQ(e->value(), 1);
    EXPECT_EQ(s->get_current_state(), 3);
    EXPECT_EQ(s->get_active_ds(), d1);
    EXPECT_EQ(d1->partner(), d2);  // the rolled-back state joins the ring of its predecessor
    EXPECT_EQ(d2->partner(), d1);
    EXPECT_EQ(d2->prev(), nullptr);
    EXPECT_EQ(d2->backward(), 0);
    EXPECT_TRUE(s->can_roll_forward());

    change_state(d1);
    EXPECT_EQ(s->get_active_ds(), root);
    EXPECT_EQ(d1->next(), d2);  // d2 follows d1 when it comes back
    EXPECT_EQ(d2->prev(), d1);
    // d2 now leads from state 3 to 4, but the stream stands at 2, so d1 has to be rolled forward
    // before it.
    EXPECT_EQ(trapped([&] { change_state(d2); }), WRONG_STATE);

    change_state(d1);
    change_state(d2);
    EXPECT_EQ(e->value(), 2);
    EXPECT_EQ(s->get_current_state(), 4);
    EXPECT_EQ(links_of(d1), before1);
    EXPECT_EQ(links_of(d2), before2);
    EXPECT_EQ(s->get_active_ds(), d2);
}

// With d1 and d2 noted and d2 rolled back, a new operation gives d3 beside d2. The option decides
// whether d2 is dropped at that point or kept as a second branch from d1.
TEST_F(Streams, ANewOperationAfterRollingBackLeavesABranch) {
    for (int delete_forward : {0, 1}) {
        option_scope forward("delete_forward_states", delete_forward);
        // Fetched in each pass because the first pass ends by deleting the history, after which
        // the member set at start-up no longer points to a live stream.
        HISTORY_STREAM *hs = get_default_stream();
        TEST_ENT *e = nullptr;
        DELTA_STATE *d1 = step([&] { e = new TEST_ENT(1); });
        DELTA_STATE *d2 = step([&] { e->set_value(2); });
        // Counts the entity and the copy that d2 holds of its old contents, two objects on top of
        // whatever existed before.
        int const copies = in_use("tent");
        change_state(d2);
        DELTA_STATE *d3 = step([&] { e->set_value(3); });
        EXPECT_EQ(hs->get_active_ds(), d3);
        EXPECT_EQ(d3->next(), d1);
        if (delete_forward) {
            EXPECT_FALSE(hs->in_stream(d2));
            EXPECT_EQ(d3->partner(), d3);
            // d2's copy went with it; d3 made one.
            EXPECT_EQ(in_use("tent"), copies);
        } else {
            EXPECT_TRUE(hs->in_stream(d2));
            EXPECT_EQ(d2->prev(), d3);  // cannot be rolled until d3 is rolled back
            EXPECT_EQ(trapped([&] { change_state(d2); }), WRONG_STATE);
            // Changing branches goes through the common state: d3 is undone to reach d1, and from
            // there d2 can be applied, bringing the value to 2.
            change_state(d3);
            change_state(d2);
            EXPECT_EQ(e->value(), 2);
        }
        delete_all_delta_states();
    }
}

// The five steps get ids 3 to 7. Keeping one state before the active one leaves 7 and 6, and the
// steps 3, 4 and 5 are folded into a new root that stands for the model as it was after them.
TEST_F(Streams, PruneKeepsTheRecentStatesOverAFreshRoot) {
    std::vector<TEST_ENT *> e(3);
    step([&] { e[0] = new TEST_ENT(1); });
    step([&] { e[1] = new TEST_ENT(2); });
    step([&] { e[1]->lose(); });  // created and lost in the dropped part: no record
    DELTA_STATE *before = step([&] { e[2] = new TEST_ENT(3); });
    DELTA_STATE *active = step([&] { e[0]->set_value(10); });
    DELTA_STATE *old_root = s->get_root_ds();
    s->prune_previous(1);
    EXPECT_EQ(s->get_active_ds(), active);
    EXPECT_EQ(active->next(), before);
    DELTA_STATE *root = s->get_root_ds();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, old_root);
    EXPECT_EQ(before->next(), root);
    EXPECT_EQ(root->next(), nullptr);
    EXPECT_EQ(root->history_stream(), s);
    EXPECT_EQ(active->history_stream(), s);
    // The fresh root records the one survivor of the dropped part, as a creation.
    ENTITY_LIST created;
    // Type 0 asks for created entities. The entity made in step 4 and lost in step 5 cancels out,
    // which leaves the one from step 3.
    root->find_entities(0, created);
    EXPECT_EQ(created.iteration_count(), 1);
    EXPECT_EQ(created.lookup(e[0]), 0);
    EXPECT_FALSE(s->can_roll_forward());
    change_state(active);
    EXPECT_EQ(e[0]->value(), 1);
    // After both kept states are rolled back the fresh root is active, and like the first root it
    // cannot be rolled.
    change_state(before);
    EXPECT_FALSE(s->can_roll_back());
    EXPECT_EQ(trapped([&] { root->roll(); }), WRONG_STATE);
}

// Rolling back a creation does not free the entity, since rolling forward needs the same object
// again. It goes when the state that holds it is pruned.
TEST_F(Streams, PruningTheFutureFreesWhatOnlyItHeld) {
    int const before = in_use("tent");
    TEST_ENT *kept = nullptr;
    DELTA_STATE *d1 = step([&] { kept = new TEST_ENT(1); });
    DELTA_STATE *d2 = step([] { new TEST_ENT(2); });
    DELTA_STATE *d3 = step([] { new TEST_ENT(3); });
    change_state(d3);
    change_state(d2);
    EXPECT_EQ(in_use("tent"), before + 3);  // rolled back, still held for rolling forward
    EXPECT_TRUE(s->can_roll_forward());
    s->prune_following();
    EXPECT_FALSE(s->can_roll_forward());
    EXPECT_EQ(in_use("tent"), before + 1);
    EXPECT_EQ(s->get_active_ds(), d1);
    // A partner ring with a single member points to itself, so this shows that d2 has left the
    // ring of d1.
    EXPECT_EQ(d1->partner(), d1);
    EXPECT_EQ(kept->value(), 1);
}

// Five states are noted with a limit of 2. What remains is the active state with value 4, the two
// before it with values 3 and 2, and a root that has absorbed the creation and the change to 1.
TEST_F(Streams, AMaximumOfStatesPrunesAsStatesAreNoted) {
    s->set_max_states_to_keep(2);
    TEST_ENT *e = nullptr;
    step([&] { e = new TEST_ENT(0); });
    for (int i = 1; i <= 4; ++i)
        step([&] { e->set_value(i); });
    // Counting from the active state, two more steps back are kept, over a fresh root.
    int states = 0;
    for (DELTA_STATE *d = s->get_active_ds(); d; d = d->next())
        ++states;
    EXPECT_EQ(states, 4);
    // The active state is read again in each pass because each roll moves it one step back: the
    // value goes from 4 to 3, 2 and then 1, where the root stops further rolling.
    for (int i = 0; i < 3; ++i)
        change_state(s->get_active_ds());
    EXPECT_EQ(e->value(), 1);
    EXPECT_FALSE(s->can_roll_back());
    s->set_max_states_to_keep(0);
}

// Type 0 finds what was created, 2 what was deleted, and 4 what was created and not deleted later.
// The first entity, made and then lost, is therefore in the first two lists but not in the third,
// and type 9 finds nothing.
TEST_F(Streams, StreamFindEntitiesCreatedAndNeverDeleted) {
    std::vector<TEST_ENT *> e(3);
    step([&] {
        e[0] = new TEST_ENT(1);
        e[1] = new TEST_ENT(2);
    });
    step([&] { e[2] = new TEST_ENT(3); });
    step([&] { e[0]->lose(); });
    struct {
        int type;
        std::vector<TEST_ENT *> found;
    } const cases[] = {
        {0, {e[0], e[1], e[2]}},
        {2, {e[0]}},
        {4, {e[1], e[2]}},
        {9, {}},
    };
    for (auto const &c : cases) {
        ENTITY_LIST list;
        s->find_entities(c.type, list);
        // The exact count together with the lookups below shows that the list holds the expected
        // entities and no others.
        EXPECT_EQ(list.iteration_count(), (int)c.found.size()) << c.type;
        for (TEST_ENT *x : c.found)
            EXPECT_GE(list.lookup(x), 0) << c.type;
    }
}

TEST_F(Streams, ChangeStateErrors) {
    TEST_ENT *e = nullptr;
    DELTA_STATE *d1 = step([&] { e = new TEST_ENT(1); });
    // A second stream has a root of its own, which change_state rejects because it rolls within
    // the default stream.
    HISTORY_STREAM *other = new HISTORY_STREAM;
    EXPECT_EQ(trapped([&] { change_state(other->get_root_ds()); }), STATE_NOT_IN_STREAM);
    delete other;
    // Left unnoted on purpose: its board belongs to no noted state, so rolling d1 underneath it is
    // refused and the value stays 2.
    operation([&] { e->set_value(2); });
    EXPECT_EQ(trapped([&] { change_state(d1); }), UNNOTED_STATE);
    EXPECT_EQ(e->value(), 2);
    EXPECT_EQ(change_state(nullptr), 1);
}

TEST_F(Streams, SetDeltaStateRefusesABackwardRange) {
    int current, next;
    DELTA_STATE *ds;
    s->get_delta_state(current, next, ds);
    // The next state may not lie below the current one. The call returns 0 and leaves the stream's
    // numbers and delta state as they were, which the second reading confirms.
    EXPECT_EQ(s->set_delta_state(5, 4, nullptr), 0);
    int c2, n2;
    DELTA_STATE *d2;
    s->get_delta_state(c2, n2, d2);
    EXPECT_EQ(c2, current);
    EXPECT_EQ(n2, next);
    EXPECT_EQ(d2, ds);
    EXPECT_EQ(s->state_linking(), 1);
    // The current state may not go past the next one either.
    EXPECT_EQ(s->set_current_state(next + 1, nullptr), 0);
}

TEST_F(Streams, NoteStateWithLoggingOffKeepsNothing) {
    option_scope logging("logging", 0);
    TEST_ENT *e = nullptr;
    operation([&] { e = new TEST_ENT(1); });
    EXPECT_EQ(note_state(), nullptr);
    EXPECT_EQ(s->get_current_ds(), nullptr);
    EXPECT_EQ(s->get_active_ds(), s->get_root_ds());
    // The entity is lost outside any operation, with no board open to take a record, so recording
    // is switched off around it.
    logging_off_scope quiet;
    e->lose();
}

TEST_F(Streams, DeletingAllHistoryFreesWhatOnlyHistoryHeld) {
    std::vector<TEST_ENT *> e(3);
    DELTA_STATE *d1 = step([&] {
        e[0] = new TEST_ENT(1);
        e[1] = new TEST_SUB(2);
    });
    step([&] {
        e[0]->set_value(5);
        e[1]->lose();
        e[2] = new TEST_ENT(3, e[0]);
    });
    DELTA_STATE *d3 = step([&] { e[2]->set_value(4); });
    // Leaves one state rolled back, so that deletion has to reach states off the active chain as
    // well as those on it.
    change_state(d3);  // a rolled-back state too
    (void)d1;
    EXPECT_GT(in_use("tent"), 0);
    delete_all_delta_states();
    char const *lists[] = {"tent", "tsub", "BULLETIN", "BULLETIN_BOARD", "DELTA_STATE", "HISTORY_STREAM"};
    for (char const *name : lists)
        EXPECT_EQ(in_use(name), 0) << name;
    // The stream itself is gone too, so the member s must not be used from here on. This lookup
    // reports null and does not make a new stream.
    EXPECT_EQ(find_default_stream(), nullptr);
    EXPECT_EQ(logging_opt_on(), 1);
}

// Geometry made in history that no owner uses any more goes with the history; geometry that
// an owner made outside history still uses stays, with its count.
TEST_F(Streams, DeletingAllHistoryLosesGeometryNothingUses) {
    // Receives the geometry from the first step, so that the later step and the checks can reach
    // the same objects.
    struct made {
        APOINT *point = nullptr;
        STRAIGHT *line = nullptr;
    };
    auto point = [](made &m) { m.point = new APOINT(1, 2, 3); };
    auto line = [](made &m) { m.line = new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)); };
    auto both = [&](made &m) {
        point(m);
        line(m);
    };
    struct row {
        char const *what;
        std::function<void(made &)> first, later;
        bool used_outside;
    } const rows[] = {
        {"a point no one ever uses", point, nullptr, false},
        {"a straight no one ever uses", line, nullptr, false},
        {"a point changed in a later state", point, [](made &m) { m.point->set_coords(position(4, 5, 6)); }, false},
        {"a point whose vertex was made and lost in history", point,
         [](made &m) { (new VERTEX(m.point))->lose(); }, false},
        {"a point and a straight that an edge made outside history uses", both, nullptr, true},
    };
    int const points = in_use("point"), straights = in_use("straight");
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        made m;
        step([&] { r.first(m); });
        if (r.later)
            step([&] { r.later(m); });
        EDGE *outside = nullptr;
        VERTEX *ends = nullptr;
        if (r.used_outside) {
            // Made unrecorded, the vertex and the edge are not part of the history and outlive its
            // deletion. Their use of the point and the straight is what keeps those two.
            logging_off_scope unrecorded;
            ends = new VERTEX(m.point);
            outside = new EDGE(ends, ends, m.line, 0);
        }
        delete_all_delta_states();
        s = get_default_stream();
        EXPECT_EQ(in_use("point"), points + (r.used_outside ? 1 : 0));
        EXPECT_EQ(in_use("straight"), straights + (r.used_outside ? 1 : 0));
        if (outside) {
            EXPECT_EQ(m.point->use_count(), 1);
            EXPECT_EQ(m.line->use_count(), 1);
            logging_off_scope unrecorded;
            // Losing the edge and then its vertex removes the last use of the straight and of the
            // point. With recording off nothing holds them for a rollback, so both counts drop at
            // once.
            outside->lose();
            ends->lose();
            EXPECT_EQ(in_use("point"), points);
            EXPECT_EQ(in_use("straight"), straights);
        }
    }
}

// An attribute made in history goes with it when it has no owner, and stays with an owner
// that outlives the history.
TEST_F(Streams, DeletingAllHistoryLosesAnAttributeWithoutOwner) {
    int const attribs = in_use("attrib");
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "on an owner made outside history" : "without an owner");
        VERTEX *owner = nullptr;
        if (owned) {
            logging_off_scope unrecorded;
            // Created with recording off, so that deleting the history takes away the attribute's
            // creation record but not the owner.
            owner = new VERTEX();
        }
        ATTRIB *a = nullptr;
        step([&] { a = new ATTRIB(owner); });
        delete_all_delta_states();
        s = get_default_stream();
        EXPECT_EQ(in_use("attrib"), attribs + (owned ? 1 : 0));
        if (owner) {
            EXPECT_EQ(owner->attrib(), a);
            logging_off_scope unrecorded;
            // The attribute goes with its owner, which brings the count back to where it began.
            owner->lose();
            EXPECT_EQ(in_use("attrib"), attribs);
        }
    }
}

// Mesh nodes and elements made in history that no one lost go with the history.
TEST_F(Streams, DeletingAllHistoryLosesMeshNodesAndElements) {
    // The counts are taken first and compared as differences, so the test does not depend on what
    // else is alive.
    int const nodes = in_use("p1"), elements = in_use("2d");
    step([&] {
        new P1NODE(position(1, 0, 0), 0.5);
        new ELEM2D;
    });
    step([&] { new P1NODE(position(2, 0, 0), 1.5); });
    EXPECT_EQ(in_use("p1"), nodes + 2);
    delete_all_delta_states();
    s = get_default_stream();
    EXPECT_EQ(in_use("p1"), nodes);
    EXPECT_EQ(in_use("2d"), elements);
}

// An entity lost in an earlier operation stays lost: reached again (through a stale pointer,
// a reference kept in unknown data, an attribute that went with its owner) it is never lost or
// changed a second time, and the history frees it once.
TEST_F(Streams, AnEntityLostInAnEarlierOperationStaysLost) {
    struct row {
        char const *what;
        // A plain function pointer, so the row lambdas cannot capture and receive both entities as
        // arguments. The error is the code trapped from the second attempt, with 0 where
        // del_entity passes over an entity already lost.
        int (*again)(TEST_ENT *e, ATTRIB *a);
        int error;
    } const rows[] = {
        {"its attribute deleted after it", [](TEST_ENT *, ATTRIB *a) { return trapped([&] { del_entity(a); }); }, 0},
        {"deleted again", [](TEST_ENT *e, ATTRIB *) { return trapped([&] { del_entity(e); }); }, 0},
        // The lost record holds its contents from before the loss, attribute included: that
        // unhooks first, and the lost owner refuses the change.
        {"lost again", [](TEST_ENT *e, ATTRIB *) { return trapped([&] { e->lose(); }); }, CHANGE_LOST_ENT},
        {"changed", [](TEST_ENT *e, ATTRIB *) { return trapped([&] { e->set_value(5); }); }, CHANGE_LOST_ENT},
        {"its attribute lost again", [](TEST_ENT *, ATTRIB *a) { return trapped([&] { a->lose(); }); }, CHANGE_LOST_ENT},
        {"a lost entity without attribute lost again",
         [](TEST_ENT *e, ATTRIB *) {
             // The first entity is lost but its record is still readable, so its link still leads
             // to the second one. That one has no attribute to unhook, so the loss itself is
             // refused, with ALREADY_LOST in place of CHANGE_LOST_ENT.
             TEST_ENT *other = static_cast<TEST_ENT *>(e->first());
             return trapped([&] { other->lose(); });
         },
         ALREADY_LOST},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.what);
        int const tents = in_use("tent");
        TEST_ENT *e = nullptr;
        ATTRIB *a = nullptr;
        step([&] {
            e = new TEST_ENT(1, new TEST_ENT(2));
            a = new ATTRIB_SYS(e);
        });
        // The entity it names goes with it.
        step([&] { del_entity(e); });
        int error = 0;
        // The error is trapped inside the operation, so the board closes normally and can be
        // inspected: a refused change must leave no bulletin in it.
        BULLETIN_BOARD *bb = operation([&] { error = r.again(e, a); });
        EXPECT_EQ(error, r.error) << find_err_ident(error);
        EXPECT_EQ(bulletin_count(bb), 0);
        note_state();
        delete_all_delta_states();
        s = get_default_stream();
        // Equal counts show that both entities were freed with the history, in spite of the second
        // attempt.
        EXPECT_EQ(in_use("tent"), tents);
    }
}

// Rolled back, a deletion gives the entity back to the model: its next change is recorded.
// Rolled back, a creation makes it lost again.
TEST_F(Streams, RollingMarksWhatIsLostAndWhatIsBack) {
    TEST_ENT *e = nullptr;
    DELTA_STATE *made = step([&] { e = new TEST_ENT(1); });
    DELTA_STATE *gone = step([&] { e->lose(); });
    change_state(gone);
    DELTA_STATE *changed = step([&] { e->set_value(7); });
    EXPECT_EQ(e->value(), 7);
    change_state(changed);
    EXPECT_EQ(e->value(), 1);
    change_state(made);
    EXPECT_EQ(trapped([&] { operation([&] { e->set_value(3); }, 0); }), CHANGE_LOST_ENT);
    delete_all_delta_states();
    s = get_default_stream();
}

TEST_F(Streams, ClearCurrentDeltaStateKeepsTheChangesUnrecorded) {
    TEST_ENT *e = nullptr;
    step([&] { e = new TEST_ENT(1); });
    operation([&] { e->set_value(2); });
    // Two objects stand behind this count, the entity and the copy with its old value 1, which the
    // unnoted operation made.
    int const before = in_use("tent");
    clear_current_ds();
    EXPECT_EQ(s->get_current_ds(), nullptr);
    EXPECT_EQ(e->value(), 2);
    EXPECT_EQ(e->rollback(), nullptr);
    EXPECT_EQ(in_use("tent"), before - 1);  // the copy went, the entity stayed
}

TEST_F(Streams, NamedStates) {
    DELTA_STATE *d = step([] { new TEST_ENT(1); });
    // A state without a name matches no pattern, not even a lone star.
    EXPECT_FALSE(d->is_named("*"));
    d->set_name("before the cut");
    EXPECT_STREQ(d->get_name(), "before the cut");
    EXPECT_TRUE(d->is_named("before*"));
    EXPECT_FALSE(d->is_named("after*"));
}

TEST_F(Streams, DumpsNameEveryState) {
    step([] { new TEST_ENT(1); });
    captured_file out;
    {
        debug_file_scope to_out(out.fp());
        s->dump(2);
        // Takes the file as an argument, while the stream dump above writes to the debug file set
        // by the scope. Both end up in the same capture.
        debug_delta_state(s->get_active_ds(), out.fp());
    }
    std::string const text = out.text();
    // The single noted state has id 3 and sits directly on the root with id 2, which fixes the
    // numbers expected in the text.
    EXPECT_NE(text.find("\nactive_ds = 3"), std::string::npos) << text;
    EXPECT_NE(text.find("\nroot_ds = 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\nlink_states = TRUE"), std::string::npos) << text;
    EXPECT_NE(text.find("Bulletin board: (succeeded)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(": this 3 backward 1\n"), std::string::npos) << text;
}

}  // namespace
