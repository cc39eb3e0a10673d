// The law forms of the analytic kinds and their debug texts.

#include <gtest/gtest.h>

#include <string>

#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/curve/undefc.h"
#include "kernel/kernutil/law/law.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

// Checks two things the curve kinds produce: the law from law_form, compared with eval_position at
// the same parameters, and the text that debug writes to a stream. The expected debug text is
// assembled from what the member types print themselves, through text_of and real_text. The tests
// therefore fix the headings, the order of the fields, the prefixes and the line breaks, while
// number formatting is left to those types.
class CurveLaw : public CurveTest {};

TEST_F(CurveLaw, LawFormsEvaluateLikeTheCurves) {
    straight s(position(1.0, -2.0, 0.5), normalise(vector(1.0, 2.0, 2.0)), 3.0);
    ellipse e(position(1.0, 2.0, 3.0), normalise(vector(0.0, 1.0, 1.0)), vector(2.0, 0.0, 0.0), 0.25);
    degenerate_curve d(position(4.0, 5.0, 6.0));
    curve const *kinds[] = {&s, &e, &d};
    for (curve const *c : kinds) {
        // The caller receives the law with a single reference of its own, so each pass must end
        // with remove to give that reference back.
        law *l = c->law_form();
        ASSERT_NE(l, nullptr) << c->type_name();
        EXPECT_EQ(l->use_count(), 1) << c->type_name();
        for (double t : {-2.0, -0.3, 0.0, 1.1, 2.9}) {
            vector v = l->evaluateV(t);
            expect_near(position(v.x(), v.y(), v.z()), c->eval_position(t), 1e-12, c->type_name());
        }
        l->remove();
    }
    // A default undefc has no law form and answers null, so callers have to test the result before
    // they use it.
    undefc u;
    EXPECT_EQ(u.law_form(), nullptr);
}

namespace {

template <class V>
std::string text_of(V const &v) {
    return written([&](FILE *fp) { v.debug(fp); });
}
std::string real_text(double d) {
    return written([&](FILE *fp) { debug_real(d, fp); });
}

}  // namespace

TEST_F(CurveLaw, DebugTextsOfEveryKind) {
    char const *L = "--";
    std::string l = L;
    // Direction and scale are printed as one vector: y_axis times 2 appears as (0, 2, 0), and no
    // separate scale line follows.
    straight s(position(1.0, 2.0, 3.0), y_axis, 2.0);
    s.limit(interval(0.0, 1.5));
    // The prefix goes before every line except the heading, and no line break follows the range.
    EXPECT_EQ(written([&](FILE *fp) { s.debug(L, fp); }),
              "straight:\n" + l + text_of(s.root_point) + "\n" + l + text_of(vector(0.0, 2.0, 0.0)) + "\n" + l +
                  "range " + text_of(interval(0.0, 1.5)));

    ellipse e(position(1.0, 0.0, 0.0), z_axis, vector(2.0, 0.0, 0.0), 0.5);
    // The ellipse was never limited, yet the range line is still printed, with the text of an
    // unbounded interval.
    EXPECT_EQ(written([&](FILE *fp) { e.debug(L, fp); }),
              "ellipse:\n" + l + text_of(e.centre) + "\n" + l + text_of(e.normal) + "\n" + l + text_of(e.major_axis) +
                  "\n" + l + real_text(0.5) + "\n" + l + "range " + text_of(unbounded_interval()));

    degenerate_curve d(position(4.0, 5.0, 6.0));
    EXPECT_EQ(written([&](FILE *fp) { d.debug(L, fp); }),
              "degenerate_curve:\n" + l + text_of(d.point) + "\n" + l + "range " + text_of(unbounded_interval()));

    undefc u(position(0.0, 0.0, 0.0), x_axis, vector(0.0, 0.5, 0.0), position(1.0, 1.0, 0.0), y_axis,
             vector(-0.5, 0.0, 0.0));
    EXPECT_EQ(written([&](FILE *fp) { u.debug(L, fp); }),
              "undefc:\n" + l + text_of(u.start_point) + "\n" + l + text_of(u.start_dir) + "\n" + l +
                  text_of(u.start_curv) + "\n" + l + text_of(u.end_point) + "\n" + l + text_of(u.end_dir) + "\n" + l +
                  text_of(u.end_curv) + "\n" + l + "range " + text_of(unbounded_interval()));

    // The ranges print as the interval type prints them.
    EXPECT_EQ(text_of(interval(0.0, 1.5)), "0 : 1.5");
    // Nothing for an absent stream.
    e.debug(L, nullptr);
}
