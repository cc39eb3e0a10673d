/*
 * Fits a cubic Hermite curve through given points, with a parameter curve on up to two surfaces,
 * and halves spans until sampled errors are within half the tolerance. The constructor copies the
 * points and directions; parameters and surfaces must be set before fit runs. Within fit,
 * true_point turns guesses into exact points and surf_eval supplies surface positions and
 * derivatives. Results are stored in obj_data, surf_data and range_ before make_int_cur is called,
 * and obj_bs and par_bs then give each curve away once.
 */
#include "outside/nurbkit/curve_interp.h"

#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs_curve_def.h"
#include "outside/nurbkit/bs_ops.h"
#include "outside/nurbkit/nk_geom.h"
#include "outside/nurbkit/nk_services.h"

using namespace nk;

// ---- point_data

point_data::point_data(int n)
    : param(0.0), point(0.0, 0.0, 0.0), magnitude(0.0), nsurf(n > 0 ? n : 0), uv(nullptr) {
    direction = unit_of(0.0, 0.0, 0.0);
    if (nsurf > 0) {
        uv = new par_pos[(size_t)nsurf];
        for (int i = 0; i < nsurf; ++i)
            uv[i] = par_pos(0.0, 0.0);
    }
}

// Each copy owns its own uv array, as the destructor deletes it.
point_data::point_data(point_data const &o)
    : param(o.param), point(o.point), direction(o.direction), magnitude(o.magnitude), nsurf(o.nsurf), uv(nullptr) {
    if (nsurf > 0) {
        uv = new par_pos[(size_t)nsurf];
        for (int i = 0; i < nsurf; ++i)
            uv[i] = o.uv[i];
    }
}

point_data &point_data::operator=(point_data const &o) {
    if (this != &o) {
        // The new array is filled before the old one is deleted, so a failed allocation leaves
        // this object unchanged.
        par_pos *u = nullptr;
        if (o.nsurf > 0) {
            u = new par_pos[(size_t)o.nsurf];
            for (int i = 0; i < o.nsurf; ++i)
                u[i] = o.uv[i];
        }
        delete[] uv;
        uv = u;
        nsurf = o.nsurf;
        param = o.param;
        point = o.point;
        direction = o.direction;
        magnitude = o.magnitude;
    }
    return *this;
}

point_data::~point_data() { delete[] uv; }

// ---- interp_obj_data, interp_surf_data

interp_obj_data::interp_obj_data() : bs_(nullptr), fitol_(0.0) {}
interp_obj_data::interp_obj_data(interp_obj_data const &o) : bs_(bs3_curve_copy(o.bs_)), fitol_(o.fitol_) {}
interp_obj_data &interp_obj_data::operator=(interp_obj_data const &o) {
    if (this != &o) {
        // Copies before deleting, so the old curve is still held while the copy is being made.
        bs3_curve c = bs3_curve_copy(o.bs_);
        bs3_curve_delete(bs_);
        bs_ = c;
        fitol_ = o.fitol_;
    }
    return *this;
}
interp_obj_data::~interp_obj_data() { bs3_curve_delete(bs_); }
// Gives the curve to the caller and forgets it, so the destructor does not delete it a second
// time. Another call returns null until set stores a new curve.
bs3_curve interp_obj_data::bs() {
    bs3_curve c = bs_;
    bs_ = nullptr;
    return c;
}
// Takes ownership of c and frees the curve held before, so a repeated fit replaces the earlier
// result.
void interp_obj_data::set(bs3_curve c, double fitol) {
    bs3_curve_delete(bs_);
    bs_ = c;
    fitol_ = fitol;
}

interp_surf_data::interp_surf_data() : bs_(nullptr), surf(nullptr), guesses(nullptr) {}
// The curve is copied, but surf and guesses stay shared pointers that this class never deletes.
// What they point to must outlive every copy that uses them.
interp_surf_data::interp_surf_data(interp_surf_data const &o)
    : bs_(bs2_curve_copy(o.bs_)), surf(o.surf), guesses(o.guesses) {}
interp_surf_data &interp_surf_data::operator=(interp_surf_data const &o) {
    if (this != &o) {
        bs2_curve c = bs2_curve_copy(o.bs_);
        bs2_curve_delete(bs_);
        bs_ = c;
        surf = o.surf;
        guesses = o.guesses;
    }
    return *this;
}
interp_surf_data::~interp_surf_data() { bs2_curve_delete(bs_); }
bs2_curve interp_surf_data::bs() {
    bs2_curve c = bs_;
    bs_ = nullptr;
    return c;
}
void interp_surf_data::set(bs2_curve c) {
    bs2_curve_delete(bs_);
    bs_ = c;
}

// ---- curve_interp

curve_interp::curve_interp(int n, position const *pts, vector const *dirs, double fitol, int nsurf)
    : npts_(n < 0 ? -n : n),
      periodic_(n < 0),
      fitol_(fitol > 0.0 ? fitol : abs_tol()),
      nsurf_(nsurf < 0 ? 0 : nsurf > 2 ? 2 : nsurf),
      points_(nullptr),
      dirs_(nullptr),
      params_(nullptr),
      range_() {
    // The sign of the count carries the closing: n = -5 means 5 points of a periodic curve.
    // Missing points become origins, while missing directions stay null, which makes fit estimate
    // them from neighbouring points.
    if (npts_ > 0) {
        points_ = new position[(size_t)npts_];
        for (int i = 0; i < npts_; ++i)
            points_[i] = pts != nullptr ? pts[i] : position(0.0, 0.0, 0.0);
        if (dirs != nullptr) {
            dirs_ = new vector[(size_t)npts_];
            for (int i = 0; i < npts_; ++i)
                dirs_[i] = dirs[i];
        }
    }
}

// Overwrites the pointers without freeing them, so it may run only on a fresh object or after
// release.
void curve_interp::copy_from(curve_interp const &o) {
    npts_ = o.npts_;
    periodic_ = o.periodic_;
    fitol_ = o.fitol_;
    nsurf_ = o.nsurf_;
    range_ = o.range_;
    points_ = nullptr;
    dirs_ = nullptr;
    params_ = nullptr;
    if (o.points_ != nullptr) {
        points_ = new position[(size_t)npts_];
        memcpy((void *)points_, (void const *)o.points_, sizeof(position) * (size_t)npts_);
    }
    if (o.dirs_ != nullptr) {
        dirs_ = new vector[(size_t)npts_];
        memcpy((void *)dirs_, (void const *)o.dirs_, sizeof(vector) * (size_t)npts_);
    }
    if (o.params_ != nullptr) {
        params_ = new double[(size_t)npts_];
        memcpy(params_, o.params_, sizeof(double) * (size_t)npts_);
    }
    obj_data = o.obj_data;
    surf_data[0] = o.surf_data[0];
    surf_data[1] = o.surf_data[1];
}

void curve_interp::release() {
    delete[] points_;
    delete[] dirs_;
    delete[] params_;
    // The pointers are nulled so that a second release is harmless.
    points_ = nullptr;
    dirs_ = nullptr;
    params_ = nullptr;
}

curve_interp::curve_interp(curve_interp const &o) { copy_from(o); }

curve_interp &curve_interp::operator=(curve_interp const &o) {
    if (this != &o) {
        release();
        copy_from(o);
    }
    return *this;
}

curve_interp::~curve_interp() { release(); }

// Reads one value for each stored point. Null discards earlier parameters and returns fit to chord
// lengths.
void curve_interp::set_params(double const *params) {
    delete[] params_;
    params_ = nullptr;
    if (params != nullptr && npts_ > 0) {
        params_ = new double[(size_t)npts_];
        memcpy(params_, params, sizeof(double) * (size_t)npts_);
    }
}

// Both pointers are kept, not copied, and must stay valid until fit has run. The guesses are
// indexed like the points, so a non-null array needs one entry per point.
void curve_interp::set_surface(int i, surface const *sf, par_pos const *guesses) {
    if (i < 0 || i > 1)
        return;
    surf_data[i].surf = sf;
    surf_data[i].guesses = guesses;
    // Setting surface 1 alone raises the count to 2; surface 0 then takes part with null pointers
    // and zero (u, v) guesses.
    if (i + 1 > nsurf_)
        nsurf_ = i + 1;
}

// Only index 0 has a curve, and asking for it transfers ownership, so a second request gives null.
bs3_curve curve_interp::obj_bs(int i) { return i == 0 ? obj_data.bs() : nullptr; }
double curve_interp::obj_fitol(int i) const { return i == 0 ? obj_data.fitol() : 0.0; }
bs2_curve curve_interp::par_bs(int i) { return i >= 0 && i < 2 ? surf_data[i].bs() : nullptr; }

interval curve_interp::valid_range(int k) const {
    if (k == 0 && !range_.empty())
        return range_;
    return interval();
}

// Returning 0 means the surface cannot be evaluated. fit then leaves that parameter curve
// unchecked and interpolates its (u, v) points instead.
int curve_interp::surf_eval(int, par_pos const &, position &, vector *) const { return 0; }

namespace {

// One node of the fit. The position, (u, v) and both kinds of derivative belong to the same t, so
// changing D or uv calls for set_duv again.
struct fit_point {
    double t;
    position P;
    vector D;  // derivative in the fit's parameter
    std::vector<par_pos> uv;
    std::vector<par_vec> duv;   // derivative of (u, v) in the fit's parameter
    std::vector<char> has_duv;  // 0 where the surface could not give it
};

// Weights of start point, start derivative, end point and end derivative, for s from 0 to 1. At s
// = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
double hermite_basis(int k, double s) {
    double s2 = s * s, s3 = s2 * s;
    switch (k) {
    case 0: return 2 * s3 - 3 * s2 + 1;
    case 1: return s3 - 2 * s2 + s;
    case 2: return -2 * s3 + 3 * s2;
    default: return s3 - s2;
    }
}

position hermite_at(fit_point const &a, fit_point const &b, double s) {
    // Derivatives are per unit of t while s runs from 0 to 1, so they are scaled by the span
    // length.
    double h = b.t - a.t;
    double h00 = hermite_basis(0, s), h10 = hermite_basis(1, s), h01 = hermite_basis(2, s), h11 = hermite_basis(3, s);
    return position(h00 * a.P.x() + h10 * h * a.D.x() + h01 * b.P.x() + h11 * h * b.D.x(),
                    h00 * a.P.y() + h10 * h * a.D.y() + h01 * b.P.y() + h11 * h * b.D.y(),
                    h00 * a.P.z() + h10 * h * a.D.z() + h01 * b.P.z() + h11 * h * b.D.z());
}

// The (u, v) derivative of a point where the surface gave none: the chord to its neighbours.
par_vec chord_duv(fit_point const *prev, fit_point const &p, fit_point const *next, int s) {
    // A missing neighbour is replaced by the point itself, which gives a one-sided chord at the
    // ends. With no length in t the result is zero instead of a division by zero.
    fit_point const *a = prev ? prev : &p, *b = next ? next : &p;
    double h = b->t - a->t;
    if (!(h > 0.0))
        return par_vec(0.0, 0.0);
    return par_vec((b->uv[(size_t)s].u - a->uv[(size_t)s].u) / h, (b->uv[(size_t)s].v - a->uv[(size_t)s].v) / h);
}

par_pos hermite_uv(fit_point const &a, fit_point const &b, int s, double x) {
    double h = b.t - a.t;
    par_vec da = a.has_duv[(size_t)s] ? a.duv[(size_t)s] : chord_duv(nullptr, a, &b, s);
    par_vec db = b.has_duv[(size_t)s] ? b.duv[(size_t)s] : chord_duv(&a, b, nullptr, s);
    double h00 = hermite_basis(0, x), h10 = hermite_basis(1, x), h01 = hermite_basis(2, x), h11 = hermite_basis(3, x);
    par_pos const &p = a.uv[(size_t)s], &q = b.uv[(size_t)s];
    return par_pos(h00 * p.u + h10 * h * da.u + h01 * q.u + h11 * h * db.u,
                   h00 * p.v + h10 * h * da.v + h01 * q.v + h11 * h * db.v);
}

// The derivative of (u, v) whose image on surface s is the point's derivative (least squares
// on the surface's first derivatives); none where they are degenerate or not given.
void set_duv(curve_interp const &ci, int nsurf, fit_point &f) {
    f.duv.assign((size_t)nsurf, par_vec(0.0, 0.0));
    f.has_duv.assign((size_t)nsurf, 0);
    for (int s = 0; s < nsurf; ++s) {
        position Q;
        vector d[2];
        if (!ci.surf_eval(s, f.uv[(size_t)s], Q, d))
            continue;
        // Normal equations for D = du * d[0] + dv * d[1]. With d[0] = (2, 0, 0), d[1] = (0, 1, 0)
        // and D = (4, 3, 0): a = 4, b = 0, c = 1, det = 4, pu = 8, pv = 3, giving (2, 3).
        double a = d[0] % d[0], b = d[0] % d[1], c = d[1] % d[1];
        double det = a * c - b * b;
        // The test is relative to a * c, so it measures the angle between the two derivatives and
        // not their size. Written as negations, it also rejects NaN.
        if (!(det > 1e-10 * a * c) || !(a > 0.0) || !(c > 0.0))
            continue;
        double pu = d[0] % f.D, pv = d[1] % f.D;
        f.duv[(size_t)s] = par_vec((c * pu - b * pv) / det, (a * pv - b * pu) / det);
        f.has_duv[(size_t)s] = 1;
    }
}

}  // namespace

int_cur *curve_interp::fit(box const &) {
    int n = npts_;
    if (n < 2 || points_ == nullptr)
        return nullptr;
    double tol = fitol_;
    // The points of the loop (a periodic fit closes back to the first; a repeated last point
    // only gives the (u, v) of the closing point, which may lie a period on).
    int m = n;
    // The repeated last point is left out of the loop, because its zero-length closing chord would
    // otherwise give a parameter that does not increase.
    if (periodic_ && (points_[n - 1] - points_[0]).len() <= tol)
        m = n - 1;
    if (m < 2)
        return nullptr;
    bool given = params_ != nullptr;
    std::vector<double> T((size_t)m);
    T[0] = given ? params_[0] : 0.0;
    // Without given parameters, t is the chord length so far: gaps of 3 and 4 give 0, 3 and 7.
    for (int i = 1; i < m; ++i)
        T[(size_t)i] = given ? params_[i] : T[(size_t)i - 1] + (points_[i] - points_[i - 1]).len();
    double closing = periodic_ ? (points_[0] - points_[m - 1]).len() : 0.0;
    // The closing parameter is the caller's own when the last point was repeated; otherwise the
    // closing chord is added. Four corners of a unit square get 0, 1, 2, 3 and close at 4.
    double t_close = given && periodic_ && m < n ? params_[n - 1] : T[(size_t)m - 1] + closing;
    // Parameters must strictly increase, since span lengths are divisors later. Coincident
    // neighbours under chord-length parameters therefore fail here.
    for (int i = 1; i < m; ++i)
        if (!(T[(size_t)i] > T[(size_t)i - 1]))
            return nullptr;
    if (periodic_ && !(t_close > T[(size_t)m - 1]))
        return nullptr;

    // Exact points: true_point at each; the derivative is the magnitude it reports when the
    // parameters are the caller's, else unit speed along the chord-length parameter.
    auto exact = [&](double t, position const &guess, vector const &dir, std::vector<par_pos> const &uv) {
        // The point_data carries the guess in and the exact answer out: true_point may change its
        // position, direction, magnitude and (u, v).
        point_data pd(nsurf_);
        pd.param = t;
        pd.point = guess;
        pd.direction = unit_of(dir);
        pd.magnitude = dir.len();
        for (int s = 0; s < nsurf_; ++s)
            pd.uv[s] = uv[(size_t)s];
        true_point(tol, pd);
        fit_point f;
        f.t = t;
        f.P = pd.point;
        double mag = given && pd.magnitude > 0.0 ? pd.magnitude : 1.0;
        f.D = pd.direction * mag;
        // When true_point leaves no usable direction, the guessed one stands in.
        if (!(f.D.len() > 0.0))
            f.D = dir;
        for (int s = 0; s < nsurf_; ++s)
            f.uv.push_back(pd.uv[s]);
        // Comes last because it reads both the final (u, v) and the final D.
        set_duv(*this, nsurf_, f);
        return f;
    };
    auto guesses_of = [&](int i) {
        std::vector<par_pos> uv((size_t)nsurf_, par_pos(0.0, 0.0));
        for (int s = 0; s < nsurf_; ++s)
            if (surf_data[s].guesses != nullptr)
                uv[(size_t)s] = surf_data[s].guesses[i];
        return uv;
    };
    auto direction_of = [&](int i) {
        vector dir;
        if (dirs_ != nullptr) {
            dir = dirs_[i];
        } else {
            // Central difference of the neighbours, one-sided at open ends and wrapped on a loop:
            // for i = 0 and m = 4, a loop uses points_[1] - points_[3].
            int a = i > 0 ? i - 1 : (periodic_ ? m - 1 : 0), b = i + 1 < m ? i + 1 : (periodic_ ? 0 : m - 1);
            dir = points_[b] - points_[a];
        }
        // A chord-length parameter means roughly unit speed, so only the direction is kept. With
        // given parameters the length stays, as it is the starting magnitude.
        if (!given) {
            double L = dir.len();
            dir = L > 0.0 ? dir / L : dir;
        }
        return dir;
    };
    std::vector<fit_point> pts;
    for (int i = 0; i < m; ++i)
        pts.push_back(exact(T[(size_t)i], points_[i], direction_of(i), guesses_of(i)));
    if (periodic_) {
        // Copying the first node makes the loop close exactly in position and derivative; only its
        // parameter differs.
        fit_point last = pts.front();
        last.t = t_close;
        if (m < n && nsurf_ > 0) {
            // The same point in space; its own (u, v), which may lie a period on.
            fit_point own = exact(t_close, points_[n - 1], direction_of(0), guesses_of(n - 1));
            // Only the (u, v) is taken from the repeated point, and its derivative is then worked
            // out afresh at that place on the surface.
            last.uv = own.uv;
            set_duv(*this, nsurf_, last);
        }
        pts.push_back(std::move(last));
    }
    // Surfaces that can be evaluated: their parameter curves are checked in model space.
    std::vector<char> checked((size_t)nsurf_, 0);
    for (int s = 0; s < nsurf_; ++s) {
        position Q;
        vector d[2];
        // One trial at the first point decides for the whole fit whether this surface is checked.
        checked[(size_t)s] = surf_eval(s, pts.front().uv[(size_t)s], Q, d) ? 1 : 0;
    }

    // Refine: each span is checked at a quarter, a half and three quarters against the true
    // curve, and so is the image of each checked parameter curve; a span off by more than half
    // the tolerance is halved at its true midpoint. The half comes first: once the span is to
    // be halved the other checks are not needed. The halving of one span stops at a depth,
    // and the fit as a whole at a count of checked spans: true points that no curve through
    // them can follow (a parameter curve thrown across its surface) fail the fit instead of
    // halving every span down to the depth.
    int const max_checks = 1 << 18;
    int checks = 0;
    double worst = 0.0;
    std::vector<fit_point> done;
    done.push_back(pts.front());
    struct span_job {
        fit_point a, b;
        int depth;
    };
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        std::vector<span_job> stack;
        stack.push_back({pts[i], pts[i + 1], 0});
        while (!stack.empty()) {
            span_job job = std::move(stack.back());
            stack.pop_back();
            if (++checks > max_checks)
                return nullptr;
            double err = 0.0;
            fit_point mid;
            // A span at depth 20 is accepted whatever its error, and that error still counts in
            // worst.
            bool const may_split = job.depth < 20;
            for (double s : {0.5, 0.25, 0.75}) {
                position H = hermite_at(job.a, job.b, s);
                std::vector<par_pos> uv((size_t)nsurf_);
                for (int q = 0; q < nsurf_; ++q)
                    uv[(size_t)q] = hermite_uv(job.a, job.b, q, s);
                // A linear blend of the end derivatives serves as the guess for the true
                // direction.
                vector dir = (1 - s) * job.a.D + s * job.b.D;
                fit_point x = exact(job.a.t + s * (job.b.t - job.a.t), H, dir, uv);
                double e = (x.P - H).len();
                for (int q = 0; q < nsurf_; ++q) {
                    position Q;
                    vector d[2];
                    // The guessed (u, v) is evaluated, not the corrected one in x, because it lies
                    // on the parameter curve being tested.
                    if (checked[(size_t)q] && surf_eval(q, uv[(size_t)q], Q, d)) {
                        double eq = (Q - x.P).len();
                        if (eq > e)
                            e = eq;
                    }
                }
                if (e > err)
                    err = e;
                // Since the half is sampled first, mid is filled before either break can lead to a
                // split.
                if (s == 0.5)
                    mid = std::move(x);
                if (may_split && err > 0.5 * tol)
                    break;
            }
            if (err <= 0.5 * tol || !may_split) {
                if (err > worst)
                    worst = err;
                // Only the end is added: the start is already in done, either as the first point
                // or as the end of the span before. The stack order keeps done sorted by t.
                done.push_back(std::move(job.b));
                continue;
            }
            // Later half first off the stack: push it below.
            stack.push_back({mid, std::move(job.b), job.depth + 1});
            // Moves mid, so it must follow the push above, which copies it.
            stack.push_back({std::move(job.a), std::move(mid), job.depth + 1});
        }
    }

    int k = (int)done.size();
    std::vector<position> P((size_t)k);
    std::vector<vector> D((size_t)k);
    std::vector<double> params((size_t)k);
    for (int i = 0; i < k; ++i) {
        P[(size_t)i] = done[(size_t)i].P;
        D[(size_t)i] = done[(size_t)i].D;
        params[(size_t)i] = done[(size_t)i].t;
    }
    // Nothing has been stored in this object so far, so a null return up to this point leaves the
    // results of an earlier fit in place.
    bs3_curve c = bs3_curve_hermite_interp(k, P.data(), D.data(), params.data());
    if (c == nullptr)
        return nullptr;
    if (periodic_)
        c->rec->form = form_periodic;
    // The error is seen at only three samples per span, so a quarter is added: 0.004 is reported
    // as 0.005.
    obj_data.set(c, worst * 1.25);
    range_ = interval(params.front(), params.back());

    for (int s = 0; s < nsurf_; ++s) {
        std::vector<double> uv((size_t)k * 2);
        for (int i = 0; i < k; ++i) {
            uv[(size_t)i * 2] = done[(size_t)i].uv[(size_t)s].u;
            uv[(size_t)i * 2 + 1] = done[(size_t)i].uv[(size_t)s].v;
        }
        curve_rec *r = nullptr;
        if (checked[(size_t)s]) {
            // The parameter curve that was checked: the Hermite through the same points.
            std::vector<double> duv((size_t)k * 2);
            for (int i = 0; i < k; ++i) {
                fit_point const &f = done[(size_t)i];
                // Where the surface gave no derivative, the chord between the neighbouring nodes
                // is used, one-sided at the two ends.
                par_vec d = f.has_duv[(size_t)s]
                                ? f.duv[(size_t)s]
                                : chord_duv(i > 0 ? &done[(size_t)i - 1] : nullptr, f,
                                            i + 1 < k ? &done[(size_t)i + 1] : nullptr, s);
                duv[(size_t)i * 2] = d.u;
                duv[(size_t)i * 2 + 1] = d.v;
            }
            r = hermite(2, k, uv.data(), duv.data(), params.data());
        } else {
            // Parameter curves of surfaces the fit cannot evaluate: the (u, v) of the points,
            // interpolated over the same parameters.
            std::vector<double> kn;
            // Each end parameter appears three times in total, which makes k + 4 knots: parameters
            // 0, 1, 2 give 0, 0, 0, 1, 2, 2, 2.
            kn.push_back(params.front());
            kn.push_back(params.front());
            for (double t : params)
                kn.push_back(t);
            kn.push_back(params.back());
            kn.push_back(params.back());
            double d0[2], d1[2];
            // Neither length can be zero: there are at least two nodes and their parameters
            // strictly increase. The end derivatives are the slopes of the first and last chords.
            double h0 = params[1] - params[0], h1 = params[(size_t)k - 1] - params[(size_t)k - 2];
            for (int q = 0; q < 2; ++q) {
                d0[q] = (uv[(size_t)2 + q] - uv[(size_t)q]) / h0;
                d1[q] = (uv[(size_t)(k - 1) * 2 + q] - uv[(size_t)(k - 2) * 2 + q]) / h1;
            }
            r = interp_knots(2, k, uv.data(), kn.data(), d0, d1);
        }
        if (r != nullptr && periodic_)
            r->form = form_periodic;
        surf_data[s].set(wrap2(r));
    }
    // Called last, once the curves, the error and the range are stored.
    return make_int_cur();
}
