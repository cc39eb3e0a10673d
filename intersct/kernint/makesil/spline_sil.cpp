/*
 * Computes the silhouette curves of a spline surface, by marching or by subdividing its parameter
 * range. For subdivision, dc_splsil works on its own copy of the spline, turns the silhouette
 * condition on a bispan into a polynomial, and finds where a parameter line meets the silhouette
 * from that polynomial's zeros. The polynomials are kept between calls, so lines crossing the same
 * bispan share them. splsil_curve_interp then places the fitted curve on the caller's spline, not
 * on the copy, which dies with the solver. make_spline_sil picks the route and completes the end
 * terms of the records.
 */
#include "intersct/kernint/makesil/spline_sil.h"

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/intcusf/int_poly_sur.h"
#include "intersct/kernint/makesil/make_sil.h"
#include "intersct/kernint/march/silh_march.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/surf_int_cur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/spline/bs3_surface_bispan_poly.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/poly_zero.h"
#include "outside/nurbkit/bs3_curve.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

option_header new_sil("new_sil", 1);

surf_surf_int *spline_adapter(surface const &s, view_spec const &v, box const &b, surface *&p) {
    return make_spline_sil(static_cast<spline const &>(s), v, b, p);
}

silhouette_calculator const spline_maker(10, spline_adapter);

bool tracing(unsigned level) { return makesil_module().level >= level && debug_file_ptr; }

curve_surf_rel rel_of(int code) {
    switch (code) {
    case POLY_NEGATIVE:
        return cur_surf_inside;
    case POLY_NEG_TAN:
        return cur_surf_in_tangent;
    case POLY_COINCIDENT:
        return cur_surf_coincident;
    case POLY_POS_TAN:
        return cur_surf_out_tangent;
    case POLY_POSITIVE:
        return cur_surf_outside;
    default:
        return cur_surf_unknown;
    }
}

void free_list(curve_surf_int *l) {
    while (l) {
        curve_surf_int *n = l->next;
        delete l;
        l = n;
    }
}

// True when the coefficient bound shows f keeps the sign of f(0) on [0, 1].
bool one_signed(polynomial const &f) {
    // On [0, 1] a power of x lies between 0 and 1, so f(0) plus the positive coefficients bounds f
    // from above, and f(0) plus the negative ones bounds it from below. For -3 + x + x^2 the sum
    // is -1, so there is no zero to look for. For -1 + 2x the sum reaches 1 and the test proves
    // nothing.
    double const f0 = f.eval(0.0);
    int const d = f.degree();
    if (f0 < -resabs) {
        double sum = f0;
        for (int k = 1; k <= d && sum < 0.0; ++k)
            if (f[k] > 0.0)
                sum += f[k];
        if (sum < -resabs) {
            if (tracing(35))
                obri_fprintf(debug_file_ptr, "\teverywhere negative\n");
            return true;
        }
    } else if (f0 > resabs) {
        double sum = f0;
        for (int k = 1; k <= d && sum > 0.0; ++k)
            if (f[k] < 0.0)
                sum += f[k];
        if (sum > resabs) {
            if (tracing(35))
                obri_fprintf(debug_file_ptr, "\teverywhere positive\n");
            return true;
        }
    }
    // Also reached when f(0) is within resabs of zero: false means undecided, not that a zero
    // exists, so the caller must still solve.
    return false;
}

// The first span whose end is beyond x (the last when none is).
int span_of(double x, int n, interval (*range)(int, bs3_surface), bs3_surface s) {
    // The comparison is strict, so a value on a knot belongs to the span after it: with spans [0,
    // 1] and [1, 2], x = 1 gives 1. x = 2 passes both and falls back to the last span, again 1.
    // With n = 0 the result is -1, so callers check for an empty surface first.
    for (int k = 0; k < n; ++k)
        if (range(k, s).end_pt() > x)
            return k;
    return n - 1;
}

}  // namespace

option_header &new_sil_option() { return new_sil; }

bool new_sil_on() {
    option_header const *o = find_option("new_sil");
    return o && o->on();
}

void make_spline_sil_anchor() {}

// ---- dc_splsil

dc_splsil::dc_splsil(spline const &spl, view_spec const &v)
    : dc_sursil(spl, v), work(nullptr), polys(nullptr), nbispans(0), nu(0), nv(0), given(&spl) {
    bs3_surface const bs = spl.sur();
    nu = bs ? bs3_surface_nspans_u(bs) : 0;
    nv = bs ? bs3_surface_nspans_v(bs) : 0;
    nbispans = nu * nv;
    // One element is allocated even when there are no bispans, so the destructor's delete[] needs
    // no special case.
    polys = new bipolynomial[nbispans > 0 ? nbispans : 1];
    work = new spline(bs3_surface_copy(bs));
    if (spl.reversed())
        work->negate();
    // The base class was built on the caller's spline; from here on the regions must evaluate the
    // working copy, the same surface the polynomials are made from.
    sf[0].surf = work;
}

dc_splsil::~dc_splsil() {
    delete[] polys;
    polys = nullptr;
    // The root's regions refer to the working surface: they go first.
    delete root;
    root = nullptr;
    delete work;
}

// The selector names the parameter held constant: a constant v gives a line running in u, and the
// reverse. The old curve is deleted first, so the line can be reused, and its pointer stays null
// for any other selector.
void dc_splsil::make_param(dc_param_line &line) {
    delete line.line;
    line.line = nullptr;
    if (line.select == dc_surf1_v || line.select == dc_surf2_v)
        line.line = work->u_param_line(line.value);
    else if (line.select == dc_surf1_u || line.select == dc_surf2_u)
        line.line = work->v_param_line(line.value);
}

// Bispans are stored row by row in u: with nv = 3, bispan (2, 1) is element 7. A zero polynomial
// doubles as the mark for "not made yet", so a bispan whose silhouette function is identically
// zero is worked out again at each call, with the same result.
bipolynomial const &dc_splsil::bispan_poly(int i, int j) {
    bipolynomial &p = polys[nv * i + j];
    if (p == 0.0) {
        if (tracing(30))
            obri_fprintf(debug_file_ptr, "constructed\n");
        // X is the bispan as a rational polynomial vector. Only the numerators of its derivatives
        // are used below: a common scalar factor changes the size of the normal, not its
        // direction.
        rat_bipoly_vec const X = bs3_surface_bispan_poly(i, j, work->sur());
        bipoly_vec const Nu = X.u_deriv().numerator(), Nv = X.v_deriv().numerator();
        // numerator(D + w (E - X)) = (D + w E) W - w N.
        vector const DE = view.direction + view.weight * (view.pos - position(0, 0, 0));
        bipoly_vec const look = bipoly_vec(DE) * X.denominator() - X.numerator() * bipolynomial(view.weight);
        // The product of the two derivatives is along the surface normal and look is along the
        // line of sight, so p vanishes where the two are square to each other, which is the
        // silhouette condition. With view.weight 0 the sight vector is the fixed direction at each
        // point.
        p = look % (Nu * Nv);
    } else if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "already exists\n");
    }
    return p;
}

// Finds where a parameter line meets the silhouette. The line lies in one span of the constant
// parameter, so each bispan along it reduces to a polynomial in one variable; its zeros are mapped
// back to the surface, checked against the real normal and collected as records owned by the
// caller. The result is null when nothing is found or the selector is not one of the first
// surface's.
curve_surf_int *dc_splsil::int_param(dc_param_line const &line, dc_region const &) {
    FILE *fp = debug_file_ptr;
    if (tracing(30))
        obri_fprintf(fp, "dc_splsil::int_param()\n");
    bool const in_v = line.select == dc_surf1_u;  // constant u, the line runs in v
    if (!in_v && line.select != dc_surf1_v)
        return nullptr;
    bs3_surface const bs = work->sur();
    curve const *lc = line.line;
    if (!bs || !lc || nbispans <= 0)
        return nullptr;
    double const at = line.value;
    interval const range = line.range;
    int const fixed = in_v ? span_of(at, nu, bs3_surface_span_range_u, bs)
                           : span_of(at, nv, bs3_surface_span_range_v, bs);
    interval const fixed_span = in_v ? bs3_surface_span_range_u(fixed, bs) : bs3_surface_span_range_v(fixed, bs);
    if (tracing(30)) {
        obri_fprintf(fp, "Parameter ");
        debug_real(at, fp);
        obri_fprintf(fp, in_v ? " in u span %d\n" : " in v span %d\n", fixed);
        obri_fprintf(fp, in_v ? "V range (" : "U range (");
        range.debug(fp);
        obri_fprintf(fp, ")\n");
    }
    double const len = fixed_span.length();
    // Bispan polynomials take parameters from 0 to 1 within their span: at = 2.5 in a span [2, 4]
    // becomes 0.25. A span of no length uses 0 to avoid dividing by zero.
    double const s_fixed = len > 0.0 ? (at - fixed_span.start_pt()) / len : 0.0;
    // The span polynomials along the line, in span order.
    struct span_poly {
        int span;
        polynomial f;
    };
    std::vector<span_poly> spans;
    int const n_along = in_v ? nv : nu;
    for (int m = 0; m < n_along; ++m) {
        interval const sr = in_v ? bs3_surface_span_range_v(m, bs) : bs3_surface_span_range_u(m, bs);
        // A span that ends exactly where the range starts is passed over; the next span covers
        // that point.
        if (range.bounded_below() && !(sr.end_pt() > range.start_pt()))
            continue;
        int const i = in_v ? fixed : m, j = in_v ? m : fixed;
        if (tracing(30))
            obri_fprintf(fp, "Bipoly for %d, %d ", i, j);
        bipolynomial const &b = bispan_poly(i, j);
        // Fixing one variable leaves a polynomial in the other, the one that runs along the line.
        spans.push_back({m, in_v ? b.u_eval(s_fixed) : b.v_eval(s_fixed)});
        if (range.bounded_above() && sr.end_pt() >= range.end_pt())
            break;
    }
    curve_surf_int *result = nullptr;
    // Frees both lists if anything below raises. The member a refers to result itself, so it
    // follows each reassignment, and keep is set only once the list is ready to be returned.
    struct owner {
        curve_surf_int *&a;
        curve_surf_int *b = nullptr;
        bool keep = false;
        ~owner() {
            free_list(b);
            if (!keep)
                free_list(a);
        }
    } held{result};
    for (span_poly const &sp : spans) {
        polynomial const &f = sp.f;
        // Where the function vanishes along the whole span there are no separate crossings to
        // report, so the span adds no records.
        if (f == 0.0)
            continue;
        if (tracing(35)) {
            obri_fprintf(fp, "\tsolve ");
            f.print(fp);
        }
        if (f.degree() < 1)
            continue;
        if (one_signed(f))
            continue;
        poly_zero *z = nullptr;
        int const nz = f.zeros(0.0, 1.0, resabs, z);
        std::unique_ptr<poly_zero[]> zeros(z);
        if (tracing(35)) {
            obri_fprintf(fp, "\t %d zeros", nz);
            obri_fprintf(fp, " at:\n");
            for (int k = 0; k < nz; ++k) {
                obri_fprintf(fp, "\t");
                debug_real(zeros[k].param, fp);
                obri_fprintf(fp, ", value ");
                debug_real(f.eval(zeros[k].param), fp);
                obri_fprintf(fp, "\n");
            }
            obri_fprintf(fp, "\n");
        }
        interval const sr = in_v ? bs3_surface_span_range_v(sp.span, bs) : bs3_surface_span_range_u(sp.span, bs);
        double const t0 = sr.start_pt(), t1 = sr.end_pt();
        // Records are put at the front of the list, so going backwards leaves them in the order of
        // the zeros array.
        for (int k = nz - 1; k >= 0; --k) {
            // The inverse of the scaling used for s_fixed: a zero at 0.25 in a span [2, 4] lies at
            // t = 2.5. The line made by make_param has the surface's own parameters, so t serves
            // for both curve and surface.
            double const t = t0 + (t1 - t0) * zeros[k].param;
            if ((range.bounded_below() && t < range.start_pt() - resabs) ||
                (range.bounded_above() && t > range.end_pt() + resabs))
                continue;
            position const P = lc->eval_position(t);
            par_pos const uv = in_v ? par_pos(at, t) : par_pos(t, at);
            unit_vector const N = work->eval_normal(uv);
            unit_vector const v = normalise(view.direction + view.weight * (view.pos - P));
            if (tracing(30)) {
                obri_fprintf(fp, "zero at ");
                debug_real(zeros[k].param, fp);
                obri_fprintf(fp, ":\n\tposition ");
                P.debug(fp);
                obri_fprintf(fp, "\n\tnormal ");
                N.debug(fp);
                obri_fprintf(fp, "\n\tview direction ");
                v.debug(fp);
                obri_fprintf(fp, "\n");
            }
            // The polynomial also vanishes where the derivatives are parallel or zero, which need
            // not be a silhouette point. Testing the unit sight vector against the unit normal
            // removes such zeros.
            if (fabs(v % N) > resabs) {
                if (tracing(30))
                    obri_fprintf(fp, "\tnot a silhouette point\n");
                continue;
            }
            held.b = new curve_surf_int(held.b, P, t, rel_of(zeros[k].before), rel_of(zeros[k].after));
            held.b->high_rel = rel_of(zeros[k].after);
            held.b->uv = uv;
        }
        if (held.b) {
            curve_surf_int *add = held.b;
            // Cleared before the join because the records now belong to the joined list; otherwise
            // held would delete them a second time.
            held.b = nullptr;
            result = join_lists(result, add);
        }
    }
    // On a closed line the first and last records may describe the same place across the seam.
    if (result && lc->periodic())
        result = join_ends(result);
    held.keep = true;
    return result;
}

// Despite the name, this looks for no turning points: it cuts a region that covers too many spans,
// so that later steps work on fewer bispans. Cuts fall on knots, and null means the region is
// small enough, unbounded or without a surface.
dc_neighbour *dc_splsil::find_turning_points(dc_region *region) {
    FILE *fp = debug_file_ptr;
    if (tracing(30))
        obri_fprintf(fp, "dc_splsil::find_turning_points\n");
    bs3_surface const bs = work->sur();
    if (!bs || nbispans <= 0)
        return nullptr;
    par_box const &pb = region->sf[0].box;
    interval const ur = pb.u_range(), vr = pb.v_range();
    if (!ur.finite() || !vr.finite())
        return nullptr;
    // The split value in one direction, or hi when the region is not split there.
    auto split_at = [&](double lo, double hi, int n, interval (*span)(int, bs3_surface), int share,
                        bool &split) {
        split = false;
        // q is the span holding lo and r the first one reaching hi. With n = 8 and share = 4, a
        // region from span 0 to span 2 gives 4 * 2 >= 8 and is cut at the end of span 1; one
        // reaching only span 1 gives 4 < 8 and is left whole. The span chosen comes before r, so
        // the cut is below hi.
        int const q = span_of(lo, n, span, bs);
        if (span(q, bs).end_pt() >= hi)
            return hi;
        int r = q + 1;
        while (r < n - 1 && span(r, bs).end_pt() < hi)
            ++r;
        if (share * (r - q) < n)
            return hi;
        split = true;
        return span(q + (r - q) / 2, bs).end_pt();
    };
    bool su = false, sv = false;
    double const u = split_at(ur.start_pt(), ur.end_pt(), nu, bs3_surface_span_range_u, 4, su);
    double const v = split_at(vr.start_pt(), vr.end_pt(), nv, bs3_surface_span_range_v, 8, sv);
    if (!su && !sv)
        return nullptr;
    // With a cut in one direction only, the other coordinate is still the region's high limit, so
    // the point lies on the region's edge; with both cuts it is an inner point and gets the other
    // type.
    dc_point_type const type = su && sv ? dc_split1_bw : dc_split1;
    par_pos const uv(u, v);
    position const P = work->eval_position(uv);
    if (tracing(30)) {
        obri_fprintf(fp, "\tmulti_bispan region:\n\t\tsplit at ");
        uv.debug(fp);
        obri_fprintf(fp, "\n");
    }
    dc_point *p = region->make_point(P, uv, uv, type);
    if (p && p->branches)
        region->add_branch(p->branches);
    return region->neighbours;
}

curve_interp *dc_splsil::make_curve_interp(int n, position const *pts, vector const *dirs, par_pos const *uv,
                                           par_pos const *) {
    // The count can be negative, and its sign is passed on unchanged to the interpolator; only its
    // size tells how many points there are to set the tolerance from.
    double const tol = bs3_curve_set_fitol(n < 0 ? -n : n, pts);
    return new splsil_curve_interp(*given, *work, view, n, pts, dirs, tol, uv);
}

// ---- splsil_curve_interp

splsil_curve_interp::splsil_curve_interp(spline const &g, surface const &w, view_spec const &v, int n,
                                         position const *pts, vector const *dirs, double fitol, par_pos const *uv)
    : sil_curve_interp(w, v, n, pts, dirs, fitol, uv), given(&g) {}

splsil_curve_interp::~splsil_curve_interp() {}

int_cur *splsil_curve_interp::make_int_cur() {
    bs3_curve c = obj_bs(0);
    if (!c)
        return nullptr;
    // The curve was fitted to the working surface within its own tolerance, and the given spline
    // has one as well, so the errors add: 1e-4 and 2e-4 make 3e-4.
    return new surf_int_cur(c, given->fitol() + fitol(), *given, par_bs(0), 1);
}

// ---- the maker

surf_surf_int *make_spline_sil(spline const &spl, view_spec const &view, box const &region, surface *&plane) {
    // The caller may pass a null reference to say it wants no plane, so the argument is tested
    // before it is written.
    if (!is_null_ref(plane))
        plane = nullptr;
    surf_surf_int *result = nullptr;
    if (new_sil_on()) {
        bs3_surface const bs = spl.sur();
        result = d3_sf_silh(spl, view, region, bs ? bs3_surface_fitol(bs) : 0.0, nullptr, 5, 0, NULL_REF);
    } else {
        if (!spl.sur())
            return nullptr;
        dc_splsil setup(spl, view);
        // The pointer isn't kept here: the region is given setup, whose destructor deletes the
        // root.
        new dc_region(&setup);
        setup.no_errors = 1;
        result = setup.solve(region);
    }
    // Both routes end here. Existing terms are left alone, closed curves need none, and an
    // unbounded end gets none. Each new term is given a use with add on behalf of the record that
    // points to it.
    for (surf_surf_int *r = result; r; r = r->next) {
        curve const *c = r->int_curve;
        if (!c || c->type() != 11 || c->periodic())
            continue;
        interval const R = c->param_range(NULL_REF);
        if (!r->start_term && R.bounded_below()) {
            r->start_param = R.start_pt();
            r->start_term = new surf_surf_term(c->eval_position(R.start_pt()));
            r->start_term->add();
        }
        if (!r->end_term && R.bounded_above()) {
            r->end_param = R.end_pt();
            r->end_term = new surf_surf_term(c->eval_position(R.end_pt()));
            r->end_term->add();
        }
    }
    return result;
}
