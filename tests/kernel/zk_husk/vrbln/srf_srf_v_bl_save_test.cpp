// The surface-surface blend end to end: made on faces, approximated, evaluated, saved and
// restored under both its names (the current record and the older one at 107), and damaged
// records of both refused with nothing left behind.

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_save.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerndata/data/test_entities.h"
#include "tests/kernel/kerngeom/splsur/splsur_test_support.h"
#include "tests/kernel/zk_husk/vrbln/blend_kind_test_support.h"
#include "tests/kernel/zk_husk/vrbln/srf_srf_v_bl_test_support.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace splsur_test;
using namespace srf_srf_test;
using entity_test::operation;

// Fixture for the save tests. The faces are made before each test and outlive the blends on them.
// Blends are kept in held, so a test works through borrowed pointers and frees none of them.
class SrfSrfSaveTest : public SplsurTest {
protected:
    std::unique_ptr<blend_faces> faces;
    std::vector<spline> held;
    void SetUp() override {
        SplsurTest::SetUp();
        operation([&] { faces.reset(new blend_faces); });
    }
    void TearDown() override {
        // The blends go before the base class tears down. Member destructors run only after
        // TearDown returns, so without this line the splines would still be alive during the
        // base's clean-up.
        held.clear();
        SplsurTest::TearDown();
    }
    // The two-plane blend with its approximation, held by the fixture.
    srf_srf_v_bl_spl_sur *blend(int convex = 0, var_radius *rr = nullptr, curve *slicing = nullptr) {
        // The left radius runs from 1 to 2 over [0, 8], that is 1 + v/8; expect_two_plane_ball
        // relies on this law. A null rr means one radius for both sides.
        std::unique_ptr<srf_srf_v_bl_spl_sur> b = make_blend(faces->floor, faces->wall, spine_y(), interval(0, 8),
                                                             new var_rad_two_ends(1.0, 2.0), rr, convex, slicing);
        srf_srf_v_bl_spl_sur *raw = b.release();
        // The spline takes the surface over before the approximation is made, so an error raised
        // there still leaves an owner. The pointer returned is good until TearDown.
        held.emplace_back(raw);
        // The result is not checked here; tests that need the approximation assert on sur()
        // themselves.
        raw->old_make_approximating_surface(resfit);
        return raw;
    }
};

using restored = restored_blend<srf_srf_v_bl_spl_sur>;

// A text stream reading the given bytes while it lives.
class text_source {
    // Declared before file_, which is constructed from it: members are initialised in order of
    // declaration.
    FILE *fp_;
    QtxFile file_;

public:
    // The bytes are written through the C stream and rewound before the reader is installed, so
    // the first read starts at the first byte.
    explicit text_source(std::string const &bytes) : fp_(tmpfile()), file_(fp_) {
        fwrite(bytes.data(), 1, bytes.size(), fp_);
        rewind(fp_);
        set_savres_file(&file_);
    }
    // The current file is unset before the stream closes, so no later read can go through a closed
    // stream.
    ~text_source() {
        set_savres_file(nullptr);
        fclose(fp_);
    }
    // A copy would close the same stream a second time.
    text_source(text_source const &) = delete;
    text_source &operator=(text_source const &) = delete;
};

restored read_text(std::string const &text, int version) {
    // The version must be set before reading, since names and radius forms differ between records:
    // the radius form is a word at 300 and an integer at 107.
    set_versions(version);
    text_source file(text);
    restored r;
    // If the restore raises an error the assignment never happens, so r.s keeps its default state
    // and the callers can check that it holds no surface.
    r.err = trapped([&] { r.s = restored_definition(); });
    return r;
}

// The restored blend solves the ball between the planes and evaluates on its section.
void expect_two_plane_ball(srf_srf_v_bl_spl_sur const &b, bool two_radii) {
    // Holds only for the concave blend of the fixture, whose centre lies on the positive side of
    // both planes, rl above the floor and rr from the wall. With two radii at v = 4, rl = 1.5 and
    // rr = 1.5 - 0.5 = 1, so the centre is (1, 4, 1.5).
    for (double v : {0.5, 4.0, 7.25}) {
        SCOPED_TRACE(v);
        double const rl = 1 + v / 8, rr = two_radii ? 1.5 - v / 8 : rl;
        // Solving stores the slice in the blend, where saved_slice() then finds it; the assertion
        // keeps a failed solve from being compared.
        ASSERT_EQ(b.set_save_slice(v, 1, nullptr, 0, 0), 1);
        v_bl_contacts const *s = b.saved_slice();
        expect_same_point(s->off_pt, position(rr, v, rl), 1e-9, "centre");
        for (double u : {0.0, 0.3, 1.0}) {
            position P;
            b.evaluate(par_pos(u, v), P);
            // Dividing each offset by its own radius turns the section, an ellipse when the radii
            // differ, into the unit circle. The floor contact (rr, v, 0) gives x = 0 and z = -1,
            // the wall contact (0, v, rl) gives x = -1 and z = 0.
            double const x = (P.x() - rr) / rr, z = (P.z() - rl) / rl;
            EXPECT_NEAR(x * x + z * z, 1.0, 1e-9) << u;
            EXPECT_NEAR(P.y(), v, 1e-9);
        }
    }
}

// The name changes between 107 and 108. At 106 a name is still given, although saving at that
// version is refused.
TEST_F(SrfSrfSaveTest, TheSavedNameFollowsTheVersionBeingWritten) {
    srf_srf_v_bl_spl_sur *b = blend();
    struct ncase {
        int version;
        char const *name;
    } const cases[] = {{300, "srfsrfblndsur"}, {108, "srfsrfblndsur"}, {107, "varblndsur"}, {106, "varblndsur"}};
    for (ncase const &c : cases) {
        set_versions(c.version);
        EXPECT_STREQ(b->type_name(), c.name) << c.version;
    }
    set_versions(300);
    EXPECT_EQ(b->type(), srf_srf_v_bl_spl_sur::id());
    EXPECT_NE(srf_srf_v_bl_spl_sur::id(), var_blend_spl_sur_type);
    // Both names have to be registered, or a record written under one of them could not be read
    // back.
    EXPECT_NE(search_subtype_table("srfsrfblndsur"), nullptr);
    EXPECT_NE(search_subtype_table("varblndsur"), nullptr);
    std::string const text = saved_text(300, [&] { b->save(); });
    EXPECT_NE(text.find("srfsrfblndsur"), std::string::npos);
    std::string const old = saved_text(107, [&] { b->save(); });
    EXPECT_NE(old.find("varblndsur"), std::string::npos);
    // Neither name contains the other, so finding one says nothing about the other and both
    // searches are needed.
    EXPECT_EQ(old.find("srfsrfblndsur"), std::string::npos);
}

TEST_F(SrfSrfSaveTest, MadeApproximatedSavedAndRestored) {
    struct tcase {
        int version;
        bool binary;
        int convex;
        bool two_radii;
        bool slicing;
    } const cases[] = {
        {300, false, 0, false, false}, {300, true, 0, true, false}, {200, false, 1, false, false},
        {108, false, 0, true, true},   {107, false, 0, false, false}, {107, true, 0, true, false},
        {107, false, 1, false, false},
    };
    for (tcase const &c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.binary ? "binary" : "text");
        SCOPED_TRACE(c.two_radii ? "two radii" : "one radius");
        // The slicing case uses the same line as the spine, so it is held to the same closed form
        // as the cases without a slicing curve.
        srf_srf_v_bl_spl_sur *b = blend(c.convex, c.two_radii ? new var_rad_two_ends(1.5, 0.5) : nullptr,
                                        c.slicing ? spine_y() : nullptr);
        // The closed form describes the concave ball only; convex cases check the round trip and
        // its flags but not the positions.
        if (!c.convex) {
            ASSERT_NE(b->sur(), nullptr);
            expect_two_plane_ball(*b, c.two_radii);
        }
        restored r = blend_round_trip<srf_srf_v_bl_spl_sur>(*b, c.version, c.binary);
        ASSERT_EQ(r.err, 0);
        srf_srf_v_bl_spl_sur const *got = r.blend();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->type(), srf_srf_v_bl_spl_sur::id());
        EXPECT_EQ(got->convex(), c.convex);
        // The older record holds no slicing curve.
        EXPECT_EQ(got->slicing() != nullptr, c.slicing && c.version > 107);
        // This compares pointers: one radius is a single object shared by both sides, and the
        // restore must share it again rather than build two equal ones.
        EXPECT_EQ(got->left_rad() == got->right_rad(), !c.two_radii);
        ASSERT_NE(got->saved_slice(), nullptr);
        // The restored blend needs a slice of its own; a shared one would be overwritten whenever
        // either blend solved.
        EXPECT_NE(got->saved_slice(), b->saved_slice());
        EXPECT_EQ(got->v_range_of().start_pt(), 0.0);
        EXPECT_EQ(got->v_range_of().end_pt(), 8.0);
        if (!c.convex) {
            ASSERT_NE(got->sur(), nullptr);
            expect_two_plane_ball(*got, c.two_radii);
        }
    }
}

TEST_F(SrfSrfSaveTest, TheOlderRecordsClosuresAndParameterCurves) {
    srf_srf_v_bl_spl_sur *b = blend();
    std::string const text = saved_text(107, [&] { b->save(); });
    // The two closures end the record: "0 0 }" or the like; a closure the older record never
    // held reads as unset.
    size_t const end = text.rfind('}');
    ASSERT_NE(end, std::string::npos);
    struct ccase {
        char const *closures;
        // Values 0, 1 and 2 are kept, while 7 and -4 both read as 3, so the check on the range has
        // to work above and below.
        int u, v;
    } const cases[] = {{"0 1 ", 0, 1}, {"2 7 ", 2, 3}, {"-4 0 ", 3, 0}};
    // The search starts two before the brace to skip the space in front of it. In "x 0 0 }" the
    // brace is at 6, second is 3 and first is 1, so the text kept is "x " and the new closures
    // take the place of "0 0 ".
    size_t const second = text.rfind(' ', end - 2);
    size_t const first = text.rfind(' ', second - 1);
    ASSERT_NE(first, std::string::npos);
    for (ccase const &c : cases) {
        SCOPED_TRACE(c.closures);
        std::string const t = text.substr(0, first + 1) + c.closures + text.substr(end);
        restored r = read_text(t, 107);
        ASSERT_EQ(r.err, 0);
        ASSERT_NE(r.blend(), nullptr);
        EXPECT_EQ(r.blend()->u_closure_of(), c.u);
        EXPECT_EQ(r.blend()->v_closure_of(), c.v);
    }
}

TEST_F(SrfSrfSaveTest, DamagedRecordsAreRefusedLeavingNothing) {
    struct dcase {
        int version;
        char const *last_word;  // cuts stop before it
        char const *radius, *unknown;  // the radius form as written and one never written
    } const cases[] = {{300, "concave", "two_ends", "no_such_form"}, {107, " 0 }", "\n0 1 0 8 1 2", "\n9 1 0 8 1 2"}};
    for (dcase const &c : cases) {
        SCOPED_TRACE(c.version);
        // Two different radii put a second radius function in the record, so the cuts fall inside
        // both.
        srf_srf_v_bl_spl_sur *b = blend(0, new var_rad_two_ends(1.5, 0.5));
        std::string const text = saved_text(c.version, [&] { b->save(); });
        size_t const last = text.rfind(c.last_word);

        ASSERT_NE(last, std::string::npos);
        int cuts = 0;
        for (size_t at = 0; at < last; ++at) {
            // Cutting at separators makes each token in turn the last one present; the separator
            // itself is dropped.
            if (text[at] != ' ' && text[at] != '\n')
                continue;
            ++cuts;
            restored r = read_text(text.substr(0, at), c.version);
            EXPECT_NE(r.err, 0) << "cut at " << at;
            // An error alone is not enough: no partly built surface may come back with it.
            EXPECT_EQ(r.s.get_spl_sur(), nullptr) << "cut at " << at;
        }
        // Guards against a loop that passes because it found almost nothing to cut.
        EXPECT_GT(cuts, 40);
        // An unknown radius form (a name from 200, an integer before).
        std::string t = text;
        // The first match is replaced, which at 107 is the left radius with its values 1 and 2.
        // Only the form changes, so the exact error can be asked for.
        size_t const at = t.find(c.radius);
        ASSERT_NE(at, std::string::npos);
        t.replace(at, strlen(c.radius), c.unknown);
        restored r = read_text(t, c.version);
        EXPECT_EQ(r.err, error_number("kernel/zk_husk/vrbln", "UNRECOGNIZED_RADIUS_FORM"));
        EXPECT_EQ(r.s.get_spl_sur(), nullptr);
    }
}

}  // namespace

namespace {

TEST_F(SrfSrfSaveTest, AtVersion106NothingIsWritten) {
    srf_srf_v_bl_spl_sur *b = blend();
    int err = 0;
    // The error is trapped inside the callback so that saved_text can finish and hand back what
    // was written. Empty text shows that the refusal comes before any output, the name included.
    std::string const text = saved_text(106, [&] { err = trapped([&] { b->save(); }); });
    EXPECT_EQ(err, error_number("kernel/zk_husk/vrbln", "BAD_SAVE_FORMAT"));
    EXPECT_EQ(text, "");
}

TEST_F(SrfSrfSaveTest, TheOlderRecordsParameterCurvesAreReadAndDropped) {
    std::unique_ptr<spline_faces> splines;
    operation([&] { splines.reset(new spline_faces); });
    std::unique_ptr<srf_srf_v_bl_spl_sur> made = make_blend(splines->floor, splines->wall, spine_y(), interval(0, 8),
                                                            new var_rad_two_ends(1.0, 2.0));
    srf_srf_v_bl_spl_sur *b = made.release();
    held.emplace_back(b);
    ASSERT_EQ(b->old_make_approximating_surface(resfit), 1);
    // Parametric supports get parameter curves of their contacts.
    ASSERT_NE(b->left_sup()->bs2_cur(), nullptr);
    ASSERT_NE(b->right_sup()->bs2_cur(), nullptr);
    restored r = blend_round_trip<srf_srf_v_bl_spl_sur>(*b, 107, false);
    ASSERT_EQ(r.err, 0);
    ASSERT_NE(r.blend(), nullptr);
    EXPECT_EQ(r.blend()->left_sup()->bs2_cur(), nullptr);
    EXPECT_EQ(r.blend()->right_sup()->bs2_cur(), nullptr);
    // It solves the same slices as the blend saved.
    for (double v : {1.0, 5.0}) {
        ASSERT_EQ(b->set_save_slice(v, 0, nullptr, 0, 0), 1);
        position const want = b->saved_slice()->off_pt;
        ASSERT_EQ(r.blend()->set_save_slice(v, 0, nullptr, 0, 0), 1);
        expect_same_point(r.blend()->saved_slice()->off_pt, want, 1e-9, "centre");
    }
}

}  // namespace

namespace {

std::string file_bytes(FILE *fp) {
    std::string out;
    // The stream stands at its end after the save, and C requires repositioning between writing
    // and reading. An empty file gives an empty string.
    rewind(fp);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        out.append(buf, n);
    return out;
}

TEST_F(SrfSrfSaveTest, TheSavedModelCutAtEveryTokenIsRefusedWithAnEmptyList) {
    for (int version : {300, 107}) {
        SCOPED_TRACE(version);
        std::string text;
        ENTITY_LIST list;
        operation([&] {
            std::unique_ptr<srf_srf_v_bl_spl_sur> b = two_plane_blend(*faces);
            b->old_make_approximating_surface(resfit);
            list.add(new SPLINE(spline(b.release())));
        });
        // Major and minor parts: 300 gives 3 and 0, 107 gives 1 and 7.
        ASSERT_TRUE(api_save_version(version / 100, version % 100).ok());
        FILE *fp = tmpfile();
        ASSERT_TRUE(api_save_entity_list(fp, 1, list).ok());
        api_save_version(0, -1);
        text = file_bytes(fp);
        fclose(fp);
        {
            // Whole, it reads back as one blend surface.
            FILE *whole = tmpfile();
            fwrite(text.data(), 1, text.size(), whole);
            rewind(whole);
            ENTITY_LIST back;
            // The uncut text must restore first, so that the failures below can only come from the
            // cuts.
            ASSERT_TRUE(api_restore_entity_list(whole, 1, back).ok());
            fclose(whole);
            ASSERT_EQ(back.count(), 1);
            // The restored entity is removed within an operation, so it does not stay behind for
            // the next version.
            operation([&] { back[0]->lose(); });
        }
        // Cuts begin at the surface's own record and stop before the end marker, leaving the file
        // header intact.
        size_t const start = text.find("spline-surface");
        size_t const last = text.rfind("End-of");
        ASSERT_NE(start, std::string::npos);
        ASSERT_NE(last, std::string::npos);
        int cuts = 0;
        for (size_t at = start; at < last; ++at) {
            if (text[at] != ' ' && text[at] != '\n')
                continue;
            ++cuts;
            FILE *cut = tmpfile();
            fwrite(text.data(), 1, at, cut);
            rewind(cut);
            ENTITY_LIST back;
            outcome const r = api_restore_entity_list(cut, 1, back);
            fclose(cut);
            EXPECT_FALSE(r.ok()) << "cut at " << at;
            EXPECT_EQ(back.count(), 0) << "cut at " << at;
        }
        EXPECT_GT(cuts, 40);
    }
}

}  // namespace

namespace {

// ---- the approximation from this kind's own slices

TEST_F(SrfSrfSaveTest, TheApproximationOfItsOwnSlicesLiesOnTheBlend) {
    srf_srf_v_bl_spl_sur *b = blend();
    ASSERT_NE(b->sur(), nullptr);
    int du, ru, fu, pu, nu, dv, rv, fv, pv, nv, nku, nkv;
    position *P = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    bs3_surface_to_array(b->sur(), du, ru, fu, pu, nu, dv, rv, fv, pv, nv, P, w, nku, ku, nkv, kv);
    // The knots are copied out because the arrays belong to the caller and are freed just below.
    std::vector<double> const knots_v(kv, kv + nkv), knots_u(ku, ku + nku);
    delete[] P;
    delete[] w;
    delete[] ku;
    delete[] kv;
    // Cubic in v with double knots inside: 4 + 7 * 2 + 4 = 22 knots, which is 18 control points
    // plus 4. In u, 8 knots and 4 points make a single cubic span.
    EXPECT_EQ(knots_v, (std::vector<double>{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8, 8}));
    EXPECT_EQ(knots_u, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(nv, 18);
    EXPECT_EQ(nu, 4);
    // Centre and radius are both linear in v here, so the fit can be exact and the tolerance stays
    // at resnor.
    EXPECT_EQ(b->fitol(), resnor);
    for (int j = 0; j <= 32; ++j) {
        // v moves in steps of 0.25 and the knots lie at whole numbers, so three samples fall
        // strictly inside each span.
        double const v = 8.0 * j / 32.0, r = 1 + v / 8;
        for (int i = 0; i <= 10; ++i) {
            position const Q = bs3_surface_position(par_pos(i / 10.0, v), b->sur());
            double const x = (Q.x() - r) / r, z = (Q.z() - r) / r;
            EXPECT_NEAR(x * x + z * z, 1.0, 1e-9);
        }
    }
    // The plane-cylinder blend of radius 0.5 over half a turn: the torus of tube 0.5 round the
    // circle of radius 2.5 at height 0.5.
    std::unique_ptr<srf_srf_v_bl_spl_sur> pc = make_blend(faces->floor, faces->cylinder, circle_of_radius(2),
                                                          interval(0, M_PI), new var_rad_two_ends(0.5, 0.5));
    ASSERT_EQ(pc->old_make_approximating_surface(resfit), 1);
    ASSERT_NE(pc->sur(), nullptr);
    double const fit = pc->fitol();
    // Along the circular spine the fit is no longer exact, so the tolerance is only bounded, and
    // the checks below are measured against the value reported.
    EXPECT_GE(fit, resnor);
    EXPECT_LT(fit, resfit);
    for (int j = 0; j <= 40; ++j) {
        double const v = M_PI * j / 40.0;
        vector const e(cos(v), sin(v), 0);
        // At u = 0 the surface meets the floor, under the ball's centre at 2 + 0.5 = 2.5 from the
        // axis; at u = 1 it meets the cylinder at radius 2 and height 0.5.
        EXPECT_LE((bs3_surface_position(par_pos(0, v), pc->sur()) - (position(0, 0, 0) + 2.5 * e)).len(),
                  fit * (1 + 1e-9));
        EXPECT_LE((bs3_surface_position(par_pos(1, v), pc->sur()) - (position(0, 0, 0.5) + 2 * e)).len(),
                  fit * (1 + 1e-9));
        for (int i = 0; i < 10; ++i) {
            // Midpoints of ten steps, u = 0.05 to 0.95, since the two edges were held to the
            // tighter bound above.
            position const Q = bs3_surface_position(par_pos((i + 0.5) / 10.0, v), pc->sur());
            double const rho = sqrt(Q.x() * Q.x() + Q.y() * Q.y());
            // Distance from the circle at the tube's middle. The floor contact has rho = 2.5 and z
            // = 0, so d = 0.5.
            double const d = sqrt((rho - 2.5) * (rho - 2.5) + (Q.z() - 0.5) * (Q.z() - 0.5));
            EXPECT_LE(fabs(d - 0.5), 4 * fit) << v << " " << i;
        }
    }
}

}  // namespace
