/*
 * Moves a body either by multiplying into its placement alone, or by swapping the placement and
 * pushing the compensating motion down into the geometry. transform_body does the first and
 * change_body_trans the second; the two ENTITY entry points test the type and hand bodies on to
 * them. In the second case the option picks between apply_transform and older_walk for the
 * descent. Both carry lists of what has been done, since shared geometry can be reached by several
 * routes and must move once.
 */
#include "kernel/kerndata/geometry/entity_transform.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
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
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/vector/matrix.h"

option_header new_transform_method_option("new_transform_method", 1);

namespace {

// Stands for "no motion" as a null reference, so it may be passed on and tested with is_null_ref
// but not read or copied.
transf const &no_transform() { return null_ref_object<transf>(); }

// What the attributes hear when a placement goes. A shearing transform has no inverse of the
// ordinary kind (its matrix is not orthogonal), so it gets the general one: the inverse
// matrix, 1/s and the translation mapped back, q -> ((q - T) × M⁻¹) / s.
transf attribute_inverse(transf const &t) {
    if (!t.shear())
        return t.inverse();
    matrix const m = t.affine();
    auto e = [&](int i, int j) { return m.element(i, j); };
    // Cofactors of the first row; they give the determinant and, divided by it, the first column
    // of the inverse.
    double const c00 = e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1);
    double const c01 = e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2);
    double const c02 = e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0);
    double const det = e(0, 0) * c00 + e(0, 1) * c01 + e(0, 2) * c02;
    double const s = t.scaling();
    // A collapsing transform has no inverse at all; the attributes are then told no motion.
    if (det == 0.0 || s == 0.0)
        return transf();
    double const r = 1.0 / det;
    matrix inv(vector(c00 * r, (e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2)) * r, (e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) * r),
               vector(c01 * r, (e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0)) * r, (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) * r),
               vector(c02 * r, (e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1)) * r, (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0)) * r));
    double const inv_s = 1.0 / s;
    // With s = 2, T = (4,0,0) and an M that keeps the x axis, back is (-2,0,0): the point (1,0,0)
    // goes to (6,0,0), and 6 × 0.5 - 2 brings it back to 1.
    vector const back = -(t.translation() * inv) * inv_s;
    return restore_transf(inv, back, inv_s, t.rotate(), t.reflect(), t.shear());
}

// The placement after t: the held TRANSFORM backed up, or a new identity one when the body
// has none (the body is backed up by whoever attaches it); then multiplied by t.
TRANSFORM *placed(BODY *body, TRANSFORM *current, transf const &t) {
    // The product is current × t, so a point passes through the held placement first and then
    // through t. The backup has to come before the multiplication, which changes the TRANSFORM in
    // place.
    if (current) {
        current->backup();
    } else {
        body->backup();
        current = new TRANSFORM();
    }
    *current *= t;
    return current;
}

// Constructing the static object below installs placed as the body transform function while the
// program loads.
struct placement_at_load {
    placement_at_load() { set_body_transform_function(placed); }
} placement_made;

// The walk of bodies that the option "new_transform_method" off keeps: shared geometry is
// recorded in four lists instead of one list of everything done. It does not reach wires
// held by shells and subshells.
class older_walk {
    transf const *t_;  // null: no motion, only the reversal asked by negate
    int negate_;
    // True when exactly one of negate and a reflecting motion holds. Each alone reverses the
    // direction of the loops; together they cancel, so negate with a mirror leaves next, previous
    // and coedge senses as they were.
    bool rev_;
    ENTITY_LIST points_, curves_, pcurves_, surfaces_;

    transf const &t() const { return t_ ? *t_ : no_transform(); }

    template <class G>
    void once(G *g, ENTITY_LIST &list) {
        if (g == nullptr)
            return;
        // Geometry with a single use cannot be met again, so only shared geometry is looked up and
        // recorded, which keeps the lists short.
        if (g->use_count() >= 2) {
            if (list.lookup(g) >= 0)
                return;
            list.add(g);
        }
        trans_attrib(g, t());
        *g *= t();
    }

    template <class X>
    void drop_box(X *x) {
        // Reversal alone does not move anything, so a box stays valid when t_ is null.
        if (t_ && x->bound())
            x->set_bound(nullptr);
    }

    void vertex(VERTEX *v, EDGE *e) {
        // A vertex is reached from several edges; only the edge it lists first moves it. t_ is not
        // null here, because coedge has already returned in that case.
        if (v == nullptr || v->edge(0) != e)
            return;
        trans_attrib(v, *t_);
        once(v->geometry(), points_);
    }

    // Each coedge's partner becomes the coedge that pointed to it.
    static void reverse_partners(COEDGE *first) {
        ENTITY_LIST ring;
        COEDGE *c = first;
        while (c && ring.lookup(c) < 0) {
            ring.add(c);
            c = c->partner();
        }
        // The chain ended in null or ran into a ring that does not include first, so the partners
        // are left alone.
        if (c != first)
            return;
        int const n = ring.count();
        COEDGE *last = static_cast<COEDGE *>(ring[n - 1]);
        // The ring list holds the old order, so links can be overwritten freely. For a→b→c→a this
        // sets c→b and b→a, and the line after the loop closes it with a→c.
        for (int i = n - 1; i > 0; --i)
            static_cast<COEDGE *>(ring[i])->set_partner(static_cast<COEDGE *>(ring[i - 1]));
        first->set_partner(last);
    }

    void coedge(COEDGE *c) {
        if (t_ == nullptr)
            return;
        if (PCURVE *pc = c->geometry()) {
            // Read before the PCURVE is changed; the reference curve is moved along with it,
            // through the same list as the edge curves.
            bool const shared = pc->use_count() >= 2;
            if (!shared || pcurves_.lookup(pc) < 0) {
                if (shared)
                    pcurves_.add(pc);
                trans_attrib(pc, *t_);
                *pc *= *t_;
                once(pc->ref_curve(), curves_);
            }
        }
        EDGE *e = c->edge();
        // Of all the coedges on an edge, only the one the edge points to goes on, so the edge, its
        // curve and its vertices are handled once.
        if (e == nullptr || e->coedge() != c)
            return;
        drop_box(e);
        trans_attrib(e, *t_);
        COEDGE *p = c->partner();
        // A mirror turns the order of coedges round the edge the other way. A ring of two reads
        // the same both ways, so only longer rings need the change.
        if (t_->reflect() && p && p != c && p->partner() != c)
            reverse_partners(c);
        once(e->geometry(), curves_);
        vertex(e->start(), e);
        // A closed edge has one vertex at both ends, which must not be moved twice.
        if (e->end() != e->start())
            vertex(e->end(), e);
    }

    void loop(LOOP *l) {
        drop_box(l);
        trans_attrib(l, t());
        // A PCURVE that several coedges of this face share is negated once.
        ENTITY_LIST negated;
        ENTITY_LIST seen;
        for (COEDGE *c = l->start(); c && seen.lookup(c) < 0;) {
            seen.add(c);
            // Taken before the links are swapped below; afterwards c->next() would lead backwards.
            COEDGE *const next = c->next();
            coedge(c);
            if (rev_) {
                c->backup();
                c->set_sense(c->sense(1));
                if (PCURVE *pc = c->geometry()) {
                    if (pc->use_count() <= 1) {
                        pc->negate();
                    } else if (negated.lookup(pc) < 0) {
                        // Without this list a PCURVE used by two coedges would be negated twice
                        // and end up as it began.
                        negated.add(pc);
                        pc->negate();
                    }
                }
                COEDGE *const previous = c->previous();
                // A coedge between a and b, in that order, now has b before it and a after it.
                c->set_next(previous);
                c->set_previous(next);
            }
            c = next;
        }
    }

    void faces(FACE *list) {
        for (FACE *f = list; f; f = f->next_in_list()) {
            drop_box(f);
            trans_attrib(f, t());
            // Runs ahead of the loops, because they negate the PCURVEs in place.
            if (rev_)
                if (face_unshare_pcurves_function unshare = face_unshare_pcurves_hook())
                    unshare(f);
            once(f->geometry(), surfaces_);
            // The sense follows negate and not rev_: a mirror alone reverses the loops but leaves
            // the face sense as it is.
            if (negate_) {
                f->backup();
                f->set_sense(f->sense(1));
                if (f->sides())
                    f->set_cont(f->cont() ? 0 : 1);
            }
            for (LOOP *l = f->loop(); l; l = l->next())
                loop(l);
        }
    }

    void subshell(SUBSHELL *ss) {
        for (; ss; ss = ss->sibling()) {
            if (ss->bound())
                ss->set_bound(nullptr);
            trans_attrib(ss, t());
            faces(ss->face_list());
            subshell(ss->child());
        }
    }

    void wire(WIRE *w) {
        drop_box(w);
        trans_attrib(w, t());
        ENTITY_LIST work;
        work.add(w->coedge());
        // The list grows while it is walked, so branching wires are followed in all directions.
        // The end of the loop rests on add not listing an entity twice, as partners and neighbours
        // lead back to each other.
        for (int i = 0; i < work.count(); ++i) {
            COEDGE *c = static_cast<COEDGE *>(work[i]);
            if (c == nullptr)
                continue;
            work.add(c->next());
            work.add(c->previous());
            work.add(c->partner());
            coedge(c);
        }
    }

public:
    older_walk(transf const *t, int negate)
        : t_(t), negate_(negate), rev_((negate != 0) != (t != nullptr && t->reflect() != 0)) {}

    void body(BODY *b) {
        for (LUMP *l = b->lump(); l; l = l->next()) {
            drop_box(l);
            trans_attrib(l, t());
            for (SHELL *s = l->shell(); s; s = s->next()) {
                drop_box(s);
                trans_attrib(s, t());
                faces(s->face_list());
                subshell(s->subshell());
            }
        }
        for (WIRE *w = b->wire(); w; w = w->next_in_list())
            wire(w);
    }
};

}  // namespace

int transform_entity(ENTITY *e, transf const &t) {
    if (e == nullptr)
        return 0;
    if (e->identity(1) == BODY_TYPE) {
        transform_body(static_cast<BODY *>(e), t);
        return 1;
    }
    if (!new_transform_method_option.on())
        return 0;
    ENTITY_LIST done;
    return e->apply_transform(t, done, 0);
}

void transform_body(BODY *b, transf const &t) {
    if (b == nullptr)
        return;
    // The null reference must be recognised first, since the other path multiplies by t.
    if (!is_null_ref(t)) {
        trans_attrib(b, t);
        TRANSFORM *current = b->transform();
        TRANSFORM *made = placed(b, current, t);
        // An existing TRANSFORM was changed in place and is already attached; only a new one needs
        // attaching.
        if (made != current)
            b->set_transform(made);
        return;
    }
    TRANSFORM *held = b->transform();
    if (held == nullptr)
        return;
    // The inverse is worked out while the held TRANSFORM is still there, before lose.
    trans_attrib(b, attribute_inverse(held->transform()));
    b->backup();
    held->lose();
    b->set_transform(nullptr);
}

int change_entity_trans(ENTITY *e, TRANSFORM *tr, int negate) {
    if (e == nullptr || e->identity(1) != BODY_TYPE)
        return 0;
    change_body_trans(static_cast<BODY *>(e), tr, negate);
    return 1;
}

void change_body_trans(BODY *b, TRANSFORM *tr, int negate) {
    if (b == nullptr)
        return;
    TRANSFORM *old = b->transform();
    transf motion;
    bool moved = true;
    // This also covers both being null: without negate there is nothing to do, with it the body is
    // only turned inside out.
    if (tr == old) {
        if (!negate)
            return;
        moved = false;
    } else if (tr) {
        // Raises for a shearing tr before anything has changed.
        motion = tr->transform().inverse();
        if (old) {
            // Has to precede set_transform, which overwrites the old placement. With old a shift
            // of 5 along x and new a shift of 2, the motion is 3: a local 1, seen at 6, becomes 4
            // and is still seen at 6.
            motion = old->transform() * motion;
            old->set_transform(tr->transform());
        } else {
            b->backup();
            b->set_transform(new TRANSFORM(tr->transform()));
        }
    } else {
        // Here old is not null, since tr is null and differs from it. With no new placement, the
        // geometry takes on the whole old one, copied before old is lost.
        motion = old->transform();
        b->backup();
        old->lose();
        b->set_transform(nullptr);
    }
    if (moved && b->bound()) {
        b->backup();
        b->set_bound(nullptr);
    }
    if (!new_transform_method_option.on()) {
        older_walk(moved ? &motion : nullptr, negate).body(b);
        return;
    }
    // Both choices are existing objects, so the reference binds without a copy, which the null
    // reference could not stand.
    transf const &t = moved ? motion : no_transform();
    // One list serves all lumps and wires, so that geometry shared between them is not moved
    // again.
    ENTITY_LIST done;
    for (LUMP *l = b->lump(); l; l = l->next())
        l->apply_transform(t, done, negate);
    for (WIRE *w = b->wire(); w; w = w->next_in_list())
        w->apply_transform(t, done, negate);
}
