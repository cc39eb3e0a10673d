#pragma once
// Support for the spline surface tests: surfaces with closed forms, and a procedural kind of
// the tests' own whose true surface differs from its approximation.
//   biquad():      P(u, v) = (u, v, u² + uv − v²) over [0, 1]², a polynomial B-spline of degree 2
//                  in each direction, exact.
//   test_wave_sur: the true surface (u, v, a sin(3u) sin(2v)) over [0, 1]², approximated by the
//                  flat square with fit tolerance a.
// Also the saves and read-backs of definitions the kinds' tests share, and the torus foot check.

#include <math.h>

#include <memory>
#include <string>

#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "outside/nurbkit/bs3_surface.h"
#include "tests/kernel/kerngeom/curve/curve_test_support.h"

namespace splsur_test {

using namespace curve_test;

inline int splsur_error(char const *ident) { return error_number("kernel/kerngeom/splsur", ident); }
inline int surface_error(char const *ident) { return error_number("kernel/kerngeom/surface", ident); }

// The biquadratic closed form and its derivatives.
struct biquad_form {
    static position point(double u, double v) { return position(u, v, u * u + u * v - v * v); }
    static vector du(double u, double v) { return vector(1, 0, 2 * u + v); }
    static vector dv(double u, double v) { return vector(0, 1, u - 2 * v); }
    static vector duu() { return vector(0, 0, 2); }
    static vector duv() { return vector(0, 0, 1); }
    static vector dvv() { return vector(0, 0, -2); }
};

// Bernstein coefficients over [u0, u1] of 1, u and u² for degree 2.
inline void quad_coeffs(double a, double b, double one[3], double lin[3], double sq[3]) {
    for (int i = 0; i < 3; ++i)
        one[i] = 1.0;
    lin[0] = a, lin[1] = 0.5 * (a + b), lin[2] = b;
    sq[0] = a * a, sq[1] = a * b, sq[2] = b * b;
}

// The biquadratic over [u0, u1] × [v0, v1].
inline bs3_surface biquad(double u0 = 0, double u1 = 1, double v0 = 0, double v1 = 1) {
    double o[3], U[3], U2[3], V[3], V2[3];
    quad_coeffs(u0, u1, o, U, U2);
    quad_coeffs(v0, v1, o, V, V2);
    position P[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            P[i * 3 + j] = position(U[i], V[j], U2[i] + U[i] * V[j] - V2[j]);
    double ku[6] = {u0, u0, u0, u1, u1, u1}, kv[6] = {v0, v0, v0, v1, v1, v1};
    return bs3_surface_from_ctrlpts(2, 0, 0, 0, 3, 2, 0, 0, 0, 3, P, nullptr, 1e-6, 6, ku, 6, kv, 1e-10);
}

// The full cylinder of radius R, periodic in u over [0, 1], z = v over [0, H].
inline bs3_surface full_cylinder(double R, double H) {
    double s = sqrt(0.5);
    double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    double cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
    position P[18];
    double w[18];
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j) {
            P[i * 2 + j] = position(R * cx[i], R * cy[i], j * H);
            w[i * 2 + j] = cw[i];
        }
    double ku[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, kv[4] = {0, 0, H, H};
    return bs3_surface_from_ctrlpts(2, 1, 2, 0, 9, 1, 0, 0, 0, 2, P, w, 1e-6, 12, ku, 4, kv, 1e-10);
}

// The flat square [0, 1]² in z = 0, bilinear.
inline bs3_surface flat_square() {
    position P[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    double k[4] = {0, 0, 1, 1};
    return bs3_surface_from_ctrlpts(1, 0, 0, 0, 2, 1, 0, 0, 0, 2, P, nullptr, 1e-6, 4, k, 4, k, 1e-10);
}

extern int wave_defs_alive;

class test_wave_sur : public spl_sur {
public:
    double a;

    test_wave_sur() : a(0.0) { ++wave_defs_alive; }
    explicit test_wave_sur(double amp) : spl_sur(flat_square(), amp), a(amp) { ++wave_defs_alive; }
    test_wave_sur(test_wave_sur const &o) : spl_sur(o), a(o.a) { ++wave_defs_alive; }
    ~test_wave_sur() override { --wave_defs_alive; }

    static position point(double a, double u, double v) { return position(u, v, a * sin(3 * u) * sin(2 * v)); }

    static int id() {
        static int const number = assign_subtype_number();
        return number;
    }
    int type() const override { return id(); }
    char const *type_name() const override { return "testwavesur"; }
    subtrans_object *copy() const override { return new test_wave_sur(*this); }
    void debug(char const *leader, int brief, FILE *fp) const override {
        if (fp)
            fprintf(fp, "wave\n%s", leader ? leader : "");
        debug_data(leader, brief, fp);
    }
    // Files of 102 and before do not know this kind: only the common data, read as exact.
    void save_data() const override {
        spl_sur::save_data();
        if (save_version_number > 102)
            write_real(a);
    }
    void split_u(double t, spl_sur *pieces[2]) override {
        test_wave_sur *made = new test_wave_sur;
        made->a = a;
        if (!split_spl_sur_u(t, made, pieces))
            delete made;
    }
    void split_v(double t, spl_sur *pieces[2]) override {
        test_wave_sur *made = new test_wave_sur;
        made->a = a;
        if (!split_spl_sur_v(t, made, pieces))
            delete made;
    }
    par_pos param(position const &P, par_pos const &guess = NULL_REF) const override {
        par_pos uv;
        point_perp(P, NULL_REF, NULL_REF, NULL_REF, guess, uv);
        return uv;
    }
    int evaluate(par_pos const &uv, position &P, vector **d = nullptr, int nd = 0,
                 evaluate_surface_quadrant = evaluate_surface_unknown) const override {
        double u = uv.u, v = uv.v;
        if (!is_null_ref(P))
            P = point(a, u, v);
        if (nd > 0 && d && d[0]) {
            d[0][0] = vector(1, 0, 3 * a * cos(3 * u) * sin(2 * v));
            d[0][1] = vector(0, 1, 2 * a * sin(3 * u) * cos(2 * v));
        }
        if (nd > 1 && d && d[1]) {
            d[1][0] = vector(0, 0, -9 * a * sin(3 * u) * sin(2 * v));
            d[1][1] = vector(0, 0, 6 * a * cos(3 * u) * cos(2 * v));
            d[1][2] = vector(0, 0, -4 * a * sin(3 * u) * sin(2 * v));
        }
        return nd < 0 ? 0 : nd < 2 ? nd : 2;
    }
    static subtype_object *restore() {
        test_wave_sur *made = new test_wave_sur;
        made->restore_data();
        made->a = restore_version_number > 102 ? read_real() : 0.0;
        return made;
    }

    using spl_sur::debug_data;
    using spl_sur::set_fitol;
    using spl_sur::split_spl_sur_u;
    using spl_sur::split_spl_sur_v;
    using spl_sur::u_disc_info;
    using spl_sur::v_disc_info;
};

// What the active text stream gets from f, at a save version.
template <class F>
std::string saved_text(int version, F f) {
    set_versions(version);
    text_file file;
    init_subtype_io_table();
    f();
    empty_subtype_io_table();
    return file.bytes();
}

// A spline over the definition read from the active stream (null inside when none); the use
// is taken before the table of the restore lets its own go.
inline spline restored_definition() {
    init_subtype_io_table();
    spline s(static_cast<spl_sur *>(dispatch_restore_subtype("sur", nullptr, 0)));
    empty_subtype_io_table();
    return s;
}

// What a definition's record ends with from 300 on: its discontinuities in u and in v.
inline void save_discontinuities(int version, spl_sur const &d) {
    if (version >= 300) {
        d.u_disc_info_of().save();
        d.v_disc_info_of().save();
    }
}

// A text stream that reads the given bytes.
class text_reader {
    FILE *fp_;
    QtxFile file_;

public:
    explicit text_reader(std::string const &text) : fp_(tmpfile()), file_(fp_) {
        fputs(text.c_str(), fp_);
        rewind(fp_);
        set_savres_file(&file_);
    }
    ~text_reader() {
        set_savres_file(nullptr);
        fclose(fp_);
    }
    text_reader(text_reader const &) = delete;
    text_reader &operator=(text_reader const &) = delete;
};

// A procedural record keeps its defining data only: the approximation is not in it.
inline void expect_approximation_left_out(std::string const &record, int version, bs3_surface approx) {
    EXPECT_EQ(record.find(saved_text(version, [&] { bs3_surface_save(approx); })), std::string::npos);
}

// Saves a definition at a version and reads it back.
inline spline saved_and_restored(int version, spl_sur const *d) {
    set_versions(version);
    text_file f;
    init_subtype_io_table();
    save_subtype(d);
    empty_subtype_io_table();
    f.bytes();
    return restored_definition();
}

// A spline saved whole at 102, an integer after it, and read back as a surface into back: a
// file of that version knows no procedural definitions, so it comes back as an exact spline,
// and the integer after it reads intact.
inline void read_back_at_102(spline const &hold, std::unique_ptr<surface> &back) {
    set_versions(102);
    text_file f;
    init_subtype_io_table();
    hold.save();
    write_int(77);
    write_newline(0);
    empty_subtype_io_table();
    f.bytes();
    back.reset(restore_surface());
    ASSERT_NE(back, nullptr);
    spl_sur const *e = static_cast<spline const *>(back.get())->get_spl_sur();
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->type_name(), "exactsur");
    EXPECT_EQ(read_int(), 77);
}

// The same, the exact spline being the spline's own approximation.
inline void expect_read_at_102_as_its_approximation(spline const &hold) {
    std::unique_ptr<surface> back;
    read_back_at_102(hold, back);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_TRUE(
        bs3_surface_same(static_cast<spline const *>(back.get())->get_spl_sur()->sur(), hold.get_spl_sur()->sur(), 0.0));
}

// A line that reports a first-order discontinuity at 1 (it saves as a plain line).
class kinked_line : public straight {
public:
    kinked_line(position const &root, unit_vector const &dir) : straight(root, dir) {}
    curve *make_copy() const override { return new kinked_line(*this); }
    double const *discontinuities(int &n, int order) const override {
        static double const at[1] = {1.0};
        n = order == 1 ? 1 : 0;
        return order == 1 ? at : nullptr;
    }
};

inline void expect_same_point(position const &a, position const &b, double tol, std::string const &what = "") {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
    EXPECT_NEAR(a.z(), b.z(), tol) << what;
}

// A foot on the tube of signed radius r (below 0: the normal points in) about a circle of radius R,
// over the circle's point F with the outward direction out at angle theta to the circle's plane:
// the point |r| out, the normal along out, 1/r across the tube and cos θ / (R + |r| cos θ) along
// it, signed with r.
inline void expect_torus_foot(double R, double r, position const &F, vector const &out, double theta,
                              position const &foot, unit_vector const &normal, surf_princurv const &pc) {
    expect_same_point(foot, F + fabs(r) * out, 1e-10);
    EXPECT_NEAR(normal % out, r < 0 ? -1.0 : 1.0, 1e-10);
    EXPECT_NEAR(pc.cur1, 1.0 / r, 1e-10);
    double const along = cos(theta) / (R + fabs(r) * cos(theta));
    EXPECT_NEAR(pc.cur2, r < 0 ? -along : along, 1e-10);
}

class SplsurTest : public CurveTest {
protected:
    void TearDown() override {
        EXPECT_EQ(wave_defs_alive, 0) << "definition left";
        CurveTest::TearDown();
    }
};

}  // namespace splsur_test
