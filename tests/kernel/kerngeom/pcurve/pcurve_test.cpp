// Parameter-space curves and their definitions: the sense and offset mapping, inversion near a
// pcurve, the implicit kind over a reversed intersection curve, saved forms, the fit from a 3D
// curve on a cylinder, seam and pole parameters, splits and boxes of periodic curves, names.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/pcurve/exp_par_cur.h"
#include "kernel/kerngeom/pcurve/imp_par_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/pcurve/zk_srf_param_on_crv.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "tests/kernel/kerngeom/intcur/intcur_test_support.h"

using namespace intcur_test;

namespace {

// Straight line in (u, v) with a at t0 and b at t1, so expected values follow by simple
// proportion: from (0,0) to (6,3) over [0, 6], parameter t gives (t, t/2).
bs2_curve line2(par_pos a, par_pos b, double t0, double t1) {
    double got = 0.0;
    bs2_curve c = bs2_curve_make_line(a, b, 0.0, got);
    bs2_curve_reparam(t0, t1, c);
    return c;
}

// The cylinder of radius 2 about z.
cone cylinder() { return cone(position(0, 0, 0), z_axis, vector(2, 0, 0), 1.0, 0.0, 1.0); }

void expect_uv(par_pos const &a, par_pos const &b, double tol, char const *what = "") {
    EXPECT_NEAR(a.u, b.u, tol) << what;
    EXPECT_NEAR(a.v, b.v, tol) << what;
}

// Explicit definition whose type name the test chooses, to try names of different lengths. The
// returned pointer refers to the member string, so it holds only as long as the object does.
class named_par_cur : public exp_par_cur {
public:
    std::string name;
    named_par_cur(bs2_curve c, std::string n) : exp_par_cur(c, 0.0, NULL_REF), name(std::move(n)) {}
    char const *type_name() const override { return name.c_str(); }
};

// Runs f with the debug output sent to a temporary file and the pcurve module's level at 35, and
// returns the text written. The former debug file is put back afterwards, but the level goes to 0
// whatever it was before.
template <class F>
std::string traced35(F f) {
    return written([&](FILE *fp) {
        FILE *old = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        pcurve_module_header.level = 35;
        f();
        pcurve_module_header.level = 0;
        set_debug_file_ptr(old);
    });
}

}  // namespace

class PCurve : public IntcurTest {};

TEST_F(PCurve, SenseAndOffsetMapping) {
    plane pl(position(0, 0, 0), z_axis);
    pcurve p(line2(par_pos(0, 0), par_pos(1, 2), 0.0, 1.0), 0.01, pl);
    // Negation turns the parameter round, so the range [0, 1] becomes [-1, 0], and the offset
    // shifts the result. At t = 0.3, p gives (0.3, 0.6) and q at -0.3 gives (0.8, -0.4).
    pcurve q = -p + par_vec(0.5, -1.0);
    EXPECT_TRUE(q.param_range() == interval(-1.0, 0.0));
    for (double t : {0.0, 0.3, 1.0}) {
        par_pos a, b;
        par_vec da, db, dda, ddb;
        p.eval(t, a, da, dda);
        q.eval(-t, b, db, ddb);
        expect_uv(b, a + par_vec(0.5, -1.0), 1e-12, "position");
        // Reversing the parameter changes the sign of the first derivative, while the second,
        // turned twice, keeps its sign. The constant offset affects neither.
        EXPECT_NEAR(db.u, -da.u, 1e-12);
        EXPECT_NEAR(db.v, -da.v, 1e-12);
        EXPECT_NEAR(ddb.u, dda.u, 1e-12);
        EXPECT_NEAR(ddb.v, dda.v, 1e-12);
    }
    // Sense and offset belong to each pcurve, so both can share one definition; its count of 2
    // shows that no copy was made.
    EXPECT_EQ(p.ref(), q.ref());
    EXPECT_EQ(p.ref()->use_count(), 2);
    EXPECT_DOUBLE_EQ(q.fitol(), 0.01);
}

TEST_F(PCurve, InversionStaysWithinHalfAPeriod) {
    cone cyl = cylinder();
    double per = cyl.param_period_v();
    ASSERT_GT(per, 0.0);
    interval vr = cyl.param_range_v();
    // A pcurve whose v runs past the end of the surface's range.
    double v0 = vr.end_pt() - 0.5, v1 = vr.end_pt() + 0.5;
    // The line leaves the surface's v range at t = 0.5; at t = 0.9 its v is 0.4 past the end.
    pcurve p(line2(par_pos(0, v0), par_pos(1, v1), 0.0, 1.0), 0.0, cyl);
    for (double t : {0.2, 0.5, 0.9}) {
        par_pos own = p.eval_position(t);
        // The point is moved along the cylinder's axis, which leaves its angle alone, so v must
        // come back unchanged although the point is no longer at the pcurve's own position.
        position X = cyl.eval_position(own) + vector(0.0, 0.0, 0.01);
        // The guess t settles which period the answer belongs to. Without it, a point past the
        // seam could come back a whole period away, inside the surface's basic range.
        par_pos got = p.eval_position(X, t);
        EXPECT_LE(fabs(got.v - own.v), per / 2.0) << t;
        EXPECT_NEAR(got.v, own.v, 1e-9) << t;
    }
}

TEST_F(PCurve, ImplicitDefinitionOverAReversedIntcurve) {
    plane pl(position(0, 0, 0), z_axis);
    // The helix carries its own parameter-space line on the plane, (t, t/2) for t in [0, 6], and
    // the expected values below come from it.
    test_helix_cur *h = new test_helix_cur(2.0, 0.5, 0.0, 6.0, 1e-5, NULL_REF, NULL_REF, pl,
                                           line2(par_pos(0, 0), par_pos(6, 3), 0.0, 6.0));
    intcurve ic(h);
    ic.negate();
    pcurve p(ic, 1);
    // A pcurve made from an intcurve and an index has an implicit definition, which is what makes
    // this cast valid. The pointer is borrowed from p.
    imp_par_cur const *d = static_cast<imp_par_cur const *>(p.ref());
    // The negated curve runs over [-6, 0], so t = -2.5 is the helix at 2.5, which gives (2.5,
    // 1.25). The derivative changes sign to (-1, -0.5).
    for (double t : {-5.0, -2.5, -0.5}) {
        par_pos a;
        par_vec da;
        p.eval(t, a, da);
        expect_uv(a, par_pos(-t, -t / 2.0), 1e-9, "at -t");
        EXPECT_NEAR(da.u, -1.0, 1e-9);
        EXPECT_NEAR(da.v, -0.5, 1e-9);
    }
    // Because the intcurve is reversed, the definition cannot hand out the helix's own curve. It
    // gives another and keeps it, as a second call returns the same pointer.
    bs2_curve c = d->cur();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, h->pcurve1());
    EXPECT_EQ(d->cur(), c);
    EXPECT_EQ(p.surf(), h->surf1());
    // Negative index: reversed over the other sense.
    pcurve n(ic, -1);
    // The minus sign adds a reversal on top of the intcurve's, so n at 2 is p at -2, the point (2,
    // 1).
    EXPECT_TRUE(n.reversed());
    expect_uv(n.eval_position(2.0), p.eval_position(-2.0), 1e-12);
}

TEST_F(PCurve, ImplicitSidesAreSavedAsWords) {
    plane pl(position(0, 0, 0), z_axis);
    test_helix_cur *h = new test_helix_cur(2.0, 0.5, 0.0, 6.0, 1e-5, NULL_REF, NULL_REF, pl,
                                           line2(par_pos(0, 0), par_pos(6, 3), 0.0, 6.0));
    intcurve ic(h);
    // The side is written as a word from version 200 on, so 200 itself is tried along with one
    // version above it and one below.
    for (int v : {300, 200, 107}) {
        for (int index : {1, 2}) {
            pcurve p(ic, index);
            std::string got = saved_text(v, [&] { p.ref()->save_data(); });
            // The expected record is the intersection curve followed by the side. The logical's
            // false word comes first, so index 1, being true, gives surf1.
            std::string want = saved_text(v, [&] {
                ic.save_data();
                write_logical(index == 1, 200, "surf2", "surf1");
            });
            EXPECT_EQ(got, want);
            std::string word = saved_text(v, [&] { write_id(index == 1 ? "surf1" : "surf2"); });
            // Looks for the word at the very end of the record. The size is compared first because
            // the subtraction would wrap round if the text were shorter than the word.
            EXPECT_EQ(got.size() >= word.size() && got.compare(got.size() - word.size(), word.size(), word) == 0,
                      v >= 200)
                << got;
        }
    }
}

TEST_F(PCurve, SavedLayoutsNullAndDamagedRecords) {
    plane pl(position(0, 0, 0), z_axis);
    pcurve p(line2(par_pos(0, 0), par_pos(1, 2), 0.0, 1.0), 0.01, pl);
    p += par_vec(3.0, 4.0);
    // 104: the explicit layout, without the offset.
    std::string got = saved_text(104, [&] { save_pcurve(&p); });
    std::string want = saved_text(104, [&] {
        write_id("pcurve");
        write_logical(0, 200, "forward", "reversed");
        bs2_curve_save(p.cur());
        write_real(0.01);
        write_newline(1);
        save_surface(&pl);
        write_newline(1);
    });
    EXPECT_EQ(got, want);
    // One version on each side of 105, from which the offset is saved. A record written at 104
    // comes back with a zero offset.
    for (int v : {104, 300}) {
        set_versions(v);
        text_file f;
        // Writing and reading each start with a fresh subtype table, so the restore depends on the
        // saved text and not on entries left over from the save.
        init_subtype_io_table();
        save_pcurve(&p);
        save_pcurve(nullptr);
        // An identifier that names no known kind of pcurve. The three records are read back below
        // in the order they were written: the pcurve, the null one, then this one.
        write_id("pcurvex");
        empty_subtype_io_table();
        f.bytes();
        init_subtype_io_table();
        std::unique_ptr<pcurve> back(restore_pcurve());
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->type_name(), "exppc-pcurve");
        par_vec o = back->offset();
        EXPECT_EQ(o.u, v >= 105 ? 3.0 : 0.0);
        EXPECT_EQ(o.v, v >= 105 ? 4.0 : 0.0);
        // With the offset taken off, the underlying line must be the same at both versions: half
        // way from (0,0) to (1,2).
        expect_uv(back->eval_position(0.5) - back->offset(), par_pos(0.5, 1.0), 1e-12);
        EXPECT_EQ(restore_pcurve(), nullptr);
        // Volatile makes the check read what is really stored, even when the call is cut short by
        // the error.
        pcurve *volatile damaged = nullptr;
        EXPECT_EQ(trapped([&] { damaged = restore_pcurve(); }), curve_error("UNIMPLEMENTED_CURVE"));
        EXPECT_EQ(damaged, nullptr);
        empty_subtype_io_table();
    }
}

TEST_F(PCurve, FitOfACircleAcrossTheSeamOfACylinder) {
    cone cyl = cylinder();
    ellipse circle(position(0, 0, 1), z_axis, vector(2, 0, 0), 1.0);
    ASSERT_TRUE(circle.periodic());
    pcurve p(circle, cyl, 1e-4);
    ASSERT_NE(p.cur(), nullptr);
    EXPECT_TRUE(bs2_curve_periodic(p.cur()));
    interval r = circle.param_range();
    par_pos prev = p.eval_position(r.start_pt());
    for (int i = 1; i <= 60; ++i) {
        double t = r.interpolate(i / 60.0);
        par_pos uv = p.eval_position(t);
        // One step of sixty turns the angle by about 0.105, well under the limit, whereas a jump
        // back across the seam would be close to a whole turn.
        EXPECT_LT(fabs(uv.v - prev.v), 0.2) << "continuous at " << t;
        prev = uv;
        expect_near(cyl.eval_position(uv), circle.eval_position(t), 1e-4, "on the circle");
    }
    // Once round: the ends lie a period apart in the angle.
    par_vec g = p.eval_position(r.end_pt()) - p.eval_position(r.start_pt());
    // Start and end are the same point in space, yet v has moved on by a full period. The height
    // is constant, so u must not drift.
    EXPECT_NEAR(fabs(g.v), cyl.param_period_v(), 1e-9);
    EXPECT_NEAR(g.u, 0.0, 1e-9);
}

TEST_F(PCurve, SeamAndPoleParameters) {
    cone cyl = cylinder();
    interval vr = cyl.param_range_v();
    // A line along the seam of the cylinder.
    position on_seam = cyl.eval_position(par_pos(0.0, vr.start_pt()));
    straight seam(on_seam, z_axis);
    for (int reversed : {0, 1}) {
        par_pos uv = zk_srf_param_on_crv(cyl, 0.0, seam, reversed, 0);
        // Independently: the side from the normal, the tangent and the v direction there.
        position O;
        vector d[2];
        cyl.eval(par_pos(0.0, vr.start_pt()), O, d);
        unit_vector tau = reversed ? -z_axis : z_axis;
        // The normal crossed with the direction of travel points to the left of the line; its
        // component along increasing v tells whether that side lies at the start or the end of the
        // v range. Reversing the travel flips the sign.
        double side = (cyl.eval_normal(par_pos(0.0, vr.start_pt())) * tau) % normalise(d[1]);
        EXPECT_EQ(uv.v, side > 0.0 ? vr.start_pt() : vr.end_pt()) << reversed;
        EXPECT_NEAR(uv.u, 0.0, 1e-9);
    }
    // The same point on the same line gets opposite ends of the v range for the two senses, so the
    // sense alone decides between the seam's two parameters.
    par_pos a = zk_srf_param_on_crv(cyl, 0.0, seam, 0, 0), b = zk_srf_param_on_crv(cyl, 0.0, seam, 1, 0);
    EXPECT_NE(a.v, b.v);

    // A meridian of a sphere through its pole: only an end is a pole.
    sphere sp(position(0, 0, 0), 1.0);
    position pole = sp.centre + sp.pole_dir;
    // The line touches the sphere at the pole, at parameter 0. The two calls below differ only in
    // the last argument: 0 treats the point as an end of the curve, -1 does not. The debug trace
    // shows whether the pole branch was taken.
    straight through(pole, normalise(vector(1.0, 0.0, 0.0)));
    std::string at_end = traced35([&] { zk_srf_param_on_crv(sp, 0.0, through, 0, 0); });
    std::string inside = traced35([&] { zk_srf_param_on_crv(sp, 0.0, through, 0, -1); });
    EXPECT_NE(at_end.find("pole "), std::string::npos) << at_end;
    EXPECT_EQ(inside.find("pole "), std::string::npos) << inside;
}

TEST_F(PCurve, SplitAndBoundOfAPeriodicCurve) {
    cone cyl = cylinder();
    ellipse circle(position(0, 0, 1), z_axis, vector(2, 0, 0), 1.0);
    pcurve base(circle, cyl, 1e-4);
    double const P = base.param_period();
    ASSERT_NE(P, 0.0);
    interval r = base.param_range();
    // The change in (u, v) over one turn. Going on by a period must add exactly this, which is
    // what the splits below are measured against.
    par_vec g = base.eval_position(r.end_pt()) - base.eval_position(r.start_pt());
    ASSERT_NEAR(fabs(g.v), cyl.param_period_v(), 1e-9);
    // Whatever the split, the pcurve runs on round the same circle without jumps: at t its
    // image is the circle's point at t (at -t when reversed).
    auto runs_on = [&](pcurve const &p, char const *what) {
        interval pr = p.param_range();
        par_pos prev = p.eval_position(pr.start_pt());
        for (int i = 0; i <= 40; ++i) {
            double t = pr.interpolate(i / 40.0);
            par_pos uv = p.eval_position(t);
            // The allowance is twice the fit tolerance. A reversed pcurve is compared at -t
            // because the circle itself keeps its own sense.
            expect_near(cyl.eval_position(uv), circle.eval_position(p.reversed() ? -t : t), 2e-4, what);
            EXPECT_LT((uv - prev).len(), 0.3) << what << " jumps at " << t;
            prev = uv;
        }
    };
    {
        // At the high end all of it lies before: the curve runs on a period later, g on.
        pcurve p(base);
        std::unique_ptr<pcurve> before(p.split(r.end_pt()));
        // The part before is handed back without a definition, since a periodic curve stays in one
        // piece and p goes on holding all of it.
        EXPECT_EQ(before->ref(), nullptr);
        EXPECT_NEAR(p.offset().u, g.u, 1e-12);
        EXPECT_NEAR(p.offset().v, g.v, 1e-12);
        EXPECT_NEAR(p.param_range().start_pt(), r.end_pt(), 1e-12);
        // One past the new start is the same place as one past the old start, a turn later, so it
        // differs from the base by g.
        expect_uv(p.eval_position(r.end_pt() + 1.0), base.eval_position(r.start_pt() + 1.0) + g, 1e-9);
        runs_on(p, "split at the end");
    }
    for (int reversed : {0, 1}) {
        // In the middle the two parts join again, starting at the split.
        pcurve p = reversed ? -base : base;
        // Measured before the split, which changes p. For the reversed curve the turn goes the
        // other way, so this is the negative of g.
        par_vec gp = p.eval_position(p.param_range().end_pt()) - p.eval_position(p.param_range().start_pt());
        double t = reversed ? -r.mid_pt() : r.mid_pt();
        par_pos at = p.eval_position(t);
        std::unique_ptr<pcurve> before(p.split(t));
        EXPECT_EQ(before->ref(), nullptr);
        ASSERT_NE(p.cur(), nullptr);
        EXPECT_NEAR(p.param_range().start_pt(), t, 1e-9);
        EXPECT_NEAR(p.param_range().length(), P, 1e-9);
        // In the forward case the offset stays at zero; in the reversed case it takes up one whole
        // turn, which moves (u, v) by a period but not the point on the surface.
        EXPECT_NEAR(p.offset().v, reversed ? gp.v : 0.0, 1e-12);
        // The start stays where it was on the surface, (u, v) moved by whole periods at most.
        expect_near(cyl.eval_position(p.eval_position(t)), cyl.eval_position(at), 1e-9, "start");
        runs_on(p, reversed ? "reversed split" : "forward split");
    }
    // A short stretch, one that takes in negative parameters, and the full range. The box may be
    // larger than the curve needs, but it must hold all the sampled points.
    for (interval want : {interval(1.0, 3.0), interval(-2.0, 2.5), interval(r.start_pt(), r.end_pt())}) {
        par_box b = base.bound(want);
        for (int i = 0; i <= 20; ++i) {
            par_pos uv = base.eval_position(want.interpolate(i / 20.0));
            EXPECT_TRUE(uv << b) << want.start_pt() << " " << i;
        }
    }
}

TEST_F(PCurve, TypeNamesAreCutWhenLong) {
    struct {
        size_t length;
        // The suffix has 7 characters, so a name of 31 makes 38 and still gets it, while one of 32
        // would make 39 and goes without. A name standing alone is cut to 39 characters, so 45
        // loses its last 6.
        bool suffixed;
    } const rows[] = {{5, true}, {31, true}, {32, false}, {45, false}};
    for (auto const &rw : rows) {
        std::string name(rw.length, 'p');
        pcurve p(new named_par_cur(line2(par_pos(0, 0), par_pos(1, 1), 0.0, 1.0), name));
        EXPECT_EQ(std::string(p.type_name()), rw.suffixed ? name + "-pcurve" : name.substr(0, 39));
    }
}
