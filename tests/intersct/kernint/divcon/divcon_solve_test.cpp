// Solving divide-and-conquer problems whose curves are straight segments in the parameters of a
// plane or a cylinder: joins, cuts, isolated contacts, errors, depth, seams and fitting.

#include <math.h>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/divcon/divcon_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/vector/constants.h"
#include "tests/intersct/crossings_fixture.h"
#include "tests/intersct/kernint/divcon/segment_problem.h"

namespace {

using DivconSolve = CrossingsTest;

// The unit square of the plane z = 0, (u, v) = (x, y).
class unit_square : public plane {
public:
    unit_square() : plane(position(0, 0, 0), z_axis) { subset_range = par_box(interval(0, 1), interval(0, 1)); }
    int parametric() const override { return 1; }
};

// The cylinder of radius 1 about z, u the height in [0, 1], v the angle (periodic).
class unit_cylinder : public cone {
public:
    unit_cylinder() : cone(position(0, 0, 0), z_axis, vector(1, 0, 0), 1.0, 0.0, 1.0) {
        subset_range = par_box(interval(0, 1), unbounded_interval());
    }
    int parametric() const override { return 1; }
};

// Refuses segments from the point at u = 0 while the solve is shallower than a limit.
class deep_problem : public segment_problem {
public:
    int limit;
    int deepest = 0;
    deep_problem(surface const &s, std::vector<uv_segment> g, int lim) : segment_problem(s, std::move(g)), limit(lim) {}
    int segment_OK(dc_neighbour *s, dc_neighbour *e) override {
        if (depth > deepest)
            deepest = depth;
        if (depth < limit && (s->point->uv[0].u == 0.0 || e->point->uv[0].u == 0.0))
            return 0;
        return segment_problem::segment_OK(s, e);
    }
};

TEST_F(DivconSolve, LineAcrossTheSquareIsCutOnceAndJoined) {
    unit_square sq;
    segment_problem p(sq, {{par_pos(0, 0.3), par_pos(1, 0.5)}});
    new dc_region(&p);
    surf_surf_int *out = p.solve();
    ASSERT_EQ(count_records(out), 1);
    // The root with its two ends is cut first; each half joins its two ends once.
    EXPECT_EQ(p.segment_tests, 2);
    ASSERT_EQ(p.fits.size(), 1u);
    ASSERT_EQ(p.fits[0].count, 3);
    par_pos const expect[3] = {par_pos(0, 0.3), par_pos(0.5, 0.4), par_pos(1, 0.5)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.fits[0].uv[i].u, expect[i].u, 1e-12);
        EXPECT_NEAR(p.fits[0].uv[i].v, expect[i].v, 1e-12);
    }
    // The fitted curve runs from one side to the other along the line.
    curve const *c = out->int_curve;
    ASSERT_NE(c, nullptr);
    interval r = c->param_range(NULL_REF);
    position a = c->eval_position(r.start_pt()), b = c->eval_position(r.end_pt()), m = c->eval_position(r.mid_pt());
    EXPECT_LT((a - position(0, 0.3, 0)).len(), 1e-9);
    EXPECT_LT((b - position(1, 0.5, 0)).len(), 1e-9);
    EXPECT_NEAR(m.y() - (0.3 + 0.2 * m.x()), 0.0, 1e-9);
    EXPECT_EQ(out->start_term, nullptr);  // the ends are ordinary points
    delete_records(out);
}

TEST_F(DivconSolve, TwoLinesGiveTwoRecords) {
    unit_square sq;
    segment_problem p(sq, {{par_pos(0, 0.2), par_pos(1, 0.3)}, {par_pos(0, 0.7), par_pos(1, 0.9)}});
    new dc_region(&p);
    surf_surf_int *out = p.solve();
    ASSERT_EQ(count_records(out), 2);
    ASSERT_EQ(p.fits.size(), 2u);
    for (fit_request const &f : p.fits) {
        // Each chain runs from the low u side to the high u side on one of the lines.
        EXPECT_EQ(f.uv.front().u, 0.0);
        EXPECT_EQ(f.uv.back().u, 1.0);
        bool first = f.uv.front().v < 0.5;
        for (par_pos const &q : f.uv)
            EXPECT_NEAR(q.v, first ? 0.2 + 0.1 * q.u : 0.7 + 0.2 * q.u, 1e-12);
    }
    delete_records(out);
}

TEST_F(DivconSolve, TangentContactSettlesAsIsolatedPoint) {
    unit_square sq;
    segment_problem p(sq, {});
    p.contact = true;
    p.contact_uv = par_pos(0.3, 0.6);
    new dc_region(&p);
    surf_surf_int *out = p.solve();
    ASSERT_EQ(count_records(out), 1);
    EXPECT_EQ(out->int_curve, nullptr);
    ASSERT_NE(out->start_term, nullptr);
    EXPECT_LT((out->start_term->point - position(0.3, 0.6, 0)).len(), 1e-12);
    EXPECT_TRUE(p.fits.empty());
    delete_records(out);
}

TEST_F(DivconSolve, ThreeEndsRaiseOrAreLeftAlone) {
    unit_square sq;
    // A curve across, and one that comes in from the low u side and ends inside the low half.
    std::vector<uv_segment> g = {{par_pos(0, 0.3), par_pos(1, 0.5)}, {par_pos(0, 0.8), par_pos(0.3, 0.75)}};
    {
        segment_problem p(sq, g);
        new dc_region(&p);
        EXPECT_EQ(raised_by([&] { delete_records(p.solve()); }), THREE_NEIGHBOURHOODS);
    }
    segment_problem p(sq, g);
    p.no_errors = 1;
    new dc_region(&p);
    surf_surf_int *out = nullptr;
    EXPECT_EQ(raised_by([&] { out = p.solve(); }), 0);
    // The high half still gives its piece of the curve across.
    ASSERT_EQ(count_records(out), 1);
    curve const *c = out->int_curve;
    interval r = c->param_range(NULL_REF);
    EXPECT_LT((c->eval_position(r.end_pt()) - position(1, 0.5, 0)).len(), 1e-9);
    delete_records(out);
}

TEST_F(DivconSolve, NestingDepthLimit) {
    unit_square sq;
    struct row {
        int depth;
        int error;
    } const rows[] = {{24, 0}, {25, 0}, {26, INFINITE_RECURSION}, {25, 0}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.depth);
        segment_problem p(sq, {});
        new dc_region(&p);
        p.root->make_children(dc_surf1_u, 0.5);
        p.depth = r.depth;  // as many nested cuts above the child
        EXPECT_EQ(raised_by([&] { p.root->child1->solve(); }), r.error);
    }
}

// Runs a whole problem of its own inside each segment test.
class nesting_problem : public segment_problem {
public:
    surface const &inner_surface;
    int disturbed = 0;
    nesting_problem(surface const &s, std::vector<uv_segment> g) : segment_problem(s, std::move(g)), inner_surface(s) {}
    int segment_OK(dc_neighbour *s, dc_neighbour *e) override {
        int before = depth;
        segment_problem inner(inner_surface, {{par_pos(0, 0.6), par_pos(1, 0.6)}});
        new dc_region(&inner);
        delete_records(inner.solve());
        if (depth != before)
            ++disturbed;
        return segment_problem::segment_OK(s, e);
    }
};

TEST_F(DivconSolve, DepthIsThatOfEachSolve) {
    unit_square sq;
    std::vector<uv_segment> g = {{par_pos(0, 0.3), par_pos(1, 0.5)}, {par_pos(0, 0.8), par_pos(0.3, 0.75)}};
    // An error below the root leaves the count as it found it.
    segment_problem p(sq, g);
    new dc_region(&p);
    EXPECT_EQ(raised_by([&] { delete_records(p.solve()); }), THREE_NEIGHBOURHOODS);
    EXPECT_EQ(p.depth, 0);
    // A solve inside another does not change the outer one's count.
    nesting_problem outer(sq, {{par_pos(0, 0.3), par_pos(1, 0.5)}});
    new dc_region(&outer);
    surf_surf_int *out = outer.solve();
    EXPECT_EQ(count_records(out), 1);
    EXPECT_GT(outer.segment_tests, 0);
    EXPECT_EQ(outer.disturbed, 0);
    delete_records(out);
}

// The distance in parameters from q to the polyline through v.
double polyline_distance(std::vector<par_pos> const &v, par_pos const &q) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        double du = v[i + 1].u - v[i].u, dv = v[i + 1].v - v[i].v;
        double t = ((q.u - v[i].u) * du + (q.v - v[i].v) * dv) / (du * du + dv * dv);
        t = fmax(0.0, fmin(1.0, t));
        best = fmin(best, hypot(v[i].u + t * du - q.u, v[i].v + t * dv - q.v));
    }
    return best;
}

TEST_F(DivconSolve, BendingCurveIsCutUntilItsSegmentsAreStraightEnough) {
    unit_square sq;
    // Turns of 20 degrees at points no cut passes through exactly: 60 degrees in all, so the
    // high half of the square (40 degrees) is refused and cut again.
    double const deg = 3.14159265358979323846 / 180;
    std::vector<par_pos> v = {par_pos(0, 0.2)};
    for (int k = 0; k < 3; ++k)
        v.push_back(par_pos(v.back().u + 0.31 * cos(20 * k * deg), v.back().v + 0.31 * sin(20 * k * deg)));
    double t = (1.0 - v.back().u) / cos(60 * deg);
    v.push_back(par_pos(1.0, v.back().v + t * sin(60 * deg)));
    std::vector<uv_segment> g;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        g.push_back({v[i], v[i + 1]});
    segment_problem p(sq, g);
    new dc_region(&p);
    surf_surf_int *out = p.solve();
    ASSERT_EQ(count_records(out), 1);
    ASSERT_EQ(p.fits.size(), 1u);
    fit_request const &f = p.fits[0];
    EXPECT_GT(p.segment_tests, f.count - 1);  // some segments were refused
    EXPECT_EQ(f.uv.front().u, 0.0);
    EXPECT_EQ(f.uv.back().u, 1.0);
    for (size_t i = 0; i < f.uv.size(); ++i) {
        EXPECT_LT(polyline_distance(v, f.uv[i]), 1e-9);
        if (i) {
            EXPECT_GT(f.uv[i].u, f.uv[i - 1].u);
        }
    }
    delete_records(out);
}

TEST_F(DivconSolve, SegmentTest) {
    double const deg = 3.14159265358979323846 / 180;
    struct row {
        double start_deg, end_deg;  // directions in the xy plane; the chord runs along x
        int ok;
    } const rows[] = {
        {0, 0, 1},    {14, -14, 1}, {15.5, -15.5, 0},  // 31 degrees between the ends
        {-14, 14, 1}, {20, 20, 0},                     // both leave the chord to the same side
        {32, 0, 0},   {0, -32, 0},
    };
    unit_square sq;
    segment_problem p(sq, {});
    for (row const &r : rows) {
        SCOPED_TRACE(r.start_deg);
        dc_point *a = new dc_point(position(0, 0, 0), NULL_REF, NULL_REF, dc_normal);
        dc_point *b = new dc_point(position(1, 0, 0), NULL_REF, NULL_REF, dc_normal);
        dc_neighbour *s = new dc_neighbour(unit_vector(cos(r.start_deg * deg), sin(r.start_deg * deg), 0), NULL_REF,
                                           NULL_REF);
        dc_neighbour *e =
            new dc_neighbour(unit_vector(cos(r.end_deg * deg), sin(r.end_deg * deg), 0), NULL_REF, NULL_REF);
        a->add(s);
        b->add(e);
        EXPECT_EQ(p.dc_setup::segment_OK(s, e), r.ok);
        delete s;  // each takes its point
        delete e;
    }
}

TEST_F(DivconSolve, ClosedCurveAroundTheCylinderBecomesPeriodic) {
    unit_cylinder cyl;
    segment_problem p(cyl, {{par_pos(0.5, -PI), par_pos(0.5, PI)}});
    p.fit = false;
    new dc_region(&p);
    surf_surf_int *out = p.solve();
    EXPECT_EQ(out, nullptr);  // no fitter, no record
    ASSERT_EQ(p.fits.size(), 1u);
    EXPECT_LT(p.fits[0].count, -2);
}

TEST_F(DivconSolve, SeamCrossingCurveIsJoinedWithShiftedParameters) {
    unit_cylinder cyl;
    segment_problem p(cyl, {{par_pos(0, 2.0), par_pos(0.5, PI)}, {par_pos(0.5, -PI), par_pos(1, -2.0)}});
    p.fit = false;
    new dc_region(&p);
    delete_records(p.solve());
    ASSERT_EQ(p.fits.size(), 1u);
    fit_request const &f = p.fits[0];
    ASSERT_GE(f.count, 3);
    // One run across the seam: the angle goes on past pi instead of jumping back.
    EXPECT_NEAR(f.uv.front().u, 0.0, 1e-12);
    EXPECT_NEAR(f.uv.front().v, 2.0, 1e-9);
    EXPECT_NEAR(f.uv.back().u, 1.0, 1e-12);
    EXPECT_NEAR(f.uv.back().v, TWO_PI - 2.0, 1e-9);
    for (size_t i = 1; i < f.uv.size(); ++i) {
        EXPECT_GE(f.uv[i].u, f.uv[i - 1].u - 1e-12);
        EXPECT_GE(f.uv[i].v, f.uv[i - 1].v - 1e-12);
    }
}

}  // namespace

namespace {

// Every pointer and time of a trace replaced by a mark.
std::string masked(std::string const &s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 7, "elapsed") == 0) {
            size_t j = i + 7;
            while (j < s.size() && (s[j] == ' ' || s[j] == ':' || s[j] == '.' || isdigit((unsigned char)s[j])))
                ++j;
            out += "<time>";
            i = j;
        } else if (isxdigit((unsigned char)s[i]) && (i == 0 || !isalnum((unsigned char)s[i - 1]))) {
            // A word of five or more hexadecimal digits holding a digit is an address.
            size_t j = i;
            bool digit = false, hex = true;
            while (j < s.size() && isalnum((unsigned char)s[j])) {
                digit |= isdigit((unsigned char)s[j]) != 0;
                hex &= isxdigit((unsigned char)s[j]) != 0 || s[j] == 'x';
                ++j;
            }
            out += digit && hex && j - i >= 5 ? std::string("<p>") : s.substr(i, j - i);
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

class divcon_trace {
    FILE *old_;
    captured_text text_;

public:
    explicit divcon_trace(unsigned level) : old_(get_debug_file_ptr()) {
        set_debug_file_ptr(text_.fp());
        divcon_module_header.level = level;
    }
    ~divcon_trace() {
        divcon_module_header.level = 0;
        set_debug_file_ptr(old_);
    }
    divcon_trace(divcon_trace const &) = delete;
    divcon_trace &operator=(divcon_trace const &) = delete;
    std::string text() const { return masked(text_.text()); }
};

TEST_F(DivconSolve, TraceOfTheSolve) {
    unit_square sq;
    std::string at10, at20;
    for (unsigned level : {10u, 20u}) {
        segment_problem p(sq, {{par_pos(0, 0.3), par_pos(1, 0.5)}});
        new dc_region(&p);
        divcon_trace t(level);
        delete_records(p.solve());
        (level == 10 ? at10 : at20) = t.text();
    }
    // The first time only starts the clock.
    EXPECT_EQ(at10, "Solve a subdivision setup\n\tsubdivide region\n\n\tinterpolate curve\n<time>\n\tdone\n");
    // One heading per region solved, cut or merged: the four side cuts of the root, its cut
    // in two, both halves and their merge, then the seams.
    std::vector<std::string> want = {"Solve region <p>",          "Subdivide region <p>",
                                     "Subdivide region <p>",      "Subdivide region <p>",
                                     "Subdivide region <p>",      "Subdivide region <p>",
                                     "Solve region <p>",          "Solve region <p>",
                                     "Combine regions <p> <p> into <p>", "Combine across seams in region <p>"};
    size_t from = 0;
    for (std::string const &w : want) {
        size_t at = at20.find(w, from);
        ASSERT_NE(at, std::string::npos) << w << "\n" << at20;
        from = at + w.size();
    }
}

TEST_F(DivconSolve, OldPointsOnTheCuttingLine) {
    unit_square sq;
    struct row {
        dc_point_type type;
        bool kept;
        dc_point_type after;
    } const rows[] = {{dc_split1, false, dc_split1}, {dc_split1_bw, true, dc_split1}, {dc_split2_bw, true, dc_split2}};
    for (row const &r : rows) {
        SCOPED_TRACE(r.type);
        segment_problem p(sq, {});
        new dc_region(&p);
        dc_point *P = new dc_point(position(0.5, 0.25, 0), par_pos(0.5, 0.25), NULL_REF, r.type);
        P->normal[0] = z_axis;
        dc_neighbour *b = new dc_neighbour(y_axis, par_dir(0, 1), NULL_REF);
        b->sense = dc_leaving;
        P->add(b);
        p.root->add_branch(b);
        p.root->split(dc_surf1_u, 0.5);
        ASSERT_NE(p.root->child1, nullptr);
        ASSERT_NE(p.root->child2, nullptr);
        if (!r.kept) {
            EXPECT_EQ(p.root->child1->neighbours, nullptr);
            EXPECT_EQ(p.root->child2->neighbours, nullptr);
            continue;
        }
        // Neither side: the branch goes to both halves, tangent.
        for (dc_region *c : {p.root->child1, p.root->child2}) {
            ASSERT_NE(c->neighbours, nullptr);
            EXPECT_EQ(c->neighbours->point, P);
            EXPECT_EQ(c->neighbours->kind, dc_tangent);
        }
        EXPECT_EQ(P->type, r.after);
    }
}

// A plane with the unit square closed and periodic in u, for cuts at the seam.
class seamed_square : public plane {
public:
    seamed_square() : plane(position(0, 0, 0), z_axis) { subset_range = par_box(interval(0, 1), interval(0, 1)); }
    int parametric() const override { return 1; }
    int closed_u() const override { return 1; }
    int periodic_u() const override { return 1; }
    double param_period_u() const override { return 1.0; }
};

TEST_F(DivconSolve, CutAtTheLowSeamMovesToTheHighEnd) {
    seamed_square sq;
    segment_problem p(sq, {{par_pos(0.8, 0.2), par_pos(1.0, 0.6)}});
    new dc_region(&p);
    p.root->split(dc_surf1_u, 0.0);
    EXPECT_EQ(p.root->child1, nullptr);
    EXPECT_EQ(p.root->child2, nullptr);
    EXPECT_EQ(p.root->sf[0].side[0], dc_bdy_split);
    EXPECT_EQ(p.root->sf[0].side[1], dc_bdy_split);
    EXPECT_EQ(p.root->sf[0].closed_u, 0);
    EXPECT_EQ(p.root->sf[0].box.u_range().end_pt(), 1.0);
    // The point found on the seam at u = 1 has a copy at u = 0; each holds one branch here.
    ASSERT_NE(p.root->neighbours, nullptr);
    dc_point *P = p.root->neighbours->point;
    ASSERT_TRUE(P->has_copy());
    dc_point *Q = P->next_copy;
    EXPECT_EQ(Q->next_copy, P);
    EXPECT_NEAR(P->uv[0].v, 0.6, 1e-12);
    EXPECT_NEAR(Q->uv[0].v, 0.6, 1e-12);
    EXPECT_EQ(fmin(P->uv[0].u, Q->uv[0].u), 0.0);
    EXPECT_EQ(fmax(P->uv[0].u, Q->uv[0].u), 1.0);
    EXPECT_EQ(P->branch_count() + Q->branch_count(), 2);
    // The entering branch stays at the high end, the leaving one goes to the low end.
    dc_point *high = P->uv[0].u == 1.0 ? P : Q, *low = high == P ? Q : P;
    EXPECT_EQ(high->branches->sense, dc_entering);
    EXPECT_EQ(low->branches->sense, dc_leaving);
}

}  // namespace

namespace {

TEST_F(DivconSolve, ChainBetweenTermPointsGivesItsTermsToTheRecord) {
    unit_square sq;
    segment_problem p(sq, {});
    position const at[3] = {position(0, 0, 0), position(0.5, 0.1, 0), position(1, 0.3, 0)};
    dc_point_type const types[3] = {dc_term, dc_normal, dc_term};
    dc_neighbour *head = nullptr, **tail = &head;
    for (int i = 0; i < 3; ++i) {
        dc_point *pt = new dc_point(at[i], par_pos(at[i].x(), at[i].y()), NULL_REF, types[i]);
        dc_neighbour *b = new dc_neighbour(normalise(vector(1, 0.3, 0)), NULL_REF, NULL_REF);
        pt->add(b);
        *tail = b;
        tail = &b->next;
    }
    dc_point_list *chain = new dc_point_list(nullptr, head);
    surf_surf_int *out = p.interp_curve(chain, NULL_REF);
    ASSERT_EQ(count_records(out), 1);
    ASSERT_EQ(p.fits.size(), 1u);
    EXPECT_EQ(p.fits[0].count, 3);
    ASSERT_NE(out->start_term, nullptr);
    ASSERT_NE(out->end_term, nullptr);
    EXPECT_LT((out->start_term->point - at[0]).len(), 1e-12);
    EXPECT_LT((out->end_term->point - at[2]).len(), 1e-12);
    // One use for the point, one for the record.
    EXPECT_EQ(out->start_term->use_count, 2);
    EXPECT_EQ(out->end_term->use_count, 2);
    interval r = out->int_curve->param_range(NULL_REF);
    EXPECT_EQ(out->start_param, r.start_pt());
    EXPECT_EQ(out->end_param, r.end_pt());
    delete chain;
    EXPECT_EQ(out->start_term->use_count, 1);
    delete_records(out);
}

}  // namespace

namespace {

// A line along y through (0.5, 0) whose derivative is reported at half its length, so that
// the search for the foot of a point overshoots and swings about it for ever.
class swinging_line : public straight {
public:
    swinging_line() : straight(position(0.5, 0, 0), y_axis) {}
    void eval(double t, position &P, vector &D1, vector &D2, int, int) const override {
        if (!is_null_ref(P))
            P = position(0.5, t + 0.01, 0);
        if (!is_null_ref(D1))
            D1 = vector(0, 0.5, 0);
        if (!is_null_ref(D2))
            D2 = vector(0, 0, 0);
    }
};

class swinging_problem : public segment_problem {
public:
    using segment_problem::segment_problem;
    void make_param(dc_param_line &line) override {
        delete line.line;
        line.line = new swinging_line;
    }
};

TEST_F(DivconSolve, FootSearchThatNeverSettlesIsOffTheLine) {
    unit_square sq;
    swinging_problem p(sq, {});
    new dc_region(&p);
    dc_point *P = new dc_point(position(0.5, 0.3, 0), par_pos(0.5, 0.3), NULL_REF, dc_normal);
    P->normal[0] = z_axis;
    dc_neighbour *b = new dc_neighbour(x_axis, par_dir(1, 0), NULL_REF);
    b->sense = dc_leaving;
    P->add(b);
    p.root->add_branch(b);
    p.root->split(dc_surf1_u, 0.5);
    // Not on the line: handed whole to the side of its u, and its parameters are left alone.
    ASSERT_NE(p.root->child2, nullptr);
    EXPECT_EQ(p.root->child1->neighbours, nullptr);
    ASSERT_EQ(p.root->child2->neighbours, b);
    EXPECT_EQ(b->kind, dc_inside);
    EXPECT_EQ(P->branch_count(), 1);
}

}  // namespace

namespace {

TEST_F(DivconSolve, DetailedTraces) {
    unit_square sq;
    std::string at30, at35;
    {
        segment_problem p(sq, {{par_pos(0, 0.3), par_pos(1, 0.5)}});
        new dc_region(&p);
        divcon_trace t(30);
        delete_records(p.solve());
        at30 = t.text();
    }
    // A half of the square: its two ends joined at once.
    EXPECT_NE(at30.find("\t(0, 2, 0) points found - \nTest segment: OK\nconnect <p> and <p> as list <p>\n"),
              std::string::npos)
        << at30;
    EXPECT_NE(at30.find("Entering dc_setup::int_param\nLeaving dc_setup::int_param\n"), std::string::npos);
    EXPECT_EQ(at30.find("on split line"), std::string::npos);  // a level 35 line
    {
        segment_problem p(sq, {});
        new dc_region(&p);
        dc_point *P = new dc_point(position(0.5, 0.25, 0), par_pos(0.5, 0.25), NULL_REF, dc_split1);
        P->normal[0] = z_axis;
        dc_neighbour *b = new dc_neighbour(y_axis, par_dir(0, 1), NULL_REF);
        P->add(b);
        p.root->add_branch(b);
        divcon_trace t(35);
        p.root->split(dc_surf1_u, 0.5);
        at35 = t.text();
    }
    EXPECT_NE(at35.find("\told points:\n\t\t<p> on split line, surf normal 0, 0, 1\n\t\t<p> discard\n\tnew points:\n"),
              std::string::npos)
        << at35;
}

}  // namespace
