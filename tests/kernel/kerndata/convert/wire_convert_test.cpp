/*
 * Checks the conversion of wires between two body layouts. In the old form wires hang in the
 * body's own list, or a shell owns a dangling coedge directly; in the current form each such wire
 * belongs to a shell of a lump. Builders make both forms by hand, so a test can convert one body
 * and compare it with an untouched twin. Models are built and converted inside an operation, whose
 * bulletin board also lets a test roll a conversion back. Later tests reach the same conversions
 * through saving and restoring at chosen file versions and options.
 */
#include "kernel/kerndata/convert/wire_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/convert/convert_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::captured_file;
using entity_test::operation;
using entity_test::option_scope;
using obri_test::block_body;
using obri_test::compare_bodies;
using obri_test::lose_body_tree;
using obri_test::make_block_body;
using obri_test::topology_walk;
using savres_test::live;
using savres_test::restored;
using savres_test::saved;

// The low corner has to stay at the origin: make_dangling_solid starts its edge's straight at
// position(0, 0, 0) and hangs it on the block's first vertex.
position const low(0, 0, 0), high(2, 3, 4);

// An open chain of n straight forward coedges along x at height y, owned by a new wire; the
// open ends point at themselves.
WIRE *make_chain(double y, int n) {
    std::vector<VERTEX *> vertices;
    // There is one vertex more than edges, and neighbouring edges share one: n = 2 gives vertices
    // at x = 0, 1, 2 and edges 0-1 and 1-2.
    for (int i = 0; i <= n; ++i)
        vertices.push_back(new VERTEX(new APOINT(i, y, 0)));
    COEDGE *first = nullptr, *last = nullptr;
    for (int i = 0; i < n; ++i) {
        auto *edge = new EDGE(vertices[i], vertices[i + 1], new STRAIGHT(position(i, y, 0), unit_vector(1, 0, 0)), 0);
        // Passing the coedge before as the previous one links the chain; the walk below relies on
        // next() leading from each coedge to the one made after it.
        last = new COEDGE(edge, 0, last, nullptr);
        if (!first)
            first = last;
    }
    // The ends must point at themselves before the walk below, which stops at the coedge that is
    // its own next. With n = 1 both calls act on the same coedge.
    first->set_previous(first);
    last->set_next(last);
    auto *w = new WIRE(first, nullptr);
    for (COEDGE *c = first;; c = c->next()) {
        c->set_wire(w);
        if (c->next() == c)
            break;
    }
    return w;
}

// A wire body of two chains in the old form: both in the body's own list.
BODY *old_wire_body() {
    WIRE *first = make_chain(0, 2);
    // The chains differ in length (two edges and one) and lie apart at y = 0 and y = 5, so the two
    // wires are not interchangeable.
    first->set_next(make_chain(5, 1));
    return new BODY(first);
}

// The same in the current form, built by hand: one lump of one shell per wire, the last wire's
// lump first.
BODY *current_wire_body() {
    WIRE *wires[2] = {make_chain(0, 2), make_chain(5, 1)};
    LUMP *lumps = nullptr;
    for (WIRE *w : wires) {
        auto *shell = new SHELL;
        shell->set_wire(w);
        w->set_owner(shell);
        // Each new lump goes in front of the list so far, so the chain at y = 5 ends up in the
        // body's first lump and the one at y = 0 in the second.
        lumps = new LUMP(shell, lumps);
    }
    return new BODY(lumps);
}

// A block with a dangling edge at its low corner, away along -x, whose one coedge the shell
// owns directly (old form) or a wire of the shell owns (current form, with containment cont).
struct dangling_solid {
    block_body block;
    COEDGE *coedge = nullptr;
    EDGE *edge = nullptr;
    VERTEX *far = nullptr;
    // Read through the body on each call rather than kept, so it gives the first shell of the
    // first lump as it stands after a conversion or a roll.
    SHELL *shell() const { return block.body->lump()->shell(); }
};

// The argument cont matters only with current set; the old form has no wire to carry it.
dangling_solid make_dangling_solid(bool current, int cont = 0) {
    dangling_solid s;
    s.block = make_block_body(low, high, true);
    VERTEX *corner = s.block.vertices[0];
    s.far = new VERTEX(new APOINT(-1, 0, 0));
    s.edge = new EDGE(corner, s.far, new STRAIGHT(position(0, 0, 0), unit_vector(-1, 0, 0)), 0);
    // The corner already serves edges of the block, so the dangling edge has to be added to its
    // edges. loose_coedge depends on this, as it finds the coedge through the edges of a walked
    // vertex.
    corner->add_edge(s.edge);
    s.coedge = new COEDGE(s.edge, 0, nullptr, nullptr);
    // A single coedge is both ends of an open chain, so next and previous are the coedge itself,
    // as in make_chain with n = 1.
    s.coedge->set_next(s.coedge);
    s.coedge->set_previous(s.coedge);
    SHELL *shell = s.shell();
    if (current) {
        auto *w = new WIRE(s.coedge, nullptr);
        w->set_shell(shell);
        w->set_cont(cont);
        shell->set_wire(w);
        s.coedge->set_wire(w);
    } else {
        // With the shell as direct owner, shell() of the coedge is not null, which is the mark
        // loose_coedge looks for.
        s.coedge->set_shell(shell);
    }
    return s;
}

// The loose coedge of an old-form solid: the one at some vertex of the walk owned by a shell.
COEDGE *loose_coedge(BODY *b) {
    // The search goes by vertices because the corner is met by the walk while the dangling edge is
    // not. Where a wire owns the dangling coedge nothing qualifies and the result is null, so
    // lose_solid also serves current-form solids and wire bodies.
    topology_walk walk(b);
    for (ENTITY *e : walk.order)
        if (is_VERTEX(e)) {
            auto *v = static_cast<VERTEX *>(e);
            for (int i = 0; i < v->count_edges(); ++i)
                if (COEDGE *c = v->edge(i)->coedge(); c && c->shell())
                    return c;
        }
    return nullptr;
}

// Loses a body; in the old form also its loose coedge, whose edge and far vertex no walk meets.
void lose_solid(BODY *b) {
    operation([&] {
        if (COEDGE *c = loose_coedge(b)) {
            // The edge and its far vertex are read before anything is lost, since the coedge is
            // the only way to them here. Only the end vertex is lost by hand: the start is the
            // block's corner, which goes with the body tree.
            EDGE *e = c->edge();
            VERTEX *far = e->end();
            c->lose();
            e->lose();
            far->lose();
        }
        lose_body_tree(b);
    });
}

// Inside error handling, as an operation of the modeller runs.
class WireConvert : public savres_test::SaveRestore {
protected:
    void SetUp() override {
        SaveRestore::SetUp();
        // Another test of the same program may have set hooks of its own.
        install_wire_conversion_hooks();
        // Error handling begins after the base set-up and ends before the base tear-down, so the
        // two nest.
        error_begin();
    }
    void TearDown() override {
        error_end();
        SaveRestore::TearDown();
    }
    int inside_wire() const { return obri_test::error_number("kernel/kerndata/convert", "INSIDE_WIRE"); }
};

TEST_F(WireConvert, BodyWiresGoToOneShellLumpsEachAndBack) {
    BODY *body = nullptr, *old_twin = nullptr, *current_twin = nullptr;
    operation([&] {
        // Three separate bodies are needed: the converted one and a twin of each form, as the
        // conversion changes the body in place.
        body = old_wire_body();
        old_twin = old_wire_body();
        current_twin = current_wire_body();
    });
    operation([&] { forward_convert_entity_wires(body); });
    EXPECT_EQ(body->wire(), nullptr);
    topology_walk forward(body);
    EXPECT_EQ(forward.lumps, 2);
    EXPECT_EQ(forward.shells, 2);
    EXPECT_EQ(forward.wires, 2);
    // Totals of two lumps, shells and wires could also come from an uneven split, so each lump is
    // checked for a single faceless shell with a single wire.
    for (LUMP *l = body->lump(); l; l = l->next()) {
        ASSERT_NE(l->shell(), nullptr);
        EXPECT_EQ(l->shell()->next(), nullptr);
        EXPECT_EQ(l->shell()->face(), nullptr);
        ASSERT_NE(l->shell()->wire(), nullptr);
        EXPECT_EQ(l->shell()->wire()->next_in_list(), nullptr);
    }
    EXPECT_EQ(compare_bodies(body, current_twin), "");

    operation([&] { backward_convert_entity_wires(body); });
    EXPECT_EQ(body->lump(), nullptr);
    // The current form lists the last wire's lump first, so this also shows that going back
    // returns the wires to their first order.
    EXPECT_EQ(compare_bodies(body, old_twin), "");
    operation([&] {
        lose_body_tree(body);
        lose_body_tree(old_twin);
        lose_body_tree(current_twin);
    });
}

TEST_F(WireConvert, ADanglingShellCoedgeBecomesOneWireAndBack) {
    dangling_solid s, current;
    operation([&] {
        s = make_dangling_solid(false);
        current = make_dangling_solid(true);
    });
    // Kept from before the conversion to show that the new wire takes over this very coedge
    // instead of a copy.
    COEDGE *c = s.coedge;
    operation([&] { forward_convert_entity_wires(s.block.body); });
    WIRE *w = s.shell()->wire();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->next(), nullptr);
    EXPECT_EQ(w->coedge(), c);
    EXPECT_EQ(w->owner(), s.shell());
    EXPECT_EQ(c->owner(), w);
    EXPECT_EQ(compare_bodies(s.block.body, current.block.body), "");

    operation([&] { backward_convert_entity_wires(s.block.body); });
    EXPECT_EQ(s.shell()->wire(), nullptr);
    EXPECT_EQ(c->owner(), s.shell());
    // Finding it again from the corner vertex also means that lose_solid below will reach the
    // coedge, its edge and the far vertex.
    EXPECT_EQ(loose_coedge(s.block.body), c);
    lose_solid(s.block.body);
    lose_solid(current.block.body);
}

TEST_F(WireConvert, ConversionsRollBackWithTheirBoard) {
    dangling_solid s;
    BODY *wires = nullptr, *twin = nullptr;
    operation([&] {
        s = make_dangling_solid(false);
        wires = old_wire_body();
        twin = old_wire_body();
    });
    // Both conversions share one operation and so one board; a single roll has to take back the
    // solid and the wire body together.
    BULLETIN_BOARD *bb = operation([&] {
        forward_convert_entity_wires(s.block.body);
        forward_convert_entity_wires(wires);
    });
    ASSERT_NE(bb, nullptr);
    EXPECT_NE(s.shell()->wire(), nullptr);
    // Rolling a board swaps the states it holds: the first roll undoes the conversions, and the
    // second, on the same board, applies them again.
    bb->roll();
    EXPECT_EQ(s.shell()->wire(), nullptr);
    EXPECT_EQ(s.coedge->owner(), s.shell());
    EXPECT_EQ(compare_bodies(wires, twin), "");
    // Forward again, as the board held it.
    bb->roll();
    EXPECT_EQ(s.coedge->owner(), s.shell()->wire());
    EXPECT_EQ(wires->wire(), nullptr);
    // The board was last rolled forward, so the coedge belongs to a wire here and lose_solid finds
    // no loose one.
    lose_solid(s.block.body);
    operation([&] {
        lose_body_tree(wires);
        lose_body_tree(twin);
    });
}

TEST_F(WireConvert, AnInsideWireWarnsOnceGoingBack) {
    struct inside_case {
        char const *name;
        bool solid;
    } const cases[] = {{"wire of a solid's shell", true}, {"wire of a faceless shell", false}};
    for (inside_case const &k : cases) {
        BODY *body = nullptr;
        operation([&] {
            if (k.solid) {
                body = make_dangling_solid(true, 1).block.body;
            } else {
                body = current_wire_body();
                // Only the first lump's wire, the chain at y = 5, is marked inside; the other
                // keeps its containment, so exactly one warning is due for the body.
                body->lump()->shell()->wire()->set_cont(1);
            }
        });
        // Warnings are cleared just before the conversion, so that the count below holds none from
        // the building or from the case before.
        init_warnings();
        operation([&] { backward_convert_entity_wires(body); });
        EXPECT_EQ(obri_test::warnings_of(inside_wire()), 1) << k.name;
        // The warning does not stop the conversion: the wires still move to the body's list and
        // the lumps go.
        if (!k.solid) {
            ASSERT_NE(body->wire(), nullptr) << k.name;
            EXPECT_EQ(body->lump(), nullptr) << k.name;
        }
        lose_solid(body);
    }
}

TEST_F(WireConvert, AFaceOnlySolidAndOtherEntitiesAreLeftAlone) {
    block_body b, twin;
    operation([&] {
        b = make_block_body(low, high, true);
        twin = make_block_body(low, high, true);
    });
    // Besides a body without wires, the calls get a lump, a face and null. A board with no
    // bulletins shows more than an unchanged shape would: nothing was even opened for change.
    BULLETIN_BOARD *forward = operation([&] {
        forward_convert_entity_wires(b.body);
        forward_convert_entity_wires(b.body->lump());
        forward_convert_entity_wires(b.faces[0]);
        forward_convert_entity_wires(nullptr);
    });
    EXPECT_EQ(entity_test::bulletin_count(forward), 0);
    EXPECT_EQ(compare_bodies(b.body, twin.body), "");
    BULLETIN_BOARD *backward = operation([&] {
        backward_convert_entity_wires(b.body);
        backward_convert_entity_wires(b.body->lump()->shell());
        backward_convert_entity_wires(b.edges[0]);
        backward_convert_entity_wires(nullptr);
    });
    EXPECT_EQ(entity_test::bulletin_count(backward), 0);
    EXPECT_EQ(compare_bodies(b.body, twin.body), "");
    operation([&] {
        lose_body_tree(b.body);
        lose_body_tree(twin.body);
    });
}

TEST_F(WireConvert, TheOptionChoosesTheDirection) {
    // After the call: whether the wire body is in the current form (lumps, no body wires).
    struct option_case {
        char const *name;
        int option;
        void (*convert)(ENTITY *);
        bool current_after;
    } const cases[] = {
        {"convert_entity_wires on", 1, convert_entity_wires, true},
        {"convert_entity_wires off", 0, convert_entity_wires, false},
        {"convert_old_entity_wires on", 1, convert_old_entity_wires, true},
        {"convert_old_entity_wires off", 0, convert_old_entity_wires, false},
        {"convert_new_entity_wires on", 1, convert_new_entity_wires, true},
        {"convert_new_entity_wires off", 0, convert_new_entity_wires, false},
    };
    for (option_case const &k : cases) {
        // Starting from both forms shows that a converter reaches its target form and also leaves
        // a body alone that already has it.
        for (bool start_current : {false, true}) {
            BODY *body = nullptr;
            operation([&] { body = start_current ? current_wire_body() : old_wire_body(); });
            {
                // The block limits the option to the conversion itself, so the building before and
                // the deletion after run without it.
                option_scope option("new_dangling_wires", k.option);
                operation([&] { k.convert(body); });
            }
            // A converter that does nothing under this setting leaves the start form.
            bool const acts = !(k.convert == convert_old_entity_wires && !k.option) &&
                              !(k.convert == convert_new_entity_wires && k.option);
            // For example, convert_old_entity_wires with the option off does not act, so a body
            // started in the current form is expected to stay current though the table says false.
            // With the option on it acts, and either start ends current.
            bool const expect_current = acts ? k.current_after : start_current;
            // The two checks together rule out a half-converted body, one with both lumps and body
            // wires or with neither.
            EXPECT_EQ(body->lump() != nullptr, expect_current) << k.name << " " << start_current;
            EXPECT_EQ(body->wire() == nullptr, expect_current) << k.name << " " << start_current;
            operation([&] { lose_body_tree(body); });
        }
    }
}

// Saves the body alone at the version and restores it; the restored body.
BODY *round_trip(BODY *b, int version) {
    // The version is one number in the tests and two in the call: 106 becomes 1 and 6, and 300
    // becomes 3 and 0.
    set_save_file_version(version / 100, version % 100);
    ENTITY_LIST list;
    list.add(b);
    std::string file;
    operation([&] { file = saved(list); });
    // The chosen version is for the save alone and is reset before the restore runs.
    set_save_file_version(0, -1);
    ENTITY_LIST back;
    operation([&] { EXPECT_EQ(restored(file, 1, back), 0) << version; });
    std::vector<ENTITY *> got = live(back);
    EXPECT_EQ(got.size(), 1u);
    // The size check above does not stop the function, so an empty result gives null, and callers
    // test for that before using the body.
    return got.empty() ? nullptr : static_cast<BODY *>(got[0]);
}

TEST_F(WireConvert, OldFilesRestoreInTheCurrentFormAndNewOnesUntouched) {
    // Files below 107 hold the old form, as the next test shows with 106 and 107, so the list
    // covers both sides of that change.
    for (int version : {104, 105, 106, 107, 200, 300}) {
        for (bool solid : {true, false}) {
            BODY *body = nullptr, *twin = nullptr;
            operation([&] {
                body = solid ? make_dangling_solid(true).block.body : current_wire_body();
                twin = solid ? make_dangling_solid(true).block.body : current_wire_body();
            });
            BODY *back = round_trip(body, version);
            ASSERT_NE(back, nullptr);
            // The saved model is back in the current form after the save.
            EXPECT_EQ(compare_bodies(body, twin), "") << version << " " << solid;
            EXPECT_EQ(compare_bodies(back, twin), "") << version << " " << solid;
            lose_solid(back);
            lose_solid(body);
            lose_solid(twin);
        }
    }
}

TEST_F(WireConvert, WithoutConversionOnRestoreAnOldFileKeepsTheOldForm) {
    option_scope no_convert("convert_on_restore", 0);
    for (int version : {106, 107}) {
        BODY *body = nullptr;
        operation([&] { body = make_dangling_solid(true).block.body; });
        BODY *back = round_trip(body, version);
        ASSERT_NE(back, nullptr);
        topology_walk walk(back);
        // Version 106 gives no wire and a loose coedge, version 107 one wire and no loose coedge.
        // Both checks are needed, since a dangling edge lost on the way would also leave no wire.
        EXPECT_EQ(walk.wires, version < 107 ? 0 : 1) << version;
        EXPECT_EQ(loose_coedge(back) != nullptr, version < 107) << version;
        lose_solid(back);
        lose_solid(body);
    }
}

TEST_F(WireConvert, RestoringWithTheOptionOffGivesTheOldForm) {
    BODY *body = nullptr;
    operation([&] { body = current_wire_body(); });
    BODY *back = nullptr;
    {
        // The scope spans the save as well as the restore. Neither of the two wires may get lost,
        // though both now hang on the body instead of on shells.
        option_scope old_form("new_dangling_wires", 0);
        back = round_trip(body, 300);
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->lump(), nullptr);
    topology_walk walk(back);
    EXPECT_EQ(walk.wires, 2);
    operation([&] {
        lose_body_tree(back);
        lose_body_tree(body);
    });
}

// A solid whose shell holds a wire, restored in the old form: the conversion dissolves the wire,
// which is lost once and named by nothing of the model afterwards; deleting the model and
// ending its history free it no second time.
TEST_F(WireConvert, AWireDissolvedOnRestoreIsLostOnceAndNamedByNothing) {
    BODY *body = nullptr;
    operation([&] { body = make_dangling_solid(true).block.body; });
    BODY *back = nullptr;
    {
        option_scope old_form("new_dangling_wires", 0);
        back = round_trip(body, 300);
    }
    ASSERT_NE(back, nullptr);
    topology_walk walk(back);
    EXPECT_EQ(walk.wires, 0);
    // The walk does not meet the dangling coedge, so the loop covers the coedges it does reach;
    // the dangling one is looked up separately below, where being found means that a shell owns
    // it.
    for (ENTITY *e : walk.order)
        if (is_COEDGE(e)) {
            ENTITY *owner = static_cast<COEDGE *>(e)->owner();
            ASSERT_NE(owner, nullptr);
            EXPECT_FALSE(is_WIRE(owner));
        }
    EXPECT_NE(loose_coedge(back), nullptr);
    operation([&] {
        lose_body_tree(back);
        lose_solid(body);
    });
}

// A text stream whose writing of references fails after a number of them.
class failing_file : public QtxFile {
    int left_;

public:
    failing_file(FILE *fp, int writes) : QtxFile(fp), left_(writes) {}
    void write_pointer(void *index) override {
        // The count drops with each call and the error comes before the write: with 3, three
        // references go out and the fourth raises the error; with 0 the first one does.
        if (left_-- <= 0)
            sys_error(obri_test::error_number("kernel/kernapi/api", "API_FAILED"));
        QtxFile::write_pointer(index);
    }
};

TEST_F(WireConvert, AnOldSaveFailingMidRecordLeavesTheCurrentForm) {
    BODY *body = nullptr, *twin = nullptr;
    operation([&] {
        body = make_dangling_solid(true).block.body;
        twin = make_dangling_solid(true).block.body;
    });
    // The same body goes through all three rounds, so each depends on the failed save before it
    // having put the current form back. The counts make the failure come at different points of
    // the save.
    for (int writes : {0, 3, 20}) {
        captured_file out;
        failing_file file(out.fp(), writes);
        ENTITY_LIST list;
        list.add(body);
        // Version 1.6 belongs to the old form, so this save has to convert the model before
        // writing, which is what the failure interrupts.
        set_save_file_version(1, 6);
        int error = 0;
        // The error is trapped inside the operation, so it arrives here as a number and the
        // operation itself ends normally.
        operation([&] { error = obri_test::trapped([&] { save_entity_list_on_file(&file, list); }); });
        set_save_file_version(0, -1);
        EXPECT_NE(error, 0) << writes;
        EXPECT_EQ(compare_bodies(body, twin), "") << writes;
    }
    lose_solid(body);
    lose_solid(twin);
}

TEST_F(WireConvert, TracesWhatItTouchesAtDetails) {
    dangling_solid s;
    operation([&] { s = make_dangling_solid(false); });
    captured_file out;
    {
        // The trace goes to the captured file only while both scopes last; the text is read after
        // they have closed.
        entity_test::debug_file_scope file(out.fp());
        entity_test::debug_level_scope level("convert", DEBUG_DETAILS);
        operation([&] { forward_convert_entity_wires(s.block.body); });
    }
    std::string const t = out.text();
    EXPECT_NE(t.find("forward_convert_entity_wires called for body "), std::string::npos) << t;
    EXPECT_NE(t.find("\tvertex "), std::string::npos) << t;
    EXPECT_NE(t.find(" owned by shell "), std::string::npos) << t;
    lose_solid(s.block.body);
}

}  // namespace
