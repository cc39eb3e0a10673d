// Mesh entities in a saved history: their entity records carry the same fields as their mesh
// records, so that a restored history rolls a changed node back with its element.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/savres/history_section.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;

class MeshHistory : public ModellerTest {};

// Saves one node with its history, restores both from the text, and rolls the restored copy back
// and forward. The originals stay alive meanwhile, so the checks compare against restored entities
// only.
TEST_F(MeshHistory, ARestoredHistoryRollsAMovedNodeBack) {
    P2NODE *node = nullptr;
    TEST_TRI *tri = nullptr;
    operation([&] {
        node = new P2NODE(position(0, 0, 0), par_pos(0.25, 0.5));
        P2NODE *b = new P2NODE(position(1, 0, 0));
        P2NODE *c = new P2NODE(position(0, 1, 0));
        tri = new TEST_TRI(node, b, c);
        node->set_element(tri);
        b->set_element(tri);
        c->set_element(tri);
        // Attached to the triangle, not the node, so finding it after the restore shows that
        // entities two pointers away travelled too.
        new ATTRIB_NODE(tri);
    });
    // Closes the first state. The move then gets a state of its own, so one step back undoes the
    // move and keeps the creation.
    note_state();
    operation([&] { node->set_coords(position(0, 0, 3)); });
    note_state();

    ENTITY_LIST list;
    // Only the node is listed. The triangle, its other nodes and the attribute are reached through
    // pointers.
    list.add(node);
    HISTORY_STREAM_LIST streams;
    streams.add(get_default_stream());
    DELTA_STATE_LIST states;
    captured_file out;
    ASSERT_EQ(obri_test::trapped([&] { save_entity_list_on_file_with_history(out.fp(), 1, list, streams, states); }),
              0);
    std::string const text = out.text();
    // The node's own fields travel in its record.
    EXPECT_NE(text.find("p2-node $-1 $1 0 0 3 0.25 0.5 #"), std::string::npos) << text;

    captured_file in;
    fwrite(text.data(), 1, text.size(), in.fp());
    // The text was just written through the same file pointer, so reading has to start again from
    // the front.
    rewind(in.fp());
    ENTITY_LIST back_list;
    HISTORY_STREAM_LIST back_streams;
    DELTA_STATE_LIST back_states;
    int const error = obri_test::trapped(
        [&] { restore_entity_list_from_file_with_history(in.fp(), 1, back_list, back_streams, back_states); });
    ASSERT_EQ(error, 0);
    ASSERT_EQ(back_streams.count(), 1);
    ASSERT_TRUE(is_P2NODE(back_list[0]));
    P2NODE *back = static_cast<P2NODE *>(back_list[0]);
    EXPECT_EQ(back->coords().z(), 3.0);
    ASSERT_TRUE(is_TEST_TRI(back->element()));
    TEST_TRI *back_tri = static_cast<TEST_TRI *>(back->element());
    EXPECT_EQ(back_tri->index_node(0), back);
    EXPECT_TRUE(is_ATTRIB_NODE(back_tri->attrib()));
    EXPECT_EQ(back->uv().u, 0.25);

    // The return value is the signed number of states rolled: -1 back to z = 0, then 1 forward to
    // z = 3.
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(back_streams[0], -1), -1);
    EXPECT_EQ(back->coords().z(), 0.0);
    EXPECT_EQ(back->element(), back_tri);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(back_streams[0], 1), 1);
    EXPECT_EQ(back->coords().z(), 3.0);

    // The restored stream goes first, and then the restored entities are lost in an operation of
    // their own.
    delete back_streams[0];
    operation([&] {
        for (int i = 0; i < 3; ++i)
            back_tri->index_node(i)->lose();
        // The triangle goes last because the loop reaches the nodes through it.
        back_tri->lose();
    });
    operation([&] {
        for (int i = 0; i < 3; ++i)
            tri->index_node(i)->lose();
        tri->lose();
    });
}

}  // namespace
