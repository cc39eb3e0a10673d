// Part files whose records use each other: a failed load's undoing and a part's deletion lose
// each user before what it uses (the sanitizer build, with plain allocations, sees any use after
// free), and loads with history that would leave a record no one holds are refused. Nothing of
// a load outlives its part.

#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>

#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/partbook.h"
#include "tests/part/part_fixture.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"

namespace {

using namespace part_test;

std::string data_file(char const *name) {
    std::string const path = std::string(PART_DATA_DIR) + "/" + name;
    std::string bytes = obri_test::path_bytes(path);
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

class PartFileUsersFirst : public PartTest {
protected:
    void SetUp() override {
        PartTest::SetUp();
        reset_history_mode_for_test();
    }
    void TearDown() override {
        reset_history_mode_for_test();
        PartTest::TearDown();
    }
    static outcome load(PART *p, std::string const &text, int with_history, ENTITY_LIST &list) {
        captured_file in;
        fwrite(text.data(), 1, text.size(), in.fp());
        rewind(in.fp());
        return api_pm_load_part(in.fp(), 1, p, with_history, list);
    }
};

// A curve and a parameter curve on it, then a save cut short: the load fails, and its undoing
// loses the parameter curve before the curve.
TEST_F(PartFileUsersFirst, AFailedLoadLosesTheParameterCurveBeforeItsCurve) {
    std::string const text = data_file("part-file-curve-and-pcurve-then-a-save-cut-short.txt");
    for (int with_history : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "with history " << with_history);
        delete_all_delta_states();
        int const in_use = check_free_lists();
        {
            auto *p = new HASHTABLE_PART;
            ENTITY_LIST list;
            EXPECT_FALSE(load(p, text, with_history, list).ok());
            EXPECT_EQ(list.iteration_count(), 0);
            EXPECT_EQ(p->count(), 0);
            delete p;
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the failed load outlived it";
    }
}

// Six curves, each followed by a parameter curve on it, all listed: the part of twelve, deleted
// and then all history, frees each once.
TEST_F(PartFileUsersFirst, SixCurvesEachWithItsParameterCurve) {
    std::string const text = data_file("part-file-six-curves-each-with-its-pcurve.txt");
    for (int with_history : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "with history " << with_history);
        delete_all_delta_states();
        int const in_use = check_free_lists();
        {
            auto *p = new HASHTABLE_PART;
            ENTITY_LIST list;
            outcome const loaded = load(p, text, with_history, list);
            ASSERT_TRUE(loaded.ok()) << find_err_ident(loaded.error_number());
            EXPECT_EQ(p->count(), 12);
            ENTITY_LIST members;
            p->get_entities(members, nullptr);
            int curves = 0, pcurves = 0;
            for (int i = 0; i < members.count(); ++i) {
                curves += is_CURVE(members[i]);
                if (is_PCURVE(members[i])) {
                    ++pcurves;
                    CURVE *c = static_cast<PCURVE *>(members[i])->ref_curve();
                    ASSERT_NE(c, nullptr);
                    EXPECT_EQ(c->use_count(), 1);
                }
            }
            EXPECT_EQ(curves, 6);
            EXPECT_EQ(pcurves, 6);
            delete p;
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the load outlived the part";
    }
}

// A load with history whose model would hold a record that no state makes and nothing names (a
// mesh node only a backup names; a point once its vertex is rolled out is the rolls' test's):
// refused, leaving nothing.
TEST_F(PartFileUsersFirst, ARecordNothingWouldHoldIsRefusedWithHistory) {
    for (char const *name : {"part-history-mesh-node-made-by-no-state.txt"}) {
        SCOPED_TRACE(name);
        std::string const text = data_file(name);
        delete_all_delta_states();
        int const in_use = check_free_lists();
        {
            auto *p = new HASHTABLE_PART;
            ENTITY_LIST list;
            outcome const loaded = load(p, text, 1, list);
            EXPECT_EQ(find_err_ident(loaded.error_number()), std::string("HM_RESTORE_ERROR"));
            EXPECT_EQ(list.iteration_count(), 0);
            EXPECT_EQ(p->count(), 0);
            EXPECT_EQ(p->history_stream(), nullptr);
            delete p;
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "records of the refused load outlived it";
    }
}

}  // namespace

namespace {

// A body's transform added to a part alone: deleting the part leaves the body its transform,
// logging on or off. The next body moved must not take its place.
TEST_F(PartFileUsersFirst, ATransformAddedAloneStaysWithItsBody) {
    for (int logging : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "logging " << logging);
        delete_all_delta_states();
        int const in_use = check_free_lists();
        auto logging_as = std::make_unique<entity_test::option_scope>("logging", logging);
        obri_test::block_body first;
        operation([&] { first = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
        EXPECT_TRUE(api_apply_transf(first.body, translate_transf(vector(1, 0, 0))).ok());
        TRANSFORM *const held = first.body->transform();
        ASSERT_NE(held, nullptr);
        auto *p = new HASHTABLE_PART;
        EXPECT_NE(p->add(held), 0ul);
        delete p;
        ASSERT_EQ(first.body->transform(), held);
        EXPECT_EQ(find_ID_ATTRIB(held), nullptr) << "the part's number left on the transform";
        obri_test::block_body second;
        operation([&] { second = obri_test::make_block_body(position(0, 0, 0), position(1, 2, 3)); });
        EXPECT_TRUE(api_apply_transf(second.body, translate_transf(vector(0, 7, 0))).ok());
        EXPECT_NE(second.body->transform(), held);
        position const origin = position(0, 0, 0) * first.body->transform()->transform();
        EXPECT_EQ(origin.x(), 1.0);
        EXPECT_EQ(origin.y(), 0.0);
        EXPECT_EQ(origin.z(), 0.0);
        EXPECT_TRUE(api_del_entity(first.body).ok());
        EXPECT_TRUE(api_del_entity(second.body).ok());
        logging_as.reset();
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "left in use";
    }
}

}  // namespace
