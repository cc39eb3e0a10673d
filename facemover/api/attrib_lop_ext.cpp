/*
 * Grows curves and surfaces to the ranges a local operation needs and afterwards cuts them back to
 * what the model uses. The constructors record the original range and box, edge_add and face_add
 * collect the users, estimate lets the TWEAK update the wanted ranges, extend applies them to the
 * geometry, and trim limits the result to the original range joined with that of the users. So
 * estimate has to come before extend, and trim after the edges and faces have their new bounds.
 * Two free functions supply the parameter boxes of a face, one from sampled edge points and one
 * from its pcurves.
 */
#include "facemover/api/attrib_lop_ext.h"

#include <math.h>

#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "intersct/kernint/extend/extend.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF(ATTRIB_LOP_CURVE_EXT, ATTRIB_SYS, "lop_curve_ext_att")
ENTITY_DEF(ATTRIB_LOP_SURFACE_EXT, ATTRIB_SYS, "lop_surface_ext_att")

namespace {

// b reaches beyond a by more than tol at either end.
bool reaches(interval const &b, interval const &a, double tol) {
    // An empty range asks for nothing, so it reaches beyond no other.
    if (b.empty())
        return false;
    // An end at which a is unbounded cannot be passed. With a = [0, 1] and b = [-0.5, 1] only the
    // lower test holds, and that is enough.
    bool const below = a.bounded_below() && (b.unbounded_below() || b.start_pt() < a.start_pt() - tol);
    bool const above = a.bounded_above() && (b.unbounded_above() || b.end_pt() > a.end_pt() + tol);
    return below || above;
}

bool reaches(box const &b, box const &a, double tol) {
    return reaches(b.x_range(), a.x_range(), tol) || reaches(b.y_range(), a.y_range(), tol) ||
           reaches(b.z_range(), a.z_range(), tol);
}

bool reaches(par_box const &b, par_box const &a, double tol) {
    return reaches(b.u_range(), a.u_range(), tol) || reaches(b.v_range(), a.v_range(), tol);
}

void copy_list(ENTITY_LIST &to, ENTITY_LIST const &from) {
    to.clear();
    int index = -1;
    void *entry = nullptr;
    for (ENTITY *e = from.next_from(index, entry); e; e = from.next_from(index, entry))
        to.add(e);
}

template <class T>
T *live_entry(ENTITY_LIST const &list, int i) {
    // i counts the entries next_from yields, from 0, and the walk starts afresh on each call. Past
    // the last entry the result is null, which is why the loops in extend and trim test each one.
    int index = -1, k = 0;
    void *entry = nullptr;
    for (ENTITY *e = list.next_from(index, entry); e; e = list.next_from(index, entry), ++k)
        if (k == i)
            return static_cast<T *>(e);
    return nullptr;
}

// The edge's range as a range of its curve.
interval curve_range(EDGE *e) {
    // A reversed edge runs against its curve: the edge range [2, 5] is [-5, -2] on the curve.
    interval r = static_cast<EDGE const *>(e)->param_range();
    return e->sense() ? -r : r;
}

// The coedge's range: the edge's, negated for a reversed coedge.
interval coedge_range(COEDGE *c) {
    interval r = static_cast<EDGE const *>(c->edge())->param_range();
    return c->sense() ? -r : r;
}

}  // namespace

// ---- the curve attribute

ATTRIB_LOP_CURVE_EXT::ATTRIB_LOP_CURVE_EXT() : ATTRIB_SYS(nullptr) {}

ATTRIB_LOP_CURVE_EXT::ATTRIB_LOP_CURVE_EXT(ENTITY *owner, TWEAK *t, int &ok) : ATTRIB_SYS(owner), tweak_(t) {
    // ok is 1 even for an owner that is not a curve; the attribute then keeps its default boxes,
    // and extend and trim do nothing.
    ok = 1;
    CURVE *c = curv();
    if (c == nullptr)
        return;
    curve const &eq = c->equation();
    orig_tbox_ = eq.param_range();
    orig_mbox_ = eq.bound(orig_tbox_);
    // The wanted box starts at the original one, so extend sees no request until estimate or
    // set_mbox enlarges it. tbox_ is not set here: extend takes an empty one to mean that no
    // parameter range was asked for.
    mbox_ = orig_mbox_;
}

ATTRIB_LOP_CURVE_EXT::ATTRIB_LOP_CURVE_EXT(ATTRIB_LOP_CURVE_EXT const &other) : ATTRIB_SYS(other) { *this = other; }

ATTRIB_LOP_CURVE_EXT &ATTRIB_LOP_CURVE_EXT::operator=(ATTRIB_LOP_CURVE_EXT const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    tweak_ = other.tweak_;
    orig_mbox_ = other.orig_mbox_;
    mbox_ = other.mbox_;
    orig_tbox_ = other.orig_tbox_;
    tbox_ = other.tbox_;
    copy_list(edges_, other.edges_);
    return *this;
}

ATTRIB_LOP_CURVE_EXT::~ATTRIB_LOP_CURVE_EXT() { edges_.clear(); }

// The curve is reached through the owner, so this attribute counts no use of it, unlike the
// surface attribute with surf_.
CURVE *ATTRIB_LOP_CURVE_EXT::curv() const {
    return is_CURVE(owner()) ? static_cast<CURVE *>(owner()) : nullptr;
}

void ATTRIB_LOP_CURVE_EXT::edge_add(EDGE *e) {
    backup();
    edges_.add(e);
}

EDGE *ATTRIB_LOP_CURVE_EXT::edge(int i) const { return live_entry<EDGE>(edges_, i); }

void ATTRIB_LOP_CURVE_EXT::set_tbox(interval const &r) { backed_up_set(this, tbox_, r); }

void ATTRIB_LOP_CURVE_EXT::set_mbox(box const &b) { backed_up_set(this, mbox_, b); }

int ATTRIB_LOP_CURVE_EXT::estimate(COEDGE *c) {
    if (tweak_ == nullptr)
        return 0;
    // The tweak gets the ranges reached so far, so calls for several coedges can build on each
    // other. Both are stored back whatever result it returns.
    interval r = tbox_;
    box b = mbox_;
    int const result = tweak_->extension_est(c, &r, nullptr, &b, 0);
    set_tbox(r);
    set_mbox(b);
    return result;
}

int ATTRIB_LOP_CURVE_EXT::extend() {
    CURVE *c = curv();
    if (c == nullptr)
        return 1;
    // A parameter range takes precedence; the box in space counts only when there is none.
    if (!tbox_.empty()) {
        // A range that stays within the original, up to resnor, leaves the curve alone, and tbox_
        // goes back to the original so that it tells the range the curve really has.
        if (reaches(tbox_, orig_tbox_, resnor))
            extend_curve(c->equation_for_update(), tbox_, 0);
        else
            set_tbox(orig_tbox_);
        return 1;
    }
    // Boxes in space are compared with resabs, a distance; parameter ranges are compared with
    // resnor.
    if (reaches(mbox_, orig_mbox_, resabs)) {
        // Only a box in space was asked for: a tenth more of each parameter value.
        interval const r = c->equation().param_range();
        extend_curve(c->equation_for_update(), interval(0.9 * r.start_pt(), 1.1 * r.end_pt()), 0);
    }
    return 1;
}

int ATTRIB_LOP_CURVE_EXT::trim() {
    CURVE *c = curv();
    if (c == nullptr)
        return 1;
    // Starting from the original range means the curve is never cut shorter than it was before the
    // extension. With an original [0, 10], a curve extended to [-2, 15] and one edge on [1, 12],
    // the curve is limited to [0, 12].
    interval r = orig_tbox_;
    for (int i = 0, n = edge_count(); i < n; ++i)
        if (EDGE *e = edge(i))
            r |= curve_range(e);
    EDGE *first = edge(0);
    CURVE *through = first && first->geometry() ? first->geometry() : c;
    // The limit is applied only when the present range goes beyond r, so trimming never asks for
    // more curve than there is. The range tested is that of the first edge's curve when it has
    // one, while the cut is made on the owner.
    if (reaches(through->equation().param_range(), r, resnor))
        c->equation_for_update().limit(r);
    return 1;
}

// ---- the surface attribute

ATTRIB_LOP_SURFACE_EXT::ATTRIB_LOP_SURFACE_EXT() : ATTRIB_SYS(nullptr) {}

ATTRIB_LOP_SURFACE_EXT::ATTRIB_LOP_SURFACE_EXT(ENTITY *owner, TWEAK *t, int &ok) : ATTRIB_SYS(owner), tweak_(t) {
    ok = 1;
    if (!is_SURFACE(owner))
        return;
    // Going through set_surf gives the attribute its own counted use of the surface, which lose
    // hands back.
    set_surf(static_cast<SURFACE *>(owner));
    surface const &eq = surf_->equation();
    orig_pbox_ = eq.param_range();
    orig_mbox_ = eq.bound(orig_pbox_);
    mbox_ = orig_mbox_;
}

ATTRIB_LOP_SURFACE_EXT::ATTRIB_LOP_SURFACE_EXT(ATTRIB_LOP_SURFACE_EXT const &other) : ATTRIB_SYS(other) {
    *this = other;
}

ATTRIB_LOP_SURFACE_EXT &ATTRIB_LOP_SURFACE_EXT::operator=(ATTRIB_LOP_SURFACE_EXT const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    tweak_ = other.tweak_;
    orig_mbox_ = other.orig_mbox_;
    mbox_ = other.mbox_;
    orig_pbox_ = other.orig_pbox_;
    pbox_ = other.pbox_;
    copy_list(faces_, other.faces_);
    // The pointer is copied without add: this assignment takes no use, and the uses are adjusted
    // through roll_notify when history rolls.
    surf_ = other.surf_;
    return *this;
}

ATTRIB_LOP_SURFACE_EXT::~ATTRIB_LOP_SURFACE_EXT() { faces_.clear(); }

int ATTRIB_LOP_SURFACE_EXT::set_surf(SURFACE *s) {
    // The backup comes before the pointer changes, so that history keeps the previous surface.
    backup();
    if (surf_)
        surf_->remove();
    surf_ = s;
    if (surf_)
        surf_->add();
    return 1;
}

void ATTRIB_LOP_SURFACE_EXT::face_add(FACE *f) {
    backup();
    faces_.add(f);
}

FACE *ATTRIB_LOP_SURFACE_EXT::face(int i) const { return live_entry<FACE>(faces_, i); }

void ATTRIB_LOP_SURFACE_EXT::set_pbox(par_box const &b) { backed_up_set(this, pbox_, b); }

void ATTRIB_LOP_SURFACE_EXT::set_mbox(box const &b) { backed_up_set(this, mbox_, b); }

int ATTRIB_LOP_SURFACE_EXT::estimate(COEDGE *c) {
    if (tweak_ == nullptr)
        return 0;
    par_box p = pbox_;
    box b = mbox_;
    int const result = tweak_->extension_est(c, nullptr, &p, &b, 0);
    set_pbox(p);
    set_mbox(b);
    return result;
}

int ATTRIB_LOP_SURFACE_EXT::extend() {
    if (surf_ == nullptr)
        return 1;
    // Without a parameter range in both directions nothing is extended. The result is then 0 if
    // the box in space asks for more than the original, and 1 if it asks for nothing new.
    if (pbox_.u_range().empty() || pbox_.v_range().empty())
        return reaches(mbox_, orig_mbox_, resabs) ? 0 : 1;
    par_box grown = pbox_;
    for (int i = 0, n = face_count(); i < n; ++i)
        if (FACE *f = face(i)) {
            // The estimate is widened by what each face's boundary needs on its new surface: an
            // estimate of [0, 1] in u and a face using [-0.2, 0.8] give [-0.2, 1].
            par_box const used = face_param_range(f, tweak_);
            if (!used.u_range().empty() && !used.v_range().empty())
                grown |= used;
        }
    set_pbox(grown);
    // As for curves, a box that stays within the original changes no geometry and is replaced by
    // the original.
    if (reaches(pbox_, orig_pbox_, resnor))
        extend_surface(surf_->equation_for_update(), pbox_, 0);
    else
        set_pbox(orig_pbox_);
    return 1;
}

int ATTRIB_LOP_SURFACE_EXT::trim() {
    if (surf_ == nullptr)
        return 1;
    // The original box is the least that remains, also when no face yields a box, as on a surface
    // that is not parametric.
    par_box r = orig_pbox_;
    double tol = resnor;
    for (int i = 0, n = face_count(); i < n; ++i)
        if (FACE *f = face(i)) {
            // This call can also shift pcurves of the face to close jumps between them, so the box
            // and the stored pcurves agree.
            par_box const b = face_pcurve_box(f, tol);
            if (!b.u_range().empty() && !b.v_range().empty())
                r |= b;
        }
    FACE *first = face(0);
    SURFACE *on = first && first->geometry() ? first->geometry() : surf_;
    // The range is copied before any cut, so the test in v does not depend on the limit in u. Each
    // direction is cut only if it goes beyond what is needed.
    par_box const cur = on->equation().param_range();
    if (reaches(cur.u_range(), r.u_range(), tol))
        surf_->equation_for_update().limit_u(r.u_range());
    if (reaches(cur.v_range(), r.v_range(), tol))
        surf_->equation_for_update().limit_v(r.v_range());
    return 1;
}

void ATTRIB_LOP_SURFACE_EXT::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    ATTRIB_LOP_SURFACE_EXT *o = static_cast<ATTRIB_LOP_SURFACE_EXT *>(other);
    roll_geometry_use(type, surf_, other, o ? o->surf_ : nullptr);
}

void ATTRIB_LOP_SURFACE_EXT::lose() {
    // The backup must see surf_ while it is still set; otherwise a roll back could not find the
    // surface whose use is given up here.
    backup();
    if (surf_)
        surf_->remove();
    surf_ = nullptr;
    ATTRIB_SYS::lose();
}

// ---- finding and boxes

ATTRIB_LOP_CURVE_EXT *find_lop_attrib(CURVE *c) {
    return static_cast<ATTRIB_LOP_CURVE_EXT *>(find_attrib(c, ATTRIB_SYS_TYPE, ATTRIB_LOP_CURVE_EXT_TYPE));
}

ATTRIB_LOP_SURFACE_EXT *find_lop_attrib(SURFACE *s) {
    return static_cast<ATTRIB_LOP_SURFACE_EXT *>(find_attrib(s, ATTRIB_SYS_TYPE, ATTRIB_LOP_SURFACE_EXT_TYPE));
}

// Samples the face's edges, moves the points to the surface the tweak gives the face, if that
// differs, and boxes their parameters there. The result covers the sampled points, not the whole
// boundary curve, and stays at the default box when there is nothing to sample.
par_box face_param_range(FACE *f, TWEAK *t) {
    par_box result;
    if (f == nullptr || f->geometry() == nullptr)
        return result;
    surface const &ref = f->geometry()->equation();
    COEDGE *first = f->loop() ? f->loop()->start() : nullptr;
    SURFACE *ts = t && first ? t->get_surface(first) : nullptr;
    surface const &target = ts ? ts->equation() : ref;
    // This can hold only when the tweak supplied a surface, so t is not null where
    // correspond_point is called.
    bool const moved = !(target == ref);
    bool started = false;
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        if (c == nullptr)
            continue;
        do {
            // Isolated vertices and edges without a curve have no range to sample.
            if (!isolated_vertex(c) && c->edge() && c->edge()->geometry()) {
                interval const r = static_cast<EDGE const *>(c->edge())->param_range();
                for (int k = 0; k < 4; ++k) {
                    // The samples lie at 0, 0.2, 0.4 and 0.6 of the edge range: at 0, 2, 4 and 6
                    // for [0, 10]. A reversed coedge runs on negated parameters, so 4 becomes -4.
                    double s = r.interpolate(0.2 * k);
                    if (c->sense())
                        s = -s;
                    position p = coedge_param_pos(c, s);
                    if (moved) {
                        // q starts as the old point, so the point is kept if correspond_point
                        // leaves q untouched.
                        position q = p;
                        t->correspond_point(c, p, s, NULL_REF, NULL_REF, q);
                        p = q;
                    }
                    par_box const at(target.param(p));
                    // The first point replaces the default box instead of being joined to it.
                    result = started ? result | at : at;
                    started = true;
                }
            }
            c = c->next();
        } while (c && c != l->start());
    }
    return result;
}

// Joins the boxes of the face's pcurves, loop by loop, and changes the model on the way: a pcurve
// that starts away from the end of the one before it is shifted to meet it. tol is purely an
// output, reset to resnor and then raised to the largest fit tolerance among this face's pcurves.
par_box face_pcurve_box(FACE *f, double &tol) {
    tol = resnor;
    par_box result;
    if (f == nullptr || f->geometry() == nullptr || !f->geometry()->equation().parametric())
        return result;
    surface const &sf = f->geometry()->equation();
    bool started = false;
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        if (c == nullptr)
            continue;
        // Continuity is followed within one loop only, so the first pcurve of each loop stays
        // where it is; started, by contrast, spans the whole face.
        bool first = true;
        par_pos previous_end(0, 0);
        do {
            PCURVE *pc = c->geometry();
            if (pc != nullptr && c->edge() != nullptr) {
                if (pc->equation().fitol() > tol)
                    tol = pc->equation().fitol();
                // A pcurve runs with its coedge, so it is evaluated over the coedge's range and
                // not the edge's.
                interval const r = coedge_range(c);
                par_pos const start = pc->equation().eval_position(r.start_pt());
                double const du = previous_end.u - start.u, dv = previous_end.v - start.v;
                // On a closed surface the same point can have parameters a period apart: if the
                // last pcurve ended at (6.28, 1) and this one starts at (0, 1), it is shifted by
                // (6.28, 0). At a singular point, such as a pole, one position has many
                // parameters, so a jump there is genuine and is kept.
                if (!first && sqrt(du * du + dv * dv) > resnor && sf.eval_normal(start).len() > resnor &&
                    !sf.singular_u(start.u) && !sf.singular_v(start.v)) {
                    // A pcurve with other uses is first replaced on this coedge by one of its own,
                    // so that the shift does not move it for the other users.
                    if (pc->use_count() > 1) {
                        PCURVE *own = new PCURVE(pc);
                        c->set_geometry(own);
                        pc = own;
                    }
                    pc->shift(par_vec(du, dv));
                }
                // Read after the shift, so the next pcurve is lined up with the moved one and a
                // shift carries on round the loop.
                previous_end = pc->equation().eval_position(r.end_pt());
                par_box const b = pc->equation().bound(r);
                result = started ? result | b : b;
                started = true;
                first = false;
            }
            c = c->next();
        } while (c && c != l->start());
    }
    return result;
}

// ---- the transient frame

#define LOP_EXT_TRANSIENT(X, NAME)                                                               \
    void X::save_common(ENTITY_LIST &list) const {                                               \
        write_id_level(NAME, X##_LEVEL);                                                         \
        ATTRIB_SYS::save_common(list);                                                           \
        lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);                                                     \
    }                                                                                            \
    void X::restore_common() {                                                                   \
        ATTRIB_SYS::restore_common();                                                            \
        lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);                                                     \
    }                                                                                            \
    void X::fix_common(ENTITY **array) { ATTRIB_SYS::fix_common(array); }                        \
    void X::copy_common(ENTITY_LIST &list, X const *from) {                                      \
        ATTRIB_SYS::copy_common(list, from);                                                     \
        lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);                                                     \
    }                                                                                            \
    void X::copy_scan(ENTITY_LIST &list) const { ATTRIB_SYS::copy_scan(list); }                  \
    void X::debug_ent(FILE *fp) const { ATTRIB_SYS::debug_ent(fp); }

// Both classes get the same frame: saving, restoring and copying run the ATTRIB_SYS part first and
// then raise LOP_TWK_BAD_OP_ON_ATT, while fixing, scanning and debug output only pass on to
// ATTRIB_SYS.
LOP_EXT_TRANSIENT(ATTRIB_LOP_CURVE_EXT, "lop_curve_ext_att")
LOP_EXT_TRANSIENT(ATTRIB_LOP_SURFACE_EXT, "lop_surface_ext_att")
