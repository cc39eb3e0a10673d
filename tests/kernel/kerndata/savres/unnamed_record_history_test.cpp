// A restore with history whose model holds a record that nothing in it names (a mesh node made
// in one state that its element drops in the next): the list takes it, so that an application
// that deletes the streams (their creations stay in the model) and then everything its list
// reaches leaves nothing, at every version that holds a history.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"

namespace {

class UnnamedRecordHistory : public ModellerTest {};

// Lost by an earlier deletion (recorded, so still readable).
bool lost(ENTITY const *e) { return e->rollback() != nullptr && e->rollback()->type() == DELETE_BULLETIN; }

TEST_F(UnnamedRecordHistory, AMeshNodeNoElementNamesIsListed) {
    for (int v : {105, 107, 200, 300}) {
        SCOPED_TRACE(testing::Message() << "saved at " << v);
        std::string const text = obri_test::path_bytes(std::string(SAVRES_DATA_DIR) +
                                                       "/tri3-history-node-named-by-none-" + std::to_string(v) + ".txt");
        ASSERT_FALSE(text.empty());
        delete_all_delta_states();
        int const in_use = check_free_lists();
        {
            FILE *fp = tmpfile();
            fwrite(text.data(), 1, text.size(), fp);
            rewind(fp);
            ENTITY_LIST list;
            HISTORY_STREAM_LIST streams;
            DELTA_STATE_LIST states;
            outcome const r = api_restore_entity_list_with_history(fp, 1, list, streams, states);
            fclose(fp);
            ASSERT_TRUE(r.ok()) << find_err_ident(r.error_number());
            // What the list reaches, found before the streams go.
            ENTITY_LIST reached;
            for (int i = 0; i < list.count(); ++i)
                reached.add(list[i]);
            for (int i = 0; i < reached.count(); ++i)
                if (ENTITY *e = reached[i])
                    e->restore_scan(reached);
            for (int i = 0; i < streams.count(); ++i)
                delete streams[i];
            // Deleted one at a time, as a caller does: what is deletable, then what nothing holds.
            for (bool deletable : {true, false})
                for (int i = 0; i < reached.count(); ++i)
                    if (ENTITY *e = reached[i]; e != nullptr && !lost(e) && (deletable ? e->deletable() : !e->held_by_others())) {
                        EXPECT_TRUE(api_del_entity(e).ok()) << e->type_name();
                    }
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the restore outlived its list and streams";
    }
}

}  // namespace
