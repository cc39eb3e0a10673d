// Part files loaded with their history: what the records beside the history use, the part's
// members through rolls of its stream, and the records the part's deletion frees.

#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/attrib/attrib_kw.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/partbook.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"

namespace {

using namespace part_test;

// A file of the tests' data, whole.
std::string data_file(char const *name) {
    std::string const path = std::string(PART_DATA_DIR) + "/" + name;
    std::string bytes = obri_test::path_bytes(path);
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

class PartFileRolls : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        reset_history_mode_for_test();
    }
    void TearDown() override {
        reset_history_mode_for_test();
        PartTest::TearDown();
    }
    // The text loaded with its history, as the part manager's call does.
    static outcome load(PART *p, std::string const &text, ENTITY_LIST &list) {
        captured_file in;
        fwrite(text.data(), 1, text.size(), in.fp());
        rewind(in.fp());
        return api_pm_load_part(in.fp(), 1, p, 1, list);
    }
    // The body and its transform saved outside any part with the default stream's history;
    // empty when the save fails.
    static std::string saved_with_its_transform(BODY *body) {
        ENTITY_LIST tops;
        tops.add(body);
        tops.add(body->transform());
        HISTORY_STREAM_LIST streams;
        streams.add(get_default_stream());
        DELTA_STATE_LIST states;
        captured_file out;
        outcome const r = api_save_entity_list_with_history(out.fp(), 1, tops, streams, states);
        EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
        return r.ok() ? out.text() : std::string();
    }
    // A block made in a part with a stream of its own, then moved, each in a state of its own;
    // the part saved with its history.
    static std::string saved_inside_a_part() {
        auto *p = new HASHTABLE_PART;
        p->attach_history_stream();
        start_delta_state();
        obri_test::block_body b;
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
        p->add(b.body);
        note_delta_state(outcome(0));
        start_delta_state();
        EXPECT_TRUE(api_apply_transf(b.body, translate_transf(vector(1, 0, 0))).ok());
        note_delta_state(outcome(0));
        captured_file out;
        EXPECT_TRUE(p->save(out.fp(), 1, 1).ok());
        delete p;
        delete_all_delta_states();
        return out.text();
    }
};

// A vertex restored after the history section, made in the history, on a point restored there
// too that no state makes: rolled back, the vertex would leave the point in the model with
// nothing naming it (and once the states there are deleted, nothing would lose it), so the load
// is refused and loses what it restored.
TEST_F(PartFileRolls, AVertexRestoredBesideTheHistoryUsesItsPoint) {
    std::string const text = data_file("part-history-point-use-uncounted.txt");
    int const in_use = check_free_lists();
    for (bool delete_states : {false, true}) {
        SCOPED_TRACE(delete_states ? "the states deleted two back" : "the part deleted two back");
        {
            auto *p = new HASHTABLE_PART;
            ENTITY_LIST list;
            outcome const loaded = load(p, text, list);
            EXPECT_EQ(find_err_ident(loaded.error_number()), std::string("HM_RESTORE_ERROR"));
            if (loaded.ok()) {
                int done = 0;
                EXPECT_TRUE(api_pm_roll_n_states(-2, p->history_stream(), done).ok());
                if (delete_states) {
                    EXPECT_TRUE(api_pm_delete_all_states(p->history_stream()).ok());
                }
            } else {
                EXPECT_EQ(list.iteration_count(), 0);
                EXPECT_EQ(p->count(), 0);
            }
            delete p;
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived it";
    }
    // The same save followed by a damaged one: the load fails once the first is restored, and
    // loses what it restored.
    {
        auto *p = new HASHTABLE_PART;
        ENTITY_LIST list;
        std::string const damaged = text + "\n" + text.substr(0, text.size() / 2);
        EXPECT_FALSE(load(p, damaged, list).ok());
        EXPECT_EQ(list.iteration_count(), 0);
        EXPECT_EQ(p->count(), 0);
        delete p;
    }
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), in_use) << "records of the failed load outlived it";
}

// A free transform made with a block in one operation and saved with the block's history: the
// part takes it as it takes the other records that nothing holds, and its deletion frees it.
TEST_F(PartFileRolls, AFreeTransformJoinsThePart) {
    int const in_use = check_free_lists();
    {
        auto *p = new HASHTABLE_PART;
        ENTITY_LIST list;
        outcome const loaded = load(p, data_file("part-history-free-transform.txt"), list);
        ASSERT_TRUE(loaded.ok()) << find_err_ident(loaded.error_number());
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(p->count(), 2);
        ENTITY_LIST members;
        p->get_entities(members, nullptr);
        int transforms = 0;
        for (int i = 0; i < members.count(); ++i)
            transforms += is_TRANSFORM(members[i]);
        EXPECT_EQ(transforms, 1);
        delete p;
    }
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived the part";
}

// Saves made outside a part and inside one, loaded with their history: rolled back one state,
// forward again, back to the start and forward by as many states, the part holds at each state
// the members it held there when it was first reached; deleted after any of these rolls, it
// leaves nothing.
TEST_F(PartFileRolls, RollsKeepThePartsMembers) {
    struct roll_case {
        char const *what;
        std::string text;
        int loaded, one_back, at_start;
    };
    std::vector<roll_case> const cases = {
        {"outside, a mesh", data_file("part-history-saved-outside-rolled.txt"), 6, 6, 0},
        {"outside, a block and a free transform", data_file("part-history-free-transform.txt"), 2, 0, 0},
        {"outside, a body with a transform, an attribute added to the body",
         data_file("part-history-body-rolled-out-transform-kept.txt"), 2, 2, 0},
        {"inside, a block made and moved", saved_inside_a_part(), 1, 1, 0},
    };
    int const far_back = -1000;
    for (roll_case const &c : cases) {
        for (size_t rolls = 0; rolls <= 4; ++rolls) {
            SCOPED_TRACE(testing::Message() << c.what << ", deleted after " << rolls << " rolls");
            int const in_use = check_free_lists();
            {
                auto *p = new HASHTABLE_PART;
                ENTITY_LIST list;
                outcome const loaded = load(p, c.text, list);
                ASSERT_TRUE(loaded.ok()) << find_err_ident(loaded.error_number());
                ASSERT_NE(p->history_stream(), nullptr);
                EXPECT_EQ(p->count(), c.loaded);
                int done = 0;
                auto roll = [&](int n) {
                    EXPECT_TRUE(api_pm_roll_n_states(n, p->history_stream(), done).ok());
                    return done;
                };
                if (rolls >= 1) {
                    EXPECT_EQ(roll(-1), -1);
                    EXPECT_EQ(p->count(), c.one_back) << "one state back";
                }
                if (rolls >= 2) {
                    EXPECT_EQ(roll(1), 1);
                    EXPECT_EQ(p->count(), c.loaded) << "forward again";
                }
                int back = 0;
                if (rolls >= 3) {
                    back = roll(far_back);
                    EXPECT_LT(back, 0);
                    EXPECT_EQ(p->count(), c.at_start) << "at the start";
                }
                if (rolls >= 4) {
                    EXPECT_EQ(roll(-back), -back);
                    EXPECT_EQ(p->count(), c.loaded) << "forward by as many states";
                }
                delete p;
            }
            delete_all_delta_states();
            EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived the part";
        }
    }
}

// The attributes other than identifiers in an entity's list, or -1 when the list is not linked
// both ways to its owner or does not start with the entity's one identifier of the part.
int attributes_beside_its_number(ENTITY const *e, PART *part) {
    int others = 0, ids = 0;
    ATTRIB const *before = nullptr;
    for (ATTRIB const *a = e->attrib(); a != nullptr; before = a, a = a->next()) {
        if (a->previous() != before || a->entity() != e)
            return -1;
        if (is_ID_ATTRIB(a))
            ids += a == e->attrib() && static_cast<ID_ATTRIB const *>(a)->get_part() == part;
        else
            ++others;
    }
    return ids == 1 ? others : -1;
}

// Saves made outside a part (the default stream's history) of a body with a transform made in
// one state, whose attribute lists then change state by state; loaded with that history, rolled
// back one state at a time to the start and forward again, then back at once and forward by as
// many: at each state the part holds the body and its transform when they are in the model and
// nothing when not, each list led by its identifier, linked both ways and holding the
// attributes it held there; deleted after the rolls, the part leaves nothing.
TEST_F(PartFileRolls, AttributeListsChangedBetweenStatesRollWithTheirOwners) {
    using change = std::function<void(BODY *)>;
    auto const add_to_body = [](BODY *b) { new ATTRIB_KW(b); };
    auto const add_to_transform = [](BODY *b) { new ATTRIB_KW(b->transform()); };
    auto const lose_first_of_body = [](BODY *b) { b->attrib()->lose(); };
    auto const lose_last_of_body = [](BODY *b) {
        ATTRIB *a = b->attrib();
        while (a->next() != nullptr)
            a = a->next();
        a->lose();
    };
    struct change_case {
        char const *what;
        std::vector<change> changes;  // one state each, after the state that made the body
    };
    std::vector<change_case> const cases = {
        {"one added to the body", {add_to_body}},
        {"two added to the body, one a state", {add_to_body, add_to_body}},
        {"added to the body and to its transform", {add_to_body, add_to_transform, add_to_body}},
        {"two added, the first then lost", {add_to_body, add_to_body, lose_first_of_body}},
        {"two added, the older then lost", {add_to_body, add_to_body, lose_last_of_body}},
        {"added, lost, added again", {add_to_body, lose_first_of_body, add_to_body}},
    };
    for (change_case const &c : cases) {
        SCOPED_TRACE(c.what);
        // The save, with what each state's lists held; state 0 is before the body.
        std::vector<std::pair<int, int>> held = {{0, 0}};
        std::string text;
        delete_all_delta_states();
        {
            BODY *body = nullptr;
            start_delta_state();
            operation([&] {
                body = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)).body;
                EXPECT_TRUE(api_apply_transf(body, translate_transf(vector(1, 0, 0))).ok());
            });
            note_delta_state(outcome(0));
            ASSERT_NE(body->transform(), nullptr);
            auto const count = [](ENTITY const *e) {
                int n = 0;
                for (ATTRIB const *a = e->attrib(); a != nullptr; a = a->next())
                    ++n;
                return n;
            };
            held.push_back({count(body), count(body->transform())});
            for (change const &f : c.changes) {
                start_delta_state();
                operation([&] { f(body); });
                note_delta_state(outcome(0));
                held.push_back({count(body), count(body->transform())});
            }
            text = saved_with_its_transform(body);
            ASSERT_FALSE(text.empty());
            api_del_entity(body);
        }
        delete_all_delta_states();
        int const last = (int)held.size() - 1;
        int const in_use = check_free_lists();
        {
            auto *p = new HASHTABLE_PART;
            ENTITY_LIST list;
            outcome const loaded = load(p, text, list);
            ASSERT_TRUE(loaded.ok()) << find_err_ident(loaded.error_number());
            ASSERT_EQ(list.count(), 2);
            ENTITY *const body = is_BODY(list[0]) ? list[0] : list[1];
            ENTITY *const transform = static_cast<BODY *>(body)->transform();
            int at = last;
            auto const expect_state = [&](char const *after) {
                SCOPED_TRACE(testing::Message() << after << ", at state " << at);
                if (at == 0) {
                    EXPECT_EQ(p->count(), 0);
                    return;
                }
                EXPECT_EQ(p->count(), 2);
                EXPECT_EQ(get_part(body), p);
                EXPECT_EQ(get_part(transform), p);
                EXPECT_EQ(attributes_beside_its_number(body, p), held[(size_t)at].first);
                EXPECT_EQ(attributes_beside_its_number(transform, p), held[(size_t)at].second);
            };
            expect_state("loaded");
            int done = 0;
            auto const roll = [&](int n) {
                EXPECT_TRUE(api_pm_roll_n_states(n, p->history_stream(), done).ok());
                at += done;
                return done;
            };
            while (at > 0) {
                ASSERT_EQ(roll(-1), -1);
                expect_state("one back");
            }
            EXPECT_EQ(roll(-1), 0) << "past the start";
            while (at < last) {
                ASSERT_EQ(roll(1), 1);
                expect_state("one forward");
            }
            EXPECT_EQ(roll(-1000), -last);
            expect_state("back to the start");
            EXPECT_EQ(roll(last), last);
            expect_state("forward by as many");
            delete p;
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived the part";
    }
}

// A body whose transform joined a part (without a stream of its own) a state before the body
// did: rolled back a state, the body leaves the part and the transform stays; deleting the part
// leaves the transform with the body, which the caller then deletes with it, each freed once.
// Taken out of the part, a body takes its transform along.
TEST_F(PartFileRolls, DeletingAPartLeavesATransformABodyOutsideHolds) {
    for (bool const taken_out : {false, true}) {
        SCOPED_TRACE(taken_out ? "the body taken out" : "the body rolled out");
        delete_all_delta_states();
        int const in_use = check_free_lists();
        BODY *body = nullptr;
        {
            auto *p = new HASHTABLE_PART;
            start_delta_state();
            operation([&] {
                body = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)).body;
                EXPECT_TRUE(api_apply_transf(body, translate_transf(vector(1, 0, 0))).ok());
            });
            ASSERT_NE(body->transform(), nullptr);
            p->add(body->transform());
            note_delta_state(outcome(0));
            start_delta_state();
            p->add(body);
            note_delta_state(outcome(0));
            EXPECT_EQ(p->count(), 2);
            if (taken_out) {
                EXPECT_EQ(p->remove(body), 1);
                EXPECT_EQ(p->count(), 0);
            } else {
                int done = 0;
                EXPECT_TRUE(api_pm_roll_n_states(-1, get_default_stream(), done).ok());
                EXPECT_EQ(done, -1);
                EXPECT_EQ(p->count(), 1);
            }
            EXPECT_EQ(get_part(body), nullptr);
            delete p;
        }
        ASSERT_NE(body->transform(), nullptr);
        EXPECT_EQ(get_part(body->transform()), nullptr);
        EXPECT_TRUE(api_del_entity(body).ok());
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records outlived the part and the body";
    }
}

// A body that joined a part (without a stream of its own) a state after it was made with its
// transform, saved with the transform and that history: loaded with it, the transform is in the
// part only while its body is, whatever state a roll reaches; deleted at any of them, the part
// and the caller's deletion of what is outside it free everything once.
TEST_F(PartFileRolls, ATransformIsInThePartOnlyWithItsBody) {
    std::string text;
    delete_all_delta_states();
    {
        auto *p = new HASHTABLE_PART;
        BODY *body = nullptr;
        start_delta_state();
        operation([&] {
            body = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)).body;
            EXPECT_TRUE(api_apply_transf(body, translate_transf(vector(1, 0, 0))).ok());
        });
        note_delta_state(outcome(0));
        start_delta_state();
        p->add(body);
        note_delta_state(outcome(0));
        text = saved_with_its_transform(body);
        ASSERT_FALSE(text.empty());
        delete p;
    }
    delete_all_delta_states();
    ASSERT_NE(text.find("id_attribute"), std::string::npos) << "the body's number is not saved";
    for (int back = 0; back <= 3; ++back) {
        SCOPED_TRACE(testing::Message() << "rolled back " << back << " states");
        int const in_use = check_free_lists();
        {
            auto *p = new HASHTABLE_PART;
            ENTITY_LIST list;
            outcome const loaded = load(p, text, list);
            ASSERT_TRUE(loaded.ok()) << find_err_ident(loaded.error_number());
            ASSERT_EQ(list.count(), 2);
            ENTITY *const body = is_BODY(list[0]) ? list[0] : list[1];
            ENTITY *const transform = static_cast<BODY *>(body)->transform();
            for (int i = 0; i < back; ++i) {
                int done = 0;
                EXPECT_TRUE(api_pm_roll_n_states(-1, p->history_stream(), done).ok());
                SCOPED_TRACE(testing::Message() << "roll " << i + 1 << " rolled " << done);
                if (get_part(transform) == p) {
                    EXPECT_EQ(get_part(body), p);
                }
            }
            // What is in the model and out of the part is the caller's.
            bool const outside = get_part(body) != p && body->rollback() == nullptr;
            delete p;
            if (outside) {
                EXPECT_TRUE(api_del_entity(body).ok());
            }
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived the part";
    }
}

}  // namespace
