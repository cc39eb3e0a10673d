/*
 * Replaces the surfaces of pipe faces by rolling-ball blends between the faces on their two sides.
 * For each pipe the two spring coedges are found, the surfaces beyond them copied as supports, the
 * spine kept or computed again by intersecting the offset supports, and a blend approximated along
 * it. Edges and vertices then receive attributes, and a TWEAK applies all the new surfaces
 * together. Analyses of one set share a surfaces array parallel to the faces array, so a pipe that
 * supports another is found already solved. Attributes must be in place before the pcurves are
 * dropped, and both before the TWEAK runs.
 */
#include "facemover/api/lop_pipes.h"

#include <math.h>

#include <memory>
#include <utility>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_api_frame.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/march/ssi.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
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
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/intcur/proj_int_cur.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/pipe_spl_sur.h"
#include "kernel/kerngeom/splsur/rb_blend_spl_sur.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/par_box.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/same_surfaces.h"

// On by default. The replace_pipes() form with the neighbours argument looks this option up by
// name; the other form and api_convert_pipes() run whatever its setting.
option_header lop_convert_pipe_option("lop_convert_pipe", 1);

namespace {

int pipe_face(FACE *f) { return f && f->geometry() && SUR_is_pipe(f->geometry()->equation()); }

// The static_cast relies on pipe_face() having accepted the surface, so that test must stay first.
// A spline whose definition is not a pipe_spl_sur still gives null.
pipe_spl_sur const *pipe_of(FACE *f) {
    if (!pipe_face(f))
        return nullptr;
    spline const &s = static_cast<spline const &>(f->geometry()->equation());
    return dynamic_cast<pipe_spl_sur const *>(s.get_spl_sur());
}

int intersection_curve(EDGE *e) {
    return e && e->geometry() && dynamic_cast<intcurve const *>(&e->geometry()->equation()) != nullptr;
}

// A projected curve on the edge settles the matter without looking at the faces. Otherwise the
// edge must have a partner and count as tangent within 100 * resnor, a looser angle than resnor
// itself.
int spring_coedge(COEDGE *c) {
    EDGE *e = c->edge();
    if (e && e->geometry())
        if (intcurve const *ic = dynamic_cast<intcurve const *>(&e->geometry()->equation()))
            if (dynamic_cast<proj_int_cur const *>(&ic->get_int_cur()))
                return 1;
    return c->partner() && lop_tangent_convexity(lop_calc_convexity(c, 100 * resnor));
}

// Every coedge of the face's loops.
template <class F>
void each_coedge(FACE *f, F fn) {
    // Loops without a start coedge are skipped, and a chain that ends in null stops the walk just
    // as a return to the start does. The next coedge is read after fn has run, so fn must not
    // unlink the one it is given.
    for (LOOP *l = f ? f->loop() : nullptr; l; l = l->next()) {
        COEDGE *c = l->start();
        if (c == nullptr)
            continue;
        do {
            fn(c);
            c = c->next();
        } while (c && c != l->start());
    }
}

// A SURFACE of a copy of the face's surface, negated when the face is reversed; one use held.
SURFACE *sided_copy(FACE *f, surface const &s) {
    // Negating the copy folds the face's sense into the surface, so code that uses the result
    // needs no separate sense flag. The caller owes one give_back() for it.
    std::unique_ptr<surface> copy(s.make_copy());
    if (f->sense())
        copy->negate();
    SURFACE *S = make_surface(*copy);
    S->add();
    return S;
}

// Nulling the caller's pointer makes a second call do nothing, which release() and the destructors
// rely on.
void give_back(SURFACE *&s) {
    if (s)
        s->remove();
    s = nullptr;
}

// Working geometry of one step of process(), freed however the step ends.
struct working_supports {
    SURFACE *left = nullptr, *right = nullptr;
    ~working_supports() {
        give_back(left);
        give_back(right);
    }
};

struct contact_curves {
    curve *c0 = nullptr, *c1 = nullptr;
    ~contact_curves() {
        delete c0;
        delete c1;
    }
};

// One discontinuity listed under order 0, 1, 2 or 3 is enough to answer 1.
int discontinuous(curve const &c) {
    for (int order = 0; order <= 3; ++order) {
        int n = 0;
        c.discontinuities(n, order);
        if (n > 0)
            return 1;
    }
    return 0;
}

}  // namespace

// ---- analyse_pipe

analyse_pipe::analyse_pipe(FACE *face, box const &bx, int n, FACE **faces, SURFACE **surfaces)
    : analyse_pipe(face, bx, n, faces, surfaces, nullptr) {}

// A face that is no pipe, or a pipe without a spine, leaves spine_ null, and process() then has
// nothing to build. A face that is not in the faces array keeps a negative index_, so its result
// is never stored there. The caller pointer chains nested analyses together.
analyse_pipe::analyse_pipe(FACE *face, box const &bx, int n, FACE **faces, SURFACE **surfaces,
                           analyse_pipe const *caller)
    : n_(n), faces_(faces), surfaces_(surfaces), face_(face), bx_(bx), caller_(caller) {
    for (int i = 0; faces_ && i < n_ && index_ < 0; ++i)
        if (faces_[i] == face_)
            index_ = i;
    pipe_ = pipe_of(face_);
    if (pipe_ == nullptr || pipe_->spine() == nullptr)
        return;
    spine_ = pipe_->spine()->make_copy();
    // The box takes in the whole spine, because later surface ranges and spine limits are cut from
    // it.
    bx_ |= spine_->bound(spine_->param_range());
    double const r = fabs(pipe_->pipe_radius());
    left_offset_ = right_offset_ = convex() ? -r : r;
}

analyse_pipe::analyse_pipe(analyse_pipe &&other) noexcept { take(other); }

analyse_pipe &analyse_pipe::operator=(analyse_pipe &&other) noexcept {
    if (this != &other) {
        release();
        take(other);
    }
    return *this;
}

analyse_pipe::~analyse_pipe() { release(); }

// Borrowed pointers and plain values are copied, while owned ones are exchanged for null so that
// the source's destructor does not free them too. Whatever this object owned is overwritten, so an
// object in use must go through release() first, as the assignment does.
void analyse_pipe::take(analyse_pipe &o) {
    n_ = o.n_;
    faces_ = o.faces_;
    surfaces_ = o.surfaces_;
    face_ = o.face_;
    bx_ = o.bx_;
    index_ = o.index_;
    pipe_ = o.pipe_;
    new_spine_ = o.new_spine_;
    left_offset_ = o.left_offset_;
    right_offset_ = o.right_offset_;
    right_spring_ = o.right_spring_;
    left_spring_ = o.left_spring_;
    result_ = o.result_;
    caller_ = o.caller_;
    spine_ = std::exchange(o.spine_, nullptr);
    left_surface_ = std::exchange(o.left_surface_, nullptr);
    right_surface_ = std::exchange(o.right_surface_, nullptr);
    old_left_surface_ = std::exchange(o.old_left_surface_, nullptr);
    old_right_surface_ = std::exchange(o.old_right_surface_, nullptr);
    left_pcurve_ = std::exchange(o.left_pcurve_, nullptr);
    right_pcurve_ = std::exchange(o.right_pcurve_, nullptr);
    left_bs2_curve_ = std::exchange(o.left_bs2_curve_, nullptr);
    right_bs2_curve_ = std::exchange(o.right_bs2_curve_, nullptr);
}

void analyse_pipe::release() {
    delete spine_;
    spine_ = nullptr;
    give_back(left_surface_);
    give_back(right_surface_);
    give_back(old_left_surface_);
    give_back(old_right_surface_);
    delete left_pcurve_;
    delete right_pcurve_;
    left_pcurve_ = right_pcurve_ = nullptr;
    if (left_bs2_curve_)
        bs2_curve_delete(left_bs2_curve_);
    if (right_bs2_curve_)
        bs2_curve_delete(right_bs2_curve_);
}

interval analyse_pipe::v_range() const { return spine_ ? spine_->param_range() : interval(); }

// The sign of the radius and the sense of the face each flip the side, so two flips cancel. Radius
// 2 on a forward face and radius -2 on a reversed one both give 1; radius 2 on a reversed face
// gives 0.
int analyse_pipe::convex() const {
    int const negative = pipe_ && pipe_->pipe_radius() < 0.0;
    int const reversed = face_ && face_->sense() != 0;
    return negative == reversed;
}

closed_forms analyse_pipe::u_closure() const {
    surface const &s = face_->geometry()->equation();
    // Periodic is tested before closed, because a periodic surface is closed as well and would
    // otherwise be reported as merely closed.
    return s.periodic_u() ? CLOSURE_PERIODIC : s.closed_u() ? CLOSURE_CLOSED : CLOSURE_OPEN;
}

closed_forms analyse_pipe::v_closure() const {
    if (spine_ == nullptr)
        return CLOSURE_OPEN;
    return spine_->periodic() ? CLOSURE_PERIODIC : spine_->closed() ? CLOSURE_CLOSED : CLOSURE_OPEN;
}

// Adds half the length at each end, which doubles the range: u from 0 to 4 becomes -2 to 6. A
// surface with an infinite or empty range in either direction is left as it is.
void analyse_pipe::extend_surface(surface &s) {
    interval u = s.param_range_u(), v = s.param_range_v();
    if (!u.finite() || !v.finite() || u.empty() || v.empty())
        return;
    double const hu = u.length() / 2, hv = v.length() / 2;
    ::extend_surface(s, par_box(interval(u.start_pt() - hu, u.end_pt() + hu),
                                interval(v.start_pt() - hv, v.end_pt() + hv)));
}

// Walks from this analysis up through its callers. Without it two neighbouring pipes would each
// start an analysis of the other without end.
int analyse_pipe::under_analysis(FACE *f) const {
    for (analyse_pipe const *a = this; a; a = a->caller_)
        if (a->face_ == f)
            return 1;
    return 0;
}

// A spring runs along the spine, so the coedge whose direction is closest to parallel wins on each
// side. The length of the cross product is the sine of the angle: coedges at 5 and 20 degrees give
// about 0.09 and 0.34, and the first is kept. The sign of the dot product picks the side, with the
// spine for right and against it for left; a coedge square to the spine is neither.
void analyse_pipe::find_springs() {
    double best_right = 1.0, best_left = 1.0;
    double const r = fabs(left_offset_);
    int const cvx = convex();
    each_coedge(face_, [&](COEDGE *c) {
        if (c->edge() == nullptr || c->edge()->geometry() == nullptr || !spring_coedge(c))
            return;
        position const m = coedge_mid_pos(c);
        unit_vector const N = coedge_mid_norm(c);
        // Steps one radius from the coedge's middle to the ball's centre, against the normal on a
        // convex pipe and along it otherwise, so the spine parameter is sought from a point near
        // the spine.
        position const q = cvx ? m - r * N : m + r * N;
        unit_vector const T = spine_->eval_direction(spine_->param(q));
        unit_vector const D = coedge_mid_dir(c);
        double const s = (T * D).len(), dot = T % D;
        if (dot > 0.0 && s < best_right) {
            best_right = s;
            right_spring_ = c;
        } else if (dot < 0.0 && s < best_left) {
            best_left = s;
            left_spring_ = c;
        }
    });
}

// Fills support with the surface the new blend will rest on, and old with a copy of the
// neighbour's present surface, by which add_edge_attributes() later recognises the neighbour. When
// the neighbour is a pipe that cannot be solved, support stays null while old is still set, and
// process() then builds no blend.
void analyse_pipe::find_support(COEDGE *spring, SURFACE *&support, SURFACE *&old) {
    FACE *F = lop_face_of(spring->partner());
    if (F == nullptr || F->geometry() == nullptr)
        return;
    if (pipe_face(F)) {
        // A support under analysis further up would analyse us again: it counts as missing.
        if (!under_analysis(F)) {
            // The nested analysis gets the same arrays, so the result of a neighbour that belongs
            // to the set is stored there and its own turn just fetches it.
            analyse_pipe sub(F, bx_, n_, faces_, surfaces_, this);
            if (SURFACE *r = sub.process()) {
                support = sided_copy(F, r->equation());
                // The result of a face outside the set is used here only.
                if (sub.index() < 0 && r->use_count() == 0)
                    r->lose();
            }
        }
    } else {
        support = sided_copy(F, F->geometry()->equation());
    }
    old = sided_copy(F, F->geometry()->equation());
}

// Both springs must have been found; process() calls this after both supports exist, which implies
// it. A pipe neighbour forces a new spine because its support is a rebuilt surface, no longer the
// one the old spine was made for.
int analyse_pipe::needs_new_spine() const {
    if (pipe_face(lop_face_of(right_spring_->partner())) || pipe_face(lop_face_of(left_spring_->partner())))
        return 1;
    interval const r = spine_->param_range();
    if (r.finite()) {
        double const gap = (spine_->eval_position(r.start_pt()) - spine_->eval_position(r.end_pt())).len();
        // The ends of a finite spine must meet exactly when the curve says it is closed. Either
        // mismatch, ends together on an open curve or apart on a closed one, asks for a new spine.
        if ((gap < resabs) != (spine_->closed() != 0))
            return 1;
    }
    if (discontinuous(*spine_))
        return 1;
    for (COEDGE *c : {right_spring_, left_spring_})
        if (discontinuous(c->edge()->geometry()->equation()))
            return 1;
    return 0;
}

// Gives the face's new surface, or null when there is no spine, a support is missing or the
// approximation fails. No use is added to the result here, so the caller has to add one or lose
// the surface.
SURFACE *analyse_pipe::process() {
    if (index_ >= 0 && surfaces_ && surfaces_[index_])
        return surfaces_[index_];
    if (spine_ == nullptr)
        return nullptr;
    find_springs();
    if (right_spring_)
        find_support(right_spring_, right_surface_, old_right_surface_);
    if (left_spring_)
        find_support(left_spring_, left_surface_, old_left_surface_);
    if (left_surface_ && right_surface_) {
        // The middle, its point and its direction are taken before unlimit(), while the spine
        // still has its original range.
        double const mid = v_range().mid_pt();
        position P = spine_->eval_position(mid);
        unit_vector T0 = spine_->eval_direction(mid);
        double const vP = mid;
        int const meet = right_spring_->end() == left_spring_->start() || right_spring_->start() == left_spring_->end();
        // An elliptic spine whose two springs share a vertex keeps its limits; other spines are
        // opened up so that the blend can run past the old ends.
        if (!(dynamic_cast<ellipse const *>(spine_) && meet))
            spine_->unlimit();
        working_supports w;
        w.left = make_surface(left_surface_->equation());
        w.left->add();
        w.right = make_surface(right_surface_->equation());
        w.right->add();
        if (needs_new_spine()) {
            // The offset supports may meet outside the present extent of the faces, so both are
            // widened before the intersection is sought.
            for (SURFACE *s : {w.left, w.right}) {
                surface &eq = const_cast<surface &>(s->equation());
                eq.unlimit();
                extend_surface(eq);
            }
            curve *found = compute_new_spine(w.left, w.right, left_offset_, right_offset_, bx_, P, T0,
                                             left_pcurve_, right_pcurve_, left_bs2_curve_, right_bs2_curve_);
            // When no intersection is found the old spine stays, and the blend is still tried on
            // it.
            if (found) {
                delete spine_;
                spine_ = found;
                new_spine_ = 1;
            }
        } else {
            auto across = [](COEDGE *spring, int reverse_when_reversed) -> bs2_curve {
                COEDGE *p = spring->partner();
                if (p == nullptr || p->geometry() == nullptr)
                    return nullptr;
                pcurve const pc = p->geometry()->equation();
                if (pc.cur() == nullptr)
                    return nullptr;
                bs2_curve b = bs2_curve_copy(pc.cur());
                // The blend's curves must run along the spine. The right spring runs with the
                // spine, so its partner runs against it, and flag 0 reverses a pcurve that is not
                // marked reversed. The left partner already runs with the spine, and flag 1
                // reverses just a curve that is marked reversed.
                if ((pc.reversed() != 0) == (reverse_when_reversed != 0))
                    bs2_curve_reverse(b);
                return b;
            };
            right_bs2_curve_ = across(right_spring_, 0);
            left_bs2_curve_ = across(left_spring_, 1);
        }
        int const cvx = convex();
        surface const &L = w.left->equation(), &R = w.right->equation();
        // An unbounded spine is blended over its stretch in the box of interest: the blend
        // approximates over its defining curve's range.
        interval const vr;
        if (!spine_->param_range().finite())
            spine_->limit(spine_->param_range(bx_));
        // Surface, bs2 curve and offset of a support have to change places together. The
        // right-first order belongs with the negation of the finished spline below, which is made
        // on the same condition.
        rb_blend_spl_sur *blend =
            cvx ? new rb_blend_spl_sur(R, L, right_bs2_curve_, left_bs2_curve_, *spine_, vr, right_offset_,
                                       left_offset_, u_closure(), v_closure())
                : new rb_blend_spl_sur(L, R, left_bs2_curve_, right_bs2_curve_, *spine_, vr, left_offset_,
                                       right_offset_, u_closure(), v_closure());
        spline sp(blend);
        // A new spine has its own parameters, and compute_new_spine() moved P onto it, so the
        // value is derived from P again; the old spine keeps its middle parameter.
        double const v = new_spine_ ? spine_->param(P) : vP;
        int const made = blend->make_approximating_surface(-1, NULL_REF, v, bx_);
        if (made) {
            if (cvx)
                sp.negate();
            result_ = make_surface(sp);
        }
    }
    // A nested analysis of a face outside the set serves as a support and must leave that face's
    // edges unmarked. Edges come before vertices because the vertex test reads the edge
    // attributes.
    if (result_ && (index_ >= 0 || caller_ == nullptr)) {
        if (add_edge_attributes())
            add_vertex_attributes();
    }
    if (result_ && index_ >= 0 && surfaces_)
        surfaces_[index_] = result_;
    return result_;
}

// The lines of the new surface at the two ends of its u range are the contact curves, where the
// blend touches its supports. Each spring edge gets a copy of the one on its side as its new
// curve. Answers 0 when a contact curve or the right spring is missing, and the vertices are then
// left alone too.
int analyse_pipe::add_edge_attributes() {
    surface const &S = result_->equation();
    interval const u = S.param_range_u();
    contact_curves cc;
    cc.c0 = S.v_param_line(u.start_pt());
    cc.c1 = S.v_param_line(u.end_pt());
    if (cc.c0 == nullptr || cc.c1 == nullptr || right_spring_ == nullptr)
        return 0;
    auto dist = [](curve const *c, position const &p) {
        position foot;
        c->point_perp(p, foot);
        return (foot - p).len();
    };
    position V = right_spring_->start()->geometry()->coords();
    double d0 = dist(cc.c0, V), d1 = dist(cc.c1, V);
    // Where both contact curves pass through the start vertex it cannot tell them apart, so the
    // middle of the spring decides instead.
    if (d0 < resabs && d1 < resabs) {
        V = coedge_mid_pos(right_spring_);
        d0 = dist(cc.c0, V);
        d1 = dist(cc.c1, V);
    }
    // A curve within resabs wins outright, otherwise the nearer one: distances of 0.3 and 5 choose
    // c0. The left contact is simply the other curve.
    curve const *right = d0 < resabs ? cc.c0 : d1 < resabs ? cc.c1 : d0 < d1 ? cc.c0 : cc.c1;
    curve const *left = right == cc.c0 ? cc.c1 : cc.c0;
    each_coedge(face_, [&](COEDGE *c) {
        EDGE *e = c->edge();
        // The first attribute put on an edge stands, so an edge shared by two pipes keeps what the
        // earlier analysis gave it.
        if (e == nullptr || find_lop_attrib(e))
            return;
        if (!spring_coedge(c)) {
            if (!intersection_curve(e))
                new ATTRIB_LOP_EDGE(e);
            return;
        }
        FACE *F = lop_face_of(c->partner());
        if (F == nullptr || F->geometry() == nullptr)
            return;
        SURFACE *S1 = sided_copy(F, F->geometry()->equation());
        struct drop {
            SURFACE *&s;
            ~drop() { give_back(s); }
        } dropped{S1};
        int const prop = prop_edge(c);
        if (!prop && !intersection_curve(e)) {
            new ATTRIB_LOP_EDGE(e);
            return;
        }
        curve const *contact = nullptr;
        int is_left = 0;
        // The neighbour still carries its present surface, so it is compared with the old copies
        // and not with the rebuilt supports. Left is tested first and wins if both match.
        if (old_left_surface_ && same_surfaces(S1, 0, old_left_surface_, 0)) {
            contact = left;
            is_left = 1;
        } else if (old_right_surface_ && same_surfaces(S1, 0, old_right_surface_, 0)) {
            contact = right;
        }
        if (contact == nullptr) {
            if (!prop && !pipe_face(F))
                new ATTRIB_LOP_EDGE(e);
            return;
        }
        unit_vector dir = coedge_start_dir(c);
        // The new curve has to run the way of the edge, not of the coedge, so the direction is
        // turned first and the contact copy is then negated if it points against it.
        if (c->sense() != e->sense())
            dir = -dir;
        position const sv = c->start()->geometry()->coords();
        std::unique_ptr<curve> k(contact->make_copy());
        if (dir % k->eval_direction(k->param(sv)) <= 0.0)
            k->negate();
        CURVE *cu = make_curve(*k);
        ATTRIB_LOP_EDGE *a = new ATTRIB_LOP_EDGE(e, cu, lop_edge_dir_forward, bx_);
        pcurve *pc = is_left ? left_pcurve_ : right_pcurve_;
        if (new_spine_ && pc) {
            // The partner of the right spring runs against the spine, so the pcurve is turned for
            // the copy and turned back afterwards. Without the second negation the next edge on
            // this side would get it the wrong way round.
            if (!is_left)
                pc->negate();
            a->set_pcurve(c->partner(), new PCURVE(*pc));
            if (!is_left)
                pc->negate();
        }
    });
    return 1;
}

namespace {
// Answers 1 unless the edge carries exactly one new curve and the coedge's end lies resabs or more
// away from it.
int ends_on_its_curve(COEDGE *c, void *) {
    ATTRIB_LOP_EDGE *a = c->edge() ? find_lop_attrib(c->edge()) : nullptr;
    if (a == nullptr || a->no_of_geom_curves() != 1 || a->geom_curve(0) == nullptr)
        return 1;
    position const p = c->end()->geometry()->coords();
    position foot;
    a->geom_curve(0)->point_perp(p, foot);
    return (foot - p).len() < resabs;
}
}  // namespace

int analyse_pipe::add_vertex_attributes() {
    each_coedge(face_, [&](COEDGE *c) {
        VERTEX *v = c->start();
        if (v == nullptr || find_lop_attrib(v) || simple_prop(v))
            return;
        if (scan_vertex_coedge(v, ends_on_its_curve, nullptr))
            new ATTRIB_LOP_VERTEX(v);
    });
    return 1;
}

int analyse_pipe::remove_edge_attributes() {
    each_coedge(face_, [](COEDGE *c) {
        if (ATTRIB_LOP_EDGE *a = c->edge() ? find_lop_attrib(c->edge()) : nullptr)
            a->lose();
    });
    return 1;
}

int analyse_pipe::remove_vertex_attributes() {
    each_coedge(face_, [](COEDGE *c) {
        if (ATTRIB_LOP_VERTEX *a = c->start() ? find_lop_attrib(c->start()) : nullptr)
            a->lose();
    });
    return 1;
}

// A pcurve on the pipe describes the old surface, so it goes wherever the edge has a fixed
// attribute. The attributes come from process(), which must therefore have run first. Coedges on
// the neighbouring faces keep theirs.
int analyse_pipe::remove_pcurves() {
    each_coedge(face_, [](COEDGE *c) {
        ATTRIB_LOP_EDGE *a = c->edge() ? find_lop_attrib(c->edge()) : nullptr;
        if (a && a->fixed() && c->geometry())
            c->set_geometry(nullptr);
    });
    return 1;
}

// ---- the spine of a rolling ball

namespace {

struct ssi_records {
    surf_surf_int *list = nullptr;
    ~ssi_records() {
        while (list) {
            surf_surf_int *n = list->next;
            delete list;
            list = n;
        }
    }
};

}  // namespace

// The ball's centre stays at offset lo from one support and ro from the other, so its path is the
// intersection of the two offset surfaces. The caller owns the returned curve. On a null return
// the pcurves and bs2 curves passed in are untouched, but p may already have moved to the point
// found.
curve *compute_new_spine(SURFACE *left, SURFACE *right, double const &lo, double const &ro, box const &b,
                         position &p, unit_vector &t, pcurve *&left_pc, pcurve *&right_pc, bs2_curve &left_bs2,
                         bs2_curve &right_bs2) {
    surface const &L = left->equation(), &R = right->equation();
    std::unique_ptr<BOUNDED_SURFACE> b0(BSF_make_bounded_surface(&L, L.param_range(b)));
    std::unique_ptr<BOUNDED_SURFACE> b1(BSF_make_bounded_surface(&R, R.param_range(b)));
    ssi_records found;
    {
        SSI ssi(b0.get(), b1.get(), b, resfit, resabs, 1, 0, 0, lo, ro);
        ssi.set_terminating_parameter(10000);
        SSI_FVAL &v = ssi.ssi_fval();
        // The foot of p on the base surface, the other point placed from it.
        if (!v.overwrite_svec(ssi.base_sf().param(p)) || v.incomplete())
            return nullptr;
        FVAL_2V &near = ssi.nearpoint(v, par_box(interval(0, 1), interval(0, 1)));
        if (is_null_ref(near))
            return nullptr;
        p = static_cast<SSI_FVAL &>(near).P();
        ssi.add_help_point(near, null);
        found.list = ssi.intersect();
        ssi.remove_results();
    }
    if (found.list == nullptr || found.list->int_curve == nullptr)
        return nullptr;
    surf_surf_int &first = *found.list;
    // Just the first record is used. Its curve and pcurves are exchanged for null, so deleting the
    // list later does not free them as well.
    std::unique_ptr<curve> spine(std::exchange(first.int_curve, nullptr));
    std::unique_ptr<pcurve> pl(std::exchange(first.pcurve1, nullptr)), pr(std::exchange(first.pcurve2, nullptr));
    bs2_curve bl = nullptr, br = nullptr;
    if (pl && pl->cur()) {
        bl = bs2_curve_copy(pl->cur());
        if (pl->reversed())
            bs2_curve_reverse(bl);
    }
    if (pr && pr->cur()) {
        br = bs2_curve_copy(pr->cur());
        if (pr->reversed())
            bs2_curve_reverse(br);
    }
    // The intersection can come out running either way. The spine is made to follow t, and the
    // pcurves and bs2 curves are turned with it so that all of them keep the same parameter
    // direction.
    if (spine->eval_direction(spine->param(p)) % t < 0.0) {
        spine->negate();
        if (bl)
            bs2_curve_reverse(bl);
        if (br)
            bs2_curve_reverse(br);
        if (pl)
            pl->negate();
        if (pr)
            pr->negate();
    }
    // The old curves are freed here, after the last point at which the function can give up, so a
    // failure leaves the caller's curves whole.
    delete left_pc;
    delete right_pc;
    left_pc = pl.release();
    right_pc = pr.release();
    if (left_bs2)
        bs2_curve_delete(left_bs2);
    if (right_bs2)
        bs2_curve_delete(right_bs2);
    left_bs2 = bl;
    right_bs2 = br;
    return spine.release();
}

// ---- replacing the pipes of a set

namespace {

// The set's made surfaces, each with one use while the step lasts.
struct pipe_set {
    int n = 0;
    FACE **faces = nullptr;
    SURFACE **surfaces = nullptr;
    int *held = nullptr;
    ~pipe_set() {
        for (int i = 0; i < n; ++i)
            if (surfaces[i]) {
                // A stored surface is not yet held if an exception leaves process() between the
                // storing and the loop that adds the use; it is then lost, provided nothing else
                // uses it.
                if (held[i])
                    surfaces[i]->remove();
                else if (surfaces[i]->use_count() == 0)
                    surfaces[i]->lose();
            }
        delete[] faces;
        delete[] surfaces;
        delete[] held;
    }
};

// Gives 1 for distinct faces of one body, 0 for an empty list, and -1 for a null face, a repeated
// face or a face of another body.
int faces_valid(int n, FACE **faces) {
    if (n < 1)
        return 0;
    BODY *body = faces[0] ? lop_body_of(faces[0]) : nullptr;
    for (int i = 0; i < n; ++i) {
        if (faces[i] == nullptr || lop_body_of(faces[i]) != body)
            return -1;
        for (int j = i + 1; j < n; ++j)
            if (faces[j] == faces[i])
                return -1;
    }
    return 1;
}

int replace_pipes_core(int n, FACE **faces, int with_neighbours) {
    // The candidates, each once: the faces, then their neighbours.
    std::unique_ptr<FACE *[]> cand;
    // cap is an upper bound, one slot for each face and one for each of its coedges: two faces of
    // four coedges give 10. Nulls and repeats dropped by add() leave slots unused.
    int m = 0, cap = n;
    if (with_neighbours)
        for (int i = 0; i < n; ++i)
            each_coedge(faces[i], [&](COEDGE *) { ++cap; });
    cand.reset(new FACE *[cap > 0 ? cap : 1]);
    auto add = [&](FACE *f) {
        if (f == nullptr)
            return;
        for (int k = 0; k < m; ++k)
            if (cand[k] == f)
                return;
        cand[m++] = f;
    };
    for (int i = 0; i < n; ++i)
        add(faces[i]);
    if (with_neighbours)
        for (int i = 0; i < n; ++i)
            each_coedge(faces[i], [&](COEDGE *c) { add(lop_face_of(c->partner())); });
    pipe_set set;
    double R = 0.0;
    set.faces = new FACE *[m > 0 ? m : 1];
    for (int k = 0; k < m; ++k)
        if (pipe_spl_sur const *p = pipe_of(cand[k])) {
            set.faces[set.n++] = cand[k];
            R = fmax(R, fabs(p->pipe_radius()));
        }
    // Without a pipe among the candidates there is nothing to convert, and that counts as success.
    if (set.n == 0)
        return 1;
    // The zeroed entries matter: process() takes a non-null surface as already solved.
    set.surfaces = new SURFACE *[set.n]();
    set.held = new int[set.n]();
    BODY *body = lop_body_of(set.faces[0]);
    box const bb = get_body_box(body);
    // The centre of a ball can lie up to its radius outside the body, so the box grows by the
    // largest radius on every side.
    box const bx(bb.low() - vector(R, R, R), bb.high() + vector(R, R, R));
    int ok = 1;
    for (int i = 0; i < set.n && ok; ++i) {
        SURFACE *s = nullptr;
        {
            analyse_pipe a(set.faces[i], bx, set.n, set.faces, set.surfaces);
            s = a.process();
        }
        ok = s != nullptr;
        // One process() call can also store surfaces for neighbouring pipes, so the whole array is
        // scanned. The held flag keeps each surface to one added use, matching the one remove() in
        // the destructor.
        for (int k = 0; k < set.n; ++k)
            if (set.surfaces[k] && !set.held[k]) {
                set.surfaces[k]->add();
                set.held[k] = 1;
            }
    }
    auto remove_attributes = [&] {
        for (int i = 0; i < set.n; ++i) {
            // These analyses are built for their face alone; process() is not run again.
            analyse_pipe a(set.faces[i], bx, set.n, set.faces, set.surfaces);
            a.remove_edge_attributes();
            a.remove_vertex_attributes();
        }
    };
    if (!ok) {
        remove_attributes();
        return 0;
    }
    // Done in a loop of its own once every pipe is solved, so a failed analysis returns with the
    // pcurves still in place.
    for (int i = 0; i < set.n; ++i) {
        analyse_pipe a(set.faces[i], bx, set.n, set.faces, set.surfaces);
        a.remove_pcurves();
    }
    box ub = bx;
    if (body && body->transform())
        ub *= body->transform()->transform();
    int made = 0;
    std::unique_ptr<TWEAK> t(new TWEAK(set.n, set.faces, set.surfaces, 0, nullptr, ub.low(), ub.high(), made));
    int const result = made ? t->compute() : 0;
    // A failed run keeps its attributes while its error is pending; the operations' form clears
    // that error and goes on, so none may stay behind: those of the faces' edges and vertices,
    // and those of the loops of the faces and their neighbours.
    t.reset();
    if (!result) {
        remove_attributes();
        auto lose_loops = [](FACE *f) {
            for (LOOP *l = f ? f->loop() : nullptr; l; l = l->next())
                if (ATTRIB_LOP_LOOP *a = find_lop_attrib(l))
                    a->lose();
        };
        for (int i = 0; i < set.n; ++i) {
            lose_loops(set.faces[i]);
            // The neighbours' loops are cleared as well as those of the pipes.
            each_coedge(set.faces[i], [&](COEDGE *c) { lose_loops(lop_face_of(c->partner())); });
        }
    }
    return result;
}

}  // namespace

int replace_pipes(int const &n, FACE **faces) {
    lop_init();
    int result = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        int const valid = faces_valid(n, faces);
        if (valid == 0)
            lop_error(LOP_TWK_NO_FACE, 0);
        else if (valid < 0)
            lop_error(LOP_TWK_BAD_FACE, 0);
        else {
            result = replace_pipes_core(n, faces, 0);
            // A more exact error set during the run is kept; this one is the fallback, so a plain
            // failure is still reported.
            if (!result && !lop_error_set())
                lop_error(LOP_TWK_BAD_SURFACE, 0);
        }
    EXCEPTION_CATCH(false)
        result = 0;
    EXCEPTION_END
    lop_term();
    return result;
}

namespace {

int any_pipe(int n, FACE **faces, int with_neighbours) {
    int found = 0;
    for (int i = 0; i < n && !found; ++i) {
        found = pipe_face(faces[i]);
        // The callback keeps a hit once found, so a later neighbour that is no pipe cannot clear
        // it.
        if (with_neighbours)
            each_coedge(faces[i], [&](COEDGE *c) { found = found || pipe_face(lop_face_of(c->partner())); });
    }
    return found;
}

}  // namespace

// Answers 1 whether or not anything was converted: bad faces, a switched-off option or a failed
// trial leave the pipes as they are. The faces are validated before any_pipe() looks at them.
int replace_pipes(int const &n, FACE **faces, int with_neighbours) {
    option_header *o = find_option("lop_convert_pipe");
    if (o && o->on() && faces_valid(n, faces) == 1 && any_pipe(n, faces, with_neighbours)) {
        // A run that fails part way leaves what it did so far (the faces' pcurves among it), and
        // nothing here undoes it: the conversion is tried in a board rolled back after, and run
        // only when that trial succeeds.
        int would = 0;
        api_discarded([&] { would = replace_pipes_core(n, faces, with_neighbours); });
        lop_init();
        if (would)
            replace_pipes_core(n, faces, with_neighbours);
    }
    // Clears any error left by the conversion, so the operation that follows does not take it for
    // its own.
    lop_init();
    return 1;
}

outcome api_convert_pipes(int n, FACE *const *faces) {
    LOP_API_BEGIN("api_convert_pipes")
        if (api_check_on()) {
            if (n < 1)
                lop_error(LOP_TWK_NO_FACE, 1);
            for (int i = 0; i < n; ++i) {
                ENTITY const *e = faces[i];
                if (e == nullptr || e->identity(1) != FACE_TYPE)
                    lop_error(LOP_TWK_BAD_FACE, 1);
            }
        }
        // Copied because replace_pipes() takes a non-const array. With checking off, n may be zero
        // or negative here: one slot is then allocated, and faces_valid() turns the call into
        // LOP_TWK_NO_FACE.
        std::unique_ptr<FACE *[]> array(new FACE *[n > 0 ? n : 1]);
        for (int i = 0; i < n; ++i)
            array[i] = faces[i];
        result = api_result(replace_pipes(n, array.get()));
    LOP_API_END
    return result;
}
