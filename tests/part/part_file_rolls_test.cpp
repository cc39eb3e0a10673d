// Part files loaded with their history: what the records beside the history use, the part's
// members through rolls of its stream, and the records the part's deletion frees.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/partbook.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"

namespace {

using namespace part_test;

// A file of the tests' data, whole.
std::string data_file(char const *name) {
    std::string const path = std::string(PART_DATA_DIR) + "/" + name;
    std::string bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    EXPECT_NE(fp, nullptr) << path;
    if (fp == nullptr)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0)
        bytes.append(buffer, n);
    fclose(fp);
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
// too: the vertex is in the model and uses the point, so that deleting the part (or a failed
// load) loses the vertex's use before the point goes, each freed once.
TEST_F(PartFileRolls, AVertexRestoredBesideTheHistoryUsesItsPoint) {
    std::string const text = data_file("part-history-point-use-uncounted.txt");
    int const in_use = check_free_lists();
    {
        auto *p = new HASHTABLE_PART;
        ENTITY_LIST list;
        outcome const loaded = load(p, text, list);
        ASSERT_TRUE(loaded.ok()) << find_err_ident(loaded.error_number());
        EXPECT_EQ(p->count(), 6);
        ENTITY_LIST members;
        p->get_entities(members, nullptr);
        VERTEX *vertex = nullptr;
        for (int i = 0; i < members.count(); ++i)
            if (is_VERTEX(members[i]))
                vertex = static_cast<VERTEX *>(members[i]);
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(vertex->geometry(), nullptr);
        EXPECT_EQ(vertex->geometry()->use_count(), 1);
        delete p;
    }
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived the part";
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

}  // namespace
