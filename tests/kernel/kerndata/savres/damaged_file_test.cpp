// Damaged save files: each is a good save of a model changed in one place, in the text and in
// the tagged binary form. A restore of each fails with the error of the damage (or restores
// without the one reference that was wrong), frees everything it made, and leaves the modeller
// working: a good file restores after it and everything goes again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/savres/history_section.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/history_errmod.h"
#include "kernel/zk_husk/history/history_manager.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/savres/history_test_support.h"
#include "tests/kernel/kerndata/savres/meeting_line.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/damaged_file.h"
#include "tests/support/topology_compare.h"

namespace {

using namespace savres_test;
using namespace entity_test;
using obri_test::damaged_file;

// z = u v over [0, 1]², bilinear.
bs3_surface saddle() {
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    double k[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
}

class DamagedFiles : public SaveRestore {
protected:
    // The block with two attributes on its body.
    std::string block_file(int text, int major = 0, int minor = -1) {
        BODY *body = nullptr;
        operation([&] {
            body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
            new ATTRIB(body);
            new ATTRIB(body);
        });
        set_save_file_version(major, minor);
        ENTITY_LIST list;
        list.add(body);
        std::string const file = saved(list, text);
        set_save_file_version(0, -1);
        operation([&] { obri_test::lose_body_tree(body); });
        return file;
    }
    // An intersection curve, a parameter curve sharing it, a private parameter curve on its
    // second surface (whose definition refers to the curve's), a spline surface and a second
    // intersection curve: the subtype table numbers the curve's definition 0, the private
    // parameter curve's 1 and the surface's 2.
    std::string geometry_file(int text) {
        ENTITY_LIST list;
        std::vector<ENTITY *> made;
        operation([&] {
            intcurve const c = meeting_line();
            auto *curve = new INTCURVE(c);
            made = {curve, new PCURVE(curve, 1, 0, par_vec(0.5, 1.0)), new PCURVE(pcurve(c, 2)),
                    new SPLINE(spline(saddle())), new INTCURVE(meeting_line())};
            for (ENTITY *e : made)
                list.add(e);
        });
        std::string const file = saved(list, text);
        operation([&] {
            for (size_t i = 1; i < made.size(); ++i)
                made[i]->lose();
        });
        list.clear();
        return file;
    }
    // The good file of a table model (in the order of damage_case's models).
    std::string model_file(int model, int text) {
        return model == 0 ? block_file(text) : model == 1 ? block_file(text, 1, 5) : geometry_file(text);
    }
    // The file restores as one body, which goes with everything it made.
    void restores_one_body_that_goes(std::string const &bytes, int text) {
        delete_all_delta_states();
        int const before = check_free_lists();
        ENTITY_LIST back;
        ASSERT_EQ(restored(bytes, text, back), 0);
        std::vector<ENTITY *> got = live(back);
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(is_BODY(got[0]));
        EXPECT_TRUE(api_del_entity(got[0]).ok());
        back.clear();
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), before);
    }
};

// One damage of a good file: the model it starts from and the edit; the error a restore
// raises. An edit that finds nothing to change fails the case.
struct damage_case {
    char const *what;
    enum { block, block_105, geometry } model;
    bool (*edit)(damaged_file &f);
    int (*error)();
    bool text_only = false;
    bool binary_only = false;
};

int bad_entity_id() { return BAD_ENTITY_ID; }
int restore_no_int() { return RESTORE_NO_INT; }
int restore_no_real() { return RESTORE_NO_REAL; }

// The coedges of the first loop, in ring order from its start.
std::vector<int> first_ring(damaged_file const &f) {
    int const loop = f.record_of("loop");
    std::vector<int> ring;
    int const start = f.record_reference(loop, 2);
    for (int c = start; c >= 0 && ring.size() < 8;) {
        ring.push_back(c);
        c = f.record_reference(c, 1);
        if (c == start)
            break;
    }
    return ring;
}

// The ring's third coedge goes on to the second: a ring that returns to a later coedge.
bool ring_returns_to_a_later_coedge(damaged_file &f) {
    std::vector<int> const ring = first_ring(f);
    return ring.size() >= 4 && f.set_record_reference(ring[2], 1, ring[1]);
}

// The first edge names the second edge's curve: its own curve is named by nothing.
bool edge_names_another_edges_curve(damaged_file &f) {
    int const other = f.record_reference(f.record_of("edge", 1), 4);
    return other >= 0 && other != f.record_reference(f.record_of("edge", 0), 4) &&
           f.set_reference("edge", 0, 4, other);
}

// The n-th subtype object of the name becomes a reference to the subtype table's entry.
bool subtype_made_a_reference(damaged_file &f, char const *name, int n, int entry) {
    int const at = f.find_name(name, n);
    if (at < 0)
        return false;
    f.subtype_to_ref(at, entry);
    return true;
}

damage_case const damages[] = {
    // References of another class.
    {"coedge's pcurve names the body", damage_case::block,
     [](damaged_file &f) { return f.set_reference("coedge", 0, 6, f.record_of("body")); }, bad_entity_id},
    {"pcurve's curve names a surface", damage_case::geometry,
     [](damaged_file &f) { return f.set_reference("pcurve", 0, 1, f.record_of("spline-surface") >= 0 ? f.record_of("spline-surface") : f.record_number(f.find_name("spline"))); },
     bad_entity_id},
    {"coedge's next names a vertex", damage_case::block,
     [](damaged_file &f) { return f.set_reference("coedge", 0, 1, f.record_of("vertex")); }, bad_entity_id},
    {"shell's face names a loop", damage_case::block,
     [](damaged_file &f) { return f.set_reference("shell", 0, 3, f.record_of("loop")); }, bad_entity_id},
    {"edge's curve names a point", damage_case::block,
     [](damaged_file &f) { return f.set_reference("edge", 0, 4, f.record_of("point")); }, bad_entity_id},
    {"coedge's owner names an edge", damage_case::block,
     [](damaged_file &f) { return f.set_reference("coedge", 0, 5, f.record_of("edge")); }, bad_entity_id},
    {"pcurve's index beyond the curve's pcurves", damage_case::geometry,
     [](damaged_file &f) { return f.set_integer(f.integer(f.find_name("pcurve"), 0), 3); }, bad_entity_id},
    // Cycles in next chains.
    {"lump's next is itself", damage_case::block,
     [](damaged_file &f) { return f.set_reference("lump", 0, 1, f.record_of("lump")); }, bad_entity_id},
    {"shell's next is itself", damage_case::block,
     [](damaged_file &f) { return f.set_reference("shell", 0, 1, f.record_of("shell")); }, bad_entity_id},
    {"second face's next is the first", damage_case::block,
     [](damaged_file &f) { return f.set_reference("face", 1, 1, f.record_of("face", 0)); }, bad_entity_id},
    {"loop's next is itself", damage_case::block,
     [](damaged_file &f) { return f.set_reference("loop", 0, 1, f.record_of("loop")); }, bad_entity_id},
    {"coedge ring returns to a later coedge", damage_case::block, ring_returns_to_a_later_coedge, bad_entity_id},
    {"coedge's previous ring returns to a later coedge", damage_case::block,
     [](damaged_file &f) {
         std::vector<int> const ring = first_ring(f);
         return ring.size() >= 4 && f.set_record_reference(ring[1], 2, ring[2]);
     },
     bad_entity_id},
    {"partner ring returns to a later coedge", damage_case::block,
     [](damaged_file &f) {
         // The partner of the partner of a coedge is a third coedge whose partner is itself.
         std::vector<int> const ring = first_ring(f);
         if (ring.size() < 2)
             return false;
         int const partner = f.record_reference(ring[0], 3);
         return f.set_record_reference(partner, 3, ring[1]) && f.set_record_reference(ring[1], 3, ring[1]);
     },
     bad_entity_id},
    {"subshell that is its own child", damage_case::block,
     [](damaged_file &f) {
         int const shell = f.record_of("shell");
         int const n = f.record_number(f.end_marker());
         int const sub = f.append_record("subshell", {-1, -1, -1, n, -1, -1});
         return sub == n && f.set_record_reference(shell, 2, sub);
     },
     bad_entity_id},
    // Owners naming another parent.
    {"loop's face names another face", damage_case::block,
     [](damaged_file &f) { return f.set_reference("loop", 0, 3, f.record_of("face", 1)); }, bad_entity_id},
    {"coedge's owner names another loop", damage_case::block,
     [](damaged_file &f) { return f.set_reference("coedge", 0, 5, f.record_of("loop", 1)); }, bad_entity_id},
    {"face's shell names nothing", damage_case::block,
     [](damaged_file &f) { return f.set_reference("face", 0, 3, -1); }, bad_entity_id},
    {"lump's body names nothing", damage_case::block,
     [](damaged_file &f) { return f.set_reference("lump", 0, 3, -1); }, bad_entity_id},
    // Attributes.
    {"attribute whose next is a vertex", damage_case::block,
     [](damaged_file &f) { return f.set_reference("attrib", 0, 1, f.record_of("vertex")); }, bad_entity_id},
    {"attribute chain that loops", damage_case::block,
     [](damaged_file &f) { return f.set_reference("attrib", 1, 1, f.record_of("attrib", 0)); }, bad_entity_id},
    {"attribute owned by nothing", damage_case::block,
     [](damaged_file &f) { return f.set_reference("attrib", 1, 3, -1); }, bad_entity_id},
    {"attribute owned by an entity whose chain lacks it", damage_case::block,
     [](damaged_file &f) { return f.set_reference("attrib", 1, 3, f.record_of("lump")); }, bad_entity_id},
    {"attribute whose previous is not the one before", damage_case::block,
     [](damaged_file &f) { return f.set_reference("attrib", 1, 2, -1); }, bad_entity_id},
    // Subtype objects of another family or of an unknown type.
    {"spline holding a curve's definition", damage_case::geometry,
     [](damaged_file &f) { return subtype_made_a_reference(f, "exactsur", 0, 0); },
     bad_entity_id},
    {"spline holding an unknown definition", damage_case::geometry,
     [](damaged_file &f) { return f.rename(f.find_name("exactsur"), "exactsuq"); }, bad_entity_id},
    {"intcurve holding a parameter curve's definition", damage_case::geometry,
     [](damaged_file &f) { return subtype_made_a_reference(f, "exactcur", 1, 1); },
     bad_entity_id},
    {"intcurve holding an unknown definition", damage_case::geometry,
     [](damaged_file &f) { return f.rename(f.find_name("exactcur", 1), "exactcuq"); }, bad_entity_id},
    {"pcurve holding a surface's definition", damage_case::geometry,
     [](damaged_file &f) { return subtype_made_a_reference(f, "imppc", 0, 0); },
     bad_entity_id},
    {"pcurve holding an unknown definition", damage_case::geometry,
     [](damaged_file &f) { return f.rename(f.find_name("imppc"), "imppq"); }, bad_entity_id},
    // A record of an unknown type keeps its data; a reference in it beyond the records.
    {"unknown record holding a reference beyond the records", damage_case::block,
     [](damaged_file &f) {
         int const n = f.record_number(f.end_marker());
         return f.append_record("mystery", {-1, n + 40}) == n;
     },
     bad_entity_id},
    // Records that nothing names: kept, they could never be deleted.
    {"unknown record that nothing names", damage_case::block,
     [](damaged_file &f) {
         int const n = f.record_number(f.end_marker());
         return f.append_record("mystery", {-1}) == n;
     },
     bad_entity_id},
    {"curve that nothing names: its edge names another edge's", damage_case::block,
     edge_names_another_edges_curve,
     bad_entity_id},
    {"version 105 file with a curve that nothing names", damage_case::block_105,
     edge_names_another_edges_curve,
     bad_entity_id, true},
    // Values that cannot be held.
    {"signalling NaN for a coordinate", damage_case::block,
     [](damaged_file &f) {
         // The bits of a signalling NaN, little-endian, as the first coordinate of the plane's
         // root.
         std::string const nan_bits("\x01\x00\x00\x00\x00\x00\xf0\x7f", 8);
         return f.overwrite(f.tagged(f.find_name("plane"), 19), 1, nan_bits);
     },
     restore_no_real, false, true},
    {"unknown data tag byte", damage_case::block,
     [](damaged_file &f) { return f.set_tag(f.reference(f.find_name("coedge"), 1), 200); }, restore_no_int, false,
     true},
    // The wire conversion of an old file meets a damaged ring (105 writes the old, untagged
    // binary form, which this editor does not walk).
    {"version 105 file with a coedge ring that returns to a later coedge", damage_case::block_105,
     ring_returns_to_a_later_coedge, bad_entity_id, true},
};

class DamagedFileTable : public DamagedFiles, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(DamagedFileTable, RefusedCleanlyAndTheModellerGoesOn) {
    damage_case const &c = damages[std::get<0>(GetParam())];
    int const text = std::get<1>(GetParam());
    if ((c.text_only && !text) || (c.binary_only && text))
        GTEST_SKIP() << "not in this form";
    SCOPED_TRACE(std::string(c.what) + (text ? " (text)" : " (binary)"));
    std::string const good = model_file(c.model, text);
    damaged_file f(good, text != 0);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(c.edit(f)) << "the edit found nothing to change";
    ASSERT_NE(f.bytes(), good);
    // Outside a board the restore records nothing, so that what it frees leaves the free
    // lists at once. The first api call outside a board makes its state once: the second
    // restore shows what each one leaves.
    int before = 0;
    for (int round = 0; round < 2; ++round) {
        before = check_free_lists();
        {
            ENTITY_LIST back;  // its table is free-list memory too
            int const error = restored(f.bytes(), text, back);
            EXPECT_STREQ(find_err_ident(error), find_err_ident(c.error()));
            EXPECT_TRUE(live(back).empty());
        }
    }
    EXPECT_EQ(check_free_lists(), before);
    // A good file restores after it, and all of it goes again.
    std::string const block = block_file(text);
    ENTITY_LIST again;
    operation([&] { EXPECT_EQ(restored(block, text, again), 0); });
    std::vector<ENTITY *> got = live(again);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(is_BODY(got[0]));
    operation([&] { obri_test::lose_body_tree(static_cast<BODY *>(got[0])); });
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFileTable,
                         ::testing::Combine(::testing::Range(0, (int)(sizeof damages / sizeof damages[0])),
                                            ::testing::Values(1, 0)));

// Each good file restores as it did: the table's damage, not the check, refuses a file.
TEST_F(DamagedFiles, TheGoodFilesOfTheTableRestore) {
    for (int text : {1, 0}) {
        for (int model = 0; model < 3; ++model) {
            SCOPED_TRACE(std::to_string(model) + (text ? " text" : " binary"));
            std::string const good = model_file(model, text);
            ENTITY_LIST back;
            operation([&] { EXPECT_EQ(restored(good, text, back), 0); });
            std::vector<ENTITY *> got = live(back);
            operation([&] {
                for (ENTITY *e : got) {
                    if (is_BODY(e))
                        obri_test::lose_body_tree(static_cast<BODY *>(e));
                    else if (!is_INTCURVE(e) || e != got[0])
                        e->lose();
                }
            });
        }
    }
}

}  // namespace

// A record of a known class with one field more than its class reads (as a later version
// writes it) restores, keeps the field, and goes with its body.
TEST_F(DamagedFiles, ARecordWithLaterDataGoesWithItsBody) {
    for (char const *record : {"coedge", "face", "loop", "edge", "vertex", "lump"}) {
        for (int text : {1, 0}) {
            SCOPED_TRACE(std::string(record) + (text ? " text" : " binary"));
            damaged_file f(block_file(text), text != 0);
            ASSERT_TRUE(f.ok());
            int const end = f.terminator(f.find_name(record));
            ASSERT_GE(end, 0);
            std::string field = "7 ";
            if (!text) {
                field = std::string(5, '\0');
                field[0] = (char)4;
                field[1] = (char)7;
            }
            f.insert_before(end, field);
            ASSERT_NO_FATAL_FAILURE(restores_one_body_that_goes(f.bytes(), text));
        }
    }
}

// A file from before lumps: its body names its shell, and the fix-up gives the body a lump
// for it. When a later reference of the file is refused, that lump goes with the records.
TEST_F(DamagedFiles, ALumpMadeForAnOldBodyGoesWhenTheRestoreFails) {
    struct old_file {
        char const *what;
        char const *body;
        int error;
    };
    old_file const files[] = {
        {"good", "body $-1 $1 $-1 $-1 #", 0},
        {"the body's wire is its shell", "body $-1 $1 $1 $-1 #", BAD_ENTITY_ID},
        {"the body's transform is its shell", "body $-1 $1 $-1 $1 #", BAD_ENTITY_ID},
    };
    for (old_file const &f : files) {
        SCOPED_TRACE(f.what);
        std::string const text =
            std::string("100 2 1 0 \n") + f.body + "\nshell $-1 $-1 $-1 $-1 $0 #\nEnd-of-OBRI-data\n";
        int const lumps = in_use("lump"), shells = in_use("shell"), bodies = in_use("body");
        ENTITY_LIST back;
        int const error = restored(text, 1, back);
        EXPECT_EQ(error, f.error) << find_err_ident(error);
        std::vector<ENTITY *> got = live(back);
        if (f.error != 0) {
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(in_use("lump"), lumps);
            EXPECT_EQ(in_use("shell"), shells);
            EXPECT_EQ(in_use("body"), bodies);
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(is_BODY(got[0]));
        auto *body = static_cast<BODY *>(got[0]);
        ASSERT_NE(body->lump(), nullptr);
        EXPECT_EQ(body->lump()->body(), body);
        ASSERT_NE(body->lump()->shell(), nullptr);
        EXPECT_EQ(body->lump()->shell()->lump(), body->lump());
        EXPECT_TRUE(api_del_entity(body).ok());
        back.clear();
        delete_all_delta_states();
        EXPECT_EQ(in_use("lump"), lumps);
    }
}

namespace {

// A model with history: e made with 1 beside a lone sub-entity s in the first state, e set to
// 2 in the second and to 3 in the third. Saved with the default stream, s is a record of the
// history section only.
class DamagedHistory : public DamagedFiles {
protected:
    TEST_ENT *e_ = nullptr;

    // The model is made by the first call.
    std::string history_file(int text) {
        if (e_ == nullptr) {
            operation([&] {
                e_ = new TEST_ENT(1);
                new TEST_SUB(7);
            });
            note_state();
            operation([&] { e_->set_value(2); });
            note_state();
            operation([&] { e_->set_value(3); });
            note_state();
        }
        return saved_with_history(e_, text);
    }

    // The restored stream goes, and with it every entity of the model: e, and s, which is live
    // but reached only through a bulletin.
    void drop(restored_history &r) {
        std::vector<ENTITY *> loose;
        for (int i = 0; i < r.states.count(); ++i)
            for (BULLETIN_BOARD *bb = r.states[i]->bb(); bb; bb = bb->next())
                for (BULLETIN *b = bb->start_bulletin(); b; b = b->next())
                    if (ENTITY *n = b->new_entity_ptr(); n && is_TEST_SUB(n) && b->type() == CREATE_BULLETIN)
                        loose.push_back(n);
        ENTITY *back = r.list[0];
        EXPECT_EQ(loose.size(), 1u);
        delete r.streams[0];
        operation([&] {
            back->lose();
            for (ENTITY *e : loose)
                e->lose();
        });
    }
};

struct history_damage {
    char const *what;
    bool (*edit)(damaged_file &f);
};

// The n-th bulletin with a new entity, and with an old one (with_old) or none.
int bulletin_with_new(damaged_file const &f, int n, bool with_old) {
    for (int i = 0;; ++i) {
        int const at = f.find_name("bulletin", i);
        if (at < 0)
            return -1;
        if ((f.pointer_value(f.reference(at, 0)) >= 0) == with_old && f.pointer_value(f.reference(at, 1)) >= 0 &&
            n-- == 0)
            return at;
    }
}

// The n-th bulletin whose old and new entities are both set: a change.
int change_bulletin(damaged_file const &f, int n) { return bulletin_with_new(f, n, true); }

// The n-th bulletin with a new entity and no old: a creation.
int creation_bulletin(damaged_file const &f, int n) { return bulletin_with_new(f, n, false); }

// The newest delta state's item, the record it was made on (its next) and that record's item;
// -1 for what is not there.
struct newest_state {
    int item, on, below;
    explicit newest_state(damaged_file const &f) {
        item = f.find_name("delta_state", 0);
        on = item >= 0 ? f.pointer_value(f.reference(item, 1)) : -1;
        below = on >= 0 ? f.find_name("delta_state", on) : -1;
    }
};

history_damage const history_damages[] = {
    {"entity made by two creation bulletins",
     [](damaged_file &f) {
         // The first made (of the list) is made by nothing else, the second twice.
         int const first = creation_bulletin(f, 0), second = creation_bulletin(f, 1);
         return first >= 0 && second >= 0 &&
                f.set_pointer(f.reference(first, 1), f.pointer_value(f.reference(second, 1)));
     }},
    {"change bulletin whose old and new entities differ in class",
     [](damaged_file &f) {
         int const at = change_bulletin(f, 0);
         int const sub = f.record_of("tsub-tent") >= 0 ? f.record_of("tsub-tent") : f.record_of("tsub");
         return at >= 0 && sub >= 0 && f.set_pointer(f.reference(at, 0), sub);
     }},
    {"old entity in two bulletins",
     [](damaged_file &f) {
         int const first = change_bulletin(f, 0), second = change_bulletin(f, 1);
         return first >= 0 && second >= 0 &&
                f.set_pointer(f.reference(second, 0), f.pointer_value(f.reference(first, 0)));
     }},
    {"change bulletin without its old entity: the backup is held by nothing",
     [](damaged_file &f) {
         int const at = change_bulletin(f, 0);
         return at >= 0 && f.set_pointer(f.reference(at, 0), -1);
     }},
    {"change bulletin whose old entity a creation bulletin makes",
     [](damaged_file &f) {
         // The backup copy is freed with its change and would live on as a made entity.
         int const made = creation_bulletin(f, 0), change = change_bulletin(f, 0);
         return made >= 0 && change >= 0 &&
                f.set_pointer(f.reference(made, 1), f.pointer_value(f.reference(change, 0)));
     }},
    {"delta state made on a state outside the ring of the one made after it",
     [](damaged_file &f) {
         // The newest state's next skips the state it was made on.
         newest_state const s(f);
         return s.below >= 0 && f.set_pointer(f.reference(s.item, 1), f.pointer_value(f.reference(s.below, 1)));
     }},
    {"delta states whose next and prev chains come back on themselves",
     [](damaged_file &f) {
         // The newest state and the one it was made on name each other both ways.
         newest_state const s(f);
         return s.below >= 0 && f.set_pointer(f.reference(s.item, 0), s.on) &&
                f.set_pointer(f.reference(s.below, 1), 0);
     }},
    {"delta state whose dependent does not list it among its merged states",
     [](damaged_file &f) {
         newest_state const s(f);
         return s.on >= 0 && f.set_pointer(f.reference(s.item, 3), s.on);
     }},
    {"delta state whose partner ring breaks off",
     [](damaged_file &f) {
         // A state is its own partner at least: no partner leaves the ring open.
         int const newest = f.find_name("delta_state", 0);
         return newest >= 0 && f.set_pointer(f.reference(newest, 2), -1);
     }},
    {"stream whose active state is its oldest, the newer ones reached only backwards",
     [](damaged_file &f) {
         // Deleting a stream walks from its active state to the states each was made on.
         int const stream = f.find_name("history_stream");
         return stream >= 0 && f.set_pointer(f.reference(stream, 1), f.pointer_value(f.reference(stream, 2)));
     }},
    {"delta state of no stream",
     [](damaged_file &f) {
         int const newest = f.find_name("delta_state", 0);
         return newest >= 0 && f.set_pointer(f.reference(newest, 4), -1);
     }},
    {"old entity that is the live model's record",
     [](damaged_file &f) {
         int const at = change_bulletin(f, 0);
         return at >= 0 && f.set_pointer(f.reference(at, 0), f.record_of("tent"));
     }},
};

class DamagedHistoryTable : public DamagedHistory, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(DamagedHistoryTable, RefusedOrEveryRollKeepsEachEntitysClass) {
    history_damage const &c = history_damages[std::get<0>(GetParam())];
    int const text = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(c.what) + (text ? " (text)" : " (binary)"));
    std::string const good = history_file(text);
    damaged_file f(good, text != 0);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(c.edit(f)) << "the edit found nothing to change";
    ASSERT_NE(f.bytes(), good);
    int const streams = in_use("HISTORY_STREAM"), states = in_use("DELTA_STATE"), boards = in_use("BULLETIN_BOARD");
    int const entities = in_use("tent"), subs = in_use("tsub");
    restored_history r;
    restore_with_history(f.bytes(), text, r);
    if (r.error == 0) {
        // Restored after all: every roll must keep each entity of the stream's bulletins in its
        // class.
        ASSERT_EQ(r.streams.count(), 1);
        HISTORY_STREAM *s = r.streams[0];
        std::vector<std::pair<ENTITY *, std::string>> classes;
        for (int i = 0; i < r.list.count(); ++i)
            if (ENTITY *e = r.list[i])
                classes.push_back({e, e->type_name()});
        for (int step : {-1, -1, -1, 1, 1, 1}) {
            HISTORY_MANAGER::rollNStates(s, step);
            for (auto const &[e, name] : classes)
                EXPECT_EQ(e->type_name(), name);
        }
        delete s;
        ADD_FAILURE() << "the damaged section was restored";
        return;
    }
    EXPECT_STREQ(find_err_ident(r.error), "HM_RESTORE_ERROR");
    EXPECT_TRUE(live(r.list).empty());
    EXPECT_EQ(r.streams.count(), 0);
    EXPECT_EQ(in_use("HISTORY_STREAM"), streams);
    EXPECT_EQ(in_use("DELTA_STATE"), states);
    EXPECT_EQ(in_use("BULLETIN_BOARD"), boards);
    EXPECT_EQ(in_use("tent"), entities);
    EXPECT_EQ(in_use("tsub"), subs);
    EXPECT_EQ(restoring_history, 0);
    // The good file restores and rolls back through its states after it.
    restored_history g;
    restore_with_history(good, text, g);
    ASSERT_EQ(g.error, 0) << find_err_ident(g.error);
    ASSERT_EQ(g.streams.count(), 1);
    auto *back = static_cast<TEST_ENT *>(g.list[0]);
    ASSERT_TRUE(is_TEST_ENT(back));
    EXPECT_EQ(back->value(), 3);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(g.streams[0], -2), -2);
    EXPECT_EQ(back->value(), 1);
    EXPECT_EQ(HISTORY_MANAGER::rollNStates(g.streams[0], 2), 2);
    EXPECT_EQ(back->value(), 3);
    drop(g);
}

INSTANTIATE_TEST_SUITE_P(
    HistoryDamages, DamagedHistoryTable,
    ::testing::Combine(::testing::Range(0, (int)(sizeof history_damages / sizeof history_damages[0])),
                       ::testing::Values(1, 0)));

// Restored without history, a file whose history section breaks off fails after the entity
// section is made: what was made goes and the caller's list is left as it was.
TEST_F(DamagedHistory, ABrokenSectionSkippedLeavesTheListAsItWas) {
    std::string const files[2] = {history_file(0), history_file(1)};
    for (int text : {1, 0}) {
        SCOPED_TRACE(text ? "text" : "binary");
        damaged_file f(files[text], text != 0);
        ASSERT_TRUE(f.ok());
        int const stream = f.find_name("history_stream");
        ASSERT_GE(stream, 0);
        std::string const cut = f.bytes().substr(0, f.item_start(stream + 2));
        int const entities = in_use("tent");
        ENTITY_LIST back;
        int const error = restored(cut, text, back);
        EXPECT_NE(error, 0);
        EXPECT_TRUE(live(back).empty());
        EXPECT_EQ(in_use("tent"), entities);
    }
}

// Restored without history, the records only the history held go with it: here a plane that
// no face names any more (which no deletion of the body would reach).
TEST_F(DamagedHistory, ARestoreWithoutHistoryKeepsNothingOnlyTheHistoryHeld) {
    BODY *body = nullptr;
    operation([&] { body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body; });
    note_state();
    EXPECT_TRUE(api_transform_entity(body, translate_transf(vector(1, 2, 3))).ok());
    note_state();
    std::string files[2];
    for (int text : {1, 0})
        files[text] = saved_with_history(body, text);
    for (int text : {1, 0}) {
        SCOPED_TRACE(text ? "text" : "binary");
        damaged_file f(files[text], text != 0);
        ASSERT_TRUE(f.ok());
        int const first = f.record_reference(f.record_of("face", 0), 5);
        ASSERT_TRUE(f.set_reference("face", 1, 5, first));
        ASSERT_NO_FATAL_FAILURE(restores_one_body_that_goes(f.bytes(), text));
    }
}

// A model whose states make and name records: e made in the first state; t made in the second
// and named by e, with an attribute on e; u made in the third, beside e's value set to 3.
// Damaged, every check of the section's records still passes, but a roll would take out a
// record the model still names, or leave an attribute out of its owner's list.
class RolledHistory : public DamagedHistory {
protected:
    TEST_ENT *made_ = nullptr;
    TEST_SUB *t_ = nullptr, *u_ = nullptr;

    void make_model() {
        operation([&] { made_ = new TEST_ENT(1); });
        note_state();
        operation([&] {
            t_ = new TEST_SUB(8);
            made_->set_first(t_);
            new ATTRIB(made_);
        });
        note_state();
        operation([&] {
            u_ = new TEST_SUB(9);
            made_->set_value(3);
        });
        note_state();
    }
};

// The creation bulletin of the record, its item; -1 when there is none.
int creation_of(damaged_file const &f, int record) {
    for (int n = 0;; ++n) {
        int const at = creation_bulletin(f, n);
        if (at < 0 || f.pointer_value(f.reference(at, 1)) == record)
            return at;
    }
}

// The delta state record that item i is in.
int state_of(damaged_file const &f, int item) {
    int state = -1;
    for (int n = 0;; ++n) {
        int const at = f.find_name("delta_state", n);
        if (at < 0 || at > item)
            return state;
        state = at;
    }
}

// The item of the backup of e that the change bulletin in the delta state making the record
// holds; -1 when there is none.
int backup_beside_creation_of(damaged_file const &f, int record) {
    int const made = creation_of(f, record);
    int backup = -1;
    for (int n = 0; made >= 0 && backup < 0; ++n) {
        int const at = change_bulletin(f, n);
        if (at < 0)
            return -1;
        if (state_of(f, at) == state_of(f, made))
            backup = f.pointer_value(f.reference(at, 0));
    }
    for (int n = 0; backup >= 0; ++n) {
        int const at = f.find_name("tent", n);
        if (at < 0 || f.record_number(at) == backup)
            return at;
    }
    return -1;
}

struct roll_damage {
    char const *what;
    bool (*edit)(damaged_file &f, int t, int u);
};

roll_damage const roll_damages[] = {
    {"the creations of the second and third states swapped: rolling the third back takes out "
     "the record its backup of e names",
     [](damaged_file &f, int t, int u) {
         int const of_t = creation_of(f, t), of_u = creation_of(f, u);
         return of_t >= 0 && of_u >= 0 && f.set_pointer(f.reference(of_t, 1), u) &&
                f.set_pointer(f.reference(of_u, 1), t);
     }},
    {"the third state's backup of e names u, which rolling that state back takes out",
     [](damaged_file &f, int, int u) {
         int const backup = backup_beside_creation_of(f, u);
         return backup >= 0 && f.set_pointer(f.reference(backup, 2), u);
     }},
    {"the second state's backup of e names u: rolling back the third state, which takes u out, "
     "and then the second would bring it back into e",
     [](damaged_file &f, int t, int u) {
         int const backup = backup_beside_creation_of(f, t);
         return backup >= 0 && f.set_pointer(f.reference(backup, 2), u);
     }},
    {"the third state's backup of e leaves out e's attribute: rolling that state back would "
     "leave the attribute out of its owner's list",
     [](damaged_file &f, int, int u) {
         int const backup = backup_beside_creation_of(f, u);
         return backup >= 0 && f.pointer_value(f.reference(backup, 0)) >= 0 &&
                f.set_pointer(f.reference(backup, 0), -1);
     }},
};

TEST_F(RolledHistory, ARollThatWouldTakeOutANamedRecordIsRefused) {
    make_model();
    // Both forms saved before anything is restored.
    std::string const files[2] = {saved_with_history(made_, 0), saved_with_history(made_, 1)};
    for (int text : {1, 0}) {
        for (roll_damage const &c : roll_damages) {
            SCOPED_TRACE(std::string(c.what) + (text ? " (text)" : " (binary)"));
            damaged_file f(files[text], text != 0);
            ASSERT_TRUE(f.ok());
            char const *sub = f.record_of("tsub-tent") >= 0 ? "tsub-tent" : "tsub";
            int const t = f.record_of(sub, 0), u = f.record_of(sub, 1);
            ASSERT_GE(t, 0);
            ASSERT_GE(u, 0);
            ASSERT_TRUE(c.edit(f, t, u)) << "the edit found nothing to change";
            ASSERT_NE(f.bytes(), files[text]);
            int const states = in_use("DELTA_STATE"), entities = in_use("tent"), subs = in_use("tsub");
            restored_history r;
            restore_with_history(f.bytes(), text, r);
            if (r.error == 0) {
                ADD_FAILURE() << "the damaged section was restored";
                delete r.streams[0];
                continue;
            }
            EXPECT_STREQ(find_err_ident(r.error), "HM_RESTORE_ERROR");
            EXPECT_TRUE(live(r.list).empty());
            EXPECT_EQ(in_use("DELTA_STATE"), states);
            EXPECT_EQ(in_use("tent"), entities);
            EXPECT_EQ(in_use("tsub"), subs);
        }
        // The good file restores and rolls through every state, each record e names in the
        // model at each.
        restored_history g;
        restore_with_history(files[text], text, g);
        ASSERT_EQ(g.error, 0) << find_err_ident(g.error);
        ASSERT_EQ(g.streams.count(), 1);
        auto *back = static_cast<TEST_ENT *>(g.list[0]);
        ASSERT_TRUE(is_TEST_ENT(back));
        ASSERT_TRUE(is_TEST_SUB(back->first()));
        ENTITY *t = back->first();
        struct expected {
            int step, value;
            bool names_t;
        };
        for (expected const &x : {expected{-1, 1, true}, expected{-1, 1, false}, expected{1, 1, true},
                                  expected{1, 3, true}}) {
            EXPECT_EQ(HISTORY_MANAGER::rollNStates(g.streams[0], x.step), x.step);
            EXPECT_EQ(back->value(), x.value);
            EXPECT_EQ(back->first() == t, x.names_t);
        }
        std::vector<ENTITY *> made;
        for (int i = 0; i < g.states.count(); ++i)
            for (BULLETIN_BOARD *bb = g.states[i]->bb(); bb; bb = bb->next())
                for (BULLETIN *b = bb->start_bulletin(); b; b = b->next())
                    if (b->type() == CREATE_BULLETIN && is_TEST_SUB(b->new_entity_ptr()))
                        made.push_back(b->new_entity_ptr());
        EXPECT_EQ(made.size(), 2u);
        delete g.streams[0];
        operation([&] {
            back->lose();
            for (ENTITY *e : made)
                e->lose();
        });
    }
}

// The undamaged file of the table restores and rolls to every state with each class kept.
TEST_F(DamagedHistory, TheGoodHistoryFileRollsToEveryState) {
    // Both forms are saved before anything restored is dropped (which records a state of its
    // own).
    std::string const files[2] = {history_file(0), history_file(1)};
    for (int text : {1, 0}) {
        restored_history r;
        restore_with_history(files[text], text, r);
        ASSERT_EQ(r.error, 0) << find_err_ident(r.error);
        auto *back = static_cast<TEST_ENT *>(r.list[0]);
        for (int step : {-1, -1, 1, 1}) {
            HISTORY_MANAGER::rollNStates(r.streams[0], step);
            EXPECT_TRUE(is_TEST_ENT(back));
        }
        EXPECT_EQ(back->value(), 3);
        drop(r);
    }
}

}  // namespace

namespace {

// A binary save of a pipe whose spine is an ellipse of ratio -3e82 and whose zero-u curve has a
// control point at -4e154: the curves can be fitted to no tolerance, their fits stop at what the
// pipe's grid can use, and the library makes no approximation of such a pipe. It restores as the
// pipe it defines, without one.
char const huge_curves_pipe[] =
    "\x4f\x42\x52\x49\x20\x42\x69\x6e\x61\x72\x79\x46\x69\x6c\x65\x2c\x01\x00\x00\x00\x00\x00\x00\x01"
    "\x00\x00\x00\x00\x00\x00\x00\x07\x07\x55\x6e\x6b\x6e\x6f\x77\x6e\x07\x0b\x4f\x42\x52\x49\x20\x31"
    "\x2e\x30\x20\x4e\x54\x07\x18\x54\x68\x75\x20\x44\x65\x63\x20\x33\x31\x20\x32\x30\x3a\x34\x36\x3a"
    "\x33\x35\x20\x32\x30\x32\x36\x06\x00\x00\x00\x00\x00\x00\xf0\xbf\x06\x8d\xed\xb5\xa0\xf7\xc6\xb0"
    "\x3e\x06\xbb\xbd\xd7\xd9\xdf\x7c\xdb\x3d\x0e\x06\x73\x70\x6c\x69\x6e\x65\x0d\x07\x73\x75\x72\x66"
    "\x61\x63\x65\x0c\xff\xff\xff\xff\x0b\x0f\x0d\x07\x70\x69\x70\x65\x73\x75\x72\x06\x29\x87\xd9\x01"
    "\x2a\x1c\x00\x60\x0d\x07\x65\x6c\x6c\x69\x70\x73\x65\x13\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xf0\x3f\x14\x00\x00\x00\x00\x00\x00\x10\x40"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x10"
    "\xd1\x0a\x06\x33\x33\x33\x33\x33\x33\xd3\x3f\x0a\x06\x33\x33\x33\x33\x33\x33\x07\x40\x0d\x08\x69"
    "\x6e\x74\x63\x75\x72\x76\x65\x0b\x0f\x0d\x08\x65\x78\x61\x63\x74\x63\x75\x72\x04\x03\x00\x00\x00"
    "\x04\x03\x00\x00\x00\x04\x00\x00\x00\x00\x04\x02\x00\x00\x00\x04\x0e\x00\x00\x00\x04\x12\x00\x00"
    "\x00\x06\x33\x33\x33\x33\x33\x33\xd3\x3f\x06\x33\x33\x33\x33\x33\x33\xd3\x3f\x06\x33\x33\x33\x33"
    "\x33\x33\xd3\x3f\x06\x33\x33\x33\x33\x33\x33\xd3\x3f\x06\x78\x77\x77\x77\x77\x77\xe7\x3f\x06\x78"
    "\x77\x77\x77\x77\x77\xe7\x3f\x06\xab\xaa\xaa\xaa\xaa\xaa\xf2\x3f\x06\xab\xaa\xaa\xaa\xaa\xaa\xf2"
    "\x3f\x06\x9a\x99\x99\x99\x99\x99\xf9\x3f\x06\x9a\x99\x99\x99\x99\x99\xf9\x3f\x06\x44\x44\x44\x44"
    "\x44\x44\x00\x40\x06\x44\x44\x44\x44\x44\x44\x00\x40\x06\xbb\xbb\xbb\xbb\xbb\xbb\x03\x40\x06\xbb"
    "\xbb\xbb\xbb\xbb\xbb\x03\x40\x06\x33\x33\x33\x33\x33\x33\x07\x40\x06\x33\x33\x33\x33\x33\x33\x07"
    "\x40\x06\x33\x33\x33\x33\x33\x33\x07\x40\x06\x33\x33\x33\x33\x33\x33\x07\x40\x06\x79\x75\x5a\xc7"
    "\x30\x32\x11\x40\x06\x7a\x11\x72\x48\x07\x47\xf5\x3f\x06\x00\x00\x00\x00\x00\x00\x00\x00\x06\xfc"
    "\xbf\x8b\x41\xc1\x6c\x10\x44\x06\xb9\x26\xfa\x27\x0d\x40\xff\x3f\x06\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x06\xb8\x42\x24\xb1\xd7\x35\x0e\x40\x06\x6c\xce\x33\xd6\x9b\x38\x04\x40\x06\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x06\x8e\x42\x67\x52\xaf\x45\x07\x40\x06\x36\x05\x63\xa5\xb3\xf2\x0b\x40\x06\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x06\x28\x70\x0a\x02\x70\xec\x02\x40\x06\x42\x9c\xe0\x51\xcc\x0e\x0f"
    "\x40\x06\x00\x00\x00\x00\x00\x00\x00\x00\x06\x81\x94\x8f\x9a\xb5\xbc\xf2\x3f\x06\x8d\x11\x4a\x2c"
    "\x0a\x90\x11\x40\x06\x00\x00\x00\x00\x00\x00\x00\x00\x06\xbf\xf6\x8c\x95\x11\xaa\xe0\x3f\x06\x4f"
    "\xc9\x0a\x10\x8b\x11\x12\x40\x06\x00\x00\x00\x00\x00\x00\x00\x00\x06\xfa\xb4\x0f\x1d\xe4\x12\xe9"
    "\xbf\x06\xcf\x81\xd1\xf0\x86\xea\x11\x40\x06\x00\x00\x00\x00\x00\x00\x00\x00\x06\x40\xdf\x0e\xfd"
    "\x56\xce\xf6\xbf\x06\xea\xd3\x7d\x3d\x5f\x42\x11\x40\x06\x00\x00\x00\x00\x00\x00\x00\x00\x06\x00"
    "\x7e\xa9\x36\x4c\xb4\x04\xc0\x06\x47\xfc\x75\x49\x73\xe6\x0d\x40\x06\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x06\x49\x36\x14\xdd\x2c\xdd\x08\xe0\x06\x96\x58\xe2\x03\xba\x8a\x0a\x40\x06\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x06\x32\x45\xb1\xaf\xd5\x56\x0f\xc0\x06\xf9\x5e\xd0\x34\x53\x6c\x02\x40\x06\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x06\x2a\x94\x09\x7a\x55\xda\x10\xc0\x06\x99\x53\xe8\x17\x9d\x5c\xfb"
    "\x3f\x06\x00\x00\x00\x00\x00\x00\x00\x00\x06\x71\x8b\x8b\xdb\x2c\x7a\x11\xc0\x06\x80\x9b\x88\xf8"
    "\xd7\x39\xf1\x3f\x06\x03\xfd\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x0d\x0c"
    "\x6e\x75\x6c\x6c\x5f\x73\x75\x72\x66\x61\x63\x65\x0d\x0c\x6e\x75\x6c\x6c\x5f\x73\x75\x72\x66\x61"
    "\x63\x65\x04\x00\x00\x00\x00\x04\x00\x00\x00\x00\x0b\x0b\x04\x00\x00\x00\x00\x04\x00\x00\x00\x00"
    "\x04\x00\x00\x00\x00\x0a\x06\x00\x00\x00\x00\x00\x00\xf0\x3f\x0a\x06\x00\x02\x00\x00\x00\x00\x00"
    "\x00\x10\x0b\x0b\x0a\x06\x00\x00\x00\x00\x00\x00\x00\x00\x0a\x06\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x04\x00\x00\x00\x00\x04\x00\x00\x00\x00\x04\x00\x00\x00\x00\x04\x00\x00\x00\x00\x04\x00\x00\x00"
    "\x00\x04\x00\x00\x00\x00\x10\x0b\x0b\x0b\x0b\x11\x0e\x03\x45\x6e\x64\x0e\x02\x6f\x66\x0e\x04\x4f"
    "\x42\x52\x49\x0d\x04\x64\x61\x74\x61";

TEST_F(DamagedFiles, APipeOnHugeCurvesRestoresWithoutAnApproximation) {
    std::string const bytes(huge_curves_pipe, sizeof huge_curves_pipe - 1);
    ASSERT_EQ(bytes.size(), 1017U);
    ENTITY_LIST back;
    operation([&] { EXPECT_EQ(restored(bytes, 0, back), 0); });
    std::vector<ENTITY *> got = live(back);
    ASSERT_EQ(got.size(), 1U);
    ASSERT_TRUE(is_SPLINE(got[0]));
    spl_sur const *d = static_cast<spline const &>(static_cast<SPLINE *>(got[0])->equation()).get_spl_sur();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->type_name(), "pipesur");
    EXPECT_EQ(d->sur(), nullptr);
    EXPECT_EQ(d->fitol(), 0.0);
    operation([&] { got[0]->lose(); });
}

}  // namespace
