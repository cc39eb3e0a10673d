#include "kernel/kerngeom/intcur/off_int_cur.h"

#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/intcur/composed_derivs.h"
#include "kernel/kerngeom/intcur/int_int_cur.h"
#include "kernel/kerngeom/intcur/intcur_errmod.h"
#include "kernel/kerngeom/intcur/relax.h"
#include "kernel/kerngeom/intcur/two_surface_point.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/restore_su_def.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_evaldata.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/subtype/restore_subtype.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs2_curve.h"
#include "outside/nurbkit/bs3_curve.h"

int const off_int_cur_newton_limit = 100;

namespace {
restore_subtype_def off_int_cur_def("offintcur", restore_off_int_cur);

bool tracing(unsigned level) { return intcur_module_header.level >= level && debug_file_ptr != nullptr; }
void trace(char const *text) { obri_fprintf(debug_file_ptr, "%s", text); }
void trace_vec(char const *before, vector const &v, char const *after) {
    obri_fprintf(debug_file_ptr, "%s", before);
    v.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "%s", after);
}
void trace_interval(char const *before, interval const &i) {
    obri_fprintf(debug_file_ptr, "%s", before);
    i.debug(debug_file_ptr);
}

double const binomial[6][6] = {{1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0},
                               {1, 3, 3, 1, 0, 0}, {1, 4, 6, 4, 1, 0}, {1, 5, 10, 10, 5, 1}};

position const model_origin(0.0, 0.0, 0.0);

bool param_in_range(double t, interval const &r) { return !r.empty() && (r >> t); }

bool uv_in_surface_range(surface const &s, par_pos const &uv) {
    if (!s.periodic_u() && !(s.param_range_u() >> uv.u))
        return false;
    if (s.periodic_v())
        return true;
    return s.param_range_v() >> uv.v;
}

evaluate_surface_quadrant quadrant_of(double su, double sv) {
    if (su > 0.0)
        return sv > 0.0 ? evaluate_surface_above_above : evaluate_surface_above_below;
    return sv > 0.0 ? evaluate_surface_below_above : evaluate_surface_below_below;
}

// One surface at a foot: its partial derivatives (S[l] those of order l + 1), the unit normal's
// (n[l], order l + 1, with n0 the normal), the offset surface's, and the partials of Su and Sv.
struct foot_derivs {
    vector d[5][6];
    vector *lv[5] = {d[0], d[1], d[2], d[3], d[4]};
    int have = 0;  // orders of d evaluated
    vector nout[15];
    vector n0;
    vector const *nl[4] = {nout + 1, nout + 3, nout + 6, nout + 10};
    vector o[4][5];
    vector const *ol[4] = {o[0], o[1], o[2], o[3]};
    vector su[4][5], sv[4][5];
    vector const *sul[4] = {su[0], su[1], su[2], su[3]};
    vector const *svl[4] = {sv[0], sv[1], sv[2], sv[3]};
    double du[5] = {0, 0, 0, 0, 0}, dv[5] = {0, 0, 0, 0, 0};
    double e = 0.0;  // offset along n
    position S;

    vector N() const { return d[0][0] * d[0][1]; }
    // Normal partials to order (at most have - 1); -1 where Su x Sv vanishes.
    int normals(int order) {
        vector const *rows[5] = {d[0], d[1], d[2], d[3], d[4]};
        int got = evaluate_normal_derivs(rows, nout, order);
        if (got >= 0)
            n0 = nout[0];
        return got;
    }
    // The offset surface's partials to order, and those of Su, Sv to order - 1.
    void offsets(double e, int order) {
        for (int l = 0; l < order && l < 4; ++l)
            for (int j = 0; j <= l + 1; ++j)
                o[l][j] = d[l][j] + e * nl[l][j];
        for (int l = 0; l + 1 < have && l < 4; ++l)
            for (int j = 0; j <= l + 1; ++j) {
                su[l][j] = d[l + 1][j];
                sv[l][j] = d[l + 1][j + 1];
            }
    }
    // The k-th derivative of Su x Sv along the foot curve (rates to k known).
    vector Nk(int k) const {
        vector r(0.0, 0.0, 0.0);
        for (int i = 0; i <= k; ++i) {
            vector a = i == 0 ? d[0][0] : composed_derivative(sul, du, dv, i);
            vector b = k - i == 0 ? d[0][1] : composed_derivative(svl, du, dv, k - i);
            r = r + binomial[k][i] * (a * b);
        }
        return r;
    }
    // The k-th derivative of the unit normal along the foot curve.
    vector nk(int k) const { return k == 0 ? n0 : composed_derivative(nl, du, dv, k); }
    // The k-th rates from the point's k-th derivative on the offset surface; false where the
    // offset tangents do not span.
    bool rates(vector const &Pk, int k) {
        vector Nn = N();
        double D = (o[0][0] * o[0][1]) % Nn;
        if (D == 0.0)
            return false;
        vector R = k == 1 ? Pk : Pk - composed_derivative_part(ol, du, dv, k);
        vector NR = Nn * R;
        du[k] = (NR % o[0][1]) / D;
        dv[k] = -(NR % o[0][0]) / D;
        return true;
    }
};

// Evaluates a surface into f with nd derivatives: answers the orders given.
int eval_surface(surface const *s, par_pos const &uv, surface_evaldata *sd, foot_derivs &f, int nd,
                 evaluate_surface_quadrant q, bool with_pos = true) {
    if (nd > 5)
        nd = 5;
    position P;
    int got = s->evaluate_iter(uv, sd, with_pos ? f.S : P, f.lv, nd, q);
    f.have = got < nd ? got : nd;
    return f.have;
}

double signed_offset(surface const *s, double e) { return s->left_handed_uv() ? -e : e; }

// Frees a temporary cache on every way out, raised errors among them.
struct cache_holder {
    off_int_cur_evaldata *p = nullptr;
    ~cache_holder() { delete p; }
    void drop() {
        delete p;
        p = nullptr;
    }
};

char const *const titles[] = {"C'(t)  (", "C''(t)  (", "C'''(t)  (", "C''''(t)  ("};
char const *const null_titles[] = {"\tderiv[0] == NULL\n", "\tderiv[1] == NULL\n", "\tderiv[2] == NULL\n",
                                   "\tderiv[3] == NULL\n"};
char const *const sph_titles[] = {"\t\t\tC'(t)  (", "\t\t\tC''(t)  (", "\t\t\tC'''(t)(", "\t\t\tC''''(t)("};
char const *const sph_null[] = {"deriv[ 0 ] == NULL\n", "deriv[ 1 ] == NULL\n", "deriv[ 2 ] == NULL\n",
                                "deriv[ 3 ] == NULL\n"};

void deliver(vector **derivs, int k, vector const &v, bool sphere_path) {
    if (derivs && derivs[k - 1])
        *derivs[k - 1] = v;
    if (tracing(30)) {
        if (derivs && derivs[k - 1])
            trace_vec(sphere_path ? sph_titles[k - 1] : titles[k - 1], v, ")\n");
        else
            trace(sphere_path ? sph_null[k - 1] : null_titles[k - 1]);
    }
}

void deliver_point(position &pos, position const &P, char const *missing) {
    if (!is_null_ref(pos))
        pos = P;
    if (tracing(30)) {
        if (!is_null_ref(pos))
            trace_vec("C  (", P - model_origin, ")\n");
        else
            trace(missing);
    }
}

// The derivatives of the point on two offset surfaces, P = a F with F the cross product of the
// normals, to order ns: X[k] filled and delivered. Answers the count reached. sph (null for
// none) stands for a sphere whose normal is (P - centre) / R; then f[0] is the other surface
// and the unit normals are used. A surface whose normal cannot be formed raises.
int two_surface_derivs(foot_derivs *f, int nsurf, sphere const *sph, double R, vector const *B, int ns, vector *X,
                       vector **derivs) {
    bool sp = sph != nullptr;
    // Normal and offset partials to the order the derivatives need.
    for (int i = 0; i < nsurf; ++i) {
        int want = ns - 1;
        if (sp || want > 0) {
            int got = f[i].normals(want < 0 ? 0 : want);
            if (got < 0)
                sys_error(PARALLEL_SURF_DERIVS);
            if (got + 1 < ns)
                ns = got + 1;
        }
    }
    if (ns <= 0)
        return 0;
    vector F[4];
    auto normal_k = [&](int i, int k) {
        if (sp) {
            if (i == 1)
                return vector((1.0 / R) * X[k]);
            return f[0].nk(k);
        }
        return f[i].Nk(k);
    };
    auto cross_k = [&](int k) {
        vector r(0.0, 0.0, 0.0);
        for (int i = 0; i <= k; ++i)
            r = r + binomial[k][i] * (normal_k(0, i) * normal_k(1, k - i));
        return r;
    };
    F[0] = cross_k(0);
    double Xd = B[1] % F[0];
    if (Xd == 0.0)
        return 0;
    double a[4];
    for (int k = 1; k <= ns; ++k) {
        vector known(0.0, 0.0, 0.0);
        for (int i = 0; i + 1 < k; ++i)
            known = known + (binomial[k - 1][i] * a[i]) * F[k - 1 - i];
        a[k - 1] = (plane_condition_rhs(X, B, k) - known % B[1]) / Xd;
        X[k] = known + a[k - 1] * F[0];
        deliver(derivs, k, X[k], sp);
        if (k == ns)
            break;
        if (k == 1)
            for (int i = 0; i < nsurf; ++i)
                f[i].offsets(f[i].e, ns - 1);
        for (int i = 0; i < nsurf; ++i)
            if (!f[i].rates(X[k], k))
                return k;
        F[k] = cross_k(k);
    }
    return ns;
}

}  // namespace

// ---- the cache

off_int_cur_evaldata::off_int_cur_evaldata(surface const *s1, surface const *s2)
    : point(0.0, 0.0, 0.0), uv1(0.0, 0.0), uv2(0.0, 0.0), quadrant1(evaluate_surface_below_below),
      quadrant2(evaluate_surface_below_below), uv1_valid(0), uv2_valid(0), sdata1(nullptr), sdata2(nullptr) {
    std::unique_ptr<surface_evaldata> a(s1 ? s1->make_evaldata() : nullptr);
    sdata2 = s2 ? s2->make_evaldata() : nullptr;
    sdata1 = a.release();
}

off_int_cur_evaldata::~off_int_cur_evaldata() {
    delete sdata1;
    delete sdata2;
}

// ---- construction

off_int_cur::off_int_cur() : offset1_data(0.0), offset2_data(0.0), range1(unbounded_interval()), range2(unbounded_interval()) {}

off_int_cur::off_int_cur(bs3_curve cur, double fitol, surface const &s1, surface const &s2, double offset1,
                         double offset2, bs2_curve p1, bs2_curve p2, interval const &safe, interval const &r1,
                         interval const &r2)
    : int_cur(cur, fitol, s1, s2, p1, p2, safe), offset1_data(offset1), offset2_data(offset2),
      range1(unbounded_interval()), range2(unbounded_interval()) {
    range1 = !is_null_ref(r1) ? r1 : surf1_data ? over_surface(*surf1_data, cur_data, pcur1_data) : unbounded_interval();
    range2 = !is_null_ref(r2) ? r2 : surf2_data ? over_surface(*surf2_data, cur_data, pcur2_data) : unbounded_interval();
    add_range_discontinuities();
    if (is_null_ref(safe))
        off_int_cur::set_safe_range();
}

off_int_cur::off_int_cur(off_int_cur const &o)
    : int_cur(o), offset1_data(o.offset1_data), offset2_data(o.offset2_data), range1(o.range1), range2(o.range2) {
    add_range_discontinuities();
}

int_cur &off_int_cur::operator=(int_cur const &other) {
    if (&other == this)
        return *this;
    int_cur::operator=(other);
    if (off_int_cur const *o = dynamic_cast<off_int_cur const *>(&other)) {
        offset1_data = o->offset1_data;
        offset2_data = o->offset2_data;
        range1 = o->range1;
        range2 = o->range2;
    }
    add_range_discontinuities();
    return *this;
}

interval off_int_cur::over_surface(surface const &surf, bs3_curve cur, bs2_curve pcur) {
    if (pcur == nullptr || cur == nullptr || bs3_curve_periodic(cur) || (surf.periodic_u() && surf.periodic_v()))
        return unbounded_interval();
    int n = bs3_curve_nspans(cur);
    if (n <= 0)
        return interval();
    double t = bs3_curve_span_range(0, cur).start_pt();
    bool inside = uv_in_surface_range(surf, bs2_curve_position(t, pcur));
    double low = t, high = t;
    for (int i = 0; i < n; ++i) {
        t = bs3_curve_span_range(i, cur).end_pt();
        if (uv_in_surface_range(surf, bs2_curve_position(t, pcur))) {
            if (!inside)
                low = t;
            high = t;
            inside = true;
        } else if (inside) {
            break;
        }
    }
    return inside ? interval(low, high) : interval();
}

void off_int_cur::add_range_discontinuities() {
    if (cur_data == nullptr)
        return;
    interval r = param_range();
    for (interval const *g : {&range1, &range2}) {
        if (g->empty())
            continue;
        if (g->bounded_below() && r.start_pt() + resnor < g->start_pt())
            disc_info.add_discontinuity(g->start_pt(), 2);
        if (g->bounded_above() && r.end_pt() - resnor > g->end_pt())
            disc_info.add_discontinuity(g->end_pt(), 2);
    }
}

int off_int_cur::id() {
    static int const number = assign_subtype_number();
    return number;
}
int off_int_cur::type() const { return id(); }
char const *off_int_cur::type_name() const { return "offintcur"; }
subtrans_object *off_int_cur::copy() const { return new off_int_cur(*this); }

int off_int_cur::operator==(subtype_object const &other) const {
    if (!int_cur::operator==(other))
        return 0;
    off_int_cur const &o = static_cast<off_int_cur const &>(other);
    return offset1_data == o.offset1_data && offset2_data == o.offset2_data;
}

surface *off_int_cur::surf1(int force) const { return force || offset1_data == 0.0 ? surf1_data : nullptr; }
surface *off_int_cur::surf2(int force) const { return force || offset2_data == 0.0 ? surf2_data : nullptr; }
bs2_curve off_int_cur::pcur1(int force) const { return force || offset1_data == 0.0 ? pcur1_data : nullptr; }
bs2_curve off_int_cur::pcur2(int force) const { return force || offset2_data == 0.0 ? pcur2_data : nullptr; }

void off_int_cur::shift(double d) {
    int_cur::shift(d);
    range1 += d;
    range2 += d;
}

void off_int_cur::reparam(double a, double b) {
    if (cur_data == nullptr)
        return;
    interval r = param_range();
    double len = r.end_pt() - r.start_pt();
    if (len > 0.0) {
        double s = (b - a) / len;
        for (interval *g : {&range1, &range2})
            if (!g->empty())
                *g = s * (*g + (-r.start_pt())) + a;
    }
    int_cur::reparam(a, b);
}

void off_int_cur::split(double t, position const &pos, int_cur **const pieces) {
    std::unique_ptr<off_int_cur> made(new off_int_cur);
    if (!split_int_cur(t, pos, made.get(), pieces))
        return;
    off_int_cur *p = made.release();
    p->offset1_data = offset1_data;
    p->offset2_data = offset2_data;
    if (pcur1_data)
        p->range1 = range1;
    if (pcur2_data)
        p->range2 = range2;
}

void off_int_cur::append(int_cur &other) {
    int_cur::append(other);
    if (off_int_cur *o = dynamic_cast<off_int_cur *>(&other)) {
        range1 |= o->range1;
        range2 |= o->range2;
    }
}

void off_int_cur::operator*=(transf const &t) {
    int_cur::operator*=(t);
    if (is_null_ref(t))
        return;
    offset1_data *= t.scaling();
    offset2_data *= t.scaling();
    // The reflected normal of surf1 turned back keeps N1 x N2 along the curve; the offset
    // surface stays where it was with the offset's sign changed.
    if (t.reflect()) {
        if (surf1_data)
            surf1_data->negate();
        offset1_data = -offset1_data;
    }
}

void off_int_cur::set_safe_range() {
    if (cur_data == nullptr || periodic()) {
        safe_range = unbounded_interval();
        return;
    }
    interval r = bs3_curve_range(cur_data);
    double tol2 = 10.0 * resnor;
    auto moved_end = [&](double t0, double dir, double &out) {
        bool in1 = surf1_data && param_in_range(t0, range1), in2 = surf2_data && param_in_range(t0, range2);
        if (!in1 && !in2)
            return false;
        position P;
        vector D;
        bs3_curve_eval(t0, cur_data, P, D);
        vector N1(0.0, 0.0, 0.0), N2(0.0, 0.0, 0.0);
        if (in1)
            N1 = pcur1_data ? surf1_data->point_normal(P, bs2_curve_position(t0, pcur1_data)) : surf1_data->point_normal(P);
        if (in2)
            N2 = pcur2_data ? surf2_data->point_normal(P, bs2_curve_position(t0, pcur2_data)) : surf2_data->point_normal(P);
        bool degenerate = in1 && in2 ? (N1 * N2).len() < tol2 : in1 ? N1.len() < resnor : N2.len() < resnor;
        if (!degenerate)
            return false;
        double L = D.len();
        out = L > 0.0 ? t0 + dir * resabs / L : t0;
        return true;
    };
    double t0 = r.start_pt(), t1 = r.end_pt();
    bool lo = moved_end(r.start_pt(), 1.0, t0), hi = moved_end(r.end_pt(), -1.0, t1);
    if (lo && hi)
        safe_range = interval(t0, t1);
    else if (lo)
        safe_range = interval(finite_below_interval, t0, NULL_REF);
    else if (hi)
        safe_range = interval(finite_above_interval, NULL_REF, t1);
    else
        safe_range = unbounded_interval();
    if (tracing(35)) {
        trace_interval("off_int_cur::set_safe_range ", safe_range);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

// ---- saving and debugging

void off_int_cur::save_data() const {
    if (save_version_number >= 103) {
        int_cur::save_data();
        write_real(offset1_data);
        write_real(offset2_data);
        return;
    }
    // Older readers know no offsets: the approximation is written as the exact curve.
    if (fitol_data != 0.0)
        sys_warning(OLD_OFFSET_CUR);
    bs3_curve_save(cur_data);
    write_real(0.0);
    write_newline(1);
    save_surface(surf1_data);
    write_newline(1);
    save_surface(surf2_data);
    write_newline(1);
    bs2_curve_save(pcur1_data);
    write_newline(1);
    bs2_curve_save(pcur2_data);
}

void off_int_cur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "offset surface-surface intersection\n%s", leader ? leader : "");
    debug_data(leader, brief, fp);
}

void off_int_cur::debug_data(char const *leader, int brief, FILE *fp) const {
    int_cur::debug_data(leader, brief, fp);
    if (fp == nullptr)
        return;
    if (leader == nullptr)
        leader = "";
    obri_fprintf(fp, "\n%soffsets ", leader);
    debug_real(offset1_data, fp);
    obri_fprintf(fp, ", ");
    debug_real(offset2_data, fp);
    obri_fprintf(fp, "\n%srange over surf1 ", leader);
    range1.debug(fp);
    obri_fprintf(fp, "\n%srange over surf2 ", leader);
    range2.debug(fp);
}

subtype_object *restore_off_int_cur() {
    off_int_cur *volatile made = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        made = new off_int_cur;
        made->restore_data();
        made->offset1_data = read_real();
        made->offset2_data = read_real();
        off_int_cur *m = made;
        m->range1 = m->surf1_data ? off_int_cur::over_surface(*m->surf1_data, m->cur_data, m->pcur1_data)
                                  : unbounded_interval();
        m->range2 = m->surf2_data ? off_int_cur::over_surface(*m->surf2_data, m->cur_data, m->pcur2_data)
                                  : unbounded_interval();
        if (restore_version_number < 107)
            m->set_safe_range();
        m->add_range_discontinuities();
    EXCEPTION_CATCH(true)
        // Also when an interrupt is pending: the trap's end raises it.
        if (error_no != 0 || obri_interrupted()) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

// ---- evaluation

int off_int_cur::evaluate(double t, position &P, vector **derivs, int nd, evaluate_curve_side side) const {
    return evaluate_iter(t, nullptr, P, derivs, nd, side);
}

curve_evaldata *off_int_cur::make_evaldata() const { return new off_int_cur_evaldata(surf1_data, surf2_data); }

int off_int_cur::evaluate_iter(double t, curve_evaldata *given, position &pos, vector **derivs, int nd,
                               evaluate_curve_side side) const {
    curve_evaluator_poll();
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "\t\t\toff_int_cur::evaluate, parameter ");
        debug_real(t, debug_file_ptr);
        debug_newline(debug_file_ptr);
        obri_fprintf(debug_file_ptr, " nd = %d\n", nd);
        if (side == evaluate_curve_above)
            trace("\n\t\t\tEvaluating above");
        else if (side == evaluate_curve_below)
            trace("\n\t\t\tEvaluating below");
        trace_interval("\n\t\t\tRange over surf1: ", range1);
        trace_interval("\n\t\t\tRange over surf2: ", range2);
        debug_newline(debug_file_ptr);
    }
    if (nd < 0)
        nd = 0;
    // The sign is the side's before the side is resolved: no preference stays sign 0.
    int sign = side == evaluate_curve_above ? 1 : side == evaluate_curve_below ? -1 : 0;
    double k = bs3_curve_knottol();
    int s = side;
    if (s != evaluate_curve_above && s != evaluate_curve_below)
        s = param_range().mid_pt() > t ? evaluate_curve_above : evaluate_curve_below;
    double tt = s == evaluate_curve_above ? t + k : t - k;
    bool in1 = surf1_data && (pcur1_data == nullptr || param_in_range(tt, range1));
    bool in2 = surf2_data && (pcur2_data == nullptr || param_in_range(tt, range2));
    if (fitol_data == 0.0 || !param_in_range(tt, safe_range) || (!in1 && !in2)) {
        if (tracing(30))
            trace("\t\t\tat curve end, used bs3\n");
        return bs3_curve_evaluate(t, cur_data, pos, derivs, nd, sign);
    }
    if (nd > 4)
        nd = 4;
    cache_holder temp;
    off_int_cur_evaldata *cache = dynamic_cast<off_int_cur_evaldata *>(given);
    if (given == nullptr && use_eval_data.on())
        cache = temp.p = new off_int_cur_evaldata(surf1_data, surf2_data);

    vector B[6];  // B[0] the approximation's point from the model_origin, then its derivatives
    position Bpos;
    vector *bslots[5] = {&B[1], &B[2], &B[3], &B[4], &B[5]};
    int ns = bs3_curve_evaluate(t, cur_data, Bpos, bslots, nd + 1, sign) - 1;
    B[0] = Bpos - model_origin;
    if (ns > nd)
        ns = nd;
    if (ns < 0)
        ns = 0;

    if (in1 != in2)
        return one_surface_path(in1 ? 0 : 1, t, cache, B, ns, pos, derivs);

    surface const *S[2] = {surf1_data, surf2_data};
    bs2_curve pc[2] = {pcur1_data, pcur2_data};
    relax_data rd;
    double offs[2] = {offset1_data, offset2_data};
    for (int i = 0; i < 2; ++i) {
        rd.sdata[i].surf = S[i];
        rd.sdata[i].offset = offs[i];
        rd.sdata[i].evaldata = cache ? (i == 0 ? cache->sdata1 : cache->sdata2) : nullptr;
        rd.sdata[i].derivs_valid = 0;
        bool valid = cache && (i == 0 ? cache->uv1_valid : cache->uv2_valid);
        if (valid) {
            rd.sdata[i].uv = i == 0 ? cache->uv1 : cache->uv2;
            rd.sdata[i].quadrant = i == 0 ? cache->quadrant1 : cache->quadrant2;
        } else {
            rd.sdata[i].uv = pc[i] ? bs2_curve_position(limit_param(parameter(t)), pc[i]) : par_pos(0.0, 0.0);
            rd.sdata[i].quadrant = evaluate_surface_below_below;
        }
    }
    rd.plane_point = Bpos;
    rd.plane_dir = normalise(B[1]);
    rd.result = cache && cache->valid ? cache->point : Bpos;
    relax_by_pcurves(rd, pc[0], pc[1]);
    position P = rd.result;

    int sph = sphere_among(S);
    foot_derivs f[2];
    if (ns > 0)
        for (int i = 0; i < 2; ++i) {
            if (i == sph)
                continue;
            relax_surf_data &sd = rd.sdata[i];
            int have = 0;
            if (sd.derivs_valid) {
                f[i].d[0][0] = sd.derivs[0];
                f[i].d[0][1] = sd.derivs[1];
                have = 1;
            } else {
                sd.uv = S[i]->param(P);
                have = eval_surface(S[i], sd.uv, sd.evaldata, f[i], ns, sd.quadrant);
                if (have < ns)
                    ns = have;
            }
            double su = B[1] % f[i].d[0][0], sv = B[1] % f[i].d[0][1];
            if (s == evaluate_curve_below) {
                su = -su;
                sv = -sv;
            }
            evaluate_surface_quadrant q = quadrant_of(su, sv);
            if (q != sd.quadrant || have < ns) {
                sd.quadrant = q;
                ns = eval_surface(S[i], sd.uv, sd.evaldata, f[i], ns, q);
            }
            f[i].e = signed_offset(S[i], offs[i]);
        }
    if (cache) {
        cache->point = P;
        cache->residue = rd.err;
        cache->valid = 1;
        cache->uv1 = rd.sdata[0].uv;
        cache->uv2 = rd.sdata[1].uv;
        cache->quadrant1 = rd.sdata[0].quadrant;
        cache->quadrant2 = rd.sdata[1].quadrant;
        cache->uv1_valid = cache->uv2_valid = 1;
    }
    temp.drop();
    deliver_point(pos, P, "\nderiv[0] == NULL\n");
    if (ns <= 0)
        return 0;
    vector X[5];
    X[0] = P - model_origin;
    if (sph >= 0) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "\t\t\tsphere_evaluate_iter nd = %d\n", ns);
        sphere const *ball = static_cast<sphere const *>(S[sph]);
        double R = (P - ball->centre).len();
        if (ball->hollow())
            R = -R;
        if (R == 0.0)
            return 0;
        // The other surface first, the sphere second, keeping the order of the cross product.
        foot_derivs &o = f[1 - sph];
        // The order of the two normals only turns the sign of F, which a absorbs.
        return two_surface_derivs(&o, 1, ball, R, B, ns, X, derivs);
    }
    return two_surface_derivs(f, 2, nullptr, 0.0, B, ns, X, derivs);
}

namespace {
double const factorial[6] = {1, 1, 2, 6, 24, 120};
double triple(vector const &a, vector const &b, vector const &c) { return (a * b) % c; }
}  // namespace

int off_int_cur::one_surface_path(int which, double t, off_int_cur_evaldata *cache, vector const *B, int ns,
                                  position &pos, vector **derivs) const {
    surface const *sf = which == 0 ? surf1_data : surf2_data;
    bs2_curve pc = which == 0 ? pcur1_data : pcur2_data;
    double e = signed_offset(sf, which == 0 ? offset1_data : offset2_data);
    surface_evaldata *sd = cache ? (which == 0 ? cache->sdata1 : cache->sdata2) : nullptr;
    position Bpos = model_origin + B[0];
    vector T = normalise(B[1]);
    par_pos uv(0.0, 0.0);
    evaluate_surface_quadrant q = evaluate_surface_below_below;
    if (cache && (which == 0 ? cache->uv1_valid : cache->uv2_valid)) {
        uv = which == 0 ? cache->uv1 : cache->uv2;
        q = which == 0 ? cache->quadrant1 : cache->quadrant2;
    } else if (pc) {
        uv = bs2_curve_position(t, pc);
    } else {
        uv = sf->param(Bpos);
    }
    double hu = 0.01 * sf->param_range_u().length(), hv = 0.01 * sf->param_range_v().length();
    if (!(hu >= 0.0))
        hu = 1.0;
    if (!(hv >= 0.0))
        hv = 1.0;
    if (tracing(35))
        trace("\n\tu\t\tv\t\tresidue\n");
    foot_derivs f;
    f.e = e;
    double du = 0.0, dv = 0.0, r0 = 0.0, r = 0.0;
    par_pos saved = uv;
    position O;
    for (int pass = 0;; ++pass) {
        eval_surface(sf, uv, sd, f, 2, q);
        if (f.normals(1) < 0)
            sys_error(PARALLEL_SURF_DERIVS);
        vector const &n = f.n0, &nu = f.nl[0][0], &nv = f.nl[0][1];
        vector const &Su = f.d[0][0], &Sv = f.d[0][1];
        O = f.S + e * n;
        vector Ou = Su + e * nu, Ov = Sv + e * nv;
        double f1 = (O - Bpos) % T;
        vector Rv = T * (f.S - Bpos);
        double f2 = n % Rv;
        r = f1 * f1 + f2 * f2;
        if (tracing(35)) {
            uv.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\t");
            debug_real(sqrt(r), debug_file_ptr);
            debug_newline(debug_file_ptr);
        }
        if (r == 0.0 || pass > off_int_cur_newton_limit)
            break;
        if (pass >= 1 && fabs(du) < resnor && fabs(dv) < resnor) {
            if (!(r > r0))
                break;
            // The last small step made it worse: take it back, and stop on the next pass.
            uv = par_pos(uv.u - du, uv.v - dv);
            du = -du;
            dv = -dv;
            continue;
        }
        if (pass >= 1 && r > r0) {
            if (tracing(35))
                trace("\t Reducing step\n");
            double scale = r0 / (r0 + r);
            du *= scale;
            dv *= scale;
            uv = par_pos(saved.u + du, saved.v + dv);
            continue;
        }
        r0 = r;
        saved = uv;
        double f1u = Ou % T, f1v = Ov % T;
        vector nT = n * T;
        double f2u = nu % Rv + nT % Su, f2v = nv % Rv + nT % Sv;
        double det = f1u * f2v - f1v * f2u;
        double pu = f1v * f2 - f2v * f1, pv = f1 * f2u - f2 * f1u;
        if (fabs(det) * hu > fabs(pu) && fabs(det) * hv > fabs(pv)) {
            du = pu / det;
            dv = pv / det;
        } else {
            double L = sqrt(pu * pu + pv * pv);
            if (L == 0.0)
                break;
            double h = pu * hv > pv * hu ? hu : hv;
            if (det < 0.0)
                h = -h;
            du = h * pu / L;
            dv = h * pv / L;
        }
        uv = par_pos(uv.u + du, uv.v + dv);
    }
    position P = O;
    if (cache) {
        cache->point = P;
        cache->residue = r;
        cache->valid = 1;
        if (which == 0) {
            cache->uv1 = uv;
            cache->quadrant1 = q;
            cache->uv1_valid = 1;
        } else {
            cache->uv2 = uv;
            cache->quadrant2 = q;
            cache->uv2_valid = 1;
        }
    }
    deliver_point(pos, P, "\tderiv[0] == NULL\n");
    if (ns <= 0)
        return 0;
    if (ns > 1) {
        ns = eval_surface(sf, uv, sd, f, ns + 1, q, false) - 1;
        if (ns < 1)
            ns = 1;
        int got = f.normals(ns);
        if (got < 0)
            sys_error(PARALLEL_SURF_DERIVS);
        if (got < ns)
            ns = got;
    }
    f.offsets(e, ns);
    // Differentiating (P - B)·B' = 0 and [S - B, B', n] = 0 (the normal line of the foot meets
    // the tangent line of the approximation) k times gives the k-th rates.
    vector X[5];
    X[0] = P - model_origin;
    vector J0 = f.S - Bpos;
    vector const &n = f.n0;
    double a11 = f.o[0][0] % B[1], a12 = f.o[0][1] % B[1];
    double a21 = triple(f.d[0][0], B[1], n) + triple(J0, B[1], f.nl[0][0]);
    double a22 = triple(f.d[0][1], B[1], n) + triple(J0, B[1], f.nl[0][1]);
    double det = a11 * a22 - a12 * a21;
    if (det == 0.0)
        return 0;
    vector zero(0.0, 0.0, 0.0);
    for (int k = 1; k <= ns; ++k) {
        vector partO = k == 1 ? zero : composed_derivative_part(f.ol, f.du, f.dv, k);
        double b1 = plane_condition_rhs(X, B, k) - partO % B[1];
        double b2 = 0.0;
        for (int a = 0; a <= k; ++a)
            for (int c = 0; a + c <= k; ++c) {
                int b = k - a - c;
                vector Ja = a == 0 ? J0
                            : a == k ? (k == 1 ? zero : composed_derivative_part(f.lv, f.du, f.dv, k)) - B[k]
                                     : composed_derivative(f.lv, f.du, f.dv, a) - B[a];
                vector nc = c == 0 ? n : c == k ? (k == 1 ? zero : composed_derivative_part(f.nl, f.du, f.dv, k))
                                                 : composed_derivative(f.nl, f.du, f.dv, c);
                b2 -= factorial[k] / (factorial[a] * factorial[b] * factorial[c]) * triple(Ja, B[b + 1], nc);
            }
        f.du[k] = (b1 * a22 - a12 * b2) / det;
        f.dv[k] = (a11 * b2 - a21 * b1) / det;
        X[k] = composed_derivative(f.ol, f.du, f.dv, k);
        deliver(derivs, k, X[k], false);
    }
    return ns;
}

int off_int_cur::evaluate_surfs(double t, position &pos, vector *derivs, int nd, evaluate_curve_side side,
                                position &pos1, vector *derivs1, position &pos2, vector *derivs2) const {
    curve_evaluator_poll();
    if (cur_data == nullptr || surf1_data == nullptr || surf2_data == nullptr)
        return 0;
    int result = 0;
    // Nothing is raised to the caller: a failure inside answers what was reached.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
    {
        if (nd < 0)
            nd = 0;
        if (nd > 4)
            nd = 4;
        int sign = side == evaluate_curve_above ? 1 : side == evaluate_curve_below ? -1 : 0;
        double kt = bs3_curve_knottol();
        int s = side;
        if (s != evaluate_curve_above && s != evaluate_curve_below)
            s = param_range().mid_pt() > t ? evaluate_curve_above : evaluate_curve_below;
        double tt = s == evaluate_curve_above ? t + kt : t - kt;
        vector B[6];
        position Bpos;
        vector *bslots[5] = {&B[1], &B[2], &B[3], &B[4], &B[5]};
        int ns = bs3_curve_evaluate(t, cur_data, Bpos, bslots, nd + 1, sign) - 1;
        B[0] = Bpos - model_origin;
        if (ns > nd)
            ns = nd;
        if (ns < 0)
            ns = 0;
        surface const *S[2] = {surf1_data, surf2_data};
        bs2_curve pc[2] = {pcur1_data, pcur2_data};
        double offs[2] = {offset1_data, offset2_data};
        par_pos uv[2];
        bool para[2];
        for (int i = 0; i < 2; ++i) {
            cone const *cn = dynamic_cast<cone const *>(S[i]);
            para[i] = pc[i] != nullptr || (cn && !cn->circular());
            uv[i] = pc[i] ? bs2_curve_position(t, pc[i]) : para[i] ? S[i]->param(Bpos) : par_pos(0.0, 0.0);
        }
        bool relaxed = fitol_data != 0.0 && param_in_range(tt, safe_range);
        position P = Bpos;
        if (relaxed) {
            if (para[0] && para[1])
                P = relax_para_para(S[0], uv[0], S[1], uv[1], Bpos, B[1], offs[0], offs[1]);
            else if (para[0])
                P = relax_para_impl(S[0], uv[0], S[1], uv[1], Bpos, B[1], offs[0], offs[1]);
            else if (para[1])
                P = relax_para_impl(S[1], uv[1], S[0], uv[0], Bpos, B[1], offs[1], offs[0]);
            else
                P = relax_impl_impl(S[0], uv[0], S[1], uv[1], Bpos, B[1], offs[0], offs[1]);
        }
        if (!is_null_ref(pos))
            pos = P;
        foot_derivs f[2];
        position *feet[2] = {&pos1, &pos2};
        for (int i = 0; i < 2; ++i) {
            if (!para[i])
                uv[i] = S[i]->param(P);
            interval ur = S[i]->param_range_u(), vr = S[i]->param_range_v();
            bool au = !ur.bounded() || uv[i].u < ur.mid_pt(), av = !vr.bounded() || uv[i].v < vr.mid_pt();
            evaluate_surface_quadrant q0 = au ? (av ? evaluate_surface_above_above : evaluate_surface_above_below)
                                              : (av ? evaluate_surface_below_above : evaluate_surface_below_below);
            int got = eval_surface(S[i], uv[i], nullptr, f[i], ns > 0 ? ns : 1, q0);
            if (!is_null_ref(*feet[i]))
                *feet[i] = f[i].S;
            if (got < ns)
                ns = got;
            double su = B[1] % f[i].d[0][0], sv = B[1] % f[i].d[0][1];
            if (s == evaluate_curve_below) {
                su = -su;
                sv = -sv;
            }
            evaluate_surface_quadrant q = quadrant_of(su, sv);
            if (q != q0 && ns > 0)
                ns = eval_surface(S[i], uv[i], nullptr, f[i], ns, q, false) < ns ? f[i].have : ns;
            f[i].e = signed_offset(S[i], offs[i]);
        }
        if (ns <= 0) {
            result = 0;
        } else {
            vector X[5];
            X[0] = P - model_origin;
            vector *slots[4] = {derivs, derivs ? derivs + 1 : nullptr, derivs ? derivs + 2 : nullptr,
                                derivs ? derivs + 3 : nullptr};
            vector *out1[3] = {derivs1, derivs1 ? derivs1 + 1 : nullptr, derivs1 ? derivs1 + 2 : nullptr};
            vector *out2[3] = {derivs2, derivs2 ? derivs2 + 1 : nullptr, derivs2 ? derivs2 + 2 : nullptr};
            int n = 0;
            if (!relaxed) {
                for (int k = 1; k <= ns; ++k)
                    X[k] = B[k];
                // The feet's rates follow the approximation on its own offset surfaces.
                n = ns;
                for (int i = 0; i < 2 && n > 1; ++i) {
                    int got = f[i].normals(n - 1);
                    if (got < 0) {
                        n = 1;
                        break;
                    }
                    if (got + 1 < n)
                        n = got + 1;
                }
                if (n > 1)
                    for (int i = 0; i < 2; ++i)
                        f[i].offsets(f[i].e, n - 1);
                for (int k = 1; k < n; ++k)
                    for (int i = 0; i < 2; ++i)
                        if (!f[i].rates(X[k], k)) {
                            n = k;
                            break;
                        }
                for (int k = 1; k <= n; ++k)
                    if (slots[k - 1])
                        *slots[k - 1] = X[k];
            } else {
                // Normals that cannot be formed end the count where it stands.
                for (int i = 0; i < 2 && ns > 1; ++i) {
                    int got = f[i].normals(ns - 1);
                    if (got < 0)
                        ns = 1;
                    else if (got + 1 < ns)
                        ns = got + 1;
                }
                n = two_surface_derivs(f, 2, nullptr, 0.0, B, ns, X, slots);
            }
            // The foot curves' derivatives from the rates reached, one order fewer than P.
            for (int i = 0; i < 2; ++i) {
                vector **out = i == 0 ? out1 : out2;
                for (int k = 1; k < n; ++k)
                    if (out[k - 1])
                        *out[k - 1] = composed_derivative(f[i].lv, f[i].du, f[i].dv, k);
            }
            result = n;
        }
    }
    EXCEPTION_CATCH(false)
        result = 0;
    EXCEPTION_END_NO_RESIGNAL
        // Only an interrupt goes on to the caller.
        if (obri_interrupted())
            sys_error(error_no);
    }
    return result;
}

int off_int_cur::accurate_derivs(interval const &range) const {
    interval r = is_null_ref(range) ? param_range() : range;
    int result = 4;
    int a = cur_data ? bs3_curve_accurate_derivs(cur_data) : 0;
    if (result >= a)
        result = a - 1;
    int c1 = surf1_data ? surf1_data->accurate_derivs() : 0, c2 = surf2_data ? surf2_data->accurate_derivs() : 0;
    bool in1 = !range1.empty() && (range1 >> r), in2 = !range2.empty() && (range2 >> r);
    auto before_or_after = [&](interval const &g) { return g.empty() || r < g || r > g; };
    if (in1 && in2) {
        result = result < c1 ? result : c1;
        result = result < c2 ? result : c2;
    } else if (in1) {
        if (result >= c1)
            result = c1 - 1;
    } else if (in2) {
        if (result >= c2)
            result = c2 - 1;
    } else if ((r < range1 && r < range2) || (r > range1 && r > range2) ||
               (before_or_after(range1) && before_or_after(range2) && (range1.empty() || range2.empty()))) {
        result = a;
    } else {
        if (result >= c1)
            result = c1 - 1;
        if (result >= c2)
            result = c2 - 1;
    }
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "off_int_cur::accurate_derivs = %d\n\n", result);
    return result < 1 ? 0 : result;
}

// ---- direction and curvature at a point

namespace {
bool foot_on(surface const *s, position const &P, par_pos const *g, position &F, unit_vector &N) {
    if (g)
        s->point_perp(P, F, N, *g);
    else
        s->point_perp(P, F, N);
    return ((P - F) * N).len() < resnor;
}
void trace_normals(unit_vector const &N1, unit_vector const &N2, vector const &T) {
    trace_vec("\tsurface normals (", N1, ") and (");
    trace_vec("", N2, ")\n");
    trace_vec("\tdirection (", T, ")\n");
}
}  // namespace

unit_vector off_int_cur::point_direction(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    if (tracing(35))
        trace("off_int_cur::point_direction\n");
    if (fitol_data == 0.0 || surf1_data == nullptr || surf2_data == nullptr)
        return normalise(eval_deriv(param(P, guess), 1));
    par_pos g1, g2;
    bool h1 = !is_null_ref(guess) && pcur1_data, h2 = !is_null_ref(guess) && pcur2_data;
    if (h1)
        g1 = bs2_curve_position(guess, pcur1_data);
    if (h2)
        g2 = bs2_curve_position(guess, pcur2_data);
    position F1, F2;
    unit_vector N1, N2;
    bool on1 = foot_on(surf1_data, P, h1 ? &g1 : nullptr, F1, N1);
    bool on2 = foot_on(surf2_data, P, h2 ? &g2 : nullptr, F2, N2);
    if (on1 && on2) {
        vector T = N1 * N2;
        if (tracing(35))
            trace_normals(N1, N2, T);
        if (T % T > resnor)
            return normalise(T);
    }
    vector T;
    exact_derivs(param(P, guess), &T, nullptr);
    if (tracing(35))
        trace_vec("\tspline direction (", T, ")\n");
    return normalise(T);
}

void off_int_cur::exact_derivs(double t, vector *D1, vector *D2) const {
    vector D[2];
    vector *slots[2] = {&D[0], &D[1]};
    position Q;
    int want = D2 ? 2 : 1;
    // Where the exact evaluation gives fewer derivatives (tangent offset surfaces), the
    // approximation's serve.
    if (evaluate(t, Q, slots, want, evaluate_curve_unknown) < want)
        bs3_curve_eval(t, cur_data, Q, D[0], D[1]);
    if (D1)
        *D1 = D[0];
    if (D2)
        *D2 = D[1];
}

vector off_int_cur::point_curvature(position const &P, parameter const &guess) const {
    curve_evaluator_poll();
    if (tracing(35))
        trace("off_int_cur::point_curvature\n");
    auto from_spline = [&]() {
        vector K = eval_curvature(param(P, guess), 1);
        if (tracing(35))
            trace_vec("\tspline curvature (", K, ")\n");
        return K;
    };
    if (fitol_data == 0.0 || surf1_data == nullptr || surf2_data == nullptr)
        return from_spline();
    par_pos g1, g2;
    bool h1 = !is_null_ref(guess) && pcur1_data, h2 = !is_null_ref(guess) && pcur2_data;
    if (h1)
        g1 = bs2_curve_position(guess, pcur1_data);
    if (h2)
        g2 = bs2_curve_position(guess, pcur2_data);
    position F1, F2;
    unit_vector N1, N2;
    bool on1 = foot_on(surf1_data, P, h1 ? &g1 : nullptr, F1, N1);
    bool on2 = on1 && foot_on(surf2_data, P, h2 ? &g2 : nullptr, F2, N2);
    if (!on1 || !on2) {
        double t = param(P, guess);
        vector D1, D2;
        exact_derivs(t, &D1, &D2);
        double dd = D1 % D1;
        vector K = dd == 0.0 ? int_cur_infinite_curvature : (1.0 / dd) * (D2 - ((D1 % D2) / dd) * D1);
        if (tracing(35)) {
            trace_vec("\tfirst deriv (", D1, ")\n");
            trace_vec("\tsecond deriv (", D2, ")\n");
            trace_vec("\tcurvature (", K, ")\n");
        }
        return K;
    }
    vector T = N1 * N2;
    double sl = T.len();
    if (tracing(35))
        trace_normals(N1, N2, T);
    if (sl * sl <= resnor)
        return from_spline();
    vector Tn = (1.0 / sl) * T;
    unit_vector d[2][2];
    double kk[2][2];
    if (h1)
        surf1_data->point_prin_curv(F1, d[0][0], kk[0][0], d[0][1], kk[0][1], g1);
    else
        surf1_data->point_prin_curv(F1, d[0][0], kk[0][0], d[0][1], kk[0][1]);
    if (h2)
        surf2_data->point_prin_curv(F2, d[1][0], kk[1][0], d[1][1], kk[1][1], g2);
    else
        surf2_data->point_prin_curv(F2, d[1][0], kk[1][0], d[1][1], kk[1][1]);
    double off[2] = {offset1_data, offset2_data};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (fabs(kk[i][j] * off[i] + 1.0) < resnor)
                return eval_curvature(param(P, guess), 1);
    double c[2];
    for (int i = 0; i < 2; ++i) {
        c[i] = 0.0;
        for (int j = 0; j < 2; ++j) {
            double kp = kk[i][j] / (kk[i][j] * off[i] + 1.0);
            double dt = Tn % d[i][j];
            c[i] += kp * dt * dt;
        }
        c[i] /= sl * sl;
    }
    double g = N1 % N2;
    vector K = (c[1] * g - c[0]) * N1 + (c[0] * g - c[1]) * N2;
    if (tracing(35)) {
        obri_fprintf(debug_file_ptr, "\tsurface curvatures ");
        debug_real(c[0], debug_file_ptr);
        obri_fprintf(debug_file_ptr, " and ");
        debug_real(c[1], debug_file_ptr);
        trace_vec("\n\tcurvature (", K, ")\n");
    }
    return K;
}
