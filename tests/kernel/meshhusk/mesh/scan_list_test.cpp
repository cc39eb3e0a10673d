/*
 * Checks how a scan_list numbers the nodes, elements and attributes of a mesh, together with the
 * mesh error messages and the reading and writing of floats. A surface or curve owner is given a
 * chain, its scan list is asked for counts and lookups, and the numbers are compared with chain
 * order. Users register by address through note_use, and the last one to leave clears the arrays.
 * The active save file and the trace level are shared state, so the tests put them back when done.
 */
#include "kernel/meshhusk/mesh/scan_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kernutil/fileio/old_qbx_file.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/mesh_float_io.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace mesh_test;

// Holds logging off for the whole test and collects the entities a test makes, so that they are
// lost in one place at the end.
class ScanLists : public ModellerTest {
protected:
    logging_off_scope quiet_;
    std::vector<ENTITY *> made_;
    void TearDown() override {
        // Comes before the base class's TearDown, so the entities go while the modeller is still
        // set up. The logging scope is a member and is still in force here.
        lose_all(made_);
        ModellerTest::TearDown();
    }
    template <class T>
    T *keep(T *e) {
        // An entity must be registered once only, since each entry of made_ is lost separately.
        made_.push_back(e);
        return e;
    }
    // A chain of n straight-less curve elements; closed when asked, sharing the seam node
    // or, with two_seam_nodes, ending at a second node at the same place.
    ELEM1D *curve_chain(int n, bool closed, bool two_seam_nodes, std::vector<P1NODE *> &nodes) {
        // Fills n + 1 slots for n elements, so nodes must come in empty. A shared seam puts
        // nodes[0] into the last slot again without a second keep, or the node would be lost
        // twice.
        for (int i = 0; i <= n; ++i) {
            if (closed && i == n && !two_seam_nodes)
                nodes.push_back(nodes[0]);
            else
                nodes.push_back(keep(new P1NODE(position(i, 0, 0), i)));
        }
        std::vector<ELEM1D *> elems;
        for (int i = 0; i < n; ++i)
            elems.push_back(keep(new ELEM1D(nodes[i], nodes[i + 1], nullptr)));
        for (int i = 0; i < n; ++i) {
            if (i + 1 < n)
                elems[i]->set_next(elems[i + 1]);
            if (i > 0)
                elems[i]->set_previous(elems[i - 1]);
            nodes[i + 1]->set_element(elems[i]);
        }
        // Set after the loop on purpose: with a shared seam the loop has just pointed this node at
        // the last element, and the first element must win.
        nodes[0]->set_element(elems[0]);
        if (closed) {
            elems[n - 1]->set_next(elems[0]);
            elems[0]->set_previous(elems[n - 1]);
        }
        return elems[0];
    }
};

TEST_F(ScanLists, ASurfaceWithoutElementsNumbersNothing) {
    test_msh_sur sur;
    P2NODE *n = keep(new P2NODE(position(0, 0, 0)));
    sur.set_node(n);
    ELEM2D *stray = keep(new TEST_TRI(n, n, n));
    ATTRIB_NODE *a = keep(new ATTRIB_NODE(stray));
    scan_list &s = sur.get_scan_list();
    // The triangle uses the surface's node but is not in its element chain, so neither it nor its
    // attribute gets a number. The node set on the surface is still counted.
    EXPECT_EQ(s.lookup_element(stray), -1);
    EXPECT_EQ(s.lookup_attrib(a), -1);
    EXPECT_EQ(s.count_elem(), 0);
    EXPECT_EQ(s.count_attrib(), 0);
    EXPECT_EQ(s.get_attrib_from_list(0), nullptr);
    EXPECT_EQ(s.lookup_node(nullptr), -1);
    EXPECT_EQ(s.count_node(), 1);
    // made_ holds the node, the triangle and the attribute in that order, so index 2 is the
    // attribute.
    made_.erase(made_.begin() + 2);  // lost with its owner
}

// A chain to build and the number of distinct nodes it should yield.
struct chain_case {
    int elements;
    bool closed;
    bool two_seam_nodes;
    int nodes;
};

TEST_F(ScanLists, CurveChainsNumberTheirNodesOnce) {
    // An open chain of n elements has n + 1 nodes. Sharing the seam node saves one, so 3 closed
    // elements give 3, while 4 closed elements with separate seam nodes still give 5.
    chain_case const cases[] = {
        {3, false, false, 4},
        {3, true, false, 3},
        {5, true, false, 5},
        {4, true, true, 5},
        {1, false, false, 2},
    };
    for (chain_case const &c : cases) {
        com_cur cur;
        cur.set_lost(1);  // the test loses its chain itself
        std::vector<P1NODE *> nodes;
        cur.set_element(curve_chain(c.elements, c.closed, c.two_seam_nodes, nodes));
        scan_list &s = cur.get_scan_list();
        EXPECT_EQ(s.count_node(), c.nodes) << c.elements << (c.closed ? " closed" : " open");
        EXPECT_EQ(s.count_elem(), c.elements);
        // The first start node is 0, then every end node in chain order.
        for (int i = 0; i < c.nodes; ++i)
            EXPECT_EQ(s.lookup_node(nodes[i]), i);
        // Here the last slot is the first node again, which must keep number 0 and not be numbered
        // a second time at the end.
        if (c.closed && !c.two_seam_nodes) {
            EXPECT_EQ(s.lookup_node(nodes[c.elements]), 0);
        }
    }
}

// Elements first, then nodes, each in its chain order; attributes of attributes not listed.
TEST_F(ScanLists, AttributesAreNumberedElementsFirstThenNodes) {
    com_cur cur;
    cur.set_lost(1);  // the test loses its chain itself
    std::vector<P1NODE *> nodes;
    ELEM1D *first = curve_chain(2, false, false, nodes);
    cur.set_element(first);
    ELEM *second = first->next();
    // The attributes are made out of numbering order, so creation order cannot pass for the
    // expected one. They are not kept, because they go with the entities that carry them.
    ATTRIB_MESH *on_node0 = new ATTRIB_NODE(nodes[0]);
    ATTRIB_MESH *on_second = new ATTRIB_NODE(second);
    ATTRIB_MESH *on_first_b = new ATTRIB_NODE(first);
    ATTRIB_MESH *on_first_a = new ATTRIB_NODE(first);  // heads first's chain
    ATTRIB_MESH *on_node2 = new ATTRIB_NODE(nodes[2]);
    ATTRIB_MESH *on_attrib = new ATTRIB_NODE(on_second);
    scan_list &s = cur.get_scan_list();
    std::vector<ATTRIB_MESH *> const expected = {on_first_a, on_first_b, on_second, on_node0, on_node2};
    ASSERT_EQ(s.count_attrib(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.get_attrib_from_list(i), expected[i]) << i;
        EXPECT_EQ(s.lookup_attrib(expected[i]), i);
    }
    EXPECT_EQ(s.lookup_attrib(on_attrib), -1);
    EXPECT_EQ(s.get_attrib_from_list(5), nullptr);
    // clear_lists keeps the flag: the attribute list is not built again until note_use clears.
    EXPECT_TRUE(s.attribs_are_listed());
    s.clear_lists();
    EXPECT_EQ(s.count_attrib(), 0);
    EXPECT_EQ(s.lookup_attrib(on_first_a), -1);
    // The first call registers the user and the second takes it out again. As the last one to
    // leave, it clears the lists and the flag, so the next count builds the five attributes anew.
    s.note_use(&cur);
    s.note_use(&cur);
    EXPECT_EQ(s.count_attrib(), 5);
}

TEST_F(ScanLists, UsesToggleAndTheLastToLeaveClears) {
    test_msh_sur sur;
    scan_list &s = sur.get_scan_list();
    NODE *n = keep(new NODE(position(1, 2, 3)));
    // Only the addresses of x and y matter: they serve as the identities of two users.
    int x = 0, y = 0;
    // One user: in, out, and the arrays are gone.
    s.add_node(n);
    s.note_use(&x);
    EXPECT_EQ(s.users_count(), 1);
    EXPECT_EQ(s.index_node(0), n);
    s.note_use(&x);
    EXPECT_EQ(s.users_count(), 0);
    EXPECT_EQ(s.index_node(0), nullptr);
    // Two users: the numbering lives until both have left.
    s.add_node(n);
    // The number of users runs 1, 2, 1, 2 over these four calls, then 1 when y leaves and 0 when x
    // leaves. The node stays numbered until that last step.
    s.note_use(&x);
    s.note_use(&y);
    s.note_use(&x);
    s.note_use(&x);  // x again: registers again
    EXPECT_EQ(s.users_count(), 2);
    s.note_use(&y);
    EXPECT_EQ(s.index_node(0), n);
    s.note_use(&x);
    EXPECT_EQ(s.users_count(), 0);
    EXPECT_EQ(s.index_node(0), nullptr);
    EXPECT_FALSE(s.attribs_are_listed());
}

TEST_F(ScanLists, IndexTablesAnswerNullOutsideTheirRange) {
    scan_list s;
    NODE *n = keep(new NODE(position(0, 0, 0)));
    ELEM *e = keep(new ELEM);
    s.add_node(n);
    s.add_element(e);
    EXPECT_EQ(s.index_node(0), n);
    EXPECT_EQ(s.index_element(0), e);
    // One before the start, the first index past the single entry, and one far beyond. No
    // attribute was added, so index_attrib has nothing to return.
    int const outside[] = {-1, 1, 1000};
    for (int i : outside) {
        EXPECT_EQ(s.index_node(i), nullptr);
        EXPECT_EQ(s.index_element(i), nullptr);
        EXPECT_EQ(s.index_attrib(i), nullptr);
    }
    // A free-standing list is filled by its maker.
    s.add_node_list(n);
    s.add_node_list(n);
    EXPECT_EQ(s.count_node(), 1);
    EXPECT_EQ(s.lookup_node(n), 0);
}

TEST_F(ScanLists, TracesNameTheFirstUserAndTheClearing) {
    FILE *fp = tmpfile();
    scan_list s;
    {
        entity_test::debug_file_scope traced(fp);
        scanlist_module_header.level = 30;
        int x = 0, y = 0;
        // Two users come and go, yet just two lines are expected: one when the first registers and
        // one when the last leaves.
        s.note_use(&x);
        s.note_use(&y);
        s.note_use(&x);
        s.note_use(&y);
        // The same round at level 20 must add no text, so the trace needs a level above that.
        scanlist_module_header.level = 20;
        s.note_use(&x);
        s.note_use(&x);
        scanlist_module_header.level = 0;
    }
    // The scope has ended, so the stream is no longer the debug file. What was written is flushed
    // and then read back from the start.
    fflush(fp);
    rewind(fp);
    std::string text;
    int c;
    while ((c = fgetc(fp)) != EOF)
        text += (char)c;
    fclose(fp);
    EXPECT_EQ(masked(text), "Using scanlist #\nClearing scanlist #\n");
    // The whole address, not its low 32 bits.
    std::string const number = text.substr(15, text.find('\n') - 15);
    EXPECT_EQ(number, std::to_string((long long)(intptr_t)&s));
}

struct message_case {
    char const *ident;
    char const *text;
};

TEST_F(ScanLists, TheMeshMessagesAreRegisteredInOrder) {
    message_case const cases[] = {
        {"CANT_FIND_NEW_TRI", "unable to find valid node in retriangulation algorithm"},
        {"CURVE_REMESH_NOT_IMPL", "remeshing on curved intersections is not implemented"},
        {"UNKNOWN_ELEMENT", "element class is unknown to the mesh husk"},
        {"FREE_NODE_OFF_SIDE", "ATTRIB_NODE not on triangle side"},
        {"MISSING_SURF_ATT", "surface element should have ATTRIB_SURFBACK but doesn't"},
        {"OFF_SIDE_AND_NODE", "ATTRIB_SURBACK should end on side or node but doesn't"},
        {"CANT_BUILD_ELEM_LOOP", "unable to construct closed loop on boundary element"},
        {"LEFTOVER_STUFF_IN_REMESH", "remesh did not use all trimming nodes or curves"},
    };
    int const first = obri_test::error_number("kernel/meshhusk/mesh", "CANT_FIND_NEW_TRI");
    // The remaining numbers are checked as offsets from this one, which would mean nothing if the
    // first message were not found.
    ASSERT_NE(first, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(obri_test::error_number("kernel/meshhusk/mesh", cases[i].ident), first + i) << cases[i].ident;
        EXPECT_STREQ(kernel_meshhusk_mesh_errmod.message(i)->ident, cases[i].ident);
        EXPECT_STREQ(kernel_meshhusk_mesh_errmod.message(i)->message, cases[i].text);
    }
    EXPECT_EQ(kernel_meshhusk_mesh_errmod.count(), 8);
    // The code's own constant for the eighth message must equal the registered number, seven after
    // the first.
    EXPECT_EQ(LEFTOVER_STUFF_IN_REMESH, first + 7);
}

TEST_F(ScanLists, FloatsInTextAndBinaryAndWithoutAFile) {
    EXPECT_EQ(text_of([] { write_float(0.1f); }), "0.1 ");
    float back = 0;
    reading("0.1 ", [&] { back = read_float(); });
    EXPECT_EQ(back, 0.1f);

    entity_test::captured_file old_binary;
    {
        // The old binary form is the bare four bytes of the float. The active file is set back to
        // null inside the block, before the file object it points to is destroyed.
        OldQbxFile out(old_binary.fp());
        set_savres_file(&out);
        write_float(0.1f);
        set_savres_file(nullptr);
    }
    EXPECT_EQ(old_binary.text().size(), 4u);
    rewind(old_binary.fp());
    {
        OldQbxFile in(old_binary.fp());
        set_savres_file(&in);
        back = read_float();
        set_savres_file(nullptr);
    }
    EXPECT_EQ(back, 0.1f);

    entity_test::captured_file tagged;
    {
        // The same round trip through the other binary format, where only the value read back is
        // checked and not the size.
        QbxFile out(tagged.fp());
        set_savres_file(&out);
        write_float(0.1f);
        set_savres_file(nullptr);
    }
    rewind(tagged.fp());
    {
        QbxFile in(tagged.fp());
        set_savres_file(&in);
        back = read_float();
        set_savres_file(nullptr);
    }
    EXPECT_EQ(back, 0.1f);

    // The steps above must have left no active file, as the last two calls depend on it: the write
    // does nothing and the read gives 0.
    ASSERT_EQ(get_savres_file(), nullptr);
    write_float(0.5f);  // nothing to write to
    EXPECT_EQ(read_float(), 0.0f);
}

}  // namespace
