// The extension phase of TWEAK: how far the neighbours' surfaces and the curves running into
// the changing faces must grow, estimated from where the operation moves points of each
// coedge, and the growing itself through the extension attributes.

#include <math.h>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_ext.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"

// The factor on every extension vector; 0 or less switches the extension phase off.
option_header lop_geometry_extension_option("lop_geometry_extension", 1.1);

namespace {

// An empty range is replaced, not united: adding 2 to an empty range gives 2 to 2, and adding 5
// then gives 2 to 5.
void widen(interval &r, double t) { r = r.empty() ? interval(t, t) : r | interval(t, t); }

void widen(par_box &b, par_pos const &p) {
    b = b.u_range().empty() || b.v_range().empty() ? par_box(p) : b | par_box(p);
}

void widen(box &b, box const &c) { b = b.x_range().empty() ? c : b | c; }

// Gathers estimates for one coedge of a changing face: the surfaces on both its sides, then the
// curves meeting at its start vertex. It returns 1 in every case, since a surface or curve that
// needs no growth is no failure.
int estimate_walk(COEDGE *c, int, void *d) {
    TWEAK *t = static_cast<TWEAK *>(d);
    if (SURFACE *s = t->estimate_sf_extension(c))
        t->extended_surface_add(s);
    if (c->partner())
        if (SURFACE *s = t->estimate_sf_extension(c->partner()))
            t->extended_surface_add(s);
    // The start is enough, because in a closed loop the end of one coedge is the start of the
    // next.
    if (c->start())
        scan_vertex_coedge(
            c->start(),
            [](COEDGE *q, void *d) {
                TWEAK *t = static_cast<TWEAK *>(d);
                if (q->edge())
                    if (CURVE *cu = t->estimate_cu_extension(q))
                        t->extended_curve_add(cu);
                return 1;
            },
            t);
    return 1;
}

}  // namespace

int extendable_curve(CURVE *cu) {
    if (cu == nullptr)
        return 0;
    // The limits come off before the range is read, so the test sees the underlying curve: a
    // trimmed straight line turns out unbounded and needs no growth. The curve stays unlimited
    // even when the answer is 0.
    cu->equation_for_update().unlimit();
    curve const &c = cu->equation();
    interval const r = c.param_range();
    return !r.empty() && r.finite() && !c.periodic();
}

int boundary_isoparam(COEDGE *c) {
    EDGE *e = c ? c->edge() : nullptr;
    FACE *f = lop_face_of(c);
    if (e == nullptr || e->geometry() == nullptr || c->geometry() == nullptr || f == nullptr ||
        f->geometry() == nullptr)
        return 0;
    // The point tested is the edge's start, whichever way the coedge runs. Parameters change sign
    // on a reversed coedge, so an edge start of 2 is read from the pcurve at -2.
    double t = static_cast<EDGE const *>(e)->param_range().start_pt();
    if (c->sense())
        t = -t;
    par_pos const uv = c->geometry()->equation().eval_position(t);
    par_box const range = f->geometry()->equation().param_range();
    interval const u = range.u_range(), v = range.v_range();
    auto near_end = [](interval const &r, double x) {
        return (r.bounded_below() && fabs(x - r.start_pt()) <= resnor) ||
               (r.bounded_above() && fabs(x - r.end_pt()) <= resnor);
    };
    if (!near_end(u, uv.u) && !near_end(v, uv.v))
        return 0;
    return spline_isoparam(c, 0) || spline_isoparam(c, 1);
}

void close_periodic_range(surface const &s, par_box &b) {
    interval u = b.u_range(), v = b.v_range();
    // If u is closed over 0 to 6, a box with u from 5 to 5.5 gets u from 0 to 6, while an open v
    // keeps its range.
    if (s.closed_u()) {
        interval const w = s.param_range_u();
        u = interval(w.start_pt(), w.start_pt() + w.length());
    }
    if (s.closed_v()) {
        interval const w = s.param_range_v();
        v = interval(w.start_pt(), w.start_pt() + w.length());
    }
    b = par_box(u, v);
}

// Chooses the curve that may grow for this coedge, or null. With neither side changing it is the
// edge's own curve; otherwise it must be the single candidate held by the edge's attribute, as
// several candidates leave the choice open.
CURVE *TWEAK::extend_cu(COEDGE *c) {
    EDGE *e = c ? c->edge() : nullptr;
    if (e == nullptr)
        return nullptr;
    COEDGE *p = c->partner();
    ATTRIB_LOP_EDGE *a = find_lop_attrib(e);
    CURVE *cu = nullptr;
    if (p && !surface_changing(c) && !surface_changing(p))
        cu = e->geometry();
    else if (a && a->no_of_geom_curves() == 1)
        cu = a->cu();
    if (cu == nullptr)
        return nullptr;
    if (surface_changing(c) && find_lop_blend_attrib(lop_face_of(c)))
        return nullptr;
    bool const own = cu == e->geometry();
    // A candidate qualifies only while it has no pcurve on either side.
    if (!own && (a == nullptr || a->pcu(0) || a->pcu(1)))
        return nullptr;
    if (own) {
        // An own curve has to grow only if its end vertex can move, so a fixed vertex rules it
        // out.
        ATTRIB_LOP_VERTEX *v = c->end() ? find_lop_attrib(c->end()) : nullptr;
        if (v && v->fixed())
            return nullptr;
    }
    return extendable_curve(cu) ? cu : nullptr;
}

SURFACE *TWEAK::extend_sf(COEDGE *c) {
    if (surface_changing(c) && find_lop_blend_attrib(lop_face_of(c)))
        return nullptr;
    SURFACE *s = get_surface(c);
    return s && s->equation().parametric() ? s : nullptr;
}

// The attribute is made at the first coedge that needs this curve and found again by later ones,
// so their estimates gather in one place and the curve is grown once for all of them.
CURVE *TWEAK::estimate_cu_extension(COEDGE *c) {
    if (c == nullptr)
        return nullptr;
    CURVE *cu = extend_cu(c);
    if (cu == nullptr)
        return nullptr;
    ATTRIB_LOP_CURVE_EXT *a = find_lop_attrib(cu);
    if (a == nullptr) {
        int ok = 0;
        a = new ATTRIB_LOP_CURVE_EXT(cu, this, ok);
    }
    a->edge_add(c->edge());
    a->estimate(c);
    return cu;
}

SURFACE *TWEAK::estimate_sf_extension(COEDGE *c) {
    if (c == nullptr)
        return nullptr;
    SURFACE *s = extend_sf(c);
    if (s == nullptr)
        return nullptr;
    ATTRIB_LOP_SURFACE_EXT *a = find_lop_attrib(s);
    if (a == nullptr) {
        int ok = 0;
        a = new ATTRIB_LOP_SURFACE_EXT(s, this, ok);
    }
    a->face_add(lop_face_of(c));
    a->estimate(c);
    return s;
}

// Works in two stages: the walk collects every estimate first, and only then are the listed
// surfaces and curves grown, so each grows to cover all the coedges that asked. A failed walk
// grows nothing. Both flags are set whatever the outcome, even when the factor switches the phase
// off.
int TWEAK::extend() {
    if (extended_cu_ && extended_sf_)
        return 1;
    if (option_header *o = find_option("lop_geometry_extension"))
        set_default_extension(o->value());
    int ok = 1;
    if (default_extension_ > 0.0) {
        ok = scan_face_array_coedge(n_faces_, faces_, estimate_walk, this);
        if (ok) {
            // Surfaces first: the curves' estimates do not depend on them, their trims do.
            for (int i = 0; i < extended_surface_count(); ++i)
                if (ATTRIB_LOP_SURFACE_EXT *a = find_lop_attrib(extended_surface(i)))
                    a->extend();
            for (int i = 0; i < extended_curve_count(); ++i)
                if (ATTRIB_LOP_CURVE_EXT *a = find_lop_attrib(extended_curve(i)))
                    a->extend();
        }
    }
    extended_cu_ = extended_sf_ = 1;
    return ok;
}

// Samples the edge, moves each point P to Q1 on c's side and Q2 on the partner's, and asks
// extend_point for the vector V that the extension must cover from Q1. V is scaled, corrected at
// the ends for the neighbouring surface, and turned into steps in surface or curve parameters. On
// every way out a given sbox also takes in the operation's inter_box_.
int TWEAK::extension_est(COEDGE *c, interval *range, par_box *pbox, box *sbox, int) {
    COEDGE *p = c ? c->partner() : nullptr;
    EDGE *e = c ? c->edge() : nullptr;
    SURFACE *S = get_surface(c);
    if (p == nullptr || e == nullptr || e->geometry() == nullptr || S == nullptr) {
        if (sbox)
            widen(*sbox, inter_box_);
        return 1;
    }
    surface const &sf = S->equation();
    curve const &cu = get_curve(e, 0);
    interval const R = static_cast<EDGE const *>(e)->param_range();
    double const t0 = R.start_pt();
    // For an edge range 0 to 10, a pbox gives six samples 2 apart, and a range alone gives just
    // the ends 0 and 10. With neither, n is -1 and the loop does not run.
    int const n = pbox ? 5 : range ? 1 : -1;
    double const h = n > 0 ? R.length() / n : 0.0;
    int const both = boundary_isoparam(c) && boundary_isoparam(p);
    // At the default factor 1.1, k is 1.1 when both sides run along a boundary and 1.925
    // otherwise.
    double const k = both ? default_extension_ : 1.75 * default_extension_;
    int const rev = c->sense() != 0;
    for (int i = 0; i <= n; ++i) {
        int space = both;
        // The index follows the edge, not the coedge: on a reversed coedge with edge range 2 to 5,
        // the last sample has t = -5, which is where the coedge starts.
        bool const start_end = (i == 0 && !rev) || (i == n && rev);
        double t = t0 + i * h;
        if (rev)
            t = -t;
        position const P = coedge_param_pos(c, t);
        unit_vector const N1 = coedge_param_norm(c, t);
        // The partner runs the other way, so its parameter and direction are those of c negated.
        unit_vector const N2 = coedge_param_norm(p, -t);
        unit_vector const D = coedge_param_dir(c, t);
        position Q1, Q2;
        if (!correspond_point(c, P, t, D, N1, Q1) || !correspond_point(p, P, -t, -D, N2, Q2)) {
            if (sbox)
                widen(*sbox, inter_box_);
            return 1;
        }
        // When both sides move the point to the same place there is no gap to cover and V stays
        // zero.
        vector V(0, 0, 0);
        if ((Q1 - Q2).len() >= resabs)
            V = extend_point(c, P, t, D, Q1, N1, Q2, N2);
        V = V * k;
        // The cross product of D and N1 points out of the face across the edge. If V has no
        // component that way, the surface need only contain Q1 itself.
        if (pbox && !range && ((D * N1) % V) < resabs) {
            widen(*pbox, sf.param(Q1));
            close_periodic_range(sf, *pbox);
            continue;
        }
        if (i == 0 || i == n) {
            COEDGE *nb = nullptr;
            if (start_end) {
                // If the previous coedge's partner is also the partner's next coedge, only two
                // edges meet at this vertex and there is no third face to reach.
                COEDGE *q = c->previous() ? c->previous()->partner() : nullptr;
                nb = q != p->next() ? q : nullptr;
            } else {
                COEDGE *q = c->next() ? c->next()->partner() : nullptr;
                nb = q != p->previous() ? q : nullptr;
            }
            SURFACE *ns = nb ? get_surface(nb) : nullptr;
            if (ns != nullptr) {
                position const X = Q1 + V;
                position E;
                unit_vector Ne;
                ns->equation().point_perp(X, E, Ne);
                vector const XE = X - E;
                // X on that surface is "straight off" it too: normalising nothing would divide
                // by zero.
                if (XE.len() >= resabs && (normalise(XE) * Ne).len() >= resnor) {
                    box const fb = get_face_box(lop_face_of(c));
                    double const L = (fb.high() - fb.low()).len();
                    V = start_end ? V - L * vector(D) : V + L * vector(D);
                } else {
                    V = (E - Q1) * k;
                    space = 0;
                }
            }
            if (range && V.len() > resabs) {
                if (find_lop_attrib(e) != nullptr) {
                    double const vd = V % D;
                    if (vd < 0)
                        V = V - V.len() * k * vector(D);
                    else if (vd > 0)
                        V = V + V.len() * k * vector(D);
                } else {
                    // f is the cosine between D and V. Dividing by it gives a step along the curve
                    // that still covers the scaled V when seen along V: length 2, k 1.1 and f 0.5
                    // give 4.4. A negative f turns the step backwards, and an f near zero leaves V
                    // unchanged to avoid the division.
                    double const f = (D % V) / V.len();
                    if (fabs(f) > resnor)
                        V = vector(D) * (V.len() * k / f);
                }
            }
            if (range && !pbox && !is_null_ref(cu)) {
                // m is positive when V leads beyond the edge's end; at the start that means
                // against D, hence the sign change. Otherwise the curve need only reach Q1.
                double m = D % V;
                if (start_end)
                    m = -m;
                if (m < resabs) {
                    widen(*range, cu.param(Q1));
                    continue;
                }
            }
        }
        if (pbox) {
            par_pos const ab = sf.param(Q1);
            position F;
            vector d[2];
            sf.eval(ab, F, d);
            // The step is taken from F, the surface point at Q1's parameters, so any gap between F
            // and Q1 is added to V.
            if ((Q1 - F).len() > resabs)
                V = V + (Q1 - F);
            vector const nn = d[0] * d[1];
            // Where the two derivatives are parallel or vanish, no step can be solved for and this
            // sample does not widen the box.
            if (nn.len() > resnor) {
                double const l = nn % nn;
                // Drops the part of V along the normal, then solves du * d[0] + dv * d[1] = Vt.
                // With d[0] = (2,0,0), d[1] = (0,1,0) and Vt = (3,0,0), l is 4, du is 1.5 and dv
                // is 0.
                vector const Vt = V - ((V % nn) / l) * nn;
                double const du = -(Vt % (nn * d[1])) / l;
                double const dv = (Vt % (nn * d[0])) / l;
                widen(*pbox, par_pos(ab.u + du, ab.v + dv));
                close_periodic_range(sf, *pbox);
            }
        }
        if (range && !is_null_ref(cu)) {
            double t1 = cu.param(Q1);
            position F;
            vector T;
            cu.eval(t1, F, T);
            if ((Q1 - F).len() > resabs)
                V = V + (Q1 - F);
            // A first-order step along the tangent: V = (3,0,0) and T = (2,0,0) move t1 by 6/4 =
            // 1.5. With a vanishing tangent only Q1's own parameter is added.
            if (T.len() > resnor)
                t1 += (V % T) / (T % T);
            widen(*range, t1);
        }
        if (space && sbox)
            widen(*sbox, box(Q1 + V));
    }
    if (sbox)
        widen(*sbox, inter_box_);
    return 1;
}
