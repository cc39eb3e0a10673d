// Files of the versions before 105, where each top entity is a unit of its own, and saves at
// old versions: a restore with history reads every unit and frees all it made when it fails, a
// restore that stops before the end of its data is refused, and a save at an old version writes
// what that version's reader reads back.

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/savres/history_section.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"

namespace {

using entity_test::captured_file;

std::string case_file(char const *name) { return obri_test::path_bytes(std::string(SAVRES_DATA_DIR) + "/" + name); }
std::string corpus_file(char const *name) { return obri_test::path_bytes(std::string(SAVRES_CORPUS_DIR) + "/" + name); }

struct with_history {
    ENTITY_LIST list;
    HISTORY_STREAM_LIST streams;
    DELTA_STATE_LIST states;
    int error = 0;
};

// The bytes restored with history, as a conversion reads its input.
void restore_with_history(std::string const &bytes, int text, with_history &r) {
    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    r.error = entity_test::trapped(
        [&] { restore_entity_list_from_file_with_history(in.fp(), text, r.list, r.streams, r.states); });
}

// The bytes restored plainly into list; the error.
int restore_plain(std::string const &bytes, int text, ENTITY_LIST &list) {
    captured_file in;
    fwrite(bytes.data(), 1, bytes.size(), in.fp());
    rewind(in.fp());
    return entity_test::trapped([&] { restore_entity_list_from_file(in.fp(), text, list); });
}

// What list holds: its top entities by kind, and every record they reach by kind.
struct held {
    int tops = 0;
    std::map<std::string, int> top_kinds, kinds;
};

held held_by(ENTITY_LIST const &list) {
    held h;
    ENTITY_LIST all;
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry)) {
        ++h.tops;
        ++h.top_kinds[e->type_name()];
        all.add(e);
    }
    for (int i = 0; i < all.count(); ++i)
        if (ENTITY *e = all[i])
            e->copy_scan(all);
    for (int i = 0; i < all.count(); ++i)
        if (ENTITY *e = all[i])
            ++h.kinds[e->type_name()];
    return h;
}

// Runs f in an api frame that then fails, so that everything f made (recorded in the frame's
// board) goes again.
template <class F>
void rolled_back(F f) {
    API_BEGIN
        f();
        sys_error(BAD_ENTITY_ID);
    API_END
    (void)result;
}

// The list saved at a version in a form; the save's error.
std::string saved_at(int version, int text, ENTITY_LIST const &list, int &error) {
    captured_file out;
    error = entity_test::trapped([&] {
        set_save_file_version(version / 100, version % 100);
        save_entity_list_on_file(out.fp(), text, list);
    });
    set_save_file_version(0, -1);
    return out.text();
}

// Free-list items in use once history is dropped (a failed restore may leave its state in the
// default stream, which holds nothing it made).
int items_in_use() {
    delete_all_delta_states();
    return check_free_lists();
}

class OldUnits : public ModellerTest {};

// Every unit of a file before 105 gives its top entity to a restore with history, as to the
// plain restore: the two points of a file at 104, and the same saved at each old version.
TEST_F(OldUnits, RestoreWithHistoryReadsEveryUnit) {
    with_history r;
    restore_with_history(case_file("version-104-two-points.txt"), 1, r);
    ASSERT_EQ(r.error, 0) << find_err_ident(r.error);
    ASSERT_EQ(r.list.count(), 2);
    position const at[2] = {position(0, 0, 0), position(1, 2, 3)};
    ENTITY_LIST points;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(is_APOINT(r.list[i]));
        EXPECT_EQ((static_cast<APOINT *>(r.list[i])->coords() - at[i]).len(), 0.0);
        points.add(r.list[i]);
    }
    for (int text : {1, 0}) {
        for (int version : {100, 101, 102, 103, 104}) {
            SCOPED_TRACE(std::to_string(version) + (text ? " text" : " binary"));
            int error = 0;
            std::string const bytes = saved_at(version, text, points, error);
            ASSERT_EQ(error, 0) << find_err_ident(error);
            with_history back;
            restore_with_history(bytes, text, back);
            ASSERT_EQ(back.error, 0) << find_err_ident(back.error);
            ASSERT_EQ(back.list.count(), 2);
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(is_APOINT(back.list[i]));
                EXPECT_EQ((static_cast<APOINT *>(back.list[i])->coords() - at[i]).len(), 0.0);
                api_del_entity(back.list[i]);
            }
        }
    }
    for (int i = 0; i < 2; ++i)
        api_del_entity(points[i]);
}

// A restore with history that fails frees everything it made, the records a mesh surface
// reads itself too, and the units read before the failing one.
TEST_F(OldUnits, AFailedRestoreWithHistoryFreesAllItMade) {
    struct damaged {
        char const *what;
        std::string bytes;
        char const *error;
    };
    damaged const files[] = {
        {"a vertex record of an unknown kind after a mesh face", case_file("mesh-face-vertex-record-renamed.txt"),
         "BAD_ENTITY_ID"},
        {"a mesh node's coordinate overflows", case_file("mesh-face-node-overflow.txt"), "SIGFPE_FAULT"},
        {"the second unit of two is cut short", "104 1 0 0\npoint $-1 0 0 0 #\n104 1 0 0\npoint $-1 1 2", nullptr},
    };
    for (damaged const &f : files) {
        SCOPED_TRACE(f.what);
        ASSERT_FALSE(f.bytes.empty());
        int const before = items_in_use();
        {
            with_history r;
            restore_with_history(f.bytes, 1, r);
            EXPECT_NE(r.error, 0);
            if (f.error != nullptr) {
                EXPECT_STREQ(find_err_ident(r.error), f.error);
            }
            EXPECT_EQ(r.list.iteration_count(), 0);
        }
        EXPECT_EQ(items_in_use(), before) << "free-list items left in use";
    }
}

// A file whose reader stops before the end of its data is refused, by either restore, and
// leaves nothing: two old binary units, a parallel-view silhouette curve written whole, which
// its reader takes for a curve of surfaces (and an offset curve after it); and a variable-
// radius blend whose support line's direction (2^-256) is below resnor, so that no slice of
// it, and so no approximation, can be made (the line's own error).
TEST_F(OldUnits, DamagedFilesAreRefused) {
    struct damaged {
        char const *file;
        char const *error;
    };
    damaged const files[] = {
        {"version-100-binary-silhouette-and-offset-curves.bin", "BAD_ENTITY_ID"},
        {"blend-support-straight-tiny-direction.bin", "ZERO_LINE_DIR"},
    };
    for (damaged const &f : files) {
        SCOPED_TRACE(f.file);
        std::string const bytes = case_file(f.file);
        ASSERT_FALSE(bytes.empty());
        int const before = items_in_use();
        {
            ENTITY_LIST list;
            int const error = restore_plain(bytes, 0, list);
            EXPECT_STREQ(find_err_ident(error), f.error);
            EXPECT_EQ(list.iteration_count(), 0);
            with_history r;
            restore_with_history(bytes, 0, r);
            EXPECT_STREQ(find_err_ident(r.error), f.error);
            EXPECT_EQ(r.list.iteration_count(), 0);
        }
        EXPECT_EQ(items_in_use(), before) << "free-list items left in use";
    }
}

// Saved at each version in each form, a file reads back with its top entities and, from 105
// on, with the records of every kind it had (below, a record that tops share comes back in
// each unit): an offset curve with a varying distance, written at 201 as its approximation; a
// mesh's curves, blends without an approximation and vertex blends, and silhouette and spring
// curves, which the old versions' readers take as other kinds.
TEST_F(OldUnits, SavesAtOldVersionsReadBack) {
    struct conversion {
        char const *file;
        std::vector<int> versions;
    };
    conversion const rows[] = {
        {"offset_curve.txt", {200, 201, 202}},
        {"mesh_entities.txt", {100, 101, 102, 103}},
        {"blends.txt", {100, 101, 102, 103}},
        {"vertex_blend.txt", {100, 101, 102, 103}},
        {"offset_silhouette_curves.txt", {100, 101, 102, 103}},
    };
    for (conversion const &row : rows) {
        for (int text : {1, 0}) {
            for (int version : row.versions) {
                SCOPED_TRACE(std::string(row.file) + " at " + std::to_string(version) + (text ? " text" : " binary"));
                rolled_back([&] {
                    std::string const bytes = corpus_file(row.file);
                    ASSERT_FALSE(bytes.empty());
                    ENTITY_LIST list;
                    ASSERT_EQ(restore_plain(bytes, 1, list), 0);
                    held const was = held_by(list);
                    int error = 0;
                    std::string const out = saved_at(version, text, list, error);
                    ASSERT_EQ(error, 0) << find_err_ident(error);
                    ENTITY_LIST back;
                    error = restore_plain(out, text, back);
                    ASSERT_EQ(error, 0) << find_err_ident(error);
                    held const got = held_by(back);
                    EXPECT_EQ(got.tops, was.tops);
                    EXPECT_EQ(got.top_kinds, was.top_kinds);
                    if (version >= 105) {
                        EXPECT_EQ(got.kinds, was.kinds);
                    }
                });
            }
        }
    }
}

}  // namespace

namespace {

// A plane or torus of zero normal keeps its saved u direction (uv origin) from 103 on; below,
// the reader derives it from the normal and refuses the surface. Such a save is refused with
// that error, and one that is written reads back; from 103 on it is written and reads back.
TEST_F(OldUnits, ZeroNormalsAreNotSavedBelow103) {
    struct zero_normal {
        char const *file;
        char const *error;
    };
    zero_normal const rows[] = {
        {"plane-zero-normal-u-direction-saved.txt", "ZERO_PLANE_NORM"},
        {"block-zero-plane-normal.txt", "ZERO_PLANE_NORM"},
        {"torus-zero-normal.txt", "ZERO_TORUS_NORM"},
    };
    for (zero_normal const &row : rows) {
        for (int text : {1, 0}) {
            for (int version : {100, 101, 102, 103, 300}) {
                SCOPED_TRACE(std::string(row.file) + " at " + std::to_string(version) + (text ? " text" : " binary"));
                int const before = items_in_use();
                rolled_back([&] {
                    std::string const bytes = case_file(row.file);
                    ASSERT_FALSE(bytes.empty());
                    ENTITY_LIST list;
                    ASSERT_EQ(restore_plain(bytes, 1, list), 0);
                    int error = 0;
                    std::string const out = saved_at(version, text, list, error);
                    if (version < 103) {
                        EXPECT_STREQ(find_err_ident(error), row.error);
                    } else {
                        EXPECT_EQ(error, 0) << find_err_ident(error);
                    }
                    if (error == 0) {
                        ENTITY_LIST back;
                        error = restore_plain(out, text, back);
                        EXPECT_EQ(error, 0) << find_err_ident(error);
                        EXPECT_EQ(held_by(back).kinds, held_by(list).kinds);
                    }
                });
                EXPECT_EQ(items_in_use(), before) << "free-list items left in use";
            }
        }
    }
}

}  // namespace
