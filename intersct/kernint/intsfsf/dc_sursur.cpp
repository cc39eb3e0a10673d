/*
 * Answers the geometric questions of a subdivision over the two surfaces held in sf. A parameter
 * line of one surface is cut with the other, and a position is classed by its two normals:
 * crossing normals give one curve through it, while parallel ones need the curvatures to tell two
 * crossing branches from an isolated touch. Points carry their directions as links; a chain of
 * points is fitted to a curve, and a lone point becomes a record without one. A null result means
 * that nothing usable was found.
 */
#include "intersct/kernint/intsfsf/dc_sursur.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/int_int_interp.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

bool at_level(unsigned level) { return intsfsf_module().level >= level; }

void trace(unsigned level, char const *text) {
    if (at_level(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

void trace_vec(vector const &v) { v.debug(debug_file_ptr); }

char const *type_word(dc_point_type type) {
    switch (type) {
    case dc_normal: return "normal\n";
    case dc_term: return "terminator\n";
    case dc_isol: return "isolated\n";
    case dc_split1:
    case dc_split1_bw: return "split 1\n";
    case dc_split2:
    case dc_split2_bw: return "split 2\n";
    default: return "none\n";
    }
}

// A link with no direction: an isolated or a split point.
void add_bare_link(dc_point *p) { p->add(new dc_neighbour(NULL_REF, NULL_REF, NULL_REF)); }

}  // namespace

curve_surf_int *dc_sursur::int_param(dc_param_line const &line, dc_region const &region) {
    trace(30, "dc_sursur::int_param, using surface ");
    // Values 0 and 1 of select belong to surface 0, 2 and 3 to surface 1, and the line is cut with
    // the opposite surface: select 3 gives k = 1 and j = 0.
    int const k = line.select / 2, j = 1 - k;
    surface const *other = region.sf[j].surf;
    if (other) {
        if (at_level(30)) {
            debug_pointer(other, debug_file_ptr);
            obri_fprintf(debug_file_ptr, " from dc_region\n");
        }
    } else {
        other = sf[j].surf;
        trace(30, "from dc_sursur\n");
    }
    if (!line.line || !other)
        return nullptr;
    double const t0 = line.range.start_pt(), t1 = line.range.end_pt();
    // Both ends of the range bound the curve, so crossings beyond this piece of the line are not
    // asked for.
    position const P0 = line.line->eval_position(t0), P1 = line.line->eval_position(t1);
    curve_bounds bounds(&P0, t0, &P1, t1);
    return int_cur_sur(*line.line, *other, bounds, NULL_REF);
}

dc_point *dc_sursur::make_point(position const &P, par_pos const &uv0, par_pos const &uv1, dc_point_type type) {
    if (at_level(35))
        obri_fprintf(debug_file_ptr, "dc_splsur::make_point: type %s", type_word(type));
    if (type == dc_none)
        return nullptr;
    surface const &S0 = *sf[0].surf, &S1 = *sf[1].surf;
    bool known[2] = {!is_null_ref(uv0), !is_null_ref(uv1)};
    par_pos uv[2] = {known[0] ? uv0 : par_pos(0, 0), known[1] ? uv1 : par_pos(0, 0)};
    // A split point concerns one surface, so missing parameters on the other are not worked out
    // for it. They go on as NULL_REF, and the (0, 0) placeholder is never read.
    if (!known[0] && used(0) && type != dc_split2 && type != dc_split2_bw) {
        uv[0] = S0.param(P);
        known[0] = true;
    }
    if (!known[1] && used(1) && type != dc_split1 && type != dc_split1_bw) {
        uv[1] = S1.param(P);
        known[1] = true;
    }
    // Owned here until released, so that a later return of null or a raising evaluation frees the
    // point.
    std::unique_ptr<dc_point> p(new dc_point(P, known[0] ? uv[0] : NULL_REF, known[1] ? uv[1] : NULL_REF, type));
    p->type = type;
    auto normals = [&] {
        p->normal[0] = S0.point_normal(P, known[0] ? uv[0] : NULL_REF);
        p->normal[1] = S1.point_normal(P, known[1] ? uv[1] : NULL_REF);
    };
    auto pdir = [&](int i, unit_vector const &d) { return known[i] ? (i ? S1 : S0).param_dir(d, uv[i]) : par_dir(); };
    switch (type) {
    case dc_normal: {
        normals();
        vector const t = p->normal[0] * p->normal[1];
        // The cross product of two unit normals is as long as the sine of their angle, so this
        // asks for a real crossing. One curve then passes through, with one link entering and one
        // leaving, both along d.
        if (t.len() >= resnor) {
            unit_vector const d = normalise(t);
            par_dir const a0 = pdir(0, d), a1 = pdir(1, d);
            dc_neighbour *in = new dc_neighbour(d, a0, a1);
            in->sense = dc_entering;
            p->add(in);
            dc_neighbour *out = new dc_neighbour(d, a0, a1);
            out->sense = dc_leaving;
            p->add(out, in);
            return p.release();
        }
        // Asked for as normal but tangent after all: the point goes on to the tangency analysis
        // below as a terminator.
        p->type = dc_term;
        trace(35, "\tactually tangent or singular\n");
        break;
    }
    case dc_term:
        normals();
        if ((p->normal[0] * p->normal[1]).len() >= resnor)
            return nullptr;
        break;
    case dc_isol:
        normals();
        add_bare_link(p.get());
        return p.release();
    case dc_split1:
    case dc_split1_bw:
        if (!used(0))
            return nullptr;
        p->normal[0] = S0.point_normal(P, known[0] ? uv[0] : NULL_REF);
        p->normal[1] = x_axis;
        add_bare_link(p.get());
        return p.release();
    case dc_split2:
    case dc_split2_bw:
        if (!used(1))
            return nullptr;
        p->normal[0] = x_axis;
        p->normal[1] = S1.point_normal(P, known[1] ? uv[1] : NULL_REF);
        add_bare_link(p.get());
        return p.release();
    default:
        return nullptr;
    }

    // Tangency: the normals are parallel.
    unit_vector const &N0 = p->normal[0], &N1 = p->normal[1];
    if (N0.len() == 0.0 || N1.len() == 0.0) {
        trace(35, "\tsurface singular\n");
        return nullptr;
    }
    unit_vector d1, d2, e1, e2;
    double k1, k2, m1, m2;
    S0.point_prin_curv(P, d1, k1, d2, k2, known[0] ? uv[0] : NULL_REF);
    S1.point_prin_curv(P, e1, m1, e2, m2, known[1] ? uv[1] : NULL_REF);
    if (at_level(35)) {
        FILE *fp = debug_file_ptr;
        obri_fprintf(fp, "\ttangency\n\t at (");
        P.debug(fp);
        obri_fprintf(fp, ")\n\tnormals:\n\t\tsurf1 (");
        trace_vec(N0);
        obri_fprintf(fp, ")\n\t\tsurf2 (");
        trace_vec(N1);
        obri_fprintf(fp, ")\n\tcurvatures:\n");
        double const ks[2][2] = {{k1, k2}, {m1, m2}};
        unit_vector const *ds[2][2] = {{&d1, &d2}, {&e1, &e2}};
        for (int i = 0; i < 2; ++i) {
            obri_fprintf(fp, i == 0 ? "\t\tsurf1 " : "\t\tsurf2 ");
            debug_real(ks[i][0], fp);
            obri_fprintf(fp, " along (");
            trace_vec(*ds[i][0]);
            obri_fprintf(fp, ")\n\t\t      ");
            debug_real(ks[i][1], fp);
            obri_fprintf(fp, " along (");
            trace_vec(*ds[i][1]);
            obri_fprintf(fp, ")\n");
        }
    }
    bool const same = (N0 % N1) > 0.0;
    // Opposed normals give curvatures of opposite sign, so the second pair is turned to N0's side
    // before the two surfaces are compared.
    if (!same) {
        m1 = -m1;
        m2 = -m2;
    }
    if (((d1 * d2) % N0) < 0.0)
        d2 = -d2;
    if (((e1 * e2) % N0) < 0.0)
        e2 = -e2;
    double const co = e1 % d1, si = e1 % d2;
    // Along y*d1 + x*d2 the normal curvatures differ by A*y*y - 2*W*x*y + B*x*x, and branches
    // leave where this is zero. A saddle with k1 = 1 and k2 = -1 on a plane has A = 1, B = -1, W =
    // 0 and D = 1, hence two branches. A unit sphere on a plane has A equal to B and D = -1, hence
    // an isolated point.
    double const A = k1 - m1 * co * co - m2 * si * si;
    double const W = (m1 - m2) * co * si;
    double const B = k2 - m1 * si * si - m2 * co * co;
    double const D = W * W - A * B;
    if (fabs(D) < resnor || D < 0.0) {
        p->type = dc_isol;
        add_bare_link(p.get());
        return p.release();
    }
    double const S = sqrt(D);
    double x[2], y[2];
    // With no square terms left the difference is -2*W*x*y, which vanishes along d2 and along d1.
    if (fabs(A) < resnor && fabs(B) < resnor) {
        x[0] = 1, y[0] = 0, x[1] = 0, y[1] = 1;
    } else {
        for (int b = 0; b < 2; ++b) {
            double const num = b == 0 ? W + S : W - S;
            // The larger of A and B is the divisor, which avoids dividing by one near zero. For
            // the saddle above the quotients are -1 and 1, the two diagonals between d1 and d2.
            if (fabs(A) <= fabs(B)) {
                double const q = num / B, L = sqrt(q * q + 1.0);
                x[b] = q / L, y[b] = 1.0 / L;
            } else {
                double const q = num / A, L = sqrt(q * q + 1.0);
                x[b] = 1.0 / L, y[b] = q / L;
            }
        }
    }
    // Every direction first: the evaluations may raise, the links are only added after them.
    unit_vector g[2];
    par_dir g0[2], g1[2];
    int sense[2];
    for (int b = 0; b < 2; ++b) {
        g[b] = normalise(x[b] * d2 + y[b] * d1);
        g0[b] = pdir(0, g[b]);
        g1[b] = pdir(1, g[b]);
    }
    // M and N measure how the two surfaces twist along the first branch. Comparing them tells
    // whether that branch leaves or enters, and the second takes the opposite sense. The two links
    // of a branch, one each way, share its sense.
    double const M = (k2 - k1) * x[0] * y[0];
    double const u = x[0] * co - y[0] * si, v = y[0] * co + x[0] * si;
    double const N = (m2 - m1) * u * v;
    sense[0] = (M > N) == same ? dc_leaving : dc_entering;
    sense[1] = sense[0] == dc_leaving ? dc_entering : dc_leaving;
    for (int b = 0; b < 2; ++b) {
        dc_neighbour *fw = new dc_neighbour(g[b], g0[b], g1[b]);
        fw->sense = sense[b];
        p->add(fw);
        dc_neighbour *bw = new dc_neighbour(-g[b], -g0[b], -g1[b]);
        bw->sense = sense[b];
        p->add(bw, fw);
    }
    return p.release();
}

curve_interp *dc_sursur::make_curve_interp(int n, position const *pts, vector const *dirs, par_pos const *uv0s,
                                           par_pos const *uv1s) {
    // n may be negative: its size counts the points, while its sign is passed on unchanged.
    double const tol = bs3_curve_set_fitol(abs(n), pts);
    return new int_int_interp(*sf[0].surf, *sf[1].surf, n, pts, dirs, tol, uv0s, uv1s);
}

surf_surf_int *dc_sursur::isol_point(dc_neighbour *link, box const &region) {
    dc_point const *pt = link ? link->point : nullptr;
    if (!pt)
        return nullptr;
    position const &P = pt->pos;
    if (!(P << region))
        return nullptr;
    // A term already on the point is used again. It stands at both ends, as the record has no
    // curve.
    surf_surf_term *term = pt->term ? pt->term : new surf_surf_term(P);
    surf_surf_int *rec = new surf_surf_int(nullptr, nullptr, term, term);
    rec->start_param = 0.0;
    rec->end_param = 1.0;
    unit_vector const N0 = sf[0].surf->point_normal(P, pt->uv[0]);
    unit_vector const N1 = sf[1].surf->point_normal(P, pt->uv[1]);
    auto codes = [&](int32_t c0, int32_t c1) {
        rec->left_containment[0] = rec->right_containment[0] = c0;
        rec->left_containment[1] = rec->right_containment[1] = c1;
    };
    // Sides can be told only where both normals exist and are parallel; otherwise the codes stay
    // unknown.
    if (N0.len() == 0.0 || N1.len() == 0.0 || (N0 * N1).len() > resnor) {
        codes(surf_unknown, surf_unknown);
        rec->int_kind = int_normal;
        return rec;
    }
    vector ux = N0 * x_axis;
    // The cross product with x_axis shrinks to nothing as N0 nears that axis. Below 0.5, that is
    // within 30 degrees of it, y_axis is used instead.
    unit_vector const u = ux.len() < 0.5 ? normalise(N0 * y_axis) : normalise(ux);
    double const c0 = sf[0].surf->point_cross(P, u, pt->uv[0]);
    double const c1 = sf[1].surf->point_cross(P, u, pt->uv[1]);
    if ((N0 % N1) > 0.0) {
        rec->int_kind = int_tangent;
        // Equal curvatures mark both surfaces as inside; otherwise one is inside and the other
        // outside.
        codes(c0 >= c1 ? surf_inside : surf_outside, c1 >= c0 ? surf_inside : surf_outside);
    } else {
        rec->int_kind = int_antitangent;
        int32_t const c = c0 > -c1 ? surf_outside : surf_inside;
        codes(c, c);
    }
    return rec;
}
