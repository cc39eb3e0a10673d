// The curve library's registrations: its error modules, option and debug module, and the
// registry of saved curve kinds.

#include <gtest/gtest.h>

#include <memory>

#include "kernel/kerngeom/curve/curve_errmod.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/curve/undefc.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

// Checks the process-wide tables that the curve library fills: error modules, the split option,
// the debug module and the linked list of restore_cu_def entries. The tests on CurveRegistry also
// write records to a scratch file and read them through restore_curve or dispatch_restore_cu.
// Those calls share one reading position, so the order of the calls decides which record each one
// gets. The list is shared too, and an entry declared inside a block stays on it just for that
// block.
struct message_row {
    char const *ident;
    char const *text;
};

// Compares one registered module with its expected rows, index by index. The ASSERT macros return
// from this helper alone, so the calling test goes on with its later checks after a failure here.
void expect_module(char const *path, message_row const *rows, int n) {
    message_registry const &r = error_registry();
    message_module const *found = nullptr;
    // Slots can be null and are skipped. The loop does not stop at a match, so if two modules had
    // the same path the later one would be used.
    for (int k = 0; k < r.registered; ++k)
        if (r.modules[k] && strcmp(r.modules[k]->module(), path) == 0)
            found = r.modules[k];
    ASSERT_NE(found, nullptr) << path;
    // An exact count catches added messages as well as lost ones, and stops the loop below from
    // asking the module for a message it lacks.
    ASSERT_EQ(found->count(), n) << path;
    for (int i = 0; i < n; ++i) {
        EXPECT_STREQ(found->message(i)->ident, rows[i].ident) << path << " " << i;
        EXPECT_STREQ(found->message(i)->message, rows[i].text) << path << " " << i;
        // Goes from the index to the full error code and back to the identifier, which ties the
        // module's own numbering to the global lookup.
        EXPECT_STREQ(find_err_ident(found->message_code(i)), rows[i].ident);
    }
}

}  // namespace

// Rows are matched by position, so a message inserted in the middle of a module shifts all those
// after it and fails here, even if no text changed.
TEST(CurveRegistrations, ErrorModulesHoldTheirMessagesInOrder) {
    message_row const curve_rows[] = {
        {"BOUNDED_CURVE", "save file version too early for bounded curve"},
        {"MIDDLE_OF_UNDEFC", "attempt to evaluate the middle of an undefined curve"},
        {"MULT_USE", "attempt to transform a shared geometry"},
        {"UNIMPLEMENTED_CURVE", "stream not yet provided for this type of curve"},
        {"ZERO_LINE_DIR", "attempt to evaluate a straight line with zero direction"},
    };
    expect_module("kernel/kerngeom/curve", curve_rows, 5);
    EXPECT_EQ(BOUNDED_CURVE_WARN, curve_error("BOUNDED_CURVE"));
    EXPECT_EQ(MIDDLE_OF_UNDEFC, curve_error("MIDDLE_OF_UNDEFC"));
    EXPECT_EQ(UNIMPLEMENTED_CURVE, curve_error("UNIMPLEMENTED_CURVE"));

    message_row const intcur_rows[] = {
        {"EXPLODING_STEP", "step size excessive when evaluating curve"},
        {"ITER_LIMIT_CUR", "exceeded iteration limit when evaluating curve"},
        {"OLD_FIT_CUR", "pre-R1.6 Obri unaware of fit curve: saved as exact spline"},
        {"OLD_OFFSET_CUR", "pre-R1.3 Obri unaware of offset intersection curve: saved as exact"},
        {"OLD_PAR_CUR", "pre-R1.3 Obri unaware of surface parameter curve: saved as surf_int_cur"},
        {"OLD_PAR2_CUR", "pre-R1.5 Obri cannot evaluate parameter curve on surface 2: surfaces swapped"},
        {"OLD_PROJ_CUR", "pre-R1.3 Obri unaware of projected curve: saved as surf_int_cur"},
        {"OLD_SURF_CUR", "pre-R1.3 Obri surface curve may have only one surface saved"},
        {"OLD_SURF2_CUR", "pre-R1.5 Obri cannot evaluate surface curve on surface 2: surfaces swapped"},
        {"UNIMPL_PCUR_CUR", "unimplemented member function of pcur_int_cur called"},
        {"TANGENT_EVAL", "unimplemented tangent track evaluation requested"},
        {"PARALLEL_SURF_DERIVS", "surface u and v directions are parallel"},
        {"EXTENSION_TOO_BIG", "cannot extend intcurve by more than current range"},
        {"NULL_EXTENSION", "attempt to extend null curve"},
        {"CLOSED_EXTENSION", "attempt to extend closed curve"},
    };
    expect_module("kernel/kerngeom/intcur", intcur_rows, 15);
    EXPECT_EQ(ITER_LIMIT_CUR, intcur_error("ITER_LIMIT_CUR"));
}

TEST(CurveRegistrations, SplitOptionAndDebugModule) {
    option_header *by_short = find_option("split");
    option_header *by_full = find_option("split_curves");
    ASSERT_NE(by_short, nullptr);
    // The short and the full name must lead to the same header object, not to two options that
    // look alike.
    EXPECT_EQ(by_short, by_full);
    EXPECT_EQ(by_short, &split_curves_option);
    EXPECT_EQ(by_short->type(), logical_option);
    EXPECT_FALSE(by_short->on());
    // A leading part of a name is not accepted as an abbreviation.
    EXPECT_EQ(find_option("spli"), nullptr);
    EXPECT_EQ(find_module("curve"), &curve_module_header);
    EXPECT_EQ(curve_module_header.level, 0u);
}

TEST(CurveRegistrations, KindsAnswerTheirTypesAndSavedNames) {
    straight s;
    ellipse e;
    degenerate_curve d;
    undefc u;
    struct row {
        curve const *c;
        int type;
        // The number is what version 102 files hold in place of the name, so changing one would
        // stop those files from being read.
        char const *name;
    } const rows[] = {
        {&s, 1, "straight"}, {&e, 2, "ellipse"}, {&d, 3, "degenerate_curve"}, {&u, 21, "undefc"}};
    for (row const &r : rows) {
        EXPECT_EQ(r.c->type(), r.type) << r.name;
        EXPECT_STREQ(r.c->type_name(), r.name);
        // The registry finds each kind under its name and its number.
        bool by_name = false, by_number = false;
        // Name and number must agree on the same entry. A name on one entry and the number on
        // another would leave both flags false.
        for (restore_cu_def *d2 = restore_cu_list(); d2; d2 = d2->next) {
            if (strcmp(d2->name, r.name) == 0 && d2->type_number == r.type)
                by_name = by_number = true;
        }
        EXPECT_TRUE(by_name && by_number) << r.name;
    }
}

namespace {

int test_restores = 0;
// Reads a straight's record and marks what it made.
curve *restore_test_straight() {
    ++test_restores;
    // The real reader consumes the record, so the file position moves on as usual. Only x is then
    // altered, and a root point with x of 7 instead of the written 1 shows that this function ran.
    curve *c = restore_straight();
    static_cast<straight *>(c)->root_point.set_x(7.0);
    return c;
}

}  // namespace

class CurveRegistry : public CurveTest {};

TEST_F(CurveRegistry, LatestRegistrationWinsWhileItExists) {
    test_restores = 0;
    text_file f;
    // Records 0 and 2 start with the kind's name, for restore_curve. Record 1 has none, because
    // dispatch_restore_cu is told the kind by its caller and goes straight to the fields.
    for (int i = 0; i < 3; ++i) {
        if (i != 1)
            write_id("straight");
        write_position(position(1.0, 2.0, 3.0));
        write_vector(vector(0.0, 0.0, 1.0));
        write_interval(unbounded_interval());
    }
    // The text itself is not needed here; the call ends the writing, so that the reads below start
    // at the first record.
    f.bytes();
    {
        // Has the same name and number as the real straight entry but sits at the head of the
        // list, so a search meets it first. Leaving the block destroys it and uncovers the real
        // entry.
        restore_cu_def shadow(1, "straight", restore_test_straight);
        EXPECT_EQ(restore_cu_list(), &shadow);
        std::unique_ptr<curve> c(restore_curve());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(test_restores, 1);
        EXPECT_EQ(static_cast<straight *>(c.get())->root_point.x(), 7.0);
        // By number too (the second record has no header).
        std::unique_ptr<curve> n(dispatch_restore_cu(1));
        EXPECT_EQ(test_restores, 2);
        EXPECT_EQ(static_cast<straight *>(n.get())->root_point.x(), 7.0);
    }
    // Unregistered again: the real kind reads the second record.
    std::unique_ptr<curve> c(restore_curve());
    ASSERT_NE(c, nullptr);
    // The count has stayed at 2, so the test reader took no part in this restore.
    EXPECT_EQ(test_restores, 2);
    EXPECT_EQ(static_cast<straight *>(c.get())->root_point.y(), 2.0);
}

TEST_F(CurveRegistry, NamesMatchExactlyAndUnknownKindsRaise) {
    int unimplemented = curve_error("UNIMPLEMENTED_CURVE");
    ASSERT_NE(unimplemented, 0);
    char const *bad[] = {"Straight", "straigh", "straight_", "", "compcurve"};
    for (char const *name : bad) {
        // Being volatile, the variable is really read again after the trap, even when an error
        // left the lambda partway. It must still be null then, as the assignment was never
        // reached.
        curve *volatile got = nullptr;
        EXPECT_EQ(trapped([&] { got = dispatch_restore_cu(name); }), unimplemented) << name;
        EXPECT_EQ(got, nullptr);
    }
    EXPECT_EQ(trapped([&] { dispatch_restore_cu(nullptr); }), unimplemented);
    EXPECT_EQ(trapped([&] { dispatch_restore_cu(9999); }), unimplemented);
    // The name null_curve and the number -1 stand for a null curve. They give null without
    // raising, unlike an unknown name or number.
    EXPECT_EQ(dispatch_restore_cu("null_curve"), nullptr);
    EXPECT_EQ(dispatch_restore_cu(-1), nullptr);
}

TEST_F(CurveRegistry, NullCurveSavesAndRestoresAsNull) {
    // The two versions lie on either side of 103, where the header changes from a number to a
    // name.
    for (int version : {300, 102}) {
        set_versions(version);
        text_file f;
        save_curve(nullptr);
        EXPECT_EQ(f.bytes(), version >= 103 ? "null_curve " : "-1 ");
        // Starts as a non-null value that is never dereferenced, so finding null afterwards proves
        // that restore_curve returned it.
        curve *volatile got = reinterpret_cast<curve *>(1);
        EXPECT_EQ(trapped([&] { got = restore_curve(); }), 0);
        EXPECT_EQ(got, nullptr);
    }
}

TEST_F(CurveRegistry, FailedRestoreLeavesNoCurve) {
    text_file f;
    // The record ends after the centre, so the reader runs out of data while it still needs the
    // normal, the major axis and the ratio. Which error that raises is left open.
    write_id("ellipse");
    write_position(position(0.0, 0.0, 0.0));
    f.bytes();
    curve *volatile got = nullptr;
    EXPECT_NE(trapped([&] { got = restore_curve(); }), 0);
    EXPECT_EQ(got, nullptr);
}
