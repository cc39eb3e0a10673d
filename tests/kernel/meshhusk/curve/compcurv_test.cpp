/*
 * Checks the composite curve kind by running each feature on one small path of three straight
 * pieces whose answers can be worked out by hand. c3 builds that path, and the tests wrap it in a
 * compcurv to evaluate, reverse, split, save, read back and print it. Results are compared by
 * distance for geometry and by whitespace-separated words for saved text. Calls that are meant to
 * fail run inside a trap that yields the error number, so the test can go on to look at what was
 * written.
 */
#include "kernel/meshhusk/curve/compcurv.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/meshhusk/mesh/mesh_test_support.h"
#include "tests/support/test_helpers.h"
#include "tests/support/trapped_modeller_test.h"

namespace {

class CompositeCurveKind : public TrappedModellerTest {};

// The direction has unit length and the scale is 1, so the parameter is the distance from root.
// The root need not lie within the limits: root (2, -5, 0) along y with limits 5 to 6 gives the
// piece from (2, 0, 0) to (2, 1, 0).
straight *line(position const &root, unit_vector const &dir, double lo, double hi) {
    straight *s = new straight(root, dir, 1.0);
    s->limit(interval(lo, hi));
    return s;
}

// The path runs (0,0), (2,0), (2,1), (1,1) with pieces of length 2, 1 and 1, so the whole has the
// range 0 to 4 and the joins lie at 2 and 3. The middle piece has its own range 5 to 6 on purpose:
// composite parameter 2.5 has to be carried over to 5.5 there to give (2, 0.5, 0).
com_cur *c3() {
    curve *curves[3] = {line(position(0, 0, 0), unit_vector(1, 0, 0), 0, 2),
                        line(position(2, -5, 0), unit_vector(0, 1, 0), 5, 6),
                        line(position(2, 1, 0), unit_vector(-1, 0, 0), 0, 1)};
    // These must agree with the ends of the pieces above, in order; n pieces need n + 1 points.
    position points[4] = {position(0, 0, 0), position(2, 0, 0), position(2, 1, 0), position(1, 1, 0)};
    return new com_cur(3, curves, points, 0);
}

void expect_near(vector const &a, vector const &b, char const *what) {
    EXPECT_LT((a - b).len(), 1e-9) << what << ": (" << a.x() << ", " << a.y() << ", " << a.z() << ")";
}

void expect_near(position const &a, position const &b, char const *what) {
    EXPECT_LT((a - b).len(), 1e-9) << what << ": (" << a.x() << ", " << a.y() << ", " << a.z() << ")";
}

// Splitting at white space lets a comparison ignore spacing and line breaks. Text of blanks alone
// gives an empty list, which is how the tests check that nothing was written.
std::vector<std::string> tokens(std::string const &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

int cant_write() { return obri_test::error_number("kernel/meshhusk/surface", "CANT_WRITE_MESH"); }

TEST_F(CompositeCurveKind, SidesReversalSplitAndNames) {
    logging_off_scope quiet;
    compcurv c(c3());
    EXPECT_EQ(c.type(), 40);
    EXPECT_STREQ(c.type_name(), "com_cur-compcurv");
    // Side 0 just below the high end extends from it (every derivative level answered, the
    // higher ones zero); side 1 evaluates the curve (two levels).
    struct row {
        evaluate_curve_side side;
        int levels;
    } const rows[] = {{evaluate_curve_above, 3}, {evaluate_curve_below, 2}};
    for (row const &r : rows) {
        position p;
        vector d1, d2, d3;
        vector *derivs[3] = {&d1, &d2, &d3};
        EXPECT_EQ(c.evaluate(4 - resnor / 2, p, derivs, 3, r.side), r.levels) << evaluate_curve_side_name(r.side);
        expect_near(p, position(1, 1, 0), "end");
        expect_near(d1, vector(-1, 0, 0), "tangent");
    }
    // Beyond the ends along the end tangents.
    expect_near(c.eval_position(2.5), position(2, 0.5, 0), "inside");
    // The end tangent is (-1, 0, 0), so 5.0, one past the end at 4, gives (1,1) moved to (0,1).
    // The start tangent is (1, 0, 0), so -2.0 gives (-2, 0).
    position p;
    vector d1;
    c.eval(5.0, p, d1);
    expect_near(p, position(0, 1, 0), "extended past the end");
    c.eval(-2.0, p, d1);
    expect_near(p, position(-2, 0, 0), "extended before the start");

    // Reversal maps parameter t to -t, so the range 0 to 4 becomes -4 to 0. At -1 the point is the
    // one c has at 1, (1, 0, 0), and the derivative (1, 0, 0) changes sign.
    compcurv r = -c;
    EXPECT_TRUE(r.reversed());
    EXPECT_DOUBLE_EQ(r.param_range().start_pt(), -4);
    EXPECT_DOUBLE_EQ(r.param_range().end_pt(), 0);
    r.eval(-1.0, p, d1);
    expect_near(p, position(1, 0, 0), "reversed at -1");
    expect_near(d1, vector(-1, 0, 0), "negated derivative");
    // The point lies 3 above the curve; its foot (2, 0.5, 0) has parameter 2.5 on c and so -2.5
    // here.
    EXPECT_NEAR(r.param(position(2, 0.5, 3)), -2.5, 1e-9);
    EXPECT_NEAR(r.length(-4, 0), 4, 1e-12);
    // The split returns the part before -1 as a new curve, owned by the caller, and cuts r itself
    // down to the part after it.
    std::unique_ptr<curve> before(r.split(-1.0));
    ASSERT_NE(before, nullptr);
    EXPECT_NEAR(before->param_range().start_pt(), -4, 1e-12);
    EXPECT_NEAR(before->param_range().end_pt(), -1, 1e-12);
    EXPECT_NEAR(r.param_range().start_pt(), -1, 1e-12);
    EXPECT_NEAR(r.param_range().end_pt(), 0, 1e-12);
    expect_near(before->eval_position(-2.5), position(2, 0.5, 0), "the piece before");
    // A subset within resnor of the whole is a copy.
    std::unique_ptr<curve> whole(compcurv(c3()).subset(interval(-resnor / 2, 4 + resnor / 2)));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->type(), 40);
    EXPECT_NEAR(whole->param_range().end_pt(), 4, 1e-12);
}

TEST_F(CompositeCurveKind, SavedFormAndReader) {
    logging_off_scope quiet;
    compcurv c(c3());
    std::string const text = mesh_test::text_of([&] {
        ENTITY_LIST list;
        c.save(list);
    });
    // In each p1-node the last four numbers are the position and the composite parameter, so the
    // nodes carry 0, 2, 3 and 4, the running sums of the piece lengths.
    EXPECT_EQ(tokens(text), tokens("forward 3 0 open p1-node $-1 $0 0 0 0 0 1d-elem $-1 s p1-node $-1 $1 2 0 0 2 "
                                   "1d-elem $-1 s p1-node $-1 $2 2 1 0 3 1d-elem $-1 s p1-node $-1 $2 1 1 0 4 I I"))
        << text;
    std::unique_ptr<curve> back;
    mesh_test::reading(text, [&] {
        // The reader depends on this global, so it is set to 300 for the call and then put back
        // for whatever reads next.
        int const old = restore_version_number;
        restore_version_number = 300;
        back.reset(restore_compcurv());
        restore_version_number = old;
    });
    ASSERT_NE(back, nullptr);
    expect_near(back->eval_position(2.5), position(2, 0.5, 0), "read back");

    // Old versions and saves without the entity list refuse and write nothing.
    int got = 0;
    // The trap sits inside the writer, so control returns here after the error, the version goes
    // back to 300 and the text written so far can still be examined.
    std::string const written = mesh_test::text_of([&] {
        save_version_number = 199;
        got = obri_test::trapped([&] {
            ENTITY_LIST list;
            c.save(list);
        });
        save_version_number = 300;
    });
    EXPECT_EQ(got, cant_write());
    EXPECT_TRUE(tokens(written).empty()) << written;
    int plain = 0;
    std::string const plain_written = mesh_test::text_of([&] { plain = obri_test::trapped([&] { c.save(); }); });
    EXPECT_EQ(plain, cant_write());
    EXPECT_TRUE(tokens(plain_written).empty()) << plain_written;
    EXPECT_STREQ(find_err_mess(cant_write()), "cannot save out mesh class in old version format");
}

TEST_F(CompositeCurveKind, DebugOutput) {
    logging_off_scope quiet;
    struct row {
        char const *name;
        bool defined, reversed;
        char const *head;
    } const rows[] = {{"undefined", false, false, "mesh curve NULL curve\n>range "},
                      {"forward", true, false, "mesh curve:\n>mesh curve\n"},
                      {"reversed", true, true, "mesh curve reversed from:\n>mesh curve\n"}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.name);
        compcurv c(r.defined ? c3() : nullptr);
        if (r.reversed)
            c.negate();
        entity_test::captured_file out;
        c.debug(">", out.fp());
        std::string const text = out.text();
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the text begins with the head.
        EXPECT_EQ(text.rfind(r.head, 0), 0u) << text;
        EXPECT_NE(text.find("\n>range "), std::string::npos) << text;
    }
}

TEST_F(CompositeCurveKind, Registrations) {
    bool found = false;
    for (restore_cu_def *d = restore_cu_list(); d; d = d->next)
        found = found || (d->type_number == 40 && std::string(d->name) == "compcurv");
    EXPECT_TRUE(found);
    ASSERT_NE(find_option("brief_comp"), nullptr);
    EXPECT_EQ(find_option("brief_comp"), &brief_comp_debug_option);
    // The option is found by the part of its name before the #. As brief_c is also the beginning
    // of brief_comp, the lookup has to tell the two apart.
    ASSERT_NE(find_option("brief_c"), nullptr);
    EXPECT_STREQ(find_option("brief_c")->name(), "brief_c#urve_debug");
}

}  // namespace
