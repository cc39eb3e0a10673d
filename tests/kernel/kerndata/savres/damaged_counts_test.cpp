// Damaged counts and sequence numbers in save files. Each damaged file is built from a good
// save, in the text and the binary form; it must fail with its error, leave no item in use,
// allocate nothing on the strength of the damaged count alone, and leave the modeller working.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/savres/entity_array.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/zk_husk/api/api_history.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerndata/savres/meeting_line.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace savres_test;
using namespace entity_test;

// ---- editing saved bytes

std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = (char)(((uint32_t)v >> (8 * i)) & 0xff);
    return s;
}

// A tagged integer of the binary form.
std::string tagged_int(int32_t v) { return std::string(1, '\x04') + le32(v); }

// The text with its first `from` replaced; empty when it is not there.
std::string replaced(std::string const &text, std::string const &from, std::string const &to) {
    size_t at = text.find(from);
    if (at == std::string::npos)
        return std::string();
    std::string s = text;
    s.replace(at, from.size(), to);
    return s;
}

// Binary header: the magic text, then version, records, entities and history (32 bits each).
constexpr size_t binary_records_at = 15 + 4;

std::string with_record_count(std::string const &file, bool text, int32_t count) {
    if (!text)
        return file.substr(0, binary_records_at) + le32(count) + file.substr(binary_records_at + 4);
    size_t const space = file.find(' ');
    size_t const next = file.find(' ', space + 1);
    return file.substr(0, space + 1) + std::to_string(count) + file.substr(next);
}

// Without the end marker (a counted file has none).
std::string without_end(std::string const &file, bool text) {
    size_t at = file.rfind(text ? "End-of-OBRI-data" : "\x0e\x03" "End");
    return at == std::string::npos ? std::string() : file.substr(0, at);
}

// ---- what the process may allocate

// Caps the address space a little above what is mapped now, for the life of the scope, so
// that an allocation sized from a damaged count fails instead of succeeding lazily. The
// sanitizers map far more than they use: there the cap is left off.
class address_space_cap {
    rlimit saved_{};
    bool set_ = false;

public:
    explicit address_space_cap(size_t headroom) {
#ifndef OBRI_SANITIZE
        FILE *fp = fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (fp && fscanf(fp, "%lu", &pages) == 1 && getrlimit(RLIMIT_AS, &saved_) == 0) {
            rlimit capped = saved_;
            capped.rlim_cur = (rlim_t)(pages * (unsigned long)sysconf(_SC_PAGESIZE) + headroom);
            set_ = setrlimit(RLIMIT_AS, &capped) == 0;
        }
        if (fp)
            fclose(fp);
#else
        (void)headroom;
#endif
    }
    ~address_space_cap() {
        if (set_)
            setrlimit(RLIMIT_AS, &saved_);
    }
    address_space_cap(address_space_cap const &) = delete;
    address_space_cap &operator=(address_space_cap const &) = delete;
};

int savres_error(char const *ident) { return obri_test::error_number("kernel/kerndata/savres", ident); }
int fileio_error(char const *ident) { return obri_test::error_number("kernel/kernutil/fileio", ident); }
int nurbkit_error(char const *ident) { return obri_test::error_number("outside/nurbkit", ident); }

// Items in use by free list, leaving out the failed call's board that history keeps.
std::map<std::string, int> items_in_use() {
    std::map<std::string, int> got;
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (d->status != free_list_delete && strcmp(d->name, "BULLETIN_BOARD") != 0)
            got[d->name] += d->in_use;
    return got;
}

enum model_kind { block_and_spline, three_points };

struct damage_case {
    char const *name;
    model_kind model;
    bool text;
    // The damaged file made from the good one (empty: the good file lacks what it edits).
    std::function<std::string(std::string const &)> damage;
    std::function<int()> error;
};

std::string const two_to_31_less_1 = "2147483647";

damage_case const damage_cases[] = {
    {"sequence number 2^31-1 on the first record", block_and_spline, true,
     [](std::string const &f) { return replaced(f, "\nbody ", "\n-" + two_to_31_less_1 + " body "); },
     [] { return savres_error("BAD_ENTITY_ID"); }},
    {"sequence number 2^31-1 on a later record", block_and_spline, true,
     [](std::string const &f) { return replaced(f, "\nlump ", "\n-" + two_to_31_less_1 + " lump "); },
     [] { return savres_error("BAD_ENTITY_ID"); }},
    {"sequence number far beyond the records read", block_and_spline, true,
     [](std::string const &f) { return replaced(f, "\nlump ", "\n-900000 lump "); },
     [] { return savres_error("BAD_ENTITY_ID"); }},
    {"counted file with a sequence number at its count", three_points, true,
     [](std::string const &f) { return replaced(without_end(with_record_count(f, true, 3), true), "\npoint $-1 2", "\n-3 point $-1 2"); },
     [] { return savres_error("BAD_ENTITY_ID"); }},
    {"header count 2^31-1 with three records, text", three_points, true,
     [](std::string const &f) { return without_end(with_record_count(f, true, INT_MAX), true); },
     [] { return fileio_error("RESTORE_EOF"); }},
    {"header count 2^31-1 with three records, binary", three_points, false,
     [](std::string const &f) { return without_end(with_record_count(f, false, INT_MAX), false); },
     [] { return fileio_error("RESTORE_EOF"); }},
    {"B-spline record claiming 10^9 control points, text", block_and_spline, true,
     [](std::string const &f) { return replaced(f, "exactcur 3 1 0 0 2 4 ", "exactcur 3 1 0 0 1000000000 1000000002 "); },
     [] { return nurbkit_error("BS_BAD_COUNT"); }},
    {"B-spline record claiming 10^9 control points, binary", block_and_spline, false,
     [](std::string const &f) {
         return replaced(f, tagged_int(2) + tagged_int(4) + '\x06',
                         tagged_int(1000000000) + tagged_int(1000000002) + '\x06');
     },
     [] { return nurbkit_error("BS_BAD_COUNT"); }},
    // Within the record's own limit, yet far more than the file holds.
    {"B-spline record claiming 9 million control points, text", block_and_spline, true,
     [](std::string const &f) { return replaced(f, "exactcur 3 1 0 0 2 4 ", "exactcur 3 1 0 0 9000000 9000002 "); },
     [] { return fileio_error("RESTORE_NO_REAL"); }},
    {"B-spline record claiming 9 million control points, binary", block_and_spline, false,
     [](std::string const &f) {
         return replaced(f, tagged_int(2) + tagged_int(4) + '\x06', tagged_int(9000000) + tagged_int(9000002) + '\x06');
     },
     [] { return fileio_error("RESTORE_NO_REAL"); }},
    {"discontinuity count 2^31-1, text", block_and_spline, true,
     [](std::string const &f) { return replaced(f, "I I \n\t0 \n\t0 \n\t0 \n\t", "I I \n\t" + two_to_31_less_1 + " \n\t0 \n\t0 \n\t"); },
     [] { return fileio_error("RESTORE_NO_REAL"); }},
    {"discontinuity count 2^31-1, binary", block_and_spline, false,
     [](std::string const &f) {
         return replaced(f, tagged_int(0) + tagged_int(0) + tagged_int(0),
                         tagged_int(INT_MAX) + tagged_int(0) + tagged_int(0));
     },
     [] { return fileio_error("RESTORE_NO_REAL"); }},
};

class DamagedCounts : public SaveRestore {
protected:
    ENTITY_LIST block_, points_;

    void SetUp() override {
        SaveRestore::SetUp();
        operation([&] {
            block_.add(obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body);
            block_.add(meeting_line_entity());
            for (int i = 0; i < 3; ++i)
                points_.add(new APOINT(position(i, 0, 0)));
        });
    }
    void TearDown() override {
        lose_all(block_);
        lose_all(points_);
        block_.clear();
        points_.clear();
        SaveRestore::TearDown();
    }
    // Every entity of the list and what it reaches, each in its own api call.
    static void lose_all(ENTITY_LIST const &list) {
        for (ENTITY *e : live(list))
            EXPECT_TRUE(api_del_entity(e).ok());
    }
    ENTITY_LIST const &model(model_kind k) const { return k == block_and_spline ? block_ : points_; }
};

TEST_F(DamagedCounts, EachDamagedFileFailsWithItsErrorAndLeavesNothing) {
    for (damage_case const &k : damage_cases) {
        SCOPED_TRACE(k.name);
        int const text = k.text ? 1 : 0;
        std::string const good = saved(model(k.model), text);
        std::string const bad = k.damage(good);
        ASSERT_FALSE(bad.empty()) << "the good file lacks what the case edits";
        ASSERT_NE(bad, good);
        int const expected = k.error();
        ASSERT_NE(expected, 0);
        std::map<std::string, int> const before = items_in_use();
        ENTITY_LIST back;
        int error = 0;
        {
            // Sizing anything from the damaged count alone would pass this.
            address_space_cap cap(size_t(96) << 20);
            error = restored(bad, text, back);
        }
        EXPECT_EQ(error, expected) << find_err_ident(error);
        EXPECT_TRUE(live(back).empty());
        back.clear();
        EXPECT_EQ(items_in_use(), before) << "items left in use";
        // The modeller goes on: the good file restores, and its entities delete.
        ENTITY_LIST again;
        ASSERT_EQ(restored(good, text, again), 0);
        EXPECT_EQ(live(again).size(), live(model(k.model)).size());
        lose_all(again);
    }
}

TEST_F(DamagedCounts, GoodFilesNumberedOrCountedStillRestore) {
    struct setting_case {
        char const *name;
        option_header *option;
    } const cases[] = {{"numbered", &sequence_save_files_option}, {"counted", &save_entity_count_option}};
    for (setting_case const &k : cases) {
        for (int text : {1, 0}) {
            SCOPED_TRACE(std::string(k.name) + (text ? " text" : " binary"));
            k.option->push(1);
            std::string const file = saved(block_, text);
            k.option->pop();
            ENTITY_LIST back;
            ASSERT_EQ(restored(file, text, back), 0);
            ASSERT_EQ(live(back).size(), 2u);
            EXPECT_TRUE(is_BODY(live(back)[0]));
            EXPECT_TRUE(is_INTCURVE(live(back)[1]));
            EXPECT_EQ(without_date(saved(back, text)), without_date(saved(block_, text)));
            lose_all(back);
        }
    }
}

// ---- the entity array itself

TEST(EntityArray, ASumPastTheIndexRangeIsRefusedAndKeepsTheContents) {
    struct extend_case {
        char const *name;
        unsigned more;
    } const cases[] = {{"wraps round", UINT_MAX - 8}, {"past INT_MAX", (unsigned)INT_MAX}, {"UINT_MAX", UINT_MAX}};
    int const overflow = obri_test::error_number("kernel/kernutil/heap", "FREE_STORE_OVERFLOW");
    ASSERT_NE(overflow, 0);
    ENTITY_ARRAY other;
    ENTITY *const marker = reinterpret_cast<ENTITY *>(&other);
    for (extend_case const &k : cases) {
        SCOPED_TRACE(k.name);
        ENTITY_ARRAY a;
        a.extend(16);
        a[15] = marker;
        EXPECT_EQ(obri_test::trapped([&] { a.extend(k.more); }), overflow);
        EXPECT_EQ(a.size(), 16u);
        EXPECT_EQ(a.ents()[15], marker);
    }
}

// With the debug module "error" at 40 an untrapped error returns: the callers must not go on
// with what was refused.
class ReturningErrors : public ::testing::Test {
protected:
    void SetUp() override { error_module_header.level = 40; }
    void TearDown() override { error_module_header.level = 0; }
};

TEST_F(ReturningErrors, ASlotOutsideTheArrayIsNeverWritten) {
    ENTITY_ARRAY a;
    a.extend(4);
    ENTITY *const marker = reinterpret_cast<ENTITY *>(&a);
    testing::internal::CaptureStdout();
    for (int i : {-1, 4, 1000, INT_MAX})
        a[i] = marker;
    // The slot handed back holds nothing the next time either.
    ENTITY *const again = a[7];
    std::string const out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(again, nullptr);
    EXPECT_NE(out.find("BAD_ENTITY_ID"), std::string::npos) << out;
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a.num_ents(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.ents()[i], nullptr);
}

TEST_F(ReturningErrors, AnAttributeChainHeadedByANonAttributeIsDropped) {
    ASSERT_TRUE(initialize_kernel());
    {
        logging_off_scope quiet;
        APOINT *p = new APOINT(position(0, 0, 0));
        ENTITY *e = new ENTITY;
        // The record's attribute reference names record 1, a point.
        captured_file in;
        fputs("$1 ", in.fp());
        rewind(in.fp());
        QtxFile file(in.fp());
        FileInterface *previous = get_savres_file();
        set_savres_file(&file);
        e->restore_common();
        set_savres_file(previous);
        ENTITY *ents[2] = {e, p};
        testing::internal::CaptureStdout();
        e->fix_pointers(ents);
        std::string const out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("BAD_ENTITY_ID"), std::string::npos) << out;
        EXPECT_EQ(e->attrib(), nullptr);
        e->lose_restored();
        p->lose_restored();
    }
    terminate_kernel();
}

}  // namespace
