// The procedural definition base: subsets, splits and joins with their discontinuities, boxes,
// comparison, the saved common data around versions 103 and 300, and the approximation form.

#include <gtest/gtest.h>

#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"

namespace {

using namespace splsur_test;

class SplSurBase : public SplsurTest {};

TEST_F(SplSurBase, SubsetsCutOnlyWhereTheBoxAsks) {
    exact_spl_sur *d = new exact_spl_sur(biquad());
    spline hold(d);
    // When nothing has to be cut the definition itself is returned, not a copy, so a caller must
    // compare pointers before giving the result an owner.
    EXPECT_EQ(d->subset(NULL_REF), d);
    // The box misses the range 0 to 1 by only half of resnor at each end, which counts as covering
    // it.
    EXPECT_EQ(d->subset(par_box(interval(-resnor / 2, 1 + resnor / 2), interval(0, 1))), d);
    // A box that does not meet the range at all gives null.
    EXPECT_EQ(d->subset(par_box(interval(2, 3), interval(0, 1))), nullptr);
    spl_sur *s = d->subset(par_box(interval(0.25, 0.75), interval(0.5, 1)));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s, d);
    spline keep(s);
    EXPECT_TRUE(s->param_range_u() == interval(0.25, 0.75));
    EXPECT_TRUE(s->param_range_v() == interval(0.5, 1));
    // A subset keeps the original parameters: (0.3, 0.6) names the same point as before the cut.
    expect_same_point(s->eval_position(par_pos(0.3, 0.6)), biquad_form::point(0.3, 0.6), 1e-12);
}

TEST_F(SplSurBase, ASubsetStraddlingThePeriodicSeamIsOnePiece) {
    exact_spl_sur *d = new exact_spl_sur(full_cylinder(2, 1));
    spline hold(d);
    ASSERT_TRUE(d->periodic_u());
    // The period is 1 and the seam lies at u = 1, so this box takes the end of one period and the
    // start of the next. The result must run on from 0.75 to 1.25 and not be wrapped back or
    // broken in two.
    spl_sur *s = d->subset(par_box(interval(0.75, 1.25), interval(0, 1)));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s, d);
    spline keep(s);
    EXPECT_NEAR(s->param_range_u().start_pt(), 0.75, 1e-12);
    EXPECT_NEAR(s->param_range_u().end_pt(), 1.25, 1e-12);
    // Beyond the seam the original is evaluated one period earlier, so u = 1.1 is compared with
    // its point at 0.1.
    for (double u : {0.8, 1.0, 1.1, 1.2})
        expect_same_point(s->eval_position(par_pos(u, 0.5)), d->eval_position(par_pos(u - (u >= 1 ? 1 : 0), 0.5)),
                          1e-12, std::to_string(u));
}

TEST_F(SplSurBase, BoundsGrowByTheFitTolerance) {
    // The wave's approximation is the flat unit square, so its box must be that square widened by
    // 0.01 on all sides, from −0.01 to 1.01 in x. The exact surface has no tolerance and its box
    // is not widened.
    test_wave_sur *w = new test_wave_sur(0.01);
    exact_spl_sur *e = new exact_spl_sur(flat_square());
    spline a(w), b(e);
    box bw = w->bound(), be = e->bound();
    EXPECT_NEAR(be.low().x(), 0, 1e-12);
    EXPECT_NEAR(be.high().y(), 1, 1e-12);
    EXPECT_NEAR(be.low().z(), 0, 1e-12);
    EXPECT_NEAR(be.high().z(), 0, 1e-12);
    EXPECT_NEAR(bw.low().x(), -0.01, 1e-12);
    EXPECT_NEAR(bw.high().x(), 1.01, 1e-12);
    EXPECT_NEAR(bw.low().z(), -0.01, 1e-12);
    EXPECT_NEAR(bw.high().z(), 0.01, 1e-12);
    // Of a part: only that part's approximation.
    box part = e->bound(par_box(interval(0, 0.5), interval(0, 1)));
    EXPECT_NEAR(part.high().x(), 0.5, 1e-12);
    // The normal cone of a plane is one direction.
    surf_normcone c = e->normal_cone(NULL_REF);
    EXPECT_NEAR(c.angle, 0.0, 1e-9);
    // The absolute value leaves open which way the plane's normal points.
    EXPECT_NEAR(fabs(c.axis.z()), 1.0, 1e-9);
}

TEST_F(SplSurBase, SplitsShareNoDiscontinuityAndDropTheSplitValue) {
    test_wave_sur *w = new test_wave_sur(0.01);
    // One discontinuity lies below the split, one exactly on it and one above. The split value
    // becomes an end of both pieces, so it must vanish from both lists.
    w->u_disc_info.add_discontinuity(0.3, 1);
    w->u_disc_info.add_discontinuity(0.5, 2);
    w->u_disc_info.add_discontinuity(0.8, 1);
    spl_sur *pieces[2] = {nullptr, nullptr};
    w->split_u(0.5, pieces);
    ASSERT_EQ(pieces[0], w);
    ASSERT_NE(pieces[1], nullptr);
    spline lo(pieces[0]), hi(pieces[1]);
    test_wave_sur *up = static_cast<test_wave_sur *>(pieces[1]);
    // The new piece has to inherit the fit tolerance, since its approximation is no better than
    // the whole one was.
    EXPECT_EQ(up->fitol(), 0.01);
    EXPECT_EQ(w->u_disc_info.discontinuous_at(0.3), 1);
    EXPECT_EQ(w->u_disc_info.discontinuous_at(0.8), 0);
    EXPECT_EQ(w->u_disc_info.discontinuous_at(0.5), 0);
    EXPECT_EQ(up->u_disc_info.discontinuous_at(0.8), 1);
    EXPECT_EQ(up->u_disc_info.discontinuous_at(0.3), 0);
    EXPECT_EQ(up->u_disc_info.discontinuous_at(0.5), 0);
    // Outside the range one piece is null and the second definition stays as it was.
    test_wave_sur *other = new test_wave_sur;
    spl_sur *p2[2] = {nullptr, nullptr};
    // The upper piece covers u above 0.5. A split at 2 lies past its end, so everything goes to
    // the first piece and the second is null; at −1 it is the other way round.
    struct {
        double t;
        int first_null;
    } const ends[] = {{2.0, 0}, {-1.0, 1}};
    for (auto const &k : ends) {
        EXPECT_EQ(up->split_spl_sur_u(k.t, other, p2), 0);
        EXPECT_EQ(p2[0] == nullptr, k.first_null != 0) << k.t;
        EXPECT_EQ(p2[1] == nullptr, k.first_null == 0) << k.t;
        // With nothing to split off, the spare definition must not be given an approximation.
        EXPECT_EQ(other->sur(), nullptr);
    }
    // The spare was never handed to an owner, so it has to be deleted here.
    delete other;
}

TEST_F(SplSurBase, TheCommonDataFollowsTheVersion) {
    test_wave_sur *w = new test_wave_sur(0.02);
    spline hold(w);
    w->u_disc_info.add_discontinuity(0.4, 1);
    w->v_disc_info.add_discontinuity(0.6, 3);
    // The fit tolerance is saved from version 103 and discontinuities from 300. What an older file
    // leaves out comes back as its default, zero or no discontinuity.
    struct {
        int version;
        double fitol;
        bool discs;
    } const rows[] = {{300, 0.02, true}, {201, 0.02, false}, {103, 0.02, false}, {102, 0.0, false}};
    for (auto const &r : rows) {
        set_versions(r.version);
        std::string with = saved_text(r.version, [&] { w->spl_sur::save_data(); });
        // The tolerance is written alone in the same version's format, and that text is then
        // searched for in the saved data.
        std::string fit = saved_text(r.version, [&] { write_real(0.02); });
        EXPECT_EQ(with.find(fit) != std::string::npos, r.version >= 103) << r.version << "\n" << with;
        spline keep = saved_and_restored(r.version, w);
        ASSERT_NE(keep.get_spl_sur(), nullptr) << r.version;
        test_wave_sur const *b = static_cast<test_wave_sur const *>(keep.get_spl_sur());
        EXPECT_EQ(b->fitol(), r.fitol) << r.version;
        // The kind's own field follows the same limit as the common tolerance: at 102 it is read
        // back as 0.
        EXPECT_EQ(b->a, r.version > 102 ? 0.02 : 0.0) << r.version;
        EXPECT_EQ(b->u_disc_info.discontinuous_at(0.4), r.discs ? 1 : 0) << r.version;
        EXPECT_EQ(b->v_disc_info.discontinuous_at(0.6), r.discs ? 3 : 0) << r.version;
        EXPECT_EQ(b->sur() != nullptr, true);
    }
}

TEST_F(SplSurBase, SavedAsItsApproximationAndReferredToAfterwards) {
    test_wave_sur *w = new test_wave_sur(0.02);
    spline hold(w);
    // The three versions cover the differing layouts: 300 has the two intervals and subtype
    // brackets, 104 the brackets alone, and 103 neither.
    for (int v : {300, 104, 103}) {
        std::string got = saved_text(v, [&] {
            w->save_as_approx();
            w->save_as_approx();
        });
        std::string first = saved_text(v, [&] {
            if (v >= 104)
                write_subtype_start();
            write_id(v >= 104 ? "exactsur" : "exact");
            w->spl_sur::save_data();
            if (v >= 201) {
                write_interval(interval());
                write_interval(interval());
            }
            if (v >= 104)
                write_subtype_end();
        });
        // From version 104 a definition already written is saved the second time as a reference to
        // entry 0, the first in the table. Version 103 has no references, so the whole text is
        // expected twice.
        std::string ref = saved_text(v, [&] {
            write_subtype_start();
            write_id("ref");
            write_int(0);
            write_subtype_end();
        });
        EXPECT_EQ(got, first + (v >= 104 ? ref : first)) << v;
        // It reads back as an exact definition of the same approximation.
        set_versions(v);
        text_file f;
        // The table is started afresh so that the definition is written in full and not as a
        // reference to an earlier save.
        init_subtype_io_table();
        w->save_as_approx();
        empty_subtype_io_table();
        f.bytes();
        spline keep = restored_definition();
        spl_sur const *e = keep.get_spl_sur();
        ASSERT_NE(e, nullptr);
        // The type name is the same for all three versions, although the id written at 103 is the
        // shorter one.
        EXPECT_STREQ(e->type_name(), "exactsur");
        EXPECT_TRUE(bs3_surface_same(e->sur(), w->sur(), 0.0));
    }
}

TEST_F(SplSurBase, KindsAndApproximationsDecideEquality) {
    exact_spl_sur *a = new exact_spl_sur(biquad()), *b = new exact_spl_sur(biquad());
    exact_spl_sur *c = new exact_spl_sur(biquad(0, 2, 0, 1));
    // Zero amplitude makes the wave as flat as the square beside it, so only the kind can tell
    // them apart. Both orders of comparison are tried because each runs the left operand's
    // operator.
    test_wave_sur *w = new test_wave_sur(0.0);
    exact_spl_sur *f = new exact_spl_sur(flat_square());
    spline ha(a), hb(b), hc(c), hw(w), hf(f);
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *c);
    // The same approximation under two kinds is not the same definition.
    EXPECT_FALSE(*w == *f);
    EXPECT_FALSE(*f == *w);
}

TEST_F(SplSurBase, DebugPrintsTheApproximationAndTheFitTolerance) {
    test_wave_sur *w = new test_wave_sur(0.02);
    spline hold(w);
    std::string t = written([&](FILE *fp) { w->debug_data("@", 0, fp); });
    size_t fit = t.find("\n@fit tolerance ");
    EXPECT_NE(fit, std::string::npos) << t;
    // A null file must print nothing and must not fail.
    EXPECT_EQ(written([&](FILE *) { w->debug_data("@", 0, nullptr); }), "");
}

}  // namespace

namespace {

using namespace splsur_test;

TEST_F(SplSurBase, SideFitIsTheLargestGapAlongEachSide) {
    double const a = 0.05;
    test_wave_sur *w = new test_wave_sur(a);
    exact_spl_sur *e = new exact_spl_sur(biquad());
    spline hw(w), he(e);
    // The gap to the flat approximation is |a sin 3u sin 2v|: along v = 1 its largest value is
    // a sin 2 (at 3u = π/2), along u = 1 it is |a sin 3| (at 2v = π/2), and 0 along u = 0, v = 0.
    struct {
        int side;
        double want;
    } const sides[] = {{0, 0.0}, {1, a * sin(2.0)}, {2, 0.0}, {3, fabs(a * sin(3.0))}};
    // With a = 0.05 side 1 expects 0.0455 and side 3 expects 0.0071. Both peaks lie inside their
    // sides, at u = 0.524 and v = 0.785; looking only at the corners would find no more than
    // 0.0064. The exact surface must show no gap on the same sides.
    for (auto const &s : sides) {
        EXPECT_NEAR(w->measure_side_fit(s.side), s.want, 1e-6) << s.side;
        EXPECT_NEAR(e->measure_side_fit(s.side), 0.0, 1e-12) << s.side;
    }
}

}  // namespace
