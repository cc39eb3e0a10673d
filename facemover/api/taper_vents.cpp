// The vent faces of the plane taper: where a tapered face meets an untapered face on the same
// surface, the edge between them is opened and a thin face standing at right angles to the
// untapered face put in the gap, closed at its ends off the plane.

#include <math.h>

#include <memory>
#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_scribe.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/taper.h"
#include "facemover/api/taper_surface.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/same_surfaces.h"
#include "outside/boolkit/split_edge.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

position position_of(VERTEX *v) { return v->geometry()->coords(); }

// A missing face on either side answers 0, so a face looked up through a partner can be passed
// without a test.
int same_surface(FACE *a, FACE *b) {
    return a && b && same_surfaces(a->geometry(), a->sense(), b->geometry(), b->sense());
}

// A slot may be empty or hold the marker that a removal leaves in the list. Both come back as
// nullptr, so loops by index skip them. The cast is unchecked: pass lists of edges.
EDGE *entry(ENTITY_LIST const &l, int i) {
    ENTITY *e = l[i];
    return e == nullptr || e == LIST_ENTRY_DELETED ? nullptr : static_cast<EDGE *>(e);
}

// The edge's range in its curve's parameters.
interval curve_range(EDGE *e) {
    interval const r = e->param_range();
    // A reversed edge runs against its curve, so its parameters are the curve's negated, and the
    // ends swap to keep the interval rising: an edge range of 2 to 5 gives -5 to -2.
    return e->sense() ? interval(-r.end_pt(), -r.start_pt()) : r;
}

// The coedges of an edge, at most a bounded number (a broken ring cannot cycle).
std::vector<COEDGE *> coedges_of(EDGE *e) {
    std::vector<COEDGE *> out;
    COEDGE *first = e->coedge();
    for (COEDGE *c = first; c && out.size() < 64; c = c->partner()) {
        out.push_back(c);
        if (c->partner() == first)
            break;
    }
    return out;
}

// The coedge of the edge leaving v (its start at v).
COEDGE *leaving(EDGE *e, VERTEX *v) {
    for (COEDGE *c : coedges_of(e))
        if (c->start() == v)
            return c;
    return nullptr;
}

// The two tests are separate so that a closed edge, which starts and ends at the same vertex, has
// both its ends moved.
void move_end(EDGE *e, VERTEX *from, VERTEX *to) {
    if (e->start() == from)
        e->set_start(to);
    if (e->end() == from)
        e->set_end(to);
}

// Links k into c's loop right after c.
void link_after(COEDGE *c, COEDGE *k) {
    // The old successor is read before c is relinked. If c is alone in its loop, n is c itself and
    // the links still close into a ring of two.
    COEDGE *n = c->next();
    k->set_previous(c);
    k->set_next(n);
    n->set_previous(k);
    c->set_next(k);
    k->set_loop(c->loop());
}

// The mergeable edges of the vent closing at a vertex, and the rules that tell the two sides
// of the vent apart there.
struct vent_end {
    TAPER *taper;
    ENTITY_LIST &mergeable;
    VERTEX *V;
    FACE *vent;
    // Nonzero when the first mergeable edge at V is tapered outwards. It settles the answer of
    // side() when the edge's direction cannot.
    int out;

    int listed_changing(EDGE *e) const {
        // A negative lookup means the edge is not in the list. An edge that is listed must also
        // border a changing face to count.
        if (e == nullptr || mergeable.lookup(e) < 0)
            return 0;
        for (COEDGE *c : coedges_of(e))
            if (taper->surface_changing(c))
                return 1;
        return 0;
    }

    // Which side of the vent face the coedge's edge leaves V on; along the face, its
    // neighbours on the vent decide.
    int side(COEDGE *k) const {
        // The direction has to be taken leaving V, so the coedge of the same edge that starts
        // there replaces k, which may arrive at V instead.
        COEDGE *k1 = leaving(k->edge(), V);
        if (k1 == nullptr)
            k1 = k;
        vector const t = coedge_start_dir(k1);
        vector n = vent->geometry()->equation().point_normal(position_of(V));
        if (vent->sense())
            n = -n;
        double const d = t % n;
        if (d > resabs)
            return 1;
        if (d < -resabs)
            return 0;
        // Here the edge runs along the vent face to within resabs, so the sign of d tells nothing.
        // A listed edge beside it decides instead: for k1, which leaves V, that is its own edge or
        // the one before it; for the partner, which arrives at V, its own or the one after it.
        COEDGE *taken = nullptr;
        if (!taper->surface_changing(k1) &&
            (listed_changing(k1->edge()) || listed_changing(k1->previous()->edge())))
            taken = k1->partner();
        else if (COEDGE *kp = k1->partner())
            if (!taper->surface_changing(kp) && (listed_changing(kp->edge()) || listed_changing(kp->next()->edge())))
                taken = k1;
        if (taken == nullptr)
            return 1;
        // With out 1, a coedge on a changing face gives 0 and one on an unchanging face gives 1;
        // with out 0 the two answers swap.
        return taper->surface_changing(taken) ? !out : out;
    }
};

}  // namespace

// The steps share their lists and must run in this order: edges are found, cut at the taper plane,
// doubled with a vent face between, and then parted at their ends. The vertices that the third
// step collects are the input of the fourth. The first step that returns 0 stops the rest.
int TAPER::add_faces(ENTITY_LIST &vent_faces) {
    ENTITY_LIST mergeable, vertices;
    return find_mergeable_edges(mergeable) && split_mergeable_edges(mergeable) &&
           unzip_mergeable_edges(mergeable, vertices, vent_faces) &&
           split_edge_ends(mergeable, vertices, vent_faces);
}

int TAPER::find_mergeable_edges(ENTITY_LIST &mergeable) {
    for (int i = 0; i < n_faces_; ++i)
        for (LOOP *l = faces_[i]->loop(); l; l = l->next()) {
            COEDGE *c = l->start();
            if (c == nullptr)
                continue;
            do {
                EDGE *e = c->edge();
                COEDGE *p = c->partner();
                // An edge qualifies when exactly one of its two faces is being tapered and both
                // lie on the same surface. Edges that already carry a solver attribute are left
                // out, and the lookup spares a second test of those already listed.
                if (e && mergeable.lookup(e) < 0 && find_lop_attrib(e) == nullptr && p &&
                    lop_face_of(p) != lop_face_of(c) && (surface_changing(c) != 0) != (surface_changing(p) != 0) &&
                    same_surface(lop_face_of(c), lop_face_of(p)))
                    mergeable.add(e);
                c = c->next();
            } while (c && c != l->start());
        }
    return 1;
}

int TAPER::split_mergeable_edges(ENTITY_LIST &mergeable) {
    ENTITY_LIST made;
    // The count is fixed before the loop, and new pieces wait in made until the end, so they are
    // not taken up as edges to split in their own right.
    int const n = mergeable.count();
    for (int i = 0; i < n; ++i) {
        EDGE *E = entry(mergeable, i);
        if (E == nullptr || E->geometry() == nullptr)
            continue;
        std::unique_ptr<curve> cu(E->geometry()->equation().make_copy());
        interval const r = curve_range(E);
        // On a reversed edge the start vertex sits at the high end of the curve's range. The
        // positions are swapped here so that each one matches its parameter in the bounds.
        position const lo_pos = E->sense() ? position_of(E->end()) : position_of(E->start());
        position const hi_pos = E->sense() ? position_of(E->start()) : position_of(E->end());
        curve_bounds bounds(0, &lo_pos, r.start_pt(), 0, &hi_pos, r.end_pt());
        curve_surf_list_owner hits(int_cur_sur(*cu, *taper_plane_, bounds, inter_box_));
        double const lo = r.start_pt() + resnor, hi = r.end_pt() - resnor;
        std::vector<EDGE *> pieces{E};
        for (curve_surf_int *x = hits.list; x; x = x->next) {
            double const t = x->param;
            // A hit at or very near an end of the range is dropped: a vertex already stands there,
            // and a split would leave a sliver of an edge.
            if (!(lo < t && t < hi) || fabs(t - lo) <= resabs || fabs(t - hi) <= resabs)
                continue;
            EDGE *piece = nullptr;
            // Earlier hits may have cut the edge already, so the piece that holds t now is looked
            // up. With a range of 0 to 10 and hits at 4 and 7, the second split falls on the piece
            // from 4 to 10.
            for (EDGE *p : pieces) {
                interval const pr = curve_range(p);
                if (pr.start_pt() < t && t < pr.end_pt())
                    piece = p;
            }
            if (piece == nullptr)
                continue;
            VERTEX *W = new VERTEX(new APOINT(x->point));
            ENTITY_LIST coedges;
            zk_split_edge_at_vertex(piece, W, coedges);
            EDGE *F = coedges.count() > 0 ? static_cast<COEDGE *>(coedges[0])->edge() : nullptr;
            if (F == nullptr)
                continue;
            // Each piece has a curve of its own: the solver changes curves one edge at a time.
            F->set_geometry(make_curve(*cu));
            // The attribute puts the new vertex among the solver's: loop_finnished counts a loop
            // as unfinished while one of its vertices carries one.
            new ATTRIB_LOP_VERTEX(W);
            pieces.push_back(F);
            made.add(F);
        }
        // The second pass needs all the pieces in place. Where the curve lies in the taper plane
        // on one side of a hit, the piece on that side gets an edge attribute and leaves both
        // lists, so no vent is opened along it.
        for (curve_surf_int *x = hits.list; x; x = x->next) {
            double const t = x->param;
            if (!(lo < t && t < hi) || (x->low_rel != cur_surf_coincident && x->high_rel != cur_surf_coincident))
                continue;
            for (EDGE *p : pieces) {
                if (find_lop_attrib(p))
                    continue;
                // This picks the end of the piece that should lie at the hit. If the coincident
                // stretch is above the hit, a forward piece starts there; if it is below, a
                // reversed piece does, because its start is at its high parameter. Otherwise the
                // end vertex is tried.
                VERTEX *v = p->sense() == 0 ? (x->high_rel == cur_surf_coincident ? p->start() : p->end())
                                            : (x->low_rel == cur_surf_coincident ? p->start() : p->end());
                if ((position_of(v) - x->point).len() < resabs) {
                    new ATTRIB_LOP_EDGE(p);
                    mergeable.remove(p);
                    made.remove(p);
                    break;
                }
            }
        }
    }
    for (int i = 0; i < made.count(); ++i)
        if (EDGE *e = entry(made, i))
            mergeable.add(e);
    return 1;
}

// Each edge E is doubled. E stays with the tapered side's coedge s, the new edge E2 takes the
// untapered side's coedge p, and two new coedges, c1 on E and c2 on E2, bound the vent face
// between them. Both edges still lie on the same curve afterwards.
int TAPER::unzip_mergeable_edges(ENTITY_LIST &mergeable, ENTITY_LIST &vertices, ENTITY_LIST &vent_faces) {
    for (int i = 0; i < mergeable.count(); ++i) {
        EDGE *E = entry(mergeable, i);
        if (E == nullptr)
            continue;
        curve const &K0 = E->geometry()->equation();
        // An edge counts as closed when it covers a whole period of its curve, as a full circle
        // does. An arc on the same circle is treated as open.
        int const closed = K0.periodic() && fabs(E->param_range().length() - K0.param_period()) < resabs;
        COEDGE *s = E->coedge();
        if (!surface_changing(s))
            s = s->partner();
        COEDGE *p = s->partner();
        // A closed edge gets a second vertex at once, sharing the old one's point. An open edge's
        // double keeps both old vertices until split_edge_ends parts them.
        VERTEX *Vn = closed ? new VERTEX(E->start()->geometry()) : nullptr;
        EDGE *E2 = closed ? new EDGE(Vn, Vn, make_curve(K0), E->sense())
                          : new EDGE(E->start(), E->end(), make_curve(K0), E->sense());
        auto *c1 = new COEDGE(nullptr, s->sense() ? 0 : 1, nullptr, nullptr);
        auto *c2 = new COEDGE(nullptr, p->sense() ? 0 : 1, nullptr, nullptr);
        // E may have held p as its coedge. Since p is about to go over to E2, E is first pointed
        // at the coedge that stays.
        E->set_coedge(s);
        c1->set_edge(E);
        s->set_partner(c1);
        c1->set_partner(s);
        p->set_edge(E2);
        E2->set_coedge(p);
        c2->set_edge(E2);
        p->set_partner(c2);
        c2->set_partner(p);
        LOOP *L1 = nullptr, *L2 = nullptr;
        // Between two closed edges the vent is a band with two loops, each a single coedge linked
        // to itself. Between open edges it is one loop of two coedges.
        if (closed) {
            c1->set_next(c1);
            c1->set_previous(c1);
            c2->set_next(c2);
            c2->set_previous(c2);
            L2 = new LOOP(c1, nullptr);
            L1 = new LOOP(c2, L2);
            c1->set_loop(L2);
            c2->set_loop(L1);
            // The untapered side's edges round the start vertex go to the new vertex.
            VERTEX *old = E->start();
            // Stepping to the partner's previous coedge crosses one edge at a time and stays round
            // the vertex. The walk starts through c2, so the new partner links must already be
            // set.
            COEDGE *k = p;
            for (int n = 0; n < 1000; ++n) {
                move_end(k->edge(), old, Vn);
                if (k->partner() == nullptr)
                    break;
                k = k->partner()->previous();
                if (k == p)
                    break;
            }
            // The edge that the old vertex pointed to may have just moved to Vn, so both vertices
            // are given an edge that still ends there.
            E->start()->set_edge(E);
            Vn->set_edge(E2);
        } else {
            c1->set_next(c2);
            c1->set_previous(c2);
            c2->set_next(c1);
            c2->set_previous(c1);
            L1 = new LOOP(c1, nullptr);
            c1->set_loop(L1);
            c2->set_loop(L1);
        }

        FACE *F2 = lop_face_of(p);
        surface const &S2 = F2->geometry()->equation();
        curve const &K = E2->geometry()->equation();
        double width = 0.0;
        unit_vector dir = null_unitvec;
        // While flag stays 1, the width comes from get_width and the direction is the taper
        // plane's normal. The cases below that clear it keep the width they set, or zero, and a
        // null direction.
        int flag = 1;
        if (S2.type() == 1) {
            flag = 0;
            if (K.type() != 1 && K.type() != 2) {
                width = taper_face_width(s);
                position const m = edge_mid_pos(E2);
                vector const t = K.point_direction(m);
                vector n = S2.point_normal(m);
                if (F2->sense())
                    n = -n;
                // The sign of the width tells on which side of the curve the untapered face lies.
                // This test and the next flip it independently: a width of 2 becomes -2 if one
                // applies and is 2 again if both do.
                if (((t * (-n)) % coedge_inward_dir(p)) < 0.0)
                    width = -width;
                if (face_tapered_outwards(E))
                    width = -width;
            }
        } else if (S2.type() == 2) {
            // On a cone, a curve of type 1, or an ellipse whose radius ratio equals that of the
            // cone's base, needs no measured width. The ratios are compared exactly, without a
            // tolerance.
            if (K0.type() == 1 ||
                (K0.type() == 2 &&
                 static_cast<ellipse const &>(K0).radius_ratio == static_cast<cone const &>(S2).base.radius_ratio))
                flag = 0;
        }
        if (flag) {
            width = get_width(p, s);
            dir = taper_plane_->normal;
        }
        SURFACE *vent = make_ortho_surface(p, width, dir);
        if (vent == nullptr) {
            // Put the edge back as it was before failing.
            p->set_edge(E);
            s->set_partner(p);
            p->set_partner(s);
            if (Vn)
                Vn->lose();
            E2->lose();
            c1->lose();
            c2->lose();
            L1->lose();
            if (L2)
                L2->lose();
            return 0;
        }
        FACE *Fs = lop_face_of(s);
        int const out = face_tapered_outwards(E);
        // The vent goes into the shell's list straight after the tapered face. Its sense depends
        // on the direction of the taper.
        auto *F = new FACE(L1, Fs->next(), vent, out ? 0 : 1);
        Fs->set_next(F);
        F->set_shell(Fs->shell());
        L1->set_face(F);
        if (L2)
            L2->set_face(F);
        vent_faces.add(F);
        // Pcurves live in a surface's parameters, so a surface without them gets none. They are
        // made once loop and face are linked, when the coedges can reach the surface.
        if (vent->equation().parametric()) {
            zk_add_pcurve_to_coedge(c1, 0, 0);
            zk_add_pcurve_to_coedge(c2, 0, 0);
        }
        // An end on the taper plane stays shared, since the two faces still meet there. An end off
        // the plane is listed for parting. Closed edges already have a vertex each.
        if (!closed)
            for (VERTEX *v : {E2->start(), E2->end()})
                if (!taper_plane_->test_point_tol(position_of(v), resabs))
                    vertices.add(v);
    }
    return 1;
}

// At each listed vertex V a second vertex V2 is made and the edges of the untapered side go to it.
// The gap in the vent is then closed in one of two ways: by a new edge against the neighbouring
// face, or by joining the vent to another one on the same surface.
int TAPER::split_edge_ends(ENTITY_LIST &mergeable, ENTITY_LIST &vertices, ENTITY_LIST &vent_faces) {
    for (int iv = 0; iv < vertices.count(); ++iv) {
        ENTITY *ev = vertices[iv];
        if (ev == nullptr || ev == LIST_ENTRY_DELETED)
            continue;
        VERTEX *V = static_cast<VERTEX *>(ev);
        std::vector<EDGE *> at;
        for (int i = 0; i < mergeable.count(); ++i)
            if (EDGE *e = entry(mergeable, i))
                if (e->start() == V || e->end() == V)
                    at.push_back(e);
        if (at.empty())
            return 0;
        EDGE *E = at[0];
        COEDGE *c = E->coedge();
        if (surface_changing(c))
            c = c->partner();
        // Beside c at V in the vent's loop stands the coedge on the untapered side's edge, and
        // this is it.
        COEDGE *adj = c->start() == V ? c->previous() : c->next();
        FACE *Fo = lop_face_of(c->partner()), *Fv = lop_face_of(c);
        int const out = face_tapered_outwards(E);
        position const P = position_of(V);
        // The tapered face's outward normal, turned round for an outward taper. It later fixes
        // which way the new closing edge runs along its curve.
        vector n = Fo->geometry()->equation().point_normal(P);
        if (Fo->sense())
            n = -n;
        if (out)
            n = -n;

        vent_end const ve{this, mergeable, V, Fv, out};
        // The first coedge round V on the far side of the vent.
        COEDGE *k0 = c->start() == V ? c->previous() : c;
        int const side0 = ve.side(k0);
        COEDGE *a = nullptr;
        COEDGE *k = k0;
        for (int step = 0; step < 1000 && a == nullptr; ++step) {
            if (k->partner() == nullptr)
                break;
            // The walk visits the coedges that arrive at V. With two mergeable edges it looks for
            // the one on an unchanging face beside a listed edge; otherwise for the first that
            // lies on the other side of the vent from k0.
            k = k->partner()->previous();
            if (k == k0 || k == k0->partner())
                break;
            if (at.size() == 2) {
                if (!surface_changing(k) && (ve.listed_changing(k->edge()) || ve.listed_changing(k->next()->edge())))
                    a = k;
            } else if (ve.side(k) != side0) {
                a = k;
            }
        }
        if (a == nullptr)
            return 0;
        FACE *Fa = lop_face_of(a);

        // The vent coedges at V (each mergeable edge's unchanging side) with their sides,
        // taken before anything moves.
        std::vector<COEDGE *> vents;
        for (EDGE *e : at) {
            COEDGE *kc = e->coedge();
            if (surface_changing(kc))
                kc = kc->partner();
            vents.push_back(kc);
        }
        // Edges are collected first and moved later, because side() finds its coedge by V and
        // would answer differently for an edge already moved. An edge may be collected twice; the
        // second move finds V gone and does nothing.
        std::vector<EDGE *> to_move;
        for (COEDGE *kv : vents) {
            FACE *F2 = lop_face_of(kv->partner());
            int const kside = ve.side(kv);
            COEDGE *m = kv->end() == V ? kv->partner()->previous() : kv->previous();
            for (int step = 0; step < 1000 && m && m != kv && m != kv->partner(); ++step) {
                FACE *f1 = lop_face_of(m), *f2 = m->partner() ? lop_face_of(m->partner()) : nullptr;
                // An edge goes to V2 if neither of its faces is the tapered one and it lies on the
                // other side from the vent's coedge. After the first step it must also keep clear
                // of the tapered face across the other vent.
                int ok = f1 != F2 && f2 != F2 && ve.side(m) != kside;
                if (ok && step > 0)
                    for (COEDGE *other : vents)
                        if (other != kv) {
                            FACE *across = lop_face_of(other->partner());
                            ok = ok && f1 != across && f2 != across;
                        }
                if (ok)
                    to_move.push_back(m->edge());
                if (m->partner() == nullptr)
                    break;
                m = m->partner()->previous();
            }
        }
        auto *V2 = new VERTEX(V->geometry());
        for (EDGE *e : to_move)
            move_end(e, V, V2);
        V->set_edge(E);
        V2->set_edge(adj->edge());

        // A single mergeable edge, or two whose neighbouring faces lie on different surfaces,
        // needs a closing edge. Its curve is where the vent's surface meets that of Fa.
        if (at.size() < 2 || (Fa != Fv && !same_surface(Fa, Fv))) {
            surf_surf_list_owner meet{int_surf_surf(Fv->geometry()->equation(), nullptr, NULL_REF,
                                                    Fa->geometry()->equation(), nullptr, NULL_REF, inter_box_)};
            curve const *through = nullptr;
            for (surf_surf_int *r = meet.list; r; r = r->next) {
                if (r->int_curve == nullptr || !r->int_curve->test_point(P))
                    continue;
                // Several intersection curves may pass through P if they are all equal. Two
                // different ones leave the choice open, and the method fails.
                if (through && !lop_curves_equal(through, r->int_curve))
                    return 0;
                through = r->int_curve;
            }
            if (through == nullptr)
                return 0;
            std::unique_ptr<curve> cu(through->make_copy());
            double const tp = cu->param(P);
            // V and V2 still share one point, so the new edge starts with no length: its range is
            // a single parameter.
            cu->limit(interval(tp, tp));
            // The edge runs from V to V2 along n. If the curve's direction has a component of 0.5
            // along n the sense is 0, and with -0.5 it is 1.
            int const sense = n % cu->eval_direction(tp) > 0.0 ? 0 : 1;
            auto *ne = new EDGE(V, V2, make_curve(*cu), sense);
            V->set_edge(E);
            V2->set_edge(ne);
            COEDGE *cc = c->start() == V ? c->previous() : c;
            // If cc lies along the tapered face's edge, the loop reaches V and k1 goes on forward
            // to V2. If it comes along the other edge, it reaches V2 and k1 runs back to V, so its
            // sense is 1.
            int const k1_sense = lop_face_of(cc->partner()) != Fo ? 1 : 0;
            auto *k1 = new COEDGE(nullptr, k1_sense, nullptr, nullptr);
            auto *k2 = new COEDGE(nullptr, k1_sense ? 0 : 1, nullptr, nullptr);
            k1->set_edge(ne);
            k2->set_edge(ne);
            link_after(cc, k1);
            link_after(a, k2);
            k1->set_partner(k2);
            k2->set_partner(k1);
            ne->set_coedge(k1);
            for (COEDGE *kk : {k1, k2})
                if (lop_face_of(kk)->geometry()->equation().parametric())
                    zk_add_pcurve_to_coedge(kk, 0, 0);
            continue;
        }

        // The vent loop is spliced with a's loop at V.
        LOOP *cl = c->loop(), *al = a->loop();
        // Two vents become one face, so the coedges of the neighbour's loop are handed to this
        // loop before the rings are joined.
        if (Fa != Fv) {
            COEDGE *x = al->start();
            for (int step = 0; step < 100000; ++step) {
                x->set_loop(cl);
                x = x->next();
                if (x == al->start())
                    break;
            }
        }
        // Exchanging the successors of two coedges that arrive at V joins two rings into one, or
        // cuts a single ring in two. Rings of two, x to x_prev and a to a_next, become one of
        // four: a, x, x_prev, a_next.
        COEDGE *x = c->start() == V ? c : c->next();
        COEDGE *a_next = a->next(), *x_prev = x->previous();
        a->set_next(x);
        x->set_previous(a);
        x_prev->set_next(a_next);
        a_next->set_previous(x_prev);
        if (Fa == Fv) {
            // The loop has split in two: the second cycle goes to a new loop of the face.
            COEDGE *keep = out ? adj : c;
            COEDGE *other = out ? c : adj;
            // The old start may lie in the cycle that leaves, so it is reset to a coedge that
            // stays.
            cl->set_start(keep);
            auto *nl = new LOOP(other, cl->next());
            cl->set_next(nl);
            nl->set_face(Fv);
            COEDGE *y = other;
            for (int step = 0; step < 100000; ++step) {
                y->set_loop(nl);
                y = y->next();
                if (y == other)
                    break;
            }
        } else {
            cl->set_next(al->next());
            for (LOOP *l = al->next(); l; l = l->next())
                l->set_face(Fv);
            // Fa leaves its shell's face list and the vent faces.
            SHELL *sh = Fa->shell();
            if (sh->face() == Fa) {
                sh->set_face(Fa->next());
            } else {
                for (FACE *f = sh->face(); f; f = f->next())
                    if (f->next() == Fa) {
                        f->set_next(Fa->next());
                        break;
                    }
            }
            // Without this, add_vent_face_props would still come to the face that is given up
            // below.
            vent_faces.remove(Fa);
            // The loop pointer is cleared first, so that the lost face no longer refers to coedges
            // that now belong to Fv. The lost loop's start is cleared for the same reason.
            Fa->set_loop(nullptr);
            Fa->lose();
            al->set_start(nullptr);
            al->lose();
        }
    }
    return 1;
}

int TAPER::add_vent_face_props(ENTITY_LIST &vent_faces) {
    int result = 1;
    for (int i = 0; i < vent_faces.count(); ++i) {
        ENTITY *e = vent_faces[i];
        if (e == nullptr || e == LIST_ENTRY_DELETED)
            continue;
        FACE *f = static_cast<FACE *>(e);
        surface const &s = f->geometry()->equation();
        // The test picks a face on a type 10 surface that closes on itself in u and has at least
        // two loops, like the band that a closed edge leaves.
        if (s.type() != 10 || !s.periodic_u() || f->loop() == nullptr || f->loop()->next() == nullptr)
            continue;
        interval const ur = s.param_range_u(), vr = s.param_range_v();
        curve *line = s.v_param_line(ur.mid_pt());
        if (line == nullptr)
            continue;
        // The line at the middle of the u range is cut to the surface's v range and then scribed
        // on the face.
        line->limit(vr);
        result = lop_scribe(f, line, inter_box_, 1);
    }
    return result;
}
