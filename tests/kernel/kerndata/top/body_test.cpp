/*
 * Builds small trees of bodies, lumps, shells and subshells and checks what saving, restoring,
 * copying, rolling back and transforming do to them. Entities are made, changed and lost inside
 * operation(), which also hands back the bulletin board that the roll-back tests use. The helpers
 * build chains from the back, because the constructors take the rest of the list as an argument.
 * Faces are mostly checked through shell->face() and then next(), a walk that goes on into the
 * subshells. Tests that write an older file format set the save version just before saving and
 * reset it just after, since the setting outlives the call.
 */
#include "kernel/kerndata/top/body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace entity_test;
using obri_test::compare_bodies;
using obri_test::lose_body_tree;
using savres_test::restored;
using savres_test::saved;

// The four fixtures add nothing to SaveRestore; they only group the tests by the class under test.
class Body : public savres_test::SaveRestore {};
class Lump : public savres_test::SaveRestore {};
class Shell : public savres_test::SaveRestore {};
class Subshell : public savres_test::SaveRestore {};

// Turns an error name from this directory into its number, so that a test can ask warned() about
// it without holding the number itself.
int top_error(char const *ident) { return obri_test::error_number("kernel/kerndata/top", ident); }

// Each call makes a PLANE of its own, so no two faces share a surface; the use counts of 1 checked
// after a restore depend on that. The new face goes in front of next.
FACE *plane_face(FACE *next = nullptr, int sense = 0) {
    return new FACE(nullptr, next, new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)), sense);
}

// A chain of n plane faces.
FACE *faces(int n) {
    // With n = 0 the head stays null, which gives a shell without faces of its own.
    FACE *head = nullptr;
    for (int i = 0; i < n; ++i)
        head = plane_face(head);
    return head;
}

// Follows face() and next() rather than the shell's own list, so faces held in subshells are
// counted too. A shell with an empty own list and two faces in a nested subshell gives 2.
int count_walk(SHELL *s) {
    int n = 0;
    for (FACE *f = s->face(); f; f = f->next())
        ++n;
    return n;
}

// A body of one lump per entry of sizes, each lump one shell of that many faces.
BODY *body_of_lumps(std::vector<int> const &sizes) {
    LUMP *lumps = nullptr;
    // Runs from the last entry to the first because each new lump is put ahead of those already
    // made: for {2, 3} the lump of three faces is built first and the lump of two ends up at the
    // head. The test compares i before lowering it, so the unsigned index is never used after it
    // wraps, and an empty vector leaves lumps null.
    for (size_t i = sizes.size(); i-- > 0;)
        lumps = new LUMP(new SHELL(faces(sizes[i]), nullptr, nullptr), lumps);
    return new BODY(lumps);
}

// The entries of lumps are face counts, one per lump; warns tells whether saving that body as
// version 1.0 has to raise the OLD_MULTI_LUMP warning.
struct old_body_case {
    char const *name;
    std::vector<int> lumps;
    bool warns;
};

// A version 1.0 file carries only the first lump's content. The body {2, 3} therefore comes back
// as one lump with one shell of two faces, and the three faces of the second lump are gone, which
// is what the warning reports.
TEST_F(Body, Version100KeepsTheFirstLumpsFirstShellInANewLump) {
    old_body_case const cases[] = {
        {"two lumps", {2, 3}, true},
        {"one lump", {2}, false},
        {"no lump", {}, false},
    };
    for (old_body_case const &c : cases) {
        BODY *body = nullptr;
        ENTITY_LIST list;
        operation([&] {
            // BODY can be built from a lump list or from a wire list, so a bare nullptr would be
            // ambiguous; the cast picks the lump constructor.
            body = c.lumps.empty() ? new BODY(static_cast<LUMP *>(nullptr)) : body_of_lumps(c.lumps);
            list.add(body);
        });
        // Starts the warnings afresh for each case, so that the warning expected from the first
        // case can't be taken for one raised by the next.
        init_warnings();
        set_save_file_version(1, 0);
        std::string const file = saved(list);
        // Goes back to the current format before anything else is saved; the second save further
        // down relies on it.
        set_save_file_version(0, -1);
        EXPECT_EQ(savres_test::warned(top_error("OLD_MULTI_LUMP")), c.warns) << c.name;
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, 1, back), 0) << c.name; });
        BODY *got = static_cast<BODY *>(back[0]);
        ASSERT_TRUE(is_BODY(got)) << c.name;
        // A body without lumps has to come back without one: the restore must not make an empty
        // lump for it.
        if (c.lumps.empty()) {
            EXPECT_EQ(got->lump(), nullptr) << c.name;
        } else {
            LUMP *l = got->lump();
            ASSERT_TRUE(is_LUMP(l)) << c.name;
            EXPECT_EQ(l->next(), nullptr) << c.name;
            EXPECT_EQ(l->body(), got) << c.name;
            SHELL *s = l->shell();
            ASSERT_TRUE(is_SHELL(s)) << c.name;
            EXPECT_EQ(s->lump(), l) << c.name;
            EXPECT_EQ(s->next(), nullptr) << c.name;
            // Only the first entry counts here, since the other lumps were not written: 2 for the
            // case {2, 3}.
            EXPECT_EQ(count_walk(s), c.lumps[0]) << c.name;
            // The restored faces must point back to the restored shell, and each plane must have
            // exactly its one face as user. A count that was off would make a plane go too early
            // or stay behind when the faces are lost.
            for (FACE *f = s->face(); f; f = f->next()) {
                EXPECT_EQ(f->shell(), s) << c.name;
                EXPECT_EQ(static_cast<SURFACE *>(f->geometry())->use_count(), 1) << c.name;
            }
            // Saved again in this release it reads back the same.
            ENTITY_LIST again, list2;
            list2.add(got);
            std::string const now = saved(list2);
            operation([&] { ASSERT_EQ(restored(now, 1, again), 0); });
            EXPECT_EQ(compare_bodies(got, static_cast<BODY *>(again[0])), "") << c.name;
            operation([&] { lose_body_tree(static_cast<BODY *>(again[0])); });
        }
        // The restored tree and the original share no entities, so both have to be lost.
        operation([&] {
            lose_body_tree(got);
            lose_body_tree(body);
        });
    }
}

// Here the first lump holds two shells. Both must survive the old format, and both must name the
// new lump, not just the shell at the head of the list.
TEST_F(Body, Version100GivesEveryShellOfTheFirstLumpTheNewLump) {
    BODY *body = nullptr;
    ENTITY_LIST list;
    operation([&] {
        // Made first because the other shell takes it as its next.
        SHELL *second = new SHELL(faces(1), nullptr, nullptr);
        body = new BODY(new LUMP(new SHELL(faces(2), nullptr, second), nullptr));
        list.add(body);
    });
    set_save_file_version(1, 0);
    std::string const file = saved(list);
    set_save_file_version(0, -1);
    ENTITY_LIST back;
    operation([&] { ASSERT_EQ(restored(file, 1, back), 0); });
    BODY *got = static_cast<BODY *>(back[0]);
    ASSERT_TRUE(is_LUMP(got->lump()));
    SHELL *first = got->lump()->shell();
    ASSERT_TRUE(is_SHELL(first));
    ASSERT_TRUE(is_SHELL(first->next()));
    EXPECT_EQ(first->lump(), got->lump());
    EXPECT_EQ(first->next()->lump(), got->lump());
    // Two faces in one shell and one in the other make 3; the sum shows that no face was dropped
    // on the way.
    EXPECT_EQ(count_walk(first) + count_walk(first->next()), 3);
    operation([&] {
        lose_body_tree(got);
        lose_body_tree(body);
    });
}

// A shell holding wire w in its own list and wire v in its subshell's, in a body.
BODY *shell_with_wire(WIRE *&w, WIRE *&v) {
    // The subshell has no faces, so it is in the tree only to carry wire v.
    SUBSHELL *sub = new SUBSHELL(nullptr, nullptr, nullptr);
    SHELL *s = new SHELL(faces(1), sub, nullptr);
    w = new WIRE(nullptr, nullptr);
    // The links are set in both directions by hand: the wire names its shell, and the shell's list
    // starts with the wire.
    w->set_shell(s);
    s->set_wire(w);
    v = new WIRE(nullptr, nullptr);
    v->set_shell(s);
    // Wire v names the shell as well as the subshell, but only the subshell has it in its list.
    v->set_subshell(sub);
    sub->set_wire(v);
    return new BODY(new LUMP(s, nullptr));
}

// The cases lie on both sides of version 1.7. At 1.6 the shell, its face and its subshell are
// still restored, but both wire lists come back null; from 1.7 on both lists are there again.
TEST_F(Shell, WireListsOfShellsAndSubshellsAreSavedFromVersion107) {
    struct {
        int major, minor;
        bool kept;
    } const cases[] = {{1, 6, false}, {1, 7, true}, {3, 0, true}};
    for (auto const &c : cases) {
        BODY *body = nullptr;
        WIRE *w = nullptr, *v = nullptr;
        ENTITY_LIST list;
        operation([&] {
            body = shell_with_wire(w, v);
            list.add(body);
        });
        set_save_file_version(c.major, c.minor);
        std::string const file = saved(list);
        set_save_file_version(0, -1);
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, 1, back), 0); });
        BODY *got = static_cast<BODY *>(back[0]);
        SHELL *s = got->lump()->shell();
        EXPECT_EQ(s->lump(), got->lump());
        // The single face sits in the shell's own list and must be there at each version, whether
        // or not the wires were kept.
        EXPECT_EQ(count_walk(s), 1);
        ASSERT_TRUE(is_SUBSHELL(s->subshell()));
        if (c.kept) {
            ASSERT_TRUE(is_WIRE(s->wire_list())) << c.major << c.minor;
            // The restored wire must report the shell as its owner, so the back pointer is checked
            // along with the list.
            EXPECT_EQ(s->wire_list()->owner(), s);
            ASSERT_TRUE(is_WIRE(s->subshell()->wire_list())) << c.major << c.minor;
        } else {
            EXPECT_EQ(s->wire_list(), nullptr) << c.major << c.minor;
            EXPECT_EQ(s->subshell()->wire_list(), nullptr) << c.major << c.minor;
        }
        operation([&] {
            lose_body_tree(got);
            lose_body_tree(body);
        });
    }
}

// Shell own faces, then subshells: the walk order is the order of the labels.
struct labelled_tree {
    BODY *body;
    SHELL *shell;
    SUBSHELL *top, *child, *grandchild, *second;
    // The faces in the order in which the walk should meet them, f0 to f5. Tests compare these
    // pointers, not the contents of the faces.
    std::vector<FACE *> order;
};

// shell: [f0, f1]; top: []; child of top: [f2]; grandchild: [f3, f4]; second top-level: [f5].
labelled_tree make_labelled_tree() {
    labelled_tree t;
    FACE *f[6];
    // Counts down because f[0] and f[3] take the following face as their next: f[1] must exist
    // before f[0], and f[4] before f[3]. The other faces get no successor, so they end their
    // lists.
    for (int i = 5; i >= 0; --i)
        f[i] = plane_face(i == 0 || i == 3 ? f[i + 1] : nullptr);
    // Built from the bottom up, since a subshell's constructor takes its faces, its first child
    // and its next sibling. The grandchild comes before the child, and both child and second come
    // before top.
    t.grandchild = new SUBSHELL(f[3], nullptr, nullptr);
    t.child = new SUBSHELL(f[2], t.grandchild, nullptr);
    t.second = new SUBSHELL(f[5], nullptr, nullptr);
    t.top = new SUBSHELL(nullptr, t.child, t.second);
    t.shell = new SHELL(f[0], t.top, nullptr);
    t.body = new BODY(new LUMP(t.shell, nullptr));
    t.order.assign(f, f + 6);
    return t;
}

// The walk should give f0 and f1 from the shell, pass through the faceless top to f2 in the child,
// go down to f3 and f4 in the grandchild, and only then move on to f5 in top's sibling.
TEST_F(Shell, TheWalkVisitsOwnFacesThenTheTreeDepthFirst) {
    labelled_tree t;
    operation([&] { t = make_labelled_tree(); });
    std::vector<FACE *> walked;
    // Six faces are expected; the limit of 20 ends the loop if next() ever goes round in a circle,
    // so that the comparison fails instead of the test hanging.
    for (FACE *f = t.shell->face(); f && walked.size() < 20; f = f->next())
        walked.push_back(f);
    EXPECT_EQ(walked, t.order);
    // Every face knows its shell; those in subshells also their subshell.
    SUBSHELL *holder[6] = {nullptr, nullptr, t.child, t.grandchild, t.grandchild, t.second};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t.order[i]->shell(), t.shell) << i;
        EXPECT_EQ(t.order[i]->subshell(), holder[i]) << i;
        // The owner of a face is the shell even where a subshell holds the face.
        EXPECT_EQ(t.order[i]->owner(), t.shell) << i;
    }
    // The subshell top has no faces of its own, so its face() must answer with f2 from its child.
    EXPECT_EQ(t.top->face(), t.order[2]);
    EXPECT_EQ(t.shell->first_face(), t.order[0]);
    operation([&] { lose_body_tree(t.body); });
}

// Neither the shell nor its top subshell has faces; the first one lies two levels down.
TEST_F(Shell, FaceReachesThroughAnEmptyOwnListIntoAChildSubshell) {
    FACE *first = nullptr;
    SHELL *shell = nullptr;
    SUBSHELL *top = nullptr;
    BODY *body = nullptr;
    operation([&] {
        first = faces(2);
        top = new SUBSHELL(nullptr, new SUBSHELL(first, nullptr, nullptr), nullptr);
        shell = new SHELL(nullptr, top, nullptr);
        body = new BODY(new LUMP(shell, nullptr));
    });
    // face_list() gives the shell's own list and so stays null, while face() searches on below it.
    EXPECT_EQ(shell->face_list(), nullptr);
    EXPECT_EQ(shell->face(), first);
    EXPECT_EQ(top->first_face(), first);
    EXPECT_EQ(count_walk(shell), 2);
    operation([&] { lose_body_tree(body); });
}

// Wire a hangs in the child of top and wire b in top's sibling, while the shell and top have none.
// Finding a tests the way down, and reaching b from child tests the way back up and across.
TEST_F(Shell, WireReachesThroughEmptyOwnListsAndTheWalkGoesOn) {
    SHELL *shell = nullptr;
    SUBSHELL *top = nullptr, *child = nullptr, *later = nullptr;
    WIRE *a = nullptr, *b = nullptr;
    operation([&] {
        later = new SUBSHELL(nullptr, nullptr, nullptr);
        child = new SUBSHELL(nullptr, nullptr, nullptr);
        top = new SUBSHELL(nullptr, child, later);
        shell = new SHELL(nullptr, top, nullptr);
        a = new WIRE(nullptr, nullptr);
        b = new WIRE(nullptr, nullptr);
        child->set_wire(a);
        later->set_wire(b);
    });
    EXPECT_EQ(shell->wire(), a);
    EXPECT_EQ(top->wire(), a);
    // The child has no sibling, so the step climbs to top and goes on to the next subshell there.
    // After later nothing is left, and the face version finds nothing because the tree holds no
    // faces.
    EXPECT_EQ(subshell_next_wire(child), b);
    EXPECT_EQ(subshell_next_wire(later), nullptr);
    EXPECT_EQ(subshell_next_face(child), nullptr);
    operation([&] {
        // There is no body here to hand to lose_body_tree, so the entities are lost one by one:
        // wires first, then the subshells from the lowest up, then the shell.
        for (ENTITY *e : std::vector<ENTITY *>{a, b, later, child, top, shell})
            e->lose();
    });
}

// A subshell directly under a shell reports no owner at all, not the shell. Code that climbs by
// owner() stops there and has to get to the shell another way.
TEST_F(Subshell, OwnerIsTheParentAndNullAtTheTop) {
    SUBSHELL *child = nullptr, *top = nullptr;
    SHELL *shell = nullptr;
    operation([&] {
        child = new SUBSHELL(nullptr, nullptr, nullptr);
        top = new SUBSHELL(nullptr, child, nullptr);
        shell = new SHELL(nullptr, top, nullptr);
    });
    EXPECT_EQ(top->owner(), nullptr);
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(child->owner(), top);
    operation([&] {
        child->lose();
        top->lose();
        shell->lose();
    });
}

// Following owner() from the shell gives the lump, then the body, then null, which ends the climb.
TEST_F(Body, OwnersAreTheNextLevelUpAndABodyHasNone) {
    labelled_tree t;
    operation([&] { t = make_labelled_tree(); });
    LUMP *l = t.body->lump();
    EXPECT_EQ(t.body->owner(), nullptr);
    EXPECT_EQ(l->owner(), t.body);
    EXPECT_EQ(t.shell->owner(), l);
    EXPECT_EQ(l->body(), t.body);
    EXPECT_EQ(t.shell->lump(), l);
    operation([&] { lose_body_tree(t.body); });
}

// lookup(0) only asks for the class number and gives -1 as long as there is none; lookup(1)
// assigns one, and lookup(0) then returns the same number.
TEST_F(Body, LookupIsMinusOneUntilTheClassIsNumbered) {
    labelled_tree t;
    operation([&] { t = make_labelled_tree(); });
    std::vector<ENTITY *> const ents = {t.body, t.body->lump(), t.shell, t.top, t.order[0]};
    // All five classes are asked before the first of them is given a number, so the two loops
    // can't be merged without changing what is tested.
    for (ENTITY *e : ents)
        EXPECT_EQ(e->lookup(0), -1) << e->type_name();
    for (ENTITY *e : ents) {
        int const n = e->lookup(1);
        EXPECT_GE(n, 0) << e->type_name();
        EXPECT_EQ(e->lookup(0), n) << e->type_name();
    }
    operation([&] { lose_body_tree(t.body); });
}

TEST_F(Body, DebugLinesNameEachFieldInOrder) {
    labelled_tree t;
    operation([&] { t = make_labelled_tree(); });
    struct {
        ENTITY *e;
        std::vector<char const *> titles;
    } const cases[] = {
        {t.body, {"Lump list", "Wire list", "Transform", "Bounding box"}},
        {t.body->lump(), {"Owning body", "Next lump", "Shell list", "Bounding box"}},
        {t.shell, {"Owning lump", "Next shell", "Subshell list", "Face list", "Wire list", "Bounding box"}},
        {t.top, {"Parent subshell", "Next subshell", "Child list", "Face list", "Wire list", "Bounding box"}},
    };
    for (auto const &c : cases) {
        std::string const text = obri_test::written([&](FILE *fp) { c.e->debug_ent(fp); });
        size_t at = 0;
        for (char const *title : c.titles) {
            // Each search starts where the last title was found, so a title printed too early
            // counts as missing. When one is missing, at stays put and the remaining titles are
            // still checked.
            size_t found = text.find(title, at);
            EXPECT_NE(found, std::string::npos) << c.e->type_name() << ": " << title << "\n" << text;
            if (found != std::string::npos)
                at = found;
        }
    }
    operation([&] { lose_body_tree(t.body); });
}

TEST_F(Body, SaveRestoreAndCopyKeepTheTree) {
    labelled_tree t;
    ENTITY_LIST list;
    operation([&] {
        t = make_labelled_tree();
        // Sets two faces apart from the rest, so that the trees compared below are not made of
        // identical faces.
        t.order[1]->set_sense(1);
        t.order[3]->set_sides(1);
        t.order[3]->set_cont(0);
        list.add(t.body);
    });
    // Runs the same tree through the text form first and then through the other one.
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, text, back), 0); });
        BODY *got = static_cast<BODY *>(back[0]);
        EXPECT_EQ(compare_bodies(t.body, got), "") << text;
        EXPECT_NE(got, t.body);
        operation([&] { lose_body_tree(got); });
    }
    BODY *copy = nullptr;
    operation([&] { copy = static_cast<BODY *>(copy_entity_from_entity(t.body)); });
    ASSERT_TRUE(is_BODY(copy));
    EXPECT_EQ(compare_bodies(t.body, copy), "");
    // The copy must have faces of its own; sharing them with the original would have both trees
    // lose the same entities at the end.
    EXPECT_NE(copy->lump()->shell()->face(), t.order[0]);
    operation([&] {
        lose_body_tree(copy);
        lose_body_tree(t.body);
    });
}

TEST_F(Body, LosingABlockAndRollingBackGivesTheSameBlock) {
    obri_test::block_body block;
    // Taken before the block is lost and left alone afterwards, so it serves as the reference for
    // the state that the roll back has to bring back.
    BODY *copy = nullptr;
    operation([&] {
        block = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3), true);
        copy = static_cast<BODY *>(copy_entity_from_entity(block.body));
    });
    ASSERT_EQ(compare_bodies(block.body, copy), "");
    // The board of this operation is kept because rolling it undoes the loss, and rolling it again
    // repeats it.
    BULLETIN_BOARD *bb = operation([&] { lose_body_tree(block.body); });
    // The six planes went with their faces.
    for (FACE *f : block.faces)
        EXPECT_TRUE(geometry_test::lost(f->geometry()));
    // Brings the block back. Each plane must again have a use count of 1: the restored faces may
    // not add their use a second time.
    bb->roll();
    EXPECT_EQ(compare_bodies(block.body, copy), "");
    for (FACE *f : block.faces)
        EXPECT_EQ(static_cast<SURFACE *>(f->geometry())->use_count(), 1);
    // The first of these rolls repeats the loss and the second undoes it once more, so the block
    // is alive when it is finally lost below.
    bb->roll();
    bb->roll();
    operation([&] {
        lose_body_tree(copy);
        lose_body_tree(block.body);
    });
}

TEST_F(Body, ADamagedReferenceToAnotherClassIsRefused) {
    BODY *body = nullptr;
    ENTITY_LIST list;
    operation([&] {
        body = body_of_lumps({1});
        list.add(body);
    });
    std::string file = saved(list);
    // The body's lump reference ($1) made to name its own record.
    size_t at = file.find("\nbody $-1 $1 ");
    ASSERT_NE(at, std::string::npos) << file;
    // The replacement has the same 13 characters as the original, so only the one digit changes.
    // Record 0 is the body itself, and a body can't stand where a lump is expected.
    file.replace(at, 13, "\nbody $-1 $0 ");
    ENTITY_LIST back;
    int error = 0;
    operation([&] { error = restored(file, 1, back); });
    EXPECT_EQ(error, BAD_ENTITY_ID);
    operation([&] { lose_body_tree(body); });
}

// A body owns its transform and loses it with itself: a file in which two bodies name one
// transform is refused (else the second loss would read the transform the first freed).
TEST_F(Body, TwoBodiesNamingOneTransformAreRefused) {
    BODY *bodies[2] = {};
    ENTITY_LIST list;
    operation([&] {
        for (int i = 0; i < 2; ++i) {
            bodies[i] = body_of_lumps({1});
            // The shifts are 1 and 2 along x, so each body starts with a transform of its own.
            bodies[i]->set_transform(new TRANSFORM(translate_transf(vector(i + 1.0, 0, 0))));
            list.add(bodies[i]);
        }
    });
    std::string const file = saved(list);
    // Each body's record ends with its transform's reference; the second names the first's.
    std::vector<size_t> ends;
    // For each body record, keeps the position of the blank before the closing #, which is where
    // its last field ends.
    for (size_t at = file.find("\nbody "); at != std::string::npos; at = file.find("\nbody ", at + 1))
        ends.push_back(file.find(" #", at));
    ASSERT_EQ(ends.size(), 2u) << file;
    // Searches back from the end of the record for the last blank followed by $. Adding 1 skips
    // the blank, so for a record ending in " $5 #" the result is the position of $ and the text
    // "$5".
    auto reference_before = [&](size_t end) {
        size_t const from = file.rfind(" $", end - 1) + 1;
        return std::make_pair(from, file.substr(from, end - from));
    };
    auto const first = reference_before(ends[0]);
    auto const second = reference_before(ends[1]);
    // Both bodies must really name a transform; with the null reference $-1 in either place the
    // edit below would test something else.
    ASSERT_NE(first.second, "$-1");
    ASSERT_NE(second.second, "$-1");
    std::string damaged = file;
    // The two references may differ in length, so places after this point are looked up again in
    // the changed text.
    damaged.replace(second.first, second.second.size(), first.second);
    // With a history section that the restore skips, the transform no record names now goes
    // quietly (a file read without its history leaves what only the history held).
    size_t const head_end = damaged.find('\n');
    // The last character of the header line that isn't a blank is the history flag. It has to be 0
    // before it is changed to 1.
    size_t const flag = damaged.find_last_not_of(' ', head_end - 1);
    ASSERT_EQ(damaged[flag], '0');
    damaged[flag] = '1';
    size_t const end = damaged.find("End-of-OBRI-data");
    ASSERT_NE(end, std::string::npos);
    damaged.insert(end, "Begin-of-OBRI-History-Data\nEnd-of-OBRI-History-Section\n");
    // file is const and damaged isn't, so the cast gives both pointers one type, as the braced
    // list needs. The unchanged file is read first, which shows that two bodies with separate
    // transforms are accepted.
    for (std::string const *f : {&file, const_cast<std::string const *>(&damaged)}) {
        ENTITY_LIST back;
        int error = 0;
        operation([&] { error = restored(*f, 1, back); });
        EXPECT_EQ(error, f == &file ? 0 : BAD_ENTITY_ID) << *f;
        operation([&] {
            // An index of -1 and a null entry start the iteration at the front. The loop loses
            // whatever bodies the restore put in the list, and does nothing if it is empty.
            int index = -1;
            void *entry = nullptr;
            while (ENTITY *e = back.next_from(index, entry))
                lose_body_tree(static_cast<BODY *>(e));
        });
    }
    operation([&] {
        for (BODY *b : bodies)
            lose_body_tree(b);
    });
}

// Setting the value already held still records one bulletin here, unlike the coedge setters, which
// skip an unchanged value.
TEST_F(Lump, SettersBackUpEvenForAnUnchangedValue) {
    BODY *body = nullptr;
    operation([&] { body = body_of_lumps({1}); });
    LUMP *l = body->lump();
    SHELL *s = l->shell();
    EXPECT_EQ(bulletin_count(operation([&] { l->set_shell(s); })), 1);
    EXPECT_EQ(bulletin_count(operation([&] { s->set_lump(l); })), 1);
    EXPECT_EQ(bulletin_count(operation([&] { body->set_lump(l); })), 1);
    operation([&] { lose_body_tree(body); });
}

TEST_F(Lump, RollingBackGivesTheOldFieldsAndTheBoxStaysWithTheEntity) {
    BODY *body = nullptr;
    operation([&] {
        body = body_of_lumps({1, 1});
        body->lump()->set_bound(new box(position(0, 0, 0), position(1, 1, 1)));
    });
    LUMP *l = body->lump();
    LUMP *second = l->next();
    // Changing the link makes the backup that the rolls below swap in and out.
    BULLETIN_BOARD *bb = operation([&] { l->set_next(nullptr); });
    EXPECT_EQ(l->next(), nullptr);
    ASSERT_NE(l->bound(), nullptr);
    bb->roll();
    // The backup copy keeps no box.
    EXPECT_EQ(l->next(), second);
    EXPECT_EQ(l->bound(), nullptr);
    // Returns to the changed state, and the box is there again because it stayed with the entity.
    bb->roll();
    EXPECT_EQ(l->next(), nullptr);
    ASSERT_NE(l->bound(), nullptr);
    EXPECT_EQ(l->bound()->high().x(), 1.0);
    operation([&] {
        // Links the second lump back in, since losing the body's tree reaches it only through the
        // first one.
        l->set_next(second);
        lose_body_tree(body);
    });
}

// Stands in for the transform entity, which is not built yet.
int placement_calls = 0;
// Holds what the last call was given as the body's placement, so a test can tell a first placement
// from a later one.
TRANSFORM *last_current = nullptr;
// Keeps an existing placement and makes a TEST_ENT only when there is none. The pointer it then
// returns does not point to a real TRANSFORM, so tests may compare it or cast it back to ENTITY,
// but not use it as a transform.
TRANSFORM *place(BODY *, TRANSFORM *current, transf const &) {
    ++placement_calls;
    last_current = current;
    return current ? current : reinterpret_cast<TRANSFORM *>(static_cast<ENTITY *>(new TEST_ENT(7)));
}

TEST_F(Body, MovingWithoutReversalOnlyChangesThePlacement) {
    BODY *body = nullptr;
    operation([&] {
        body = body_of_lumps({1});
        body->set_bound(new box(position(0, 0, 0), position(1, 1, 1)));
    });
    FACE *f = body->lump()->shell()->face();
    transf const shift = translate_transf(vector(1, 2, 3));
    // The counter is shared by the whole file, so it starts from zero here.
    placement_calls = 0;
    // Without a placement function only the attributes hear of it.
    body_transform_function loaded = set_body_transform_function(nullptr);
    operation([&] {
        ENTITY_LIST done;
        body->apply_transform(shift, done, 0);
    });
    EXPECT_EQ(body->transform(), nullptr);
    set_body_transform_function(place);
    // Both calls pass the same list, and the body is already in it at the second one, so place
    // runs once. Its current placement was still null.
    operation([&] {
        ENTITY_LIST done;
        body->apply_transform(shift, done, 0);
        body->apply_transform(shift, done, 0);
    });
    EXPECT_EQ(placement_calls, 1);
    EXPECT_EQ(last_current, nullptr);
    TRANSFORM *held = body->transform();
    ASSERT_NE(held, nullptr);
    // A fresh list lets the body be moved again, which makes the second call, now with the held
    // placement. The null transform brings no third call, although its list is fresh too.
    operation([&] {
        ENTITY_LIST done;
        body->apply_transform(shift, done, 0);
        ENTITY_LIST still;
        body->apply_transform(NULL_REF, still, 0);
    });
    EXPECT_EQ(placement_calls, 2);
    EXPECT_EQ(last_current, held);
    // Neither the box nor the faces were touched.
    EXPECT_NE(body->bound(), nullptr);
    EXPECT_EQ(f->sense(), 0);
    set_body_transform_function(loaded);
    // The body owns its placement: it goes with the body.
    ENTITY *stand_in = reinterpret_cast<ENTITY *>(held);
    operation([&] { lose_body_tree(body); });
    EXPECT_TRUE(geometry_test::lost(stand_in));
}

TEST_F(Body, MovingWithReversalReachesTheFacesAndClearsTheBoxes) {
    BODY *body = nullptr;
    operation([&] {
        body = body_of_lumps({2});
        body->set_bound(new box(position(0, 0, 0), position(1, 1, 1)));
        body->lump()->shell()->set_bound(new box(position(0, 0, 0), position(1, 1, 1)));
    });
    SHELL *s = body->lump()->shell();
    operation([&] {
        ENTITY_LIST done;
        // The last argument asks for reversal. The move then goes into the geometry itself and not
        // into the body's placement, which stays null.
        body->apply_transform(translate_transf(vector(0, 0, 1)), done, 1);
    });
    EXPECT_EQ(body->bound(), nullptr);
    EXPECT_EQ(s->bound(), nullptr);
    EXPECT_EQ(body->transform(), nullptr);
    for (FACE *f = s->face(); f; f = f->next()) {
        // The faces were made with sense 0 and the planes with their root at the origin, so
        // reversal gives sense 1 and the shift of 1 along z gives a root at z = 1.
        EXPECT_EQ(f->sense(), 1);
        PLANE *p = static_cast<PLANE *>(f->geometry());
        EXPECT_DOUBLE_EQ(p->root_point().z(), 1.0);
    }
    operation([&] { lose_body_tree(body); });
}

TEST_F(Body, WireConstructorGivesEachWireTheBody) {
    BODY *body = nullptr;
    WIRE *a = nullptr, *b = nullptr;
    operation([&] {
        // Wire b is made first because a takes it as its next. The body is given only a, so b gets
        // its owner only if the constructor goes through the whole chain.
        b = new WIRE(nullptr, nullptr);
        a = new WIRE(nullptr, b);
        body = new BODY(a);
    });
    EXPECT_EQ(body->wire(), a);
    EXPECT_EQ(body->lump(), nullptr);
    EXPECT_EQ(a->owner(), body);
    EXPECT_EQ(b->owner(), body);
    operation([&] {
        a->lose();
        b->lose();
        body->lose();
    });
}

}  // namespace
