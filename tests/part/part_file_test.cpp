#include <gtest/gtest.h>
#include <unistd.h>

#include <string.h>

#include <string>

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "offset/zk_husk/cur_off/attrib_offrel.h"
#include "outside/buildkit/make_wire.h"
#include "part/partbook.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"

namespace {

using namespace part_test;
using obri_test::without_date;

// The largest x of any vertex of the block, in model space.
double far_x(ENTITY *body) {
    auto *b = static_cast<BODY *>(body);
    double best = -1e300;
    for (FACE *f = b->lump()->shell()->first_face(); f; f = f->next_face()) {
        COEDGE *c = f->loop()->start();
        do {
            double const x = (c->edge()->start()->geometry()->coords() * get_owner_transf(b)).x();
            best = x > best ? x : best;
            c = c->next();
        } while (c != f->loop()->start());
    }
    return best;
}

class PartFile : public PartTest {
protected:
    HASHTABLE_PART *part = nullptr;
    void SetUp() override {
        PartTest::SetUp();
        reset_history_mode_for_test();
        part = new HASHTABLE_PART;
    }
    void TearDown() override {
        FileInfo none;
        none.set_units(-1.0);
        api_set_file_info(2, none);
        init_warnings();
        reset_history_mode_for_test();
        PartTest::TearDown();
    }
    BODY *block(PART *into, double size) {
        obri_test::block_body b;
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(size, size, size)); });
        into->add(b.body);
        return b.body;
    }
    std::string saved(PART *p, int with_history = 0) {
        captured_file out;
        EXPECT_TRUE(p->save(out.fp(), 1, with_history).ok());
        return out.text();
    }
    outcome load(PART *p, std::string const &text, ENTITY_LIST &list, int with_history = 0) {
        captured_file in;
        fputs(text.c_str(), in.fp());
        rewind(in.fp());
        return p->load(in.fp(), 1, list, with_history);
    }
};

TEST_F(PartFile, ARoundTripGivesTheSameText) {
    block(part, 2.0);
    block(part, 3.0);
    std::string const first = saved(part);
    EXPECT_EQ(first.find("units"), std::string::npos);
    EXPECT_FALSE(part->is_modified());
    auto *other = new HASHTABLE_PART;
    ENTITY_LIST list;
    ASSERT_TRUE(load(other, first, list).ok());
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(other->count(), 2);
    EXPECT_EQ(other->lookup(1), list[0]);
    EXPECT_EQ(without_date(saved(other)), without_date(first));
}

TEST_F(PartFile, SavingChangesNothingInTheModel) {
    block(part, 2.0);
    HISTORY_STREAM *s = get_default_stream();
    BULLETIN_BOARD *before = s->current_bb();
    DELTA_STATE_LIST states;
    s->list_delta_states(states);
    saved(part);
    DELTA_STATE_LIST after;
    s->list_delta_states(after);
    EXPECT_EQ(after.count(), states.count());
    EXPECT_EQ(s->current_bb(), before);
}

TEST_F(PartFile, AnInchFileIntoAnEmptyPartAndIntoAMillimetrePart) {
    part->SetPartUnits("inches", 0);
    part->SetSaveScale(1);
    block(part, 1.0);
    std::string const inch_file = saved(part);
    auto *empty = new HASHTABLE_PART;
    ENTITY_LIST list;
    ASSERT_TRUE(load(empty, inch_file, list).ok());
    EXPECT_EQ(empty->UnitsScale(), 25.4);
    EXPECT_TRUE(empty->SaveScale());
    EXPECT_NEAR(far_x(list[0]), 1.0, 1e-9);
    auto *mm = new HASHTABLE_PART;
    block(mm, 5.0);
    ENTITY_LIST more;
    ASSERT_TRUE(load(mm, inch_file, more).ok());
    EXPECT_EQ(mm->UnitsScale(), 1.0);
    EXPECT_FALSE(mm->SaveScale());
    EXPECT_NEAR(far_x(more[0]), 25.4, 1e-9);
    // A part of no usable scale loads without rescaling.
    auto *zero = new HASHTABLE_PART;
    block(zero, 5.0);
    zero->SetUnitsScale(0.0, 1);
    EXPECT_EQ(zero->MMToModel(1.0), 1.0);
    ENTITY_LIST third;
    ASSERT_TRUE(load(zero, inch_file, third).ok());
    EXPECT_NEAR(far_x(third[0]), 1.0, 1e-9);
}

TEST_F(PartFile, TwoSavesInOneStream) {
    block(part, 2.0);
    std::string const one = saved(part);
    ENTITY_LIST list;
    ASSERT_TRUE(load(new HASHTABLE_PART, one + "\n\n" + one, list).ok());
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(get_part(list[0]), get_part(list[1]));
    EXPECT_EQ(get_part(list[0])->count(), 2);
}

TEST_F(PartFile, AUnitsEntityGivesTheUnitsOnce) {
    ENTITY_LIST saved_list;
    UNITS_SCALE *metres = nullptr;
    UNITS_SCALE *second = nullptr;
    operation([&] {
        metres = new UNITS_SCALE(1000.0, 1.0, 1.0);
        second = new UNITS_SCALE(25.4, 1.0, 1.0);
    });
    saved_list.add(metres);
    saved_list.add(second);
    captured_file out;
    ASSERT_TRUE(api_save_entity_list(out.fp(), 1, saved_list).ok());
    auto *p = new HASHTABLE_PART;
    ENTITY_LIST list;
    ASSERT_TRUE(load(p, out.text(), list).ok());
    ASSERT_EQ(list.count(), 2);
    EXPECT_STREQ(p->PartUnits(), "meters");
    EXPECT_EQ(get_part(list[0]), nullptr);
    EXPECT_EQ(get_part(list[1]), p);
    EXPECT_TRUE(api_del_entity(list[0]).ok());
    for (UNITS_SCALE *u : {metres, second})
        EXPECT_TRUE(api_del_entity(u).ok());
}

TEST_F(PartFile, HistoryIsRefusedForAPartThatIsNotEmpty) {
    block(part, 2.0);
    std::string const file = saved(part);
    // The warning goes to the debug file as it is given (a later frame clears the list).
    captured_file debug;
    FILE *was = get_debug_file_ptr();
    set_debug_file_ptr(debug.fp());
    ENTITY_LIST list;
    outcome const loaded = load(part, file, list, 1);
    set_debug_file_ptr(was);
    ASSERT_TRUE(loaded.ok());
    EXPECT_NE(debug.text().find("Part not empty.  History not restored"), std::string::npos) << debug.text();
    EXPECT_EQ(part->count(), 2);
}

TEST_F(PartFile, WithHistoryTheNumbersGoPerOwner) {
    part->attach_history_stream();
    start_delta_state();
    block(part, 2.0);
    block(part, 3.0);
    note_delta_state(outcome(0));
    start_delta_state();
    part->update(part->lookup(1));
    note_delta_state(outcome(0));
    std::string const file = saved(part, 1);
    auto *p = new HASHTABLE_PART;
    // Its stream is replaced by the restored one and deleted (the fixture counts the items).
    p->attach_history_stream();
    ENTITY_LIST list;
    ASSERT_TRUE(load(p, file, list, 1).ok());
    ASSERT_EQ(list.count(), 2);
    ASSERT_NE(p->history_stream(), nullptr);
    ENTITY_LIST ids;
    p->history_stream()->find_entities(is_ID_ATTRIB, ids);
    ASSERT_GE(ids.count(), 3);  // both bodies, and the updated one's older version
    for (int i = 0; i < ids.count(); ++i) {
        auto *id = static_cast<ID_ATTRIB *>(ids[i]);
        EXPECT_EQ(id->get_part(), p);
        EXPECT_TRUE(id->get_id() == 1 || id->get_id() == 2) << id->get_id();
    }
    EXPECT_EQ(find_ID_ATTRIB(list[0])->get_id() + find_ID_ATTRIB(list[1])->get_id(), 3u);
    // The restored history rolls.
    EXPECT_EQ(roll_n_states(-1, p->history_stream()), -1);
}

TEST_F(PartFile, NamesAndFiles) {
    EXPECT_EQ(part->save(1, 0).error_number(), PM_NO_PART_NAME);
    EXPECT_EQ(part->save("/nonexistent-dir/x.sat", 1, 0).error_number(), PM_CANNOT_OPEN_FILE);
    ENTITY_LIST list;
    EXPECT_EQ(part->load("/nonexistent-dir/x.sat", 1, list, 0).error_number(), PM_CANNOT_OPEN_FILE);
    block(part, 2.0);
    std::string const path = testing::TempDir() + "part_file_test_" + std::to_string(getpid()) + ".txt";
    ASSERT_TRUE(part->save(path.c_str(), 1, 0).ok());
    EXPECT_STREQ(part->part_name(), path.c_str());
    ASSERT_TRUE(part->save(1, 0).ok());
    auto *p = new HASHTABLE_PART;
    ASSERT_TRUE(p->load(path.c_str(), 1, list, 0).ok());
    EXPECT_STREQ(p->part_name(), path.c_str());
    EXPECT_EQ(p->count(), 1);
    remove(path.c_str());
}

// A stream whose first save restores and whose second is not one: the load fails, the list
// gets nothing and no entity it made stays, directly and through the api, in both forms, with
// and without history.
TEST_F(PartFile, ALaterSaveThatFailsLeavesTheModelAsItWas) {
    struct {
        int text;
        int with_history;
        int through_api;
    } const cases[] = {{1, 0, 0}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
    for (auto const &c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << " history " << c.with_history << " api "
                                        << c.through_api);
        std::string bytes;
        {
            auto *source = new HASHTABLE_PART;
            if (c.with_history) {
                source->attach_history_stream();
                start_delta_state();
            }
            block(source, 2.0);
            block(source, 3.0);
            if (c.with_history)
                note_delta_state(outcome(0));
            captured_file out;
            ASSERT_TRUE(source->save(out.fp(), c.text, c.with_history).ok());
            bytes = out.text() + "\njunk that is no save\n";
            delete source;
        }
        delete_all_delta_states();
        auto *p = new HASHTABLE_PART;
        HISTORY_STREAM *const own = c.with_history ? p->attach_history_stream() : nullptr;
        int const in_use = check_free_lists();
        captured_file in;
        fwrite(bytes.data(), 1, bytes.size(), in.fp());
        rewind(in.fp());
        ENTITY_LIST list;
        outcome const loaded =
            c.through_api ? api_pm_load_part(in.fp(), c.text, p, c.with_history, list) : p->load(in.fp(), c.text, list, c.with_history);
        EXPECT_FALSE(loaded.ok());
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(p->count(), 0);
        EXPECT_EQ(p->history_stream(), own);
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "entities of the failed load left";
        // The part still loads the good save.
        captured_file again;
        fwrite(bytes.data(), 1, bytes.size() - strlen("\njunk that is no save\n"), again.fp());
        rewind(again.fp());
        EXPECT_TRUE(p->load(again.fp(), c.text, list, c.with_history).ok());
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(p->count(), 2);
        delete p;
        delete_all_delta_states();
    }
}

// A mesh saved with its history whose later top entity (a node) refers to an earlier one (an
// element).
char const mesh_tops_referring[] = R"(300 0 5 1           
7 Unknown 11 OBRI 3.0 NT 24 Mon Dec 28 02:52:58 2026 
-1 9.999999999999999547e-07 1.000000000000000036e-10 
1d-elem $5 straight 0 0 0 1 0 0 I I #
1d-elem $-1 ellipse 1 0.5 0 0 0 1 0 -0.5 0 1 I I #
p2-node $6 $3 0 0 2 0.1 0.5 #
2d-elem $7 #
p1-node $-1 $1 1 1 0 2 #
cs-ms-attrib $-1 $-1 $-1 $0 $-1 $8 $9 $-1 -1 2 -1 #
link-ms-attrib $-1 $-1 $-1 $2 #
node-ms-attrib $-1 $8 $-1 $3 1 0.5 0 0 #
bk-ms-attrib $-1 $-1 $7 $3 $5 $-1 #
p1-node $-1 $0 0 0 0 0 #
Begin-of-OBRI-History-Data 
	history_stream 4 4 0 $-1 $0 $1 $-1 #
delta_state 4 1 0 $-1 $2 $0 $-1 $0 F 1 
	bulletin_board $0 2 1 
	bulletin $10 $2 0 0 
	0 #
delta_state 2 1 0 $2 $-1 $1 $-1 $0 F 0 
	0 #
delta_state 3 1 0 $0 $1 $2 $-1 $0 F 1 
	bulletin_board $2 2 1 
	bulletin $-1 $9 1 
	bulletin $-1 $11 1 
	bulletin $-1 $4 1 
	bulletin $-1 $0 1 
	bulletin $-1 $1 1 
	bulletin $-1 $3 1 
	bulletin $-1 $2 1 
	bulletin $-1 $5 1 
	bulletin $-1 $8 1 
	bulletin $-1 $7 1 
	bulletin $-1 $6 0 0 
	0 #
End-of-OBRI-History-Section 
	p2-node $6 $3 0 0 0 0.1 0.5 #
p1-node $-1 $0 1 0 0 1 #
End-of-OBRI-data 
	)";

// Deleting a part deletes its top entities as one set: each freed once, none read after it
// went. The file also made two nodes that no top reaches (one that only the element's mesh
// attribute names, one that only the history made): the part takes them too, so that deleting
// it alone frees every record the load made. Saved again, the part lists all seven.
TEST_F(PartFile, DeletingAPartWhoseTopsReferToEachOther) {
    std::string binary;
    for (int text : {1, 0}) {
        SCOPED_TRACE(text);
        delete_all_delta_states();
        int const in_use = check_free_lists();
        auto *p = new HASHTABLE_PART;
        {
            captured_file in;
            if (text)
                fputs(mesh_tops_referring, in.fp());
            else
                fwrite(binary.data(), 1, binary.size(), in.fp());
            rewind(in.fp());
            ENTITY_LIST list;
            outcome const loaded = p->load(in.fp(), text, list, 1);
            ASSERT_TRUE(loaded.ok()) << find_err_ident(loaded.error_number());
            EXPECT_EQ(list.count(), text ? 5 : 7);
            EXPECT_EQ(p->count(), 7);
            if (text) {
                captured_file out;
                ASSERT_TRUE(p->save(out.fp(), 0, 1).ok());
                binary = out.text();
            }
            // Every top-level entity the history made and the model holds is the part's.
            ENTITY_LIST made;
            p->history_stream()->find_entities(4, made);
            int outside_list = 0;
            for (int i = 0; i < made.count(); ++i)
                if (is_toplevel(made[i])) {
                    EXPECT_EQ(get_part(made[i]), p) << made[i]->type_name();
                    outside_list += list.lookup(made[i]) < 0;
                }
            EXPECT_EQ(outside_list, text ? 2 : 0);
        }
        delete p;
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use);
    }
}

// The same with no history in the file: an element and a node on it, in a part of its own
// stream (which deletes unrecorded).
TEST_F(PartFile, ClearingANodeAndItsElement) {
    char const file[] = "300 0 2 0\n7 Unknown 11 OBRI 3.0 NT 24 Thu Dec 31 17:57:40 2026\n"
                        "-1 9.999999999999999547e-07 1.000000000000000036e-10\n"
                        "1d-elem $-1 ellipse 1 0.5 0 0 0 1 0 -0.5 0 1 I I #\n"
                        "p1-node $-1 $0 1 1 0 2 #\nEnd-of-OBRI-data\n";
    delete_all_delta_states();
    int const in_use = check_free_lists();
    auto *p = new HASHTABLE_PART;
    p->attach_history_stream();
    {
        ENTITY_LIST list;
        ASSERT_TRUE(load(p, file, list).ok());
        ASSERT_EQ(list.count(), 2);
        // The element comes first, then the node that refers to it.
        ENTITY_LIST order;
        p->get_entities(order, nullptr);
        EXPECT_EQ(order[0], list[0]);
    }
    p->clear();
    EXPECT_EQ(p->count(), 0);
    delete p;
    delete_all_delta_states();
    EXPECT_EQ(check_free_lists(), in_use);
}

// Two bodies of one part share a face's surface: clearing deletes the surface once, with or
// without the part's own stream.
TEST_F(PartFile, ClearingTwoBodiesThatShareGeometry) {
    for (int own_stream : {0, 1}) {
        SCOPED_TRACE(own_stream);
        delete_all_delta_states();
        int const in_use = check_free_lists();
        auto *p = new HASHTABLE_PART;
        if (own_stream)
            p->attach_history_stream();
        obri_test::block_body a, b;
        operation([&] {
            a = obri_test::make_block_body(position(0, 0, 0), position(1, 1, 1));
            b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 2));
            // The faces at x = 0 lie in one plane: b's takes a's surface.
            b.faces[0]->set_geometry(a.faces[0]->geometry());
        });
        p->add(a.body);
        p->add(b.body);
        EXPECT_EQ(a.faces[0]->geometry()->use_count(), 2);
        p->clear();
        EXPECT_EQ(p->count(), 0);
        delete p;
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use);
    }
}

// An offset wire whose coedges name their sources (two coedges and a vertex of the wire it came
// from), saved as a part: the save takes the source wire along, though no entity of the list
// owns it. The loaded part takes the source wire as well, so that deleting the part frees every
// record the load made; a load whose later save fails loses both. Text and binary, with and
// without history.
// An offset wire whose coedges name their sources (two coedges and a vertex of the wire it came
// from), saved as a part in the given form: the save takes the source wire along.
std::string offset_relations_part(int text) {
    BODY *input = nullptr, *offset = nullptr;
    operation([&] {
        position const in[3] = {position(0, 0, 0), position(3, 0, 0), position(3, 3, 0)};
        position const out[4] = {position(0, -1, 0), position(3, -1, 0), position(4, 0, 0), position(4, 3, 0)};
        EXPECT_TRUE(api_make_wire(nullptr, 3, in, input).ok());
        EXPECT_TRUE(api_make_wire(nullptr, 4, out, offset).ok());
        COEDGE *source = input->wire()->coedge();
        COEDGE *piece = offset->wire()->coedge();
        new ATTRIB_OFFREL(piece, source);
        new ATTRIB_OFFREL(piece->next(), source->end());
        new ATTRIB_OFFREL(piece->next()->next(), source->next());
    });
    auto *source_part = new HASHTABLE_PART;
    source_part->add(offset);
    captured_file out;
    EXPECT_TRUE(source_part->save(out.fp(), text, 0).ok());
    delete source_part;
    EXPECT_TRUE(api_del_entity(input).ok());
    return out.text();
}

TEST_F(PartFile, TheSourceWireOfOffsetRelationsJoinsThePart) {
    struct {
        int text;
        int with_history;
        int junk;
    } const cases[] = {{1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (auto const &c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text << " history " << c.with_history << " junk " << c.junk);
        std::string bytes = offset_relations_part(c.text);
        if (c.junk)
            bytes += "\njunk that is no save\n";
        delete_all_delta_states();
        int const in_use = check_free_lists();
        // With history, the part takes the stream the file brings (none here).
        auto *p = new HASHTABLE_PART;
        {
            captured_file in;
            fwrite(bytes.data(), 1, bytes.size(), in.fp());
            rewind(in.fp());
            ENTITY_LIST list;
            outcome const loaded = api_pm_load_part(in.fp(), c.text, p, c.with_history, list);
            EXPECT_EQ(loaded.ok(), !c.junk);
            if (c.junk) {
                EXPECT_EQ(list.count(), 0);
                EXPECT_EQ(p->count(), 0);
            } else {
                ASSERT_EQ(list.count(), 1);
                EXPECT_EQ(p->count(), 2);
                // The first relation's source coedge: its wire body is the part's other top.
                ASSERT_TRUE(is_BODY(list[0])) << list[0]->type_name();
                ENTITY *offset = list[0];
                ENTITY_LIST wires;
                get_wires(offset, wires);
                ASSERT_EQ(wires.count(), 1);
                ATTRIB_OFFREL *relation = nullptr;
                for (ATTRIB *a = static_cast<WIRE *>(wires[0])->coedge()->attrib(); a != nullptr; a = a->next())
                    if (is_ATTRIB_OFFREL(a))
                        relation = static_cast<ATTRIB_OFFREL *>(a);
                ASSERT_NE(relation, nullptr);
                ASSERT_NE(relation->coedge(), nullptr);
                ENTITY *source = get_owner(relation->coedge());
                EXPECT_TRUE(is_BODY(source));
                EXPECT_NE(source, offset);
                EXPECT_EQ(get_part(source), p);
                ENTITY_LIST tops;
                p->get_entities(tops, nullptr);
                EXPECT_GE(tops.lookup(source), 0);
                EXPECT_GE(tops.lookup(offset), 0);
            }
        }
        delete p;
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the load left";
    }
}

// A save whose list holds an attribute and its owner, followed by bytes that are no save: the
// load fails, and losing what it restored loses the attribute with its owner, once (made in the
// load's own board, it is freed there), in both forms, with and without history.
TEST_F(PartFile, AFailedLoadOfAnAttributeListedWithItsOwner) {
    std::string const good = "300 0 2 0\n12 OBRI example 11 OBRI 3.0 NT 24 Mon Dec 21 21:19:35 2026\n"
                             "1 9.999999999999999547e-07 1.000000000000000036e-10\n"
                             "entity_ptr $1 #\nkw-attrib $-1 $-1 $-1 $0 #\nEnd-of-OBRI-data\n";
    std::string binary;
    {
        captured_file in;
        fputs(good.c_str(), in.fp());
        rewind(in.fp());
        ENTITY_LIST list;
        ASSERT_TRUE(api_restore_entity_list(in.fp(), 1, list).ok());
        ASSERT_EQ(list.count(), 2);
        captured_file out;
        ASSERT_TRUE(api_save_entity_list(out.fp(), 0, list).ok());
        binary = out.text();
        EXPECT_TRUE(api_del_entity(list[0]).ok());
    }
    for (int text : {1, 0})
        for (int with_history : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "text " << text << " history " << with_history);
            delete_all_delta_states();
            int const in_use = check_free_lists();
            auto *p = new HASHTABLE_PART;
            {
                std::string const bytes = (text ? good : binary) + "\njunk that is no save\n";
                captured_file in;
                fwrite(bytes.data(), 1, bytes.size(), in.fp());
                rewind(in.fp());
                ENTITY_LIST list;
                EXPECT_FALSE(api_pm_load_part(in.fp(), text, p, with_history, list).ok());
                EXPECT_EQ(list.count(), 0);
                EXPECT_EQ(p->count(), 0);
            }
            delete p;
            delete_all_delta_states();
            EXPECT_EQ(check_free_lists(), in_use);
        }
}

// The same part file damaged: the source wire names its body, which does not name it back, so
// that deleting the body would leave the wire. The load refuses the file, and what it restored
// goes, the wire too, in both forms, whether the wire is reached through the relations only or
// the file lists every record (its coedges, edges and curves then in the list, which the part's
// deletion reaches through its top entities alone).
TEST_F(PartFile, ASourceWireItsBodyDoesNotNameIsRefused) {
    std::string const text = offset_relations_part(1);
    // The source body is the one without attributes.
    size_t const at = text.rfind("\nbody $-1 $-1 $");
    ASSERT_NE(at, std::string::npos);
    size_t const from = at + strlen("\nbody $-1 $-1 $"), to = text.find(' ', from);
    std::string const damaged = text.substr(0, from) + "-1" + text.substr(to);
    std::string saves[2][2];  // [every record listed][text]
    saves[0][1] = damaged;
    {
        captured_file in;
        fputs(damaged.c_str(), in.fp());
        rewind(in.fp());
        ENTITY_LIST list;
        ASSERT_TRUE(api_restore_entity_list(in.fp(), 1, list).ok());
        ENTITY_LIST every;
        for (int i = 0; i < list.count(); ++i)
            every.add(list[i]);
        for (int i = 0; i < every.count(); ++i) {
            every[i]->copy_scan(every);
            every[i]->restore_scan(every);
        }
        for (int form : {1, 0}) {
            captured_file out;
            ASSERT_TRUE(api_save_entity_list(out.fp(), form, list).ok());
            if (form == 0)
                saves[0][0] = out.text();
            captured_file all;
            ASSERT_TRUE(api_save_entity_list(all.fp(), form, every).ok());
            saves[1][form] = all.text();
        }
        // Deleted with the history: the part's deletion does not reach the wire.
        auto *p = new HASHTABLE_PART;
        for (int i = 0; i < list.count(); ++i)
            p->add(list[i]);
        delete p;
    }
    for (int listed : {0, 1})
        for (int form : {1, 0})
            for (int with_history : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "every record listed " << listed << " text " << form << " history "
                                                << with_history);
                delete_all_delta_states();
                int const in_use = check_free_lists();
                auto *p = new HASHTABLE_PART;
                {
                    std::string const &bytes = saves[listed][form];
                    captured_file in;
                    fwrite(bytes.data(), 1, bytes.size(), in.fp());
                    rewind(in.fp());
                    ENTITY_LIST list;
                    outcome const loaded = api_pm_load_part(in.fp(), form, p, with_history, list);
                    EXPECT_EQ(loaded.error_number(), BAD_ENTITY_ID);
                    EXPECT_EQ(list.count(), 0);
                    EXPECT_EQ(p->count(), 0);
                }
                delete p;
                delete_all_delta_states();
                EXPECT_EQ(check_free_lists(), in_use) << "records of the load left";
            }
}

// A record number read twice: the later record takes the earlier's place, on the list too. The
// load gives the later one alone, in both forms and with or without history.
TEST_F(PartFile, ARecordNumberReadTwiceLoadsTheLaterRecord) {
    std::string const text = "300 0 1 0\n7 Unknown 11 OBRI 3.0 NT 24 Mon Dec 21 21:00:00 2026 \n"
                             "-1 9.999999999999999547e-07 1.000000000000000036e-10 \n"
                             "-0 point $-1 0 0 0 #\n-0 point $-1 1 0 0 #\nEnd-of-OBRI-data\n";
    for (int with_history : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "history " << with_history);
        delete_all_delta_states();
        int const in_use = check_free_lists();
        auto *p = new HASHTABLE_PART;
        {
            ENTITY_LIST list;
            ASSERT_TRUE(load(p, text, list, with_history).ok());
            ASSERT_EQ(list.count(), 1);
            ASSERT_TRUE(is_APOINT(list[0]));
            EXPECT_EQ(static_cast<APOINT *>(list[0])->coords().x(), 1.0);
            EXPECT_EQ(p->count(), 1);
        }
        delete p;
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the load left";
    }
}

// A record of an unknown type whose kept data names a transform that no body holds: deleting
// the record does not lose the transform, so the part takes it as a top of its own, and the
// part's deletion frees both; a transform that a body holds goes with its body.
TEST_F(PartFile, ATransformOnlyAnUnknownRecordNamesJoinsThePart) {
    // A header listing the first n records.
    auto const head = [](int n) {
        return "300 0 " + std::to_string(n) + " 0\n7 Unknown 11 OBRI 3.0 NT 24 Mon Dec 21 21:00:00 2026 \n" +
               "-1 9.999999999999999547e-07 1.000000000000000036e-10 \n";
    };
    std::string const transform = "transform $-1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #\n";
    struct load_case {
        char const *what;
        std::string text;
        int members, transforms;  // the part's entities after the load, and its transforms among them
    };
    load_case const cases[] = {
        {"named by the unknown record alone", head(1) + "mystery_thing $-1 2 $1 #\n" + transform, 2, 1},
        {"held by a body as well", head(2) + "body $-1 $-1 $-1 $2 #\nmystery_thing $-1 2 $2 #\n" + transform, 2, 0},
    };
    for (load_case const &c : cases)
        for (int with_history : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", history " << with_history);
            delete_all_delta_states();
            int const in_use = check_free_lists();
            auto *p = new HASHTABLE_PART;
            {
                ENTITY_LIST list;
                ASSERT_TRUE(load(p, c.text + "End-of-OBRI-data\n", list, with_history).ok());
                ENTITY_LIST members;
                p->get_entities(members, nullptr);
                int transforms = 0;
                for (int i = 0; i < members.count(); ++i)
                    transforms += is_TRANSFORM(members[i]);
                EXPECT_EQ(members.count(), c.members);
                EXPECT_EQ(transforms, c.transforms);
            }
            delete p;
            delete_all_delta_states();
            EXPECT_EQ(TRANSFORM::free_list().data->in_use, 0) << "the transform outlived the part";
            EXPECT_EQ(check_free_lists(), in_use) << "records of the load left";
        }
}

}  // namespace


// A save of entities made outside any part (no identifier attributes, their history in the
// default stream), loaded with or without that history into a part with or without a stream of
// its own: deleting the part frees every record the load made.
TEST_F(PartFile, ASaveMadeOutsideAPartGoesWithThePart) {
    std::string text, binary;
    {
        start_delta_state();
        obri_test::block_body b;
        operation([&] { b = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
        note_delta_state(outcome(0));
        ENTITY_LIST tops;
        tops.add(b.body);
        for (int t = 0; t < 2; ++t) {
            HISTORY_STREAM_LIST streams;
            DELTA_STATE_LIST states;
            captured_file out;
            ASSERT_TRUE(api_save_entity_list_with_history(out.fp(), t, tops, streams, states).ok());
            (t ? text : binary) = out.text();
        }
        ASSERT_EQ(text.find("id_attrib"), std::string::npos) << "the save carries identifiers";
        api_del_entity(b.body);
    }
    delete_all_delta_states();
    for (int c = 0; c < 16; ++c) {
        int const as_text = c & 1, own_stream = (c >> 1) & 1, with_history = (c >> 2) & 1, in_state = c >> 3;
        SCOPED_TRACE(testing::Message() << "text " << as_text << " own stream " << own_stream << " history "
                                        << with_history << " in a state " << in_state);
        int const in_use = check_free_lists();
        {
            auto *p = new HASHTABLE_PART;
            if (own_stream)
                p->attach_history_stream();
            std::string const &bytes = as_text ? text : binary;
            captured_file in;
            fwrite(bytes.data(), 1, bytes.size(), in.fp());
            rewind(in.fp());
            ENTITY_LIST list;
            if (in_state)
                start_delta_state();
            ASSERT_TRUE(p->load(in.fp(), as_text, list, with_history).ok());
            EXPECT_EQ(list.count(), 1);
            delete p;
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived the part";
    }
}
