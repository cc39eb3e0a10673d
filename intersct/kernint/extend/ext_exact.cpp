#include "intersct/kernint/extend/ext_exact.h"

#include <utility>
#include <vector>

#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/extend/extend_support.h"
#include "intersct/kernint/extend/splsur_fields.h"
#include "kernel/kerngeom/splsur/exact_spl_sur.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

using fields = splsur_fields<exact_spl_sur>;

splsur_extend_calculator const exact_entry(exact_spl_sur::id(), exact_spl_sur_extender);

void add_disc(discontinuity_info &own, extension_info &ext, double t) {
    own.add_discontinuity(t, 2);
    if (!is_null_ref(ext))
        ext.discontinuities().add_discontinuity(t, 2);
}

// The control net of a B-spline surface, grown by whole columns of control points.
struct control_net {
    int deg[2] = {0, 0}, rational[2] = {0, 0}, form[2] = {0, 0}, pole[2] = {0, 0}, num[2] = {0, 0};
    std::vector<position> P;  // u-major: P[i * num[1] + j]
    std::vector<double> W;    // empty unless rational
    std::vector<double> knots[2];

    explicit control_net(bs3_surface s) {
        position *pts = nullptr;
        double *wts = nullptr, *ku = nullptr, *kv = nullptr;
        int nku = 0, nkv = 0;
        bs3_surface_to_array(s, deg[0], rational[0], form[0], pole[0], num[0], deg[1], rational[1], form[1], pole[1],
                             num[1], pts, wts, nku, ku, nkv, kv);
        size_t const n = static_cast<size_t>(num[0]) * static_cast<size_t>(num[1]);
        P.assign(pts, pts + n);
        if (wts)
            W.assign(wts, wts + n);
        knots[0].assign(ku, ku + nku);
        knots[1].assign(kv, kv + nkv);
        delete[] pts;
        delete[] wts;
        delete[] ku;
        delete[] kv;
    }
    double weight(int i, int j) const { return W.empty() ? 1.0 : W[static_cast<size_t>(i * num[1] + j)]; }
    position const &point(int i, int j) const { return P[static_cast<size_t>(i * num[1] + j)]; }
    // Open in v, not collapsed at a v end, and clamped there (the end knots of full multiplicity).
    bool growable_in_v() const {
        int const p = deg[1], m = static_cast<int>(knots[1].size()) - 1;
        if (form[1] != 0 || p < 1 || num[1] < 2 || m != num[1] + p)
            return false;
        for (int k = 1; k <= p; ++k)
            if (knots[1][static_cast<size_t>(k)] != knots[1][0] ||
                knots[1][static_cast<size_t>(m - k)] != knots[1][static_cast<size_t>(m)])
                return false;
        return knots[1][static_cast<size_t>(p + 1)] > knots[1][0] &&
               knots[1][static_cast<size_t>(m)] > knots[1][static_cast<size_t>(m - p - 1)];
    }
    // Carries each row of the net on along its tangent at the v end (at_end) or start to t: p
    // new columns on the line, of the end column's weights, after a join of multiplicity p.
    // Where the end column's weights are equal the surface continues exactly along S_v.
    void grow_v(double t, bool at_end) {
        int const p = deg[1], nu = num[0], nv = num[1], m = static_cast<int>(knots[1].size()) - 1;
        std::vector<double> &kv = knots[1];
        double const t0 = at_end ? kv[static_cast<size_t>(m)] : kv[0];
        double const step = at_end ? kv[static_cast<size_t>(m)] - kv[static_cast<size_t>(m - p - 1)]
                                   : kv[static_cast<size_t>(p + 1)] - kv[0];
        std::vector<position> Q;
        std::vector<double> V;
        Q.reserve(static_cast<size_t>(nu * (nv + p)));
        for (int i = 0; i < nu; ++i) {
            int const e = at_end ? nv - 1 : 0, f = at_end ? nv - 2 : 1;
            double const we = weight(i, e);
            vector const D = (p / step) * (weight(i, f) / we) * (at_end ? point(i, e) - point(i, f) : point(i, f) - point(i, e));
            auto add_new = [&](int k) {
                Q.push_back(point(i, e) + (k * (t - t0) / p) * D);
                V.push_back(we);
            };
            if (!at_end)
                for (int k = p; k >= 1; --k)
                    add_new(k);
            for (int j = 0; j < nv; ++j) {
                Q.push_back(point(i, j));
                V.push_back(weight(i, j));
            }
            if (at_end)
                for (int k = 1; k <= p; ++k)
                    add_new(k);
        }
        P.swap(Q);
        if (!W.empty())
            W.swap(V);
        if (at_end) {
            kv.pop_back();
            kv.insert(kv.end(), static_cast<size_t>(p + 1), t);
        } else {
            kv.erase(kv.begin());
            kv.insert(kv.begin(), static_cast<size_t>(p + 1), t);
        }
        num[1] = nv + p;
    }
    void transpose() {
        std::vector<position> Q(P.size());
        std::vector<double> V(W.size());
        for (int i = 0; i < num[0]; ++i)
            for (int j = 0; j < num[1]; ++j) {
                size_t const from = static_cast<size_t>(i * num[1] + j), to = static_cast<size_t>(j * num[0] + i);
                Q[to] = P[from];
                if (!W.empty())
                    V[to] = W[from];
            }
        P.swap(Q);
        W.swap(V);
        std::swap(deg[0], deg[1]);
        std::swap(rational[0], rational[1]);
        std::swap(form[0], form[1]);
        std::swap(pole[0], pole[1]);
        std::swap(num[0], num[1]);
        knots[0].swap(knots[1]);
    }
    bs3_surface make() const {
        return bs3_surface_from_ctrlpts(deg[0], rational[0], form[0], pole[0], num[0], deg[1], rational[1], form[1],
                                        pole[1], num[1], P.data(), W.empty() ? nullptr : W.data(), 0.0,
                                        static_cast<int>(knots[0].size()), knots[0].data(),
                                        static_cast<int>(knots[1].size()), knots[1].data(), 0.0);
    }
};

// As bs3_surface_extend, but a rational surface is carried on along its tangents, v first and
// then u (so that a corner continues bilinearly), as the definition continues beyond its data.
// A net that cannot be grown so (closed, collapsed or unclamped) is extended as before.
par_box extend_along_tangents(bs3_surface &bs, par_box const &asked, par_box const &original) {
    control_net net(bs);
    if (net.pole[0] != 0 || net.pole[1] != 0 || !net.growable_in_v())
        return bs3_surface_extend(bs, asked, original);
    {
        control_net t = net;
        t.transpose();
        if (!t.growable_in_v())
            return bs3_surface_extend(bs, asked, original);
    }
    double const k = bs3_surface_knottol();
    bool grown = false;
    for (int pass = 0; pass < 2; ++pass) {
        interval const want = pass == 0 ? asked.v_range() : asked.u_range();
        if (!want.empty() && want.finite()) {
            if (want.end_pt() > net.knots[1].back() + k) {
                net.grow_v(want.end_pt(), true);
                grown = true;
            }
            if (want.start_pt() < net.knots[1].front() - k) {
                net.grow_v(want.start_pt(), false);
                grown = true;
            }
        }
        net.transpose();
    }
    if (grown) {
        bs3_surface made = net.make();
        if (made == nullptr)
            return bs3_surface_extend(bs, asked, original);
        bs3_surface_delete(bs);
        bs = made;
    }
    return bs3_surface_range(bs);
}

}  // namespace

void exact_spl_sur_extend_anchor() {}

par_box exact_spl_sur_extender(spl_sur &def, par_box const &request, int, extension_info &u_ext,
                               extension_info &v_ext) {
    exact_spl_sur &ex = static_cast<exact_spl_sur &>(def);
    bs3_surface &bs = fields::sur(ex);
    par_box const P = ex.param_range();
    if (bs == nullptr) {
        set_extension_statuses(u_ext, 1, 1);
        set_extension_statuses(v_ext, 1, 1);
        return P;
    }
    if (ex.extension_box().u_range().empty())
        ex.set_extension(P, ex.fitol());
    par_box const O = ex.extension_box();
    interval const want_u = request_u(request);
    interval const want_v = request_v(request);
    // The library reads a box with ordered finite ends; an unbounded side asks for nothing.
    par_box const asked(finite_request(want_u, P.u_range()), finite_request(want_v, P.v_range()));
    bool const rational = bs3_surface_rational_u(bs) || bs3_surface_rational_v(bs);
    par_box const E = rational ? extend_along_tangents(bs, asked, O) : bs3_surface_extend(bs, asked, O);

    interval const Pu = P.u_range(), Pv = P.v_range(), Ou = O.u_range(), Ov = O.v_range();
    interval const Eu = E.u_range(), Ev = E.v_range();
    bool const new_u0 = Ou.start_pt() == Pu.start_pt() && Eu.start_pt() < Ou.start_pt();
    bool const new_u1 = Ou.end_pt() == Pu.end_pt() && Eu.end_pt() > Ou.end_pt();
    bool const new_v0 = Ov.start_pt() == Pv.start_pt() && Ev.start_pt() < Ov.start_pt();
    bool const new_v1 = Ov.end_pt() == Pv.end_pt() && Ev.end_pt() > Ov.end_pt();
    if (new_u0)
        add_disc(fields::u_disc(ex), u_ext, Ou.start_pt());
    if (new_u1)
        add_disc(fields::u_disc(ex), u_ext, Ou.end_pt());
    if (new_v0)
        add_disc(fields::v_disc(ex), v_ext, Ov.start_pt());
    if (new_v1)
        add_disc(fields::v_disc(ex), v_ext, Ov.end_pt());

    set_extension_statuses(u_ext, reaches_below(want_u, Eu, 0.0), reaches_above(want_u, Eu, 0.0));
    set_extension_statuses(v_ext, reaches_below(want_v, Ev, 0.0), reaches_above(want_v, Ev, 0.0));

    if (rational) {
        // A nonzero tolerance makes the definition continue linearly beyond the original box:
        // the measure compares the continued spline with that. Every side beyond the original
        // box is measured, not only those first extended now: a side carried further departs
        // further, and a tolerance of 0 would let the definition evaluate the spline again.
        fields::fitol(ex) = 1.0;
        double worst = 0.0;
        int const sides[4] = {2, 3, 0, 1};
        bool const beyond[4] = {Eu.start_pt() < Ou.start_pt(), Eu.end_pt() > Ou.end_pt(),
                                Ev.start_pt() < Ov.start_pt(), Ev.end_pt() > Ov.end_pt()};
        for (int i = 0; i < 4; ++i) {
            if (!beyond[i])
                continue;
            double d = ex.measure_side_fit(sides[i]);
            if (d > worst)
                worst = d;
        }
        fields::fitol(ex) = worst < resnor ? 0.0 : worst;
    }
    return E;
}
