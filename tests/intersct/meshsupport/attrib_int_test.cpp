/*
 * Checks ATTRIB_INT, the attribute that records on a mesh element a piece of an intersection
 * curve, together with the nodes and sides where the piece starts and ends. Two such attributes on
 * different elements can be partners and share one surf_surf_int, so negating, losing and rolling
 * back one of them must keep the other right and free the record once. Further tests save, restore
 * and copy elements and meshes, where these attributes come back bare or are left behind. Tests
 * that do not follow history switch logging off first; those that do run their changes through
 * in_board and delete the delta states at the end.
 */
#include "intersct/meshsupport/attrib_int.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/data/method.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/meshhusk/surface/tri3_msh_sur.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/meshsupport/elem_int_support.h"
#include "tests/support/save_files.h"

namespace {

using namespace elem_int_test;

class IntAttrib : public CrossingsTest {};

// A piece along the x axis from (0, 0, 0) to (2, 0, 0), with containments all different.
surf_surf_int *x_piece() {
    straight *line = new straight(position(0, 0, 0), unit_vector(1, 0, 0));
    // The line has unit speed from the origin, so parameters 0 and 2 are the two end points.
    line->limit(interval(0.0, 2.0));
    surf_surf_int *r = new surf_surf_int(line, nullptr, new surf_surf_term(position(0, 0, 0)),
                                         new surf_surf_term(position(2, 0, 0)));
    r->left_containment[0] = surf_inside;
    r->left_containment[1] = surf_coincident;
    r->right_containment[0] = surf_outside;
    r->right_containment[1] = surf_keep;
    return r;
}

bool near(position const &p, position const &q) { return (p - q).len() < 1e-12; }

// a on ea holding x_piece, and b on eb sharing it: each the other's partner.
void share_x_piece(TRI3_ELEM *ea, TRI3_ELEM *eb, ATTRIB_INT *&a, ATTRIB_INT *&b) {
    a = new ATTRIB_INT(ea, x_piece());
    b = new ATTRIB_INT(eb);
    b->share_ss_int(a);
    a->set_partner(b);
    b->set_partner(a);
}

// Two unit elements made outside history, for tests that follow the attributes through it.
void two_units(triangles &t, TRI3_ELEM *&ea, TRI3_ELEM *&eb) {
    // Logging is off only until this function returns, so what the caller does next is recorded in
    // history again.
    logging_off_scope quiet;
    ea = t.unit();
    eb = t.unit();
}

// Both attributes point to one record, so a negation that reversed it once for each partner would
// leave it as it was. The record must turn once while the senses, nodes and sides of both
// attributes follow.
TEST_F(IntAttrib, NegatingOnePartnerReversesTheSharedRecordOnce) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *ea = t.unit(), *eb = t.unit();
    ATTRIB_INT *a = nullptr, *b = nullptr;
    share_x_piece(ea, eb, a, b);
    // Each attribute gets a node at one end and a side at the other, so a swap shows at both ends,
    // including the empty ones.
    a->set_start_node(ea->index_node(0));
    a->set_end_side(1);
    b->set_start_side(2);
    b->set_end_node(eb->index_node(1));
    a->negate();
    surf_surf_int *r = a->ss_int();
    ASSERT_EQ(r, b->ss_int());
    // Reversed once: the ends swapped, and the curve's parameters there name them.
    EXPECT_TRUE(near(r->start_term->point, position(2, 0, 0)));
    EXPECT_TRUE(near(r->end_term->point, position(0, 0, 0)));
    EXPECT_TRUE(near(r->int_curve->eval_position(r->start_param), position(2, 0, 0)));
    EXPECT_TRUE(near(r->int_curve->eval_position(r->end_param), position(0, 0, 0)));
    // The parameters still increase from start to end although the ends have changed places, so
    // the curve itself was reversed and not just the two parameters exchanged.
    EXPECT_LT(r->start_param, r->end_param);
    // Reversing the curve exchanges its left and right. Entry 0 on the left was surf_inside and is
    // now the surf_outside that stood on the right; the index, which tells the surfaces apart,
    // stays the same.
    EXPECT_EQ(r->left_containment[0], surf_outside);
    EXPECT_EQ(r->right_containment[0], surf_inside);
    EXPECT_EQ(r->left_containment[1], surf_keep);
    EXPECT_EQ(r->right_containment[1], surf_coincident);
    // Both attributes follow.
    EXPECT_EQ(a->sense(), 1);
    EXPECT_EQ(b->sense(), 1);
    EXPECT_EQ(a->end_node(), ea->index_node(0));
    EXPECT_EQ(a->start_node(), nullptr);
    EXPECT_EQ(a->start_side(), 1);
    // The start had no side, so after the swap the end has none, which is written as -1.
    EXPECT_EQ(a->end_side(), -1);
    EXPECT_EQ(b->end_side(), 2);
    EXPECT_EQ(b->start_node(), eb->index_node(1));
    // Negating the other partner puts everything back.
    b->negate();
    EXPECT_TRUE(near(r->start_term->point, position(0, 0, 0)));
    EXPECT_TRUE(near(r->int_curve->eval_position(r->start_param), position(0, 0, 0)));
    EXPECT_EQ(r->left_containment[0], surf_inside);
    EXPECT_EQ(a->sense(), 0);
    EXPECT_EQ(b->sense(), 0);
    EXPECT_EQ(a->start_node(), ea->index_node(0));
}

// With no record there is no curve to turn, but the sense and the two ends must still change. The
// coincident side belongs to neither end and stays at 1.
TEST_F(IntAttrib, NegatingWithoutRecordOnlyTogglesAndSwaps) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *e = t.unit();
    ATTRIB_INT *a = new ATTRIB_INT(e);
    a->set_start_node(e->index_node(2));
    a->set_start_side(0);
    a->set_coincident_side(1);
    a->negate();
    EXPECT_EQ(a->sense(), 1);
    EXPECT_EQ(a->end_node(), e->index_node(2));
    EXPECT_EQ(a->end_side(), 0);
    EXPECT_EQ(a->start_node(), nullptr);
    EXPECT_EQ(a->start_side(), -1);
    EXPECT_EQ(a->coincident_side(), 1);
    EXPECT_EQ(a->ss_int(), nullptr);
    a->negate();
    EXPECT_EQ(a->sense(), 0);
}

// The shared record is freed once whichever partner goes first, and a partner that is left
// no longer names the one that went (the sanitizers see a double free or a use after free).
TEST_F(IntAttrib, PartnersFreeTheirRecordOnceInEitherOrder) {
    for (int first = 0; first < 2; ++first) {
        SCOPED_TRACE(first);
        logging_off_scope quiet;
        triangles t;
        TRI3_ELEM *ea = t.unit(), *eb = t.unit();
        ATTRIB_INT *a = nullptr, *b = nullptr;
        share_x_piece(ea, eb, a, b);
        // On the first turn a goes first and on the second b does, so both the attribute made with
        // the record and the one that shares it are tried as the survivor.
        ATTRIB_INT *gone = first ? b : a, *left = first ? a : b;
        gone->lose();
        EXPECT_EQ(left->partner(), nullptr);
        ASSERT_NE(left->ss_int(), nullptr);
        // Reads through the record after the partner has gone, which shows that it is still alive
        // and unchanged.
        EXPECT_TRUE(near(left->ss_int()->end_term->point, position(2, 0, 0)));
        // Negating would normally reach across to the partner. Here it must work on the survivor
        // alone.
        left->negate();
        left->lose();
    }
}

// Kept by history: roll-back copies share the record too, and the last of them frees it.
TEST_F(IntAttrib, HistoryCopiesShareTheRecord) {
    triangles t;
    TRI3_ELEM *ea = nullptr, *eb = nullptr;
    two_units(t, ea, eb);
    ATTRIB_INT *a = nullptr, *b = nullptr;
    in_board([&] { share_x_piece(ea, eb, a, b); });
    // A second attribute on each element changes the first's chain: each is backed up.
    in_board([&] {
        // Adding these attributes in a later board than the one that made a and b forces history
        // to keep copies of them as they were. Those copies hold the same record, so it has more
        // than two holders from here on.
        new ATTRIB_NODE(ea);
        new ATTRIB_NODE(eb);
        a->set_sense(1);
    });
    in_board([&] { a->lose(); });
    EXPECT_EQ(b->partner(), nullptr);
    in_board([&] { b->lose(); });
    // The backups go here, after both attributes have been lost, and with them the last hold on
    // the record.
    delete_all_delta_states();
}

// Rolling a loss back brings the partner link back with the attribute; forward again, the
// survivor names nothing.
TEST_F(IntAttrib, RolledBackLossRestoresThePartnerLink) {
    triangles t;
    TRI3_ELEM *ea = nullptr, *eb = nullptr;
    two_units(t, ea, eb);
    ATTRIB_INT *a = nullptr, *b = nullptr;
    in_board([&] { share_x_piece(ea, eb, a, b); });
    DELTA_STATE *made = nullptr, *lost = nullptr;
    // Noting the state here closes off the making of the attributes, so that the state noted after
    // the loss holds the loss alone and can be rolled without undoing the rest.
    ASSERT_TRUE(api_note_state(made).ok());
    ASSERT_NE(made, nullptr);
    in_board([&] { a->lose(); });
    ASSERT_TRUE(api_note_state(lost).ok());
    EXPECT_EQ(b->partner(), nullptr);
    // Changing to a state rolls it back; changing to it again rolls it forward.
    ASSERT_TRUE(api_change_state(lost).ok());
    // The attribute comes back at its old address, so the pointer a may be used again after the
    // roll back.
    EXPECT_EQ(ea->attrib(), a);
    EXPECT_EQ(b->partner(), a);
    EXPECT_EQ(a->partner(), b);
    // Sharing must come back as well as the links: both name one record, not two equal ones.
    EXPECT_EQ(a->ss_int(), b->ss_int());
    ASSERT_TRUE(api_change_state(lost).ok());
    EXPECT_EQ(b->partner(), nullptr);
    EXPECT_EQ(ea->attrib(), nullptr);
    // The survivor keeps its record even though the partner that brought it is gone again.
    ASSERT_NE(b->ss_int(), nullptr);
    delete_all_delta_states();
}

// Here the partners have a record each, with no curve and no end terms. Partnership alone must not
// be taken as sharing: each record is freed by its own attribute, and negating has to cope with
// the null curve.
TEST_F(IntAttrib, CoplanarPartnersEachFreeTheirOwnRecord) {
    for (int first = 0; first < 2; ++first) {
        SCOPED_TRACE(first);
        logging_off_scope quiet;
        triangles t;
        TRI3_ELEM *ea = t.unit(), *eb = t.unit();
        ATTRIB_INT *a = new ATTRIB_INT(ea, new surf_surf_int(nullptr, nullptr, nullptr, nullptr));
        ATTRIB_INT *b = new ATTRIB_INT(eb, new surf_surf_int(nullptr, nullptr, nullptr, nullptr));
        a->set_partner(b);
        b->set_partner(a);
        surf_surf_int *own = b->ss_int();
        a->negate();
        // Negating a changes the sense of b but must not replace or drop b's record.
        EXPECT_EQ(b->ss_int(), own);
        EXPECT_EQ(b->sense(), 1);
        (first ? b : a)->lose();
        (first ? a : b)->lose();
    }
}

// Saved as an entity record and restored: a bare attribute.
TEST_F(IntAttrib, SavedAndRestoredBare) {
    for (int text = 0; text < 2; ++text) {
        SCOPED_TRACE(text);
        logging_off_scope quiet;
        triangles t;
        TRI3_ELEM *e = t.unit(), *other = t.unit();
        ATTRIB_INT *a = new ATTRIB_INT(e, x_piece());
        ATTRIB_INT *b = new ATTRIB_INT(other);
        // These links lead to an attribute on an element that is not in the saved list. Every
        // other field is also given a value unlike its default, so that anything carried through
        // the file would show up after the restore.
        a->set_next(b);
        a->set_previous(b);
        a->set_partner(b);
        a->set_start_node(e->index_node(0));
        a->set_end_node(e->index_node(1));
        a->set_start_side(1);
        a->set_end_side(2);
        a->set_coincident_side(0);
        a->set_first_side(1);
        a->set_sense(1);
        ENTITY_LIST list;
        for (int i = 0; i < 3; ++i)
            list.add(e->index_node(i));
        list.add(e);
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, text, list).ok());
        std::string const bytes = obri_test::file_bytes(fp);
        // The type name is looked for only in the text form.
        if (text) {
            EXPECT_NE(bytes.find("int-ms-attrib"), std::string::npos);
        }
        ENTITY_LIST back;
        ASSERT_TRUE(api_restore_entity_list(fp, text, back).ok());
        fclose(fp);
        // Three nodes and the element, and nothing else: the element behind the partner link was
        // not drawn into the file. The order is that of the list, so the element is at index 3.
        ASSERT_EQ(back.count(), 4);
        ASSERT_TRUE(is_TRI3_ELEM(back[3]));
        ATTRIB *got = back[3]->attrib();
        ASSERT_TRUE(is_ATTRIB_INT(got));
        ATTRIB_INT *r = static_cast<ATTRIB_INT *>(got);
        // The link to its element is the one thing that survives. The record, the neighbours, the
        // partner, the nodes, the sides and the sense are all back at their defaults.
        EXPECT_EQ(r->entity(), back[3]);
        EXPECT_EQ(r->ss_int(), nullptr);
        EXPECT_EQ(r->next(), nullptr);
        EXPECT_EQ(r->previous(), nullptr);
        EXPECT_EQ(r->partner(), nullptr);
        EXPECT_EQ(r->start_side(), -1);
        EXPECT_EQ(r->end_side(), -1);
        EXPECT_EQ(r->coincident_side(), -1);
        EXPECT_EQ(r->start_node(), nullptr);
        EXPECT_EQ(r->end_node(), nullptr);
        EXPECT_EQ(r->sense(), 0);
        EXPECT_EQ(r->first_side(), 0);
        // The element is lost before the nodes it refers to.
        back[3]->lose();
        for (int i = 0; i < 3; ++i)
            back[i]->lose();
    }
}

// Answers with a number that cannot be confused with the 0 given when no method is looked up.
int answer_seven(void *, METHOD_ARGS const &) { return 7; }

// Arguments whose id differs from the "void" under which the test method is registered.
class OTHER_ARGS : public METHOD_ARGS {
public:
    char const *id() const override { return "other"; }
};

TEST_F(IntAttrib, TypeTestsAndMethods) {
    logging_off_scope quiet;
    triangles t;
    TRI3_ELEM *e = t.unit();
    ATTRIB_INT *a = new ATTRIB_INT(e);
    ATTRIB_NODE *n = new ATTRIB_NODE(e);
    EXPECT_TRUE(is_ATTRIB_INT(a));
    EXPECT_FALSE(is_ATTRIB_INT(nullptr));
    EXPECT_FALSE(is_ATTRIB_INT(n));
    EXPECT_TRUE(is_ATTRIB_MESH(a));
    EXPECT_STREQ(a->type_name(), "int");
    EXPECT_EQ(a->size(), (int)sizeof(ATTRIB_INT));
    // Level 0 asks for the type itself and a positive level counts down from the root of the class
    // tree. ATTRIB_INT is at level 3 with ATTRIB_MESH above it at level 2, and level 4 is deeper
    // than the type goes, so the answer is -1. A negative level counts upwards from the type, so
    // -1 also gives ATTRIB_MESH.
    int const levels[][2] = {{0, ATTRIB_INT_TYPE}, {3, ATTRIB_INT_TYPE}, {4, -1}, {2, ATTRIB_MESH_TYPE}};
    for (auto const &l : levels)
        EXPECT_EQ(a->identity(l[0]), l[1]) << l[0];
    EXPECT_EQ(a->identity(-1), ATTRIB_MESH_TYPE);

    METHOD_ID const id("int_attrib_test_method", "void");
    // Registration belongs to the class and not to one attribute, and it returns the function that
    // was there before. The test puts that one back below, so nothing stays behind for other
    // tests.
    METHOD_FUNCTION const before = ATTRIB_INT::add_method(id, answer_seven);
    EXPECT_EQ(a->call_method(id, VOID_ARGS()), 7);
    // Another argument type: nothing is looked up.
    EXPECT_EQ(a->call_method(id, OTHER_ARGS()), 0);
    ATTRIB_INT::add_method(id, before);
    // None registered: what the mesh attribute answers.
    EXPECT_EQ(a->call_method(id, VOID_ARGS()), static_cast<ATTRIB_MESH *>(n)->ATTRIB_MESH::call_method(id, VOID_ARGS()));
}

// A mesh saved or copied through its scan list leaves its working attributes behind and keeps
// the others, whatever their order on an element.
TEST_F(IntAttrib, MeshSaveAndCopyLeaveItBehind) {
    logging_off_scope quiet;
    position const p[4] = {position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)};
    par_pos const uv[4] = {par_pos(0, 0), par_pos(1, 0), par_pos(1, 1), par_pos(0, 1)};
    // Two triangles that share the diagonal from point 0 to point 2 and together cover the unit
    // square.
    int const tris[6] = {0, 1, 2, 0, 2, 3};
    tri3_msh_sur *mesh = new tri3_msh_sur(4, 2, p, tris, uv);
    MESHSURF *surf = new MESHSURF(meshsurf(mesh));
    ELEM2D *first = mesh->element();
    ELEM2D *second = static_cast<ELEM2D *>(first->next());
    // Working attributes before, between and after the kept ones.
    new ATTRIB_INT(first, x_piece());
    ATTRIB_NODE *n1 = new ATTRIB_NODE(first);
    n1->set_side(1);
    new ATTRIB_INT(first);
    ATTRIB_NODE *n2 = new ATTRIB_NODE(first);
    n2->set_side(2);
    new ATTRIB_INT(first);
    new ATTRIB_INT(second, x_piece());
    // The kept ones in their order on the element.
    std::vector<int> order;
    // The order is read from the chain rather than assumed from the order of creation, since a new
    // attribute need not be put at the end.
    for (ATTRIB *a = first->attrib(); a != nullptr; a = a->next())
        if (is_ATTRIB_NODE(a))
            order.push_back(static_cast<ATTRIB_NODE *>(a)->side());
    // Walks the chains of both elements: no working attribute may be left on either, and the kept
    // ones on the first must have the same sides in the same order. Skipping an attribute must
    // therefore leave the chain joined up on both sides of the gap.
    auto expect_kept = [&](ELEM2D const *e1, ELEM2D const *e2) {
        std::vector<int> sides;
        for (ATTRIB *a = e1->attrib(); a != nullptr; a = a->next()) {
            EXPECT_FALSE(is_ATTRIB_INT(a));
            if (is_ATTRIB_NODE(a))
                sides.push_back(static_cast<ATTRIB_NODE *>(a)->side());
        }
        EXPECT_EQ(sides, order);
        for (ATTRIB *a = e2->attrib(); a != nullptr; a = a->next())
            EXPECT_FALSE(is_ATTRIB_INT(a));
    };

    // The same mesh is saved in both forms and then copied. Its own working attributes are still
    // in place each time, so a later turn tests as much as the first.
    for (int text = 0; text < 2; ++text) {
        SCOPED_TRACE(text);
        ENTITY_LIST list;
        list.add(surf);
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(api_save_entity_list(fp, text, list).ok());
        rewind(fp);
        ENTITY_LIST back;
        ASSERT_TRUE(api_restore_entity_list(fp, text, back).ok());
        fclose(fp);
        ASSERT_EQ(back.count(), 1);
        ASSERT_TRUE(is_MESHSURF(back[0]));
        // The restored entity holds a meshsurf as its equation, and the mesh is reached through
        // that.
        msh_sur *r = static_cast<meshsurf const &>(static_cast<MESHSURF *>(back[0])->equation()).get_msh_sur();
        ASSERT_NE(r, nullptr);
        ELEM2D *e1 = r->element();
        ASSERT_NE(e1, nullptr);
        expect_kept(e1, static_cast<ELEM2D *>(e1->next()));
        back[0]->lose();
    }

    // A use is held on the mesh and on the copy while they are examined, and each is released once
    // below. The entity that was built on the mesh is lost last.
    add_use(mesh);
    msh_sur *c = mesh->copy();
    add_use(c);
    // The links of the copy are fixed before its elements and their attributes are walked.
    c->fix_pointers(nullptr);
    ASSERT_NE(c->element(), nullptr);
    expect_kept(c->element(), static_cast<ELEM2D *>(c->element()->next()));
    release_use(c);
    release_use(mesh);
    surf->lose();
}

// Never written inside a mesh's own record, but a damaged file can put one there: its links
// are the mesh's numbers like any other attribute's, checked as theirs are.
TEST_F(IntAttrib, OneInsideAMeshRecordIsFixedAsTheMeshsOwn) {
    // The text before and after the attribute record is the same for all cases, so that only the
    // links in that record decide whether the restore succeeds.
    std::string const face = "300 0 1 0           \n"
                             "7 Unknown 11 OBRI 3.0 NT 24 Mon Dec 28 07:19:46 2026 \n"
                             "-1 9.999999999999999547e-07 1.000000000000000036e-10 \n"
                             "compcurv-curve $-1 forward \n"
                             "1 1 open \n"
                             "p1-node $-1 $0 0 0 0 0 \n"
                             "1d-elem $0 s \n"
                             "p1-node $-1 $0 1 0 0 1 \n";
    std::string const end = "I I #\nEnd-of-OBRI-data \n";
    // The first row is the sound one, and each of the others changes a single link of it. A first
    // or second link that names record 0, or a last link of 3 in place of 0, must make the restore
    // fail.
    struct {
        char const *attrib;
        bool restores;
    } const cases[] = {
        {"int-ms-attrib $-1 $-1 $-1 $0 \n", true},
        {"int-ms-attrib $-1 $0 $-1 $0 \n", false},
        {"int-ms-attrib $0 $-1 $-1 $0 \n", false},
        {"int-ms-attrib $-1 $-1 $-1 $3 \n", false},
    };
    for (auto const &c : cases) {
        FILE *fp = tmpfile();
        ASSERT_NE(fp, nullptr);
        std::string const bytes = face + c.attrib + end;
        fwrite(bytes.data(), 1, bytes.size(), fp);
        rewind(fp);
        ENTITY_LIST back;
        bool const ok = api_restore_entity_list(fp, 1, back).ok();
        fclose(fp);
        EXPECT_EQ(ok, c.restores) << c.attrib;
        if (ok) {
            ASSERT_EQ(back.count(), 1);
            // Only a successful restore leaves an entity to delete.
            EXPECT_TRUE(api_del_entity(back[0]).ok());
        }
        // Logging is on in this test, so the history is cleared after every case, whether the
        // restore succeeded or failed, and the next one starts without it.
        delete_all_delta_states();
    }
}

}  // namespace
