#include "kernel/kerndata/geometry/edge_enquiry.h"

#include <math.h>

#include <memory>

#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_errmod.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/function.h"

namespace {

bool reversed(EDGE const *e) { return e->sense() == 1; }
bool reversed(COEDGE const *c) { return c->sense() == 1; }

// The curve parameter of edge parameter t.
double curve_param(EDGE const *e, double t) { return reversed(e) ? -t : t; }

curve const &curve_of(EDGE const *e) { return e->geometry()->equation(); }

// Enquiries leave the edge's range uncached: they change nothing.
double start_t(EDGE const *e) { return e->start_param(); }
double end_t(EDGE const *e) { return e->end_param(); }
double mid_t(EDGE *e) { return (start_t(e) + end_t(e)) * 0.5; }

// A coedge's own start, middle and end parameter.
double coedge_start_t(COEDGE *c) { return reversed(c) ? -end_t(c->edge()) : start_t(c->edge()); }
double coedge_end_t(COEDGE *c) { return reversed(c) ? -start_t(c->edge()) : end_t(c->edge()); }
double coedge_mid_t(COEDGE *c) { return reversed(c) ? -mid_t(c->edge()) : mid_t(c->edge()); }

// The edge parameter of coedge parameter t.
double edge_t(COEDGE *c, double t) { return reversed(c) ? -t : t; }

// ---- the largest curvature of a curve over a range

// The magnitude of the curvature as a function of the curve parameter. Its derivatives are
// differences of three values spread evenly about the point, moved inside the range near its
// ends, so that the curve is never asked for a point outside it.
class curvature_magnitude : public FUNCTION {
    curve const &cu_;
    double lo_, hi_, h_;
    FVAL value_;

public:
    curvature_magnitude(curve const &cu, double lo, double hi)
        : FUNCTION(resabs), cu_(cu), lo_(lo), hi_(hi), h_((hi - lo) * 1e-3), value_(this) {}

    double at(double t) const { return cu_.eval_curvature(t).len(); }

    FVAL &fval(double t, char) override {
        double c = t;
        if (c - h_ < lo_)
            c = lo_ + h_;
        if (c + h_ > hi_)
            c = hi_ - h_;
        double const f0 = at(c - h_), f1 = at(c), f2 = at(c + h_);
        double const f = c == t ? f1 : at(t);
        double const d2 = (f2 - 2.0 * f1 + f0) / (h_ * h_);
        double const d1 = (f2 - f0) / (2.0 * h_) + (t - c) * d2;
        value_.overwrite(f, d1, d2, t, FVAL_OTHER);
        return value_;
    }
};

// The largest curvature magnitude over [t0, t1], searched piece by piece.
double largest_curvature(curve const &cu, double t0, double t1) {
    if (t1 < t0) {
        double const s = t0;
        t0 = t1;
        t1 = s;
    }
    if (t1 - t0 < resnor) {
        double const k0 = cu.eval_curvature(t0).len(), k1 = cu.eval_curvature(t1).len();
        return k0 > k1 ? k0 : k1;
    }
    curvature_magnitude f(cu, t0, t1);
    int const pieces = 8;
    double best = 0.0;
    for (int i = 0; i < pieces; ++i) {
        double const a_t = t0 + (t1 - t0) * i / pieces;
        double const b_t = i + 1 == pieces ? t1 : t0 + (t1 - t0) * (i + 1) / pieces;
        FVAL a(f.fval(a_t, 'R'));
        FVAL b(f.fval(b_t, 'L'));
        std::unique_ptr<FVAL> found(f.find_maximum(a, b));
        f.reset_abort();
        double const candidates[3] = {a.value(), b.value(), found ? found->value() : 0.0};
        for (double v : candidates)
            if (v > best)
                best = v;
    }
    return best;
}

// ---- a face's surface along an edge

enum class surface_ask { normal, outdir, cross };

struct surface_answer {
    unit_vector dir{0.0, 0.0, 0.0};
    double cross = 0.0;
};

surface_answer ask(surface const &s, surface_ask what, position const &P, unit_vector const &D,
                   par_pos const &guess) {
    surface_answer r;
    if (what == surface_ask::normal)
        r.dir = s.point_normal(P, guess);
    else if (what == surface_ask::outdir)
        r.dir = s.point_outdir(P, guess);
    else
        r.cross = s.point_cross(P, D, guess);
    return r;
}

bool analytic(SURFACE const *S) {
    int const kind = S->identity(2);
    return kind == PLANE_TYPE || kind == CONE_TYPE || kind == SPHERE_TYPE || kind == TORUS_TYPE;
}

surface_answer along_edge(EDGE *e, double t, transf const &Te, FACE *face, transf const &Tf, int flip,
                          pcurve const &pc, surface_ask what) {
    // A face without surface has nothing to answer with either.
    SURFACE *S = face ? face->geometry() : nullptr;
    if (S == nullptr) {
        sys_error(NULL_SURFACE_DERIV);
        return surface_answer();
    }
    position const P = edge_param_pos(e, t);
    bool const has_guess = !is_null_ref(pc) && pc.ref() != nullptr;
    par_pos const pc_guess = has_guess ? pc.eval_position(t) : par_pos(0.0, 0.0);
    par_pos const &guess = has_guess ? pc_guess : null_ref_object<par_pos>();
    unit_vector D(0.0, 0.0, 0.0);
    bool const cross = what == surface_ask::cross;
    if (cross) {
        D = curve_of(e).eval_direction(curve_param(e, t));
        if (reversed(e) != (flip != 0))
            D = -D;
    }
    bool const face_reversed = face->sense() == 1;
    surface_answer r;
    if (is_null_ref(Te) && is_null_ref(Tf)) {
        r = ask(S->equation(), what, P, D, guess);
    } else if (analytic(S)) {
        // The reversed, moved copy answers directly.
        std::unique_ptr<surface> moved(S->trans_surface(Tf * Te, face_reversed ? 1 : 0));
        return ask(*moved, what, P * Te, cross ? D * Te : D, guess);
    } else {
        transf const back = Tf.inverse();
        r = ask(S->equation(), what, P * back, cross ? D * back : D, guess);
        if (cross)
            r.cross = r.cross / Tf.scaling() / Te.scaling();
        else
            r.dir = (r.dir * Tf) * Te;
    }
    if (face_reversed) {
        r.dir = -r.dir;
        r.cross = -r.cross;
    }
    return r;
}

// The face a coedge form asks: the given one, else that of the coedge's loop.
FACE *face_for(COEDGE *c, FACE *face, bool cross) {
    if (face)
        return face;
    ENTITY *owner = c->owner();
    if (owner == nullptr || owner->identity(1) != LOOP_TYPE) {
        sys_error(cross ? GEOMETRY_NULL_VERTEX : NULL_FACE_DERIV);
        return nullptr;
    }
    face = static_cast<LOOP *>(owner)->face();
    if (face == nullptr)
        sys_error(cross ? GEOMETRY_NULL_VERTEX : NULL_SURFACE_DERIV);
    return face;
}

surface_answer along_coedge(COEDGE *c, double t, transf const &Te, FACE *face, transf const &Tf,
                            surface_ask what) {
    face = face_for(c, face, what == surface_ask::cross);
    // The coedge's parameter curve, turned to run with the edge.
    PCURVE *pce = c->geometry();
    pcurve pc;
    if (pce) {
        pc = pce->equation();
        if (reversed(c))
            pc.negate();
    }
    pcurve const &use = pce ? pc : null_ref_object<pcurve>();
    return along_edge(c->edge(), edge_t(c, t), Te, face, Tf, reversed(c) ? 1 : 0, use, what);
}

// The curve's direction at an edge's vertex point P (edge parameter t), turned to run with the
// edge.
unit_vector vertex_dir(EDGE *e, position const &P, double t, transf const &T) {
    unit_vector d = curve_of(e).point_direction(P, parameter(curve_param(e, t))) * T;
    return reversed(e) ? -d : d;
}

}  // namespace

// ---- positions

position edge_start_pos(EDGE *e, transf const &T) { return e->start_pos() * T; }

position edge_end_pos(EDGE *e, transf const &T) { return e->end_pos() * T; }

position edge_mid_pos(EDGE *e, transf const &T) {
    if (e->geometry() == nullptr)
        return e->start_pos() * T;
    return curve_of(e).eval_position(curve_param(e, mid_t(e))) * T;
}

position edge_param_pos(EDGE *e, double t, transf const &T) {
    // Exactly at an end the vertex is the truth, not the curve's point there.
    if (e->start() && t == start_t(e))
        return e->start_pos() * T;
    if (e->end() && t == end_t(e))
        return e->end_pos() * T;
    return curve_of(e).eval_position(curve_param(e, t)) * T;
}

position coedge_start_pos(COEDGE *c, transf const &T) {
    return reversed(c) ? edge_end_pos(c->edge(), T) : edge_start_pos(c->edge(), T);
}

position coedge_end_pos(COEDGE *c, transf const &T) {
    return reversed(c) ? edge_start_pos(c->edge(), T) : edge_end_pos(c->edge(), T);
}

position coedge_mid_pos(COEDGE *c, transf const &T) { return edge_mid_pos(c->edge(), T); }

position coedge_param_pos(COEDGE *c, double t, transf const &T) { return edge_param_pos(c->edge(), edge_t(c, t), T); }

// ---- directions

unit_vector edge_start_dir(EDGE *e, transf const &T) { return vertex_dir(e, e->start_pos(), start_t(e), T); }

unit_vector edge_end_dir(EDGE *e, transf const &T) { return vertex_dir(e, e->end_pos(), end_t(e), T); }

unit_vector edge_param_dir(EDGE *e, double t, transf const &T) {
    unit_vector d = curve_of(e).eval_direction(curve_param(e, t)) * T;
    return reversed(e) ? -d : d;
}

unit_vector edge_mid_dir(EDGE *e, transf const &T) { return edge_param_dir(e, mid_t(e), T); }

unit_vector coedge_start_dir(COEDGE *c, transf const &T) {
    return reversed(c) ? -edge_end_dir(c->edge(), T) : edge_start_dir(c->edge(), T);
}

unit_vector coedge_end_dir(COEDGE *c, transf const &T) {
    return reversed(c) ? -edge_start_dir(c->edge(), T) : edge_end_dir(c->edge(), T);
}

unit_vector coedge_mid_dir(COEDGE *c, transf const &T) {
    unit_vector d = edge_mid_dir(c->edge(), T);
    return reversed(c) ? -d : d;
}

unit_vector coedge_param_dir(COEDGE *c, double t, transf const &T) {
    return reversed(c) ? -edge_param_dir(c->edge(), -t, T) : edge_param_dir(c->edge(), t, T);
}

// ---- curvature vectors

vector edge_param_curv(EDGE *e, double t, transf const &T) {
    // The copy runs in edge parameters, so that t is its own parameter.
    std::unique_ptr<curve> copy(e->geometry()->trans_curve(T, reversed(e) ? 1 : 0));
    position const P = edge_param_pos(e, t, T);
    return copy->point_curvature(P, parameter(t));
}

vector edge_start_curv(EDGE *e, transf const &T) { return edge_param_curv(e, start_t(e), T); }
vector edge_mid_curv(EDGE *e, transf const &T) { return edge_param_curv(e, mid_t(e), T); }
vector edge_end_curv(EDGE *e, transf const &T) { return edge_param_curv(e, end_t(e), T); }

vector coedge_start_curv(COEDGE *c, transf const &T) {
    return reversed(c) ? edge_end_curv(c->edge(), T) : edge_start_curv(c->edge(), T);
}

vector coedge_end_curv(COEDGE *c, transf const &T) {
    return reversed(c) ? edge_start_curv(c->edge(), T) : edge_end_curv(c->edge(), T);
}

vector coedge_mid_curv(COEDGE *c, transf const &T) { return edge_mid_curv(c->edge(), T); }

vector coedge_param_curv(COEDGE *c, double t, transf const &T) { return edge_param_curv(c->edge(), edge_t(c, t), T); }

// ---- smallest radius of curvature

double edge_min_radius_curv(EDGE *e) {
    if (e->geometry() == nullptr)
        return -1.0;
    double volatile result = -1.0;
    EXCEPTION_BEGIN
        curve *volatile copy = nullptr;
    EXCEPTION_TRY
        double const t0 = start_t(e), t1 = end_t(e);
        if (fabs(t0) < d3_large_value && fabs(t1) < d3_large_value) {
            copy = e->geometry()->trans_curve(NULL_REF, reversed(e) ? 1 : 0);
            double const k = largest_curvature(*copy, t0, t1);
            result = k > resmch ? 1.0 / k : -1.0;
        }
    EXCEPTION_CATCH(true)
        delete copy;
        copy = nullptr;
    EXCEPTION_END
    return result;
}

double coedge_min_radius_curv(COEDGE *c) { return edge_min_radius_curv(c->edge()); }

// ---- normals

unit_vector edge_param_norm(EDGE *e, double t, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc) {
    return along_edge(e, t, Te, face, Tf, 0, pc, surface_ask::normal).dir;
}

unit_vector edge_start_norm(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc) {
    return edge_param_norm(e, start_t(e), Te, face, Tf, pc);
}

unit_vector edge_mid_norm(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc) {
    return edge_param_norm(e, mid_t(e), Te, face, Tf, pc);
}

unit_vector edge_end_norm(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc) {
    return edge_param_norm(e, end_t(e), Te, face, Tf, pc);
}

unit_vector edge_param_outdir(EDGE *e, double t, transf const &Te, FACE *face, transf const &Tf,
                              pcurve const &pc) {
    return along_edge(e, t, Te, face, Tf, 0, pc, surface_ask::outdir).dir;
}

unit_vector edge_start_outdir(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc) {
    return edge_param_outdir(e, start_t(e), Te, face, Tf, pc);
}

unit_vector edge_mid_outdir(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc) {
    return edge_param_outdir(e, mid_t(e), Te, face, Tf, pc);
}

unit_vector edge_end_outdir(EDGE *e, transf const &Te, FACE *face, transf const &Tf, pcurve const &pc) {
    return edge_param_outdir(e, end_t(e), Te, face, Tf, pc);
}

double edge_param_cross(EDGE *e, double t, transf const &Te, FACE *face, transf const &Tf, int flip,
                        pcurve const &pc) {
    return along_edge(e, t, Te, face, Tf, flip, pc, surface_ask::cross).cross;
}

double edge_start_cross(EDGE *e, transf const &Te, FACE *face, transf const &Tf, int flip, pcurve const &pc) {
    return edge_param_cross(e, start_t(e), Te, face, Tf, flip, pc);
}

double edge_mid_cross(EDGE *e, transf const &Te, FACE *face, transf const &Tf, int flip, pcurve const &pc) {
    return edge_param_cross(e, mid_t(e), Te, face, Tf, flip, pc);
}

double edge_end_cross(EDGE *e, transf const &Te, FACE *face, transf const &Tf, int flip, pcurve const &pc) {
    return edge_param_cross(e, end_t(e), Te, face, Tf, flip, pc);
}

// ---- coedge forms

unit_vector coedge_param_norm(COEDGE *c, double t, transf const &Te, FACE *face, transf const &Tf) {
    return along_coedge(c, t, Te, face, Tf, surface_ask::normal).dir;
}

unit_vector coedge_start_norm(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_norm(c, coedge_start_t(c), Te, face, Tf);
}

unit_vector coedge_mid_norm(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_norm(c, coedge_mid_t(c), Te, face, Tf);
}

unit_vector coedge_end_norm(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_norm(c, coedge_end_t(c), Te, face, Tf);
}

unit_vector coedge_param_outdir(COEDGE *c, double t, transf const &Te, FACE *face, transf const &Tf) {
    return along_coedge(c, t, Te, face, Tf, surface_ask::outdir).dir;
}

unit_vector coedge_start_outdir(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_outdir(c, coedge_start_t(c), Te, face, Tf);
}

unit_vector coedge_mid_outdir(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_outdir(c, coedge_mid_t(c), Te, face, Tf);
}

unit_vector coedge_end_outdir(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_outdir(c, coedge_end_t(c), Te, face, Tf);
}

double coedge_param_cross(COEDGE *c, double t, transf const &Te, FACE *face, transf const &Tf) {
    return along_coedge(c, t, Te, face, Tf, surface_ask::cross).cross;
}

double coedge_start_cross(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_cross(c, coedge_start_t(c), Te, face, Tf);
}

double coedge_mid_cross(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_cross(c, coedge_mid_t(c), Te, face, Tf);
}

double coedge_end_cross(COEDGE *c, transf const &Te, FACE *face, transf const &Tf) {
    return coedge_param_cross(c, coedge_end_t(c), Te, face, Tf);
}
