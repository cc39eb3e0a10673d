/*
 * Checks the attributes that tie mesh elements together: the curve attribute and its surface
 * back-pointer, the free node attribute and the link. The early tests work on live objects, while
 * the later ones save attributes as text, with pointers turned into numbers by a scan list, and
 * read them back. Reading back has a fixed order: restore the records, fill a table with the
 * objects they name, then call fix_pointers to turn numbers into pointers. The fixtures build on
 * one another and lose the kept entities at teardown.
 */
#include "kernel/meshhusk/mesh/mesh_attrib.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/heap/freelist.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace mesh_test;

// Matches the item size as well as the name, so that another list with the same short name is not
// counted. Callers compare the result with an earlier count.
int in_use(char const *list, int size) {
    int n = 0;
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (strcmp(d->name, list) == 0 && d->item_size == size)
            n += d->in_use;
    return n;
}

// Entities passed to keep are lost in TearDown, before the base fixture's own teardown runs.
// Attributes are not registered there, so one without an owner must be lost by the test that made
// it.
class MeshAttributes : public ModellerTest {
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
    // A straight curve element from a to b.
    ELEM1D *piece(position const &a, position const &b) {
        // The two positions must differ, because the line's direction is b - a normalised. Each
        // piece gets nodes of its own, even where two pieces meet.
        P1NODE *s = keep(new P1NODE(a, 0));
        P1NODE *e = keep(new P1NODE(b, 1));
        return keep(new ELEM1D(s, e, new straight(a, normalise(b - a))));
    }
};

TEST_F(MeshAttributes, CurveAttributeEndsAreANodeOrASide) {
    ATTRIB_CURSURF *a = new ATTRIB_CURSURF;
    EXPECT_EQ(a->start_side(), 0);
    EXPECT_EQ(a->start(), nullptr);
    EXPECT_EQ(a->end_side(), 0);
    EXPECT_EQ(a->coincident_side(), -1);
    EXPECT_EQ(a->flags(), 0);
    NODE *n = keep(new NODE(position(0, 0, 0)));
    // All steps act on the same attribute, so the expected values are the state built up so far
    // and the rows cannot be reordered.
    struct step {
        void (*apply)(ATTRIB_CURSURF *, NODE *);
        NODE *start;  // null: a side
        int start_side;
        int flags;
    };
    // Bits 1 and 2 say that the start and the end are nodes, and bits 4 and 8 that the surface was
    // given as an entity and the element as an attribute. The flags run 1, 0, 2, 6, 14, 10, 2:
    // set_sur takes away 4 and set_element takes away 8. The null arguments show that the bits
    // follow the setter used, not the pointer's value.
    step const steps[] = {
        {[](ATTRIB_CURSURF *x, NODE *m) { x->set_start(m); }, n, -1, 1},
        {[](ATTRIB_CURSURF *x, NODE *) { x->set_start_side(2); }, nullptr, 2, 0},
        {[](ATTRIB_CURSURF *x, NODE *m) { x->set_end(m); }, nullptr, 2, 2},
        {[](ATTRIB_CURSURF *x, NODE *) { x->set_surf(nullptr); }, nullptr, 2, 2 | 4},
        {[](ATTRIB_CURSURF *x, NODE *) { x->set_surf_attrib(nullptr); }, nullptr, 2, 2 | 4 | 8},
        {[](ATTRIB_CURSURF *x, NODE *) { x->set_sur(nullptr); }, nullptr, 2, 2 | 8},
        {[](ATTRIB_CURSURF *x, NODE *) { x->set_element(nullptr); }, nullptr, 2, 2},
    };
    for (step const &s : steps) {
        s.apply(a, n);
        EXPECT_EQ(a->start(), s.start);
        EXPECT_EQ(a->start_side(), s.start_side);
        EXPECT_EQ(a->flags(), s.flags);
    }
    // The end was set in the third step and must survive the four that follow it.
    EXPECT_EQ(a->end(), n);
    EXPECT_EQ(a->end_side(), -1);
    a->lose();
    ATTRIB_NODE *free_node = new ATTRIB_NODE;
    EXPECT_EQ(free_node->side(), -1);
    free_node->lose();
}

struct loss_case {
    bool lose_curve_side;
};

TEST_F(MeshAttributes, LosingEitherPartnerLosesTheOtherOnce) {
    int const cs_size = (int)sizeof(ATTRIB_CURSURF), bk_size = (int)sizeof(ATTRIB_SURFBACK);
    // The pair is built afresh for each direction, and the counts are read again each time round.
    for (loss_case c : {loss_case{true}, loss_case{false}}) {
        int const cs_before = in_use("cs", cs_size), bk_before = in_use("bk", bk_size);
        ELEM1D *e = piece(position(0, 0, 0), position(1, 0, 0));
        TEST_TRI *t = keep(new TEST_TRI);
        ATTRIB_CURSURF *cs = new ATTRIB_CURSURF(e);
        ATTRIB_SURFBACK *bk = new ATTRIB_SURFBACK(t);
        // The partnership is two separate pointers, and both have to be set for either side to
        // find the other.
        cs->set_surf_attrib(bk);
        bk->set_user(cs);
        EXPECT_EQ(in_use("cs", cs_size), cs_before + 1);
        if (c.lose_curve_side)
            cs->lose();
        else
            bk->lose();
        // One lose call must bring both counts back to where they began, so the partner has gone
        // too and neither was counted out twice.
        EXPECT_EQ(in_use("cs", cs_size), cs_before) << c.lose_curve_side;
        EXPECT_EQ(in_use("bk", bk_size), bk_before) << c.lose_curve_side;
        EXPECT_EQ(e->attrib(), nullptr);
        EXPECT_EQ(t->attrib(), nullptr);
    }
}

// piece_follows says whether the new piece runs on from the owner's end (1 to 2) or leads up to
// its start (-1 to 0). with_back_pointer says whether the surface element carries a back-pointer
// to the old attribute.
struct split_case {
    bool piece_follows;
    bool with_back_pointer;
};

TEST_F(MeshAttributes, SplittingTheOwnerRecordsTheSplitOnTheCoincidentSide) {
    split_case const cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (split_case const &c : cases) {
        ELEM1D *owner = piece(position(0, 0, 0), position(1, 0, 0));
        // split_owner is given only the new piece, so which end of the owner was cut has to come
        // from the pieces themselves.
        ELEM1D *new_piece = c.piece_follows ? piece(position(1, 0, 0), position(2, 0, 0))
                                            : piece(position(-1, 0, 0), position(0, 0, 0));
        // A new element for each case, so that the search for a back-pointer at the end cannot
        // find one left by an earlier case.
        TEST_TRI *tri = keep(new TEST_TRI);
        test_msh_sur sur;
        NODE *a = keep(new NODE(position(0, 0, 0)));
        ATTRIB_CURSURF *old = new ATTRIB_CURSURF(owner);
        old->set_element(tri);
        old->set_sur(&sur);
        old->set_start(a);
        old->set_end_side(2);
        ENTITY *curve_entity = keep(new ELEM);  // any entity stands for the curve here
        if (c.with_back_pointer) {
            // Here bk names old as its user, while old itself is given only the element and never
            // a pointer to bk.
            ATTRIB_SURFBACK *bk = new ATTRIB_SURFBACK(tri);
            bk->set_user(old);
            bk->set_curve(curve_entity);
        }
        old->split_owner(new_piece);
        ATTRIB *found = find_attrib(new_piece, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE);
        ASSERT_NE(found, nullptr);
        ATTRIB_CURSURF *made = static_cast<ATTRIB_CURSURF *>(found);
        EXPECT_EQ(made->sur(), &sur);
        EXPECT_EQ(made->coincident_side(), -1);
        // Each original end stays with the piece that still has it, and the two ends at the cut
        // become side -1. When the piece follows, old keeps the start node a and made takes over
        // end side 2; otherwise old keeps side 2 and made takes a.
        if (c.piece_follows) {
            EXPECT_EQ(old->start(), a);
            EXPECT_EQ(old->end_side(), -1);
            EXPECT_EQ(made->start_side(), -1);
            EXPECT_EQ(made->end_side(), 2);
        } else {
            EXPECT_EQ(old->start_side(), -1);
            EXPECT_EQ(old->end_side(), 2);
            EXPECT_EQ(made->start(), a);
            EXPECT_EQ(made->end_side(), -1);
        }
        // A back-pointer serves one user, so the split makes a second one on the same element,
        // naming the new attribute and carrying the curve over. Without one to begin with, the new
        // attribute keeps the plain element pointer and none is made.
        if (c.with_back_pointer) {
            ATTRIB_SURFBACK *nb = made->surf_attrib();
            ASSERT_NE(nb, nullptr);
            EXPECT_EQ(nb->entity(), tri);
            EXPECT_EQ(nb->user(), made);
            EXPECT_EQ(nb->curve(), curve_entity);
        } else {
            EXPECT_EQ(made->element(), tri);
            EXPECT_EQ(find_attrib(tri, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE), nullptr);
        }
    }
}

TEST_F(MeshAttributes, MergeMovesOnlyWhenTheOwnerGoes) {
    ELEM1D *a = piece(position(0, 0, 0), position(1, 0, 0));
    ELEM1D *b = piece(position(1, 0, 0), position(2, 0, 0));
    ATTRIB_CURSURF *x = new ATTRIB_CURSURF(a);
    // The second argument says whether the owner is going away. With 0 the attribute stays on a,
    // and with 1 it leaves a's chain and joins b's.
    x->merge_owner(b, 0);
    EXPECT_EQ(x->entity(), a);
    x->merge_owner(b, 1);
    EXPECT_EQ(x->entity(), b);
    EXPECT_EQ(a->attrib(), nullptr);
    EXPECT_EQ(b->attrib(), x);
}

TEST_F(MeshAttributes, NWaySplitsOfferTheHooksAndTrace) {
    ELEM1D *a = piece(position(0, 0, 0), position(1, 0, 0));
    ELEM1D *b = piece(position(1, 0, 0), position(2, 0, 0));
    ATTRIB_CURSURF *x = new ATTRIB_CURSURF(a);
    x->set_start_side(1);
    FILE *fp = tmpfile();
    ENTITY_LIST none, pieces;
    pieces.add(b);
    {
        entity_test::debug_file_scope traced(fp);
        // The level belongs to the module and not to this test, so it is set back to 0 before the
        // block ends.
        mesh_attrib_module_header.level = 30;
        split_attrib_n_wise(a, none);
        split_attrib_n_wise(a, pieces);
        merge_attrib_n_wise(a, pieces);
        mesh_attrib_module_header.level = 0;
    }
    rewind(fp);
    std::string text;
    int ch;
    // The character is held in an int so that EOF stays distinct from every byte value.
    while ((ch = fgetc(fp)) != EOF)
        text += (char)ch;
    fclose(fp);
    // Type names keep their letters; every number (the addresses) becomes "#".
    std::string masked_text;
    for (size_t i = 0; i < text.size();) {
        // A minus sign counts as part of a number only if a digit follows, so "-12" becomes one
        // "#" while a hyphen in a word is copied as it is.
        size_t j = i + (text[i] == '-' ? 1 : 0);
        if (j < text.size() && isdigit((unsigned char)text[j])) {
            while (j < text.size() && isdigit((unsigned char)text[j]))
                ++j;
            masked_text += '#';
            i = j;
        } else {
            masked_text += text[i++];
        }
    }
    // Digits within a type name are masked as well, which is why the names read "#d". The first
    // line ends after "to " because its list of pieces is empty.
    EXPECT_EQ(masked_text, "Split attributes from #d # to \n"
                           "Split attributes from #d # to #d #\n"
                           "merge attributes from #d # into #d \n");
    // These calls only trace here: the attribute stays on a unchanged, and b receives nothing.
    EXPECT_EQ(a->attrib(), x);
    EXPECT_EQ(x->start_side(), 1);
    EXPECT_EQ(b->attrib(), nullptr);
}

// A mesh of one curve element and one surface element standing in for both definitions.
class AttributeRecords : public MeshAttributes {
protected:
    com_cur cur_;
    // The test loses its chain itself.
    AttributeRecords() { cur_.set_lost(1); }
    void TearDown() override {
        // The lists point at elements that the base teardown loses, so they are emptied first.
        cur_.get_scan_list().clear_lists();
        MeshAttributes::TearDown();
    }
};

TEST_F(AttributeRecords, CurveAttributeWithoutSurface) {
    ELEM1D *e = piece(position(0, 0, 0), position(1, 0, 0));
    cur_.set_element(e);
    ATTRIB_CURSURF *a = new ATTRIB_CURSURF(e);
    a->set_start_side(1);
    a->set_end_side(2);
    ENTITY_LIST used;
    std::string const text = text_of([&] { a->save(NULL_REF, cur_.get_scan_list(), used); });
    // The first four numbers after the name are a common part, with next, previous and owner in
    // second to fourth place; $-1 is null and $0 is the element. Four null surface and node
    // references follow, then start side 1, end side 2 and coincident side -1.
    EXPECT_EQ(text, "cs-ms-attrib $-1 $-1 $-1 $0 $-1 $-1 $-1 $-1 1 2 -1 ");
    EXPECT_EQ(used.count(), 0);

    scan_list table;
    // The first element added gets number 0, which is what the owner field $0 refers to.
    table.add_element(e);
    ENTITY *r = nullptr;
    reading(text, [&] { r = restore_record(); });
    ASSERT_TRUE(is_ATTRIB_CURSURF(r));
    ATTRIB_CURSURF *back = static_cast<ATTRIB_CURSURF *>(r);
    back->fix_pointers(nullptr, table, used);
    EXPECT_EQ(back->start_side(), 1);
    EXPECT_EQ(back->end_side(), 2);
    EXPECT_EQ(back->coincident_side(), -1);
    EXPECT_EQ(back->flags(), 0);
    EXPECT_EQ(back->entity(), e);
    // Restored unattached to its owner's chain: detach before losing.
    back->lose();
}

TEST_F(AttributeRecords, FreeNodeAttributeRestoresItsOwnerAndChain) {
    ELEM1D *e = piece(position(0, 0, 0), position(1, 0, 0));
    cur_.set_element(e);
    // A new attribute goes to the head of its owner's chain, so the one made second comes first
    // and is numbered 0.
    ATTRIB_NODE *second = new ATTRIB_NODE(e);
    second->set_side(1);
    ATTRIB_NODE *first = new ATTRIB_NODE(e);
    first->set_side(2);
    first->set_coords(position(0.5, 0, 0));
    ENTITY_LIST used;
    scan_list &s = cur_.get_scan_list();
    std::string const text = text_of([&] {
        first->save(NULL_REF, s, used);
        second->save(NULL_REF, s, used);
    });
    // The first record names attribute 1 as its next and the second names attribute 0 as its
    // previous. Both name element 0 as owner, then give the side and three coordinates.
    EXPECT_EQ(text, "node-ms-attrib $-1 $1 $-1 $0 2 0.5 0 0 node-ms-attrib $-1 $-1 $0 $0 1 0 0 0 ");

    // Restored: records in order into the table, then every fix-up.
    scan_list table;
    // A different element from the one saved, so finding it as owner shows that the number was
    // looked up in the new table.
    ELEM1D *e2 = piece(position(0, 0, 0), position(1, 0, 0));
    table.add_element(e2);
    std::vector<ATTRIB_NODE *> back;
    reading(text, [&] {
        for (int i = 0; i < 2; ++i) {
            ENTITY *r = restore_record();
            ASSERT_TRUE(is_ATTRIB_NODE(r));
            back.push_back(static_cast<ATTRIB_NODE *>(r));
            table.add_attrib(back.back());
        }
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so the count is checked here
    // before the records are indexed.
    ASSERT_EQ(back.size(), 2u);
    // Fix-up waits until both are in the table, because record 0 refers forward to attribute 1.
    for (ATTRIB_NODE *b : back)
        b->fix_pointers(nullptr, table, used);
    EXPECT_EQ(back[0]->entity(), e2);
    EXPECT_EQ(back[0]->next(), back[1]);
    EXPECT_EQ(back[1]->previous(), back[0]);
    EXPECT_EQ(back[0]->side(), 2);
    EXPECT_EQ(back[0]->coords().x(), 0.5);
    // The owner takes the chain as its element's record would give it.
    static_cast<ENTITY *>(e2)->set_attrib(back[0]);

    // A mesh copy: numbers in the source, fixed through the copy's table.
    ATTRIB_MESH *c0 = first->copy(NULL_REF, s, used);
    ATTRIB_MESH *c1 = second->copy(NULL_REF, s, used);
    ASSERT_TRUE(is_ATTRIB_NODE(c0));
    scan_list target;
    ELEM1D *e3 = piece(position(0, 0, 0), position(1, 0, 0));
    target.add_element(e3);
    // The copies go in with the same order as in the source, since the next number held by c0 is 1
    // and must lead to c1.
    target.add_attrib(c0);
    target.add_attrib(c1);
    c0->fix_pointers(nullptr, target, used);
    c1->fix_pointers(nullptr, target, used);
    EXPECT_EQ(c0->entity(), e3);
    EXPECT_EQ(c0->next(), c1);
    EXPECT_EQ(static_cast<ATTRIB_NODE *>(c0)->side(), 2);
    static_cast<ENTITY *>(e3)->set_attrib(c0);
}

TEST_F(AttributeRecords, BackPointersAndLinksWriteEveryRecordTheyAreCounted) {
    // Surface side: a back-pointer without a curve and a link, on the surface element.
    test_msh_sur sur;
    P2NODE *n = keep(new P2NODE(position(0, 0, 0)));
    TEST_TRI *t = keep(new TEST_TRI(n, n, n));
    sur.set_node(n);
    sur.set_element(t);
    // The element's link is made after this back-pointer and so heads the chain. That gives the
    // numbering link 0, back-pointer 1, and link 2 on the node.
    new ATTRIB_SURFBACK(t);
    new ATTRIB_LINK(t, t, nullptr, &sur);
    new ATTRIB_LINK(n, n, nullptr, &sur);
    scan_list &s = sur.get_scan_list();
    ENTITY_LIST used;
    int const count = s.count_attrib();
    ASSERT_EQ(count, 3);
    std::string const text = text_of([&] {
        for (int i = 0; ATTRIB_MESH *a = s.get_attrib_from_list(i); ++i)
            a->save(NULL_REF, s, used);
        write_id("end");
    });
    // Owners that are nodes are written as negative numbers below the null value -1: node k
    // becomes -(k + 2), so node 0 is $-2. Elements keep their plain number, as in $0.
    EXPECT_EQ(text, "link-ms-attrib $-1 $1 $-1 $0 bk-ms-attrib $-1 $-1 $0 $0 $-1 $-1 "
                    "link-ms-attrib $-1 $-1 $-1 $-2 end ");

    // Restoring the saved count of records leaves the stream at what follows.
    scan_list table;
    table.add_node(n);
    table.add_element(t);
    std::vector<ATTRIB_MESH *> back;
    char next[64] = "";
    reading(text, [&] {
        for (int i = 0; i < count; ++i) {
            ENTITY *r = restore_record();
            ASSERT_TRUE(is_ATTRIB_MESH(r));
            back.push_back(static_cast<ATTRIB_MESH *>(r));
            table.add_attrib(back.back());
        }
        // The word read here is "end" only if each record took in exactly the fields that were
        // written for it.
        read_id(next, sizeof next);
    });
    EXPECT_STREQ(next, "end");
    ASSERT_EQ(back.size(), 3u);
    for (ATTRIB_MESH *b : back)
        b->fix_pointers(nullptr, table, used);
    EXPECT_TRUE(is_ATTRIB_LINK(back[0]));
    EXPECT_EQ(back[0]->entity(), t);
    EXPECT_EQ(back[0]->next(), back[1]);
    // The saved text has no field for this pointer, so it comes back null.
    EXPECT_EQ(static_cast<ATTRIB_LINK *>(back[0])->source_surface, nullptr);
    EXPECT_EQ(back[2]->entity(), n);
    ATTRIB_SURFBACK *bk = static_cast<ATTRIB_SURFBACK *>(back[1]);
    EXPECT_EQ(bk->user(), nullptr);
    EXPECT_EQ(bk->curve(), nullptr);
    for (ATTRIB_MESH *b : back)
        b->lose();
    s.clear_lists();
}

TEST_F(AttributeRecords, DamagedAttributeNumbersAreRefused) {
    ELEM1D *e = piece(position(0, 0, 0), position(1, 0, 0));
    TEST_TRI *t = keep(new TEST_TRI);
    char const *const damaged[] = {
        "node-ms-attrib $-1 $-1 $-1 $4 2 0.5 0 0 ",      // no element 4
        "node-ms-attrib $-1 $7 $-1 $0 2 0.5 0 0 ",       // no attribute 7
        "cs-ms-attrib $-1 $-1 $-1 $1 $-1 $-1 $-1 $-1 1 2 -1 ",  // a surface element owning a curve attribute
        "bk-ms-attrib $-1 $-1 $-1 $0 $-1 $-1 ",          // a curve element owning a back-pointer
        "node-ms-attrib $-1 $-1 $-1 $-5 2 0.5 0 0 ",     // no node 3
    };
    int const bad = BAD_ENTITY_ID;
    for (char const *d : damaged) {
        // The table holds the curve element as 0, the surface element as 1, and no nodes or
        // attributes. Numbers 4, 7 and node 3 are therefore out of range, while the two wrong
        // owners are in range but of the wrong kind.
        scan_list table;
        table.add_element(e);
        table.add_element(t);
        ENTITY *r = nullptr;
        reading(d, [&] { r = restore_record(); });
        // Restoring a damaged record still succeeds, because its numbers are checked only when
        // fix_pointers looks them up.
        ASSERT_TRUE(is_ATTRIB_MESH(r)) << d;
        ENTITY_LIST used;
        EXPECT_EQ(obri_test::trapped([&] { static_cast<ATTRIB_MESH *>(r)->fix_pointers(nullptr, table, used); }), bad)
            << d;
        // The fix-up was cut short, so fields may still hold numbers instead of pointers; such a
        // record goes through lose_restored and not lose.
        r->lose_restored();
    }
}

}  // namespace

namespace {

using namespace mesh_test;

// A test entity stands for the mesh surface entity: the hooks give its definition.
test_msh_sur *hooked_surface = nullptr;
int is_test_surface(ENTITY const *e) { return is_TEST_ENT(e); }
// Ignores its argument and gives the one current definition, so a test must set hooked_surface
// before it saves or fixes anything.
msh_sur *test_surface_def(ENTITY *) { return hooked_surface; }

class CrossMeshRecords : public MeshAttributes {
protected:
    void SetUp() override {
        MeshAttributes::SetUp();
        // The hooks in force are read before they are replaced, because TearDown has to put them
        // back for later tests.
        installed_ = get_mesh_entity_hooks();
        set_mesh_entity_hooks(mesh_entity_hooks{is_test_surface, test_surface_def, nullptr, nullptr});
    }
    // The mesh geometry entities' own, installed at load.
    mesh_entity_hooks installed_{};
    void TearDown() override {
        set_mesh_entity_hooks(installed_);
        hooked_surface = nullptr;
        MeshAttributes::TearDown();
    }
};

TEST_F(CrossMeshRecords, ACurveAttributeNamesTheSurfacesObjectsInTheSurfacesNumbering) {
    test_msh_sur sur;
    hooked_surface = &sur;
    P2NODE *n = keep(new P2NODE(position(0, 0, 0)));
    TEST_TRI *t = keep(new TEST_TRI(n, n, n));
    sur.set_node(n);
    sur.set_element(t);
    ATTRIB_SURFBACK *bk = new ATTRIB_SURFBACK(t);
    ENTITY *surface_entity = keep(new TEST_ENT(1));

    com_cur cur;
    cur.set_lost(1);  // the test loses its chain itself
    ELEM1D *e = piece(position(0, 0, 0), position(1, 0, 0));
    cur.set_element(e);
    ATTRIB_CURSURF *cs = new ATTRIB_CURSURF(e);
    cs->set_surf(surface_entity);
    cs->set_surf_attrib(bk);
    bk->set_user(cs);
    cs->set_start_side(1);
    cs->set_end(n);

    ENTITY_LIST entities;
    entities.add(surface_entity);
    ENTITY_LIST used;
    std::string const text = text_of([&] { cs->save(entities, cur.get_scan_list(), used); });
    // Each $0 counts in a different numbering: the owner among the curve's elements, the surface
    // in the entity list, the back-pointer among the surface's attributes, and the end node among
    // the surface's nodes. The start is a side, so its node is $-1 and its side 1 follows, then -1
    // for the end and for the coincident side.
    EXPECT_EQ(text, "cs-ms-attrib $-1 $-1 $-1 $0 $0 $0 $-1 $0 1 -1 -1 ");
    // The other mesh is noted by the entity holding it, which tells a surface from a curve.
    ASSERT_EQ(used.count(), 1);
    EXPECT_EQ(used[0], surface_entity);
    // Drops the numbering made for saving, so that the restore below relies only on the tables
    // filled by hand.
    cur.get_scan_list().clear_lists();
    sur.get_scan_list().clear_lists();

    // The surface's restore has filled its tables; the curve's holds its element.
    scan_list &surface_table = sur.get_scan_list();
    surface_table.add_node(n);
    surface_table.add_element(t);
    surface_table.add_attrib(bk);
    scan_list curve_table;
    curve_table.add_element(e);
    // The saved surface number 0 is an index into this array.
    ENTITY *array[] = {surface_entity};
    ENTITY *r = nullptr;
    reading(text, [&] { r = restore_record(); });
    ASSERT_TRUE(is_ATTRIB_CURSURF(r));
    ATTRIB_CURSURF *back = static_cast<ATTRIB_CURSURF *>(r);
    ENTITY_LIST used_back;
    back->fix_pointers(array, curve_table, used_back);
    EXPECT_EQ(back->surf(), surface_entity);
    EXPECT_EQ(back->surf_attrib(), bk);
    EXPECT_EQ(back->start_side(), 1);
    EXPECT_EQ(back->end(), n);
    // The record has no flags field, so the value comes from what was restored: 2 for the end
    // node, 4 for the surface entity and 8 for the surface attribute.
    EXPECT_EQ(back->flags(), 2 | 4 | 8);
    EXPECT_EQ(used_back.count(), 1);
    // A number outside the surface's numbering is refused.
    reading("cs-ms-attrib $-1 $-1 $-1 $0 $0 $0 $-1 $4 1 -1 -1 ", [&] { r = restore_record(); });
    // Only the end node's number differs from the good record. The surface has a single node,
    // number 0, so 4 is refused.
    EXPECT_EQ(obri_test::trapped([&] { static_cast<ATTRIB_CURSURF *>(r)->fix_pointers(array, curve_table, used_back); }),
              BAD_ENTITY_ID);
    r->lose_restored();
    surface_table.clear_arrays();
    // Losing a curve attribute also loses its back-pointer partner, and bk still belongs with cs.
    // Clearing the pointer first lets back go alone.
    back->set_surf_attrib(nullptr);
    back->lose();
}

}  // namespace
