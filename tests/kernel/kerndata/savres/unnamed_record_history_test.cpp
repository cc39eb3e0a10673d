// A restore with history whose model holds a record that nothing in it names: a mesh node made
// in one state that its element drops in the next (an element never loses a node it lets go of,
// since others may share it). The restored active state records the node's loss, so that an
// application that deletes the streams and then everything its list reaches leaves nothing, at
// every version that holds a history; rolled back, the element names the node again and it is
// in the model.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"

namespace {

class UnnamedRecordHistory : public ModellerTest {
protected:
    struct restored {
        ENTITY_LIST list;
        HISTORY_STREAM_LIST streams;
        DELTA_STATE_LIST states;
    };
    static void restore(std::string const &text, restored &r) {
        FILE *fp = tmpfile();
        fwrite(text.data(), 1, text.size(), fp);
        rewind(fp);
        outcome const result = api_restore_entity_list_with_history(fp, 1, r.list, r.streams, r.states);
        fclose(fp);
        ASSERT_TRUE(result.ok()) << find_err_ident(result.error_number());
        ASSERT_EQ(r.streams.count(), 1);
        ASSERT_EQ(r.list.count(), 1);
        ASSERT_TRUE(is_TRI3_ELEM(r.list[0]));
    }
    // The streams deleted, then what the list reaches, one at a time as a caller does: what is
    // deletable, then what nothing holds.
    static void delete_streams_then_list(restored &r) {
        ENTITY_LIST reached;
        for (int i = 0; i < r.list.count(); ++i)
            reached.add(r.list[i]);
        for (int i = 0; i < reached.count(); ++i)
            if (ENTITY *e = reached[i])
                e->restore_scan(reached);
        for (int i = 0; i < r.streams.count(); ++i)
            delete r.streams[i];
        for (bool deletable : {true, false})
            for (int i = 0; i < reached.count(); ++i)
                if (ENTITY *e = reached[i];
                    e != nullptr && !lost(e) && (deletable ? e->deletable() : !e->held_by_others())) {
                    EXPECT_TRUE(api_del_entity(e).ok()) << e->type_name();
                }
    }
    // Lost by an earlier deletion (recorded, so still readable).
    static bool lost(ENTITY const *e) {
        return e->rollback() != nullptr && e->rollback()->type() == DELETE_BULLETIN;
    }
};

std::string saved(int v) {
    return obri_test::path_bytes(std::string(SAVRES_DATA_DIR) + "/tri3-history-node-named-by-none-" +
                                 std::to_string(v) + ".txt");
}

TEST_F(UnnamedRecordHistory, TheStreamsAndTheListTakeEveryRecord) {
    for (int v : {105, 107, 200, 300}) {
        SCOPED_TRACE(testing::Message() << "saved at " << v);
        std::string const text = saved(v);
        ASSERT_FALSE(text.empty());
        delete_all_delta_states();
        int const in_use = check_free_lists();
        {
            restored r;
            restore(text, r);
            delete_streams_then_list(r);
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the restore outlived its list and streams";
    }
}

// Rolled back, the second element names the node again and the node is in the model; rolled
// forward it is lost again. Deleting the streams in the state rolled back to frees nothing the
// model names: the list then reaches the node and deletes it.
TEST_F(UnnamedRecordHistory, RolledBackTheElementNamesTheNodeAgain) {
    for (int v : {105, 300}) {
        for (int forward : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "saved at " << v << (forward ? ", rolled forward" : ", left rolled back"));
            delete_all_delta_states();
            int const in_use = check_free_lists();
            {
                restored r;
                restore(saved(v), r);
                auto *a = static_cast<TRI3_ELEM *>(r.list[0]);
                ASSERT_TRUE(is_TRI3_ELEM(a->index_element(1)));
                auto *b = static_cast<TRI3_ELEM *>(a->index_element(1));
                EXPECT_EQ(b->index_node(1), a->index_node(0));
                EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.streams[0], -1), -1);
                NODE *spare = b->index_node(1);
                ASSERT_TRUE(is_P2NODE(spare));
                EXPECT_NE(spare, a->index_node(0));
                EXPECT_FALSE(lost(spare));
                EXPECT_EQ(spare->coords().x(), 1.0);
                EXPECT_EQ(spare->coords().y(), 1.0);
                if (forward) {
                    EXPECT_EQ(HISTORY_MANAGER::rollNStates(r.streams[0], 1), 1);
                    EXPECT_EQ(b->index_node(1), a->index_node(0));
                    EXPECT_TRUE(lost(spare));
                } else {
                    // In the earlier state the first element does not name the second: the
                    // caller, who holds it, deletes it too.
                    r.list.add(b);
                }
                delete_streams_then_list(r);
            }
            delete_all_delta_states();
            EXPECT_EQ(check_free_lists(), in_use);
        }
    }
}

// Saved again with its history, the file restores to the same records, and the loss is not
// recorded twice.
TEST_F(UnnamedRecordHistory, SavedAgainItRestoresTheSame) {
    delete_all_delta_states();
    int const in_use = check_free_lists();
    std::string again;
    {
        restored r;
        restore(saved(300), r);
        FILE *fp = tmpfile();
        ASSERT_TRUE(api_save_entity_list_with_history(fp, 1, r.list, r.streams, r.states).ok());
        long const size = ftell(fp);
        rewind(fp);
        again.resize((size_t)size);
        ASSERT_EQ(fread(again.data(), 1, again.size(), fp), again.size());
        fclose(fp);
        delete_streams_then_list(r);
    }
    // One more bulletin than the file had: the node's loss in the later state.
    auto count = [](std::string const &t, char const *what) {
        int n = 0;
        for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(again, "bulletin $"), count(saved(300), "bulletin $") + 1);
    EXPECT_EQ(count(again, "p2-node"), count(saved(300), "p2-node"));
    {
        restored r;
        restore(again, r);
        FILE *fp = tmpfile();
        ASSERT_TRUE(api_save_entity_list_with_history(fp, 1, r.list, r.streams, r.states).ok());
        long const size = ftell(fp);
        rewind(fp);
        std::string thrice((size_t)size, '\0');
        ASSERT_EQ(fread(thrice.data(), 1, thrice.size(), fp), thrice.size());
        fclose(fp);
        EXPECT_EQ(obri_test::without_date(thrice), obri_test::without_date(again));
        delete_streams_then_list(r);
    }
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), in_use);
}

}  // namespace
