// The block body as a whole: built with the topology constructors, walked, saved and restored
// in every form and in old versions, and compared by a walk.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/top_errmod.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kernutil/list/entity_list.h"
#include "tests/kernel/kerndata/geometry/geometry_test_support.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::operation;
using obri_test::block_body;
using obri_test::compare_bodies;
using obri_test::lose_body_tree;
using obri_test::make_block_body;
using obri_test::topology_walk;
using geometry_test::records;
using savres_test::live;
using savres_test::restored;
using savres_test::saved;

// The three extents differ, 3 by 5 by 4, and no corner is at the origin, so a swapped axis or a
// lost offset changes coordinates or lengths that the tests compare.
position const low(-1, 0, 2), high(2, 5, 6);

class BlockBody : public savres_test::SaveRestore {
protected:
    // Replaced by each round_trip, so it answers only for the latest save made through it. A test
    // with several round trips has to ask before it starts the next one.
    std::vector<int> save_warnings;
    // Looks in the kept copy rather than calling savres_test::warned, which reads the current
    // warnings and, after a round trip, would no longer report on the save.
    bool save_warned(int error) const {
        for (int w : save_warnings)
            if (w == error)
                return true;
        return false;
    }
    void lose(BODY *b) {
        operation([&] { lose_body_tree(b); });
    }
    // Saves the body alone at the version (text or binary) and restores it; the restored body.
    BODY *round_trip(BODY *b, int version, int text) {
        // Splits the number into major and minor: 105 gives 1 and 5, 300 gives 3 and 0. The
        // setting is global and stays in force until it is put back below, which has to come after
        // the save and before anything else writes a file.
        set_save_file_version(version / 100, version % 100);
        ENTITY_LIST list;
        list.add(b);
        std::string const file = saved(list, text);
        save_warnings = savres_test::warnings();  // the restore's frame starts them afresh
        set_save_file_version(0, -1);
        ENTITY_LIST back;
        int error = 0;
        operation([&] { error = restored(file, text, back); });
        EXPECT_EQ(error, 0) << version << " " << text;
        std::vector<ENTITY *> got = live(back);
        EXPECT_EQ(got.size(), 1u);
        // A fatal assertion cannot be used in a function that returns a value, so anything but a
        // single body comes back as null and each caller has to assert on that before going
        // through the pointer.
        return got.size() == 1 && is_BODY(got[0]) ? static_cast<BODY *>(got[0]) : nullptr;
    }
};

// The face's points: the corners of its loop.
position face_centre(FACE *f) {
    double x = 0, y = 0, z = 0;
    int n = 0;
    COEDGE *c = f->loop()->start();
    // The coedges form a closed ring through next(), so the first one is handled before the
    // comparison with the start can end the walk. A ring left open would lead to a null coedge
    // here.
    do {
        position const &p = c->start()->geometry()->coords();
        x += p.x();
        y += p.y();
        z += p.z();
        ++n;
        c = c->next();
    } while (c != f->loop()->start());
    // Each corner counts once, as the start of one coedge. For the face at x = 2 the corners
    // (2,0,2), (2,5,2), (2,5,6) and (2,0,6) give (2, 2.5, 4).
    return position(x / n, y / n, z / n);
}

TEST_F(BlockBody, TheBlockHasTheTopologyOfABox) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    topology_walk const walk(b.body);
    // The streamed message is evaluated only when the expectation fails, so faults[0] is not read
    // while the list is empty.
    EXPECT_TRUE(walk.faults.empty()) << walk.faults[0];
    EXPECT_EQ(walk.lumps, 1);
    EXPECT_EQ(walk.shells, 1);
    EXPECT_EQ(walk.subshells, 0);
    EXPECT_EQ(walk.faces, 6);
    EXPECT_EQ(walk.loops, 6);
    // Six loops of four coedges each, which is also two for each of the twelve edges.
    EXPECT_EQ(walk.coedges, 24);
    EXPECT_EQ(walk.edges, 12);
    EXPECT_EQ(walk.vertices, 8);
    EXPECT_EQ(walk.wires, 0);
    // Euler: V - E + F = 2 for one closed shell.
    EXPECT_EQ(walk.vertices - walk.edges + walk.faces, 2);
    for (EDGE *e : b.edges) {
        COEDGE *k = e->coedge();
        ASSERT_NE(k->partner(), nullptr);
        EXPECT_EQ(k->partner()->partner(), k) << "two coedges per edge";
        EXPECT_NE(k->sense(), k->partner()->sense()) << "a closed shell uses each edge both ways";
        ASSERT_TRUE(k->loop() && k->partner()->loop());
        EXPECT_NE(k->loop()->face(), k->partner()->loop()->face());
        EXPECT_EQ(static_cast<CURVE *>(e->geometry())->use_count(), 1);
        // The parameter along an edge measures distance: the range is 3 long on edges along x, 5
        // along y and 4 along z.
        EXPECT_DOUBLE_EQ(static_cast<EDGE const *>(e)->param_range().length(), (e->end_pos() - e->start_pos()).len());
    }
    for (VERTEX *v : b.vertices)
        EXPECT_EQ(v->geometry()->use_count(), 1);
    // The face lies to the left of each coedge seen from outside: the outward normal crossed
    // with the coedge's direction points from the coedge into the face.
    for (FACE *f : b.faces) {
        auto const *p = static_cast<PLANE *>(f->geometry());
        EXPECT_EQ(p->use_count(), 1);
        vector const n = p->normal();
        position const centre = face_centre(f);
        // Outward: from the centre of the block.
        position const mid((low.x() + high.x()) / 2, (low.y() + high.y()) / 2, (low.z() + high.z()) / 2);
        // Here % is the scalar product. The block's centre is (0.5, 2.5, 4), so the face at x = 2
        // with normal (1,0,0) gives 1.5. The plane's own normal is tested without regard to the
        // face's sense, so this holds only for faces whose sense does not reverse the surface.
        EXPECT_GT(n % (centre - mid), 0.0);
        COEDGE *c = f->loop()->start();
        do {
            vector const d = c->end()->geometry()->coords() - c->start()->geometry()->coords();
            position const on = interpolate(0.5, c->start()->geometry()->coords(), c->end()->geometry()->coords());
            // Here * is the cross product. On the face at x = 2, a coedge from (2,0,2) to (2,5,2)
            // has d = (0,5,0), and n * d is (0,0,5). From the coedge's midpoint (2,2.5,2) to the
            // face's centre is (0,0,2), so the product is 10; the same coedge run the other way
            // would give -10.
            EXPECT_GT((n * d) % (centre - on), 0.0);
            c = c->next();
        } while (c != f->loop()->start());
    }
    lose(b.body);
}

TEST_F(BlockBody, TheGathererAddsEachFaceEdgeAndVertexOnce) {
    block_body b;
    operation([&] { b = make_block_body(low, high, true); });
    ENTITY_LIST faces, edges, vertices;
    faces.add(b.faces[3]);  // already present: not added again
    body_face_edge_vert(b.body, faces, edges, vertices);
    EXPECT_EQ(faces.iteration_count(), 6);
    EXPECT_EQ(edges.iteration_count(), 12);
    EXPECT_EQ(vertices.iteration_count(), 8);
    // With the counts above, finding every face, edge and vertex of the block shows that the lists
    // hold these and nothing else.
    for (FACE *f : b.faces)
        EXPECT_GE(faces.lookup(f), 0);
    for (EDGE *e : b.edges)
        EXPECT_GE(edges.lookup(e), 0);
    for (VERTEX *v : b.vertices) {
        EXPECT_GE(vertices.lookup(v), 0);
        EXPECT_EQ(v->count_edges(), 3);
    }
    lose(b.body);
}

// Each difference is undone before or together with the making of the next, so the word found in
// the comparer's answer belongs to the one change in force at that point.
TEST_F(BlockBody, TheComparerSeesAChangedSenseLinkOrSurface) {
    block_body a, b;
    operation([&] {
        a = make_block_body(low, high);
        b = make_block_body(low, high);
    });
    EXPECT_EQ(compare_bodies(a.body, b.body), "");
    operation([&] { b.faces[2]->set_sense(1); });
    EXPECT_NE(compare_bodies(a.body, b.body).find("sense"), std::string::npos);
    operation([&] {
        b.faces[2]->set_sense(0);
        b.vertices[5]->geometry()->set_coords(position(9, 9, 9));
    });
    EXPECT_NE(compare_bodies(a.body, b.body).find("coordinates"), std::string::npos);
    COEDGE *const k = b.edges[7]->coedge();
    // Kept before the link is cut, because k is the only side changed: the partner still names k,
    // and setting this one pointer back makes the pair whole again.
    COEDGE *const partner = k->partner();
    operation([&] {
        // Both blocks were built from the same corners, so the vertex at the same index in the
        // other block still has the coordinates that this one lost.
        b.vertices[5]->geometry()->set_coords(a.vertices[5]->geometry()->coords());
        k->set_partner(nullptr);
    });
    EXPECT_NE(compare_bodies(a.body, b.body).find("partner"), std::string::npos);
    // A link that is present but leads to the wrong coedge, the one across the next edge of the
    // loop. A comparer that looked only for a missing partner would pass the step before and fail
    // here.
    operation([&] { k->set_partner(k->next()->partner()); });
    EXPECT_NE(compare_bodies(a.body, b.body).find("partner"), std::string::npos);
    operation([&] { k->set_partner(partner); });
    EXPECT_EQ(compare_bodies(a.body, b.body), "");
    lose(a.body);
    lose(b.body);
}

// The block's faces spread over a shell's own list and a tree of two subshells.
void into_subshells(block_body const &b) {
    // The faces are chained in index order from the shell. Cutting after 1 and after 3 leaves 0
    // and 1 with the shell, 2 and 3 with the outer subshell, and 4 and 5 with the inner one.
    // Without the cuts a face would be reached from more than one list.
    SHELL *s = b.body->lump()->shell();
    b.faces[1]->set_next(nullptr);
    b.faces[3]->set_next(nullptr);
    auto *inner = new SUBSHELL(b.faces[4], nullptr, nullptr);
    auto *outer = new SUBSHELL(b.faces[2], inner, nullptr);
    s->set_subshell(outer);
}

struct round_trip_case {
    char const *what;
    // The first flag is passed to make_block_body, the second has into_subshells rearrange the
    // faces once the block is built.
    bool vertex_edges, subshells;
};

TEST_F(BlockBody, ComesBackTheSameInTextAndBinary) {
    round_trip_case const cases[] = {
        {"plain", false, false},
        {"vertices recording all their edges", true, false},
        {"faces in subshells", false, true},
    };
    for (round_trip_case const &c : cases) {
        block_body b;
        operation([&] {
            b = make_block_body(low, high, c.vertex_edges);
            if (c.subshells)
                into_subshells(b);
        });
        topology_walk const walk(b.body);
        ASSERT_TRUE(walk.faults.empty()) << c.what << ": " << walk.faults[0];
        EXPECT_EQ(walk.faces, 6) << c.what;
        EXPECT_EQ(walk.subshells, c.subshells ? 2 : 0) << c.what;
        for (int text : {1, 0}) {
            BODY *back = round_trip(b.body, 300, text);
            ASSERT_NE(back, nullptr) << c.what << " " << text;
            EXPECT_EQ(compare_bodies(b.body, back), "") << c.what << " " << text;
            if (text) {  // and it saves as the same records
                ENTITY_LIST one, other;
                one.add(b.body);
                other.add(back);
                EXPECT_EQ(records(saved(one, 1)), records(saved(other, 1))) << c.what;
            }
            lose(back);
        }
        lose(b.body);
    }
}

// The fix-up of a record made in the open board stores its references directly; with logging
// off the record has no bulletin and its setters store them. Both give the body saved.
TEST_F(BlockBody, FixUpsWithAndWithoutABulletinGiveTheSameBody) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    ENTITY_LIST list;
    list.add(b.body);
    for (int text : {1, 0}) {
        std::string const file = saved(list, text);
        for (bool logging : {true, false}) {
            ENTITY_LIST back;
            int error = 0;
            operation([&] {
                // The optional lets the scope be entered conditionally and still last to the end
                // of the lambda. Logging is thus off for the restore alone, and back on for the
                // checks and the deletion that follow.
                std::optional<logging_off_scope> off;
                if (!logging)
                    off.emplace();
                error = restored(file, text, back);
            });
            ASSERT_EQ(error, 0) << text << " " << logging;
            std::vector<ENTITY *> const got = live(back);
            ASSERT_EQ(got.size(), 1u);
            ASSERT_TRUE(is_BODY(got[0]));
            BODY *const body = static_cast<BODY *>(got[0]);
            COEDGE *const c = body->lump()->shell()->face()->loop()->start();
            // Shows that the two passes really differ: only the records restored with logging on
            // have a bulletin.
            EXPECT_EQ(backed_up_already(c), logging) << text;
            EXPECT_EQ(backed_up_already(c->edge()), logging) << text;
            EXPECT_EQ(compare_bodies(b.body, body), "") << text << " " << logging;
            EXPECT_EQ(records(saved(back, 1)), records(saved(list, 1))) << text << " " << logging;
            lose(body);
        }
    }
    lose(b.body);
}

TEST_F(BlockBody, SurvivesEveryOldVersion) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    for (int version : {100, 101, 104, 105, 106, 107, 108, 200, 201, 202, 300}) {
        for (int text : {1, 0}) {
            BODY *back = round_trip(b.body, version, text);
            ASSERT_NE(back, nullptr) << version << " " << text;
            // The comparer finds no difference although the original's faces have containment 1
            // and the restored ones 0, so it does not report containment on single-sided faces.
            EXPECT_EQ(compare_bodies(b.body, back), "") << version << " " << text;
            // Only a file older than 101 warns: its edges carry their old parameters.
            EXPECT_EQ(save_warned(OLD_EDGE_PARAM), version < 101) << version;
            EXPECT_FALSE(save_warned(OLD_MULTI_LUMP)) << version;
            // From 105 on a single-sided face restores with containment 0, a new one has 1.
            EXPECT_EQ(back->lump()->shell()->face()->cont(), 0) << version;
            EXPECT_EQ(back->lump()->shell()->lump(), back->lump()) << version;
            lose(back);
        }
    }
    // The same body went through every save above, and its containment is untouched: the value is
    // lost on the way through the file, not in the model.
    EXPECT_EQ(b.faces[0]->cont(), 1);
    lose(b.body);
}

// The first token of each record of that type that is not a reference: its sense.
std::vector<std::string> senses_of(std::string const &text, std::string const &type) {
    std::vector<std::string> senses;
    size_t at = 0;
    // The leading newline ties the match to the start of a line, so that "edge" does not match
    // inside "coedge". A record on the very first line of the text would be passed over.
    while ((at = text.find("\n" + type + " ", at)) != std::string::npos) {
        size_t const end = text.find('#', at);
        // Steps over the newline, the type name and the space after it. In "coedge $-1 $4 forward
        // $2 #" the tokens $-1 and $4 are then skipped and "forward" is taken. A record with
        // nothing but references adds no entry, which the caller notices by the number of senses.
        size_t p = at + type.size() + 2;
        while (p < end) {
            size_t const q = text.find(' ', p);
            std::string const token = text.substr(p, q - p);
            if (!token.empty() && token[0] != '$') {
                senses.push_back(token);
                break;
            }
            p = q + 1;
        }
        at = end;
    }
    return senses;
}

TEST_F(BlockBody, SensesAreSavedAsIntegersInOlderVersionsAndAsWords) {
    block_body b;
    operation([&] { b = make_block_body(low, high); });
    ENTITY_LIST list;
    list.add(b.body);
    // Edges change to words at 200 and coedges only at 202, so 200 and 201 are the versions where
    // one file mixes both ways of writing.
    struct {
        int version;
        bool coedge_words, edge_words;
    } const cases[] = {{108, false, false}, {200, false, true}, {201, false, true}, {202, true, true}, {300, true, true}};
    for (auto const &c : cases) {
        set_save_file_version(c.version / 100, c.version % 100);
        std::string const text = saved(list, 1);
        set_save_file_version(0, -1);
        std::vector<std::string> const coedges = senses_of(text, "coedge"), edges = senses_of(text, "edge");
        ASSERT_EQ(coedges.size(), 24u) << c.version;
        ASSERT_EQ(edges.size(), 12u) << c.version;
        int reversed = 0;
        for (std::string const &s : coedges) {
            if (c.coedge_words)
                EXPECT_TRUE(s == "forward" || s == "reversed") << c.version << " " << s;
            else
                EXPECT_TRUE(s == "0" || s == "1") << c.version << " " << s;
            // Counts either spelling, since the branch above has already checked that the version
            // uses the right one.
            reversed += s == "reversed" || s == "1";
        }
        EXPECT_EQ(reversed, 12) << c.version;  // one of the two coedges of each edge
        for (std::string const &s : edges)
            EXPECT_EQ(s, c.edge_words ? "forward" : "0") << c.version;
    }
    lose(b.body);
}

TEST_F(BlockBody, ADoubleSidedFaceKeepsItsSidesFromVersion105) {
    block_body b;
    operation([&] {
        b = make_block_body(low, high);
        b.faces[4]->set_sides(1);
        b.faces[4]->set_cont(1);
    });
    for (int version : {104, 105}) {
        for (int text : {1, 0}) {
            BODY *back = round_trip(b.body, version, text);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(save_warned(OLD_DOUBLE_SIDE), version < 105) << version;
            FACE *f = back->lump()->shell()->face();
            // The chain of faces comes back in its saved order, so four steps from the first reach
            // the counterpart of b.faces[4].
            for (int i = 0; i < 4; ++i)
                f = f->next();
            EXPECT_EQ(f->sides(), version < 105 ? 0 : 1) << version;
            EXPECT_EQ(f->cont(), version < 105 ? 0 : 1) << version;
            // At 104 the sides are lost, so the restored body rightly differs from the one saved
            // and is not compared.
            if (version >= 105) {
                EXPECT_EQ(compare_bodies(b.body, back), "") << text;
            }
            lose(back);
        }
    }
    lose(b.body);
}

TEST_F(BlockBody, TwoLumpsAtVersion100KeepTheFirstLumpsShellInANewLump) {
    block_body first, second;
    operation([&] {
        first = make_block_body(low, high);
        second = make_block_body(position(10, 0, 0), position(11, 1, 1));
        LUMP *l = second.body->lump();
        // The lump is taken from its body before that body is lost, then linked behind the first
        // lump and told its new owner. Afterwards second.body must not be used; its lump belongs
        // to the first body and goes with it at the end.
        second.body->set_lump(nullptr);
        second.body->lose();
        first.body->lump()->set_next(l);
        l->set_body(first.body);
    });
    // The comparison below cuts the link between the lumps, and this pointer is then the way back
    // to the second one.
    LUMP *const second_lump = first.body->lump()->next();
    for (int text : {1, 0}) {
        BODY *back = round_trip(first.body, 100, text);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(save_warned(OLD_MULTI_LUMP)) << text;
        ASSERT_NE(back->lump(), nullptr);
        EXPECT_EQ(back->lump()->next(), nullptr);
        EXPECT_EQ(back->lump()->body(), back);
        // The shell restored from 100 gets the lump made for its body.
        EXPECT_EQ(back->lump()->shell()->lump(), back->lump());
        // Apart from the second lump the body is the one saved.
        operation([&] { first.body->lump()->set_next(nullptr); });
        EXPECT_EQ(compare_bodies(first.body, back), "") << text;
        // Linked again before the next pass, whose save needs two lumps to raise the warning, and
        // before the final deletion, which reaches the second lump through this link.
        operation([&] { first.body->lump()->set_next(second_lump); });
        lose(back);
    }
    lose(first.body);
}

}  // namespace
