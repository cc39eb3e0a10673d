// The sweep surface: exact evaluation against closed forms of two sweeps (a drafted plane
// strip along a line, an annulus swept round a circle), construction, copies, splits,
// transforms, and the saved forms.

#include "kernel/zk_husk/sweep/sweep_spl_sur.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "kernel/kernutil/spline/bs3_curve_make_cur.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/callback/callback.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_errmod.h"
#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/law/path_laws.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/sweep/sweep_options.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/kernutil/law/law_test_support.h"
#include "tests/support/test_helpers.h"

using namespace splsur_test;
using law_test::parse;


namespace {

// Compares component by component and carries the caller's label, because most calls sit in loops
// where the line of the failure would not tell which point it was.
void expect_vec(vector const &got, vector const &want, double tol, std::string const &what) {
    EXPECT_NEAR(got.x(), want.x(), tol) << what;
    EXPECT_NEAR(got.y(), want.y(), tol) << what;
    EXPECT_NEAR(got.z(), want.z(), tol) << what;
}

// Laws held for one sweep; the sweep holds its own uses.
struct sweep_laws {
    // Keeping these uses in the test lets it compare counts and pointers after the sweep has taken
    // its own, and frees the laws when the test ends.
    law_use rail, draft, scale;
    sweep_laws(char const *r, char const *d) : rail(parse(r)), draft(parse(d)), scale(parse("VEC(1,1,1)")) {}
};

// P1: the strip u along y at x = 1 swept up z over [0, 4], drafted 0.1 v outwards in x.
std::unique_ptr<sweep_spl_sur> p1(sweep_laws &l) {
    // The curves may be locals, as the surface returned here outlives them and must keep copies of
    // its own. The draft moves the shape along its tangent crossed with the path's, y x z = x, so
    // at v = 4 the strip stands at x = 1.4.
    straight shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    straight path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    return std::unique_ptr<sweep_spl_sur>(new sweep_spl_sur(shape, path, l.rail.get(), l.draft.get(),
                                                            l.scale.get(), interval(0, 2), interval(0, 4), 1,
                                                            nullptr, nullptr, NULL_REF));
}

// P2: the segment [2, 3] of the x axis swept round the unit circle of radius 2: an annulus.
std::unique_ptr<sweep_spl_sur> p2(sweep_laws &l, unit_vector const &dir = unit_vector(1, 0, 0)) {
    // The segment starts at the point (2, 0, 0) where the path starts, so after an angle v the
    // point u lies at distance 2 + u from the axis. Passing z as dir stands the segment upright,
    // and the same path then sweeps a cylinder.
    straight shape(position(2, 0, 0), dir, 1);
    ellipse path(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
    return std::unique_ptr<sweep_spl_sur>(new sweep_spl_sur(shape, path, l.rail.get(), l.draft.get(),
                                                            l.scale.get(), interval(0, 1), interval(0, 2 * M_PI),
                                                            1, nullptr, nullptr, NULL_REF));
}

char const *const P1_RAIL = "VEC(1,0,0)";
char const *const P1_DRAFT = "0.1*X";
// The rail turns together with the path and always points away from the centre, which keeps the
// shape in the same place relative to the path all the way round.
char const *const P2_RAIL = "VEC(COS(X),SIN(X),0)";

struct closed_case {
    char const *name;
    int which;  // 1: P1; 2: P1 with rail (2,0,0), no draft; 3: P2; 4: P2 with the shape along z
    // Writes the point X, the first derivatives in the order X_u, X_v and the second ones in the
    // order X_uu, X_uv, X_vv, the same layout that eval fills.
    void (*form)(double u, double v, position &X, vector d1[2], vector d2[3]);
};

void p1_form(double u, double v, position &X, vector d1[2], vector d2[3]) {
    X = position(1 + 0.1 * v, u, v);
    d1[0] = vector(0, 1, 0);
    d1[1] = vector(0.1, 0, 1);
    d2[0] = d2[1] = d2[2] = vector(0, 0, 0);
}
// The rail is not brought to unit length. A rail of length 2 doubles the profile across the path,
// so x goes from 1 to 2 and y from u to 2u, while the height v along the path stays as it is.
void p1_wide_form(double u, double v, position &X, vector d1[2], vector d2[3]) {
    X = position(2, 2 * u, v);
    d1[0] = vector(0, 2, 0);
    d1[1] = vector(0, 0, 1);
    d2[0] = d2[1] = d2[2] = vector(0, 0, 0);
}
// A quadratic draft gives a second derivative in v that is not zero: 0.1 v² has the derivatives
// 0.2 v and 0.2. The linear cases cannot show an error in that term.
void p1_square_form(double u, double v, position &X, vector d1[2], vector d2[3]) {
    X = position(1 + 0.1 * v * v, u, v);
    d1[0] = vector(0, 1, 0);
    d1[1] = vector(0.2 * v, 0, 1);
    d2[0] = d2[1] = vector(0, 0, 0);
    d2[2] = vector(0.2, 0, 0);
}
// The speed round the circle grows with u, so the mixed derivative is not zero here, unlike in the
// other forms of this group.
void annulus_form(double u, double v, position &X, vector d1[2], vector d2[3]) {
    double const r = 2 + u, c = cos(v), s = sin(v);
    X = position(r * c, r * s, 0);
    d1[0] = vector(c, s, 0);
    d1[1] = vector(-r * s, r * c, 0);
    d2[0] = vector(0, 0, 0);
    d2[1] = vector(-s, c, 0);
    d2[2] = vector(-r * c, -r * s, 0);
}
// The shape runs along the axis, so u is the height and the radius stays at 2. The mixed
// derivative vanishes because the circular motion is the same at each height.
void cylinder_form(double u, double v, position &X, vector d1[2], vector d2[3]) {
    double const c = cos(v), s = sin(v);
    X = position(2 * c, 2 * s, u);
    d1[0] = vector(0, 0, 1);
    d1[1] = vector(-2 * s, 2 * c, 0);
    d2[0] = vector(0, 0, 0);
    d2[1] = vector(0, 0, 0);
    d2[2] = vector(-2 * c, -2 * s, 0);
}

class SweepSurface : public SplsurTest {
protected:
    // The number of laws alive before the test body runs. The count is global, so only the
    // difference across a test says anything about that test.
    int laws_at_start = 0;
    void SetUp() override {
        SplsurTest::SetUp();
        // Taken after the base class has set up, so that laws made there do not count against the
        // test.
        laws_at_start = law::how_many_laws;
    }
    void TearDown() override {
        // The locals of the test body are destroyed by now, surfaces and laws included, so a law
        // still alive is one that somebody failed to give back. This makes each test of the class
        // a leak test as well, also those that end in an error.
        EXPECT_EQ(law::how_many_laws, laws_at_start) << "laws left alive";
        EXPECT_EQ(sweep_selfint_option.count(), 0) << "sweep_selfint left on";
        SplsurTest::TearDown();
    }
};

}  // namespace

TEST_F(SweepSurface, EvaluatesToTheClosedForms) {
    closed_case const cases[] = {
        {"P1", 1, p1_form},
        {"P1 rail (2,0,0) no draft", 2, p1_wide_form},
        {"P2 annulus", 3, annulus_form},
        {"P2 shape along z", 4, cylinder_form},
        {"P1 draft 0.1 X^2", 5, p1_square_form},
    };
    for (closed_case const &c : cases) {
        std::unique_ptr<sweep_laws> l;
        std::unique_ptr<sweep_spl_sur> s;
        if (c.which == 1) {
            l.reset(new sweep_laws(P1_RAIL, P1_DRAFT));
            s = p1(*l);
        } else if (c.which == 5) {
            // The same strip with a quadratic draft, so its offset at v = 2 is 0.4 where the
            // linear draft gives 0.2.
            l.reset(new sweep_laws(P1_RAIL, "0.1*X^2"));
            s = p1(*l);
        } else if (c.which == 2) {
            l.reset(new sweep_laws("VEC(2,0,0)", "0"));
            s = p1(*l);
        } else {
            l.reset(new sweep_laws(P2_RAIL, "0"));
            s = p2(*l, c.which == 3 ? unit_vector(1, 0, 0) : unit_vector(0, 0, 1));
        }
        interval const U = s->get_u_range(), V = s->get_v_range();
        for (double fu : {0.0, 0.25, 0.5, 1.0})
            for (double fv : {0.0, 0.25, 0.5, 0.8}) {
                // Turns fractions into parameters of the surface's own ranges. For the strip, fv =
                // 0.25 means v = 1, and for the annulus it means a quarter turn.
                double const u = U.start_pt() + fu * U.length(), v = V.start_pt() + fv * V.length();
                position X, W;
                vector d1[2], d2[3], w1[2], w2[3];
                s->eval(par_pos(u, v), X, d1, d2);
                c.form(u, v, W, w1, w2);
                std::string const at = std::string(c.name) + " at " + std::to_string(u) + " " + std::to_string(v);
                expect_vec(X - position(0, 0, 0), W - position(0, 0, 0), 1e-9, at + " X");
                expect_vec(d1[0], w1[0], 1e-9, at + " Xu");
                expect_vec(d1[1], w1[1], 1e-9, at + " Xv");
                expect_vec(d2[0], w2[0], 1e-9, at + " Xuu");
                expect_vec(d2[1], w2[1], 1e-9, at + " Xuv");
                expect_vec(d2[2], w2[2], 1e-9, at + " Xvv");
                // The position alone agrees with the full evaluation.
                position Y;
                // Asks for the position without derivatives, a request that may be served
                // differently inside. The two answers are held to 1e-12, closer than either is to
                // the closed form.
                s->eval(par_pos(u, v), Y);
                expect_vec(Y - X, vector(0, 0, 0), 1e-12, at + " position only");
            }
    }
}

TEST_F(SweepSurface, ConstructionKeepsTheFitAndTheStartFrame) {
    sweep_laws l(P1_RAIL, P1_DRAFT);
    std::unique_ptr<sweep_spl_sur> s = p1(l);
    // A straight shape on a straight path with a linear draft is bilinear, so one span in each
    // direction is enough to hold it.
    EXPECT_EQ(bs3_surface_nspans_u(s->sur()), 1);
    EXPECT_EQ(bs3_surface_nspans_v(s->sur()), 1);
    EXPECT_NEAR(s->fitol(), 10 * resfit, 1e-15);
    double fit = 0;
    // Building the approximation again from the finished surface must report the same fit. The new
    // spline belongs to the caller, who deletes it.
    bs3_surface again = make_sweep_approx(*s, fit);
    EXPECT_NEAR(fit, 10 * resfit, 1e-15);
    bs3_surface_delete(again);
    // The NULL_REF passed by p1 gives no shape normal, so a normal sweep stores the direction of
    // the path at its start, here z.
    expect_vec(s->get_shape_nor(), vector(0, 0, 1), 1e-12, "normal sweep takes the tangent");
    EXPECT_EQ(sweep_selfint_option.count(), 0);
    // The approximation follows the exact surface.
    position A = bs3_surface_position(par_pos(1, 2), s->sur());
    // At (1, 2) the exact point is x = 1 + 0.1 * 2 = 1.2, y = 1, z = 2.
    expect_vec(A - position(1.2, 1, 2), vector(0, 0, 0), 1e-6, "approximation");
}

// The limit is tested from both sides. The path runs along z, so the part of the unit rail along
// the path is the cosine of the angle: 0.0087 at 89.5 degrees, which is accepted, and 0.035 at 88,
// which is refused.
TEST_F(SweepSurface, RailMustBeNearlyPerpendicularAndLawsGiven) {
    struct {
        double degrees;
        bool accepted;
    } const cases[] = {{90, true}, {89.5, true}, {88, false}};
    for (auto const &c : cases) {
        double const a = c.degrees * M_PI / 180;
        sweep_laws l(P1_RAIL, "0");
        l.rail.reset(new vector_law(vector(sin(a), 0, cos(a))));
        // The surface is a temporary that dies inside the call, so nothing of it is left whether
        // it was built or refused. An error number of 0 means that nothing was raised.
        int const err = law_test::trapped([&] { p1(l); });
        EXPECT_EQ(err, c.accepted ? 0 : LAW_BAD_RAIL_LAW) << c.degrees;
    }
    sweep_laws l(P1_RAIL, P1_DRAFT);
    straight line(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    int const err = law_test::trapped([&] {
        // Only the draft law is missing here, and the constructor must report that before it uses
        // the law.
        sweep_spl_sur s(line, line, l.rail.get(), nullptr, l.scale.get(), interval(0, 1), interval(0, 1), 1,
                        nullptr, nullptr, NULL_REF);
    });
    EXPECT_EQ(err, NULL_LAW);
}

TEST_F(SweepSurface, CopySharesTheLawsAndEquality) {
    sweep_laws l(P1_RAIL, P1_DRAFT);
    std::unique_ptr<sweep_spl_sur> s = p1(l);
    // Reads the count instead of assuming one, since the test's own law_use and the surface both
    // hold uses. What matters is that a copy adds exactly one.
    int const uses = s->get_rail_law()->use_count();
    std::unique_ptr<sweep_spl_sur> c(static_cast<sweep_spl_sur *>(s->copy()));
    EXPECT_EQ(s->get_rail_law()->use_count(), uses + 1);
    EXPECT_EQ(c->get_draft_law(), s->get_draft_law());
    EXPECT_TRUE(*c == *s);
    sweep_laws m(P1_RAIL, P1_DRAFT);
    std::unique_ptr<sweep_spl_sur> t = p1(m);
    // Two sweeps are equal only if they share the same law objects. Laws parsed from the same text
    // are not enough here, unlike in the comparison of sweep options.
    EXPECT_FALSE(*t == *s) << "equal but distinct laws";
    c.reset();
    EXPECT_EQ(s->get_rail_law()->use_count(), uses);
}

TEST_F(SweepSurface, SplitsKeepTheRightRanges) {
    sweep_laws l(P1_RAIL, P1_DRAFT);
    {
        std::unique_ptr<sweep_spl_sur> whole = p1(l);
        spl_sur *pieces[2] = {nullptr, nullptr};
        spl_sur &def = *whole;
        def.split_u(0.5, pieces);
        sweep_spl_sur *a = dynamic_cast<sweep_spl_sur *>(pieces[0]);
        sweep_spl_sur *b = dynamic_cast<sweep_spl_sur *>(pieces[1]);
        ASSERT_TRUE(a && b);
        // A split in u really cuts the range: [0, 2] becomes [0, 0.5] and [0.5, 2]. The parameters
        // are not shifted, so (1, 2) names the same point on the upper piece as on the whole
        // surface.
        EXPECT_EQ(a->get_u_range(), interval(0, 0.5));
        EXPECT_EQ(b->get_u_range(), interval(0.5, 2));
        EXPECT_EQ(b->get_v_range(), interval(0, 4));
        position X;
        b->eval(par_pos(1, 2), X);
        expect_vec(X - position(1.2, 1, 2), vector(0, 0, 0), 1e-12, "upper piece");
        // A piece may be the surface that was split, which whole already owns. Deleting it here as
        // well would free it twice.
        if (pieces[1] != &def)
            delete pieces[1];
    }
    {
        std::unique_ptr<sweep_spl_sur> whole = p1(l);
        spl_sur *pieces[2] = {nullptr, nullptr};
        spl_sur &def = *whole;
        def.split_v(1.0, pieces);
        sweep_spl_sur *a = dynamic_cast<sweep_spl_sur *>(pieces[0]);
        sweep_spl_sur *b = dynamic_cast<sweep_spl_sur *>(pieces[1]);
        ASSERT_TRUE(a && b);
        // After a split in v both pieces still report the whole range [0, 4]. The draft is a
        // function of the path parameter, so it must go on counting from v = 0: at v = 2 the
        // offset is 0.2, though the split was made at 1.
        EXPECT_EQ(a->get_v_range(), interval(0, 4));
        EXPECT_EQ(b->get_v_range(), interval(0, 4));
        position X;
        b->eval(par_pos(1, 2), X);
        expect_vec(X - position(1.2, 1, 2), vector(0, 0, 0), 1e-12, "keeps the draft origin");
        if (pieces[1] != &def)
            delete pieces[1];
    }
}

TEST_F(SweepSurface, TransformMovesPointsAndWrapsTheRail) {
    sweep_laws l(P2_RAIL, "0");
    std::unique_ptr<sweep_spl_sur> s = p2(l);
    // Kept as a bare pointer to show that the transform leaves the scale law alone, as the same
    // object. The surface holds its use throughout.
    law *scale = s->get_scale_law();
    transf const r = rotate_transf(M_PI / 2, vector(0, 0, 1));
    *s *= r;
    EXPECT_EQ(s->get_scale_law(), scale);
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 1.0, 2.5}) {
            position X, W;
            vector w1[2], w2[3];
            s->eval(par_pos(u, v), X);
            // Turning the annulus by a quarter about its own axis is the same as moving on by pi/2
            // in v, so the untransformed form can serve as the answer.
            annulus_form(u, v + M_PI / 2, W, w1, w2);
            expect_vec(X - W, vector(0, 0, 0), 1e-9, "rotated annulus");
        }
    sweep_laws m(P1_RAIL, P1_DRAFT);
    std::unique_ptr<sweep_spl_sur> t = p1(m);
    *t *= reflect_transf(vector(0, 1, 0));
    position X;
    t->eval(par_pos(1, 2), X);
    // The reflection turns the shape's tangent from y to -y, and with it the cross product that
    // points the draft. The strip must still lean towards larger x: the point is (1.2, -1, 2),
    // while a draft that flipped would give 0.8.
    expect_vec(X - position(1.2, -1, 2), vector(0, 0, 0), 1e-9, "reflected strip");
}

namespace {

// Splits at white space, so comparisons of saved text do not depend on where the lines of a record
// break.
std::vector<std::string> words(std::string const &text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Returns up to n words from the first one that equals the wanted word, joined by single blanks,
// or the empty string if it does not occur. Text before the record, such as a file header, is
// skipped in this way.
std::string joined_from(std::string const &text, std::string const &first, size_t n) {
    std::vector<std::string> all = words(text);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == first) {
            std::string out;
            for (size_t j = i; j < all.size() && j < i + n; ++j)
                out += (j > i ? " " : "") + all[j];
            return out;
        }
    return "";
}

// Searches the warnings gathered since init_warnings was last called. A test that wants to know
// about one save must therefore clear the list just before it.
bool warned(int code) {
    int *list = nullptr;
    int const n = get_warnings(list);
    for (int i = 0; i < n; ++i)
        if (list[i] == code)
            return true;
    return false;
}

}  // namespace

TEST_F(SweepSurface, SavedRecordAndRoundTrips) {
    std::string const head =
        "sweepsur normal straight 1 0 0 0 1 0 I I straight 0 0 0 0 0 1 I I normal 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 0 "
        "2 0 4 0 0.4000000000000000222";
    // Only as many words as head has are compared, so whatever follows it in the record is left
    // open.
    size_t const n = words(head).size();
    for (int version : {202, 201}) {
        sweep_laws l(P1_RAIL, P1_DRAFT);
        // The spline takes over the surface that release() gives up and deletes it at the end of
        // the loop body.
        spline held(p1(l).release());
        sweep_spl_sur const *s = static_cast<sweep_spl_sur const *>(held.get_spl_sur());
        // Written twice: once as text to compare with head, and below into a file from which the
        // definition is read back.
        std::string const text = saved_text(version, [&] { save_subtype(s); });
        EXPECT_EQ(joined_from(text, "sweepsur", n), head) << version;
        set_versions(version);
        text_file f;
        init_subtype_io_table();
        save_subtype(s);
        empty_subtype_io_table();
        f.bytes();
        spline back = restored_definition();
        sweep_spl_sur const *r = dynamic_cast<sweep_spl_sur const *>(back.get_spl_sur());
        ASSERT_NE(r, nullptr) << version;
        // The restored surface has the same shape but laws of its own, and equality goes by law
        // object, so the two compare unequal. The evaluated point and derivative show that the
        // content came through.
        EXPECT_FALSE(*r == *s) << "restored laws are other objects";
        position X;
        vector d1[2];
        r->eval(par_pos(1, 2), X, d1);
        expect_vec(X - position(1.2, 1, 2), vector(0, 0, 0), 1e-9, "restored point");
        expect_vec(d1[1], vector(0.1, 0, 1), 1e-9, "restored v derivative");
        // The rail must still be known as constant after being read back, not merely give equal
        // values.
        EXPECT_TRUE(r->get_rail_law()->constant());
    }
}

TEST_F(SweepSurface, OldVersionsTakeTheApproximationOfVaryingLaws) {
    // The annulus has a rail that varies along the path. Version 201 cannot store such a law, so
    // the save falls back on the spline approximation, written as exactsur, and leaves a warning.
    sweep_laws l(P2_RAIL, "0");
    spline held(p2(l).release());
    // Clears the list so that the warning looked for afterwards can only come from this save.
    init_warnings();
    std::string const text = saved_text(201, [&] { save_subtype(held.get_spl_sur()); });
    EXPECT_TRUE(warned(LAW_SAVE_APPROX));
    EXPECT_NE(text.find("exactsur"), std::string::npos);
    EXPECT_EQ(text.find("sweepsur"), std::string::npos);
    init_warnings();
    sweep_laws m(P1_RAIL, P1_DRAFT);
    spline other(p1(m).release());
    // The strip has plain laws, which version 201 writes in full. At 102 even this one must not
    // appear as a sweepsur.
    std::string const old = saved_text(102, [&] { save_subtype(other.get_spl_sur()); });
    EXPECT_EQ(old.find("sweepsur"), std::string::npos);
}

TEST_F(SweepSurface, ParamFindsThePointsParameters) {
    sweep_laws a(P1_RAIL, P1_DRAFT), b(P2_RAIL, "0");
    std::unique_ptr<sweep_spl_sur> s1 = p1(a), s2 = p2(b);
    struct {
        sweep_spl_sur const *s;
        par_pos uv;
    } const cases[] = {{s1.get(), par_pos(1, 2)}, {s1.get(), par_pos(0.3, 3.5)}, {s2.get(), par_pos(0.5, M_PI / 2)},
                       {s2.get(), par_pos(0.2, 4.0)}};
    // Evaluates a point and asks for its parameters back, so no closed form is needed. The last
    // case, v = 4, lies past the half turn, where a search that found only the nearer half of the
    // circle would fail.
    for (auto const &c : cases) {
        position X;
        c.s->eval(c.uv, X);
        par_pos const got = c.s->param(X);
        EXPECT_NEAR(got.u, c.uv.u, 1e-6);
        EXPECT_NEAR(got.v, c.uv.v, 1e-6);
    }
}

// A path that counts its evaluations: asking for nothing evaluates nothing.
class counting_straight : public straight {
public:
    // Static, because the surface works on its own copies of the curves: the count has to be
    // common to all of them.
    static int evaluations;
    using straight::straight;
    // A copy must be a counting curve too. If it fell back to a plain straight, the surface would
    // evaluate without being counted and the test would pass for nothing.
    curve *make_copy() const override { return new counting_straight(*this); }
    int evaluate(double t, position &P, vector **d, int nd, evaluate_curve_side side) const override {
        ++evaluations;
        return straight::evaluate(t, P, d, nd, side);
    }
};
int counting_straight::evaluations = 0;

TEST_F(SweepSurface, EvalWithNothingAskedEvaluatesNothing) {
    sweep_laws l(P1_RAIL, P1_DRAFT);
    counting_straight shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    counting_straight path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    sweep_spl_sur s(shape, path, l.rail.get(), l.draft.get(), l.scale.get(), interval(0, 2), interval(0, 4), 1,
                    nullptr, nullptr, NULL_REF);
    // Building the surface evaluates the curves many times to make its approximation, so the count
    // starts afresh here.
    counting_straight::evaluations = 0;
    s.eval(par_pos(1, 2), NULL_REF);
    EXPECT_EQ(counting_straight::evaluations, 0);
    position X;
    s.eval(par_pos(1, 2), X);
    // The counterpart that gives the zero above its meaning: the same call with a position to fill
    // does reach the counter.
    EXPECT_GT(counting_straight::evaluations, 0);
}

TEST_F(SweepSurface, OldRecordOnATwistedPathIsRefusedLeavingNothing) {
    // A cubic path whose control points span space: no plane holds it.
    position const ends[2] = {position(0, 0, 0), position(1, 1, 1)};
    // With end tangents (0, 0, 3) and (3, 0, 0), the inner control points are a third of a tangent
    // from the ends: (0, 0, 1) and (0, 1, 1). Together with (0, 0, 0) and (1, 1, 1) they are not
    // in one plane.
    double const knots[6] = {0, 0, 0, 1, 1, 1};
    intcurve path(bs3_curve_interp_knots(2, ends, knots, vector(0, 0, 3), vector(3, 0, 0)), 0.0);
    straight shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    sweep_laws l(P1_RAIL, P1_DRAFT);
    spline held(new sweep_spl_sur(shape, path, l.rail.get(), l.draft.get(), l.scale.get(), interval(0, 2),
                                  interval(0, 1), 1, nullptr, nullptr, NULL_REF));
    set_versions(201);
    text_file f;
    init_subtype_io_table();
    save_subtype(held.get_spl_sur());
    empty_subtype_io_table();
    // The record really was written as a sweep, so the error below comes from reading it and not
    // from a save that went another way.
    EXPECT_NE(f.bytes().find("sweepsur"), std::string::npos);
    // Nothing of the half-read surface may stay behind. The test has no check of its own for that
    // and relies on the count of laws taken in TearDown.
    int const err = law_test::trapped([&] { spline back = restored_definition(); });
    EXPECT_EQ(err, LAW_MR);
}

TEST_F(SweepSurface, ARangeBeyondAnyCurveIsRefusedLeavingNothing) {
    // Fitting the path over a damaged range overflows: the fit made so far goes with the error.
    sweep_laws l(P1_RAIL, P1_DRAFT);
    spline held(p1(l).release());
    std::string text = saved_text(202, [&] { save_subtype(held.get_spl_sur()); });
    // Finds the line that holds the two ranges, [0, 2] and [0, 4], with its line breaks, so that
    // the same digits elsewhere cannot match. If the format changes, the assertion prints the
    // text.
    size_t const at = text.find("\n0 2 0 4 \n");
    ASSERT_NE(at, std::string::npos) << text;
    // Replaces exactly the 10 characters searched for. 3e156 is itself a valid double and is read
    // without trouble, but its square, 9e312, is beyond the largest one, about 1.8e308.
    text.replace(at, 10, "\n0 2 0 3e156 \n");
    set_versions(202);
    // The handle closes the temporary file on each way out. QtxFile is declared after it and so is
    // destroyed first, while the file is still open.
    std::unique_ptr<FILE, int (*)(FILE *)> fp(tmpfile(), fclose);
    fputs(text.c_str(), fp.get());
    rewind(fp.get());
    QtxFile file(fp.get());
    set_savres_file(&file);
    int const err = law_test::trapped([&] { spline back = restored_definition(); });
    // Takes the local file out of use before it goes out of scope. trapped returns normally even
    // after an error, so this line is reached in either case.
    set_savres_file(nullptr);
    EXPECT_NE(err, 0);
}

TEST_F(SweepSurface, NormalsAndParameterDirections) {
    sweep_laws b(P2_RAIL, "0");
    std::unique_ptr<sweep_spl_sur> annulus = p2(b);
    for (double v : {0.0, 1.0, 4.0}) {
        // The normal is constant, and its sign comes from X_u x X_v: the outward radius crossed
        // with the direction of travel gives +z.
        expect_vec(annulus->eval_normal(par_pos(0.5, v)), vector(0, 0, 1), 1e-12, "annulus normal");
        // The radial direction is u at unit speed; the circumferential one v at 1 / radius.
        par_vec const radial = annulus->param_unitvec(unit_vector(cos(v), sin(v), 0), par_pos(0.5, v));
        EXPECT_NEAR(radial.u, 1, 1e-12);
        EXPECT_NEAR(radial.v, 0, 1e-12);
        // At u = 0.5 the radius is 2.5, so one unit of length round the circle is 1 / 2.5 = 0.4 of
        // the parameter v.
        par_vec const round = annulus->param_unitvec(unit_vector(-sin(v), cos(v), 0), par_pos(0.5, v));
        EXPECT_NEAR(round.u, 0, 1e-12);
        EXPECT_NEAR(round.v, 1 / 2.5, 1e-12);
    }
    // A shape running along the path: X_u parallel to X_v everywhere.
    sweep_laws l(P1_RAIL, "0");
    straight shape(position(1, 0, 0), unit_vector(0, 0, 1), 1);
    straight path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    sweep_spl_sur flat(shape, path, l.rail.get(), l.draft.get(), l.scale.get(), interval(0, 2), interval(0, 4), 1,
                       nullptr, nullptr, NULL_REF);
    // With X_u parallel to X_v the surface collapses to a line, and no pair (u, v) solves for a
    // direction across it. The answer is then a plain step of 1 in v that stays within [0, 4]:
    // upwards from 1 and from the middle 2, downwards from 3.
    struct {
        double v, dv;
    } const cases[] = {{1.0, 1.0}, {2.0, 1.0}, {3.0, -1.0}};
    for (auto const &c : cases) {
        par_vec const d = flat.param_unitvec(unit_vector(1, 0, 0), par_pos(1, c.v));
        EXPECT_EQ(d.u, 0.0) << c.v;
        EXPECT_EQ(d.v, c.dv) << c.v;
    }
}

TEST_F(SweepSurface, FootBeyondThePathEndIsOnTheLastProfile) {
    sweep_laws l(P1_RAIL, "0");
    std::unique_ptr<sweep_spl_sur> s = p1(l);
    position foot;
    unit_vector n;
    par_pos uv;
    // The point lies at height 6 while the path ends at 4. The parameter must stop at the end of
    // the range, with u still found correctly on the last profile.
    s->point_perp(position(1, 1, 6), foot, n, NULL_REF, NULL_REF, uv);
    EXPECT_NEAR(uv.v, 4, 1e-12);
    EXPECT_NEAR(uv.u, 1, 1e-9);
    expect_vec(foot - position(1, 1, 4), vector(0, 0, 0), 1e-9, "foot");
    // Either sense of the normal is accepted: the expected vector takes the sign of the one found.
    expect_vec(n, vector(1, 0, 0) * (n.x() < 0 ? -1.0 : 1.0), 1e-9, "normal across the strip");
    // A point opposite the interior of the strip, 2 away from it, for contrast: here both
    // parameters come from the projection, with nothing cut off.
    s->point_perp(position(3, 0.5, 2), foot, n, NULL_REF, NULL_REF, uv);
    EXPECT_NEAR(uv.u, 0.5, 1e-9);
    EXPECT_NEAR(uv.v, 2, 1e-9);
}

TEST_F(SweepSurface, AnnulusOnSurfaceTestAndCurvature) {
    sweep_laws l(P2_RAIL, "0");
    std::unique_ptr<sweep_spl_sur> s = p2(l);
    // The annulus covers the radii 2 to 3 in the plane z = 0. The third point is above it by 0.1,
    // ten times the tolerance, and the last one is in the hole, 0.5 inside the rim.
    struct {
        position p;
        bool on;
    } const cases[] = {{position(0, 2.5, 0), true},
                       {position(-2.2, 0, 0), true},
                       {position(0, 2.5, 0.1), false},
                       {position(1.5, 0, 0), false}};
    for (auto const &c : cases)
        EXPECT_EQ(s->test_point_tol(c.p, 0.01) != 0, c.on) << c.p.x() << " " << c.p.y() << " " << c.p.z();
    unit_vector d1, d2;
    // Starts at 1 so that the zero curvatures expected of a flat surface must have been written by
    // the call.
    double k1 = 1, k2 = 1;
    s->eval_prin_curv(par_pos(0.5, 1.0), d1, k1, d2, k2);
    EXPECT_NEAR(k1, 0, 1e-9);
    EXPECT_NEAR(k2, 0, 1e-9);
}

TEST_F(SweepSurface, AngledSweepTakesTheGivenOrThePathNormal) {
    sweep_laws l(P1_RAIL, "0");
    straight shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    straight path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    // The 0 after the ranges asks for an angled sweep, which keeps the normal it is given. The
    // second surface differs only in that flag, and there the same normal gives way to the tangent
    // of the path.
    sweep_spl_sur given(shape, path, l.rail.get(), l.draft.get(), l.scale.get(), interval(0, 2), interval(0, 4), 0,
                        nullptr, nullptr, unit_vector(1, 0, 0));
    expect_vec(given.get_shape_nor(), vector(1, 0, 0), 1e-12, "given normal kept");
    sweep_spl_sur normal(shape, path, l.rail.get(), l.draft.get(), l.scale.get(), interval(0, 2), interval(0, 4), 1,
                         nullptr, nullptr, unit_vector(1, 0, 0));
    expect_vec(normal.get_shape_nor(), vector(0, 0, 1), 1e-12, "normal sweep takes the tangent");
}

namespace {

// The sheared strip: the P1 shape swept at an angle along (0, 0.6, 0.8), X(u, v) = (1, u + 0.6 v, 0.8 v).
std::unique_ptr<sweep_spl_sur> sheared(sweep_laws &l) {
    // Shape and path meet at an angle, their directions having the product 0.6, so this cannot be
    // a normal sweep. The rail along x is still perpendicular to the path, as each sweep needs.
    straight shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    straight path(position(0, 0, 0), unit_vector(0, 0.6, 0.8), 1);
    return std::unique_ptr<sweep_spl_sur>(new sweep_spl_sur(shape, path, l.rail.get(), l.draft.get(),
                                                            l.scale.get(), interval(0, 2), interval(0, 4), 0,
                                                            nullptr, nullptr, unit_vector(0, 0, 1)));
}

void sheared_form(double u, double v, position &X, vector d1[2], vector d2[3]) {
    X = position(1, u + 0.6 * v, 0.8 * v);
    d1[0] = vector(0, 1, 0);
    d1[1] = vector(0, 0.6, 0.8);
    d2[0] = d2[1] = d2[2] = vector(0, 0, 0);
}

// The ramp: P2 drafted by 0.1 X lifts the segment out of its plane, X = ((2 + u) cos v, (2 + u) sin v, 0.1 v).
void ramp_form(double u, double v, position &X, vector d1[2], vector d2[3]) {
    // The draft moves the segment along its own tangent crossed with that of the path. Radius
    // crossed with direction of travel is z, so the draft 0.1 v becomes height and X_v gains the
    // component 0.1.
    double const r = 2 + u, c = cos(v), s = sin(v);
    X = position(r * c, r * s, 0.1 * v);
    d1[0] = vector(c, s, 0);
    d1[1] = vector(-r * s, r * c, 0.1);
    d2[0] = vector(0, 0, 0);
    d2[1] = vector(-s, c, 0);
    d2[2] = vector(-r * c, -r * s, 0);
}

// The surfaces of the inversion tests, by name.
struct made_sweep {
    std::unique_ptr<sweep_laws> laws;
    std::unique_ptr<sweep_spl_sur> sur;
};

// Builds a surface together with the laws it was made from. A name that is not listed leaves both
// pointers null, so a misspelt case fails at its first use.
made_sweep make(char const *which) {
    made_sweep m;
    std::string const w = which;
    if (w == "P1" || w == "P1 no draft") {
        m.laws.reset(new sweep_laws(P1_RAIL, w == "P1" ? P1_DRAFT : "0"));
        m.sur = p1(*m.laws);
    } else if (w == "sheared") {
        m.laws.reset(new sweep_laws(P1_RAIL, "0"));
        m.sur = sheared(*m.laws);
    } else if (w == "annulus" || w == "ramp") {
        m.laws.reset(new sweep_laws(P2_RAIL, w == "ramp" ? "0.1*X" : "0"));
        m.sur = p2(*m.laws);
    } else if (w == "torus") {
        m.laws.reset(new sweep_laws(P2_RAIL, "0"));
        // The circle stands in the plane y = 0 and starts at (2.5, 0, 0). Its normal y crossed
        // with x is -z, so it goes down first: u = pi/2 is the point (2, 0, -0.5).
        ellipse shape(position(2, 0, 0), unit_vector(0, 1, 0), vector(0.5, 0, 0), 1);
        ellipse path(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
        m.sur.reset(new sweep_spl_sur(shape, path, m.laws->rail.get(), m.laws->draft.get(), m.laws->scale.get(),
                                      interval(0, 2 * M_PI), interval(0, 2 * M_PI), 1, nullptr, nullptr, NULL_REF));
    } else if (w == "cylinder") {
        m.laws.reset(new sweep_laws(P2_RAIL, "0"));
        m.sur = p2(*m.laws, unit_vector(0, 0, 1));
    }
    return m;
}

// The output of the application's text callbacks on standard output.
struct capture : output_callback {
    // Points to a string owned by the test, so the text can still be read after the callback has
    // been removed.
    std::string *text;
    explicit capture(std::string *t) : output_callback(stdout), text(t) {}
    // Gathers the pieces in the order they are printed. One message may arrive in several calls,
    // so the tests split the text into lines only at the end.
    int print_string(char const *s) override {
        *text += s;
        return 1;
    }
};

std::vector<std::string> lines(std::string const &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

}  // namespace

TEST_F(SweepSurface, AngledAndRampEvaluateToTheirClosedForms) {
    struct {
        char const *name;
        void (*form)(double, double, position &, vector[2], vector[3]);
    } const cases[] = {{"sheared", sheared_form}, {"ramp", ramp_form}};
    for (auto const &c : cases) {
        made_sweep m = make(c.name);
        for (double u : {0.0, 0.7, 1.0})
            for (double v : {0.0, 1.5, 3.9}) {
                if (std::string(c.name) == "sheared")
                    u *= 2;
                position X, W;
                vector d1[2], d2[3], w1[2], w2[3];
                m.sur->eval(par_pos(u, v), X, d1, d2);
                c.form(u, v, W, w1, w2);
                std::string const at = std::string(c.name) + " at " + std::to_string(u) + " " + std::to_string(v);
                expect_vec(X - W, vector(0, 0, 0), 1e-9, at + " X");
                // Checks each derivative under its own index, so that a failure tells X_u from X_v
                // and the mixed second derivative from the pure ones.
                for (int k = 0; k < 2; ++k)
                    expect_vec(d1[k], w1[k], 1e-9, at + " first " + std::to_string(k));
                for (int k = 0; k < 3; ++k)
                    expect_vec(d2[k], w2[k], 1e-9, at + " second " + std::to_string(k));
            }
    }
}

// Feet of perpendiculars against the closed forms: the direct method (normal sweeps without an
// end draft), the general one (a draft, an angled sweep refined on the approximation), with
// and without guesses, across the seam of a periodic path.
TEST_F(SweepSurface, FeetAndParametersOfPointsOffTheSurface) {
    // The drafted strip is the plane x - 0.1 z = 1, whose normal (1, 0, -0.1) has the length
    // sqrt(1.01). For p = (3, 0.5, 2) the left side exceeds 1 by 1.8, so the foot is p - 1.8 /
    // 1.01 * (1, 0, -0.1), with v = 2 + 0.18 / 1.01.
    double const k = 1.0 / sqrt(1.01);
    struct {
        char const *sweep;
        position p;
        par_pos uv;      // of the foot
        position foot;
        vector normal;   // up to sign
        // Some points come twice, with and without a guess, since the search may take another
        // route when it is told where to start and must still end at the same foot.
        bool guessed;
    } const cases[] = {
        // The drafted strip, the plane x = 1 + 0.1 z: the foot is p less its distance along the normal.
        {"P1", position(3, 0.5, 2), par_pos(0.5, 2 + 0.18 / 1.01), position(3 - 1.8 / 1.01, 0.5, 2 + 0.18 / 1.01),
         vector(k, 0, -0.1 * k), false},
        {"P1", position(3, 0.5, 2), par_pos(0.5, 2 + 0.18 / 1.01), position(3 - 1.8 / 1.01, 0.5, 2 + 0.18 / 1.01),
         vector(k, 0, -0.1 * k), true},
        {"P1", position(0.5, 1.5, 1), par_pos(1.5, 1 - 0.06 / 1.01), position(0.5 + 0.6 / 1.01, 1.5, 1 - 0.06 / 1.01),
         vector(k, 0, -0.1 * k), false},
        {"P1 no draft", position(-1, 1.5, 3), par_pos(1.5, 3), position(1, 1.5, 3), vector(1, 0, 0), true},
        // The sheared strip (angled): the foot in x = 1, v = z / 0.8, u = y - 0.75 z.
        {"sheared", position(2.5, 2, 1.6), par_pos(0.8, 2), position(1, 2, 1.6), vector(1, 0, 0), false},
        {"sheared", position(0.2, 1.7, 0.4), par_pos(1.4, 0.5), position(1, 1.7, 0.4), vector(1, 0, 0), false},
        {"sheared", position(0.2, 1.7, 0.4), par_pos(1.4, 0.5), position(1, 1.7, 0.4), vector(1, 0, 0), true},
        // The annulus: straight down onto z = 0, either side of the seam of the path.
        {"annulus", position(2.5 * cos(5.0), 2.5 * sin(5.0), 0.3), par_pos(0.5, 5), position(2.5 * cos(5.0),
         2.5 * sin(5.0), 0), vector(0, 0, 1), false},
        {"annulus", position(2.2 * cos(0.1), 2.2 * sin(0.1), -0.4), par_pos(0.2, 0.1),
         position(2.2 * cos(0.1), 2.2 * sin(0.1), 0), vector(0, 0, 1), false},
        {"annulus", position(2.2 * cos(-0.1), 2.2 * sin(-0.1), 0.4), par_pos(0.2, 2 * M_PI - 0.1),
         position(2.2 * cos(-0.1), 2.2 * sin(-0.1), 0), vector(0, 0, 1), false},
        // The cylinder of radius 2: radially in.
        {"cylinder", position(3 * cos(2.0), 3 * sin(2.0), 0.25), par_pos(0.25, 2),
         position(2 * cos(2.0), 2 * sin(2.0), 0.25), vector(cos(2.0), sin(2.0), 0), false},
    };
    for (auto const &c : cases) {
        made_sweep m = make(c.sweep);
        std::string const what = std::string(c.sweep) + (c.guessed ? " guessed" : "") + " from " +
                                 std::to_string(c.p.x()) + " " + std::to_string(c.p.y()) + " " + std::to_string(c.p.z());
        position foot;
        unit_vector n;
        par_pos uv;
        // A guess close to the answer but wrong in both parameters, so that returning it unchanged
        // would fail the tolerance of 1e-7.
        par_pos const near(c.uv.u + 0.05, c.uv.v - 0.05);
        if (c.guessed)
            m.sur->point_perp(c.p, foot, n, NULL_REF, near, uv);
        else
            m.sur->point_perp(c.p, foot, n, NULL_REF, NULL_REF, uv);
        EXPECT_NEAR(uv.u, c.uv.u, 1e-7) << what;
        EXPECT_NEAR(uv.v, c.uv.v, 1e-7) << what;
        expect_vec(foot - c.foot, vector(0, 0, 0), 1e-7, what + " foot");
        // Normals are compared up to sign, as the table gives them without regard to the
        // orientation of the surface.
        double const sense = (n % c.normal) < 0 ? -1.0 : 1.0;
        expect_vec(sense * n, c.normal, 1e-7, what + " normal");
        // The parameters alone, and the parameters of the foot itself.
        par_pos only;
        // Asks for the parameters and nothing else. The other results must not be needed on the
        // way to them, and leaving them out must not change the answer.
        m.sur->point_perp(c.p, NULL_REF, NULL_REF, NULL_REF, NULL_REF, only);
        EXPECT_NEAR(only.u, c.uv.u, 1e-7) << what;
        EXPECT_NEAR(only.v, c.uv.v, 1e-7) << what;
        // param gets the foot and not p, because it is meant for points on the surface.
        par_pos const back = m.sur->param(c.foot);
        EXPECT_NEAR(back.u, c.uv.u, 1e-7) << what;
        EXPECT_NEAR(back.v, c.uv.v, 1e-7) << what;
    }
}

// The ramp has no simple foot: the foot found is on the surface and p - foot lies along its normal.
TEST_F(SweepSurface, RampFeetAreFeet) {
    made_sweep m = make("ramp");
    for (position const &p : {position(1, 2, 0.5), position(-2.6, 0.3, 0.1), position(1.5, -2.5, 0.4)}) {
        position foot;
        unit_vector n;
        par_pos uv;
        // There is no closed form for the foot, so the answer is tested by what defines a foot: it
        // lies on the surface at the parameters returned, and the way to p is perpendicular to the
        // surface.
        m.sur->point_perp(p, foot, n, NULL_REF, NULL_REF, uv);
        position X, W;
        vector d1[2], w1[2], w2[3];
        m.sur->eval(uv, X, d1);
        // The closed form is evaluated at the parameters found, which ties foot and parameters
        // together: a correct point with the wrong uv would fail.
        ramp_form(uv.u, uv.v, W, w1, w2);
        expect_vec(foot - W, vector(0, 0, 0), 1e-9, "foot on the ramp");
        // The cross product vanishes when the way from the foot to p is parallel to the normal,
        // whichever side p is on.
        expect_vec((p - foot) * n, vector(0, 0, 0), 1e-7, "along the normal");
        EXPECT_NEAR(n % d1[0], 0, 1e-9);
        EXPECT_NEAR(n % d1[1], 0, 1e-9);
    }
    // Points near the start, the middle and the end of the turn. The ramp ends about 0.63 above
    // its start, so parameters at the two ends belong to different points and must not be mixed
    // up.
    for (par_pos const uv : {par_pos(0.3, 0.3), par_pos(0.6, 3.0), par_pos(0.9, 6.0)}) {
        position W;
        vector w1[2], w2[3];
        ramp_form(uv.u, uv.v, W, w1, w2);
        par_pos const got = m.sur->param(W);
        EXPECT_NEAR(got.u, uv.u, 1e-7) << uv.v;
        EXPECT_NEAR(got.v, uv.v, 1e-7) << uv.v;
    }
}

TEST_F(SweepSurface, ParamOfAFarPointRunsEveryStageAndSaysSo) {
    // Both points are exactly 1 away from the surface, so none of the ways of finding parameters
    // can report a point on it. param must then say so and still return the best parameters it
    // has.
    struct {
        char const *sweep;
        position p;
        par_pos near;      // the parameters nearest p
        position closest;  // the surface point nearest p
    } const cases[] = {
        {"annulus", position(0, 2.5, 1), par_pos(0.5, M_PI / 2), position(0, 2.5, 0)},
        {"P1 no draft", position(1, 0.5, 3) + vector(1, 0, 0), par_pos(0.5, 3), position(1, 0.5, 3)},
    };
    for (auto const &c : cases) {
        made_sweep m = make(c.sweep);
        std::string printed;
        capture *cb = new capture(&printed);
        add_obri_output_cb(cb);
        par_pos const uv = m.sur->param(c.p);
        remove_obri_output_cb(cb);
        std::vector<std::string> const got = lines(printed);
        // The message is exactly four lines: a heading, the foot found, the point given and the
        // parameters returned. The count is asserted first because the lines are read by index
        // below.
        ASSERT_EQ(got.size(), 4u) << printed;
        EXPECT_EQ(got[0], "error in param");
        double x = 0, y = 0, z = 0, u = 0, v = 0;
        ASSERT_EQ(sscanf(got[1].c_str(), "perp  %lf %lf %lf", &x, &y, &z), 3) << got[1];
        expect_vec(position(x, y, z) - c.closest, vector(0, 0, 0), 1e-5, std::string(c.sweep) + " perp");
        char given[80];
        snprintf(given, sizeof given, "given %f %f %f", c.p.x(), c.p.y(), c.p.z());
        // Compared as text and not as numbers, so the line has to show the given point with six
        // decimals.
        EXPECT_EQ(got[2], given);
        ASSERT_EQ(sscanf(got[3].c_str(), "uv    %lf %lf", &u, &v), 2) << got[3];
        // The printed parameters must be the ones returned. The tolerance of 1e-6 leaves room for
        // the rounding of the printed text.
        EXPECT_NEAR(u, uv.u, 1e-6);
        EXPECT_NEAR(v, uv.v, 1e-6);
        // The distance minimised over the box still gives the nearest parameters.
        EXPECT_NEAR(uv.u, c.near.u, 1e-4) << c.sweep;
        EXPECT_NEAR(uv.v, c.near.v, 1e-4) << c.sweep;
    }
    // Points on the surface print nothing.
    made_sweep m = make("annulus");
    std::string printed;
    capture *cb = new capture(&printed);
    add_obri_output_cb(cb);
    // The first point is in the interior of the range, the second on the seam where v is both 0
    // and 2 pi. Neither may raise the message.
    m.sur->param(position(0, -2.2, 0));
    m.sur->param(position(2.9, 0, 0));
    remove_obri_output_cb(cb);
    EXPECT_EQ(printed, "");
}

namespace {

// The normal (along X_u x X_v) and the principal directions and curvatures, positive where the
// surface bends away from its normal.
struct curvatures {
    position X;
    // da and db are unit vectors in the surface, at right angles to each other, and ka and kb are
    // the curvatures that go with them in the same order.
    vector N, da, db;
    double ka, kb;
};

// The torus: the circle of radius 0.5 round (2, 0, 0) carried round the circle of radius 2,
// X = ((2 + cos(u) / 2) cos v, (2 + cos(u) / 2) sin v, -sin(u) / 2), the normal outwards.
curvatures torus_at(double u, double v) {
    // The distance of the point from the axis. It runs from 2.5 on the outer side, u = 0, to 1.5
    // on the inner side, u = pi.
    double const rho = 2 + 0.5 * cos(u);
    curvatures c;
    c.X = position(rho * cos(v), rho * sin(v), -0.5 * sin(u));
    c.N = vector(cos(u) * cos(v), cos(u) * sin(v), -sin(u));
    c.da = vector(-sin(u) * cos(v), -sin(u) * sin(v), -cos(u));  // round the tube
    // The tube has the radius 0.5, so its curvature is 1 / 0.5 = 2 everywhere, positive because
    // the tube bends away from the outward normal.
    c.ka = 2;
    c.db = vector(-sin(v), cos(v), 0);  // round the axis
    // Changes sign round the tube: at u = 0 it is 1 / 2.5 = 0.4, at u = pi it is -1 / 1.5, about
    // -0.67. The torus is therefore the case that tests both signs.
    c.kb = cos(u) / rho;
    return c;
}

// The cylinder of radius 2, the normal inwards.
curvatures cylinder_at(double u, double v) {
    curvatures c;
    c.X = position(2 * cos(v), 2 * sin(v), u);
    // X_u is the axis and X_v the direction of travel, and their cross product points to the axis.
    // The surface bends towards that normal, which makes the curvature of the circle -1 / 2.
    c.N = vector(-cos(v), -sin(v), 0);
    c.da = vector(0, 0, 1);
    c.ka = 0;
    c.db = vector(-sin(v), cos(v), 0);
    c.kb = -0.5;
    return c;
}

// The annulus: flat, the normal up.
curvatures annulus_at(double u, double v) {
    // Both curvatures are 0, so da and db are just two perpendicular directions in the plane. Any
    // other pair would serve as well.
    curvatures c;
    c.X = position((2 + u) * cos(v), (2 + u) * sin(v), 0);
    c.N = vector(0, 0, 1);
    c.da = vector(cos(v), sin(v), 0);
    c.ka = 0;
    c.db = vector(-sin(v), cos(v), 0);
    c.kb = 0;
    return c;
}

// The normal curvature along t by Euler's formula from the closed form.
double euler(curvatures const &c, vector const &t) {
    // t must be a unit vector in the surface, so that a and b are its cosine and sine. Halfway
    // between the two directions on the outer side of the torus the result is 2 / 2 + 0.4 / 2 =
    // 1.2.
    double const a = t % c.da, b = t % c.db;
    return c.ka * a * a + c.kb * b * b;
}

void expect_parallel(vector const &got, vector const &want, double tol, std::string const &what) {
    // A cross product of zero accepts both senses of a direction, but it would accept a zero
    // vector too. The test of the length rules that out.
    expect_vec(got * want, vector(0, 0, 0), tol, what);
    EXPECT_NEAR(got.len(), 1, tol) << what;
}

// The principal pair, in either order, against the closed form.
void expect_curvatures(unit_vector const &d1, double k1, unit_vector const &d2, double k2, curvatures const &c,
                       std::string const &what) {
    // Chooses the pairing with the smaller total difference. For the values 0.4 and 2 against ka =
    // 2 and kb = 0.4, the given order is off by 3.2 and the swapped one by 0, so the swapped one
    // is taken.
    bool const same_order = fabs(k1 - c.ka) + fabs(k2 - c.kb) <= fabs(k1 - c.kb) + fabs(k2 - c.ka);
    double const ka = same_order ? k1 : k2, kb = same_order ? k2 : k1;
    EXPECT_NEAR(ka, c.ka, 1e-8) << what;
    EXPECT_NEAR(kb, c.kb, 1e-8) << what;
    // Where both curvatures agree, each direction is a principal one and there is nothing to
    // compare. On the annulus this branch is never entered.
    if (fabs(c.ka - c.kb) > 1e-6) {
        expect_parallel(same_order ? d1 : d2, c.da, 1e-7, what + " first direction");
        expect_parallel(same_order ? d2 : d1, c.db, 1e-7, what + " second direction");
    }
}

}  // namespace

TEST_F(SweepSurface, NormalsAndCurvaturesAgainstClosedForms) {
    struct {
        char const *sweep;
        curvatures (*form)(double, double);
        std::vector<par_pos> at;
    } const cases[] = {
        {"torus", torus_at, {par_pos(0, 0), par_pos(1, 0.5), par_pos(M_PI, 2), par_pos(4, 5.5), par_pos(2.5, 3.5)}},
        {"cylinder", cylinder_at, {par_pos(0.5, 0.5), par_pos(0.1, 2), par_pos(0.9, 5)}},
        {"annulus", annulus_at, {par_pos(0.5, 1), par_pos(0.2, 4)}},
    };
    for (auto const &c : cases) {
        made_sweep m = make(c.sweep);
        for (par_pos const &uv : c.at) {
            curvatures const w = c.form(uv.u, uv.v);
            std::string const what = std::string(c.sweep) + " at " + std::to_string(uv.u) + " " + std::to_string(uv.v);
            expect_vec(m.sur->eval_normal(uv), w.N, 1e-9, what + " normal");
            unit_vector d1, d2;
            // Neither 7 is a curvature of these surfaces, so a value left unwritten shows up.
            double k1 = 7, k2 = 7;
            m.sur->eval_prin_curv(uv, d1, k1, d2, k2);
            expect_curvatures(d1, k1, d2, k2, w, what);
            // Across dir means along normal x dir.
            for (double a : {0.0, 0.4, 1.2, M_PI / 2}) {
                vector const t = cos(a) * w.da + sin(a) * w.db;
                // eval_cross measures the curvature along normal x dir. With dir = t x N that
                // product is t again, since N is a unit vector perpendicular to t, so the result
                // can be compared with Euler's formula for t.
                unit_vector const dir = normalise(t * w.N);
                EXPECT_NEAR(m.sur->eval_cross(uv, dir), euler(w, t), 1e-8) << what << " cross " << a;
            }
            // From a point off the surface along the normal, with and without a guess.
            position const off = w.X + 0.2 * w.N;
            // The step of 0.2 along the normal keeps w.X the nearest point: even on the inner side
            // of the torus, where the normal points at the axis, the axis is 1.5 away.
            expect_vec(m.sur->point_normal(off), w.N, 1e-8, what + " point normal");
            expect_vec(m.sur->point_normal(off, par_pos(uv.u + 0.05, uv.v + 0.05)), w.N, 1e-8,
                       what + " point normal guessed");
            // The same enquiry starting from a point and not from parameters. It must find the
            // foot first and then give the curvatures there, not those of a parallel surface
            // through the point.
            m.sur->point_prin_curv(off, d1, k1, d2, k2);
            expect_curvatures(d1, k1, d2, k2, w, what + " point");
            // The foot's curvature agrees.
            surf_princurv pc;
            position foot;
            // Asks point_perp for the curvatures as a by-product of the foot, a third way to
            // values that must agree with the two above.
            m.sur->point_perp(off, foot, NULL_REF, pc, NULL_REF, NULL_REF);
            expect_vec(foot - w.X, vector(0, 0, 0), 1e-8, what + " foot");
            expect_curvatures(pc.dir1, pc.cur1, pc.dir2, pc.cur2, w, what + " foot");
        }
    }
}

TEST_F(SweepSurface, OnSurfaceTestWithinTheTolerance) {
    struct {
        char const *sweep;
        curvatures (*form)(double, double);
        par_pos uv;
        // The distances are tried with tolerances on either side of them: a point 0.01 off the
        // torus is on it within 0.011 and off it within 0.009. A negative distance goes against
        // the normal, and 0.3 into the tube still stops short of its centre at 0.5.
        double off, tol;  // off: along the normal
        bool on;
    } const cases[] = {
        {"annulus", annulus_at, par_pos(0.5, M_PI / 2), 0.005, 0.01, true},
        {"annulus", annulus_at, par_pos(0.5, M_PI / 2), 0.005, 0.004, false},
        {"annulus", annulus_at, par_pos(0.9, 6), -0.02, 0.03, true},
        {"annulus", annulus_at, par_pos(0, 3), 0, 1e-6, true},
        {"torus", torus_at, par_pos(1, 2), 0.01, 0.011, true},
        {"torus", torus_at, par_pos(1, 2), 0.01, 0.009, false},
        {"torus", torus_at, par_pos(M_PI, 4), -0.3, 0.31, true},
        {"cylinder", cylinder_at, par_pos(0.5, 1), 0.1, 0.05, false},
    };
    for (auto const &c : cases) {
        made_sweep m = make(c.sweep);
        curvatures const w = c.form(c.uv.u, c.uv.v);
        position const p = w.X + c.off * w.N;
        par_pos uv;
        int const on = m.sur->test_point_tol(p, c.tol, NULL_REF, uv);
        std::string const what = std::string(c.sweep) + " " + std::to_string(c.off) + " " + std::to_string(c.tol);
        EXPECT_EQ(on != 0, c.on) << what;
        // The parameters of the nearest point are returned in either case, also when the answer is
        // that the point is off the surface.
        EXPECT_NEAR(uv.u, c.uv.u, 1e-7) << what;
        EXPECT_NEAR(uv.v, c.uv.v, 1e-7) << what;
    }
    // Beyond the rim of the annulus the nearest point is on the rim.
    made_sweep m = make("annulus");
    // The nearest point of the outer rim is (0, 3, 0), 0.2 away, although the point lies in the
    // plane of the annulus itself. The hole is treated the same way: (1.5, 0, 0) is 0.5 from the
    // inner rim, between 0.4 and 0.6.
    EXPECT_TRUE(m.sur->test_point_tol(position(0, 3.2, 0), 0.21));
    EXPECT_FALSE(m.sur->test_point_tol(position(0, 3.2, 0), 0.19));
    EXPECT_FALSE(m.sur->test_point_tol(position(1.5, 0, 0), 0.4));
    EXPECT_TRUE(m.sur->test_point_tol(position(1.5, 0, 0), 0.6));
}

namespace {

// Needs the knots in ascending order, as each one is compared only with the last one kept.
// Repeated knots, such as the multiple ones at the ends of a spline, count once.
std::vector<double> distinct_knots(int n, double const *k) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        if (out.empty() || k[i] > out.back() + 1e-12)
            out.push_back(k[i]);
    return out;
}

// The distinct knots of the approximation in u (in_u) or v.
std::vector<double> approx_knots(sweep_spl_sur const &s, bool in_u) {
    int du, ru, fu, pu, nu, dv, rv, fv, pv, nv, nku, nkv;
    position *cp = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    // Hands out the spline as newly allocated arrays that belong to the caller. All four are
    // deleted below, also those not wanted, and deleting a null pointer does nothing.
    bs3_surface_to_array(s.sur(), du, ru, fu, pu, nu, dv, rv, fv, pv, nv, cp, w, nku, ku, nkv, kv);
    std::vector<double> const out = in_u ? distinct_knots(nku, ku) : distinct_knots(nkv, kv);
    delete[] cp;
    delete[] w;
    delete[] ku;
    delete[] kv;
    return out;
}

// The distinct knots of a curve's own fit to resfit over [a, b].
std::vector<double> fit_knots(curve const &c, double a, double b) {
    double achieved = 0;
    // Fits the curve by itself, without the sweep, to obtain the knots that the sweep's grid
    // should take over from it.
    bs3_curve f = bs3_curve_make_cur(c, a, b, resfit, achieved);
    int deg, rat, form, n, nk;
    position *cp = nullptr;
    double *w = nullptr, *k = nullptr;
    bs3_curve_to_array(f, deg, rat, form, n, cp, w, nk, k);
    std::vector<double> const out = distinct_knots(nk, k);
    delete[] cp;
    delete[] w;
    delete[] k;
    bs3_curve_delete(f);
    return out;
}

void expect_knots(std::vector<double> const &got, std::vector<double> const &want, std::string const &what) {
    // The sizes are asserted first, so that the loop cannot run past the end of the shorter list.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << what << " knot " << i;
}

}  // namespace

// The grid of the approximation: the two ends for plain laws on straight curves; the curves'
// own fits when a law is not plain; for a draft that is not linear, the seven sample
// parameters of the drafted path in v.
TEST_F(SweepSurface, ApproximationGridFollowsTheLaws) {
    straight const shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    straight const path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    // Computed and not written out as numbers, so the expected grids follow the curve fitter if
    // its choice of knots changes.
    std::vector<double> const shape_fit = fit_knots(shape, 0, 2), path_fit = fit_knots(path, 0, 4);
    std::vector<double> sevens;
    for (int k = 0; k <= 6; ++k)
        sevens.push_back(4.0 * k / 6.0);
    // Each case departs from the plain one in a single law. A quadratic draft changes the grid in
    // v to the seven samples, and a scale other than the unit one brings in the curves' own fits,
    // constant or not.
    struct {
        char const *draft, *scale, *rail;
        std::vector<double> u, v;
    } const cases[] = {
        {"0.1*X", "VEC(1,1,1)", P1_RAIL, {0, 2}, {0, 4}},
        {"0.1*X^2", "VEC(1,1,1)", P1_RAIL, shape_fit, sevens},
        {"0.1*X", "VEC(2,2,2)", P1_RAIL, shape_fit, path_fit},
        {"0.1*X", "VEC(1,1,X)", P1_RAIL, shape_fit, path_fit},
    };
    // If the path's own fit had seven knots too, the quadratic draft could pass with the wrong
    // grid. The sizes must differ for the test to mean anything.
    ASSERT_NE(path_fit.size(), sevens.size()) << "the cases must tell the two grids apart";
    for (auto const &c : cases) {
        sweep_laws l(c.rail, c.draft);
        l.scale.reset(parse(c.scale));
        std::unique_ptr<sweep_spl_sur> s = p1(l);
        std::string const what = std::string(c.draft) + " " + c.scale;
        expect_knots(approx_knots(*s, true), c.u, what + " u");
        expect_knots(approx_knots(*s, false), c.v, what + " v");
        // Whatever the grid, the approximation follows the surface.
        for (double u : {0.3, 1.7})
            for (double v : {0.5, 2.2, 3.9}) {
                position X;
                s->eval(par_pos(u, v), X);
                // The points lie between the grid lines, so they test the fit itself and not only
                // the values it was made from.
                EXPECT_LT((bs3_surface_position(par_pos(u, v), s->sur()) - X).len(), s->fitol()) << what;
            }
    }
}

// The scale law is carried, compared and saved, never applied; only the unit scale (after
// the constructor simplified it) can be written before the laws were saved.
TEST_F(SweepSurface, ScaleLawIsCarriedNotApplied) {
    struct {
        char const *draft, *scale, *rail;
        // Whether version 201 stores the sweep in full. The second scale is written in a
        // roundabout way but reduces to (1, 1, 1), so it counts as the unit scale. A rail that
        // varies by as little as 0.001 X is already too much.
        bool full_at_201;
    } const cases[] = {
        {P1_DRAFT, "VEC(1,1,1)", P1_RAIL, true},
        {P1_DRAFT, "VEC(2-1,1,1+0*X)", P1_RAIL, true},
        {P1_DRAFT, "VEC(2,2,2)", P1_RAIL, false},
        {P1_DRAFT, "VEC(1,1,X)", P1_RAIL, false},
        {"0.1*X^2", "VEC(1,1,1)", P1_RAIL, false},
        {P1_DRAFT, "VEC(1,1,1)", "VEC(1,0,0.001*X)", false},
    };
    for (auto const &c : cases) {
        sweep_laws l(c.rail, c.draft);
        l.scale.reset(parse(c.scale));
        spline held(p1(l).release());
        sweep_spl_sur const *s = static_cast<sweep_spl_sur const *>(held.get_spl_sur());
        std::string const what = std::string(c.draft) + " " + c.scale + " " + c.rail;
        // The point is known in closed form only for the plain draft and rail. It must be the same
        // (1.2, 1, 2) for each scale in the table.
        if (std::string(c.draft) == P1_DRAFT && std::string(c.rail) == P1_RAIL) {
            position X;
            s->eval(par_pos(1, 2), X);
            expect_vec(X - position(1.2, 1, 2), vector(0, 0, 0), 1e-12, what + " unscaled");
        }
        init_warnings();
        std::string const old = saved_text(201, [&] { save_subtype(s); });
        // The three checks belong together: either the full sweep is written without a warning, or
        // the approximation is written and the warning is given.
        EXPECT_EQ(old.find("sweepsur") != std::string::npos, c.full_at_201) << what;
        EXPECT_EQ(old.find("exactsur") != std::string::npos, !c.full_at_201) << what;
        EXPECT_EQ(warned(LAW_SAVE_APPROX), !c.full_at_201) << what;
        // Without clearing the list again, the warning from the save at 201 would still be there
        // and the check after the save at 202 would fail.
        init_warnings();
        std::string const now = saved_text(202, [&] { save_subtype(s); });
        EXPECT_NE(now.find("sweepsur"), std::string::npos) << what;
        EXPECT_FALSE(warned(LAW_SAVE_APPROX)) << what;
    }
    // The scale comes back from a full record as it went.
    sweep_laws l(P1_RAIL, P1_DRAFT);
    // Three different components, one of them varying, so that a swapped or lost component would
    // show. At 1.5 the law gives (2, 3, 1.5).
    l.scale.reset(parse("VEC(2,3,X)"));
    spline held(p1(l).release());
    set_versions(202);
    text_file f;
    init_subtype_io_table();
    save_subtype(held.get_spl_sur());
    empty_subtype_io_table();
    f.bytes();
    spline back = restored_definition();
    sweep_spl_sur const *r = dynamic_cast<sweep_spl_sur const *>(back.get_spl_sur());
    ASSERT_NE(r, nullptr);
    expect_vec(r->get_scale_law()->evaluateDV(1.5, 0), vector(2, 3, 1.5), 1e-15, "restored scale");
}

// Shifts move the ranges and the approximation; the curves keep their parameters, so the
// exact surface agrees with its approximation after a whole period of a periodic path only.
TEST_F(SweepSurface, ShiftsMoveTheRangesAndTheApproximation) {
    made_sweep a = make("annulus");
    // A shift by one whole turn moves the range from [0, 2 pi] to [2 pi, 4 pi]. The circle gives
    // the same points there, so surface and approximation still agree at equal parameters.
    a.sur->shift_v(2 * M_PI);
    EXPECT_NEAR(a.sur->get_v_range().start_pt(), 2 * M_PI, 1e-15);
    EXPECT_NEAR(a.sur->get_v_range().end_pt(), 4 * M_PI, 1e-15);
    for (double u : {0.2, 0.8})
        for (double v : {0.5, 3.0, 5.5}) {
            position X, W;
            vector w1[2], w2[3];
            a.sur->eval(par_pos(u, v + 2 * M_PI), X);
            annulus_form(u, v, W, w1, w2);
            expect_vec(X - W, vector(0, 0, 0), 1e-9, "shifted annulus");
            EXPECT_LT((bs3_surface_position(par_pos(u, v + 2 * M_PI), a.sur->sur()) - X).len(), a.sur->fitol());
            // The closed form gives a point without any parameter, and param must choose the one
            // of its many values of v that lies in the shifted range.
            par_pos const got = a.sur->param(W);
            EXPECT_NEAR(got.u, u, 1e-7);
            EXPECT_NEAR(got.v, v + 2 * M_PI, 1e-7) << "brought into the shifted range";
        }
    made_sweep s = make("P1");
    // A straight shape has no period, so here the two part: after the shift by 1 the surface at u
    // = 0.5 still gives y = 0.5, while the approximation has that point at u = 1.5.
    s.sur->shift_u(1);
    EXPECT_EQ(s.sur->get_u_range(), interval(1, 3));
    EXPECT_EQ(s.sur->get_v_range(), interval(0, 4));
    for (double u : {0.0, 0.5, 2.0})
        for (double v : {0.0, 2.5}) {
            position X;
            s.sur->eval(par_pos(u, v), X);
            expect_vec(X - position(1 + 0.1 * v, u, v), vector(0, 0, 0), 1e-12, "the shape keeps its parameter");
            expect_vec(bs3_surface_position(par_pos(u + 1, v), s.sur->sur()) - X, vector(0, 0, 0), 1e-6,
                       "the approximation moved");
        }
}

namespace {

// The cubic (t - 1/2)^3 along dir from base over [0, 1]: stationary at t = 1/2.
intcurve *stationary_cubic(position const &base, vector const &dir) {
    // The control values of (t - 1/2)³ over [0, 1] are -1/8, 1/8, -1/8 and 1/8. Its derivative 3
    // (t - 1/2)² is zero at the middle, while the curve itself goes on through base without
    // turning back.
    position const pts[4] = {base - dir / 8, base + dir / 8, base - dir / 8, base + dir / 8};
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return new intcurve(bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, resabs, 8, knots, resnor), 0.0);
}

}  // namespace

// A path or shape that stops for an instant gives finite values: the frame loses its tangent
// there and the draft its direction, and no term divides by their speed.
TEST_F(SweepSurface, StationaryCurvesEvaluateFinitely) {
    struct {
        char const *name;
        bool stationary_path;
        char const *draft;
        // Each curve is tried once while it moves and once at its stop, which shows that the
        // special treatment stays confined to the stop. For the moving shape at u = 1/4, y is
        // (-1/4)³ = -1/64 and the draft at v = 2 puts x at 1.2.
        par_pos at;
        position X;  // the closed form
    } const cases[] = {
        // The path z = (v - 1/2)^3: the strip x = 1 shifted along z; at the stop T = 0 leaves (1, 0, 0).
        {"path moving", true, "0", par_pos(0.5, 0.25), position(1, 0.5, -1.0 / 64 + 1.0 / 8)},
        {"path stopped", true, "0", par_pos(0.5, 0.5), position(1, 0, 0)},
        // The shape y = (u - 1/2)^3 drafted 0.1 v in x, except where it stops.
        {"shape moving", false, P1_DRAFT, par_pos(0.25, 2), position(1.2, -1.0 / 64, 2)},
        {"shape stopped", false, P1_DRAFT, par_pos(0.5, 2), position(1, 0, 2)},
    };
    for (auto const &c : cases) {
        sweep_laws l(P1_RAIL, c.draft);
        std::unique_ptr<intcurve> cubic(c.stationary_path ? stationary_cubic(position(0, 0, 0), vector(0, 0, 1))
                                                          : stationary_cubic(position(1, 0, 0), vector(0, 1, 0)));
        straight const line_shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
        straight const line_path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
        // The cast to the base class gives both branches a common type, so the reference binds to
        // the existing curve. Without it the two types of curve would not go together in one
        // conditional.
        curve const &shape = c.stationary_path ? static_cast<curve const &>(line_shape) : *cubic;
        curve const &path = c.stationary_path ? static_cast<curve const &>(*cubic) : line_path;
        std::unique_ptr<sweep_spl_sur> s;
        position X;
        vector d1[2], d2[3];
        // Construction is trapped along with the evaluation, since the constructor already samples
        // the surface over ranges that contain the stop.
        int const err = law_test::trapped([&] {
            s.reset(new sweep_spl_sur(shape, path, l.rail.get(), l.draft.get(), l.scale.get(), interval(0, 1),
                                      c.stationary_path ? interval(0, 1) : interval(0, 4), 1, nullptr, nullptr,
                                      NULL_REF));
            s->eval(c.at, X, d1, d2);
        });
        ASSERT_EQ(err, 0) << c.name;
        expect_vec(X - c.X, vector(0, 0, 0), 1e-12, c.name);
        // The derivatives have no expected values here. They are only required to be finite, which
        // a division by the vanishing speed would not give.
        for (vector const &d : {d1[0], d1[1], d2[0], d2[1], d2[2]})
            EXPECT_TRUE(std::isfinite(d.x()) && std::isfinite(d.y()) && std::isfinite(d.z())) << c.name;
    }
}

namespace {

// What f writes to the debug file with the surface module (and the spline one) at level.
template <class F>
std::string traced(unsigned level, unsigned splsur_level, F f) {
    return obri_test::written([&](FILE *fp) {
        // The debug file and the two levels are global, so they are put back after f: the file to
        // what it was, the levels to 0. Otherwise later tests would write their trace into a file
        // that is gone.
        FILE *old = get_debug_file_ptr();
        set_debug_file_ptr(fp);
        surface_module_header.level = level;
        splsur_module_header.level = splsur_level;
        f();
        surface_module_header.level = 0;
        splsur_module_header.level = 0;
        set_debug_file_ptr(old);
    });
}

}  // namespace

TEST_F(SweepSurface, EvaluatorsTraceTheirCalls) {
    made_sweep m = make("P1 no draft");
    std::string const top = traced(20, 0, [&] {
        position foot;
        // The point at height 6 is past the end of the path. At level 20 this shows only in the
        // heading, while at 30 the same call also reports the point as out of range.
        m.sur->point_perp(position(1, 1, 6), foot, NULL_REF, NULL_REF, NULL_REF, NULL_REF);
        m.sur->point_normal(position(2, 1, 1));
        unit_vector d1, d2;
        double k1, k2;
        m.sur->point_prin_curv(position(2, 1, 1), d1, k1, d2, k2);
        m.sur->eval_normal(par_pos(1, 1));
        m.sur->eval_cross(par_pos(1, 1), unit_vector(0, 1, 0));
        m.sur->test_point_tol(position(2, 1, 1), 0.1);
        m.sur->param(position(1, 1, 1));
    });
    // The list includes eval_prin_curv although the block never calls it directly: its heading has
    // to come from one of the other enquiries, which relies on it.
    for (char const *label : {"sweep_spl_sur::point_perp called : ", "called function point_normal: ",
                              "point_prin_curv is called : ", "eval_normal function called : ",
                              "eval_prin_curv function called : ", "eval_cross function called : ",
                              "test_point_tol function called : ", "sweep_spl_sur::param called : "})
        EXPECT_NE(top.find(label), std::string::npos) << label << "\n" << top;
    EXPECT_EQ(top.find("\tfoot found : "), std::string::npos) << "details only from 30";
    EXPECT_EQ(top.find("test_point_tol returns"), std::string::npos) << "details only from 30";
    std::string const detail = traced(30, 0, [&] {
        position foot;
        m.sur->point_perp(position(1, 1, 6), foot, NULL_REF, NULL_REF, NULL_REF, NULL_REF);
        m.sur->test_point_tol(position(2, 1, 1), 0.1);
        // The point is at distance 1 from the strip, so the two tolerances 0.1 and 2 produce one
        // answer of each kind, off and on.
        m.sur->test_point_tol(position(2, 1, 1), 2);
        m.sur->param(position(1, 1, 1));
    });
    for (char const *label : {"Not in range : new point : ", "\tfoot found : ", "\tnorm found : ",
                              "\tparam found : ", "test_point_tol returns : off\n", "test_point_tol returns : on\n",
                              "uv calculated : "})
        EXPECT_NE(detail.find(label), std::string::npos) << label << "\n" << detail;
    // Only param traces at 10.
    std::string const low = traced(10, 0, [&] { m.sur->param(position(1, 1, 1)); });
    // At this level the heading of param must appear, but not that of point_perp.
    EXPECT_NE(low.find("sweep_spl_sur::param called : "), std::string::npos) << low;
    EXPECT_EQ(low.find("point_perp called"), std::string::npos) << low;
}

TEST_F(SweepSurface, CurvatureEnquiriesTraceTheirResultsAt30) {
    made_sweep m = make("P1 no draft");
    unit_vector d1, d2;
    // The results are kept outside the traced block because the expected lines are made from them
    // afterwards.
    double k1 = 7.0, k2 = 7.0, k = 7.0;
    std::string const text = traced(30, 0, [&] {
        m.sur->eval_prin_curv(par_pos(1, 1), d1, k1, d2, k2);
        k = m.sur->eval_cross(par_pos(1, 1), unit_vector(0, 1, 0));
    });
    char lines[3][64];
    // Built from the value returned, so the trace must show the very number the caller got. The
    // label of the second curvature is part of the same string, which also fixes the order of the
    // two.
    snprintf(lines[0], sizeof lines[0], "\t%f\n\tcurvat 2 : ", k1);
    snprintf(lines[1], sizeof lines[1], "\t%f\n", k2);
    snprintf(lines[2], sizeof lines[2], "eval_cross result : %f\n", k);
    EXPECT_NE(text.find("\tcurvat 1 : "), std::string::npos) << text;
    for (char const *line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// An angled sweep starts the iteration on the surface from the foot on its approximation,
// which for the sheared strip is already the answer; the projection alone is not.
TEST_F(SweepSurface, AngledFootStartsFromTheApproximation) {
    made_sweep m = make("sheared");
    // Only the spline module traces here, so the text found is the start of the iteration as that
    // module reports it.
    std::string const text = traced(0, 30, [&] {
        position foot;
        m.sur->point_perp(position(2.5, 2, 1.6), foot, NULL_REF, NULL_REF, NULL_REF, NULL_REF);
    });
    size_t const at = text.find("initial guess ");
    ASSERT_NE(at, std::string::npos) << text;
    double u = 0, v = 0;
    ASSERT_EQ(sscanf(text.c_str() + at, "initial guess %lf, %lf", &u, &v), 2) << text.substr(at, 60);
    EXPECT_NEAR(u, 0.8, 1e-6);
    // Projecting the point on the direction of the path would give 0.6 * 2 + 0.8 * 1.6 = 2.48 for
    // v. The start must be at 2, the parameter of the true foot.
    EXPECT_NEAR(v, 2, 1e-6);
}

// At the start of the path the surface is the drafted shape itself.
TEST_F(SweepSurface, StartProfileIsTheDraftedShape) {
    unit_vector const T(0, 0.6, 0.8);
    straight const path(position(0, 0, 0), T, 1);
    // The line is perpendicular to the path, 0.8 * 0.6 - 0.6 * 0.8 = 0, and its direction crossed
    // with T is exactly x. The draft of 0.3 at v = 0 therefore takes x from 1 to 1.3.
    straight const line(position(1, 0, 0), unit_vector(0, 0.8, -0.6), 1);
    // T is the normal of the circle, so it goes from x towards T x x = (0, 0.8, -0.6), the second
    // axis used in the expected points.
    ellipse const circle(position(0, 0, 0), T, vector(1, 0, 0), 1);
    struct {
        char const *name;
        curve const *shape;
        interval u;
        position (*want)(double u);
    } const cases[] = {
        // The draft moves the line across its tangent within its plane: along s x T = x.
        {"line", &line, interval(0, 2), [](double u) { return position(1.3, 0.8 * u, -0.6 * u); }},
        // It moves the circle outwards: radius 1.3.
        {"circle", &circle, interval(0, 2 * M_PI),
         [](double u) { return position(0, 0, 0) + 1.3 * (cos(u) * vector(1, 0, 0) + sin(u) * vector(0, 0.8, -0.6)); }},
    };
    for (auto const &c : cases) {
        // The draft does not start at zero. With a law such as 0.1 X the first profile would be
        // the bare shape, and a draft left out at the start would go unnoticed.
        sweep_laws l(P1_RAIL, "0.3+0.1*X");
        sweep_spl_sur s(*c.shape, path, l.rail.get(), l.draft.get(), l.scale.get(), c.u, interval(0, 4), 1, nullptr,
                        nullptr, NULL_REF);
        for (double f : {0.0, 0.3, 0.75}) {
            double const u = c.u.start_pt() + f * c.u.length();
            position X;
            s.eval(par_pos(u, 0), X);
            expect_vec(X - c.want(u), vector(0, 0, 0), 1e-12, std::string(c.name) + " at " + std::to_string(u));
        }
    }
}

// An angled sweep given no normal takes its shape's plane normal, turned along the path, or
// the path's start tangent when the shape lies in no plane.
TEST_F(SweepSurface, AngledSweepFindsTheShapeNormal) {
    unit_vector const T(0, 0.6, 0.8);
    straight const path(position(0, 0, 0), T, 1);
    // Two equal circles with opposite normals. The path goes upwards, its product with z being
    // 0.8, so the normal of the second one has to be turned round and both give +z.
    ellipse const up(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
    ellipse const down(position(0, 0, 0), unit_vector(0, 0, -1), vector(1, 0, 0), 1);
    position const ends[2] = {position(0, 0, 0), position(1, 1, 1)};
    double const knots[6] = {0, 0, 0, 1, 1, 1};
    // This cubic lies in no plane, so there is no normal to take and the direction of the path
    // must stand in for it.
    intcurve const twisted(bs3_curve_interp_knots(2, ends, knots, vector(0, 0, 3), vector(3, 0, 0)), 0.0);
    struct {
        char const *name;
        curve const *shape;
        interval u;
        vector want;
    } const cases[] = {
        {"plane normal along the path", &up, interval(0, 2 * M_PI), vector(0, 0, 1)},
        {"plane normal against the path", &down, interval(0, 2 * M_PI), vector(0, 0, 1)},
        {"no plane", &twisted, interval(0, 1), vector(0, 0.6, 0.8)},
    };
    for (auto const &c : cases) {
        sweep_laws l(P1_RAIL, "0");
        // An angled sweep with NULL_REF for the normal: the one combination in which the
        // constructor has to work out the normal from the shape.
        sweep_spl_sur s(*c.shape, path, l.rail.get(), l.draft.get(), l.scale.get(), c.u, interval(0, 4), 0, nullptr,
                        nullptr, NULL_REF);
        expect_vec(s.get_shape_nor(), c.want, 1e-9, c.name);
    }
}

TEST_F(SweepSurface, ParameterLinesFollowTheSurface) {
    made_sweep m = make("torus");
    // The spline takes over the surface, as the parameter lines are asked for with a spline and
    // not with the bare definition. The laws stay with m.
    spline held(m.sur.release());
    spl_sur const *s = held.get_spl_sur();
    for (double fixed : {0.5, 2.0, 4.5}) {
        std::unique_ptr<curve> ul(s->u_param_line(fixed, held));
        std::unique_ptr<curve> vl(s->v_param_line(fixed, held));
        ASSERT_TRUE(ul && vl);
        for (double t : {0.0, 1.0, 3.0, 6.0}) {
            // fixed is the value of v for the line in u and the value of u for the line in v, so
            // the two calls of the closed form have their arguments the other way round.
            curvatures const a = torus_at(t, fixed), b = torus_at(fixed, t);
            EXPECT_LT((ul->eval_position(t) - a.X).len(), s->fitol()) << "u line at v " << fixed << " t " << t;
            EXPECT_LT((vl->eval_position(t) - b.X).len(), s->fitol()) << "v line at u " << fixed << " t " << t;
        }
    }
}

namespace {

// A shape that fails while the approximation samples its grid.
class failing_straight : public straight {
public:
    using straight::straight;
    // The surface works on copies, so the copy has to be of this type as well. Otherwise the
    // failure would never happen.
    curve *make_copy() const override { return new failing_straight(*this); }
    int evaluate(double t, position &P, vector **d, int nd, evaluate_curve_side side) const override {
        // The option is on only while the approximation is being sampled. The curve therefore
        // behaves normally during the checks at the start of the constructor and fails in the
        // middle of the sampling.
        if (sweep_selfint_option.count() != 0)
            sys_error(LAW_MR);
        return straight::evaluate(t, P, d, nd, side);
    }
};

}  // namespace

// The option is off again and every law given back when the sampling fails.
TEST_F(SweepSurface, FailedSamplingLeavesTheOptionOffAndNoLaw) {
    sweep_laws l(P1_RAIL, P1_DRAFT);
    int const uses = l.draft->use_count();
    failing_straight shape(position(1, 0, 0), unit_vector(0, 1, 0), 1);
    straight path(position(0, 0, 0), unit_vector(0, 0, 1), 1);
    int const err = law_test::trapped([&] {
        sweep_spl_sur s(shape, path, l.rail.get(), l.draft.get(), l.scale.get(), interval(0, 2), interval(0, 4), 1,
                        nullptr, nullptr, NULL_REF);
    });
    EXPECT_EQ(err, LAW_MR);
    // The error leaves the constructor halfway, so no destructor of the surface runs. The option
    // must be switched off and the uses given back on the way out, which the count of the draft
    // law shows.
    EXPECT_EQ(sweep_selfint_option.count(), 0);
    EXPECT_EQ(l.draft->use_count(), uses);
}

namespace {

// A straight shape of the length given swept along the twisted cubic (t, t², t³) over [0, 1],
// which no plane holds: the rail is the sweep's own minimum-rotation one, from +y at the start.
// The shape runs from (0, length, 0) to the path's start along the rail, on the side of the
// path's centre of curvature, half a unit away at the start (curvature 2).
struct twisted_sweep {
    // The order of the members matters, as they are initialised in the order declared: on_path is
    // made from path, and length comes last.
    intcurve path;
    straight shape;
    law_use on_path;
    sweep_options options;
    double length;

    static bs3_curve cubic() {
        // The control points are read off the three coordinates: t has the control values 0, 1/3,
        // 2/3, 1, t² has 0, 0, 1/3, 1 and t³ has 0, 0, 0, 1.
        position const pts[4] = {position(0, 0, 0), position(1.0 / 3, 0, 0), position(2.0 / 3, 1.0 / 3, 0),
                                 position(1, 1, 1)};
        double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        return bs3_curve_from_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, 1e-10, 8, knots, 1e-10);
    }
    static law *along(curve const &c) {
        curve_law_data *data = new curve_law_data(&c, 0.0, 1.0);
        law *made = new curve_law(data);
        // Drops the use held by this function once the law has been made from the data, so that
        // the data goes when the law does.
        data->remove();
        return made;
    }
    explicit twisted_sweep(double len)
        : path(cubic(), 0.0), shape(position(0, len, 0), unit_vector(0, -1, 0), 1.0), on_path(along(path)),
          length(len) {
        // With neither a normal nor a transform given, fix_up makes the minimum-rotation rail that
        // this sweep is about, along with a zero draft and a unit scale.
        options.fix_up(on_path.get(), nullptr, nullptr);
    }
    sweep_spl_sur *make() {
        return new sweep_spl_sur(shape, path, options.get_rail_law(), options.get_draft_law(),
                                 options.get_scale_law(), interval(0, length), interval(0, 1), 0, nullptr, nullptr,
                                 NULL_REF);
    }
};

// Simpson's rule over [0, 1] in v (2n steps) and [0, length] in the shape parameter (8 steps).
template <class F>
double sheet_integral(double length, int n, F area_element) {
    // The weights of Simpson's rule: 1 at both ends, 4 at odd places and 2 at even ones between.
    // last has to be even, which 2n and 8 both are.
    auto weight = [](int i, int last) { return i == 0 || i == last ? 1.0 : i % 2 ? 4.0 : 2.0; };
    double sum = 0.0;
    for (int j = 0; j <= 2 * n; ++j)
        for (int i = 0; i <= 8; ++i)
            sum += weight(j, 2 * n) * weight(i, 8) * area_element(length * i / 8.0, j / (2.0 * n));
    // Each direction contributes a third of its step: (1 / 2n) / 3 in v and (length / 8) / 3 in
    // the shape parameter. For an area element of 1 the weights add up to 6n and 24, which leaves
    // exactly length.
    return sum * (1.0 / (6.0 * n)) * (length / 24.0);
}

TEST_F(SweepSurface, ShapeWithinTheCurvatureRadiusOfAPathInNoPlaneSweepsSoundly) {
    int const err = law_test::trapped([] {
        twisted_sweep w(0.2);
        law *rail = w.options.get_rail_law();
        // The test is about the minimum-rotation rail, so it makes sure of having one. Within the
        // lambda a failed assertion leaves only the lambda, while the failure itself is still
        // recorded.
        ASSERT_NE(dynamic_cast<min_rotation_law *>(rail), nullptr);
        spline surf(w.make());
        // The sheet's area from its own derivatives, and from its definition: the point at u
        // is P(v) + (length - u) R(v), R the rail's value, its change by differences here.
        double const own = sheet_integral(w.length, 500, [&](double u, double v) {
            position X;
            vector d[2];
            surf.eval(par_pos(u, v), X, d);
            return (d[0] * d[1]).len();
        });
        double const h = 1e-3;
        double const defined = sheet_integral(w.length, 500, [&](double u, double v) {
            // The first of three samples a, a + h and a + 2h, moved inwards at the ends so that
            // the rail is never asked for a value outside [0, 1]: at v = 0 it is 0 and at v = 1 it
            // is 0.998.
            double const a = v - h < 0.0 ? 0.0 : v + h > 1.0 ? 1.0 - 2 * h : v - h;
            vector const R = rail->evaluateDV(v, 0);
            vector const R0 = rail->evaluateDV(a, 0), R1 = rail->evaluateDV(a + h, 0), R2 = rail->evaluateDV(a + 2 * h, 0);
            // Second-order differences, one-sided at the ends.
            double const x = (v - a) / h;
            // The slope at x of the parabola through the three samples. In the interior x is 1 and
            // this is the central difference (R2 - R0) / 2h. At v = 0, x is 0 and it becomes (-3
            // R0 + 4 R1 - R2) / 2h.
            vector const dR = ((x - 0.5) * (R2 - R1) + (1.5 - x) * (R1 - R0)) / h;
            double const s = w.length - u;
            // The derivative of the point in u is -R and the one in v is P' + s R'. The length of
            // their cross product is the area element, so the minus sign does not matter.
            return (R * (w.path.eval_deriv(v) + s * dR)).len();
        });
        EXPECT_NEAR(own, defined, defined * 1e-6);
        // Points of the sheet, at the start profile and just past the rail's samples, give
        // their parameters back and are their own feet.
        for (int k = 0; k <= 12; ++k) {
            // The shape parameter goes through five places, from a tenth to nine tenths of the
            // length. The path parameter is 0 for the first four points and then runs from about
            // 0.332 to 0.997.
            par_pos const uv(w.length * (k % 5 + 0.5) / 5.0, k < 4 ? 0.0 : (k * 83 + 0.13) / 999.0);
            position const X = surf.eval_position(uv);
            par_pos const back = surf.param(X);
            EXPECT_NEAR(back.u, uv.u, 1e-7) << k;
            EXPECT_NEAR(back.v, uv.v, 1e-7) << k;
            position foot;
            unit_vector n;
            surf.point_perp(X, foot, n);
            // A point of the surface must be its own foot, to within the absolute resolution and
            // not merely to a fitting tolerance.
            EXPECT_LE((foot - X).len(), resabs) << k;
        }
    });
    EXPECT_EQ(err, 0);
}

// Past the centre of curvature the sheet folds over itself: refused at once, where its feet
// and parameter curves were once sought without end.
TEST_F(SweepSurface, ShapePastTheCurvatureCentreOfAPathInNoPlaneIsRefused) {
    int const err = law_test::trapped([] {
        // The shape is now 1 long, twice the radius of curvature 1/2 at the start of the path,
        // where the sweep accepted above had only 0.2.
        twisted_sweep w(1.0);
        spline surf(w.make());
    });
    // Looks the number up by module and identifier, as it is given out when the table is
    // registered. The name has to match the entry in the module's own list of messages.
    EXPECT_EQ(err, obri_test::error_number("kernel/zk_husk/sweep", "SELF_INTER"));
}

}  // namespace
