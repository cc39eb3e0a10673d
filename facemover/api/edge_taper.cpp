/*
 * Tapers faces by an angle to a draft direction, each about an edge that stays in place. The
 * EDGE_TAPER constructor first splits faces that are listed with several edges, then makes one
 * tapered surface per face and hands them over as tools; compute then places attributes on edges
 * and vertices whose result is known and runs the general TWEAK computation. The arrays faces_ and
 * edges_ run in parallel, entry i of one belonging to entry i of the other. find_foot and
 * rot_about_edge serve both the edge fixing and the point estimates: one finds where a point's
 * ruling meets the taper edge, the other gives the turn about that place. api_edge_taper_faces
 * checks the arguments and starts the run.
 */
#include "facemover/api/edge_taper.h"

#include <math.h>

#include <string.h>

#include <memory>
#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_converted_run.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_made_tools.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/lop_scribe.h"
#include "facemover/api/lop_topology.h"
#include "kernel/bounded/bounded_curve.h"
#include "kernel/bounded/cvec.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/ruled_tpr_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/splsur/swept_tpr_spl_sur.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs2_curve.h"

namespace {

constexpr double right_angle = 1.5707963267949;

position position_of(VERTEX *v) { return v->geometry()->coords(); }

// The edge's coedge on the face, null when it has none there.
COEDGE *coedge_on(EDGE *e, FACE *f) {
    COEDGE *first = e->coedge();
    int n = 0;
    // The walk ends at a null partner or back at the first coedge; the count of 64 also ends it on
    // a ring that does not lead back to its start.
    for (COEDGE *c = first; c && n < 64; c = c->partner(), ++n) {
        if (lop_face_of(c) == f)
            return c;
        if (c->partner() == first)
            break;
    }
    return nullptr;
}

// The edge's range in its curve's parameters.
interval curve_range(EDGE *e) {
    // A reversed edge runs against its curve with negated parameters: an edge range of [1, 3] is
    // [-3, -1] on the curve.
    interval const r = e->param_range();
    return e->sense() ? interval(-r.end_pt(), -r.start_pt()) : r;
}

taper_spl_sur const *taper_def(surface const &s) {
    // The type test must come before the static_cast to spline. The dynamic_cast then gives null
    // for a spline that is not built as a taper.
    if (s.type() != 10)
        return nullptr;
    return dynamic_cast<taper_spl_sur const *>(static_cast<spline const &>(s).get_spl_sur());
}

bool named(surface const &s, char const *name) { return strcmp(s.type_name(), name) == 0; }

bool taper_spline(surface const &s) { return named(s, "swepttapersur-spline") || named(s, "ruledtapersur-spline"); }

// Deletes the held curve at the end of the scope, whichever return is taken. Copying one would
// delete the curve twice, so keep it a local.
struct bs2_owner {
    bs2_curve c = nullptr;
    ~bs2_owner() {
        if (c)
            bs2_curve_delete(c);
    }
};

}  // namespace

EDGE_TAPER::EDGE_TAPER() = default;

// Just the pointer to the edges is kept, so the caller's array must outlive this object. ok comes
// in from the TWEAK constructor and is cleared by the first step that fails.
EDGE_TAPER::EDGE_TAPER(int n, FACE **faces, EDGE *const *edges, unit_vector const &direction, double angle,
                       position low, position high, int &ok)
    : TWEAK(n, faces, low, high, ok) {
    n_edges_ = n;
    edges_ = edges;
    draft_dir_ = direction;
    draft_angle_ = angle;
    // The surfaces made here hold no use until the solver takes them: a failure loses them.
    EXCEPTION_BEGIN
        std::unique_ptr<lop_made_tools> own(new lop_made_tools);
    EXCEPTION_TRY
        if (ok)
            ok = split_faces();
        // split_faces has to come first: it still needs draft_dir_ as the caller gave it, and it
        // can put new faces into faces_, for which the surfaces below are made.
        if (ok) {
            if (inv_body_tfm_)
                draft_dir_ = draft_dir_ * *inv_body_tfm_;
            own->n = n_faces_;
            // The trailing parentheses zero both arrays, so a face skipped in the loop keeps a
            // null slot and a made flag of 0.
            own->slots = new SURFACE *[n_faces_]();
            own->made = new int[n_faces_]();
            for (int i = 0; i < n_faces_ && ok; ++i) {
                FACE *f = faces_[i];
                // The angle is meant for the face, while the surface is built on its own normal; a
                // reversed face therefore takes the opposite sign.
                double const face_angle = f->sense() ? -draft_angle_ : draft_angle_;
                if (find_lop_blend_attrib(f))
                    continue;
                std::unique_ptr<surface> s(make_tapered_surface(i, face_angle));
                if (s) {
                    own->slots[i] = make_surface(*s);
                    own->made[i] = 1;
                } else {
                    // A maker may already have set a more exact error, as make_tapered_cone does
                    // with LOP_TAP_BAD_ANGLE; the general one must not replace it.
                    if (!lop_error_set())
                        lop_error(LOP_TAP_NO_SURF, 0);
                    ok = 0;
                }
            }
        }
        if (ok)
            take_made_tools(*own, nullptr);
    EXCEPTION_CATCH(false)
        ok = 0;
    EXCEPTION_END
}

EDGE_TAPER::~EDGE_TAPER() = default;

// Gives each entry a face of its own where one face is listed with several edges, by scribing a
// line along the ruling through a vertex that two of those edges share. Returns 0 as soon as a
// scribe fails.
int EDGE_TAPER::split_faces() {
    int result = 1;
    unit_vector draft = draft_dir_;
    // The surfaces are classified against the converted direction; draft_dir_ itself is converted
    // later, in the constructor, and must not be converted here as well.
    if (inv_body_tfm_)
        draft = draft * *inv_body_tfm_;
    for (int i = 0; i + 1 < n_faces_ && result; ++i) {
        // Collects the entries that still name this face. Splits made for an earlier i have
        // already changed faces_, so an entry that has moved to a new face is not gathered again.
        std::vector<int> list{i};
        for (int j = i + 1; j < n_faces_; ++j)
            if (faces_[j] == faces_[i])
                list.push_back(j);
        if (list.size() < 2)
            continue;
        surface const &S = faces_[i]->geometry()->equation();
        edge_taper_type const kind = lop_surface_ruled_or_swept(&S, &edges_[i]->geometry()->equation(), draft);
        if (kind == edge_taper_none)
            continue;
        for (size_t k = 0; k + 1 < list.size() && result; ++k) {
            EDGE *E = edges_[list[k]];
            for (VERTEX *V : {E->start(), E->end()}) {
                // Read again for each vertex: the scribe at the start vertex may have moved this
                // entry to the new face.
                FACE *F = faces_[list[k]];
                COEDGE *c = coedge_on(E, F);
                COEDGE *c2 = nullptr;
                // Looks among the later entries for an edge that shares V and still has a coedge
                // on F. Without one there is nothing to separate at this vertex.
                for (size_t m = k + 1; m < list.size() && c2 == nullptr; ++m) {
                    EDGE *E2 = edges_[list[m]];
                    if (E2->start() == V || E2->end() == V)
                        c2 = coedge_on(E2, F);
                }
                if (c == nullptr || c2 == nullptr)
                    continue;
                // The point is brought into the space of the still unconverted draft_dir_ for the
                // scribe line.
                position P = position_of(V);
                if (body_tfm_)
                    P = P * *body_tfm_;
                unit_vector const dir =
                    kind == edge_taper_swept ? draft_dir_ : get_ruling(P, &F->geometry()->equation(), kind);
                result = lop_scribe(F, new straight(P, dir, 1.0), inter_box_, 0);
                // The two coedges shared a face before the scribe; different loops now are the
                // sign that it may have parted them.
                if (c->loop() != c2->loop()) {
                    // The face was split: the entries on the new face's side follow it.
                    LOOP *other = c->loop()->face() != F ? c->loop() : c2->loop();
                    FACE *nf = other->face();
                    for (size_t m = k; m < list.size(); ++m) {
                        EDGE *Em = edges_[list[m]];
                        COEDGE *first = Em->coedge();
                        for (COEDGE *x = first; x; x = x->partner()) {
                            if (x->loop() == other)
                                faces_[list[m]] = nf;
                            if (x->partner() == first)
                                break;
                        }
                    }
                }
            }
        }
    }
    return result;
}

// Chooses the simplest surface that can carry the taper: a plane about a straight edge, a cone
// about a circle, otherwise a swept or ruled taper spline. Null means that there is no such
// surface, and the constructor turns it into an error.
surface *EDGE_TAPER::make_tapered_surface(int i, double angle) {
    surface const &S = faces_[i]->geometry()->equation();
    curve const &K = edges_[i]->geometry()->equation();
    switch (S.type()) {
    case 1:
        if (K.type() == 1)
            return make_tapered_plane(i, angle);
        // The kind is not tested here, since make_tapered_spline itself returns null for
        // edge_taper_none.
        return make_tapered_spline(i, angle, lop_surface_ruled_or_swept(&S, &K, draft_dir_));
    case 2: {
        cone const &c = static_cast<cone const &>(S);
        if (c.circular() && K.type() == 2 && static_cast<ellipse const &>(K).radius_ratio == 1.0)
            return make_tapered_cone(i, angle);
        edge_taper_type const kind = lop_surface_ruled_or_swept(&S, &K, draft_dir_);
        return kind == edge_taper_none ? nullptr : make_tapered_spline(i, angle, kind);
    }
    case 10: {
        edge_taper_type const kind = lop_surface_ruled_or_swept(&S, &K, draft_dir_);
        return kind == edge_taper_none ? nullptr : make_tapered_spline(i, angle, kind);
    }
    default:
        return nullptr;
    }
}

surface *EDGE_TAPER::make_tapered_plane(int i, double angle) {
    plane const &S = static_cast<plane const &>(faces_[i]->geometry()->equation());
    straight const &L = static_cast<straight const &>(edges_[i]->geometry()->equation());
    unit_vector const e = L.direction, d = draft_dir_;
    double const c = e % d;
    // Rounding can push c * c just above 1; the clamp keeps the root from giving a NaN, which
    // would slip through the comparison below.
    double const s = sqrt(fmax(0.0, 1.0 - c * c));
    // An edge along the draft has no taper about it.
    if (s < resnor)
        return nullptr;
    // The more the edge leans towards the draft, the larger the turn. Square to it, s = 1 and
    // theta is the angle itself; at 30 degrees to it, s = 0.5 and an angle of 10 degrees becomes
    // about 19.4.
    double theta = atan(tan(angle) / s);
    // Makes the result independent of the way the edge's line runs: with e reversed the test
    // changes sign, and turning by -theta about -e is the same as turning by theta about e.
    if (((d * e) % S.normal) < 0.0)
        theta = -theta;
    // rotate_transf turns about an axis through the origin, so the edge's middle is moved there
    // and back. The edge's line is then the axis and stays on the plane.
    vector const m = edge_mid_pos(edges_[i]) - position(0, 0, 0);
    std::unique_ptr<surface> out(S.make_copy());
    *out *= translate_transf(-m) * rotate_transf(theta, e) * translate_transf(m);
    return out.release();
}

surface *EDGE_TAPER::make_tapered_cone(int i, double angle) {
    cone const &S = static_cast<cone const &>(faces_[i]->geometry()->equation());
    ellipse const &E = static_cast<ellipse const &>(edges_[i]->geometry()->equation());
    unit_vector const a = S.base.normal;
    // The sign follows the side to which the cone's axis points, so an axis against the draft does
    // not reverse the taper.
    double const q = draft_dir_ % a > 0.0 ? -angle : angle;
    double const s = S.sine_angle, k = S.cosine_angle;
    double s2, k2;
    lop_tilt_cone(s, k, q, s2, k2);
    // A cosine near zero, or one whose sign differs from the old one, is refused. The new base
    // circle takes the edge's centre and major axis, which keeps the new cone on the tapered edge.
    if (fabs(k2) >= resnor && k2 * k >= 0.0)
        return new cone(ellipse(E.centre, a, E.major_axis, 1.0), s2, k2);
    lop_error(LOP_TAP_BAD_ANGLE, 0);
    return nullptr;
}

surface *EDGE_TAPER::make_tapered_spline(int i, double angle, edge_taper_type kind) {
    FACE *F = faces_[i];
    EDGE *edge = edges_[i];
    surface const &S = F->geometry()->equation();
    curve const &K0 = edge->geometry()->equation();
    COEDGE *c = coedge_on(edge, F);
    if (c == nullptr || kind == edge_taper_none)
        return nullptr;
    // Concerns an edge that covers the whole of a closed curve which is not periodic. Such a curve
    // may have a corner where it closes, and then no taper is made. The cross product alone would
    // accept opposite end directions, so the dot product has to be near 1 as well.
    if (K0.closed() && !K0.periodic() && K0.param_range().length() - resnor < edge->param_range().length()) {
        interval const r = K0.param_range();
        unit_vector const d0 = K0.eval_direction(r.start_pt()), d1 = K0.eval_direction(r.end_pt());
        if ((d0 * d1).len() > resnor || fabs(d0 % d1 - 1.0) > resnor)
            return nullptr;
    }
    if (kind == edge_taper_swept && named(S, "swepttapersur-spline")) {
        // A second taper tilts the first further rather than nesting tapers.
        auto const *old = static_cast<swept_tpr_spl_sur const *>(taper_def(S));
        // The old angle is recovered from its sine, clamped because rounding beyond 1 would make
        // asin return a NaN.
        double const alpha = asin(fmax(-1.0, fmin(1.0, old->sine_angle())));
        interval v = old->v_range();
        double lo = v.start_pt(), hi = v.end_pt();
        // Rescales v so that its extent along the draft is kept. With an old angle of 10 degrees,
        // 5 more and an end at 10, the new end is 10 * 0.9848 / 0.9659, about 10.2. A cosine near
        // zero is left out of the scaling.
        if (fabs(cos(alpha)) > resnor) {
            lo *= fabs(cos(alpha));
            hi *= fabs(cos(alpha));
        }
        double const beta = angle + alpha;
        if (fabs(cos(beta)) > resnor) {
            lo /= fabs(cos(beta));
            hi /= fabs(cos(beta));
        }
        // Built on the definition surface and curve of the old taper, so the new one depends on
        // the original shape and the summed angle.
        return new spline(new swept_tpr_spl_sur(old->def_surf(), old->def_curve(), old->bs2(), draft_dir_, sin(beta),
                                                cos(beta), old->u_range(), interval(lo, hi), CLOSURE_UNSET));
    }
    interval const er = edge->param_range();
    interval u_range = edge->sense() ? interval(-er.end_pt(), -er.start_pt()) : er;
    box const fb = get_face_box(F);
    // w is how far the surface must reach to cross the face's box. The draft is one direction for
    // the whole edge, but rulings vary along it, so ten points are tried and the longest reach is
    // kept.
    double w = 0.0;
    if (kind == edge_taper_swept) {
        w = (draft_dir_ % fb).length();
    } else {
        interval const cr = curve_range(edge);
        for (int k = 0; k <= 9; ++k) {
            position p = K0.eval_position(cr.interpolate(k / 9.0));
            double const l = (get_ruling(p, &S, kind) % fb).length();
            w = l > w ? l : w;
        }
    }
    // Half as much again is added as a margin, and the slanted surface needs more length for the
    // same reach: 10 becomes 15, and at 60 degrees 15 / 0.5 = 30.
    w *= 1.5;
    if (fabs(cos(draft_angle_)) > resnor)
        w /= fabs(cos(draft_angle_));
    position m = edge_mid_pos(edge);
    // The direction is turned to run along the coedge and the normal to point out of the face, so
    // n * t points from the edge across the face. The sign against the ruling then tells on which
    // side of v = 0 the face lies.
    vector t = K0.point_direction(m);
    if (edge->sense())
        t = -t;
    if (c->sense())
        t = -t;
    vector n = S.point_normal(m);
    if (F->sense())
        n = -n;
    unit_vector const r = kind == edge_taper_swept ? draft_dir_ : get_ruling(m, &S, kind);
    interval const v_range = ((n * t) % r) > 0.0 ? interval(0.0, w) : interval(-w, 0.0);
    std::unique_ptr<curve> K(K0.make_copy());
    int reversed = 0;
    // The curve's direction crossed with the ruling has to agree with the surface normal.
    // Otherwise the copy K is reversed, and its parameter range and parameter-space curve must be
    // reversed with it; the edge's own curve stays untouched.
    if ((normalise(K0.point_direction(m) * r) % S.eval_normal(S.param(m))) < 0.0) {
        K->negate();
        u_range = interval(-u_range.end_pt(), -u_range.start_pt());
        reversed = 1;
    }
    bs2_owner pc;
    pc.c = bs2_curve_make(c);
    if (pc.c && reversed)
        bs2_curve_reverse(pc.c);
    if (kind == edge_taper_swept)
        return new spline(new swept_tpr_spl_sur(&S, K.get(), pc.c, draft_dir_, sin(angle), cos(angle), u_range,
                                                v_range, CLOSURE_UNSET));
    return new spline(new ruled_tpr_spl_sur(&S, K.get(), pc.c, draft_dir_, sin(angle), cos(angle),
                                            kind == edge_taper_u_ruled ? 1 : 0, u_range, v_range, CLOSURE_UNSET));
}

// Each step runs only if the one before it succeeded. The attributes must be in place before the
// general computation starts, and fix_edge needs the tool surfaces taken in the constructor.
int EDGE_TAPER::compute() { return check() && add_props() && fix_edge() && fix_vert() && TWEAK::compute(); }

// Gives attributes to edges of the tapered faces whose new curve follows directly from the old
// one: seams, smooth edges between two changing faces, and pieces of the taper edge itself. Edges
// that fit none of these are left without one.
int EDGE_TAPER::fix_edge() {
    for (int i = 0; i < n_faces_; ++i) {
        FACE *Fi = faces_[i];
        if (find_lop_blend_attrib(Fi))
            continue;
        EDGE *Ei = edges_[i];
        curve const &Ki = Ei->geometry()->equation();
        COEDGE *ci = coedge_on(Ei, Fi);
        for (LOOP *l = Fi->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            do {
                EDGE *R = c->edge();
                COEDGE *p = c->partner();
                // An edge can be met twice, from both of its coedges or from two tapered faces;
                // the attribute set the first time stands.
                if (R && R->geometry() && find_lop_attrib(R) == nullptr) {
                    curve const &KR = R->geometry()->equation();
                    // Both coedges in one loop mean a seam, where the face meets itself and has no
                    // second surface to give the edge's new curve.
                    int same = p && p->loop() == c->loop();
                    int skip = 0;
                    if (p && !same && KR.type() == 1) {
                        // A straight edge that does not reach the taper curve at either end is
                        // passed over altogether. One that does, and is smooth between two
                        // changing faces, is treated like a seam.
                        if (!Ki.test_point_tol(position_of(R->start()), resabs) &&
                            !Ki.test_point_tol(position_of(R->end()), resabs))
                            skip = 1;
                        else if (surface_changing(p) && lop_tangent_convexity(lop_calc_convexity(R, resnor)))
                            same = 1;
                    }
                    if (!skip && same) {
                        SURFACE *tool = tool_surface(i);
                        if (tool && tool->equation().type() == 10) {
                            // The end shared with the taper edge does not move, so the new curve
                            // is the tool's v line through that point.
                            VERTEX *Pv = (R->start() == Ei->start() || R->start() == Ei->end()) ? R->start() : R->end();
                            position const P = position_of(Pv);
                            surface const &T = tool->equation();
                            std::unique_ptr<curve> line(T.v_param_line(T.param(P).u));
                            if (line) {
                                vector dr = KR.point_direction(P);
                                // The attribute is made with the forward direction, so the new
                                // line has to run the same way as the old edge curve.
                                if (line->point_direction(P) % dr < 0.0)
                                    line->negate();
                                new ATTRIB_LOP_EDGE(R, make_curve(*line), lop_edge_dir_forward, inter_box_);
                            }
                        } else if (KR.type() == 1 && ci) {
                            position const P = static_cast<straight const &>(KR).root_point;
                            position foot = P;
                            EDGE *e = Ei;
                            // A root point already on the taper curve is its own foot; otherwise
                            // find_foot looks for it and may change e to a neighbouring edge. With
                            // no foot found the edge gets no attribute here.
                            int found = Ki.test_point_tol(P, resabs) ? 1 : find_foot(ci, P, foot, e);
                            if (found) {
                                std::unique_ptr<curve> line(KR.make_copy());
                                *line *= rot_about_edge(foot, e, ci);
                                new ATTRIB_LOP_EDGE(R, make_curve(*line), lop_edge_dir_forward, inter_box_);
                            }
                        }
                    } else if (!skip && R != Ei) {
                        FACE *f1 = lop_face_of(c), *f2 = p ? lop_face_of(p) : nullptr;
                        COEDGE *ei0 = Ei->coedge();
                        FACE *g1 = lop_face_of(ei0),
                             *g2 = ei0 && ei0->partner() ? lop_face_of(ei0->partner()) : nullptr;
                        // Catches further pieces of a taper edge that vertices cut up: same curve,
                        // or the same two faces in either order. They get the same plain attribute
                        // as Ei below.
                        if (KR == Ki || (f1 == g1 && f2 == g2) || (f1 == g2 && f2 == g1))
                            new ATTRIB_LOP_EDGE(R);
                    }
                }
                c = c->next();
            } while (c && c != l->start());
        }
        if (find_lop_attrib(Ei) == nullptr)
            new ATTRIB_LOP_EDGE(Ei);
    }
    return 1;
}

namespace {

struct vertex_check {
    EDGE_TAPER const *t;
    int i;
    VERTEX *V;
};

// Returns 0, which ends the scan, as soon as one face round V would carry the vertex away: a blend
// face, or a listed face whose taper edge does not end at V. Faces that are not listed do not
// count against it.
int coedge_keeps_vertex(COEDGE *c, void *data) {
    vertex_check const &v = *static_cast<vertex_check *>(data);
    FACE *f = lop_face_of(c);
    if (f == v.t->face(v.i))
        return 1;
    if (find_lop_blend_attrib(f))
        return 0;
    for (int j = 0; j < v.t->n_faces(); ++j)
        if (v.t->face(j) == f) {
            EDGE *e = v.t->edge(j);
            if (e->start() != v.V && e->end() != v.V)
                return 0;
        }
    return 1;
}

}  // namespace

int EDGE_TAPER::fix_vert() {
    for (int i = 0; i < n_faces_; ++i) {
        if (find_lop_blend_attrib(faces_[i]))
            continue;
        for (VERTEX *V : {edges_[i]->start(), edges_[i]->end()}) {
            if (find_lop_attrib(V))
                continue;
            vertex_check v{this, i, V};
            // The plain attribute marks the vertex as fixed, so it is placed just when no coedge
            // round V objects.
            if (scan_vertex_coedge(V, coedge_keeps_vertex, &v))
                new ATTRIB_LOP_VERTEX(V);
        }
    }
    return 1;
}

int EDGE_TAPER::get_edge_index(EDGE *e) const {
    for (int i = 0; i < n_edges_; ++i)
        if (edges_[i] == e)
            return i;
    return -1;
}

// Finds the taper edge for a face index, or -1 for a face that has none.
int EDGE_TAPER::get_edge_index(int fi) const {
    if (fi < 0 || fi >= n_faces_)
        return -1;
    FACE *f = faces_[fi];
    auto on_face = [&](EDGE *e) {
        COEDGE *c = e->coedge();
        return c && (lop_face_of(c) == f || (c->partner() && lop_face_of(c->partner()) == f));
    };
    // Lines the two lists up at their ends, which fits when extra faces stand in front: with 5
    // faces and 3 edges, face 4 gives edge 2. Since this may not hold, the edge is checked to lie
    // on the face, and the whole list is searched if it does not.
    int const direct = fi + n_edges_ - n_faces_;
    if (direct >= 0 && direct < n_edges_ && on_face(edges_[direct]))
        return direct;
    for (int i = 0; i < n_edges_; ++i)
        if (on_face(edges_[i]))
            return i;
    return -1;
}

// Reads the kind from the new surface. Tapered planes and cones give edge_taper_none, for which
// callers classify the old surface instead.
edge_taper_type EDGE_TAPER::get_taper_type(COEDGE *c) const {
    SURFACE *s = get_surface(c);
    if (s == nullptr)
        return edge_taper_none;
    surface const &q = s->equation();
    if (named(q, "swepttapersur-spline"))
        return edge_taper_swept;
    if (named(q, "ruledtapersur-spline")) {
        auto const *r = static_cast<ruled_tpr_spl_sur const *>(taper_def(q));
        return r && r->u_ruled() ? edge_taper_u_ruled : edge_taper_v_ruled;
    }
    return edge_taper_none;
}

// Tells whether the new surface of c's face is a taper spline still standing on the curve cu.
int EDGE_TAPER::check_taper_curves(curve const *cu, COEDGE *c) const {
    SURFACE *s = get_surface(c);
    if (s == nullptr || !taper_spline(s->equation()))
        return 0;
    taper_spl_sur const *t = taper_def(s->equation());
    return t && lop_curves_equal(t->def_curve(), cu);
}

// The turn that carries old points of c's face near f to the tapered face: about an axis through
// f, square to both the ruling and the surface normal.
transf EDGE_TAPER::rot_about_edge(position const &f, EDGE *e, COEDGE *c) const {
    FACE *F = lop_face_of(c);
    double theta = draft_angle_;
    surface const &S = F->geometry()->equation();
    unit_vector const n = S.point_normal(f);
    edge_taper_type kind = get_taper_type(c);
    if (kind == edge_taper_none)
        kind = lop_surface_ruled_or_swept(&S, &c->edge()->geometry()->equation(), draft_dir_);
    position p = f;
    unit_vector const r =
        kind == edge_taper_u_ruled || kind == edge_taper_v_ruled ? get_ruling(p, &S, kind) : draft_dir_;
    unit_vector axis = normalise(r * n);
    // Following the edge's direction does not change the turn. If the axis is flipped here, the
    // sign test below comes out the other way and leaves theta alone, and -theta about one axis
    // equals theta about its opposite.
    if (axis % e->geometry()->equation().point_direction(f) < 0.0)
        axis = -axis;
    if (((axis * r) % n) > 0.0)
        theta = -theta;
    if (F->sense())
        theta = -theta;
    vector const o = f - position(0, 0, 0);
    return translate_transf(-o) * rotate_transf(theta, axis) * translate_transf(o);
}

int EDGE_TAPER::rotate_vec_about_edge(EDGE *e, COEDGE *c, position const &p, unit_vector &v) const {
    position foot;
    // A copy is passed because find_foot may move on to another edge; the caller's pointer and, on
    // failure, v stay unchanged.
    EDGE *edge = e;
    if (!find_foot(c, p, foot, edge))
        return 0;
    v = v * rot_about_edge(foot, edge, c);
    return 1;
}

// Finds the point of the taper edge whose ruling runs through p. It tries an existing taper's
// parameters first, then samples, then relaxation, and goes on to further edges between the same
// two faces. On success e is the edge that holds the foot; on failure foot is p and e is
// unchanged.
int EDGE_TAPER::find_foot(COEDGE *c, position const &p, position &foot, EDGE *&e) const {
    foot = p;
    SURFACE *old = get_old_surface(c);
    if (old && taper_spline(old->equation())) {
        taper_spl_sur const *t = taper_def(old->equation());
        if (t && t->def_curve() && check_taper_curves(t->def_curve(), c)) {
            curve const &d = *t->def_curve();
            // On a taper, u runs along the definition curve, so p's own u gives the foot without a
            // search. A point already on the curve is its own foot.
            if (!d.test_point_tol(p, resabs))
                foot = d.eval_position(old->equation().param(p).u);
            return 1;
        }
    }
    FACE *F = lop_face_of(c);
    if (F == nullptr || e == nullptr)
        return 0;
    surface const &S = old ? old->equation() : F->geometry()->equation();
    edge_taper_type kind = get_taper_type(c);
    if (kind == edge_taper_none)
        kind = lop_surface_ruled_or_swept(&S, &c->edge()->geometry()->equation(), draft_dir_);
    int const ruled = kind == edge_taper_u_ruled || kind == edge_taper_v_ruled;
    COEDGE *first = coedge_on(e, F);
    if (first == nullptr)
        return 0;
    FACE *Fp = first->partner() ? lop_face_of(first->partner()) : nullptr;
    // Normal of the plane through p that holds both the draft and the surface normal. It vanishes
    // when these two are parallel, and the relaxation is then left out.
    unit_vector const relax_normal = normalise(S.point_normal(p) * draft_dir_);
    COEDGE *k = first;
    EDGE *E = e;
    // Bounded by one turn of the loop: a loop with no further coedge on Fp cannot cycle.
    int const loop_length = [&] {
        int n = 0;
        COEDGE *x = first;
        do {
            ++n;
            x = x->next();
        } while (x && x != first && n < 100000);
        return n;
    }();
    for (int visited = 0; visited <= loop_length; ++visited) {
        curve const &K = E->geometry()->equation();
        interval const cr = curve_range(E);
        double best_g = 0.0;
        double best_t = cr.start_pt();
        int have = 0;
        for (int i = 0; i <= 9; ++i) {
            double const t = cr.interpolate(i / 9.0);
            position a = K.eval_position(t);
            vector const pa = p - a;
            // Also keeps a zero vector out of normalise just below.
            if (pa.len() < resabs) {
                foot = a;
                e = E;
                return 1;
            }
            unit_vector const r = ruled ? get_ruling(a, &S, kind) : draft_dir_;
            // The sine of the angle between the ruling and the line from the sample to p: 0 when p
            // lies on that ruling, 0.5 at 30 degrees. Either sense of the ruling gives the same
            // value.
            double const g = (normalise(pa) * r).len();
            if (!have || g < best_g) {
                best_g = g;
                best_t = t;
                have = 1;
            }
        }
        if (best_g < resnor) {
            foot = K.eval_position(best_t);
            e = E;
            return 1;
        }
        if (!VEC_zero(relax_normal, resnor)) {
            // No sample was exact, so the best one starts a search for where the curve crosses the
            // plane. The point found counts only if p lies along the draft from it, since a curve
            // can cross the plane elsewhere.
            BOUNDED_CURVE bc(&K, cr);
            CVEC cv(&bc, best_t);
            if (cv.relax_to_plane(p, relax_normal)) {
                position const b = cv.P();
                if ((normalise(p - b) * draft_dir_).len() < resnor) {
                    foot = b;
                    e = E;
                    return 1;
                }
            }
        }
        // On along the loop to the next coedge beside Fp.
        COEDGE *next = nullptr;
        for (COEDGE *x = k->next(); x && x != first; x = x->next())
            if (x->partner() && lop_face_of(x->partner()) == Fp) {
                next = x;
                break;
            }
        if (next == nullptr)
            break;
        k = next;
        E = k->edge();
    }
    foot = p;
    return 0;
}

// Moves a point of the old face to the tapered one. A face without a taper edge leaves p as it is
// and succeeds; a missing foot also gives p back, but returns 0. A point at its foot lies on the
// axis and is not turned.
int EDGE_TAPER::correspond_point(COEDGE *c, position const &p, double const &, unit_vector const &,
                                 unit_vector const &, position &out) const {
    int const i = get_edge_index(get_face_index(lop_face_of(c)));
    if (i < 0) {
        out = p;
        return 1;
    }
    position foot;
    EDGE *e = edges_[i];
    if (!find_foot(c, p, foot, e)) {
        out = p;
        return 0;
    }
    out = (p - foot).len() > resabs ? p * rot_about_edge(foot, e, c) : p;
    return 1;
}

// Estimates the step from pa to the new edge by crossing two lines, one in each face and square to
// dir. The line of a tapered face is turned with its taper first; if no foot is found it keeps its
// old direction.
vector EDGE_TAPER::extend_point(COEDGE *c, position const &p, double const &, unit_vector const &dir,
                                position const &pa, unit_vector const &na, position const &pb,
                                unit_vector const &nb) {
    int const ia = get_edge_index(get_face_index(lop_face_of(c)));
    int const ib = c->partner() ? get_edge_index(get_face_index(lop_face_of(c->partner()))) : -1;
    if (ia < 0 && ib < 0)
        return p - pa;
    unit_vector la = normalise(dir * na), lb = normalise(nb * dir);
    if (ia >= 0)
        rotate_vec_about_edge(edges_[ia], c, p, la);
    if (ib >= 0)
        rotate_vec_about_edge(edges_[ib], c->partner(), p, lb);
    position meet;
    lop_int_lines(pa, la, pb, lb, meet);
    return meet - pa;
}

position EDGE_TAPER::estimate_point(COEDGE *c, position const &p, position const &) {
    position out = p;
    // The result can be ignored, because out is p whenever no foot is found.
    correspond_point(c, p, 0.0, NULL_REF, NULL_REF, out);
    return out;
}

int edge_taper_faces(int n, FACE **faces, EDGE *const *edges, unit_vector const &direction, double angle,
                     position low, position high) {
    return lop_converted_run<EDGE_TAPER>(
        n, faces, [&](int &ok) { return new EDGE_TAPER(n, faces, edges, direction, angle, low, high, ok); });
}

// Checks the arguments when checking is on, then runs the taper and returns its outcome.
outcome api_edge_taper_faces(int n, FACE *const *faces, EDGE *const *edges, unit_vector const &direction,
                             double const &angle, position low, position high) {
    // No trace lines: the frame is opened without them.
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        if (api_check_on()) {
            if (n < 1)
                sys_error(LOP_TWK_NO_FACE);
            for (int i = 0; i < n; ++i) {
                check_face(faces[i]);
                check_edge(edges[i]);
                COEDGE *c = edges[i]->coedge();
                // The face may lie on either side of the edge, so the partner's face is tried when
                // the first does not match.
                FACE *f = lop_face_of(c);
                if (f != faces[i])
                    f = c && c->partner() ? lop_face_of(c->partner()) : nullptr;
                if (f != faces[i])
                    sys_error(LOP_TWK_NO_EDGE);
            }
            if (fabs(direction.len() - 1.0) > resnor)
                sys_error(LOP_TAP_BAD_NORMAL);
            unit_vector draft = direction;
            // The draft is compared with edge directions held in the body's own space. The body is
            // taken from the first face and its transform is used for the whole list.
            BODY *body = lop_body_of(faces[0]);
            if (body && body->transform())
                draft = draft * body->transform()->transform().inverse();
            for (int i = 0; i < n; ++i) {
                if (find_lop_blend_attrib(faces[i]))
                    continue;
                COEDGE *c = edges[i]->coedge();
                // An edge along the draft has no taper about it. The partner starts at the other
                // end, so testing both coedges covers both ends of a curved edge.
                if (c && (coedge_start_dir(c) * draft).len() < resnor)
                    sys_error(LOP_TWK_NO_EDGE);
                if (c && c->partner() && (coedge_start_dir(c->partner()) * draft).len() < resnor)
                    sys_error(LOP_TWK_NO_EDGE);
            }
            // Refuses a zero taper and anything within resnor of a right angle, where the tangent
            // and the divisions by the cosine above would run away.
            if (fabs(angle) < resnor || angle < resnor - right_angle || angle > right_angle - resnor)
                sys_error(LOP_TAP_BAD_ANGLE);
            lop_check_box(low, high);
        }
        result = api_result(
            edge_taper_faces(n, const_cast<FACE **>(faces), edges, direction, angle, low, high));
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    return result;
}
