/*
 * Exercises faces and the loops below them: flags, saving in several file versions, surface use
 * counts, the walk from face to face, transforms, debug output and boxes. Model changes run inside
 * operation(); the bulletin board it returns is rolled once to undo the step and again to redo it,
 * which lets use counts be followed in both directions. Topology is built by hand from the bottom
 * up, with null pointers for levels a test does not need. Tests that build rings lose the coedges,
 * loops and faces themselves, reading each link before its holder is lost.
 */
#include "kernel/kerndata/top/face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kernutil/vector/transf.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace entity_test;
using obri_test::lose_body_tree;
using savres_test::restored;
using savres_test::saved;

class Face : public savres_test::SaveRestore {};
class Loop : public savres_test::SaveRestore {};

PLANE *xy_plane() { return new PLANE(position(0, 0, 0), unit_vector(0, 0, 1)); }

// The face must have a surface, since the count is read without a null test.
int use_count(FACE const *f) { return static_cast<SURFACE *>(f->geometry())->use_count(); }

// A ring of n coedges without edges, first to last by next.
std::vector<COEDGE *> ring(int n) {
    std::vector<COEDGE *> c;
    // Each coedge names the one before it as previous, and the last also names the first as next,
    // which closes the ring; the constructor is relied on to set the matching link in the
    // neighbour. For n = 2 the second coedge gets the first on both sides. A single coedge cannot
    // name itself while it is being made, so its links are set afterwards.
    for (int i = 0; i < n; ++i)
        c.push_back(new COEDGE(nullptr, 0, i ? c.back() : nullptr, i == n - 1 && n > 1 ? c.front() : nullptr));
    if (n == 1) {
        c[0]->set_next(c[0]);
        c[0]->set_previous(c[0]);
    }
    return c;
}

// sides and cont are set on the face before saving; want_sides and want_cont are what a restore
// brings back, which differs where the record has no place for them. tail is how the face record
// must end, up to its closing mark.
struct sides_case {
    int major, minor;
    int sense, sides, cont;
    char const *tail;
    bool warns;
    int want_sides, want_cont;
};

TEST_F(Face, SidesAndContainmentAreSavedFromVersion105) {
    // Before 1.5 the record ends with the sense as a number and cannot tell sides, so a
    // double-sided face raises a warning and comes back single-sided. From 1.5 on, containment is
    // written for double-sided faces only: the single-sided case goes in with cont 1 and comes
    // back with 0.
    sides_case const cases[] = {
        {1, 4, 0, 1, 1, " $1 0 #", true, 0, 0},  // words from 105 on
        {1, 4, 1, 0, 1, " $1 1 #", false, 0, 0},
        {1, 5, 0, 0, 1, " forward single #", false, 0, 0},
        {1, 5, 1, 1, 1, " reversed double in #", false, 1, 1},
        {3, 0, 0, 1, 0, " forward double out #", false, 1, 0},
    };
    for (sides_case const &c : cases) {
        FACE *f = nullptr;
        ENTITY_LIST list;
        operation([&] {
            f = new FACE(nullptr, nullptr, xy_plane(), c.sense);
            f->set_sides(c.sides);
            f->set_cont(c.cont);
            list.add(f);
        });
        // Called for each case, so that the warning of the first one is not counted for those
        // after it.
        init_warnings();
        set_save_file_version(c.major, c.minor);
        std::string const file = saved(list);
        set_save_file_version(0, -1);
        EXPECT_EQ(savres_test::warned(obri_test::error_number("kernel/kerndata/top", "OLD_DOUBLE_SIDE")), c.warns)
            << c.major << c.minor;
        // The newline before and the space after keep the search to records whose type is exactly
        // "face".
        size_t const from = file.find("\nface ");
        ASSERT_NE(from, std::string::npos) << file;
        size_t const to = file.find('#', from);
        ASSERT_NE(to, std::string::npos) << file;
        std::string const record = file.substr(from, to + 1 - from);
        // Guards the subtraction below, which would wrap round for a record shorter than the tail.
        ASSERT_GE(record.size(), strlen(c.tail));
        EXPECT_EQ(record.substr(record.size() - strlen(c.tail)), c.tail) << record;
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, 1, back), 0); });
        FACE *got = static_cast<FACE *>(back[0]);
        ASSERT_TRUE(is_FACE(got));
        EXPECT_EQ(got->sense(), c.sense) << c.major << c.minor;
        EXPECT_EQ(got->sides(), c.want_sides) << c.major << c.minor;
        EXPECT_EQ(got->cont(), c.want_cont) << c.major << c.minor;
        EXPECT_TRUE(is_PLANE(got->geometry()));
        EXPECT_EQ(use_count(got), 1);
        operation([&] {
            got->lose();
            f->lose();
        });
    }
}

TEST_F(Face, ANewFaceIsForwardSingleSidedWithContainmentOne) {
    FACE *plain = nullptr, *made = nullptr;
    operation([&] {
        plain = new FACE;
        made = new FACE(nullptr, nullptr, xy_plane(), 1);
    });
    EXPECT_EQ(plain->sense(), 0);
    EXPECT_EQ(plain->sides(), 0);
    EXPECT_EQ(plain->cont(), 1);
    EXPECT_EQ(plain->geometry(), nullptr);
    EXPECT_EQ(made->sense(), 1);
    // The argument is a second sense to combine with the face's own: 1 with 1 gives 0, and 1 with
    // 0 stays 1.
    EXPECT_EQ(made->sense(1), 0);
    EXPECT_EQ(made->sense(0), 1);
    EXPECT_EQ(made->sides(), 0);
    EXPECT_EQ(made->cont(), 1);
    EXPECT_EQ(use_count(made), 1);
    operation([&] {
        plain->set_sense(5);  // the low two bits
        plain->set_sides(1);
        // 4 is 100 in binary and its low bits are 0, so containment becomes 0, while the 5 above,
        // 101, leaves 1.
        plain->set_cont(4);
    });
    EXPECT_EQ(plain->sense(), 1);
    EXPECT_EQ(plain->sides(), 1);
    EXPECT_EQ(plain->cont(), 0);
    operation([&] {
        plain->lose();
        made->lose();
    });
}

TEST_F(Face, SetGeometryWithItsOwnSurfaceRecordsNoBackup) {
    FACE *f = nullptr;
    PLANE *other = nullptr;
    operation([&] {
        f = new FACE(nullptr, nullptr, xy_plane(), 0);
        other = xy_plane();
    });
    SURFACE *own = f->geometry();
    // The face is the only user of this surface, and giving up the last use loses it, so setting
    // the same surface again must not drop and retake it.
    EXPECT_EQ(bulletin_count(operation([&] { f->set_geometry(own); })), 0);
    EXPECT_EQ(own->use_count(), 1);
    BULLETIN_BOARD *bb = operation([&] { f->set_geometry(other); });
    EXPECT_GE(bulletin_count(bb), 1);
    EXPECT_EQ(f->geometry(), other);
    EXPECT_EQ(other->use_count(), 1);
    // Its only user has moved to the other plane, so the old surface is lost in the same step and
    // comes back when that step is undone.
    EXPECT_TRUE(geometry_test::lost(own));
    bb->roll();
    EXPECT_EQ(f->geometry(), own);
    EXPECT_EQ(own->use_count(), 1);
    // The other plane exists again without a user, as it did between its creation and
    // set_geometry.
    EXPECT_EQ(other->use_count(), 0);
    bb->roll();
    EXPECT_EQ(f->geometry(), other);
    EXPECT_EQ(other->use_count(), 1);
    operation([&] { f->lose(); });
}

// With a as a steady user, the count goes 2, 1, 2 while the creation of b is made, undone and
// redone, then 1, 2, 1 for its loss. Losing a gives up the last use and the plane goes with it.
TEST_F(Face, SurfaceUseFollowsTheFacesThroughLoseAndRollBack) {
    PLANE *p = nullptr;
    FACE *a = nullptr;
    operation([&] {
        p = xy_plane();
        a = new FACE(nullptr, nullptr, p, 0);
    });
    FACE *b = nullptr;
    BULLETIN_BOARD *made = operation([&] { b = new FACE(nullptr, nullptr, p, 1); });
    EXPECT_EQ(p->use_count(), 2);
    made->roll();  // b's creation undone
    EXPECT_EQ(p->use_count(), 1);
    made->roll();
    EXPECT_EQ(p->use_count(), 2);
    BULLETIN_BOARD *lost = operation([&] { b->lose(); });
    EXPECT_EQ(p->use_count(), 1);
    lost->roll();  // b back again
    EXPECT_EQ(p->use_count(), 2);
    lost->roll();
    EXPECT_EQ(p->use_count(), 1);
    operation([&] { a->lose(); });
    EXPECT_TRUE(geometry_test::lost(p));
}

TEST_F(Face, TheModelConstructorSharesAndLinksAtTheHeadOfTheModelsList) {
    // Run once with the model directly in the shell and once in a subshell, because the new face
    // must go into whichever list holds the model.
    for (bool in_subshell : {false, true}) {
        FACE *model = nullptr, *linked = nullptr, *loose = nullptr;
        SUBSHELL *sub = nullptr;
        SHELL *shell = nullptr;
        BODY *body = nullptr;
        LOOP *loop = nullptr;
        operation([&] {
            model = new FACE(nullptr, nullptr, xy_plane(), 1);
            // Sides 1 and containment 0 are the opposite of what a new face starts with, so
            // finding them in the linked face shows that they came from the model.
            model->set_sides(1);
            model->set_cont(0);
            sub = in_subshell ? new SUBSHELL(model, nullptr, nullptr) : nullptr;
            shell = new SHELL(in_subshell ? nullptr : model, sub, nullptr);
            body = new BODY(new LUMP(shell, nullptr));
            loop = new LOOP(nullptr, nullptr);
            // The last argument decides about linking: 1 puts the new face at the head of the
            // model's list, 0 leaves it out of any list.
            linked = new FACE(model, loop, 1);
            loose = new FACE(model, nullptr, 0);
        });
        EXPECT_EQ(linked->geometry(), model->geometry());
        // The model, the linked and the loose face all use the one surface.
        EXPECT_EQ(use_count(model), 3);
        EXPECT_EQ(linked->sense(), 1);
        EXPECT_EQ(linked->sides(), 1);
        EXPECT_EQ(linked->cont(), 0);
        EXPECT_EQ(linked->shell(), shell);
        EXPECT_EQ(linked->subshell(), sub);
        EXPECT_EQ(linked->loop(), loop);
        EXPECT_EQ(loop->face(), linked);
        EXPECT_EQ(linked->next_in_list(), model);
        EXPECT_EQ(in_subshell ? sub->face_list() : shell->face_list(), linked);
        EXPECT_EQ(loose->next_in_list(), nullptr);
        EXPECT_EQ(loose->shell(), shell);
        // The unlinked face is in no list: the walk meets two faces.
        int walked = 0;
        // The limit of 10 ends the walk if the links ever formed a cycle.
        for (FACE *f = shell->face(); f && walked < 10; f = f->next())
            ++walked;
        EXPECT_EQ(walked, 2);
        operation([&] {
            // Although it points to the shell, this face hangs in no list below the body, so it is
            // lost on its own.
            loose->lose();
            lose_body_tree(body);
        });
    }
}

TEST_F(Face, NextRunsFromTheShellsListIntoAGrandchild) {
    FACE *own = nullptr, *deep = nullptr;
    BODY *body = nullptr;
    operation([&] {
        deep = new FACE(nullptr, nullptr, xy_plane(), 0);
        SUBSHELL *grandchild = new SUBSHELL(deep, nullptr, nullptr);
        // Neither this subshell nor its child has faces, so the walk must pass two empty levels
        // before it reaches the deep face.
        SUBSHELL *top = new SUBSHELL(nullptr, new SUBSHELL(nullptr, grandchild, nullptr), nullptr);
        own = new FACE(nullptr, nullptr, xy_plane(), 0);
        body = new BODY(new LUMP(new SHELL(own, top, nullptr), nullptr));
    });
    // next_in_list stops at the end of the face's own list, while next carries on into the
    // subshells.
    EXPECT_EQ(own->next_in_list(), nullptr);
    EXPECT_EQ(own->next(), deep);
    EXPECT_EQ(own->next_face(), deep);
    EXPECT_EQ(deep->next(), nullptr);
    operation([&] { lose_body_tree(body); });
}

TEST_F(Face, NextWithoutAShellEndsWithTheList) {
    FACE *a = nullptr;
    operation([&] { a = new FACE(nullptr, new FACE(nullptr, nullptr, xy_plane(), 0), xy_plane(), 0); });
    FACE *b = a->next();
    ASSERT_NE(b, nullptr);
    // With no shell to lead into further lists, the walk has only the list links to follow.
    EXPECT_EQ(b->next(), nullptr);
    operation([&] {
        a->lose();
        b->lose();
    });
}

// Raised by count_unshare and set back to zero before each case is transformed.
int unshared = 0;
void count_unshare(FACE *) { ++unshared; }

struct transform_case {
    char const *name;
    int reflect;  // 0 none, 1 a reflection, 2 a translation
    int reverse;
    bool unshares;
    bool sense_flipped;
    bool loop_reversed;
};

TEST_F(Face, TransformingFlipsTheSenseAndReversesLoopsAgainstTheReflection) {
    // The sense flips whenever reverse is set. The loops turn when just one of reverse and
    // reflection applies: a reflection already turns the ring's direction round, so together the
    // two cancel. Pcurves are unshared in the same cases in which the loops turn.
    transform_case const cases[] = {
        {"reversed by a reflection", 1, 1, false, true, false},
        {"reversed without motion", 0, 1, true, true, true},
        {"reflected only", 1, 0, true, false, true},
        {"moved only", 2, 0, false, false, false},
    };
    // The hook is shared by the whole program, so the former one is kept and put back after the
    // last case.
    face_unshare_pcurves_function old = set_face_unshare_pcurves_function(count_unshare);
    for (transform_case const &c : cases) {
        FACE *f = nullptr;
        std::vector<COEDGE *> co;
        operation([&] {
            // Three coedges are the fewest that show a direction: in a ring of two, next and
            // previous are the same coedge.
            co = ring(3);
            f = new FACE(new LOOP(co[0], nullptr), nullptr, xy_plane(), 0);
            f->set_sides(1);
            f->set_cont(1);
        });
        unshared = 0;
        // The case without motion gets the translation too, but only in its second pass. If the
        // done list did not stop that pass, the plane would end at z = 2 instead of 0.
        transf const t = c.reflect == 1 ? reflect_transf(vector(0, 0, 1)) : translate_transf(vector(0, 0, 2));
        operation([&] {
            ENTITY_LIST done;
            if (c.reflect == 0)
                f->apply_transform(NULL_REF, done, c.reverse);
            else
                f->apply_transform(t, done, c.reverse);
            // A second pass with the same list changes nothing.
            f->apply_transform(t, done, c.reverse);
        });
        EXPECT_EQ(unshared, c.unshares ? 1 : 0) << c.name;
        EXPECT_EQ(f->sense(), c.sense_flipped ? 1 : 0) << c.name;
        // Containment turns over together with the sense, from the 1 set above to 0.
        EXPECT_EQ(f->cont(), c.sense_flipped ? 0 : 1) << c.name;
        EXPECT_EQ(co[0]->next(), c.loop_reversed ? co[2] : co[1]) << c.name;
        EXPECT_EQ(co[0]->sense(), c.loop_reversed ? 1 : 0) << c.name;
        // The root point lies in the mirror plane, so the reflection leaves z at 0; only the
        // translation by 2 moves it.
        double const z = static_cast<PLANE *>(f->geometry())->root_point().z();
        EXPECT_DOUBLE_EQ(z, c.reflect == 2 ? 2.0 : 0.0) << c.name;
        operation([&] {
            for (COEDGE *e : co)
                e->lose();
            // The loop is reached through the face, so it has to go before the face does.
            f->loop()->lose();
            f->lose();
        });
    }
    set_face_unshare_pcurves_function(old);
}

TEST_F(Face, DebugPrintsSenseAndOnlyADoubleSidedFacesContainment) {
    FACE *single = nullptr, *both = nullptr;
    operation([&] {
        single = new FACE(nullptr, nullptr, xy_plane(), 1);
        both = new FACE(nullptr, nullptr, xy_plane(), 0);
        both->set_sides(1);
        both->set_cont(1);
    });
    std::string const a = obri_test::written([&](FILE *fp) { single->debug_ent(fp); });
    std::string const b = obri_test::written([&](FILE *fp) { both->debug_ent(fp); });
    for (char const *title : {"Owning shell", "Parent subshell", "Next face", "Loop list", "Surface geometry"})
        EXPECT_NE(a.find(title), std::string::npos) << title;
    EXPECT_NE(a.find("reversed"), std::string::npos) << a;
    // This face holds containment 1 from its constructor as well, but being single-sided it must
    // not mention it.
    EXPECT_EQ(a.find("Double-sided"), std::string::npos) << a;
    EXPECT_NE(b.find("forward"), std::string::npos) << b;
    EXPECT_NE(b.find("Double-sided"), std::string::npos) << b;
    EXPECT_NE(b.find("inside"), std::string::npos) << b;
    operation([&] {
        single->lose();
        both->lose();
    });
}

TEST_F(Loop, ReversingThreeCoedgesRunsFirstThirdSecond) {
    std::vector<COEDGE *> co;
    LOOP *loop = nullptr;
    operation([&] {
        co = ring(3);
        loop = new LOOP(co[0], nullptr);
    });
    // The loop is given the first coedge only, yet it must have become the owner of the whole
    // ring.
    for (COEDGE *c : co)
        EXPECT_EQ(c->owner(), loop);
    operation([&] {
        ENTITY_LIST done;
        // NULL_REF stands for no motion, so the call only reverses the loop.
        loop->apply_transform(NULL_REF, done, 1);
    });
    EXPECT_EQ(co[0]->next(), co[2]);
    EXPECT_EQ(co[2]->next(), co[1]);
    EXPECT_EQ(co[1]->next(), co[0]);
    // Reversing swaps the two links of a coedge and flips its sense. Going forward and back again
    // shows that both link directions still agree.
    for (COEDGE *c : co) {
        EXPECT_EQ(c->next()->previous(), c);
        EXPECT_EQ(c->sense(), 1);
    }
    // Reversed again it is the ring it was.
    operation([&] {
        // A fresh list is needed, because entities already noted as done in a list are passed
        // over.
        ENTITY_LIST done;
        loop->apply_transform(NULL_REF, done, 1);
    });
    EXPECT_EQ(co[0]->next(), co[1]);
    EXPECT_EQ(co[1]->next(), co[2]);
    for (COEDGE *c : co)
        EXPECT_EQ(c->sense(), 0);
    operation([&] {
        for (COEDGE *c : co)
            c->lose();
        loop->lose();
    });
}

TEST_F(Loop, SavedRestoredAndCopiedWithItsFaceAndRing) {
    FACE *f = nullptr;
    ENTITY_LIST list;
    operation([&] {
        std::vector<COEDGE *> co = ring(2);
        // The second loop has no coedges, so a null start has to survive saving and copying as
        // well.
        f = new FACE(new LOOP(co[0], new LOOP(nullptr, nullptr)), nullptr, xy_plane(), 0);
        list.add(f);
    });
    // Used for both the restored and the copied face. A failing ASSERT here leaves only the
    // lambda, and the test goes on after it.
    auto check = [&](FACE *got) {
        ASSERT_TRUE(is_FACE(got));
        LOOP *l = got->loop();
        ASSERT_TRUE(is_LOOP(l));
        EXPECT_EQ(l->face(), got);
        EXPECT_EQ(l->owner(), got);
        ASSERT_TRUE(is_LOOP(l->next()));
        EXPECT_EQ(l->next()->face(), got);
        EXPECT_EQ(l->next()->start(), nullptr);
        COEDGE *c = l->start();
        ASSERT_TRUE(is_COEDGE(c));
        EXPECT_EQ(c->owner(), l);
        // Two steps lead back to the start, so the ring still has two coedges, or one linked to
        // itself.
        EXPECT_EQ(c->next()->next(), c);
        EXPECT_EQ(c->next()->owner(), l);
    };
    ENTITY_LIST back;
    operation([&] { ASSERT_EQ(restored(saved(list), 1, back), 0); });
    check(static_cast<FACE *>(back[0]));
    FACE *copy = nullptr;
    operation([&] { copy = static_cast<FACE *>(copy_entity_from_entity(f)); });
    check(copy);
    EXPECT_NE(copy->loop(), f->loop());
    // A count of 1 shows that the copy has a surface of its own; shared with the original, it
    // would be 2.
    EXPECT_EQ(use_count(copy), 1);
    // Copes with loops of no, one or two coedges, which covers what this test builds; a third
    // coedge would be left behind.
    auto lose_face = [](FACE *face) {
        for (LOOP *l = face->loop(); l;) {
            // Read now, because the loop is lost before the walk moves on.
            LOOP *next = l->next();
            if (COEDGE *c = l->start()) {
                COEDGE *d = c->next();
                c->lose();
                // In a ring of one, d is c itself and must not be lost a second time.
                if (d != c)
                    d->lose();
            }
            l->lose();
            l = next;
        }
        face->lose();
    };
    operation([&] {
        lose_face(static_cast<FACE *>(back[0]));
        lose_face(copy);
        lose_face(f);
    });
}

TEST_F(Loop, TheSurfaceSeesTheLoopBoxesAndTheFaceSense) {
    FACE *f = nullptr;
    LOOP *a = nullptr, *b = nullptr;
    operation([&] {
        b = new LOOP(nullptr, nullptr);
        a = new LOOP(nullptr, b);
        f = new FACE(a, nullptr, xy_plane(), 1);
    });
    // Loops without coedges bound nothing.
    box const unknown = loop_chain_box(a);
    EXPECT_TRUE(unknown.empty());
    operation([&] {
        a->set_bound(new box(position(0, 0, 0), position(1, 1, 0)));
        b->set_bound(new box(position(-1, 2, 0), position(0, 3, 1)));
    });
    // Unites the boxes of a and b: the low x of -1 and the high y of 3 and z of 1 all come from b.
    box const both = loop_chain_box(a);
    EXPECT_DOUBLE_EQ(both.low().x(), -1);
    EXPECT_DOUBLE_EQ(both.high().y(), 3);
    EXPECT_DOUBLE_EQ(both.high().z(), 1);
    // Starting at b leaves a out: the low y is 2 here, where a would have brought it down to 0.
    box const last = loop_chain_box(b);
    EXPECT_DOUBLE_EQ(last.low().y(), 2);
    // The answer is the sense of the face that owns the loop. It is 1 as built, and 0 for the
    // second loop too once the sense is changed.
    EXPECT_EQ(loop_face_reversed(a), 1);
    operation([&] { f->set_sense(0); });
    EXPECT_EQ(loop_face_reversed(b), 0);
    operation([&] {
        a->lose();
        b->lose();
        f->lose();
    });
}

}  // namespace
