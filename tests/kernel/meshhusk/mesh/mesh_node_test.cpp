/*
 * Checks mesh nodes: how a node finds the elements and nodes around it, how exactly it stores and
 * compares values, how transforms treat it, and how its record is written and restored. Walking
 * starts from the one element a node points to and goes on through the links between elements, so
 * the builders here set both. The record tests derive from the same fixture and add a small
 * surface that supplies the numbering. A restored or copied node holds numbers until fix_pointers
 * turns them into pointers.
 */
#include "kernel/meshhusk/mesh/mesh_node.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace mesh_test;

// The quiet_ member keeps logging off for the fixture's whole life, so neither the test bodies nor
// TearDown need a scope of their own.
class MeshNodes : public ModellerTest {
protected:
    logging_off_scope quiet_;
    std::vector<ENTITY *> made_;
    void TearDown() override {
        lose_all(made_);
        ModellerTest::TearDown();
    }
    template <class T>
    T *keep(T *e) {
        made_.push_back(e);
        return e;
    }

    // Six triangles (centre, ring i, ring i + 1) around the centre; closed or with the last
    // one left out (the centre then on the boundary).
    struct fan {
        P2NODE *centre;
        std::vector<P2NODE *> ring;
        std::vector<TEST_TRI *> tris;
    };
    // Triangle i has the corners centre, ring i and ring i + 1. Six triangles wrap round, so the
    // last one uses ring 5 and ring 0; an open fan stops after triangle 4, which ends at ring 5.
    fan make_fan(bool closed) {
        fan f;
        f.centre = keep(new P2NODE(position(0, 0, 0)));
        for (int i = 0; i < 6; ++i)
            f.ring.push_back(keep(new P2NODE(position(cos(i * 1.0471975511965976), sin(i * 1.0471975511965976), 0))));
        int const count = closed ? 6 : 5;
        for (int i = 0; i < count; ++i)
            f.tris.push_back(keep(new TEST_TRI(f.centre, f.ring[i], f.ring[(i + 1) % 6])));
        // Links are set in a second pass because a triangle may refer to one with a higher index.
        // In a closed fan triangle 0 gets triangle (0 + 6 - 1) % 6 = 5 across side 0; in an open
        // fan that side stays null.
        for (int i = 0; i < count; ++i) {
            // Side 0 (centre to ring i) faces the triangle before, side 2 the one after.
            if (closed || i > 0)
                f.tris[i]->set_element(0, f.tris[(i + count - 1) % count]);
            if (closed || i + 1 < count)
                f.tris[i]->set_element(2, f.tris[(i + 1) % count]);
            // Ring node i points to the triangle that starts with it. In an open fan ring node 5
            // therefore gets no element pointer, although triangle 4 uses it.
            f.ring[i]->set_element(f.tris[i]);
        }
        f.centre->set_element(f.tris[0]);
        return f;
    }

    // Builds n curve elements end to end; n must be at least 1. The node list has n + 1 entries
    // either way, since a closed chain repeats node 0 at the end, and nodes[i + 1] is therefore
    // valid for each element.
    std::vector<ELEM1D *> make_chain(int n, bool closed) {
        std::vector<P1NODE *> nodes;
        for (int i = 0; i < n; ++i)
            nodes.push_back(keep(new P1NODE(position(i, 0, 0), i)));
        if (!closed)
            nodes.push_back(keep(new P1NODE(position(n, 0, 0), n)));
        else
            nodes.push_back(nodes[0]);
        std::vector<ELEM1D *> e;
        for (int i = 0; i < n; ++i)
            e.push_back(keep(new ELEM1D(nodes[i], nodes[i + 1], nullptr)));
        for (int i = 0; i < n; ++i) {
            if (closed || i + 1 < n)
                e[i]->set_next(e[(i + 1) % n]);
            if (closed || i > 0)
                e[i]->set_previous(e[(i + n - 1) % n]);
            // Each node points to the element that ends at it. The first node is set after the
            // loop and points to element 0, which in a closed chain replaces the last element set
            // here.
            nodes[i + 1]->set_element(e[i]);
        }
        nodes[0]->set_element(e[0]);
        return e;
    }
};

// The name is more than a label: the test compares it to choose which shape to build, and an
// unknown name falls through to the closed chain.
struct adjacency_case {
    char const *name;
    int elements;
    int nodes;
    int open;
};

TEST_F(MeshNodes, AdjacencyAndOpennessOfFansAndChains) {
    // Five triangles of an open fan still touch six ring nodes. A ring node sees two triangles
    // with the centre and two ring nodes. In a chain the whole chain counts: three open elements
    // have four nodes, less the node itself makes 3, and closed they have three, which leaves 2.
    adjacency_case const cases[] = {
        {"interior of a closed fan", 6, 6, 0},
        {"centre of an open fan", 5, 6, 1},
        {"ring node of a fan", 2, 3, 1},
        {"middle of an open chain of three", 3, 3, 1},
        {"node of a closed chain of three", 3, 2, 0},
    };
    for (adjacency_case const &c : cases) {
        NODE *node = nullptr;
        std::string const name = c.name;
        if (name == "interior of a closed fan") {
            node = make_fan(true).centre;
        } else if (name == "centre of an open fan") {
            node = make_fan(false).centre;
        } else if (name == "ring node of a fan") {
            node = make_fan(true).ring[2];
        } else if (name == "middle of an open chain of three") {
            // This node lies between two elements, yet it counts as open because the chain around
            // it has loose ends.
            node = make_chain(3, false)[1]->end();
        } else {
            node = make_chain(3, true)[1]->end();
        }
        ENTITY_LIST elements, nodes;
        node->adjacent_elements(elements);
        node->adjacent_nodes(nodes);
        EXPECT_EQ(elements.count(), c.elements) << c.name;
        EXPECT_EQ(nodes.count(), c.nodes) << c.name;
        // A negative lookup means not in the list: a node is not its own neighbour.
        EXPECT_LT(nodes.lookup(node), 0) << c.name;
        EXPECT_EQ(node->open(), c.open) << c.name;
    }
}

// With no element there is nothing to walk from. open() then answers 0, the same as for a fully
// surrounded node, so 0 alone does not show that elements exist.
TEST_F(MeshNodes, ANodeWithoutElementHasNoNeighbours) {
    NODE *n = keep(new NODE(position(1, 1, 1)));
    ENTITY_LIST elements;
    n->adjacent_elements(elements);
    EXPECT_EQ(elements.count(), 0);
    EXPECT_EQ(n->open(), 0);
}

TEST_F(MeshNodes, SurfaceParametersAreSinglePrecision) {
    P2NODE *plain = keep(new P2NODE(position(0, 0, 0)));
    EXPECT_EQ(plain->uv().u, 0.0);
    EXPECT_EQ(plain->uv().v, 0.0);
    plain->set_uv(par_pos(0.1, 0.7));
    // 0.1 has no exact binary form, so its trip through float changes the value. 0.25, 0.5 and 3.0
    // survive unchanged and can be compared directly.
    EXPECT_EQ(plain->uv().u, (double)0.1f);
    EXPECT_NE(plain->uv().u, 0.1);
    EXPECT_EQ(plain->uv().v, (double)0.7f);
    P2NODE *given = keep(new P2NODE(position(0, 0, 0), par_pos(0.25, 3.0)));
    EXPECT_EQ(given->uv().u, 0.25);
    EXPECT_EQ(given->next(), nullptr);
    EXPECT_EQ(given->element(), nullptr);
}

TEST_F(MeshNodes, EqualityIsExact) {
    double const x = 1.0;
    // The next double above 1.0 is the smallest possible difference, so a comparison with any
    // tolerance would fail this test.
    double const next = nextafter(x, 2.0);
    NODE *a = keep(new NODE(position(x, 2, 3)));
    NODE *b = keep(new NODE(position(x, 2, 3)));
    NODE *c = keep(new NODE(position(next, 2, 3)));
    EXPECT_TRUE(*a == b);
    EXPECT_FALSE(*a == c);
    P1NODE *p = keep(new P1NODE(position(x, 2, 3), 0.5));
    P1NODE *q = keep(new P1NODE(position(x, 2, 3), nextafter(0.5, 1.0)));
    EXPECT_FALSE(*p == q);
    P2NODE *r = keep(new P2NODE(position(x, 2, 3), par_pos(0.1, 0.2)));
    P2NODE *s = keep(new P2NODE(position(x, 2, 3), par_pos(0.1, 0.2)));
    P2NODE *t = keep(new P2NODE(position(x, 2, 3), par_pos(0.1, 0.3)));
    EXPECT_TRUE(*r == s);
    EXPECT_FALSE(*r == t);
}

// The second round passes the same list, so nodes already in it must be left alone: the plain node
// ends at x = 1, not 2. Curve and surface nodes stay at 0 but are listed and answer 1 all the
// same.
TEST_F(MeshNodes, ATransformActsOncePerListAndLeavesMeshNodesToTheirMesh) {
    transf const t = translate_transf(vector(1, 0, 0));
    NODE *plain = keep(new NODE(position(0, 0, 0)));
    P2NODE *surface_node = keep(new P2NODE(position(0, 0, 0)));
    P1NODE *curve_node = keep(new P1NODE(position(0, 0, 0), 1.0));
    ENTITY_LIST done;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(plain->apply_transform(t, done, 0), 1);
        EXPECT_EQ(surface_node->apply_transform(t, done, 0), 1);
        EXPECT_EQ(curve_node->apply_transform(t, done, 0), 1);
    }
    EXPECT_EQ(plain->coords().x(), 1.0);
    EXPECT_EQ(surface_node->coords().x(), 0.0);
    EXPECT_EQ(curve_node->coords().x(), 0.0);
    EXPECT_EQ(done.count(), 3);
}

// A surface whose only element numbers 0 and whose node chain holds the node.
class NodeRecords : public MeshNodes {
protected:
    test_msh_sur sur_;
    TEST_TRI *tri_ = nullptr;
    P2NODE *node_ = nullptr;
    void SetUp() override {
        MeshNodes::SetUp();
        node_ = keep(new P2NODE(position(1, 0, 0), par_pos(0.1, 0.5)));
        // One node serves as all three corners, since only the numbering matters here and not the
        // shape.
        tri_ = keep(new TEST_TRI(node_, node_, node_));
        sur_.set_node(node_);
        sur_.set_element(tri_);
    }
    void TearDown() override {
        // The numbering's lists come from free lists the fixture counts.
        sur_.get_scan_list().clear_lists();
        MeshNodes::TearDown();
    }
};

TEST_F(NodeRecords, ASurfaceNodeRecordNamesItsElementByNumber) {
    node_->set_element(tri_);
    // The fields are attribute, element, three coordinates and the two parameters. The stored
    // value is 0.1f, yet it is written as the short 0.1, not with the extra digits it has as a
    // double.
    EXPECT_EQ(text_of([&] { node_->save(sur_.get_scan_list()); }), "p2-node $-1 $0 1 0 0 0.1 0.5 ");
    node_->set_element(nullptr);
    std::string const none = text_of([&] { node_->save(sur_.get_scan_list()); });
    EXPECT_EQ(none, "p2-node $-1 $-1 1 0 0 0.1 0.5 ");

    // Back with a table holding the element: -1 stays null, 0 is the element.
    struct restore_case {
        std::string text;
        ELEM *element;
    };
    restore_case const cases[] = {{none, nullptr}, {"p2-node $-1 $0 1 0 0 0.1 0.5 ", tri_}};
    for (restore_case const &c : cases) {
        scan_list table;
        table.add_element(tri_);
        ENTITY *e = nullptr;
        reading(c.text, [&] { e = restore_record(); });
        ASSERT_TRUE(is_P2NODE(e)) << c.text;
        keep(e);
        P2NODE *back = static_cast<P2NODE *>(e);
        // Until this call element() holds the number from the record and must not be followed.
        back->fix_pointers(table);
        EXPECT_EQ(back->element(), c.element);
        EXPECT_EQ(back->attrib(), nullptr);
        EXPECT_EQ(back->uv().u, (double)0.1f);
        EXPECT_EQ(back->uv().v, 0.5);
        EXPECT_EQ(back->coords().x(), 1.0);
    }
}

TEST_F(NodeRecords, CurveAndPlainNodeRecords) {
    P1NODE *p1 = keep(new P1NODE(position(0, 2, 0), 1.5));
    NODE *plain = keep(new NODE(position(0, 0, 3)));
    scan_list &s = sur_.get_scan_list();
    // Neither node has an element, so both write -1 there. The curve node adds its one parameter
    // after the coordinates, and the plain node ends with them.
    EXPECT_EQ(text_of([&] { p1->save(s); }), "p1-node $-1 $-1 0 2 0 1.5 ");
    EXPECT_EQ(text_of([&] { plain->save(s); }), "node $-1 $-1 0 0 3 ");
    ENTITY *e = nullptr;
    reading("p1-node $-1 $-1 0 2 0 1.5 ", [&] { e = restore_record(); });
    ASSERT_TRUE(is_P1NODE(e));
    keep(e);
    static_cast<NODE *>(e)->fix_pointers(s);
    EXPECT_EQ(static_cast<P1NODE *>(e)->t(), 1.5);
    EXPECT_EQ(static_cast<P1NODE *>(e)->element(), nullptr);
}

// A damaged number is refused, never followed.
TEST_F(NodeRecords, NumbersOutsideTheTableOrOfTheWrongClassAreRefused) {
    char const *const damaged[] = {
        "p2-node $-1 $2 1 0 0 0.1 0.5 ",   // no element 2
        "p2-node $-1 $-7 1 0 0 0.1 0.5 ",  // below -1
        "p2-node $0 $0 1 0 0 0.1 0.5 ",    // attribute 0: none in the table
        "p2-node $-1 $1 1 0 0 0.1 0.5 ",   // an element, but the table holds a node there
    };
    int const bad = BAD_ENTITY_ID;
    for (char const *text : damaged) {
        scan_list table;
        table.add_element(tri_);
        // The casts force a node into the element list, so that number 1 is in range but leads to
        // an entity of the wrong class.
        table.add_element(reinterpret_cast<ELEM *>(static_cast<ENTITY *>(node_)));
        ENTITY *e = nullptr;
        reading(text, [&] { e = restore_record(); });
        ASSERT_TRUE(is_P2NODE(e)) << text;
        // Restoring the text succeeds, because it only stores the numbers. The refusal comes when
        // fix_pointers looks them up.
        EXPECT_EQ(obri_test::trapped([&] { static_cast<NODE *>(e)->fix_pointers(table); }), bad) << text;
        e->lose_restored();
    }
}

TEST_F(NodeRecords, AMeshCopyHoldsTheSourceNumbers) {
    node_->set_element(tri_);
    ATTRIB_NODE *a = new ATTRIB_NODE(tri_);
    (void)a;
    scan_list &s = sur_.get_scan_list();
    // The copy's pointer fields carry positions in the source numbering, so they are read with
    // pointer_index. The attribute hangs on the triangle, and the node's own attribute number is
    // therefore -1.
    NODE *c = node_->copy(s);
    ASSERT_TRUE(is_P2NODE(c));
    EXPECT_EQ(pointer_index(c->element()), 0);
    EXPECT_EQ(pointer_index(c->attrib()), -1);
    EXPECT_EQ(static_cast<P2NODE *>(c)->uv().u, (double)0.1f);
    scan_list target;
    target.add_element(tri_);
    // Number 0 is looked up in the target table, which here holds the same triangle. In general
    // the copy ends up pointing at whatever the target has at that position.
    c->fix_pointers(target);
    EXPECT_EQ(c->element(), tri_);
    // Kept only now that its fields are real pointers again.
    keep(c);
}

}  // namespace
