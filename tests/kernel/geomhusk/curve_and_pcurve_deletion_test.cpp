// A curve deleted with the parameter curves that refer to it: in every order, in one operation
// and in several, logging on and off, then all history deleted. Each entity is freed once and
// only after its last user (the sanitizer build, with plain allocations, sees any use after
// free), and nothing is left in use.

#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/geomhusk/del_entity.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/zk_husk/api/api_history.h"
#include "outside/nurbkit/bs3_curve.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/support/modeller_fixture.h"
#include "tests/support/save_files.h"

namespace {

enum class curve_kind { straight, intersection, spline };

char const *kind_name(curve_kind k) {
    return k == curve_kind::straight ? "straight" : k == curve_kind::intersection ? "intersection" : "spline";
}

// The curve entity of the kind, along the x axis.
CURVE *made_curve(curve_kind k) {
    if (k == curve_kind::straight)
        return new STRAIGHT(position(0, 0, 0), unit_vector(1, 0, 0));
    bs3_curve line = bs3_curve_make_line(position(0, 0, 0), position(1, 0, 0), 0.0, 1.0);
    if (k == curve_kind::spline)
        return new INTCURVE(intcurve(line, 0.0));
    // Where the planes z = 0 and y = 0 cross.
    plane const a(position(0, 0, 0), unit_vector(0, 0, 1));
    plane const b(position(0, 0, 0), unit_vector(0, 1, 0));
    return new INTCURVE(intcurve(line, 1e-4, a, b));
}

outcome in_one_operation(ENTITY_LIST const &list) {
    API_BEGIN
        del_entities(list);
    API_END
    return result;
}

// What the sets delete: the curve, two parameter curves on it, and two entities beside them.
struct model {
    CURVE *curve = nullptr;
    PCURVE *first = nullptr, *second = nullptr;
    APOINT *point = nullptr;
    STRAIGHT *other = nullptr;
};

model made_model(curve_kind k) {
    model m;
    API_BEGIN
        m.curve = made_curve(k);
        m.first = new PCURVE(m.curve, 1, 0);
        m.second = new PCURVE(m.curve, 2, 1);
        m.point = new APOINT(position(1, 2, 3));
        m.other = new STRAIGHT(position(0, 1, 0), unit_vector(0, 0, 1));
    API_END
    EXPECT_TRUE(result.ok());
    return m;
}

class CurveAndPcurveDeletion : public ModellerTest {};

// The orders: names of the model's entities, c the curve, 1 and 2 the parameter curves, p the
// point, o the other curve.
std::vector<ENTITY *> in_order(model const &m, char const *order) {
    std::vector<ENTITY *> got;
    for (char const *c = order; *c; ++c)
        got.push_back(*c == 'c' ? (ENTITY *)m.curve : *c == '1' ? (ENTITY *)m.first : *c == '2' ? (ENTITY *)m.second
                                                      : *c == 'p' ? (ENTITY *)m.point : (ENTITY *)m.other);
    return got;
}

TEST_F(CurveAndPcurveDeletion, EveryOrderInOneOperationOrInSeveral) {
    char const *const orders[] = {"c12", "12c", "1c2", "2c1", "c21", "pc1o2", "o21pc", "1pco2", "c1", "c"};
    int const in_use = check_free_lists();
    for (curve_kind k : {curve_kind::straight, curve_kind::intersection, curve_kind::spline})
        for (int logging : {1, 0})
            for (bool one_operation : {true, false})
                for (char const *order : orders) {
                    SCOPED_TRACE(testing::Message() << kind_name(k) << ", logging " << logging << ", "
                                                    << (one_operation ? "one operation" : "one each") << ", " << order);
                    model const m = made_model(k);
                    ASSERT_EQ(m.curve->use_count(), 2);
                    auto logging_as = std::make_unique<entity_test::option_scope>("logging", logging);
                    std::vector<ENTITY *> const doomed = in_order(m, order);
                    std::string const named(order);
                    bool const users_go = named.find('1') != std::string::npos && named.find('2') != std::string::npos;
                    if (one_operation) {
                        ENTITY_LIST list;
                        for (ENTITY *e : doomed)
                            list.add(e);
                        outcome const r = in_one_operation(list);
                        EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
                    } else {
                        int users_gone = 0;
                        for (ENTITY *e : doomed) {
                            // Gone with the last of its users: the caller no longer holds it.
                            if (e == m.curve && users_gone == 2)
                                continue;
                            users_gone += e == m.first || e == m.second;
                            ENTITY_LIST list;
                            list.add(e);
                            outcome const r = in_one_operation(list);
                            EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
                        }
                    }
                    // A curve its parameter curves still use stays, whole, until the last goes.
                    if (!users_go) {
                        EXPECT_EQ(m.curve->use_count(), named.find('1') != std::string::npos ? 1 : 2);
                        EXPECT_EQ(m.second->ref_curve(), m.curve);
                    }
                    // Then what the set left, the last user among it.
                    {
                        ENTITY_LIST rest;
                        for (char const *c = "po12"; *c; ++c)
                            if (named.find(*c) == std::string::npos)
                                rest.add(in_order(m, std::string(1, *c).c_str())[0]);
                        if (rest.count() > 0) {
                            EXPECT_TRUE(in_one_operation(rest).ok());
                        }
                    }
                    logging_as.reset();
                    delete_all_delta_states();
                    EXPECT_EQ(check_free_lists(), in_use) << "left in use";
                }
}

// Recorded, the deletion of the whole set rolls back to the curve with both its uses, and rolls
// forward again.
TEST_F(CurveAndPcurveDeletion, TheRecordedDeletionRollsBackAndForward) {
    int const in_use = check_free_lists();
    for (curve_kind k : {curve_kind::straight, curve_kind::intersection, curve_kind::spline})
        for (char const *order : {"c12", "12c", "1c2"}) {
            SCOPED_TRACE(testing::Message() << kind_name(k) << ", " << order);
            model const m = made_model(k);
            DELTA_STATE *made = nullptr;
            EXPECT_TRUE(api_note_state(made).ok());
            {
                ENTITY_LIST list;
                for (ENTITY *e : in_order(m, order))
                    list.add(e);
                EXPECT_TRUE(in_one_operation(list).ok());
            }
            DELTA_STATE *deleted = nullptr;
            EXPECT_TRUE(api_note_state(deleted).ok());
            ASSERT_NE(deleted, nullptr);
            int done = 0;
            EXPECT_TRUE(api_roll_n_states(get_default_stream(), -1, done).ok());
            EXPECT_EQ(done, -1);
            EXPECT_EQ(m.curve->use_count(), 2);
            EXPECT_EQ(m.first->ref_curve(), m.curve);
            EXPECT_EQ(m.second->ref_curve(), m.curve);
            EXPECT_TRUE(api_roll_n_states(get_default_stream(), 1, done).ok());
            EXPECT_EQ(done, 1);
            {
                ENTITY_LIST rest;
                rest.add(m.point);
                rest.add(m.other);
                EXPECT_TRUE(in_one_operation(rest).ok());
            }
            delete_all_delta_states();
            EXPECT_EQ(check_free_lists(), in_use) << "left in use";
        }
}

// An operation that fails once it has lost a curve its parameter curves use (a second loss
// raises), its board left for the next operation to roll back: deleting all history first rolls
// it back, so that the curve is freed after its users, as the rest of the model goes.
TEST_F(CurveAndPcurveDeletion, AFailedOperationIsRolledBackBeforeTheHistoryGoes) {
    int const in_use = check_free_lists();
    for (curve_kind k : {curve_kind::straight, curve_kind::intersection, curve_kind::spline}) {
        SCOPED_TRACE(kind_name(k));
        model const m = made_model(k);
        DELTA_STATE *made = nullptr;
        EXPECT_TRUE(api_note_state(made).ok());
        {
            API_BEGIN
                m.curve->lose();
                m.curve->lose();
            API_END
            EXPECT_STREQ(find_err_ident(result.error_number()), "ALREADY_LOST");
        }
        delete_all_delta_states();
        EXPECT_EQ(check_free_lists(), in_use) << "left in use";
    }
}

// A save holding a curve and a parameter curve on it, both top entities, the curve first (as
// written by hand: a save of the two lists them so too).
std::string saved_curve_and_pcurve(curve_kind k, bool binary) {
    model const m = made_model(k);
    ENTITY_LIST tops;
    tops.add(m.curve);
    tops.add(m.first);
    FILE *fp = tmpfile();
    outcome const r = api_save_entity_list(fp, binary ? 0 : 1, tops);
    EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
    std::string const bytes = obri_test::file_bytes(fp);
    fclose(fp);
    ENTITY_LIST all;
    all.add(m.second);
    all.add(m.first);
    all.add(m.point);
    all.add(m.other);
    EXPECT_TRUE(in_one_operation(all).ok());
    delete_all_delta_states();
    return bytes;
}

// Restored, the two deleted in one operation as the restore listed them, then all history
// deleted: the parameter curve is lost before its curve.
TEST_F(CurveAndPcurveDeletion, RestoredCurveFirstThenDeletedInOneOperation) {
    struct saved {
        std::string what;
        std::string bytes;
        bool binary;
    };
    std::vector<saved> files = {
        {"the case file", obri_test::path_bytes(std::string(SAVRES_DATA_DIR) + "/curve-and-its-pcurve-both-top.txt"),
         false}};
    ASSERT_FALSE(files[0].bytes.empty());
    for (curve_kind k : {curve_kind::straight, curve_kind::intersection, curve_kind::spline})
        for (bool binary : {false, true})
            files.push_back({std::string(kind_name(k)) + (binary ? ", binary" : ", text"), saved_curve_and_pcurve(k, binary),
                             binary});
    int const in_use = check_free_lists();
    for (saved const &f : files)
        for (int logging : {1, 0}) {
            SCOPED_TRACE(testing::Message() << f.what << ", logging " << logging);
            {
            FILE *fp = tmpfile();
            fwrite(f.bytes.data(), 1, f.bytes.size(), fp);
            rewind(fp);
            ENTITY_LIST list;
            outcome const restored = api_restore_entity_list(fp, f.binary ? 0 : 1, list);
            fclose(fp);
            ASSERT_TRUE(restored.ok()) << find_err_ident(restored.error_number());
            ASSERT_EQ(list.count(), 2);
            ASSERT_TRUE(is_CURVE(list[0]));
            ASSERT_TRUE(is_PCURVE(list[1]));
            auto logging_as = std::make_unique<entity_test::option_scope>("logging", logging);
            outcome const r = in_one_operation(list);
            EXPECT_TRUE(r.ok()) << find_err_ident(r.error_number());
            logging_as.reset();
            }
            delete_all_delta_states();
            EXPECT_EQ(check_free_lists(), in_use) << "left in use";
        }
}

}  // namespace
