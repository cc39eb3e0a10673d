// The B-spline approximation of a variable-radius blend. Slices are placed along the spine at
// steps chosen from the curvature of the supports (about six chords of the fit tolerance's
// sagitta per step, never more than an eighth of the range); each gives a rational Bezier
// section, and the sections are joined along v by cubic Hermite interpolation into a surface
// rational in u (one Bezier span) and cubic in v with double interior knots, so that it passes
// through every section and is C1 in v. The contact lines give the fit tolerance.

#include "kernel/zk_husk/vrbln/var_blend_approx.h"

#include <math.h>

#include <memory>
#include <vector>

#include "kernel/bounded/svec.h"
#include "kernel/geomhusk/zk_curve_helpers.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// The Bezier point of a homogeneous point and weight moved by step·(derivative)/3; a weight
// that is not positive keeps the homogeneous point (the surface maker refuses such weights).
void hermite_point(vector const &W, double w, vector const &dW, double dw, double step, position *P,
                   double *wt) {
    vector const H = W + (step / 3.0) * dW;
    double const h = w + (step / 3.0) * dw;
    *wt = h;
    *P = h > 0.0 ? position(H.x() / h, H.y() / h, H.z() / h) : position(H.x(), H.y(), H.z());
}

// Knots: the ends four times, interior parameters twice.
double *hermite_knots(int n, double const *params) {
    double *k = new double[(size_t)(2 * n + 4)];
    int at = 0;
    for (int r = 0; r < 4; ++r)
        k[at++] = params[0];
    for (int i = 1; i < n - 1; ++i) {
        k[at++] = params[i];
        k[at++] = params[i];
    }
    for (int r = 0; r < 4; ++r)
        k[at++] = params[n - 1];
    return k;
}

template <class T>
void clear_out(int *count, T **array) {
    if (count != nullptr)
        *count = 0;
    if (array != nullptr)
        *array = nullptr;
}

}  // namespace

int cubic_bspline_srf(int n, ratBez_section *const *sections, double *params, int *m_out, int *num_v,
                      position **ctrlpts, double **weights, int *num_knots_u, int *num_knots_v, double **knots_u,
                      double **knots_v) {
    clear_out(m_out, ctrlpts);
    clear_out(num_v, weights);
    clear_out(num_knots_u, knots_u);
    clear_out(num_knots_v, knots_v);
    if (n < 2 || sections == nullptr || params == nullptr || sections[0] == nullptr)
        return 0;
    int const m = sections[0]->n;
    if (m < 1)
        return 0;
    for (int k = 0; k < n; ++k) {
        ratBez_section const *s = sections[k];
        if (s == nullptr || s->n < m || s->nd < 1 || s->pts[0] == nullptr || s->pts[1] == nullptr)
            return 0;
    }
    int const cols = 2 * n;
    std::unique_ptr<position[]> P(new position[(size_t)(m * cols)]);
    std::unique_ptr<double[]> w(new double[(size_t)(m * cols)]);
    std::unique_ptr<double[]> ku(new double[(size_t)(2 * m)]);
    std::unique_ptr<double[]> kv(hermite_knots(n, params));
    int positive = 1;
    for (int k = 0; k < n; ++k) {
        ratBez_section const *s = sections[k];
        double const before = k > 0 ? params[k] - params[k - 1] : 0.0;
        double const after = k < n - 1 ? params[k + 1] - params[k] : 0.0;
        // Columns 2k (towards the previous section) and 2k + 1 (towards the next); the end
        // sections give their own point in the outer column.
        double const steps[2] = {-before, after};
        for (int i = 0; i < m; ++i)
            for (int c = 0; c < 2; ++c) {
                int const at = i * cols + 2 * k + c;
                hermite_point(s->pts[0][i], s->wts[0][i], s->pts[1][i], s->wts[1][i], steps[c], &P[(size_t)at],
                              &w[(size_t)at]);
                if (!(w[(size_t)at] > 0.0))
                    positive = 0;
            }
    }
    for (int i = 0; i < m; ++i) {
        ku[(size_t)i] = 0.0;
        ku[(size_t)(m + i)] = 1.0;
    }
    *m_out = m;
    *num_v = cols;
    *num_knots_u = 2 * m;
    *num_knots_v = cols + 4;
    *ctrlpts = P.release();
    *weights = w.release();
    *knots_u = ku.release();
    *knots_v = kv.release();
    return positive;
}

void cubic_bspline_crv(int n, position *points, vector *tangents, double *params, int *num_pts, position **ctrlpts,
                       int *num_knots, double **knots) {
    clear_out(num_pts, ctrlpts);
    clear_out(num_knots, knots);
    if (n < 2 || points == nullptr || tangents == nullptr || params == nullptr)
        return;
    std::unique_ptr<position[]> P(new position[(size_t)(2 * n)]);
    for (int k = 0; k < n; ++k) {
        double const before = k > 0 ? params[k] - params[k - 1] : 0.0;
        double const after = k < n - 1 ? params[k + 1] - params[k] : 0.0;
        P[(size_t)(2 * k)] = points[k] - (before / 3.0) * tangents[k];
        P[(size_t)(2 * k + 1)] = points[k] + (after / 3.0) * tangents[k];
    }
    *knots = hermite_knots(n, params);
    *num_knots = 2 * n + 4;
    *num_pts = 2 * n;
    *ctrlpts = P.release();
}

void set_poles(position const *ctrlpts, int rows, int cols, double tol, int *pole_u, int *pole_v) {
    // One line of the net is collapsed when each of its points is the first within tol.
    auto collapsed = [&](int first, int count, int stride) {
        for (int k = 1; k < count; ++k)
            if (!same_point(ctrlpts[first], ctrlpts[first + k * stride], tol))
                return false;
        return true;
    };
    int u = 0, v = 0;
    if (ctrlpts != nullptr && rows > 0 && cols > 0) {
        // Columns run over the rows (stride cols); rows over the columns (stride 1).
        if (collapsed(0, rows, cols))
            v += 1;
        if (collapsed(cols - 1, rows, cols))
            v += 2;
        if (collapsed(0, cols, 1))
            u += 1;
        if (collapsed((rows - 1) * cols, cols, 1))
            u += 2;
    }
    if (pole_u != nullptr)
        *pole_u = u;
    if (pole_v != nullptr)
        *pole_v = v;
}

namespace {

// The coarse steps over the range.
int const approx_steps = 8;

// The state of one placement's parameter sequence: a placement owns its own, so that two
// placements (one inside an evaluation of the other, through a restore) cannot disturb each
// other.
struct approx_param_state {
    interval range;
    double largest_step = 0.0;
    double last_step = 0.0;
    double fitol = 0.0;
    double last_param = 0.0;
};

// |normal curvature| of a contact's surface along its motion; 0 where there is none or it is
// unknown.
double contact_curvature(SVEC *S, vector const &dv) {
    if (S == nullptr)
        return 0.0;
    double const k = fabs(S->kn(dv));
    return k < 1e30 ? k : 0.0;
}

// Start mode answers the range start (not a slice yet); a step answers the next parameter
// after the last slice (or the last parameter, when its solve failed), 0 when the end was
// handed out.
int next_approx_param(approx_param_state &st, v_bl_contacts const *last, int start, var_blend_spl_sur const &blend,
                      double &v) {
    if (start) {
        interval const R = blend.param_range_v();
        if (!R.finite() || R.empty() || blend.defining_curve() == nullptr)
            return 0;
        st.range = R;
        st.fitol = curve_set_fitol(*blend.defining_curve(), R.start_pt(), R.end_pt());
        st.largest_step = R.length() / approx_steps;
        st.last_step = st.largest_step;
        st.last_param = R.start_pt() - R.length();
        v = R.start_pt();
        return 1;
    }
    double const lo = st.range.start_pt(), hi = st.range.end_pt();
    if (v > hi - resnor)
        return 0;
    if (st.last_param < lo - resnor) {
        v = lo;
        st.last_param = v;
        return 1;
    }
    double const H = st.largest_step;
    double h = st.last_step;
    if (last != nullptr && last->num_derivs >= 1) {
        double const kl = contact_curvature(last->left_svec, last->left_dv);
        double const kr = contact_curvature(last->right_svec, last->right_dv);
        if (kl <= resabs && kr <= resabs) {
            h = H;
        } else {
            bool const right = kl <= kr;
            double const k = right ? kr : kl;
            double const speed = (right ? last->right_dv : last->left_dv).len();
            // Six chords of sagitta f on the circle of radius 1/k, in spine parameter; a
            // contact that stands still (or nearly) takes the largest step.
            double const chords = 6.0 * 2.0 * sqrt(2.0 * st.fitol / k);
            h = chords < H * speed ? chords / speed : H;
        }
    }
    // Each step moves on, however sharp the curvature.
    if (!(h >= resabs))
        h = resabs;
    double const base = last != nullptr ? last->v : st.last_param;
    double next = base + h;
    if (next >= hi - resnor)
        next = hi;
    else if (next + h >= hi - resnor)
        next = 0.5 * (hi + base);
    st.last_step = h;
    st.last_param = next;
    v = next;
    return 1;
}

// The slices of the approximation, in increasing v.
void make_approx_slices(var_blend_spl_sur const &blend, list_of_contacts &list) {
    list.set_tol(resabs);
    approx_param_state st;
    double v = 0.0;
    if (!next_approx_param(st, nullptr, 1, blend, v))
        return;
    v_bl_contacts *last = nullptr;
    while (next_approx_param(st, last, 0, blend, v)) {
        if (v_bl_contacts *near = list.locate(v, resnor)) {
            last = near;
            continue;
        }
        std::unique_ptr<v_bl_contacts> s(blend.eval_springs(v, 1, last, 0, 0));
        last = s.get();
        if (s != nullptr)
            list.add(s.release());
    }
}

// The contacts' parameter curves, where a support surface is parametric and neither side has
// one yet.
void make_contact_pcurves(var_blend_spl_sur &blend, list_of_contacts const &list) {
    blend_support *sup[2] = {blend.left_sup(), blend.right_sup()};
    bool parametric[2];
    for (int s = 0; s < 2; ++s) {
        if (sup[s] != nullptr && sup[s]->bs2_cur() != nullptr)
            return;
        parametric[s] = sup[s] != nullptr && sup[s]->support_surf() != nullptr && sup[s]->support_surf()->parametric();
    }
    if (!parametric[0] && !parametric[1])
        return;
    int const n = list.n_contacts();
    if (n < 2)
        return;
    std::vector<par_pos> uv[2];
    uv[0].reserve((size_t)n);
    uv[1].reserve((size_t)n);
    double v0 = 0.0, v1 = 0.0;
    int seen = 0;
    for (v_bl_contacts const *s = list.beginning(); s != nullptr && seen < n; s = s->next, ++seen) {
        if (seen == 0)
            v0 = s->v;
        v1 = s->v;
        uv[0].push_back(s->left_uv());
        uv[1].push_back(s->right_uv());
    }
    bs2_owner curves[2];
    for (int s = 0; s < 2; ++s) {
        if (!parametric[s])
            continue;
        double achieved = 0.0;
        curves[s].reset(bs2_curve_interp((int)uv[s].size(), uv[s].data(), NULL_REF, NULL_REF, 0.0, achieved));
        if (curves[s].get() != nullptr && v1 > v0)
            bs2_curve_reparam(v0, v1, curves[s].get());
    }
    blend.set_left_bs2_curve(curves[0].release());
    blend.set_right_bs2_curve(curves[1].release());
}

// The surface through the slices' sections; null when a section cannot be made or the net has
// a weight the surface maker refuses.
bs3_surface make_approx_surface(var_blend_spl_sur &blend, list_of_contacts const &list) {
    int const n = list.n_contacts();
    if (n < 2)
        return nullptr;
    std::vector<std::unique_ptr<ratBez_section>> owned;
    std::vector<ratBez_section *> sections;
    std::vector<double> params;
    owned.reserve((size_t)n);
    for (v_bl_contacts *s = list.beginning(); s != nullptr && (int)owned.size() < n; s = s->next) {
        owned.emplace_back(blend.get_section(s, 1));
        if (owned.back() == nullptr || owned.back()->nd < 1)
            return nullptr;
        sections.push_back(owned.back().get());
        params.push_back(s->v);
    }
    if ((int)owned.size() < 2)
        return nullptr;
    int m = 0, nv = 0, nku = 0, nkv = 0;
    position *pts = nullptr;
    double *w = nullptr, *ku = nullptr, *kv = nullptr;
    int const positive = cubic_bspline_srf((int)sections.size(), sections.data(), params.data(), &m, &nv, &pts, &w,
                                           &nku, &nkv, &ku, &kv);
    std::unique_ptr<position[]> own_pts(pts);
    std::unique_ptr<double[]> own_w(w), own_ku(ku), own_kv(kv);
    owned.clear();
    if (!positive || pts == nullptr)
        return nullptr;
    int const form_v = blend.periodic_v() ? 2 : blend.closed_v() ? 1 : 0;
    int pole_u = 0, pole_v = 0;
    set_poles(pts, m, nv, resabs, &pole_u, &pole_v);
    bs3_surface_owner s(bs3_surface_from_ctrlpts(m - 1, 1, 0, pole_u, m, 3, 1, form_v, pole_v, nv, pts, w, resabs,
                                                 nku, ku, nkv, kv, resnor));
    if (s.get() == nullptr)
        return nullptr;
    make_contact_pcurves(blend, list);
    return s.release();
}

// The larger distance of the surface's edges u = 0 and u = 1 from the contacts of slices
// solved midway between consecutive slices.
double approx_fit_error(var_blend_spl_sur const &blend, bs3_surface s, list_of_contacts const &list) {
    std::vector<double> vs;
    vs.reserve((size_t)list.n_contacts());
    for (v_bl_contacts const *c = list.beginning(); c != nullptr && (int)vs.size() < list.n_contacts(); c = c->next)
        vs.push_back(c->v);
    double left = 0.0, right = 0.0;
    for (size_t k = 0; k + 1 < vs.size(); ++k) {
        double const vm = 0.5 * (vs[k] + vs[k + 1]);
        v_bl_contacts const *slice = blend.get_slice(vm, 0);
        if (slice == nullptr)
            continue;
        double const dl = (bs3_surface_position(par_pos(0.0, vm), s) - slice->left_pt()).len();
        double const dr = (bs3_surface_position(par_pos(1.0, vm), s) - slice->right_pt()).len();
        left = dl > left ? dl : left;
        right = dr > right ? dr : right;
    }
    return left > right ? left : right;
}

}  // namespace

int var_blend_spl_sur::old_make_approximating_surface(double) {
    if (save_slice == nullptr)
        return 1;
    if (sur_data != nullptr) {
        bs3_surface_delete(sur_data);
        set_sur(nullptr);
    }
    list_of_contacts list;
    make_approx_slices(*this, list);
    if (list.n_contacts() < 2)
        return 0;
    bs3_surface s = make_approx_surface(*this, list);
    if (s == nullptr)
        return 0;
    set_sur(s);
    double const e = approx_fit_error(*this, s, list);
    set_fitol(e > resnor ? e : resnor);
    return 1;
}
