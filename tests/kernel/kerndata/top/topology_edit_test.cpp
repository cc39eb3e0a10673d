// Topology editing: unsharing and reversing a face's parameter curves, and unlinking and
// removing entities with the owners left empty, on the block body and small trees.

#include "kernel/kerndata/top/topology_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/wire.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::bulletin_count;
using entity_test::operation;
using geometry_test::lost;
using obri_test::block_body;
using obri_test::compare_bodies;
using obri_test::lose_body_tree;
using obri_test::make_block_body;
using obri_test::topology_walk;

class TopEdit : public ModellerTest {};

// Each block body here spans these two corners, from z = 0 to z = 3.
position const low(0, 0, 0), high(1, 2, 3);

// The coedges of a face's first loop from its start.
std::vector<COEDGE *> ring_of(FACE *f) {
    // The walk ends either back at the start or at a null next, so it serves a closed ring and an
    // open chain alike. The face must have a loop with a start coedge, since neither is tested for
    // null.
    std::vector<COEDGE *> c;
    COEDGE *k = f->loop()->start();
    do {
        c.push_back(k);
        k = k->next();
    } while (k && k != f->loop()->start());
    return c;
}

// A parameter curve in the index form, whose sign shows each negation.
PCURVE *indexed_pcurve() { return new PCURVE(new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0)), 1, 0); }

// One row of the table: how many coedges use a curve, and whether unsharing must copy it. A copy
// is due only when both counts are above zero, since a curve used by this face alone can be
// changed in place however many of its coedges share it.
struct unshare_case {
    char const *what;
    int inside, outside;  // coedges of the face and of another face using the curve
    bool copied;
};

TEST_F(TopEdit, UnsharingCountsTheUsesInsideAndOutsideTheFace) {
    unshare_case const cases[] = {
        {"two in the face only", 2, 0, false},
        {"three in the face only", 3, 0, false},
        {"one in, one out", 1, 1, true},
        {"two in, one out", 2, 1, true},
        {"one in, two out", 1, 2, true},
        {"alone", 1, 0, false},
    };
    // Every row builds its own block and loses it at the end, so no use count carries over from
    // one row to the next.
    for (unshare_case const &uc : cases) {
        block_body b;
        PCURVE *p = nullptr;
        std::vector<COEDGE *> in, out;
        operation([&] {
            b = make_block_body(low, high);
            p = indexed_pcurve();
            std::vector<COEDGE *> const mine = ring_of(b.faces[0]), theirs = ring_of(b.faces[1]);
            // The first coedges of each ring are taken by count. Nothing checks the range, so a
            // new row must not ask for more coedges than a ring has.
            in.assign(mine.begin(), mine.begin() + uc.inside);
            out.assign(theirs.begin(), theirs.begin() + uc.outside);
            for (COEDGE *c : in)
                c->set_geometry(p);
            for (COEDGE *c : out)
                c->set_geometry(p);
        });
        // This fixes the starting count, for example 2 + 1 = 3 for "two in, one out". The later
        // counts mean nothing if it is wrong, so the test stops here.
        ASSERT_EQ(p->use_count(), uc.inside + uc.outside) << uc.what;
        BULLETIN_BOARD *bb = operation([&] { unshare_pcurves(b.faces[0]); });
        // The first inside coedge stands for the face: its curve is the copy when one was made and
        // p otherwise, and the loop below holds the others to it.
        PCURVE *now = in[0]->geometry();
        EXPECT_EQ(now != p, uc.copied) << uc.what;
        for (COEDGE *c : in)
            EXPECT_EQ(c->geometry(), now) << uc.what << ": the face's coedges still share one curve";
        for (COEDGE *c : out)
            EXPECT_EQ(c->geometry(), p) << uc.what;
        // The uses are divided, not added to. For "two in, one out" the 3 uses of p become 2 on
        // the copy and 1 on p, while the copy keeps the same reference curve and index.
        if (uc.copied) {
            EXPECT_EQ(now->use_count(), uc.inside) << uc.what;
            EXPECT_EQ(p->use_count(), uc.outside) << uc.what;
            EXPECT_EQ(now->ref_curve(), p->ref_curve()) << uc.what;
            EXPECT_EQ(now->index(), p->index()) << uc.what;
        } else {
            EXPECT_EQ(p->use_count(), uc.inside) << uc.what;
        }
        // The first roll undoes the unsharing, so every coedge must be back on p with the full
        // count.
        bb->roll();
        for (COEDGE *c : in)
            EXPECT_EQ(c->geometry(), p) << uc.what;
        EXPECT_EQ(p->use_count(), uc.inside + uc.outside) << uc.what;
        // Rolling the same board again redoes the edit, so the body is lost from the state in
        // which the operation left it.
        bb->roll();
        operation([&] { lose_body_tree(b.body); });
    }
}

// The three curves cover the three ways of sharing: own has one use, pair has two uses inside the
// face, and across has one use here and one on another face.
TEST_F(TopEdit, ReversingAFaceFlipsItsRingsAndNegatesEachCurveOnce) {
    block_body b;
    PCURVE *own = nullptr, *pair = nullptr, *across = nullptr;
    std::vector<COEDGE *> c, other;
    operation([&] {
        b = make_block_body(low, high);
        c = ring_of(b.faces[0]);
        other = ring_of(b.faces[1]);
        own = indexed_pcurve();
        pair = indexed_pcurve();
        across = indexed_pcurve();
        c[0]->set_geometry(own);
        c[1]->set_geometry(pair);
        c[2]->set_geometry(pair);
        c[3]->set_geometry(across);
        other[0]->set_geometry(across);
    });
    // The senses and links are noted first because the reversal changes the coedges in place. The
    // vector c still holds the old order afterwards, so index i means the same coedge before and
    // after.
    std::vector<int> senses;
    std::vector<COEDGE *> nexts, previouses;
    for (COEDGE *k : c) {
        senses.push_back(k->sense());
        nexts.push_back(k->next());
        previouses.push_back(k->previous());
    }
    int const face_sense = b.faces[0]->sense();
    operation([&] { reverse_face(b.faces[0]); });
    // A sense is 0 or 1, so 1 minus the old value is the opposite one.
    EXPECT_EQ(b.faces[0]->sense(), 1 - face_sense);
    for (size_t i = 0; i < c.size(); ++i) {
        EXPECT_EQ(c[i]->sense(), 1 - senses[i]) << i;
        // Each coedge swaps its two links: what came before it now follows it.
        EXPECT_EQ(c[i]->next(), previouses[i]) << i;
        EXPECT_EQ(c[i]->previous(), nexts[i]) << i;
    }
    EXPECT_EQ(b.faces[0]->loop()->start(), c[0]) << "a closed ring keeps its start";
    EXPECT_EQ(own->index(), -1);
    // The index starts at 1. One negation gives -1, while one per coedge would bring it back to 1.
    EXPECT_EQ(pair->index(), -1) << "a curve shared in the face is negated once";
    EXPECT_EQ(c[1]->geometry(), pair);
    // The curve shared with another face was copied first; only the copy turned.
    EXPECT_NE(c[3]->geometry(), across);
    // The two checks go together: -1 on the copy shows that this face's curve was turned, and 1 on
    // the original shows that the other face was left alone.
    EXPECT_EQ(c[3]->geometry()->index(), -1);
    EXPECT_EQ(across->index(), 1);
    EXPECT_EQ(other[0]->geometry(), across);
    topology_walk const walk(b.body);
    // The message reads faults[0] only when the expectation fails, which is when there is a first
    // fault to read.
    EXPECT_TRUE(walk.faults.empty()) << walk.faults[0];
    operation([&] { lose_body_tree(b.body); });
}

// The chain k[0], k[1], k[2] has null at both ends. Reversed, it runs k[2], k[1], k[0], so the
// loop has to start at k[2] for the whole chain to be reached from its start.
TEST_F(TopEdit, ReversingAnOpenChainMovesTheLoopStartToItsOtherEnd) {
    FACE *f = nullptr;
    BODY *body = nullptr;
    COEDGE *k[3] = {};
    operation([&] {
        for (int i = 0; i < 3; ++i)
            k[i] = new COEDGE(nullptr, 0, i ? k[i - 1] : nullptr, nullptr);
        f = new FACE(new LOOP(k[0], nullptr), nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
        // The face is hung in a full body so that lose_body_tree can take everything away at the
        // end.
        body = new BODY(new LUMP(new SHELL(f, nullptr, nullptr), nullptr));
    });
    operation([&] { reverse_face(f); });
    EXPECT_EQ(f->loop()->start(), k[2]);
    EXPECT_EQ(k[2]->next(), k[1]);
    EXPECT_EQ(k[1]->next(), k[0]);
    EXPECT_EQ(k[0]->next(), nullptr);
    EXPECT_EQ(k[2]->previous(), nullptr);
    // All three coedges were built with sense 0.
    for (COEDGE *c : k)
        EXPECT_EQ(c->sense(), 1);
    operation([&] { lose_body_tree(body); });
}

// Only the installed function pointer is compared; no face is transformed here.
TEST_F(TopEdit, TheFaceTransformUnsharesThroughItsHook) {
    EXPECT_EQ(face_unshare_pcurves_hook(), &unshare_pcurves);
}

// The new lump, shell, subshell and face each hold just the next one, so taking out the face
// empties every owner in turn. The climb ends at the body, which still has the block's lump.
TEST_F(TopEdit, RemovingAFaceWithoutLoopsClimbsToTheLumpAndKeepsTheBody) {
    BODY *body = nullptr;
    LUMP *kept_lump = nullptr, *lump = nullptr;
    SHELL *shell = nullptr;
    SUBSHELL *top = nullptr;
    FACE *face = nullptr;
    block_body b;
    operation([&] {
        b = make_block_body(low, high);
        body = b.body;
        kept_lump = body->lump();
        // The null first argument leaves the face without a loop. A face that has one is not taken
        // out by remove_face.
        face = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 9), unit_vector(0, 0, 1)), 0);
        top = new SUBSHELL(face, nullptr, nullptr);
        shell = new SHELL(nullptr, top, nullptr);
        lump = new LUMP(shell, nullptr);
        // The new lump goes in front of the block's, so removing it must move the head of the
        // body's list back to kept_lump.
        lump->set_next(kept_lump);
        body->set_lump(lump);
        lump->set_body(body);
        // The boxes are computed beforehand; otherwise a null bound after the removal would not
        // show that it had been reset.
        get_body_box(body);
    });
    // The face hangs from a subshell, not from the shell's own face list, yet it must still find
    // its shell.
    ASSERT_EQ(face->shell(), shell);
    BULLETIN_BOARD *bb = operation([&] {
        remove_face(face);
        EXPECT_TRUE(lost(face));
        EXPECT_TRUE(lost(top));
        EXPECT_TRUE(lost(shell));
        EXPECT_TRUE(lost(lump));
        EXPECT_FALSE(lost(body));
    });
    EXPECT_EQ(body->lump(), kept_lump);
    EXPECT_EQ(kept_lump->next(), nullptr);
    EXPECT_EQ(body->bound(), nullptr);
    EXPECT_NE(kept_lump->bound(), nullptr) << "the other lump keeps its box";
    // One roll brings back the whole chain, checked downwards from the body and upwards from the
    // face. The body is then lost in this undone state, which is why the face must go with it.
    bb->roll();
    EXPECT_EQ(body->lump(), lump);
    EXPECT_EQ(lump->shell(), shell);
    EXPECT_EQ(shell->subshell(), top);
    EXPECT_EQ(top->face_list(), face);
    EXPECT_EQ(face->subshell(), top);
    operation([&] {
        lose_body_tree(body);
        EXPECT_TRUE(lost(face));
    });
}

// The child subshell holds only the face that goes, so it goes too. The parent still has a face of
// its own, so the climb stops there and only the boxes from the parent upwards are reset.
TEST_F(TopEdit, RemovingAFaceStopsAtTheFirstOwnerThatHoldsMore) {
    BODY *body = nullptr;
    SUBSHELL *parent = nullptr, *child = nullptr;
    FACE *gone = nullptr, *stays = nullptr;
    operation([&] {
        gone = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), 0);
        stays = new FACE(nullptr, nullptr, new PLANE(position(0, 0, 1), unit_vector(0, 0, 1)), 0);
        child = new SUBSHELL(gone, nullptr, nullptr);
        parent = new SUBSHELL(stays, child, nullptr);
        body = new BODY(new LUMP(new SHELL(nullptr, parent, nullptr), nullptr));
        get_body_box(body);
    });
    // This makes sure that the parent had a box to reset before the null check further down.
    ASSERT_NE(parent->bound(), nullptr);
    operation([&] {
        remove_face(gone);
        EXPECT_TRUE(lost(gone));
        EXPECT_TRUE(lost(child));
        EXPECT_FALSE(lost(parent));
    });
    EXPECT_EQ(parent->child(), nullptr);
    EXPECT_EQ(parent->face_list(), stays);
    EXPECT_EQ(parent->bound(), nullptr);
    EXPECT_EQ(body->lump()->shell()->bound(), nullptr) << "the shell above the subshell is reset too";
    EXPECT_EQ(body->bound(), nullptr);
    EXPECT_NE(stays->bound(), nullptr) << "the face that stays keeps its box";
    operation([&] { lose_body_tree(body); });
}

// A face that still has a loop stays in place. Its own box and the body's are dropped, while the
// boxes of its loop and of a neighbouring face are kept.
TEST_F(TopEdit, RemovingAFaceThatStillHasALoopOnlyResetsBoxes) {
    block_body b;
    operation([&] {
        b = make_block_body(low, high);
        get_body_box(b.body);
    });
    FACE *f = b.faces[4];
    operation([&] {
        remove_face(f);
        EXPECT_FALSE(lost(f));
    });
    EXPECT_EQ(b.body->lump()->shell()->face_list(), b.faces[0]);
    // The list would begin at faces[0] with or without face 4, so it is this shell pointer that
    // shows the face still has its owner.
    EXPECT_EQ(f->shell(), b.body->lump()->shell());
    EXPECT_EQ(f->bound(), nullptr);
    EXPECT_EQ(b.body->bound(), nullptr);
    EXPECT_NE(b.faces[3]->bound(), nullptr);
    EXPECT_NE(f->loop()->bound(), nullptr);
    operation([&] { lose_body_tree(b.body); });
}

// Face 2 lies between two others, so face 1 has to be joined to face 3 while the head of the list
// stays the same.
TEST_F(TopEdit, ExtractingUnlinksFromTheMiddleOfAList) {
    block_body b;
    operation([&] {
        b = make_block_body(low, high);
        get_body_box(b.body);
    });
    SHELL *shell = b.body->lump()->shell();
    FACE *f = b.faces[2];
    operation([&] { extract_face(f, 0); });
    std::vector<FACE *> left;
    for (FACE *k = shell->face_list(); k; k = k->next_in_list())
        left.push_back(k);
    std::vector<FACE *> const want = {b.faces[0], b.faces[1], b.faces[3], b.faces[4], b.faces[5]};
    EXPECT_EQ(left, want);
    EXPECT_EQ(f->shell(), nullptr);
    EXPECT_EQ(f->next_in_list(), nullptr);
    EXPECT_EQ(shell->bound(), nullptr);
    EXPECT_EQ(b.body->bound(), nullptr);
    EXPECT_NE(f->bound(), nullptr) << "the face's own box is in its own coordinates";
    // Linked back where it was, the body is the block again.
    block_body fresh;
    operation([&] {
        // These three calls restore the links that the extraction cut: into the face, out of it,
        // and up to its shell.
        b.faces[1]->set_next(f);
        f->set_next(b.faces[3]);
        f->set_shell(shell);
        fresh = make_block_body(low, high);
    });
    // An empty string means that the comparison found no difference from a newly made block with
    // the same corners.
    EXPECT_EQ(compare_bodies(b.body, fresh.body), "");
    operation([&] {
        lose_body_tree(b.body);
        lose_body_tree(fresh.body);
    });
}

TEST_F(TopEdit, ExtractingAWireFromABodyKeepsTheOtherWires) {
    BODY *body = nullptr;
    WIRE *w[3] = {};
    operation([&] {
        // The wires are made last to first because each constructor takes the wire that follows:
        // w[2] gets null, w[1] gets w[2], and w[0] gets w[1].
        for (int i = 2; i >= 0; --i) {
            auto *e = new EDGE(new VERTEX(new APOINT(position(i, 0, 0))), new VERTEX(new APOINT(position(i, 1, 0))),
                               nullptr, 0);
            COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
            w[i] = new WIRE(c, i < 2 ? w[i + 1] : nullptr);
            c->set_wire(w[i]);
        }
        body = new BODY(w[0]);
        get_body_box(body);
    });
    operation([&] { extract_wire(w[1], 1); });
    EXPECT_EQ(body->wire(), w[0]);
    EXPECT_EQ(w[0]->next_in_list(), w[2]);
    EXPECT_EQ(w[1]->owner(), nullptr);
    EXPECT_EQ(w[1]->next_in_list(), nullptr);
    EXPECT_EQ(body->bound(), nullptr);
    operation([&] {
        // The extracted wire is no longer under the body, so losing the tree does not reach it and
        // its parts are lost one by one below.
        obri_test::lose_body_tree(body);
        COEDGE *c = w[1]->coedge();
        EDGE *e = c->edge();
        // The edge and both vertices are fetched before the first lose, so that no pointer is read
        // from an entity already lost. The points need no call of their own, since each goes with
        // the vertex that was its last user.
        VERTEX *ends[2] = {e->start(), e->end()};
        c->lose();
        e->lose();
        for (VERTEX *v : ends)
            v->lose();
        w[1]->lose();
    });
}

// The body has only this lump, so it is left empty for either value of the flag, and must survive
// both times. The lump keeps its own box; the body's is reset.
TEST_F(TopEdit, ExtractingALumpNeverLosesTheBody) {
    for (int flag : {0, 1}) {
        block_body b;
        operation([&] {
            b = make_block_body(low, high);
            get_body_box(b.body);
        });
        LUMP *lump = b.body->lump();
        operation([&] {
            extract_lump(lump, flag);
            EXPECT_FALSE(lost(b.body)) << flag;
            EXPECT_FALSE(lost(lump)) << flag;
        });
        EXPECT_EQ(b.body->lump(), nullptr) << flag;
        EXPECT_EQ(lump->body(), nullptr) << flag;
        EXPECT_EQ(b.body->bound(), nullptr) << flag;
        EXPECT_NE(lump->bound(), nullptr) << flag;
        operation([&] {
            // The lump is linked back both ways so that losing the body's tree takes it as well.
            b.body->set_lump(lump);
            lump->set_body(b.body);
            lose_body_tree(b.body);
        });
    }
}

TEST_F(TopEdit, NullAndUnownedEntitiesChangeNothing) {
    LOOP *loop = nullptr;
    // The loop is made in an operation of its own, so that its creation does not count on the
    // board tested below.
    operation([&] { loop = new LOOP(); });
    // The board must end empty, so a call with null or with an unowned loop may not record even a
    // change that has no effect.
    BULLETIN_BOARD *bb = operation([&] {
        extract_loop(loop, 1);
        extract_loop(nullptr, 1);
        extract_face(nullptr, 1);
        extract_wire(nullptr, 1);
        extract_subshell(nullptr, nullptr, 1);
        extract_shell(nullptr, 1);
        extract_lump(nullptr, 1);
        remove_loop(nullptr);
        remove_face(nullptr);
        remove_wire(nullptr);
        remove_subshell(nullptr, nullptr);
        remove_shell(nullptr);
        remove_lump(nullptr);
        unshare_pcurves(nullptr);
        reverse_face(nullptr);
    });
    EXPECT_EQ(bulletin_count(bb), 0);
    operation([&] { loop->lose(); });
}

}  // namespace
