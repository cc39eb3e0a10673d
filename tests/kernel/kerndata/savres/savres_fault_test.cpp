// Faults of saving and restoring lists: a list of a curve and a parameter curve that refers to
// it at every version, and a restore while no board is current.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_ptr.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/interrupt/version.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerndata/savres/meeting_line.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"

namespace {

using namespace savres_test;
using namespace entity_test;

struct version_row {
    int major, minor;
};
version_row const versions[] = {{1, 4}, {1, 5}, {3, 0}};

// The curve first, then a shared parameter curve of it; restored, the parameter curve must
// refer to a restored curve with the right use.
class SaveRestoreFaultCurves : public SaveRestore {
protected:
    CURVE *curve_ = nullptr;
    PCURVE *pcurve_ = nullptr;
    ENTITY_LIST list_;

    void SetUp() override {
        SaveRestore::SetUp();
        operation([&] {
            curve_ = meeting_line_entity();
            pcurve_ = new PCURVE(curve_, 1, 0, par_vec(0.5, 1.0));
            list_.add(curve_);
            list_.add(pcurve_);
        });
    }
    void TearDown() override {
        operation([&] { pcurve_->lose(); });
        // Its table is free-list memory too.
        list_.clear();
        SaveRestore::TearDown();
    }
};

int count_heads(std::string const &text, int version) {
    std::string const head = std::to_string(version) + " ";
    int n = 0;
    for (size_t at = 0; (at = text.find(head, at)) != std::string::npos; at += head.size())
        if (at == 0 || text[at - 1] == '\n')
            ++n;
    return n;
}

TEST_F(SaveRestoreFaultCurves, EveryEntityComesBackAtEveryVersion) {
    for (version_row const &v : versions) {
        int const version = v.major * 100 + v.minor;
        set_save_file_version(v.major, v.minor);
        for (int text : {1, 0}) {
            SCOPED_TRACE(std::to_string(version) + (text ? " text" : " binary"));
            std::string const file = saved(list_, text);
            if (text) {
                // Below 105 one single-entity unit per entity; from 105 one file.
                EXPECT_EQ(count_heads(file, version), version < 105 ? 2 : 1) << file;
            }
            ENTITY_LIST back;
            int error = 0;
            operation([&] { error = restored(file, text, back); });
            ASSERT_EQ(error, 0) << find_err_ident(error);
            std::vector<ENTITY *> const got = live(back);
            ASSERT_EQ(got.size(), 2u);
            ASSERT_TRUE(is_INTCURVE(got[0]));
            ASSERT_TRUE(is_PCURVE(got[1]));
            PCURVE *p = static_cast<PCURVE *>(got[1]);
            ASSERT_NE(p->ref_curve(), nullptr);
            EXPECT_TRUE(is_INTCURVE(p->ref_curve()));
            EXPECT_EQ(p->ref_curve()->use_count(), 1);
            EXPECT_EQ(p->offset().u, version < 105 ? 0.0 : 0.5);
            // Saved again at the same version, the list writes the same records.
            EXPECT_EQ(without_date(saved(back, text)), without_date(file));
            operation([&] {
                p->lose();
                // Below 105 the unit of the parameter curve held its own copy of the curve.
                if (p->ref_curve() != got[0])
                    got[0]->lose();
            });
        }
    }
}

TEST_F(SaveRestoreFaultCurves, AFailingLaterUnitLeavesNothingRestored) {
    set_save_file_version(1, 4);
    std::string file = saved(list_, 1);
    // The second unit's reference names a record it does not hold.
    size_t const at = file.find("pcurve $-1 1 $1 #");
    ASSERT_NE(at, std::string::npos) << file;
    file.replace(at, 17, "pcurve $-1 1 $7 #");
    int const before = in_use("intcurve");
    ENTITY_LIST back;
    int error = 0;
    operation([&] { error = restored(file, 1, back); });
    EXPECT_NE(error, 0);
    EXPECT_TRUE(live(back).empty());
    EXPECT_EQ(in_use("intcurve"), before);
}

// A unit whose list is its curve, with a parameter curve of it that nothing reaches: the
// parameter curve goes, the listed curve stays though it has no use left.
TEST_F(SaveRestoreFaultCurves, AnUnreachedParameterCurveLeavesItsListedCurve) {
    set_save_file_version(1, 4);
    std::string const file = saved(list_, 1);
    set_save_file_version(0, -1);
    // The second unit: its header, the parameter curve, then its own copy of the curve.
    size_t const unit = file.find("\n104 ", 1);
    ASSERT_NE(unit, std::string::npos) << file;
    size_t const header_end = file.find('\n', unit + 1);
    std::string const head = file.substr(unit + 1, header_end - unit);
    std::string const pcurve = "pcurve $-1 1 $1 #\n";
    ASSERT_EQ(file.compare(header_end + 1, pcurve.size(), pcurve), 0) << file;
    std::string const curve = file.substr(header_end + 1 + pcurve.size());
    std::string const doctored = head + curve + "pcurve $-1 1 $0 #\n";
    int const pcurves = in_use("pcurve"), curves = in_use("intcurve");
    ENTITY_LIST back;
    int error = 0;
    operation([&] { error = restored(doctored, 1, back); });
    ASSERT_EQ(error, 0) << find_err_ident(error) << doctored;
    std::vector<ENTITY *> const got = live(back);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(is_INTCURVE(got[0]));
    EXPECT_EQ(static_cast<CURVE *>(got[0])->use_count(), 0);
    // Made and lost in the restore's board: freed at once.
    EXPECT_EQ(in_use("pcurve"), pcurves);
    EXPECT_EQ(in_use("intcurve"), curves + 1);
    operation([&] { got[0]->lose(); });
}

// Logging on and no board current: the restore works, unrecorded, or fails with its error
// leaving nothing behind.
class SaveRestoreFaultNoBoard : public SaveRestore {};

TEST_F(SaveRestoreFaultNoBoard, ARestoreRightAfterNoteStateWorksUnrecorded) {
    ENTITY_LIST list;
    CURVE *c = nullptr;
    operation([&] {
        c = meeting_line_entity();
        list.add(c);
        list.add(new PCURVE(c, 1, 0, par_vec(0.5, 1.0)));
    });
    for (int text : {1, 0}) {
        SCOPED_TRACE(text ? "text" : "binary");
        std::string const file = saved(list, text);
        note_state();
        ASSERT_EQ(current_bb(), nullptr);
        ASSERT_TRUE(logging_opt_on());
        captured_file in;
        fwrite(file.data(), 1, file.size(), in.fp());
        rewind(in.fp());
        ENTITY_LIST back;
        int error = trapped([&] { EXPECT_TRUE(restore_entity_list_from_file(in.fp(), text, back)); });
        ASSERT_EQ(error, 0) << find_err_ident(error);
        std::vector<ENTITY *> const got = live(back);
        ASSERT_EQ(got.size(), 2u);
        // Nothing was recorded, and the logging flag is back.
        EXPECT_EQ(got[0]->rollback(), nullptr);
        EXPECT_EQ(got[1]->rollback(), nullptr);
        EXPECT_TRUE(logging_opt_on());
        PCURVE *p = static_cast<PCURVE *>(got[1]);
        EXPECT_EQ(p->ref_curve(), got[0]);
        EXPECT_EQ(static_cast<CURVE *>(got[0])->use_count(), 1);
        // A later board records changes to them as to any entity.
        BULLETIN_BOARD *bb = operation([&] { p->lose(); });
        EXPECT_GT(bulletin_count(bb), 0);
    }
    operation([&] { list[1]->lose(); });
}

TEST_F(SaveRestoreFaultNoBoard, AFailedRestoreRightAfterNoteStateLeavesNothing) {
    ENTITY_LIST list;
    operation([&] {
        CURVE *c = meeting_line_entity();
        list.add(c);
        list.add(new PCURVE(c, 1, 0, par_vec(0.5, 1.0)));
    });
    std::string file = saved(list, 1);
    // The parameter curve's reference names a record the file does not hold.
    size_t const at = file.find("pcurve $-1 1 $0 ");
    ASSERT_NE(at, std::string::npos) << file;
    file.replace(at, 16, "pcurve $-1 1 $9 ");
    note_state();
    ASSERT_EQ(current_bb(), nullptr);
    int const before = in_use("intcurve");
    captured_file in;
    fwrite(file.data(), 1, file.size(), in.fp());
    rewind(in.fp());
    ENTITY_LIST back;
    int const error = trapped([&] { restore_entity_list_from_file(in.fp(), 1, back); });
    EXPECT_NE(error, 0);
    EXPECT_NE(error, NO_CUR_BB);
    EXPECT_TRUE(live(back).empty());
    EXPECT_EQ(in_use("intcurve"), before);
    EXPECT_TRUE(logging_opt_on());
    operation([&] { list[1]->lose(); });
}

// The record reader alone records as it is asked: with no board it fails with NO_CUR_BB,
// freeing the half-made entity once.
TEST_F(SaveRestoreFaultNoBoard, TheRecordReaderAloneFailsCleanly) {
    captured_file in;
    ENTITY_LIST one;
    operation([&] { one.add(new ENTITY_PTR); });
    std::string const whole = saved(one);
    std::string const record = whole.substr(whole.find("entity_ptr"));
    fputs(record.c_str(), in.fp());
    rewind(in.fp());
    note_state();
    ASSERT_EQ(current_bb(), nullptr);
    QtxFile file(in.fp());
    set_savres_file(&file);
    restore_version_number = 300;
    int const before = in_use("entity_ptr");
    ENTITY_LIST back;
    restore_data data(back);
    data.array.extend(4);
    data.owed = 1;
    EXPECT_EQ(trapped([&] { restore_some_entities(data); }), NO_CUR_BB);
    EXPECT_EQ(data.array.ents()[0], nullptr);
    EXPECT_TRUE(live(back).empty());
    EXPECT_EQ(in_use("entity_ptr"), before);
    set_savres_file(nullptr);
    operation([&] { one[0]->lose(); });
}

}  // namespace
