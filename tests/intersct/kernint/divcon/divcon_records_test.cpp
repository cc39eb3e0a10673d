// The records of the divide-and-conquer solver: the error module, the choice of surfaces, the
// children of a cut, points and their branches, the period shift and the cutting line.

#include <string.h>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/divcon/divcon_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using DivconRecords = CrossingsTest;

// A plane whose parameter box is given and which may say it is closed and periodic in u.
class boxed_plane : public plane {
public:
    // Kept apart from period, so a surface can be closed without being periodic. The tests set
    // both for a periodic one.
    int closed = 0;
    double period = 0;
    boxed_plane(interval u, interval v, int closed_u_, double period_u)
        : plane(position(0, 0, 0), z_axis), closed(closed_u_), period(period_u) {
        // A plane has no natural bounds; the subset range gives it the finite box that regions
        // start from and cut.
        subset_range = par_box(u, v);
    }
    int closed_u() const override { return closed; }
    // Derived from the period, so a period of 0 means not periodic.
    int periodic_u() const override { return period > 0; }
    double param_period_u() const override { return period; }
};

// Points with one branch each; the rest of the problem is not used.
class bare_problem : public dc_setup {
public:
    using dc_setup::dc_setup;
    // Reports no intersections along any parameter line, so what the tests see comes from the
    // records themselves.
    curve_surf_int *int_param(dc_param_line const &, dc_region const &) override { return nullptr; }
    dc_point *make_point(position const &pos, par_pos const &uv1, par_pos const &uv2, dc_point_type t) override {
        dc_point *p = new dc_point(pos, uv1, uv2, t);
        dc_neighbour *n = new dc_neighbour(x_axis, NULL_REF, NULL_REF);
        // The branch is linked by hand and not through add, because the region's make_point is
        // expected to close the ring itself.
        n->point = p;
        p->branches = n;  // left open for the region to close
        return p;
    }
};

// Counts the live objects of one class through its free list, or gives -1 when no list has that
// name. The tests compare differences from a starting count, as other objects of the class may
// already be alive.
int in_use(char const *name) {
    for (free_list_data *d = get_free_list_head(); d; d = d->next)
        if (d->name && strcmp(d->name, name) == 0)
            return d->in_use;
    return -1;
}

TEST_F(DivconRecords, ErrorModuleHoldsItsEightMessagesInOrder) {
    struct row {
        int code;
        char const *ident, *text;
    } const rows[] = {
        {CLOSED_LOOP, "CLOSED_LOOP", "Unexpected closed loop in divide-and-conquer"},
        {CORNER_TANGENCY, "CORNER_TANGENCY", "Special tangency case not yet implemented"},
        {DISASTER, "DISASTER", "Unable to find split parameter for divide-and-conquer"},
        {INFINITE_RECURSION, "INFINITE_RECURSION", "Subdivision too deep - possibly undiscovered branch point"},
        {NO_END_PT, "NO_END_PT", "No end for curve segment in divide-and-conquer"},
        {NO_START_PT, "NO_START_PT", "No start for curve segment in divide-and-conquer"},
        {THREE_NEIGHBOURHOODS, "THREE_NEIGHBOURHOODS", "Three curve ends in divide-and-conquer"},
        {UNMATCHED_POINT, "UNMATCHED_POINT", "Only one curve end in divide-and-conquer"},
    };
    EXPECT_STREQ(intersct_divcon_errmod.module(), "intersct/kernint/divcon");
    // The count is checked as well as the rows, so a message added to the module without a row
    // here is noticed.
    EXPECT_EQ(intersct_divcon_errmod.count(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].ident);
        // Checks the position in the module's table; the two lookups after it go by code, across
        // whatever modules are registered.
        EXPECT_EQ(rows[i].code, intersct_divcon_errmod.message_code(i));
        EXPECT_STREQ(find_err_ident(rows[i].code), rows[i].ident);
        EXPECT_STREQ(find_err_mess(rows[i].code), rows[i].text);
    }
    // The module is found by its short name, although module() gives the longer path.
    ASSERT_NE(find_module("divcon"), nullptr);
}

TEST_F(DivconRecords, SetupUsesThePickedSurfacesThatArePresent) {
    boxed_plane a(interval(0, 1), interval(0, 1), 0, 0), b(interval(0, 1), interval(0, 1), 0, 0);
    b.reverse_v = 1;  // left-handed
    struct row {
        bool one, two;
        int which;
        // In these rows uv_sense is 1 for a surface left out, 2 for a when used, and 0 for b when
        // used, since b is left-handed. Choice 0 thus gives 2 and 1, choice 1 gives 1 and 0, and
        // other values use both surfaces, giving 2 and 0.
        int sense0, sense1;
    } const rows[] = {
        {true, false, 1, 2, 1},  // the absent surface overrides the choice
        {false, true, 0, 1, 0},  {true, true, 0, 2, 1}, {true, true, 1, 1, 0},
        {true, true, 2, 2, 0},   {true, true, 7, 2, 0},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.which);
        bare_problem p(r.one ? (surface const &)a : NULL_REF, r.two ? (surface const &)b : NULL_REF, r.which);
        EXPECT_EQ(p.sf[0].uv_sense, r.sense0);
        EXPECT_EQ(p.sf[1].uv_sense, r.sense1);
        // The setup alone makes no region; the root appears when the first dc_region is built on
        // it.
        EXPECT_EQ(p.root, nullptr);
        EXPECT_EQ(p.no_errors, 0);
    }
}

// A cut at the end of the range leaves one child. On a closed surface that child keeps the full
// range but is opened at the seam, so both its sides are marked split. On an open surface the side
// at the cut is marked free and the other stays unknown. A cut inside, such as 0.25, gives two
// children that meet at split sides.
TEST_F(DivconRecords, ChildrenOfACut) {
    struct row {
        int closed;
        double value;
        bool child1, child2;
        // Expected marks for side[0] and side[1], the low and high u sides. Zeros stand beside a
        // child that is not made and are not compared.
        int c1_low_u, c1_high_u, c2_low_u, c2_high_u;
    } const rows[] = {
        {1, 0.0, false, true, 0, 0, dc_bdy_split, dc_bdy_split},
        {0, 0.0, false, true, 0, 0, dc_bdy_free, dc_bdy_unknown},
        {1, 1.0, true, false, dc_bdy_split, dc_bdy_split, 0, 0},
        {0, 1.0, true, false, dc_bdy_unknown, dc_bdy_free, 0, 0},
        {1, 0.25, true, true, dc_bdy_unknown, dc_bdy_split, dc_bdy_split, dc_bdy_unknown},
    };
    for (row const &r : rows) {
        SCOPED_TRACE(r.value);
        boxed_plane s(interval(0, 1), interval(0, 1), r.closed, r.closed ? 1.0 : 0.0);
        bare_problem p(s, NULL_REF, 0);
        dc_region *root = new dc_region(&p);
        EXPECT_EQ(p.root, root);
        root->make_children(dc_surf1_u, r.value);
        ASSERT_EQ(root->child1 != nullptr, r.child1);
        ASSERT_EQ(root->child2 != nullptr, r.child2);
        for (dc_region *c : {root->child1, root->child2}) {
            if (!c)
                continue;
            // A cut ends closure and periodicity in u even when the child still covers the whole
            // range.
            EXPECT_EQ(c->sf[0].closed_u, 0);
            EXPECT_EQ(c->sf[0].periodic_u, 0);
            EXPECT_EQ(c->split_state, dc_surf1_u);
            EXPECT_EQ(c->parent, root);
        }
        if (root->child1) {
            EXPECT_EQ(root->child1->sf[0].side[0], r.c1_low_u);
            EXPECT_EQ(root->child1->sf[0].side[1], r.c1_high_u);
            // With two children the first ends at the cut; alone, it keeps the parent's upper end,
            // 1.0.
            EXPECT_EQ(root->child1->sf[0].box.u_range().end_pt(), r.child2 ? r.value : 1.0);
        }
        if (root->child2) {
            EXPECT_EQ(root->child2->sf[0].side[0], r.c2_low_u);
            EXPECT_EQ(root->child2->sf[0].side[1], r.c2_high_u);
            EXPECT_EQ(root->child2->sf[0].box.u_range().start_pt(), r.child1 ? r.value : 0.0);
        }
    }
}

// The order is the reverse of a cut in u: the first child is the high part, 0.25 to 1, and the
// second the low part. Code that walks the children must not assume that child1 has the lower
// parameters.
TEST_F(DivconRecords, CutInVGivesHighSideFirst) {
    boxed_plane s(interval(0, 1), interval(0, 1), 0, 0);
    bare_problem p(s, NULL_REF, 0);
    // The constructor stores the region in p.root, so the returned pointer is not needed.
    new dc_region(&p);
    p.root->make_children(dc_surf1_v, 0.25);
    EXPECT_EQ(p.root->child1->sf[0].box.v_range().start_pt(), 0.25);
    EXPECT_EQ(p.root->child1->sf[0].side[2], dc_bdy_split);
    EXPECT_EQ(p.root->child2->sf[0].box.v_range().end_pt(), 0.25);
    EXPECT_EQ(p.root->child2->sf[0].side[3], dc_bdy_split);
}

TEST_F(DivconRecords, BranchesOwnTheirPoints) {
    // Starting counts, against which each deletion below is measured.
    int points = in_use("dc_point"), branches = in_use("dc_neighbour"), lists = in_use("dc_point_list");
    dc_point *p = new dc_point(position(1, 2, 3), NULL_REF, NULL_REF, dc_normal);
    EXPECT_EQ(p->uv[0].u, 0.0);
    // A point without copies forms a ring of one, so walking next_copy needs no null test.
    EXPECT_EQ(p->next_copy, p);
    dc_neighbour *a = new dc_neighbour(x_axis, NULL_REF, NULL_REF);
    dc_neighbour *b = new dc_neighbour(y_axis, NULL_REF, NULL_REF);
    p->add(a);
    p->add(b);
    EXPECT_EQ(p->branch_count(), 2);
    EXPECT_EQ(in_use("dc_point"), points + 1);
    // Deleting a branch takes it out of the ring, and the point must then lead to the branch that
    // remains, not to the deleted one.
    delete a;
    EXPECT_EQ(p->branch_count(), 1);
    EXPECT_EQ(p->branches, b);
    delete b;  // the last branch takes the point
    EXPECT_EQ(in_use("dc_point"), points);
    EXPECT_EQ(in_use("dc_neighbour"), branches);

    // A chain of two points' branches; its deletion deletes the points left without branches,
    // and keeps a point that still has a branch elsewhere.
    dc_point *q = new dc_point(position(0, 0, 0), NULL_REF, NULL_REF, dc_normal);
    dc_point *r = new dc_point(position(1, 0, 0), NULL_REF, NULL_REF, dc_normal);
    dc_neighbour *q1 = new dc_neighbour(x_axis, NULL_REF, NULL_REF), *r1 = new dc_neighbour(x_axis, NULL_REF, NULL_REF);
    dc_neighbour *r2 = new dc_neighbour(x_axis, NULL_REF, NULL_REF);
    q->add(q1);
    r->add(r1);
    r->add(r2);
    // The chain must be linked before the list is built: the constructor marks every branch it
    // reaches through next as belonging to it, which is how r1 gets its list.
    q1->next = r1;
    dc_point_list *chain = new dc_point_list(nullptr, q1);
    EXPECT_EQ(q1->list, chain);
    EXPECT_EQ(r1->list, chain);
    EXPECT_EQ(in_use("dc_point_list"), lists + 1);
    // Deletes q1 and r1 along with the list. That was q's last branch, so q goes too.
    delete chain;
    EXPECT_EQ(in_use("dc_point"), points + 1);  // r stays with r2
    EXPECT_EQ(r->branches, r2);
    delete r2;
    EXPECT_EQ(in_use("dc_point"), points);
    EXPECT_EQ(in_use("dc_neighbour"), branches);
    EXPECT_EQ(in_use("dc_point_list"), lists);
}

// A copy takes the parameters and the type and joins the original's ring, but starts without
// branches. Each of the two is therefore deleted directly here, not through a branch.
TEST_F(DivconRecords, CopiesShareTheRingAndTheTerm) {
    dc_point *p = new dc_point(position(1, 2, 3), par_pos(0.5, 0.25), NULL_REF, dc_term);
    dc_point *c = new dc_point(p);
    EXPECT_EQ(p->next_copy, c);
    EXPECT_EQ(c->next_copy, p);
    EXPECT_EQ(c->uv[0].u, 0.5);
    EXPECT_EQ(c->type, dc_term);
    EXPECT_EQ(c->branches, nullptr);
    delete c;
    // Deleting the copy must close the ring again, or p would point to freed memory.
    EXPECT_EQ(p->next_copy, p);
    delete p;
}

TEST_F(DivconRecords, SplitAddsATwinAfterTheBranch) {
    dc_point *p = new dc_point(position(0, 0, 0), NULL_REF, NULL_REF, dc_normal);
    dc_neighbour *a = new dc_neighbour(y_axis, par_dir(0, 1), NULL_REF);
    a->sense = dc_leaving;
    a->kind = dc_tangent;
    p->add(a);
    a->split();
    // Held before the deletions, since a's link cannot be read once a is gone. Deleting both
    // branches also deletes the point.
    dc_neighbour *t = a->ring_next;
    ASSERT_NE(t, a);
    EXPECT_EQ(t->sense, dc_leaving);
    EXPECT_EQ(t->kind, dc_tangent);
    EXPECT_EQ(t->pdir[0].v, 1.0);
    EXPECT_EQ(p->branch_count(), 2);
    delete a;
    delete t;
}

TEST_F(DivconRecords, MakePointShiftsByWholePeriods) {
    boxed_plane s(interval(PI, 3 * PI), interval(0, 1), 1, TWO_PI);
    bare_problem p(s, NULL_REF, 0);
    dc_region *root = new dc_region(&p);
    struct row {
        // The box runs from PI to 3 PI. So 0.5 moves up one period to 6.78, 3 PI + 1 moves down
        // one to PI + 1, and -TWO_PI + 0.5 needs two periods up. PI + 0.1 is already inside and
        // stays.
        double u, expect;
    } const rows[] = {{0.5, 0.5 + TWO_PI}, {PI + 0.1, PI + 0.1}, {3 * PI + 1.0, PI + 1.0}, {-TWO_PI + 0.5, 0.5 + TWO_PI}};
    for (row const &r : rows) {
        dc_point *pt = root->make_point(position(0, 0, 0), par_pos(r.u, 0.5), NULL_REF, dc_normal);
        ASSERT_NE(pt, nullptr);
        EXPECT_NEAR(pt->uv[0].u, r.expect, 1e-12);
        EXPECT_EQ(pt->uv[0].v, 0.5);
        ASSERT_NE(pt->branches, nullptr);
        EXPECT_EQ(pt->branches->ring_next, pt->branches);  // the open chain closed
        EXPECT_EQ(pt->branches->region, root);
        // The point has this one branch, so deleting it frees the point as well.
        delete pt->branches;
    }
}

TEST_F(DivconRecords, MakeParamLimitsTheLineToTheRange) {
    cone cyl(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0);
    boxed_plane flat(interval(0, 1), interval(0, 1), 0, 0);
    // The cylinder's own line at 0.5 supplies the natural range. Asking for exactly that range
    // should leave the line uncut, while the plane's line has to be cut to -1 to 2.
    curve *natural = cyl.v_param_line(0.5);
    interval whole = natural->param_range(NULL_REF);
    delete natural;
    ASSERT_TRUE(whole.finite());
    struct row {
        surface const *s;
        interval range;
        bool untouched;
    } const rows[] = {{&cyl, whole, true}, {&flat, interval(-1.0, 2.0), false}};
    // Lines are cut only while curves may be split.
    option_header *split = find_option("split_curves");
    ASSERT_NE(split, nullptr);
    // The option is set for the loop and restored after it, so the last part of the test sees the
    // earlier setting.
    split->push(1);
    for (row const &r : rows) {
        bare_problem p(*r.s, NULL_REF, 0);
        dc_param_line line(dc_surf1_u, 0.5, r.range);
        p.make_param(line);
        ASSERT_NE(line.line, nullptr);
        interval got = line.line->param_range(NULL_REF);
        EXPECT_DOUBLE_EQ(got.start_pt(), r.range.start_pt());
        EXPECT_DOUBLE_EQ(got.end_pt(), r.range.end_pt());
        // The ends agree in both rows; this tells whether they are the curve's own or come from a
        // subset.
        EXPECT_EQ(line.line->subsetted() == 0, r.untouched);
    }
    split->pop();
    // Without splitting the line stays whole.
    bare_problem p(flat, NULL_REF, 0);
    dc_param_line line(dc_surf1_u, 0.5, interval(-1.0, 2.0));
    p.make_param(line);
    ASSERT_NE(line.line, nullptr);
    // The same request as the plane's row above, now leaving the curve without a subset.
    EXPECT_EQ(line.line->subsetted(), 0);
}

}  // namespace
