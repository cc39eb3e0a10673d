/*
 * Builds a sheet body over a grid of crossing wires, as a net spline surface or as a planar face.
 * The general route copies the wires, aligns U to V, takes a curve from each copy, finds the
 * crossings, trims the curves to them and fills a corner grid that the surface definition takes
 * over. The planar route also works on copies and answers 0 when a test fails. The grid is indexed
 * c[i][j], i for the U wire and j for the V wire; t runs on the V curve, s on the U curve.
 */
#include "lofter/net_wires.h"

#include <float.h>
#include <math.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/kerndata/geometry/entity_transform.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/savres/copy_body.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/complex_number.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/net_corner.h"
#include "kernel/zk_husk/skin/net_errmod.h"
#include "kernel/zk_husk/skin/net_spl_sur.h"
#include "lofter/avg_knots.h"
#include "lofter/compatible.h"
#include "lofter/face_plane.h"
#include "lofter/limited_curve.h"
#include "lofter/skin_debug.h"
#include "lofter/skin_simplify.h"
#include "lofter/wire_align.h"
#include "lofter/wire_curves.h"
#include "lofter/wire_utils.h"
#include "outside/buildkit/face_spline.h"
#include "outside/buildkit/reversal.h"

namespace {

constexpr int point_kind = 3;

int distance_crossings = 0;

bool net_tracing(unsigned level) { return net_module_header.level >= level && debug_file_ptr; }
bool net_printing(unsigned level) { return net_module_header.level >= level; }

bool is_point(curve const *c) { return c->type() == point_kind; }

// The inverse of the range's interpolate: on a range from 2 to 6 the parameter 3 gives 0.25. A
// range without length gives 0 instead of a division by zero.
double fraction(double p, interval const &r) {
    double const len = r.length();
    return len > 0.0 ? (p - r.start_pt()) / len : 0.0;
}

// The distance between the two curves at the fractions x (V) and y (U) of their ranges.
class net_distance_law : public law {
    curve const *v_, *u_;

protected:
    // Hidden so that the law is given up through remove(), as zk_net_curve_crossing does, and not
    // by a plain delete.
    ~net_distance_law() override = default;

public:
    net_distance_law(curve const *v, curve const *u) : v_(v), u_(u) {}
    int take_dim() override { return 2; }
    // The first input goes to the V curve and the second to the U curve, which is why the
    // minimum's real part comes back as t and its imaginary part as s.
    void evaluate(double *in, double *out) override {
        position const p = v_->eval_position(v_->param_range().interpolate(in[0]));
        position const q = u_->eval_position(u_->param_range().interpolate(in[1]));
        out[0] = (q - p).len();
    }
};

void print_corners(char const *what, corner **c, int num_v, int num_u) {
    if (!net_printing(DEBUG_DETAILS))
        return;
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j)
            obri_printf("%s corner s %d %d = %f\n", what, i, j, c[i][j].s_par());
    for (int j = 0; j < num_v; ++j)
        for (int i = 0; i < num_u; ++i)
            obri_printf("%s corner t %d %d = %f\n", what, i, j, c[i][j].t_par());
}

void delete_curves(std::vector<curve *> &cs) {
    for (curve *&c : cs) {
        delete c;
        c = nullptr;
    }
}

// Bodies are entities, so they go through del_entity and not delete; a nulled slot is skipped by a
// second call.
void delete_bodies(std::vector<BODY *> &bs) {
    for (BODY *&b : bs) {
        if (b)
            del_entity(b);
        b = nullptr;
    }
}

// The corner grid until a net surface takes it.
struct corner_owner {
    // rows has to match the grid, since the destructor passes both on. release() comes once the
    // surface definition has the grid, which would otherwise be freed here as well.
    corner **grid = nullptr;
    int rows = 0;
    ~corner_owner() { zk_delete_corner_data(grid, rows); }
    void release() { grid = nullptr; }
};

bool meet(position const &a, position const &b) { return (a - b).len() <= resabs; }

void ends(WIRE *w, position &s, position &e) { zk_find_start_and_end_of_wire(w, s, e); }

curve const &or_null(curve const *c) { return c ? *c : static_cast<curve const &>(NULL_REF); }

}  // namespace

// Only the first wire of each family is compared, ends a and b of V against c and d of U. The
// other U wires follow that decision, so they should already run the same way as the first. When
// none of the three pairs tested below meets, the wires stay as they are.
int zk_net_align_uv(int, WIRE **v_wires, int num_u, WIRE **u_wires) {
    if (closed_wire(v_wires[0]) || closed_wire(u_wires[0]))
        return 0;
    position a, b, c, d;
    ends(v_wires[0], a, b);
    ends(u_wires[0], c, d);
    if (meet(a, d)) {
        for (int i = 0; i < num_u; ++i)
            zk_reverse_wire(u_wires[i]);
    } else if (meet(b, c)) {
        // The first U wire starts at the far end of the V wire, so the direction is right and the
        // order wrong: with V rising from 0 to 2 and U wires at heights 2, 1, 0, the order becomes
        // 0, 1, 2.
        std::reverse(u_wires, u_wires + num_u);
    } else if (meet(b, d)) {
        for (int i = 0; i < num_u; ++i)
            zk_reverse_wire(u_wires[i]);
        std::reverse(u_wires, u_wires + num_u);
    }
    return 0;
}

int zk_net_align_uv(int num_v, BODY **v_wires, int num_u, BODY **u_wires) {
    std::vector<WIRE *> vw(num_v), uw(num_u);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (int j = 0; j < num_v; ++j)
            vw[j] = zk_wire_of_body(v_wires[j]);
        for (int i = 0; i < num_u; ++i)
            uw[i] = zk_wire_of_body(u_wires[i]);
        // The old order is kept because the wire form shuffles the pointers: where a wire stood
        // before tells which body moves with it. If the wire that was at 2 now stands first,
        // u_wires[0] takes bodies[2].
        std::vector<WIRE *> const before = uw;
        zk_net_align_uv(num_v, vw.data(), num_u, uw.data());
        std::vector<BODY *> const bodies(u_wires, u_wires + num_u);
        for (int i = 0; i < num_u; ++i)
            for (int k = 0; k < num_u; ++k)
                if (before[k] == uw[i])
                    u_wires[i] = bodies[k];
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return 0;
}

int zk_net_distance_crossings(int reset) {
    int const n = distance_crossings;
    if (reset)
        distance_crossings = 0;
    return n;
}

int zk_net_curve_crossing(curve *v_curve, curve *u_curve, double tol, position &point, double &t, double &s) {
    int found = 0;
    law *D = nullptr, *domain = nullptr;
    curve_curve_int *cci = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        interval const vr = v_curve->param_range(), ur = u_curve->param_range();
        if (!is_point(v_curve) && !is_point(u_curve)) {
            box region = v_curve->bound(vr);
            region |= u_curve->bound(ur);
            cci = int_cur_cur(*v_curve, *u_curve, region, resabs);
            // The first intersection listed is taken, even where the curves cross more than once.
            if (cci) {
                point = cci->point;
                t = fraction(cci->param1, vr);
                s = fraction(cci->param2, ur);
                found = 1;
            }
        }
        if (!found) {
            D = new net_distance_law(v_curve, u_curve);
            double best = DBL_MAX;
            complex_number start(0.0, 0.0);
            // A coarse look at 25 places, fractions 0, 0.25, 0.5, 0.75 and 1 on both curves, picks
            // the start of the search, which makes a poor local minimum less likely. On a tie the
            // earlier place stays.
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j) {
                    complex_number const at(j / 4.0, i / 4.0);
                    double const out = D->evaluateC(at);
                    if (out < best) {
                        best = out;
                        start = at;
                    }
                }
            domain = new constant_law(1.0);
            double value = 0.0, final_step = 0.0;
            int status = 0;
            complex_number const m = Nmin2D(D, domain, start, 0.1, 2.0, &value, &final_step, &status, nullptr);
            // A search that ended with another status, or a minimum above tol, leaves t and s as
            // the caller set them.
            if (status == 0 && value <= tol) {
                t = m.re;
                s = m.im;
                found = 1;
                ++distance_crossings;
            }
        }
    EXCEPTION_CATCH(true)
        zk_delete_cci(cci);
        if (D)
            D->remove();
        if (domain)
            domain->remove();
    EXCEPTION_END
    return found;
}

void zk_net_unwrap_params(double *x, int n, int closed) {
    int rises = 0, falls = 0;
    // The walk goes from the last value back to the first, so a steadily rising row still has one
    // fall. 0.1, 0.6, 0.3, 0.8 has two rises and two falls and raises the error; steps within
    // resnor count as neither.
    for (int j = 0; j < n; ++j) {
        double const a = x[j], b = x[(j + 1) % n];
        if (fabs(a - b) > resnor) {
            if (b > a)
                ++rises;
            else
                ++falls;
        }
    }
    if (rises > 1 && falls > 1)
        sys_error(CRVS_INT_CROSS);
    if (!closed)
        return;
    // Two values show no direction, as the walk there and back has one rise and one fall. Equal
    // ones are set a whole turn apart: 0.3 and 0.3 become 0.3 and 1.3.
    if (n == 2) {
        if (x[1] == x[0])
            x[1] += 1.0;
        return;
    }
    // One fall at most means a rising row. 0.6, 0.9, 0.2 falls only at the seam and becomes 0.6,
    // 0.9, 1.2; 0.4, 0.1, 0.8 has two falls and becomes 0.4, 0.1, -0.2. A value is compared with
    // its neighbour after that one has moved, so a shift carries on along the row.
    bool const rising = falls < 2;
    for (int j = 1; j < n; ++j) {
        if (rising && x[j] < x[j - 1])
            x[j] += 1.0;
        else if (!rising && x[j] > x[j - 1])
            x[j] -= 1.0;
    }
}

int zk_net_find_crossings(corner **c, int num_v, int num_u, curve **v_curves, curve **u_curves, double tol) {
    for (int i = 0; i < num_u; ++i)
        for (int j = 0; j < num_v; ++j) {
            position p;
            double t = 0.0, s = 0.0;
            if (!zk_net_curve_crossing(v_curves[j], u_curves[i], tol, p, t, s))
                sys_error(CRVS_DO_NOT_INT);
            c[i][j].set_t_par(t);
            c[i][j].set_s_par(s);
        }
    print_corners("get", c, num_v, num_u);
    std::vector<double> row(num_v > num_u ? num_v : num_u);
    for (int i = 0; i < num_u; ++i) {
        // Parameters on a point say nothing of order, so they stay as found.
        if (is_point(u_curves[i]))
            continue;
        for (int j = 0; j < num_v; ++j)
            row[j] = c[i][j].s_par();
        // The values may now lie outside 0 to 1. They are stored like that on purpose:
        // zk_cull_curves needs them to trim a closed curve across its seam.
        zk_net_unwrap_params(row.data(), num_v, u_curves[i]->closed());
        for (int j = 0; j < num_v; ++j)
            c[i][j].set_s_par(row[j]);
    }
    for (int j = 0; j < num_v; ++j) {
        if (is_point(v_curves[j]))
            continue;
        for (int i = 0; i < num_u; ++i)
            row[i] = c[i][j].t_par();
        zk_net_unwrap_params(row.data(), num_u, v_curves[j]->closed());
        for (int i = 0; i < num_u; ++i)
            c[i][j].set_t_par(row[i]);
    }
    print_corners("create", c, num_v, num_u);
    return 1;
}

void zk_cull_curves(corner **c, int num_v, int num_u, curve **v_curves, curve **u_curves) {
    if (net_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "Calling routine zk_cull_curves.\n");
    print_corners("cull", c, num_v, num_u);
    for (int i = 0; i < num_u; ++i) {
        curve *k = u_curves[i];
        if (is_point(k))
            continue;
        interval const r = k->param_range();
        double const a = r.start_pt(), len = r.length();
        double const first = c[i][0].s_par(), last = c[i][num_v - 1].s_par();
        k->unlimit();
        // On a range from 0 to 4, crossings at 0.25 and 0.75 cut the curve to 1 to 3. On a closed
        // curve a last value of 1.4 reaches 0.4 of the range beyond the seam, so the old limits
        // have to go first. A falling row is sorted, as an interval runs upwards.
        double const p0 = a + first * len, p1 = a + last * len;
        k->limit(interval(fmin(p0, p1), fmax(p0, p1)));
        // With first 0.25 and last 0.75, a crossing at 0.6 becomes 0.35 / 0.5 = 0.7. A falling row
        // keeps its direction and runs from 1 down to 0. If first and last coincide there is
        // nothing to divide by, and the values stay.
        if (fabs(first - last) > resabs) {
            double const lo = fmin(first, last), hi = fmax(first, last);
            for (int j = 0; j < num_v; ++j)
                c[i][j].set_s_par((c[i][j].s_par() - lo) / (hi - lo));
        }
    }
    for (int j = 0; j < num_v; ++j) {
        curve *k = v_curves[j];
        if (is_point(k))
            continue;
        interval const r = k->param_range();
        double const a = r.start_pt(), len = r.length();
        double const first = c[0][j].t_par(), last = c[num_u - 1][j].t_par();
        k->unlimit();
        double const p0 = a + first * len, p1 = a + last * len;
        k->limit(interval(fmin(p0, p1), fmax(p0, p1)));
        if (fabs(first - last) > resabs) {
            double const lo = fmin(first, last), hi = fmax(first, last);
            for (int i = 0; i < num_u; ++i)
                c[i][j].set_t_par((c[i][j].t_par() - lo) / (hi - lo));
        }
    }
    print_corners("cull", c, num_v, num_u);
}

int zk_net_wires(int num_v, BODY *const v_wires[], int num_u, BODY *const u_wires[], BODY *&body, int align,
                 double tol) {
    body = nullptr;
    if (net_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "Calling routine zk_net_wires.\n");
    if (net_tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "Input arguments are : \n");
        obri_fprintf(debug_file_ptr, "number of V wires : %d\n", num_v);
        obri_fprintf(debug_file_ptr, "V Wires are : \n");
        for (int j = 0; j < num_v; ++j) {
            obri_fprintf(debug_file_ptr, "\t");
            debug_pointer(v_wires[j], debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        obri_fprintf(debug_file_ptr, "number of U wires : %d\n", num_u);
        obri_fprintf(debug_file_ptr, "U Wires are : \n");
        for (int i = 0; i < num_u; ++i) {
            obri_fprintf(debug_file_ptr, "\t");
            debug_pointer(u_wires[i], debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    if (num_v < 2 || num_u < 2 || v_wires == nullptr || u_wires == nullptr)
        sys_error(BAD_UV_VALUE_NET);
    for (int j = 0; j < num_v; ++j) {
        if (zk_no_coedges_in_wire(v_wires[j]) > 1)
            sys_error(V_WIRE_MULTI_COEDGE);
        // The first and the last wire of a family may be a point, which closes the net to a tip on
        // that side; a point between them is refused.
        if (j > 0 && j < num_v - 1 && zk_degenerate_wire(v_wires[j]))
            sys_error(V_WIRE_DEGENERATE);
    }
    for (int i = 0; i < num_u; ++i) {
        if (zk_no_coedges_in_wire(u_wires[i]) > 1)
            sys_error(U_WIRE_MULTI_COEDGE);
        if (i > 0 && i < num_u - 1 && zk_degenerate_wire(u_wires[i]))
            sys_error(U_WIRE_DEGENERATE);
    }
    std::vector<BODY *> v_copies(num_v, nullptr), u_copies(num_u, nullptr);
    std::vector<double> v_knots(num_v, 0.0), u_knots(num_u, 0.0);
    std::vector<curve *> v_curves(num_v, nullptr), u_curves(num_u, nullptr);
    FACE *face = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_make_wires_compatible(num_v, v_wires, v_copies.data(), 0, 0, align);
        zk_make_wires_compatible(num_u, u_wires, u_copies.data(), 0, 0, align);
        // Has to come before the knots and the curves: it may reorder the U copies, and knots
        // taken earlier would then belong to other wires.
        if (align)
            zk_net_align_uv(num_v, v_copies.data(), num_u, u_copies.data());
        zk_compute_avg_knots(num_v, v_copies.data(), v_knots.data());
        zk_compute_avg_knots(num_u, u_copies.data(), u_knots.data());
        // The copy's transform is applied to the curve, so that curves from bodies placed
        // differently meet in one space.
        auto curve_of = [](BODY *copy) {
            WIRE *w = zk_wire_of_body(copy);
            curve *k = zk_limited_coedge_curve(w ? w->coedge() : nullptr);
            if (k && copy->transform())
                *k *= copy->transform()->transform();
            return k;
        };
        for (int i = 0; i < num_u; ++i) {
            u_curves[i] = curve_of(u_copies[i]);
            OBRIExceptionCheck("zk_net_wires");
        }
        for (int j = 0; j < num_v; ++j) {
            v_curves[j] = curve_of(v_copies[j]);
            OBRIExceptionCheck("zk_net_wires");
        }
        // The grid is filled in steps that build on one another: crossings, trimming by them,
        // corner data from the trimmed curves, then derivatives, then twists. An error on the way
        // frees it through corner_owner.
        corner_owner corners;
        corners.rows = num_u;
        corners.grid = zk_create_corner_data(num_v, num_u);
        zk_net_find_crossings(corners.grid, num_v, num_u, v_curves.data(), u_curves.data(), tol);
        zk_cull_curves(corners.grid, num_v, num_u, v_curves.data(), u_curves.data());
        zk_create_corner_data(corners.grid, num_v, num_u, v_curves.data(), u_curves.data());
        zk_calculate_surface_parameter_derivatives(corners.grid, num_v, num_u, v_knots.data(), u_knots.data());
        zk_calculate_twist_vectors(corners.grid, num_v, num_u, v_knots.data(), u_knots.data());
        auto *def = new net_spl_sur(num_v, num_u, v_curves.data(), u_curves.data(), v_knots.data(), u_knots.data(),
                                    corners.grid);
        // The definition has the grid now. The curves, in contrast, are still deleted in the
        // cleanup below.
        corners.release();
        std::unique_ptr<spline> surf(new spline(def));
        if (check_for_bad_surface_u_v(surf.get()))
            sys_error(BAD_UV_NET_DIR);
        face = make_face_spline(*surf, NULL_REF, NULL_REF, NULL_REF, NULL_REF);
        if (face)
            body = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
    EXCEPTION_CATCH(true)
        delete_curves(u_curves);
        delete_curves(v_curves);
        delete_bodies(u_copies);
        delete_bodies(v_copies);
        // The cleanup runs on success too, so the error number decides whether a finished body is
        // dropped.
        if (error_no != 0 && body) {
            del_entity(body);
            body = nullptr;
        }
    EXCEPTION_END
    return 1;
}

int zk_wires_form_loop(int n, WIRE **wires) {
    if (n < 1)
        return 0;
    position cs, ce;
    ends(wires[0], cs, ce);
    for (int k = 1; k < n; ++k) {
        position s, e;
        ends(wires[k], s, e);
        // Ends are compared in all four pairings, so the wires may run either way; what matters is
        // their order in the array.
        if (!(meet(s, cs) || meet(s, ce) || meet(e, cs) || meet(e, ce)))
            return 0;
        cs = s;
        ce = e;
    }
    position fs, fe;
    ends(wires[0], fs, fe);
    return meet(fs, cs) || meet(fs, ce) || meet(fe, cs) || meet(fe, ce);
}

void zk_orient_boundary_loop(WIRE *w0, WIRE *w1, WIRE *w2, WIRE *w3) {
    position s0, e0, s1, e1;
    ends(w0, s0, e0);
    ends(w1, s1, e1);
    // The first two wires can touch in four ways: end on end turns w1, start on start turns w0,
    // start on end turns both, and end on start is right already. The loop must have been checked
    // before, since wires that miss one another are taken for the last case.
    if (meet(e0, e1)) {
        zk_reverse_wire(w1);
    } else if (meet(s0, s1)) {
        zk_reverse_wire(w0);
    } else if (meet(s0, e1)) {
        zk_reverse_wire(w0);
        zk_reverse_wire(w1);
    }
    // w1 may just have been turned, so its ends are read again. w2 is made to end where w1 ends
    // and w3 to end where w2 starts, so opposite sides run the same way: with corners A, B, C, D,
    // w0 runs A to B, w1 B to C, w2 D to C and w3 A to D.
    position s2, e2;
    ends(w1, s1, e1);
    ends(w2, s2, e2);
    if (!meet(e1, e2))
        zk_reverse_wire(w2);
    position s3, e3;
    ends(w2, s2, e2);
    ends(w3, s3, e3);
    if (!meet(s2, e3))
        zk_reverse_wire(w3);
}

BODY *zk_make_planar_net_body(WIRE *first_v, WIRE *last_v, WIRE *first_u, WIRE *last_u, plane const &pl) {
    WIRE *four[4] = {first_v, last_v, first_u, last_u};
    curve **cs = nullptr;
    int n = 0;
    FACE *face = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        n = zk_create_curves_from_wires(4, four, &cs);
        // The curves go in as V, V, U, U but the point flags as U, U, V, V, the second pair first.
        // Any other number of curves leaves the face, and so the body, null.
        if (n == 4)
            face = zk_make_face_plane(pl, or_null(cs[0]), or_null(cs[1]), or_null(cs[2]), or_null(cs[3]),
                                      zk_degenerate_wire(first_u), zk_degenerate_wire(last_u),
                                      zk_degenerate_wire(first_v), zk_degenerate_wire(last_v));
    EXCEPTION_CATCH(true)
        for (int k = 0; k < n; ++k)
            delete cs[k];
        delete[] cs;
    EXCEPTION_END
    if (face == nullptr)
        return nullptr;
    return new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
}

int zk_net_simplify_planar(int num_v, BODY *const v_wires[], int num_u, BODY *const u_wires[], BODY *&body,
                           int align) {
    body = nullptr;
    int const n = num_v + num_u;
    if (num_v < 2 || num_u < 2)
        return 0;
    std::vector<BODY *> copies(n, nullptr);
    std::vector<WIRE *> work(n, nullptr);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        bool ok = true;
        for (int k = 0; k < n; ++k) {
            copies[k] = copy_body_from_body(k < num_v ? v_wires[k] : u_wires[k - num_v]);
            // The copies give up their transforms because the tests below compare positions of
            // wires from different bodies.
            change_body_trans(copies[k], nullptr, 0);
            work[k] = zk_wire_of_body(copies[k]);
            // A point's ends coincide, so it is let through before the closed test. A closed wire
            // rules the plane out, yet the loop runs on; the copies are deleted at the end.
            if (zk_degenerate_wire(work[k]) || !closed_wire(work[k]))
                zk_fixup_wire(work[k]);
            else
                ok = false;
        }
        WIRE **v = work.data(), **u = work.data() + num_v;
        // This may reorder the pointers in work; the cleanup goes by copies, which keeps its
        // order.
        if (ok && align) {
            zk_skin_align_open_wires(num_v, v);
            zk_skin_align_open_wires(num_u, u);
            zk_net_align_uv(num_v, v, num_u, u);
        }
        if (ok) {
            WIRE *loop[4] = {v[0], u[num_u - 1], v[num_v - 1], u[0]};
            ok = zk_wires_form_loop(4, loop) != 0;
        }
        position root;
        unit_vector normal;
        if (ok)
            ok = zk_wires_common_plane(n, work.data(), root, normal) != 0;
        if (ok) {
            plane const P(root, normal);
            for (int k = 1; k < n && ok; ++k)
                ok = zk_wire_in_plane(work[k], P) != 0;
            if (ok) {
                zk_orient_boundary_loop(v[0], u[num_u - 1], v[num_v - 1], u[0]);
                body = zk_make_planar_net_body(v[0], v[num_v - 1], u[0], u[num_u - 1], P);
            }
        }
    EXCEPTION_CATCH(true)
        // The face has curves of its own: the working copies go on every path.
        delete_bodies(copies);
    EXCEPTION_END
    return body != nullptr;
}
