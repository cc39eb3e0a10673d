// The records that intersections answer: how their constructors fill what callers do not
// give, who owns what, their printed forms and the utilities on lists of curve-curve records.

#include <gtest/gtest.h>
#include <math.h>

#include <ctype.h>
#include <string>
#include <vector>

#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

using namespace curve_test;

namespace {

// Looks the number up by module path and identifier, so that the tests do not depend on where the
// registry places the module's codes.
int intsfsf_error(char const *ident) { return error_number("kernel/kernint/intsfsf", ident); }

// User data that counts its destructions.
int user_data_deleted = 0;
// The tests hang these objects on terms and records and never delete them directly, so a rise of
// the counter shows that the owner did. One counter serves all three kinds.
struct counted_term_data : surf_surf_term_data {
    ~counted_term_data() override { ++user_data_deleted; }
};
struct counted_cci_data : curve_curve_userdata {
    ~counted_cci_data() override { ++user_data_deleted; }
};
struct counted_csi_data : curve_surf_userdata {
    ~counted_csi_data() override { ++user_data_deleted; }
};

// Addresses printed by debug_pointer, masked.
// A parenthesised integer or "NULL" becomes "(PTR)".
std::string masked(std::string const &s) {
    // For example "0, 1, 0 (4096), (1, 2)" becomes "0, 1, 0 (PTR), (1, 2)": the pair of parameters
    // survives because a comma, not a closing parenthesis, follows its first digits.
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '(') {
            size_t j = i + 1;
            if (j < s.size() && s[j] == '-')
                ++j;
            // Remembers where the digits begin, after an optional minus sign, so that "()" and
            // "(-)" do not count as numbers.
            size_t digits = j;
            while (j < s.size() && isdigit((unsigned char)s[j]))
                ++j;
            bool number = j > digits;
            if (!number && s.compare(i + 1, 4, "NULL") == 0) {
                // The parenthesis is at i and the four letters at i + 1 to i + 4, so i + 5 is
                // where the closing parenthesis has to be.
                j = i + 5;
                number = true;
            }
            if (number && j < s.size() && s[j] == ')') {
                out += "(PTR)";
                // Resumes after the closing parenthesis; the continue keeps the plain copy below
                // from adding a character of the masked part.
                i = j + 1;
                continue;
            }
        }
        // Anything that did not match is copied one character at a time, including an opening
        // parenthesis whose content is no address.
        out += s[i++];
    }
    return out;
}

// On the unit circles of these tests, whose major axis is the x axis, the angle a is also the
// curve parameter, so expected parameters can be read from the argument.
position on_circle(double a) { return position(cos(a), sin(a), 0.0); }

class IntRecords : public CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        // The counter is global and keeps its value from one test to the next, so each test has to
        // start it from zero.
        user_data_deleted = 0;
    }
};

}  // namespace

TEST_F(IntRecords, ErrorModuleHoldsItsIdentifiersInOrder) {
    // The order of the rows matters: row i must have the code of the first message plus i. A new
    // identifier has to go into the same place here and in the module.
    struct { char const *id, *text; } const rows[] = {
        {"BAD_ORDER", "start and end points reversed on curve"},
        {"BAD_TAN_DIR", "cannot find two limiting directions at a tangency"},
        {"CROSS_NOT_TAN", "crossing point found when tangency expected"},
        {"INCONS_INT_PTS", "inconsistent numbers of silhouette ints"},
        {"NO_GEN_INT", "no generator/cone intersection when expected"},
        {"NO_INT_POINT", "cannot find intermediate intersection point"},
        {"NO_SHOULDER", "cannot find shoulder point for conic"},
        {"PARTIAL_COINCIDENCE", "partial coincidence not implemented yet"},
        {"TOO_MANY_INTS", "two intersections when one or none expected"},
        {"MISSING_NEIGHBOR_ELEMENT", "can't find adjacent element when intersection segment on element edge"},
        {"MESH_HUSK_NOT_LINKED", "all mesh intersectors are provided in the optional mesh husk"},
        {"SEGMENT_REVISITED", "compcurv intersection segment processed twice"},
    };
    // Stops the test on a different count, since the loop below pairs exactly twelve rows with
    // consecutive codes.
    ASSERT_EQ(kernel_intsfsf_errmod.count(), 12);
    int first = kernel_intsfsf_errmod.message_code(0);
    for (int i = 0; i < 12; ++i) {
        int n = intsfsf_error(rows[i].id);
        EXPECT_EQ(n, first + i) << rows[i].id;
        EXPECT_STREQ(error_registry().find_err_mess(n), rows[i].text) << rows[i].id;
        EXPECT_STREQ(error_registry().find_err_module(n), "kernel/kernint/intsfsf");
    }
}

TEST_F(IntRecords, CurveRecordParameters) {
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    enum which { LINE, CIRCLE, NONE };
    // same_term takes precedence over has_end and makes both ends one object. Where has_start or
    // has_end is false, the position in that column is only a filler and is not used.
    struct row {
        char const *name;
        which cur;
        bool has_start, has_end, same_term;
        position start, end;
        double want_start, want_end;
    } const rows[] = {
        {"line from start to end", LINE, true, true, false, position(1, 0, 0), position(3, 0, 0), 1.0, 3.0},
        {"line, no end", LINE, true, false, false, position(2, 0, 0), position(0, 0, 0), 2.0, 0.0},
        {"line, no start", LINE, false, true, false, position(0, 0, 0), position(4, 0, 0), 0.0, 4.0},
        {"same term at both ends", CIRCLE, true, true, true, on_circle(1.0), on_circle(1.0), 1.0, 1.0 + 2 * PI},
        {"closed, ends within resabs", CIRCLE, true, true, false, on_circle(1.0), on_circle(1.0 + 1e-7), 1.0,
         1.0 + 2 * PI},
        {"periodic, end below start", CIRCLE, true, true, false, on_circle(2.5), on_circle(-2.5), 2.5,
         -2.5 + 2 * PI},
        {"no curve, an end", NONE, true, true, false, position(5, 5, 5), position(6, 6, 6), 0.0, 1.0},
        {"no curve, no end", NONE, true, false, false, position(5, 5, 5), position(0, 0, 0), 0.0, 0.0},
    };
    for (row const &r : rows) {
        // Each row needs its own curve on the heap, because the record takes it over and deletes
        // it with itself.
        curve *c = r.cur == LINE ? (curve *)new straight(line) : r.cur == CIRCLE ? (curve *)new ellipse(circle) : nullptr;
        surf_surf_term *s = r.has_start ? new surf_surf_term(r.start) : nullptr;
        // With same_term the record holds one term through both pointers, which is why two uses
        // are expected of it below.
        surf_surf_term *e = r.same_term ? s : r.has_end ? new surf_surf_term(r.end) : nullptr;
        surf_surf_int *rec = new surf_surf_int(c, nullptr, s, e);
        EXPECT_NEAR(rec->start_param, r.want_start, 1e-9) << r.name;
        // Looser than the start check, because one row has its end point 1e-7 radians away from
        // the start while a full turn is wanted.
        EXPECT_NEAR(rec->end_param, r.want_end, 1e-6) << r.name;
        EXPECT_EQ(rec->int_curve, c) << r.name;
        EXPECT_EQ(rec->int_kind, int_normal) << r.name;
        // A record with a curve starts with these containments: inside to the left and outside to
        // the right of the first surface, and the reverse for the second.
        EXPECT_EQ(rec->left_containment[0], surf_inside) << r.name;
        EXPECT_EQ(rec->right_containment[0], surf_outside) << r.name;
        EXPECT_EQ(rec->left_containment[1], surf_outside) << r.name;
        EXPECT_EQ(rec->right_containment[1], surf_inside) << r.name;
        EXPECT_EQ(rec->split_params, nullptr);
        EXPECT_EQ(rec->split_count, 0);
        EXPECT_EQ(rec->pcurve1, nullptr);
        EXPECT_EQ(rec->aux_surface, nullptr);
        if (s) {
            EXPECT_EQ(s->use_count, r.same_term ? 2 : 1) << r.name;
        }
        // A shared term was already checked through s, where its count is 2, so it must not be
        // tested here against 1.
        if (e && !r.same_term) {
            EXPECT_EQ(e->use_count, 1) << r.name;
        }
        delete rec;  // drops the terms' uses, which deletes them (the sanitizers see any leak)
    }
}

TEST_F(IntRecords, ReversedEndsOnAnOpenCurveRaiseBeforeTakingUses) {
    straight *line = new straight(position(0, 0, 0), unit_vector(1, 0, 0));
    surf_surf_term *s = new surf_surf_term(position(3, 0, 0));
    surf_surf_term *e = new surf_surf_term(position(1, 0, 0));
    // Without this use the count could not show whether the failed constructor had added and kept
    // one of its own.
    s->add();  // the caller's own use
    // Being volatile, the variable is read again after the trapped error, so the null check below
    // sees what is really stored.
    surf_surf_int *volatile rec = nullptr;
    // The start lies at parameter 3 and the end at 1. The line is not periodic, so no added turn
    // can bring the end above the start and the constructor raises.
    int err = trapped([&] { rec = new surf_surf_int(line, nullptr, s, e); });
    EXPECT_EQ(err, intsfsf_error("BAD_ORDER"));
    EXPECT_STREQ(error_registry().find_err_mess(err), "start and end points reversed on curve");
    EXPECT_EQ(rec, nullptr);
    // Counts of 1 and 0 are those from before the call: the order is checked before any use is
    // taken.
    EXPECT_EQ(s->use_count, 1);
    EXPECT_EQ(e->use_count, 0);
    // The two terms are released differently: s goes when its last use is removed, while e never
    // had a use and is deleted directly.
    s->remove();
    delete e;
    delete line;  // the curve stays the caller's when the record is not made
}

TEST_F(IntRecords, IsolatedPointOwnsOneTermUsedTwice) {
    // This constructor makes the term itself and stores it as both start and end, hence one object
    // with two uses. The parameters are the fixed range 0 to 1, as there is no curve to take them
    // from.
    surf_surf_int *rec = new surf_surf_int(position(1, 2, 3), nullptr);
    EXPECT_EQ(rec->int_curve, nullptr);
    EXPECT_EQ(rec->start_param, 0.0);
    EXPECT_EQ(rec->end_param, 1.0);
    ASSERT_NE(rec->start_term, nullptr);
    EXPECT_EQ(rec->start_term, rec->end_term);
    EXPECT_EQ(rec->start_term->use_count, 2);
    EXPECT_FALSE(rec->start_term->params_known);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rec->left_containment[i], surf_unknown);
        EXPECT_EQ(rec->right_containment[i], surf_unknown);
    }
    // The data must go exactly once although the record drops two uses of the term: only the last
    // use deletes the term, and the term deletes its data.
    rec->start_term->user_data = new counted_term_data;
    delete rec;
    EXPECT_EQ(user_data_deleted, 1);
}

TEST_F(IntRecords, TermsAndTheirCopies) {
    // Giving a null for one or both parameter pairs yields (0, 0) and still sets params_known.
    // Only the constructor that takes the position alone leaves the flag false, so a zero pair by
    // itself does not tell whether parameters were set.
    par_pos a(1, 2), b(3, 4);
    struct row {
        par_pos const *p1, *p2;
        par_pos want1, want2;
    } const rows[] = {
        {nullptr, nullptr, par_pos(0, 0), par_pos(0, 0)},
        {&a, nullptr, a, par_pos(0, 0)},
        {nullptr, &b, par_pos(0, 0), b},
        {&a, &b, a, b},
    };
    for (row const &r : rows) {
        surf_surf_term t(position(1, 1, 1), r.p1, r.p2);
        EXPECT_TRUE(t.params_known);
        // A new term has no uses. It may therefore live on the stack here, as long as no record is
        // given it.
        EXPECT_EQ(t.use_count, 0);
        EXPECT_EQ(t.uv1.u, r.want1.u);
        EXPECT_EQ(t.uv1.v, r.want1.v);
        EXPECT_EQ(t.uv2.u, r.want2.u);
        EXPECT_EQ(t.uv2.v, r.want2.v);
    }
    surf_surf_term plain(position(1, 1, 1));
    EXPECT_FALSE(plain.params_known);

    // A copy carries no user data, so each object has one owner.
    surf_surf_term *t = new surf_surf_term(position(1, 2, 3), &a, &b);
    t->user_data = new counted_term_data;
    surf_surf_term *c = new surf_surf_term(*t);
    EXPECT_EQ(c->user_data, nullptr);
    EXPECT_EQ(c->uv2.v, 4.0);
    EXPECT_TRUE(c->params_known);
    // The copy goes first: had it shared the data, the counter would already be 1 here and the
    // original would be left with a dangling pointer.
    delete c;
    EXPECT_EQ(user_data_deleted, 0);
    delete t;
    EXPECT_EQ(user_data_deleted, 1);
}

TEST_F(IntRecords, CurveSurfaceRecordsComeFromTheirFreeList) {
    struct row {
        // When high is passed as unknown the constructor derives it from low: inside and outside
        // swap, while tangent, coincident and unknown repeat. A high relation that is given stays,
        // as in the last row.
        curve_surf_rel low, high, want_high;
    } const rows[] = {
        {cur_surf_inside, cur_surf_unknown, cur_surf_outside},
        {cur_surf_outside, cur_surf_unknown, cur_surf_inside},
        {cur_surf_in_tangent, cur_surf_unknown, cur_surf_in_tangent},
        {cur_surf_coincident, cur_surf_unknown, cur_surf_coincident},
        {cur_surf_unknown, cur_surf_unknown, cur_surf_unknown},
        {cur_surf_inside, cur_surf_inside, cur_surf_inside},
    };
    // Records made elsewhere may still be live, so the test compares with this starting value
    // instead of with zero.
    int before = check_free_lists();
    for (row const &r : rows) {
        curve_surf_int *c = new curve_surf_int(nullptr, position(1, 0, 0), 2.5, r.low, r.high);
        // One live record raises the count by one, and its delete below brings the count back.
        EXPECT_EQ(check_free_lists(), before + 1);
        EXPECT_EQ(c->high_rel, r.want_high);
        EXPECT_EQ(c->low_rel, r.low);
        EXPECT_EQ(c->param, 2.5);
        // A new record has an empty parameter range: low_param and high_param both start at param
        // and differ only once someone widens them.
        EXPECT_EQ(c->low_param, 2.5);
        EXPECT_EQ(c->high_param, 2.5);
        EXPECT_FALSE(c->fuzzy);
        delete c;
        EXPECT_EQ(check_free_lists(), before);
    }
    bool found = false;
    // The lists are chained and carry names, so the one for these records is searched by name. Its
    // place in the chain depends on which lists were made before.
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (strcmp(d->name, "curve_surf_int") == 0)
            found = true;
    EXPECT_TRUE(found);

    curve_surf_int *c = new curve_surf_int(nullptr, position(1, 0, 0), 2.5, cur_surf_inside);
    c->user_data = new counted_csi_data;
    // Linking the record to itself gives next a value that the copy must not take over. It also
    // means that deleting the record must not follow the chain.
    c->next = c;
    curve_surf_int *d = new curve_surf_int(*c);
    EXPECT_EQ(d->next, nullptr);
    EXPECT_EQ(d->user_data, nullptr);
    delete d;
    delete c;
    // Two records were deleted but only the original held data.
    EXPECT_EQ(user_data_deleted, 1);
}

TEST_F(IntRecords, BoundsFromACurve) {
    straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    // The limits supply the bounds where no point is given, so the row without points expects -1
    // and 5.
    line.limit(interval(-1.0, 5.0));
    ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1.0);
    // A null point gives the end of the curve's own range and the kind bound_none; a point without
    // an on/off flag gives bound_unknown. On the circle the end is lifted above the start: -2
    // becomes 6.2832 - 2 = 4.2832, and the same point at both ends gives a full turn. With no end
    // the circle stops at PI, the top of its range.
    struct row {
        char const *name;
        curve const *cur;
        bool has_start, has_end;
        position s, e;
        double want_s, want_e;
        int kind_s, kind_e;
    } const rows[] = {
        {"line, both", &line, true, true, position(1, 0, 0), position(3, 0, 0), 1.0, 3.0, bound_unknown, bound_unknown},
        {"line, none", &line, false, false, position(), position(), -1.0, 5.0, bound_none, bound_none},
        {"periodic, end before start", &circle, true, true, on_circle(2.0), on_circle(-2.0), 2.0, 2 * PI - 2.0,
         bound_unknown, bound_unknown},
        {"periodic, same point", &circle, true, true, on_circle(1.0), on_circle(1.0), 1.0, 1.0 + 2 * PI,
         bound_unknown, bound_unknown},
        {"periodic, no end", &circle, true, false, on_circle(1.0), position(), 1.0, PI, bound_unknown, bound_none},
    };
    for (row const &r : rows) {
        curve_bounds b(*r.cur, r.has_start ? &r.s : nullptr, r.has_end ? &r.e : nullptr);
        EXPECT_NEAR(b.start_param, r.want_s, 1e-9) << r.name;
        EXPECT_NEAR(b.end_param, r.want_e, 1e-9) << r.name;
        EXPECT_EQ(b.start_kind, r.kind_s) << r.name;
        EXPECT_EQ(b.end_kind, r.kind_e) << r.name;
        // The start point must lie on the curve at the start parameter even when no point was
        // passed: for the line without bounds it is the point at -1.
        position ps = r.cur->eval_position(r.want_s);
        EXPECT_LT((b.start_point - ps).len(), 1e-9) << r.name;
    }
    position o(0, 0, 0), q(1, 1, 1);
    // The leading integers are flags for the two ends: 1 gives bound_on and 0 gives bound_off. The
    // constructor without flags, used next, can only answer unknown, or none for a null point.
    curve_bounds on(1, &o, 0.0, 0, &q, 2.0);
    EXPECT_EQ(on.start_kind, bound_on);
    EXPECT_EQ(on.end_kind, bound_off);
    curve_bounds un(nullptr, 0.0, &q, 2.0);
    EXPECT_EQ(un.start_kind, bound_none);
    EXPECT_EQ(un.end_kind, bound_unknown);
}

TEST_F(IntRecords, DebugTexts) {
    curve_curve_int cci(nullptr, position(1, 2, 3), 0.5, 0.25);
    EXPECT_EQ(written([&](FILE *fp) { cci.debug(fp); }), "1, 2, 3 (0.5, 0.25), unknown:unknown");
    curve_curve_int *head = &cci;
    // A list of one record prints under its own heading, and the leader passed here does not show
    // in the text.
    EXPECT_EQ(written([&](FILE *fp) { zk_debug_cci(head, fp, "leader"); }),
              " cci record:  1, 2, 3 (0.5, 0.25), unknown:unknown\n");

    curve_surf_int *csi = new curve_surf_int(nullptr, position(1, 0, 0), 2.5, cur_surf_inside);
    EXPECT_EQ(written([&](FILE *fp) { csi->debug(fp); }), "1, 0, 0 (2.5), inside:outside, (0, 0)");
    // The flag changes what is printed in the parentheses: the single parameter 2.5 gives way to
    // the range 2:3 taken from low_param and high_param.
    csi->fuzzy = 1;
    csi->low_param = 2.0;
    csi->high_param = 3.0;
    EXPECT_EQ(written([&](FILE *fp) { csi->debug(fp); }), "1, 0, 0 (2:3), inside:outside, (0, 0)");
    delete csi;

    position origin(0, 0, 0), far(1, 2, 3);
    // A null point means that end has no bound, and its flag and parameter are then left out of
    // the text.
    curve_bounds start_only(1, &origin, 0.0, 0, nullptr, 0.0);
    EXPECT_EQ(written([&](FILE *fp) { start_only.debug(fp); }), "0, 0, 0 (0, on), no end bound\n");
    curve_bounds end_only(nullptr, 0.0, &far, 4.0);
    EXPECT_EQ(written([&](FILE *fp) { end_only.debug(fp); }), "no start bound, 1, 2, 3 (4, unknown)\n");
    EXPECT_EQ(written([&](FILE *fp) { debug_curve_bounds(nullptr, fp); }), "NULL");

    par_pos a(1, 2), b(3, 4);
    surf_surf_term t(position(0, 1, 0), &a, &b);
    // The text contains an address that differs between runs, so it is masked before the
    // comparison. The two parameter pairs stay readable.
    EXPECT_EQ(masked(written([&](FILE *fp) { t.debug(fp); })), "0, 1, 0 (PTR), (1, 2), (3, 4)");
    surf_surf_term u(position(0, 1, 0));
    EXPECT_EQ(masked(written([&](FILE *fp) { u.debug(fp); })), "0, 1, 0 (PTR), parameters unset");
}

TEST_F(IntRecords, CurveRecordPrintsItsEightParts) {
    straight *line = new straight(position(0, 0, 0), unit_vector(1, 0, 0));
    par_pos a(1, 2), b(3, 4);
    surf_surf_term *s = new surf_surf_term(position(1, 0, 0), &a, &b);
    surf_surf_term *e = new surf_surf_term(position(2, 0, 0));
    // The line's parameter is the distance from the origin, so the terms at x = 1 and x = 2 give
    // the start and end parameters wanted below. Only the first term has surface parameters, which
    // tries both printed forms of a term.
    surf_surf_int *rec = new surf_surf_int(line, nullptr, s, e);
    rec->split_count = 2;
    // The array, the surface and both pcurves are handed to the record, which frees them when it
    // is deleted. They must therefore come from new, and the plane on the stack is copied.
    rec->split_params = new double[2]{1.25, 1.5};
    plane pl(position(0, 0, 0), unit_vector(0, 0, 1));
    rec->aux_surface = new plane(pl);
    rec->aux_left_sides[0] = surf_inside;
    rec->aux_left_sides[1] = surf_keep;
    straight l2(position(0, 0, 0), unit_vector(1, 0, 0));
    rec->pcurve1 = new pcurve(l2, pl, 1e-6);
    rec->pcurve2 = new pcurve(l2, pl, 1e-6);
    // The wanted text is put together from what the parts print by themselves, with the same
    // leader, so this test fixes the layout of the record and not the formats of its parts. It
    // must be collected before the record is deleted.
    std::string cur = written([&](FILE *fp) { line->debug("\t\t", fp); });
    std::string aux = written([&](FILE *fp) { pl.debug("\t\t", fp); });
    std::string pc = written([&](FILE *fp) { rec->pcurve1->debug("\t\t", fp); });
    std::string ts = written([&](FILE *fp) { s->debug(fp); });
    std::string te = written([&](FILE *fp) { e->debug(fp); });
    std::string want = "\t" + cur + "\n" + "\tnormal\n" + "\tsplits at 1.25 1.5\n" + "\tstart " + ts +
                       "\n\tstart param 1\n" + "\tend " + te + "\n\tend param 2\n" +
                       "\tcontainments inside-outside and outside-inside\n" + "\tauxiliary surface\n\t\t" + aux +
                       "\n\t\tleft sides inside, keep\n" + "\tpcurve 1: " + pc + "\n" + "\tpcurve 2: " + pc + "\n";
    // Masking both sides makes the comparison depend on where an address appears, not on its
    // value.
    EXPECT_EQ(masked(written([&](FILE *fp) { rec->debug(fp); })), masked(want));
    delete rec;

    surf_surf_int *pt = new surf_surf_int(position(1, 2, 3), nullptr);
    pt->int_kind = int_antitangent;
    std::string tp = written([&](FILE *fp) { pt->start_term->debug(fp); });
    // Splits, auxiliary surface and pcurves are absent here and get no lines, while a missing
    // curve is still named. No mask is needed, since both texts print the same term object, once
    // as start and once as end.
    EXPECT_EQ(written([&](FILE *fp) { pt->debug(fp); }),
              "\tNULL curve\n\tantitangent\n\tstart " + tp + "\n\tstart param 0\n\tend " + tp +
                  "\n\tend param 1\n\tcontainments unknown-unknown and unknown-unknown\n");
    delete pt;
}

namespace {

// Builds from the last pair to the first, because each new record goes in front; the head then
// holds params[0]. The x of the point keeps the index of the pair, which lets a test find a
// record's origin after sorting.
curve_curve_int *make_list(std::vector<std::pair<double, double>> const &params) {
    curve_curve_int *head = nullptr;
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
    // without wrapping, and an empty vector gives a null list.
    for (size_t i = params.size(); i-- > 0;)
        head = new curve_curve_int(head, position((double)i, 0, 0), params[i].first, params[i].second);
    return head;
}

// Walks the list without changing it, so it can be called before and after an operation to compare
// the order.
std::vector<double> keys(curve_curve_int *head, int second) {
    std::vector<double> out;
    for (curve_curve_int *c = head; c; c = c->next)
        out.push_back(second ? c->param2 : c->param1);
    return out;
}

}  // namespace

TEST_F(IntRecords, SortByEitherParameterEitherWay) {
    // The two parameters put the records in different orders, so sorting by the other one would
    // show. The keys 1 and 1.5 differ by less than 1, which a comparison cut to an integer would
    // miss.
    std::vector<std::pair<double, double>> const data = {{3, 10}, {1, 30}, {4, 20}, {1.5, 50}, {9, 40}, {2, 0}};
    struct row {
        int descending, by_second;
        std::vector<double> want;
    } const rows[] = {
        {0, 0, {1, 1.5, 2, 3, 4, 9}},
        {1, 0, {9, 4, 3, 2, 1.5, 1}},
        {0, 1, {0, 10, 20, 30, 40, 50}},
        {1, 1, {50, 40, 30, 20, 10, 0}},
    };
    for (row const &r : rows) {
        curve_curve_int *head = make_list(data);
        zk_sort_cci(head, r.descending, r.by_second);
        // Comparing the whole vector also shows a lost or doubled record. The two flags in the
        // message tell which row failed.
        EXPECT_EQ(keys(head, r.by_second), r.want) << r.descending << r.by_second;
        // The records travel whole: each keeps its pair.
        for (curve_curve_int *c = head; c; c = c->next)
            EXPECT_EQ(data[(size_t)c->point.x()].second, c->param2);
        zk_delete_cci(head);
        EXPECT_EQ(head, nullptr);
    }
    curve_curve_int *one = make_list({{5, 6}});
    curve_curve_int *was = one;
    // A single record must stay the head with a null next, and the null list below must stay null.
    zk_sort_cci(one, 1, 1);
    EXPECT_EQ(one, was);
    EXPECT_EQ(one->next, nullptr);
    zk_delete_cci(one);
    curve_curve_int *none = nullptr;
    zk_sort_cci(none, 0, 0);
    EXPECT_EQ(none, nullptr);
}

TEST_F(IntRecords, SortOfManyEqualKeysStaysShallow) {
    // The list is made in place, without recursion, so that only the sort's depth is tried.
    int const n = 100000;
    curve_curve_int *head = nullptr;
    for (int i = 0; i < n; ++i)
        head = new curve_curve_int(head, position(0, 0, 0), 1.0, (double)(i % 3));
    // All first parameters are equal, the case in which a simple quicksort splits off one record
    // at a time. It would then recurse 100000 deep and could exhaust the stack.
    zk_sort_cci(head, 0, 0);
    int count = 0;
    for (curve_curve_int *c = head; c; c = c->next)
        ++count;
    EXPECT_EQ(count, n);
    // Now there are three distinct keys, 0, 1 and 2, each repeated about 33333 times, so the order
    // can be checked as well as the depth.
    zk_sort_cci(head, 0, 1);
    std::vector<double> k = keys(head, 1);
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    EXPECT_EQ(k.front(), 0.0);
    EXPECT_EQ(k.back(), 2.0);
    zk_delete_cci(head);
}

TEST_F(IntRecords, TrimToRange) {
    double const lo = 1.0, hi = 3.0;
    struct row {
        char const *name;
        int keep_all;
        std::vector<double> list;
        std::vector<double> want;
        // In the first row the first record past hi = 3 is 4, and the record after it, 5, is the
        // one wanted as after. With 0, 2, 4 nothing follows the 4, so none is wanted.
        double want_before, want_after;  // -1: none
    } const rows[] = {
        {"inside run with neighbours", 0, {0, 1, 2, 3, 4, 5}, {1, 2, 3}, 0, 5},
        {"within resnor below lo", 0, {0, lo - 0.5e-10, 2}, {lo - 0.5e-10, 2}, 0, -1},
        {"exactly resnor below lo", 0, {lo - 1e-10, 2}, {2}, lo - 1e-10, -1},
        {"within resnor above hi", 0, {2, hi + 0.5e-10, 4}, {2, hi + 0.5e-10}, -1, -1},
        {"first out of range is the last", 0, {0, 2, 4}, {2}, 0, -1},
        {"nothing in range", 0, {4, 5}, {}, -1, -1},
        {"keep all", 1, {0, 2, 4, 6}, {0, 2, 4, 6}, -1, -1},
    };
    for (row const &r : rows) {
        std::vector<std::pair<double, double>> data;
        for (double v : r.list)
            data.push_back({v, 7.0});
        curve_curve_int *head = make_list(data);
        // Data on the first record shows whether any copy took it over; in the first row that
        // record is the one copied into before.
        head->user_data = new counted_cci_data;
        curve_curve_int *before = nullptr, *after = nullptr;
        // All three results are new records that belong to the caller: the trimmed list and a
        // single record for each neighbour. They are freed separately from the input below.
        curve_curve_int *got = zk_trim_cci_to_range(r.keep_all, head, lo, hi, before, after);
        EXPECT_EQ(keys(got, 0), r.want) << r.name;
        if (r.want_before < 0) {
            EXPECT_EQ(before, nullptr) << r.name;
        } else {
            ASSERT_NE(before, nullptr) << r.name;
            EXPECT_EQ(before->param1, r.want_before) << r.name;
            // The neighbour is cut loose from the input list, so deleting it cannot involve other
            // records.
            EXPECT_EQ(before->next, nullptr);
            EXPECT_EQ(before->user_data, nullptr);
        }
        if (r.want_after < 0) {
            EXPECT_EQ(after, nullptr) << r.name;
        } else {
            ASSERT_NE(after, nullptr) << r.name;
            EXPECT_EQ(after->param1, r.want_after) << r.name;
            EXPECT_EQ(after->next, nullptr);
        }
        for (curve_curve_int *c = got; c; c = c->next) {
            EXPECT_EQ(c->user_data, nullptr) << r.name;
            EXPECT_EQ(c->param2, 7.0);
        }
        // The input is as it was.
        EXPECT_EQ(keys(head, 0), r.list) << r.name;
        EXPECT_NE(head->user_data, nullptr);
        zk_delete_cci(got);
        // Either neighbour may be null, which delete accepts.
        delete before;
        delete after;
        // Resetting here makes the final count cover the input list alone, whose first record is
        // the one that still owns its data.
        user_data_deleted = 0;
        zk_delete_cci(head);
        EXPECT_EQ(user_data_deleted, 1) << r.name;
    }
}

TEST_F(IntRecords, CopiesOfCurveRecordsCarryNoUserData) {
    curve_curve_int *a = new curve_curve_int(nullptr, position(1, 2, 3), 0.5, 0.25);
    a->user_data = new counted_cci_data;
    a->low_rel = cur_cur_normal;
    curve_curve_int *b = new curve_curve_int(nullptr, position(0, 0, 0), 1, 1);
    a->next = b;
    curve_curve_int *c = new curve_curve_int(*a);
    // Unlike the copy of a curve-surface record, this one keeps next, so for a while two records
    // lead to b.
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(c->user_data, nullptr);
    EXPECT_EQ(c->low_rel, cur_cur_normal);
    // Deletes the copy alone. The chain is not followed, so b is still there for the list deletion
    // that starts at a.
    delete c;
    EXPECT_EQ(user_data_deleted, 0);
    zk_delete_cci(a);
    EXPECT_EQ(user_data_deleted, 1);
}
