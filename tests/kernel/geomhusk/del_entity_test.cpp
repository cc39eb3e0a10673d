// Deleting a body: a byte image stands for the backup copy of each plain topology entity. Each
// case runs twice, the second time with the bulletin trace on (which always takes the copies):
// both must record the same bulletins, count the same free-list calls and roll back to the same
// body.

#include "kernel/geomhusk/del_entity.h"

#include <gtest/gtest.h>
#include <stddef.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/geomhusk/attrib_zk.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/block_body.h"
#include "tests/support/lop_bodies.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/raising_poll.h"
#include "tests/support/topology_compare.h"

namespace {

using entity_test::debug_file_scope;
using entity_test::debug_level_scope;
using entity_test::operation;

char const *type_word(BULLETIN_TYPE t) {
    switch (t) {
    case CREATE_BULLETIN:
        return "create";
    case CHANGE_BULLETIN:
        return "change";
    case DELETE_BULLETIN:
        return "delete";
    case NO_BULLETIN:
        break;
    }
    return "none";
}

// The bulletins of a board: type, class and place in the walk of the body before the deletion.
std::vector<std::string> bulletins_of(BULLETIN_BOARD const *bb, std::vector<ENTITY *> const &walk) {
    std::vector<std::string> got;
    for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
        ENTITY *e = b->new_entity_ptr() ? b->new_entity_ptr() : b->old_entity_ptr();
        int place = -1;
        for (size_t i = 0; i < walk.size(); ++i)
            if (walk[i] == e)
                place = (int)i;
        got.push_back(std::string(type_word(b->type())) + " " + e->type_name() + " " + std::to_string(place));
    }
    return got;
}

struct deletion_seen {
    std::vector<std::string> bulletins;
    int calls = 0;            // free-list calls the deletion counted
    bool boxed_after = false;  // the body's box after the roll back
    std::string differs;       // the rolled-back body against a fresh one
};

class DeleteWithImages : public ModellerTest {
protected:
    position const low{0, 0, 0}, high{1, 2, 3};

    obri_test::block_body made_block(bool boxed, bool ranged = false) {
        obri_test::block_body block;
        operation([&] {
            block = obri_test::make_block_body(low, high);
            if (boxed)
                get_body_box(block.body);
            // Asked for its range, an edge keeps it.
            if (ranged)
                for (EDGE *e : block.edges)
                    (void)e->param_range();
        });
        return block;
    }

    void lose(BODY *body) {
        operation([&] { obri_test::lose_body_tree(body); });
    }

    // Deletes a block body in an operation that fails, with or without the trace that takes the
    // copies, and what the roll back gives.
    deletion_seen delete_and_fail(bool copies, bool boxed, bool ranged = false) {
        obri_test::block_body block = made_block(boxed, ranged);
        for (EDGE *e : block.edges)
            EXPECT_EQ(e->param_range_stored(), ranged);
        std::vector<ENTITY *> walk = obri_test::topology_walk(block.body).order;
        deletion_seen seen;
        FILE *trace = tmpfile();
        open_bulletin_board(0);
        restart_free_list_poll();
        {
            debug_file_scope file(copies ? trace : get_debug_file_ptr());
            debug_level_scope level("bulletin", copies ? DEBUG_DETAILS : 0);
            del_entity(block.body);
            seen.calls = free_list_calls;
        }
        seen.bulletins = bulletins_of(current_bb(), walk);
        close_bulletin_board(0, 1);
        fclose(trace);
        seen.boxed_after = block.body->bound() != nullptr;
        obri_test::block_body fresh = made_block(false);
        seen.differs = obri_test::compare_bodies(block.body, fresh.body);
        lose(block.body);
        lose(fresh.body);
        return seen;
    }

    void expect_same(deletion_seen const &images, deletion_seen const &copies) {
        EXPECT_EQ(images.bulletins, copies.bulletins);
        EXPECT_EQ(images.calls, copies.calls);
        EXPECT_EQ(images.boxed_after, copies.boxed_after);
        EXPECT_EQ(images.differs, "");
        EXPECT_EQ(copies.differs, "");
    }
};

// No boxes (as after a restore): every plain entity's loss leaves its bytes as they were.
TEST_F(DeleteWithImages, AnUnboxedBodyRecordsAndRollsBackAsWithCopies) {
    deletion_seen images = delete_and_fail(false, false);
    deletion_seen copies = delete_and_fail(true, false);
    expect_same(images, copies);
    ASSERT_FALSE(images.bulletins.empty());
    for (std::string const &b : images.bulletins)
        EXPECT_EQ(b.rfind("delete ", 0), 0u) << b;
}

// Boxes computed before the deletion: the losses clear them, and those entities take copies.
TEST_F(DeleteWithImages, ABoxedBodyRecordsAndRollsBackAsWithCopies) {
    deletion_seen images = delete_and_fail(false, true);
    deletion_seen copies = delete_and_fail(true, true);
    expect_same(images, copies);
}

// An edge keeping its range takes a real copy, one without takes an image: the same either way.
TEST_F(DeleteWithImages, EdgesKeepingTheirRangesRecordAndRollBackAsWithCopies) {
    expect_same(delete_and_fail(false, false, true), delete_and_fail(true, false, true));
}

// Each member of the reach is read directly where its class's scan is its own fields, and
// scanned into a list otherwise (an entity with an attribute, or with the list trace on, which
// scans every one): the same bulletins either way, and the same roll back.
TEST_F(DeleteWithImages, DirectReadsReachWhatTheCopyScansReach) {
    for (bool dressed : {false, true}) {
        std::vector<std::string> seen[2];
        for (int traced = 0; traced < 2; ++traced) {
            obri_test::block_body block = made_block(false, dressed);
            if (dressed)
                operation([&] {
                    new ATTRIB_ZK(block.faces[1]);
                    new ATTRIB_ZK(block.edges[5]);
                    new ATTRIB_ZK(block.vertices[3]);
                    new ATTRIB_ZK(block.body);
                });
            std::vector<ENTITY *> walk = obri_test::topology_walk(block.body).order;
            FILE *trace = tmpfile();
            open_bulletin_board(0);
            {
                debug_file_scope file(traced ? trace : get_debug_file_ptr());
                debug_level_scope level("lists", traced ? DEBUG_DETAILS : 0);
                del_entity(block.body);
            }
            seen[traced] = bulletins_of(current_bb(), walk);
            close_bulletin_board(0, 1);
            fclose(trace);
            if (!dressed) {
                obri_test::block_body fresh = made_block(false);
                EXPECT_EQ(obri_test::compare_bodies(block.body, fresh.body), "");
                lose(fresh.body);
            }
            lose(block.body);
        }
        ASSERT_FALSE(seen[0].empty());
        EXPECT_EQ(seen[0], seen[1]) << (dressed ? "with attributes" : "plain");
    }
}

// A change of the entity during its own loss: the image gives back the bytes from before the
// board, as the exchange with a copy does, and the roll back restores the entity.
TEST_F(DeleteWithImages, AChangeDuringTheLossTakesBackTheImage) {
    struct seen_t {
        bool edge_back = false;
        BULLETIN_TYPE type = NO_BULLETIN;
        int calls = 0;
        bool rolled_back = false;
        std::string differs;
    } seen[2];
    for (int copies = 0; copies < 2; ++copies) {
        obri_test::block_body block = made_block(false);
        VERTEX *v = block.vertices[0];
        EDGE *was = v->edge(0);
        EDGE *other = block.edges[11];
        ASSERT_NE(was, other);
        open_bulletin_board(0);
        restart_free_list_poll();
        alignas(max_align_t) unsigned char image[sizeof(VERTEX)];
        if (copies)
            v->backup();
        else
            ASSERT_NE(BULLETIN::record_with_image(v, reinterpret_cast<ENTITY *>(image)), nullptr);
        v->set_edge(other);
        v->lose();
        seen[copies].calls = free_list_calls;
        seen[copies].edge_back = v->edge(0) == was;
        seen[copies].type = bulletin_type(v->rollback());
        close_bulletin_board(0, 1);
        seen[copies].rolled_back = v->edge(0) == was && v->rollback() == nullptr;
        obri_test::block_body fresh = made_block(false);
        seen[copies].differs = obri_test::compare_bodies(block.body, fresh.body);
        lose(block.body);
        lose(fresh.body);
    }
    for (seen_t const &s : seen) {
        EXPECT_TRUE(s.edge_back);
        EXPECT_EQ(s.type, DELETE_BULLETIN);
        EXPECT_TRUE(s.rolled_back);
        EXPECT_EQ(s.differs, "");
    }
    EXPECT_EQ(seen[0].calls, seen[1].calls);
}

// A loss that never turns its bulletin into a deletion leaves a change, whose backup is then a
// real copy: rolled back, the entity is whole and nothing leaks.
TEST_F(DeleteWithImages, ABulletinLeftPendingTakesACopy) {
    obri_test::block_body block = made_block(false);
    COEDGE *c = block.faces[0]->loop()->start();
    COEDGE *next = c->next();
    open_bulletin_board(0);
    alignas(max_align_t) unsigned char image[sizeof(COEDGE)];
    BULLETIN *b = BULLETIN::record_with_image(c, reinterpret_cast<ENTITY *>(image));
    ASSERT_NE(b, nullptr);
    c->set_next(nullptr);
    BULLETIN::keep_image(b);
    EXPECT_EQ(b->type(), CHANGE_BULLETIN);
    EXPECT_NE((void *)b->old_entity_ptr(), (void *)image);
    close_bulletin_board(0, 1);
    EXPECT_EQ(c->next(), next);
    obri_test::block_body fresh = made_block(false);
    EXPECT_EQ(obri_test::compare_bodies(block.body, fresh.body), "");
    lose(block.body);
    lose(fresh.body);
}

// An interrupt at every allocation the deletion polls in, with images and with copies: each
// failed deletion rolls back (its images made copies before the board rolls) to the body as it
// was, use counts included, and the polls fall in the same places.
TEST_F(DeleteWithImages, AnInterruptAnywhereInTheDeletionGivesWhatCopiesGive) {
    obri_test::block_body fresh = made_block(false);
    int failed = 0;
    for (int phase = 400; phase <= 1001; ++phase) {
        struct {
            bool ok = false;
            int calls = 0;
            std::string differs;
        } seen[2];
        for (int copies = 0; copies < 2; ++copies) {
            obri_test::block_body block = made_block(false);
            outcome r(0);
            FILE *trace = tmpfile();
            {
                debug_file_scope file(copies ? trace : get_debug_file_ptr());
                debug_level_scope level("bulletin", copies ? DEBUG_DETAILS : 0);
                obri_test::poll_injection injection(obri_test::poll_phase{0, 0, phase});
                obri_test::checks_left = 2;  // the frame's own check first
                r = api_del_entity(block.body);
                seen[copies].calls = free_list_calls;
            }
            fclose(trace);
            seen[copies].ok = r.ok();
            if (r.ok())
                continue;
            // The failed board rolls back when the next one opens.
            operation([] {});
            seen[copies].differs = obri_test::compare_bodies(block.body, fresh.body);
            lose(block.body);
        }
        EXPECT_EQ(seen[0].ok, seen[1].ok) << "phase " << phase;
        EXPECT_EQ(seen[0].calls, seen[1].calls) << "phase " << phase;
        EXPECT_EQ(seen[0].differs, seen[1].differs) << "phase " << phase;
        // Rolled back whole, the use counts of its geometry included.
        EXPECT_EQ(seen[0].differs, "") << "phase " << phase;
        // Rolled back whole: use counts included.
        EXPECT_EQ(seen[0].differs, "") << "phase " << phase;
        if (!seen[0].ok)
            ++failed;
    }
    EXPECT_GT(failed, 100);
    lose(fresh.body);
}

// Undone and redone through the history, a deletion with images gives the body back whole and
// takes it again.
TEST_F(DeleteWithImages, UndoAndRedoOfTheDeletion) {
    obri_test::block_body block = made_block(false);
    obri_test::block_body fresh = made_block(false);
    DELTA_STATE *before = note_state();
    ASSERT_TRUE(api_del_entity(block.body).ok());
    DELTA_STATE *deleted = note_state();
    ASSERT_NE(deleted, nullptr);
    change_state(deleted);
    EXPECT_EQ(obri_test::compare_bodies(block.body, fresh.body), "");
    change_state(deleted);
    EXPECT_EQ(bulletin_type(block.body->rollback()), DELETE_BULLETIN);
    (void)before;
    lose(fresh.body);
}

// A body reaching more entities than the deletion's first table holds (it grows between the
// entities of one scan): every entity a walk of copy scans reaches is lost once, the topology in
// the order of that walk, and the roll back gives the prism back.
TEST_F(DeleteWithImages, ABodyLargerThanTheFirstTableIsLostInTheOrderOfItsScans) {
    std::vector<obri_test::profile_piece> ring;
    for (int i = 0; i < 24; ++i) {
        double const a = 2.0 * 3.14159265358979323846 * i / 24;
        ring.push_back({std::cos(a), std::sin(a)});
    }
    obri_test::lop_body prism, fresh;
    operation([&] {
        prism = obri_test::make_prism_body(ring, 1.0);
        fresh = obri_test::make_prism_body(ring, 1.0);
    });
    // The walk: one list filled by each member's copy scan in turn.
    ENTITY_LIST walk;
    walk.add(prism.body);
    for (int i = 0; i < walk.count(); ++i) {
        ENTITY_LIST one;
        walk[i]->copy_scan(one);
        for (int j = 0; j < one.count(); ++j)
            walk.add(one[j]);
    }
    ASSERT_GT(walk.count(), 300);
    open_bulletin_board(0);
    del_entity(prism.body);
    std::vector<int> deleted(walk.count(), 0);
    std::vector<int> topology_order;
    for (BULLETIN *b = current_bb()->start_bulletin(); b; b = b->next()) {
        if (b->type() != DELETE_BULLETIN)
            continue;
        int const i = walk.lookup(b->old_entity_ptr());
        ASSERT_GE(i, 0);
        ++deleted[i];
        ENTITY *old = b->old_entity_ptr();
        // Geometry goes with its owners' losses, out of the walk's order.
        if (!is_APOINT(old) && !is_CURVE(old) && !is_SURFACE(old) && !is_PCURVE(old) && old != prism.body)
            topology_order.push_back(i);
    }
    close_bulletin_board(0, 1);
    for (int i = 0; i < walk.count(); ++i)
        EXPECT_EQ(deleted[i], 1) << "entity " << i << " " << walk[i]->type_name();
    EXPECT_TRUE(std::is_sorted(topology_order.begin(), topology_order.end()));
    size_t topology_count = 0;
    for (int i = 0; i < walk.count(); ++i)
        if (!is_APOINT(walk[i]) && !is_CURVE(walk[i]) && !is_SURFACE(walk[i]) && !is_PCURVE(walk[i]))
            ++topology_count;
    EXPECT_EQ(topology_order.size() + 1, topology_count);
    EXPECT_EQ(obri_test::compare_bodies(prism.body, fresh.body), "");
    lose(prism.body);
    lose(fresh.body);
}

// What deleting some roots as one set leaves, told beforehand, against what the deletion then
// loses: every entity of two blocks and of an unused point is lost or left, never both; the
// block not deleted and the point are left whole.
TEST_F(DeleteWithImages, WhatADeletionLeavesIsWhatItDoesNotLose) {
    obri_test::block_body a = made_block(false), b = made_block(false);
    APOINT *lone = nullptr;
    operation([&] { lone = new APOINT(position(5, 5, 5)); });
    ENTITY_LIST among;
    among.add(a.body);
    among.add(b.body);
    among.add(lone);
    for (int i = 0; i < among.count(); ++i)
        among[i]->copy_scan(among);
    ENTITY_LIST roots, left, lost;
    roots.add(a.body);
    left_by_deleting(roots, among, left);
    open_bulletin_board(0);
    del_entities(roots);
    for (BULLETIN *bu = current_bb()->start_bulletin(); bu; bu = bu->next())
        if (bu->type() == DELETE_BULLETIN)
            lost.add(bu->old_entity_ptr());
    close_bulletin_board(0, 1);
    ENTITY_LIST of_b;
    of_b.add(b.body);
    for (int i = 0; i < of_b.count(); ++i)
        of_b[i]->copy_scan(of_b);
    for (int i = 0; i < among.count(); ++i) {
        ENTITY *e = among[i];
        bool const is_left = left.lookup(e) >= 0;
        EXPECT_NE(is_left, lost.lookup(e) >= 0) << i << " " << e->type_name();
        EXPECT_EQ(is_left, e == lone || of_b.lookup(e) >= 0) << i << " " << e->type_name();
    }
    lose(a.body);
    lose(b.body);
    operation([&] { lone->lose(); });
}

// Roots that another's loss takes along: an attribute listed with its owner, geometry listed
// with its users. Made in the open board, each is freed by that loss, and the deletion passes
// it by unread; once the board closes, nothing it made is left.
TEST_F(DeleteWithImages, RootsThatAnotherLossTakesAlong) {
    delete_all_delta_states();
    int const in_use = check_free_lists();
    {
        open_bulletin_board(0);
        obri_test::block_body block = obri_test::make_block_body(low, high);
        ENTITY *const attribute = new ATTRIB_ZK(block.body);
        ENTITY_LIST roots;
        roots.add(block.body);
        roots.add(attribute);
        roots.add(block.edges[0]->geometry());
        roots.add(block.faces[0]->geometry());
        del_entities(roots);
        close_bulletin_board(1, 0);
    }
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), in_use);
}

}  // namespace
