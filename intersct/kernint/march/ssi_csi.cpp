// A boundary curve against the opposite surface through the general curve-surface intersector,
// for curves and surfaces that no closed form meets: each root becomes a tracer point and each
// coincident region a coincident stretch, unless the region only runs into the opposite
// surface's inside or along one of its boundaries.
#include <math.h>

#include "intersct/kernint/cusf/csi.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/boundary.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/curve_predicates.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// Crossings at less than this angle to the surface are fuzzy candidates of the curve intersector.
double const grazing_angle = 2.0;

// A parameter of a periodic curve brought into the bounded range by whole periods.
double into_range(double t, double P, interval const &r) {
    if (!(P > 0))
        return t;
    while (t < r.start_pt() - resnor)
        t += P;
    if (t < r.start_pt())
        t = r.start_pt();
    while (t > r.end_pt() + resnor)
        t -= P;
    if (t > r.end_pt())
        t = r.end_pt();
    return t;
}

bool one_of(int i, int i1, int i2) { return i != -1 && (i == i1 || i == i2); }

// Where a foot lies on B, with the boundaries it lies on; classified once.
struct foot_place {
    SVEC &s;
    BOUNDED_SURFACE &B;
    bool known = false;
    BSF_enclosure where = BSF_OUTSIDE;
    int i = -1, j = -1;
    foot_place(SVEC &sv, BOUNDED_SURFACE &b) : s(sv), B(b) {}
    BSF_enclosure get() {
        if (!known) {
            where = B.on_boundary(s, i, j, resabs);
            known = true;
        }
        return where;
    }
};

// A coincident region of the curve intersector from s (at ts) to e (at te) stands as a stretch
// of the intersection: 0 when it ends inside the opposite surface B or runs along one of its
// boundaries.
int csi_stretch_accepted(BOUNDED_CURVE &bc, CS_FVAL &s, double ts, CS_FVAL &e, double te, BOUNDED_SURFACE &B) {
    interval const range = bc.range();
    bool at_start, at_end;
    if (bc.periodic() && te - ts > range.length() - resnor) {
        at_start = at_end = true;
    } else {
        at_start = ts <= range.start_pt() + resnor;
        at_end = te >= range.end_pt() - resnor;
    }
    foot_place ps(s.svec(), B), pe(e.svec(), B);
    if (!at_start && ps.get() == BSF_INSIDE)
        return 0;
    if (!at_end && pe.get() == BSF_INSIDE)
        return 0;
    // The middle of the region inside B: the stretch crosses B's face.
    {
        CVEC cm(&bc, 0.5 * (ts + te), 0);
        par_pos const a = s.svec().uv(), b = e.svec().uv();
        SVEC m(&B, par_pos(0.5 * (a.u + b.u), 0.5 * (a.v + b.v)), 99, 99);
        int i = -1, j = -1;
        if (m.relax(cm.P(), 0) && B.on_boundary(m, i, j, resabs) == BSF_INSIDE)
            return 1;
    }
    if (!at_start && ps.get() == BSF_ON_BOUNDARY && ps.i != -1 && ps.j == -1) {
        pe.get();
        if (one_of(ps.i, pe.i, pe.j))
            return 0;
    }
    if (!at_end && pe.get() == BSF_ON_BOUNDARY && pe.i != -1 && pe.j == -1) {
        ps.get();
        if (one_of(pe.i, ps.i, ps.j))
            return 0;
    }
    return 1;
}

}  // namespace

int SSI::use_csi_from_ssi(BOUNDED_CURVE &bcu, BOUNDED_SURFACE &bsf) {
    if (bcu.cu() && CUR_is_intcurve(*bcu.cu()))
        return 1;
    if (bsf.sf() && SUR_is_spline(*bsf.sf()))
        return 1;
    return bsf.regular() ? 0 : 1;
}

int SSI::process_csi_boundary(GEOMETRIC_BOUNDARY &bdry, int report) {
    bool const own_is_base = bdry.bsf() == base_bsf();
    BOUNDED_SURFACE *opp_bsf = own_is_base ? other_bsf() : base_bsf();
    BOUNDED_CURVE *bc = bdry.bcu();
    curve const *cu = bdry.cu();
    interval const range = bc->range();
    bool const periodic = cu->periodic() != 0;
    double const P = periodic ? cu->param_period() : 0.0;

    CSI csi(bc, opp_bsf, resabs, grazing_angle);
    csi.intersect();
    int result = -1;
    for (CSI_ROOT *root = csi.first_csi_root(); root; root = root->next_root()) {
        CS_FVAL &sv = *root->value();
        CS_FVAL *ev = root->coi_end();
        double t0 = root->t();
        if (periodic)
            t0 = into_range(t0, P, range);
        double t1 = null;
        if (ev) {
            t1 = ev->t();
            if (periodic) {
                t1 = into_range(t1, P, range);
                if (t1 < t0) {
                    if (cu->param_range().mid_pt() >= t0)
                        t1 += P;
                    else
                        t0 -= P;
                }
            }
            if (csi_stretch_accepted(*bc, sv, t0, *ev, t1, *opp_bsf)) {
                CVEC c0(root->cvec()), c1(ev->cvec());
                if (c0.t() != t0)
                    c0.overwrite(t0, 0);
                if (c1.t() != t1)
                    c1.overwrite(t1, 0);
                SVEC s0(root->svec()), s1(ev->svec());
                int const idx = process_ssi_stretch(bdry, c0, s0, c1, s1, report);
                if (report && idx != -2)
                    result = idx;
                continue;
            }
        }
        // A single point; a rejected region stands as one of its ends, the one more clearly a
        // crossing (a tangent or flat end gives way to the other).
        CS_FVAL *at = &sv;
        double t = t0;
        if (ev) {
            bool const ts = sv.is_tangent() || csi.flat(sv), te = ev->is_tangent() || csi.flat(*ev);
            double const ds = sv.derivative(), de = ev->derivative();
            bool keep_start;
            if (ts != te)
                keep_start = ts;
            else if (ts)
                keep_start = ds == null || de == null || fabs(de) >= fabs(ds);
            else
                keep_start = true;
            if (!keep_start) {
                at = ev;
                t = t1;
            }
        }
        CVEC &c = at->cvec();
        c.prepare_data(1);
        bdry_hit hit;
        hit.t = t;
        hit.lo = root->fuzzy_low() != null ? root->fuzzy_low() : ev ? t0 : null;
        hit.hi = root->fuzzy_high() != null ? root->fuzzy_high() : ev ? t1 : null;
        hit.D = c.Pt();
        hit.tangent = sv.is_tangent();
        ROOT_TYPE const et = root->entry_type(), lt = root->leave_type();
        hit.a = et == ROOT_POSITIVE;
        hit.b = et == ROOT_NOT_POSITIVE;
        hit.c = lt == ROOT_POSITIVE;
        hit.d = lt == ROOT_NOT_POSITIVE;
        hit.enter = et == ROOT_POSITIVE || lt == ROOT_NOT_POSITIVE;
        SVEC opp(at->svec());
        process_ssi_bdry_hit(bdry, opp, hit);
    }
    return result;
}
