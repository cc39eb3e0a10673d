/*
 * Checks how a WIRE is linked to its shell, subshell or body, how those links survive saving, and
 * how changes to a wire are undone, reversed and printed. Entities are built and lost inside
 * operation, with the checks in between. The save tests write a list, restore it into a second one
 * and examine the copies, which are separate entities and are lost apart from the originals.
 * Versions 106 and 107 are compared because the saved records differ between them.
 */
#include "kernel/kerndata/top/wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/top_errmod.h"
#include "kernel/kerndata/top/vertex.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/kernel/kerndata/top/saved_record.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace entity_test;
using namespace geometry_test;
using savres_test::restored;
using savres_test::saved;

class Wire : public savres_test::SaveRestore {};

// An open chain of n straight coedges along x, forward, owned by a new wire.
struct chain {
    WIRE *wire = nullptr;
    std::vector<COEDGE *> coedges;
    std::vector<EDGE *> edges;
    std::vector<VERTEX *> vertices;
};

// Makes n + 1 vertices at x = 0 to n and n unit edges: for n = 3, coedge 1 runs from x = 1 to x =
// 2. n must be at least 1, since front() and back() need a coedge. Call it inside an operation.
chain make_chain(int n) {
    chain c;
    for (int i = 0; i <= n; ++i)
        c.vertices.push_back(new VERTEX(new APOINT(i, 0, 0)));
    COEDGE *last = nullptr;
    for (int i = 0; i < n; ++i) {
        auto *line = new STRAIGHT(position(i, 0, 0), unit_vector(1, 0, 0));
        c.edges.push_back(new EDGE(c.vertices[i], c.vertices[i + 1], line, 0));
        // Passing the coedge before as the previous one is what joins the chain; no later line
        // sets an inner next link.
        last = new COEDGE(c.edges.back(), 0, last, nullptr);
        c.coedges.push_back(last);
    }
    // Open ends point at themselves.
    c.coedges.front()->set_previous(c.coedges.front());
    c.coedges.back()->set_next(c.coedges.back());
    c.wire = new WIRE(c.coedges.front(), nullptr);
    for (COEDGE *k : c.coedges)
        k->set_wire(c.wire);
    return c;
}

// Counterpart of make_chain, also to be called inside an operation, and only once for a chain.
void lose_chain(chain const &c) {
    for (COEDGE *k : c.coedges)
        k->lose();
    for (EDGE *e : c.edges)
        e->lose();
    for (VERTEX *v : c.vertices)
        v->lose();
    c.wire->lose();
}

// next() has to cross between lists here. w1 ends the shell's own list and a has no wires, so w2
// comes from a's child b; after w2 the walk leaves b and goes on to a's sibling c for w3.
TEST_F(Wire, NextWalksTheShellsOwnListThenTheSubshellTreeDepthFirst) {
    // shell: own w0, w1; subshells top A (no own wires; child B with w2), then C with w3.
    WIRE *w[4] = {};
    SHELL *shell = nullptr;
    SUBSHELL *a = nullptr, *b = nullptr, *c = nullptr;
    operation([&] {
        for (WIRE *&x : w)
            x = new WIRE;
        w[0]->set_next(w[1]);
        // Built from the bottom up: a takes its child and sibling in its constructor, and the
        // shell takes a.
        b = new SUBSHELL(nullptr, nullptr, nullptr);
        c = new SUBSHELL(nullptr, nullptr, nullptr);
        a = new SUBSHELL(nullptr, b, c);
        shell = new SHELL(nullptr, a, nullptr);
        shell->set_wire(w[0]);
        b->set_wire(w[2]);
        c->set_wire(w[3]);
        for (WIRE *x : w)
            x->set_shell(shell);
        // A wire in the tree names its subshell as well as the shell, which tells next() where in
        // the tree to go on.
        w[2]->set_subshell(b);
        w[3]->set_subshell(c);
    });
    std::vector<WIRE *> walk;
    // The cap of 8 is twice the expected length, so a list that loops fails the comparison instead
    // of hanging.
    for (WIRE *x = shell->wire(); x && walk.size() < 8; x = x->next())
        walk.push_back(x);
    EXPECT_EQ(walk, (std::vector<WIRE *>{w[0], w[1], w[2], w[3]}));
    EXPECT_EQ(w[0]->shell(), shell);
    // The shell was put in no lump, so there is no body to reach.
    EXPECT_EQ(w[0]->body(), nullptr);
    operation([&] {
        for (WIRE *x : w)
            x->lose();
        for (ENTITY *e : std::vector<ENTITY *>{a, b, c, shell})
            e->lose();
    });
}

TEST_F(Wire, ABodysWiresAreAPlainList) {
    WIRE *w[2] = {};
    BODY *body = nullptr;
    operation([&] {
        // Made first because it is passed as the next of w[0]. Only w[0] is handed to the body,
        // yet both wires must report that body.
        w[1] = new WIRE;
        w[0] = new WIRE(nullptr, w[1]);
        body = new BODY(w[0]);
    });
    EXPECT_EQ(w[0]->body(), body);
    EXPECT_EQ(w[1]->body(), body);
    EXPECT_EQ(w[0]->next(), w[1]);
    EXPECT_EQ(w[1]->next(), nullptr);
    EXPECT_EQ(w[1]->shell(), nullptr);
    operation([&] {
        w[0]->lose();
        w[1]->lose();
        body->lose();
    });
}

// One kind of owner and containment, with the name of the warning expected when saving before 107.
struct old_wire_case {
    char const *name;
    bool in_shell;
    int cont;
    char const *warning;  // null: none
};

TEST_F(Wire, BeforeVersion107AWireLosesSubshellAndContainmentWithAWarning) {
    // A shell wire gives the shell warning alone, even when it is also inside; the inside warning
    // is expected for a body wire only.
    old_wire_case const cases[] = {
        {"shell wire inside", true, 1, "OLD_SHELL_WIRE"},
        {"shell wire outside", true, 0, "OLD_SHELL_WIRE"},
        {"body wire inside", false, 1, "OLD_INSIDE_WIRE"},
        {"body wire outside", false, 0, nullptr},
    };
    int const shell_wire = obri_test::error_number("kernel/kerndata/top", "OLD_SHELL_WIRE");
    int const inside_wire = obri_test::error_number("kernel/kerndata/top", "OLD_INSIDE_WIRE");
    // 0 stands for no warning in expected below, so an error number of 0 would be confused with
    // the passes that expect none.
    ASSERT_NE(shell_wire, 0);
    for (old_wire_case const &c : cases) {
        WIRE *w = nullptr;
        ENTITY *holder = nullptr;
        ENTITY_LIST list;
        operation([&] {
            w = new WIRE;
            w->set_cont(c.cont);
            if (c.in_shell) {
                // The link is needed both ways: the wire names the shell and the shell holds the
                // wire. In the other branch the body's constructor is enough.
                SHELL *s = new SHELL;
                w->set_shell(s);
                s->set_wire(w);
                holder = s;
            } else {
                holder = new BODY(w);
            }
            list.add(w);
        });
        for (int version : {106, 107}) {
            // 106 becomes major 1 and minor 6. The setting is replaced right after the save, so it
            // governs the writing only.
            set_save_file_version(version / 100, version % 100);
            // Warnings start afresh for each save; otherwise one from the 106 pass would still
            // show at 107, where none is expected.
            init_warnings();
            std::string const file = saved(list);
            set_save_file_version(0, -1);
            int const expected = version < 107 && c.warning ? obri_test::error_number("kernel/kerndata/top", c.warning) : 0;
            // For the shell wire inside at 106, expected is the shell number, so this warning must
            // be present and the next one absent. At 107 expected is 0 and both must be absent.
            EXPECT_EQ(savres_test::warned(shell_wire), expected == shell_wire) << c.name << " " << version;
            EXPECT_EQ(savres_test::warned(inside_wire), expected == inside_wire) << c.name << " " << version;
            // attrib, next, coedge, owner; from 107 the subshell and the containment
            std::vector<std::string> const f = top_test::record_fields(file, "wire");
            // The sizes are one more than the fields named above, so the containment, last from
            // 107 on, is at index 6.
            ASSERT_EQ(f.size(), version >= 107 ? 7u : 5u) << file;
            if (version >= 107) {
                EXPECT_EQ(f[6], c.cont ? "in" : "out") << c.name;
            }
            ENTITY_LIST back;
            operation([&] { ASSERT_EQ(restored(file, 1, back), 0) << c.name << " " << version; });
            WIRE *got = static_cast<WIRE *>(back[0]);
            ASSERT_TRUE(is_WIRE(got));
            // An older record has no containment, so a wire saved as inside comes back as 0.
            EXPECT_EQ(got->cont(), version >= 107 ? c.cont : 0) << c.name;
            EXPECT_EQ(got->subshell(), nullptr);
            ASSERT_NE(got->owner(), nullptr);
            // The restored owner is a new entity, so its kind is compared and not its address.
            EXPECT_EQ(got->owner()->identity(1), holder->identity(1));
            // The copies are lost in each pass, while the originals serve both versions and are
            // lost after the loop.
            operation([&] {
                got->owner()->lose();
                got->lose();
            });
        }
        operation([&] {
            w->lose();
            holder->lose();
        });
    }
}

TEST_F(Wire, AWireInASubshellKeepsItFrom107On) {
    WIRE *w = nullptr;
    SHELL *s = nullptr;
    SUBSHELL *sub = nullptr;
    ENTITY_LIST list;
    operation([&] {
        w = new WIRE;
        sub = new SUBSHELL;
        s = new SHELL(nullptr, sub, nullptr);
        sub->set_wire(w);
        w->set_shell(s);
        w->set_subshell(sub);
        w->set_cont(1);
        // Only the shell is listed, so the subshell and the wire have to reach the file through
        // it.
        list.add(s);
    });
    ENTITY_LIST back;
    operation([&] { ASSERT_EQ(restored(saved(list), 1, back), 0); });
    SHELL *got = static_cast<SHELL *>(back[0]);
    ASSERT_TRUE(is_SHELL(got));
    // The shell was given no wire of its own, so wire() has to find the one in the subshell.
    WIRE *gw = got->wire();
    ASSERT_NE(gw, nullptr);
    EXPECT_EQ(gw->subshell(), got->subshell());
    EXPECT_EQ(gw->shell(), got);
    EXPECT_EQ(gw->cont(), 1);
    operation([&] {
        gw->lose();
        got->subshell()->lose();
        got->lose();
        w->lose();
        sub->lose();
        s->lose();
    });
}

// In memory the coedge belongs to the wire. In a 106 file it names the shell instead, so after
// restoring exactly one of shell() and wire() is set.
TEST_F(Wire, BeforeVersion107ACoedgeOfAShellWireNamesTheShell) {
    chain c;
    SHELL *s = nullptr;
    ENTITY_LIST list;
    operation([&] {
        c = make_chain(1);
        s = new SHELL;
        s->set_wire(c.wire);
        c.wire->set_shell(s);
        list.add(c.coedges[0]);
    });
    for (int version : {106, 107}) {
        set_save_file_version(1, version % 100);
        std::string const file = saved(list);
        set_save_file_version(0, -1);
        ENTITY_LIST back;
        operation([&] { ASSERT_EQ(restored(file, 1, back), 0) << version; });
        COEDGE *got = static_cast<COEDGE *>(back[0]);
        ASSERT_TRUE(is_COEDGE(got));
        EXPECT_EQ(got->shell() != nullptr, version < 107) << version;
        EXPECT_EQ(got->wire() != nullptr, version >= 107) << version;
        ENTITY_LIST all;
        all.add(got);
        // copy_scan appends to the list being walked and count() is read again on each turn, so
        // entities found on the way are scanned too.
        for (int i = 0; i < all.count(); ++i)
            all[i]->copy_scan(all);
        operation([&] {
            for (int i = 0; i < all.count(); ++i)
                if (!is_CURVE(all[i]) && !is_APOINT(all[i]))
                    all[i]->lose();
        });
    }
    operation([&] {
        lose_chain(c);
        s->lose();
    });
}

TEST_F(Wire, ReversingFlipsContainmentAndEveryCoedge) {
    chain c;
    operation([&] { c = make_chain(3); });
    operation([&] {
        ENTITY_LIST done;
        // NULL_REF stands for no transform, so the final 1, asking for reversal, is the only
        // change made.
        c.wire->apply_transform(NULL_REF, done, 1);
    });
    EXPECT_EQ(c.wire->cont(), 1);
    for (size_t i = 0; i < c.coedges.size(); ++i) {
        COEDGE *k = c.coedges[i];
        EXPECT_EQ(k->sense(), 1) << i;
        // Next and previous swap. In this chain coedge 1 gets coedge 0 as next and coedge 2 as
        // previous, while coedge 0 is now its own next, as the open end.
        COEDGE *was_previous = i == 0 ? k : c.coedges[i - 1];
        COEDGE *was_next = i + 1 == c.coedges.size() ? k : c.coedges[i + 1];
        EXPECT_EQ(k->next(), was_previous) << i;
        EXPECT_EQ(k->previous(), was_next) << i;
    }
    // The walk from the wire's coedge now runs the other way along the same edges.
    EXPECT_EQ(c.coedges[2]->start(), c.vertices[3]);
    EXPECT_EQ(c.coedges[2]->end(), c.vertices[2]);
    operation([&] { lose_chain(c); });
}

TEST_F(Wire, SettersBackUpAndRollBack) {
    WIRE *w = nullptr;
    // Made in an operation of its own, so that the board below records the change and not the
    // creation.
    operation([&] { w = new WIRE; });
    BULLETIN_BOARD *bb = operation([&] {
        w->set_cont(0);
        w->set_cont(1);
    });
    // Two setter calls in one operation share a single bulletin that keeps the state before the
    // first. One roll brings that state back, and a second roll restores the change.
    EXPECT_EQ(bulletin_count(bb), 1);
    bb->roll();
    EXPECT_EQ(w->cont(), 0);
    bb->roll();
    EXPECT_EQ(w->cont(), 1);
    operation([&] { w->lose(); });
}

TEST_F(Wire, DebugNamesEachField) {
    WIRE *w = nullptr;
    SUBSHELL *sub = nullptr;
    operation([&] {
        w = new WIRE;
        w->set_cont(1);
    });
    expect_titles_in_order(w, {"Owning entity", "Next wire", "Start coedge", "Containment", "inside"});
    // Without a subshell the title must be missing altogether; once one is set, it comes between
    // the owner and the next wire.
    EXPECT_EQ(obri_test::written([&](FILE *fp) { w->debug_ent(fp); }).find("Parent subshell"), std::string::npos);
    operation([&] {
        sub = new SUBSHELL;
        w->set_subshell(sub);
    });
    expect_titles_in_order(w, {"Owning entity", "Parent subshell", "Next wire"});
    operation([&] {
        w->lose();
        sub->lose();
    });
}

}  // namespace
