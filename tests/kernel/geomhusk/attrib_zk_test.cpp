// The husk's organisation attribute and the relation attribute: types and levels, the saved
// record without the four references, copies that keep them pointing into the source, splits
// of the owner, and roll back.

#include "kernel/geomhusk/attrib_kwx_rel_attr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/savres/copy_body.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/topology_compare.h"

// A class of another library derived from the organisation attribute.
ENTITY_DECLARATIONS(TEST_ZK_CHILD, 3)

class TEST_ZK_CHILD : public ATTRIB_ZK {
    ENTITY_FUNCTIONS(TEST_ZK_CHILD)

public:
    explicit TEST_ZK_CHILD(ENTITY *owner = nullptr) : ATTRIB_ZK(owner) {}

protected:
    ~TEST_ZK_CHILD() override = default;
};

ENTITY_DEF_LISTS(TEST_ZK_CHILD, ATTRIB_ZK, "test_zk_child", "test_zk_child", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(TEST_ZK_CHILD, ATTRIB_ZK, "test_zk_child")

namespace {

using namespace entity_test;
using namespace geometry_test;
using obri_test::block_body;
using obri_test::make_block_body;
using savres_test::restored;
using savres_test::saved;

class HuskAttributes : public savres_test::SaveRestore {};

// The search names the parent type and the type itself, so whatever it finds is of the class cast
// to. A null result stays null through the cast, which is why callers test it before use.
ATTRIB_KWX_REL_ATTR *relation_of(ENTITY const *owner) {
    return static_cast<ATTRIB_KWX_REL_ATTR *>(find_attrib(owner, ATTRIB_ZK_TYPE, ATTRIB_KWX_REL_ATTR_TYPE, 0, 0));
}

struct four {
    COEDGE *from_coed, *to_coed;
    VERTEX *from_vertex, *to_vertex;
};

// The braces fill the members in their declared order, so the accessors must stay in the order
// from coedge, to coedge, from vertex, to vertex; two swapped ones of the same type would still
// compile.
four refs_of(ATTRIB_KWX_REL_ATTR const *a) { return {a->from_coed(), a->to_coed(), a->from_vertex(), a->to_vertex()}; }

// Equality is identity of the four addresses. A copied vertex at the same place counts as
// different, which lets the copy tests tell a kept reference from a mapped one.
bool operator==(four const &a, four const &b) {
    return a.from_coed == b.from_coed && a.to_coed == b.to_coed && a.from_vertex == b.from_vertex &&
           a.to_vertex == b.to_vertex;
}

// Some topology to point at: two vertices, an edge between them and its two coedges.
struct topology_bits {
    VERTEX *v[2] = {};
    EDGE *edge = nullptr;
    COEDGE *c[2] = {};
    void make() {
        v[0] = new VERTEX(new APOINT(0, 0, 0));
        v[1] = new VERTEX(new APOINT(1, 0, 0));
        edge = new EDGE(v[0], v[1], new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        c[0] = new COEDGE(edge, 0, nullptr, nullptr);
        c[1] = new COEDGE(edge, 1, nullptr, nullptr);
    }
    // Users go before what they use: the coedges, then their edge, then its vertices. The tests
    // call this after losing the other entities that point here.
    void lose() {
        c[1]->lose();
        c[0]->lose();
        edge->lose();
        v[0]->lose();
        v[1]->lose();
    }
};

TEST_F(HuskAttributes, TypesAndLevels) {
    TEST_ENT *owner = nullptr;
    ATTRIB_ZK *zk = nullptr;
    ATTRIB_KWX_REL_ATTR *rel = nullptr;
    TEST_ZK_CHILD *child = nullptr;
    ATTRIB_SYS *sys = nullptr;
    operation([&] {
        owner = new TEST_ENT(1);
        zk = new ATTRIB_ZK(owner);
        rel = new ATTRIB_KWX_REL_ATTR(owner);
        child = new TEST_ZK_CHILD(owner);
        sys = new ATTRIB_SYS(owner);
    });
    struct {
        ENTITY const *e;
        int zk;
    } const kinds[] = {{rel, 1}, {zk, 1}, {child, 1}, {nullptr, 0}, {sys, 0}, {owner, 0}};
    for (auto const &k : kinds)
        EXPECT_EQ(is_ATTRIB_ZK(k.e), k.zk) << (k.e ? k.e->type_name() : "null");
    // Level 0 is the object's own type. Positive levels count from the top of the hierarchy, where
    // ATTRIB is 1, and negative ones climb from the object's own class. For rel, 3 is its own
    // type, 2 and -1 both give ATTRIB_ZK_TYPE, and 4 lies below the class, so the answer is -1.
    struct {
        ENTITY const *e;
        int level, type;
    } const levels[] = {
        {rel, 0, ATTRIB_KWX_REL_ATTR_TYPE}, {rel, 3, ATTRIB_KWX_REL_ATTR_TYPE}, {rel, 2, ATTRIB_ZK_TYPE},
        {rel, 1, ATTRIB_TYPE},              {rel, 4, -1},                       {rel, -1, ATTRIB_ZK_TYPE},
        {rel, -2, ATTRIB_TYPE},             {zk, 0, ATTRIB_ZK_TYPE},            {zk, 2, ATTRIB_ZK_TYPE},
        {zk, 3, -1},                        {zk, -1, ATTRIB_TYPE},              {child, 2, ATTRIB_ZK_TYPE},
    };
    for (auto const &l : levels)
        EXPECT_EQ(l.e->identity(l.level), l.type) << l.e->type_name() << " at " << l.level;
    EXPECT_STREQ(zk->type_name(), "zk");
    EXPECT_STREQ(rel->type_name(), "kwx_rel_attr");
    EXPECT_EQ(zk->size(), (int)sizeof(ATTRIB_ZK));
    EXPECT_EQ(rel->size(), (int)sizeof(ATTRIB_KWX_REL_ATTR));
    // The relation attribute is found by its two types although newer attributes come first.
    EXPECT_EQ(relation_of(owner), rel);
    EXPECT_EQ(find_attrib(owner, ATTRIB_ZK_TYPE, ATTRIB_KWX_REL_ATTR_TYPE, 0, 0), rel);
    EXPECT_GT(in_use("zk"), 0);
    EXPECT_GT(in_use("kwx_rel_attr"), 0);
    operation([&] { owner->lose(); });
}

TEST_F(HuskAttributes, SavedRecordHoldsNoReferences) {
    topology_bits p;
    ENTITY_LIST list;
    operation([&] {
        p.make();
        auto *owner = new TEST_ENT(7);
        new ATTRIB_KWX_REL_ATTR(owner, p.c[0], p.c[1], p.v[0], p.v[1]);
        list.add(owner);
    });
    // Both formats are tried, text first; only the text one is compared as readable records. The
    // source must live through both passes because the same list is saved each time.
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        if (text) {
            // In the attribute's record $0 points back at record 0, the owner, and nothing follows
            // it, so none of the four references is written. The owner's $1 leads to the attribute
            // as record 1.
            EXPECT_EQ(records(file), "tent $1 7 $-1 $-1 #\nkwx_rel_attr-zk-attrib $-1 $-1 $-1 $0 #\nEnd-of-OBRI-data ");
        }
        ENTITY_LIST back;
        // A failed ASSERT here returns from the lambda alone, so the count check after the
        // operation is what protects the use of back[0].
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        ASSERT_EQ(back.iteration_count(), 1);
        ATTRIB_KWX_REL_ATTR *got = relation_of(back[0]);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got->type_name(), "kwx_rel_attr");
        EXPECT_EQ(got->entity(), back[0]);
        EXPECT_TRUE(refs_of(got) == (four{nullptr, nullptr, nullptr, nullptr}));
        operation([&] { back[0]->lose(); });
    }
    operation([&] {
        list[0]->lose();
        p.lose();
    });
}

TEST_F(HuskAttributes, CopiesKeepTheReferencesOfTheSource) {
    topology_bits p;
    TEST_ENT *owner = nullptr;
    ATTRIB_KWX_REL_ATTR *rel = nullptr;
    operation([&] {
        p.make();
        owner = new TEST_ENT(1);
        rel = new ATTRIB_KWX_REL_ATTR(owner, p.c[0], p.c[1], p.v[0], p.v[1]);
    });
    four const source = refs_of(rel);
    operation([&] {
        // Into a copy list that holds none of the four: they are neither scanned nor mapped.
        ENTITY_LIST other;
        other.add(owner);
        // The list stands for what is being copied, and a reference to an entity in it could be
        // redirected to that entity's copy. The lookups give -1 for what copy_scan did not add.
        rel->copy_scan(other);
        EXPECT_EQ(other.lookup(p.c[0]), -1);
        EXPECT_EQ(other.lookup(p.v[1]), -1);
        ENTITY *copy = rel->copy_data(other);
        ASSERT_TRUE(is_ATTRIB_KWX_REL_ATTR(copy));
        EXPECT_TRUE(refs_of(static_cast<ATTRIB_KWX_REL_ATTR *>(copy)) == source);
        // The pointers of this lone copy have had no fix-up after copy_data, so it goes through
        // lose_restored instead of lose.
        copy->lose_restored();
    });
    // The whole owner copied.
    ENTITY *copied = nullptr;
    operation([&] { copied = copy_entity_from_entity(owner); });
    ASSERT_NE(relation_of(copied), nullptr);
    EXPECT_NE(relation_of(copied), rel);
    EXPECT_TRUE(refs_of(relation_of(copied)) == source);
    operation([&] {
        copied->lose();
        owner->lose();
        p.lose();
    });
}

TEST_F(HuskAttributes, CopiedBodyKeepsTheRelationOfItsCoedge) {
    block_body b;
    COEDGE *source_coedge = nullptr;
    operation([&] {
        b = make_block_body(position(0, 0, 0), position(1, 2, 3));
        // The coedge that owns the attribute is also its to coedge. Were references mapped during
        // copying, the copy's to coedge would become the copied coedge; the test expects it to
        // stay source_coedge.
        source_coedge = b.faces[2]->loop()->start();
        new ATTRIB_KWX_REL_ATTR(source_coedge, b.faces[0]->loop()->start(), source_coedge, b.vertices[0], b.vertices[7]);
    });
    four const source = refs_of(relation_of(source_coedge));
    BODY *copy = nullptr;
    operation([&] { copy = copy_body_from_body(b.body); });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(obri_test::compare_bodies(b.body, copy), "");
    std::vector<COEDGE *> carrying;
    obri_test::topology_walk walk(copy);
    for (ENTITY *e : walk.order) {
        EXPECT_NE(e, source_coedge);
        if (is_COEDGE(e) && relation_of(e))
            carrying.push_back(static_cast<COEDGE *>(e));
    }
    // The attribute sits on one source coedge, so just one copied coedge may carry it; none would
    // mean it was dropped, two that it was spread.
    ASSERT_EQ(carrying.size(), 1u);
    EXPECT_TRUE(refs_of(relation_of(carrying[0])) == source);
    operation([&] {
        obri_test::lose_body_tree(copy);
        obri_test::lose_body_tree(b.body);
    });
}

TEST_F(HuskAttributes, SplittingTheOwnerRelatesTheNewPart) {
    topology_bits p;
    VERTEX *new_vertex = nullptr;
    EDGE *new_edge = nullptr;
    COEDGE *new_coedge = nullptr;
    operation([&] {
        p.make();
        // The new parts look like the first half of the edge: a vertex at its middle, an edge from
        // v[0] to it and a coedge on that edge. They carry no attribute until the split.
        new_vertex = new VERTEX(new APOINT(0.5, 0, 0));
        new_edge = new EDGE(p.v[0], new_vertex, new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 0);
        new_coedge = new COEDGE(new_edge, 0, nullptr, nullptr);
        new ATTRIB_KWX_REL_ATTR(p.c[0], p.c[0], p.c[1], p.v[0], p.v[1]);
        new ATTRIB_KWX_REL_ATTR(p.v[0], p.c[0], p.c[1], p.v[0], p.v[1]);
        new ATTRIB_KWX_REL_ATTR(p.edge, p.c[0], p.c[1], p.v[0], p.v[1]);
    });
    four const original{p.c[0], p.c[1], p.v[0], p.v[1]};
    // The kind of owner decides the result. Splitting a coedge puts the new coedge in the to
    // coedge slot, splitting a vertex puts the new vertex in the to vertex slot, and for an edge
    // the four are passed on unchanged.
    struct {
        ENTITY *owner, *new_part;
        four expected;
    } const cases[] = {
        {p.c[0], new_coedge, {p.c[0], new_coedge, p.v[0], p.v[1]}},
        {p.v[0], new_vertex, {p.c[0], p.c[1], p.v[0], new_vertex}},
        {p.edge, new_edge, original},
    };
    operation([&] {
        for (auto const &c : cases)
            split_attrib(c.owner, c.new_part);
    });
    for (auto const &c : cases) {
        ATTRIB_KWX_REL_ATTR *got = relation_of(c.new_part);
        ASSERT_NE(got, nullptr) << c.new_part->type_name();
        EXPECT_EQ(got->entity(), c.new_part);
        EXPECT_TRUE(refs_of(got) == c.expected) << c.new_part->type_name();
        // The old owner's attribute must not change; only the one on the new part records the
        // split.
        EXPECT_TRUE(refs_of(relation_of(c.owner)) == original) << c.owner->type_name();
    }
    // Merging and transforming leave the attribute as it is.
    operation([&] {
        merge_attrib(p.edge, new_edge);
        trans_attrib(p.edge, translate_transf(vector(1, 0, 0)));
    });
    EXPECT_TRUE(refs_of(relation_of(p.edge)) == original);
    operation([&] {
        new_coedge->lose();
        new_edge->lose();
        new_vertex->lose();
        p.lose();
    });
}

TEST_F(HuskAttributes, DebugPrintsTheFourReferences) {
    topology_bits p;
    ATTRIB_KWX_REL_ATTR *empty = nullptr, *full = nullptr;
    operation([&] {
        p.make();
        empty = new ATTRIB_KWX_REL_ATTR(nullptr);
        full = new ATTRIB_KWX_REL_ATTR(nullptr, p.c[0], nullptr, p.v[0], nullptr);
    });
    captured_file out;
    empty->debug_ent(out.fp());
    std::string const tail = "from coedge : NULL\nto coedge : NULL\nfrom vertex : NULL\nto vertex : NULL\n";
    // Only the end of the printout is compared, as what precedes it is not fixed here. The size
    // check keeps the subtraction below from wrapping round, since the sizes are unsigned.
    ASSERT_GE(out.text().size(), tail.size());
    EXPECT_EQ(out.text().substr(out.text().size() - tail.size()), tail) << out.text();
    EXPECT_NE(out.text().find("Owning entity"), std::string::npos) << out.text();
    captured_file out2;
    full->debug_ent(out2.fp());
    std::string const t = out2.text();
    // The leading newline ties each label to the start of a line. Addresses differ from run to
    // run, so it is enough that the four characters after the label are not NULL.
    for (char const *line : {"\nfrom coedge : ", "\nfrom vertex : "}) {
        size_t at = t.find(line);
        ASSERT_NE(at, std::string::npos) << t;
        EXPECT_NE(t.compare(at + strlen(line), 4, "NULL"), 0) << t;
    }
    EXPECT_NE(t.find("\nto coedge : NULL\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nto vertex : NULL\n"), std::string::npos) << t;
    operation([&] {
        empty->lose();
        full->lose();
        p.lose();
    });
}

TEST_F(HuskAttributes, CreationAndLossRollBack) {
    topology_bits p;
    TEST_ENT *owner = nullptr;
    operation([&] {
        p.make();
        owner = new TEST_ENT(1);
    });
    BULLETIN_BOARD *made = operation([&] { new ATTRIB_KWX_REL_ATTR(owner, p.c[0], p.c[1], p.v[0], p.v[1]); });
    ATTRIB_KWX_REL_ATTR *rel = relation_of(owner);
    ASSERT_NE(rel, nullptr);
    made->roll();
    EXPECT_EQ(owner->attrib(), nullptr);
    // Rolling turns the board round: the first roll undoes the creation, the second does it again.
    // The attribute comes back at the same address, so rel can be used once more.
    made->roll();
    ASSERT_EQ(relation_of(owner), rel);
    BULLETIN_BOARD *gone = operation([&] { rel->lose(); });
    EXPECT_EQ(owner->attrib(), nullptr);
    // Undoing the loss must bring back the four references as well as the link to the owner.
    gone->roll();
    ASSERT_EQ(relation_of(owner), rel);
    EXPECT_TRUE(refs_of(rel) == (four{p.c[0], p.c[1], p.v[0], p.v[1]}));
    operation([&] {
        owner->lose();
        p.lose();
    });
}

}  // namespace
