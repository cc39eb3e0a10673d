// The shadow taper's topology: two-edge vertices merged away, faces split so that each taper
// surface has a face of its own, faces of zero width inserted along edges, silhouette edges
// merged away, and the edges and vertices whose new geometry is known beforehand.

#include <math.h>

#include <memory>
#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_scribe.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/shadow_taper.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_edit.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/boolkit/merge_lists.h"
#include "outside/boolkit/same_surfaces.h"
#include "outside/buildkit/coedge_pcurve.h"

namespace {

// Edges around v, walking partner-then-previous from a coedge ending at v; bounded.
int edges_around(COEDGE *arriving) {
    // Counts coedges arriving at the vertex, so a closed edge there counts twice: a circle alone
    // in its loops on both sides gives 2. An edge without a partner ends the walk with -1, which
    // matches neither the 2 nor the 3 that callers test for.
    int n = 0;
    COEDGE *c = arriving;
    do {
        ++n;
        if (!c->partner())
            return -1;
        c = c->partner()->previous();
    } while (c && c != arriving && n < 10000);
    return n;
}

// The coedge of e that runs into v. On a closed edge both coedges end at v, and the one that e
// points to is returned.
COEDGE *coedge_ending_at(EDGE *e, VERTEX *v) {
    COEDGE *c = e->coedge();
    if (c && c->end() == v)
        return c;
    if (c && c->partner() && c->partner()->end() == v)
        return c->partner();
    return nullptr;
}

// Needed just where the face has a parametric surface; a coedge that already has its pcurve is
// left as it is.
void add_pcurve(COEDGE *c) {
    FACE *f = lop_face_of(c);
    if (f && f->geometry() && f->geometry()->equation().parametric() && !c->geometry())
        zk_add_pcurve_to_coedge(c, 0, 0);
}

// The face test of merge_out_edges: only the silhouette face is kept.
FACE *kept_face_only = nullptr;
// The merge callback has no data argument, so the face to keep travels in kept_face_only, which
// merge_out_edges sets just before the merge and clears straight after.
int keep_sil_face(FACE *kept, FACE *) { return kept == kept_face_only; }

// What the scan callbacks get through their void pointer. Edge scans leave v null, since they ask
// about the edges of entry i and not about one vertex.
struct visit_rec {
    SHADOW_TAPER *st;
    VERTEX *v;
    int i;
};

}  // namespace

int merge_out_vertex(VERTEX *v, EDGE *e) {
    COEDGE *ca = coedge_ending_at(e, v);
    if (!ca || !ca->partner())
        return 0;
    // cb is the other edge's coedge arriving at v. Stepping on from it must lead straight back to
    // ca, which proves that v has exactly two edges; the test on cb->edge() turns down a closed e
    // that meets itself at v.
    COEDGE *cb = ca->partner()->previous();
    if (!cb || cb == ca || !cb->partner() || cb->partner()->previous() != ca || cb->edge() == e)
        return 0;
    EDGE *other = cb->edge();
    COEDGE *cbp = cb->partner();
    VERTEX *w = cb->start();
    // Splice the other edge out of both loops.
    COEDGE *after = cbp->next();
    // ca used to lead into cbp, and cb into ca's partner; both links now skip the other edge. If
    // the two edges formed a ring, after is ca itself, so ca becomes its own next and e ends up
    // closed at w.
    ca->set_next(after);
    after->set_previous(ca);
    COEDGE *before = cb->previous();
    ca->partner()->set_previous(before);
    before->set_next(ca->partner());
    if (e->end() == v)
        e->set_end(w);
    else
        e->set_start(w);
    // The loops may have started at the coedges about to go, and w may have pointed to the other
    // edge, so these links are reset before anything is lost.
    ca->loop()->set_start(ca);
    ca->partner()->loop()->set_start(ca->partner());
    w->set_edge(e);
    cb->lose();
    cbp->lose();
    other->lose();
    v->lose();
    return 1;
}

// Lets a class 2 taper edge swallow its neighbours, first back from its coedge's start, then on
// from its end. A vertex with more than two edges, or a neighbour that is itself a taper edge,
// stops that direction.
int SHADOW_TAPER::merge_out_vertices() {
    for (int i = 0; i < n_sil_; ++i) {
        EDGE *e = tw_edges_[i];
        if (classes_[i] != 2 || !e)
            continue;
        for (int end = 0; end < 2; ++end) {
            // The taper-edge test comes first in every pass: on a closed run of two-edge vertices
            // it is what ends the loop, once the run reaches e again.
            for (int guard = 0; guard < 100000; ++guard) {
                // Read afresh in each pass, because a merge moves e's end to the far vertex and
                // gives it a new neighbour.
                COEDGE *ca = e->coedge();
                VERTEX *v = end == 0 ? ca->start() : ca->end();
                COEDGE *d = end == 0 ? ca->previous() : ca->next();
                if (!d || get_edge_index(d->edge()) >= 0)
                    break;
                COEDGE *arriving = end == 0 ? ca->previous() : ca;
                if (edges_around(arriving) != 2)
                    break;
                if (!merge_out_vertex(v, e))
                    break;
            }
        }
    }
    return 1;
}

// Works on groups of entries that share one solver face. Entries with a taper edge are parted by
// lines scribed from the vertices where taper edges meet; entries with just a silhouette edge get
// a face of zero width. Both rewrite faces_, so a later i may find a smaller group. The first
// failing step ends the work with 0.
int SHADOW_TAPER::split_faces() {
    int result = 1;
    for (int i = 0; i + 1 < n_sil_ && result == 1; ++i) {
        std::vector<int> taper, bare;
        for (int j = i; j < n_sil_; ++j)
            if (faces_[j] == faces_[i]) {
                if (tw_edges_[j])
                    taper.push_back(j);
                else if (sil_edges_[j])
                    bare.push_back(j);
            }
        if (taper.size() > 1) {
            for (size_t a = 0; a + 1 < taper.size() && result == 1; ++a) {
                EDGE *ej = tw_edges_[taper[a]];
                for (int end = 0; end < 2 && result == 1; ++end) {
                    VERTEX *v = end == 0 ? ej->start() : ej->end();
                    // Looks among later taper edges only, so a pair is handled from its earlier
                    // member. An end that no later one shares needs no line.
                    size_t b = a + 1;
                    while (b < taper.size() && tw_edges_[taper[b]]->start() != v && tw_edges_[taper[b]]->end() != v)
                        ++b;
                    if (b == taper.size())
                        continue;
                    EDGE *el = tw_edges_[taper[b]];
                    FACE *fi = faces_[taper[a]];
                    // c1 and c2 are chosen on the face being split, so comparing their loops
                    // afterwards tells whether the line really parted them.
                    COEDGE *c1 = ej->coedge(), *c2 = el->coedge();
                    if (lop_face_of(c1) != fi)
                        c1 = c1->partner();
                    if (lop_face_of(c2) != fi)
                        c2 = c2->partner();
                    // Vertex coordinates are in the body's own space, so the line is moved by the
                    // body's transform before lop_scribe gets it.
                    straight *line = new straight(v->geometry()->coords(), draft_dir_);
                    if (body_tfm_)
                        *line *= *body_tfm_;
                    result = lop_scribe(fi, line, inter_box_, 0) ? 1 : 0;
                    // Whichever of the two coedges has left fi names the new face, and entries
                    // whose taper edge borders it move along. With edges e0, e1, e2 in a row and
                    // the new face taking e1 and e2, both entries change, and the pass for a = 1
                    // then cuts that new face between them.
                    if (result == 1 && c1->loop() != c2->loop()) {
                        FACE *nf = lop_face_of(c1) != fi ? lop_face_of(c1) : lop_face_of(c2);
                        for (size_t k = a; k < taper.size(); ++k) {
                            EDGE *ek = tw_edges_[taper[k]];
                            if (lop_face_of(ek->coedge()) == nf || lop_face_of(ek->coedge()->partner()) == nf)
                                faces_[taper[k]] = nf;
                        }
                    }
                }
            }
        }
        // A bare entry has no taper edge yet. Its silhouette face has to touch one of the group's
        // taper edges at a vertex; from there the search looks for an edge to open up.
        for (size_t b = 0; b < bare.size() && result == 1; ++b) {
            int const k = bare[b];
            EDGE *found = nullptr;
            for (LOOP *l = sil_faces_[k]->loop(); l && !found; l = l->next()) {
                COEDGE *c = l->start();
                do {
                    VERTEX *v = c->end();
                    for (int m : taper) {
                        EDGE *em = tw_edges_[m];
                        if (found || (em->start() != v && em->end() != v))
                            continue;
                        // Turns round the vertex for an edge with the shared solver face on one
                        // side and a face without a silhouette entry on the other. The sheet goes
                        // in along that edge.
                        COEDGE *x = c;
                        int guard = 0;
                        do {
                            FACE *g1 = lop_face_of(x), *g2 = x->partner() ? lop_face_of(x->partner()) : nullptr;
                            bool const a1 = g1 == faces_[m] && get_sil_face_index(g2) < 0;
                            bool const a2 = g2 == faces_[m] && get_sil_face_index(g1) < 0;
                            if (a1 || a2) {
                                found = x->edge();
                                break;
                            }
                            if (!x->partner())
                                break;
                            x = x->partner()->previous();
                        } while (x != c && ++guard < 10000);
                    }
                    c = c->next();
                } while (c && c != l->start() && !found);
            }
            if (!found) {
                result = 0;
                break;
            }
            FACE *nf = split_edge(found, sil_faces_[k]);
            if (!nf) {
                result = 0;
                break;
            }
            faces_[k] = nf;
            // Separating the sheet's ends leaves it touching the silhouette face along a
            // zero-length edge. That edge becomes the entry's taper edge; if none is found, the
            // new face has no link to its silhouette and the step fails.
            EDGE *te = nullptr;
            COEDGE *c = nf->loop()->start();
            do {
                if (c->partner() && lop_face_of(c->partner()) == sil_faces_[k]) {
                    te = c->edge();
                    break;
                }
                c = c->next();
            } while (c && c != nf->loop()->start());
            if (!te)
                result = 0;
            else
                tw_edges_[k] = te;
        }
    }
    return result;
}

// A closed e gives a ring-shaped sheet whose two rims already have vertices of their own, so the
// ends are separated just in the open case. f is the face that the sheet should come to touch
// there.
FACE *SHADOW_TAPER::split_edge(EDGE *e, FACE *f) {
    int closed = 0;
    FACE *s = make_sheet_face(e, closed);
    if (s && !closed)
        separate_sheet_ends(s, e, f);
    return s;
}

FACE *make_sheet_face(EDGE *e, int &closed) {
    curve const &cu = e->geometry()->equation();
    interval const r = e->param_range();
    // Closed means covering the period to within resabs, as a circle's edge of length 2 pi does. A
    // closed curve that is not periodic counts as open here.
    closed = cu.periodic() && fabs(r.length() - cu.param_period()) < resabs;
    COEDGE *ca = e->coedge(), *cb = ca->partner();
    FACE *fa = lop_face_of(ca);
    CURVE *copy = make_curve(cu);
    EDGE *e2;
    VERTEX *v2 = nullptr;
    // The closed copy gets its own vertex at the same point, which keeps the rims apart. An open
    // copy shares both of e's vertices until separate_sheet_ends parts them.
    if (closed) {
        v2 = new VERTEX(e->start()->geometry());
        e2 = new EDGE(v2, v2, copy, e->sense());
        v2->set_edge(e2);
    } else {
        e2 = new EDGE(e->start(), e->end(), copy, e->sense());
    }
    // ca stays on e and cb moves to the copy; s1 against ca and s2 against cb fill the gap, with
    // opposite senses. With ca 0 and cb 1, s1 is 1 and s2 is 0, so an open sheet's loop runs along
    // one edge and back along the other.
    cb->set_edge(e2);
    e2->set_coedge(cb);
    COEDGE *s1 = new COEDGE(e, ca->sense() ? 0 : 1, nullptr, nullptr);
    COEDGE *s2 = new COEDGE(e2, cb->sense() ? 0 : 1, nullptr, nullptr);
    ca->set_partner(s1);
    s1->set_partner(ca);
    cb->set_partner(s2);
    s2->set_partner(cb);
    if (closed) {
        s1->set_next(s1);
        s1->set_previous(s1);
        s2->set_next(s2);
        s2->set_previous(s2);
    } else {
        s1->set_next(s2);
        s2->set_previous(s1);
        s2->set_next(s1);
        s1->set_previous(s2);
    }
    LOOP *l2 = nullptr;
    if (closed)
        l2 = new LOOP(s1, nullptr);
    LOOP *l1 = new LOOP(s2, l2);
    if (closed) {
        VERTEX *old = e->start();
        // Edges on cb's side still end at the old vertex and are moved to v2. s2 is alone in its
        // loop, so the walk passes over cb's side and comes back to s2 without crossing to ca's
        // side.
        COEDGE *from = s2->end() == v2 ? s2 : cb;
        COEDGE *x = from;
        int guard = 0;
        do {
            EDGE *y = x->edge();
            if (y != e2 && y != e) {
                if (y->start() == old)
                    y->set_start(v2);
                if (y->end() == old)
                    y->set_end(v2);
            }
            if (!x->partner())
                break;
            x = x->partner()->previous();
        } while (x != from && ++guard < 10000);
    }
    // The sheet lies on a copy of the surface of ca's face, with the same sense, and follows that
    // face in its list and shell.
    SURFACE *sf = make_surface(fa->geometry()->equation());
    FACE *nf = new FACE(l1, fa->next(), sf, fa->sense());
    fa->set_next(nf);
    nf->set_shell(fa->shell());
    for (LOOP *l = l1; l; l = l->next())
        l->set_face(nf);
    if (sf->equation().parametric()) {
        add_pcurve(s1);
        add_pcurve(s2);
    }
    return nf;
}

// Splits v in two at both ends of e and places a zero-length edge between the halves, so that the
// sheet gains a neighbour across each end.
FACE *separate_sheet_ends(FACE *sheet, EDGE *e, FACE *f) {
    for (int end = 0; end < 2; ++end) {
        VERTEX *v = end == 0 ? e->start() : e->end();
        COEDGE *ec = e->coedge();
        if (lop_face_of(ec) != sheet)
            ec = ec->partner();
        // q is the sheet's coedge arriving at v. The walk from it round v picks the corner to
        // open: the first coedge on f if there is one, else the last whose own edge and following
        // edge both have a face other than the sheet across them.
        COEDGE *q = ec->end() == v ? ec : ec->previous();
        COEDGE *taken = nullptr;
        COEDGE *x = q;
        int guard = 0;
        do {
            if (!x->partner())
                break;
            x = x->partner()->previous();
            if (x == q)
                break;
            if (f && lop_face_of(x) == f) {
                taken = x;
                break;
            }
            if (x->partner() && lop_face_of(x->partner()) != sheet && x->next()->partner() &&
                lop_face_of(x->next()->partner()) != sheet)
                taken = x;
        } while (++guard < 10000);
        if (!taken)
            return nullptr;
        VERTEX *v2 = new VERTEX(v->geometry());
        v->set_edge(q->edge());
        v2->set_edge(q->next()->edge());
        // Every edge from the taken coedge on round v moves to v2.
        x = taken;
        guard = 0;
        // The walk reaches the edge of q->next() last and stops before q's own edge. So q still
        // ends at v while the sheet's next coedge starts at v2, and za fills that gap.
        while (x != q && ++guard < 10000) {
            EDGE *y = x->edge();
            if (y->start() == v)
                y->set_start(v2);
            if (y->end() == v)
                y->set_end(v2);
            x = x->partner()->previous();
        }
        COEDGE *prev = q->partner()->previous();
        EDGE *pe = prev->edge();
        curve const &pc = pe->geometry()->equation();
        // The new edge has no length but still needs a curve, so it borrows a neighbouring edge's
        // curve, limited to the range from t to t at the vertex.
        double const t = pc.param(v->geometry()->coords());
        curve *point_curve = pc.make_copy();
        point_curve->limit(interval(t, t));
        CURVE *zc = make_curve(*point_curve);
        delete point_curve;
        EDGE *z = pe->end() == v ? new EDGE(v, v2, zc, pe->sense()) : new EDGE(v2, v, zc, pe->sense());
        v->set_edge(z);
        v2->set_edge(z);
        COEDGE *za = new COEDGE(z, prev->sense(), nullptr, nullptr);
        COEDGE *zb = new COEDGE(z, prev->sense() ? 0 : 1, nullptr, nullptr);
        COEDGE *qn = q->next();
        // za follows q in the sheet's loop, zb follows taken in its own. As partners they make the
        // sheet and the taken coedge's face neighbours, which is what split_faces looks for
        // afterwards.
        q->set_next(za);
        za->set_previous(q);
        za->set_next(qn);
        qn->set_previous(za);
        za->set_loop(q->loop());
        COEDGE *tn = taken->next();
        taken->set_next(zb);
        zb->set_previous(taken);
        zb->set_next(tn);
        tn->set_previous(zb);
        zb->set_loop(taken->loop());
        za->set_partner(zb);
        zb->set_partner(za);
        z->set_coedge(za);
        add_pcurve(za);
        add_pcurve(zb);
    }
    return sheet;
}

namespace {

// The merge the edge list refuses: a closed edge alone in its loop on both sides (a full
// silhouette circle between the band and the cap). Its loop on the silhouette face goes, the
// other face's remaining loops join the silhouette face, and the other face goes with its loop.
int merge_lone_closed_edge(EDGE *e, FACE *sf) {
    COEDGE *ck = e->coedge();
    if (!ck || !ck->partner())
        return 0;
    // ck is turned to the silhouette face's side and cg lies across. The tests all come before the
    // first change, so a return of 0 leaves the topology as it was.
    if (lop_face_of(ck) != sf)
        ck = ck->partner();
    COEDGE *cg = ck->partner();
    FACE *g = lop_face_of(cg);
    if (lop_face_of(ck) != sf || !g || g == sf || ck->next() != ck || cg->next() != cg || e->start() != e->end())
        return 0;
    if (!same_surfaces(sf->geometry(), sf->sense(), g->geometry(), g->sense()))
        return 0;
    LOOP *lk = ck->loop(), *lg = cg->loop();
    // Collected first, because set_next below rewrites the chain being walked.
    std::vector<LOOP *> others;
    for (LOOP *l = g->loop(); l; l = l->next())
        if (l != lg)
            others.push_back(l);
    // g is cut down to the loop that goes with it before the others are handed over, so no loop
    // hangs on both faces.
    g->set_loop(lg);
    lg->set_next(nullptr);
    for (LOOP *l : others) {
        l->set_next(sf->loop());
        sf->set_loop(l);
        l->set_face(sf);
    }
    VERTEX *v = e->start();
    lk->set_start(nullptr);
    extract_loop(lk, 0);
    lk->lose();
    lg->set_start(nullptr);
    extract_loop(lg, 1);
    lg->lose();
    ck->lose();
    cg->lose();
    e->lose();
    // The vertex goes with e if it still names e; one that names another edge is kept.
    if (v && v->edge() == e)
        v->lose();
    return 1;
}

}  // namespace

int SHADOW_TAPER::merge_out_edges() {
    for (int i = 0; i < n_sil_; ++i) {
        if (classes_[i] != 2 || !sil_edges_[i])
            continue;
        EDGE *e = sil_edges_[i];
        FACE *sf = sil_faces_[i];
        COEDGE *ca = e->coedge();
        // ca is wanted on the far side of the silhouette edge, because the face there is the one
        // that disappears.
        if (lop_face_of(ca) == sf)
            ca = ca->partner();
        if (!ca)
            continue;
        VERTEX *vs = ca->start(), *ve = ca->end();
        // A vertex with three edges has two left once e is gone, and can then be merged away. The
        // count and the surviving neighbour must be taken while e still exists. A lone closed edge
        // counts 2, so its vertex, which the merge may remove, is not used again.
        EDGE *before = edges_around(ca->previous()) == 3 ? ca->previous()->edge() : nullptr;
        EDGE *after = edges_around(ca) == 3 ? ca->next()->edge() : nullptr;
        FACE *gone = lop_face_of(ca);
        // Other entries on the disappearing face move to the surviving one first, or they would
        // point to a lost face.
        for (int k = 0; k < n_sil_; ++k)
            if (k != i && sil_faces_[k] == gone)
                sil_faces_[k] = sf;
        ENTITY_LIST edges, vertices;
        edges.add(e);
        if (!merge_lone_closed_edge(e, sf)) {
            kept_face_only = sf;
            merge_edge_list(edges, vertices, keep_sil_face);
            kept_face_only = nullptr;
        }
        if (before)
            merge_out_vertex(vs, before);
        if (after)
            merge_out_vertex(ve, after);
    }
    return 1;
}

namespace {

// Says whether the vertex may be fixed; a 0 from one face around it is a veto. A blend face
// refuses, and another entry's silhouette face agrees only if its silhouette edge also ends at
// this vertex. The entry's own silhouette face and faces without an entry do not object.
int vertex_visitor(COEDGE *c, void *data) {
    visit_rec *r = static_cast<visit_rec *>(data);
    FACE *h = lop_face_of(c);
    if (h == r->st->sil_face(r->i))
        return 1;
    if (h && find_lop_blend_attrib(h))
        return 0;
    int const k = r->st->get_sil_face_index(h);
    if (k >= 0) {
        EDGE *s = r->st->sil_edge(k);
        if (!s || (s->start() != r->v && s->end() != r->v))
            return 0;
    }
    return 1;
}

// Settles an edge of solver face i in advance where one of three cases fits; otherwise the edge
// gets no attribute. It returns 1 throughout, so an undecided edge does not end the scan.
int edge_visitor(COEDGE *co, int, void *data) {
    visit_rec *r = static_cast<visit_rec *>(data);
    SHADOW_TAPER *st = r->st;
    int const i = r->i;
    EDGE *x = co->edge();
    if (isolated_vertex(co) || !x || find_lop_attrib(x))
        return 1;
    FACE *g = co->partner() ? lop_face_of(co->partner()) : nullptr;
    EDGE *te = st->tw_edge(i);
    SURFACE *tool = st->tool_surface(i);
    if (co->partner() && co->loop() == co->partner()->loop() && tool &&
        dynamic_cast<spline const *>(&tool->equation()) && te) {
        // First case, a seam: both coedges lie in one loop and the tool is a spline. Its new curve
        // is the tool's ruling through the foot of the vertex it shares with the taper edge.
        COEDGE *ct = te->coedge();
        if (lop_face_of(ct) != st->face(i))
            ct = ct->partner();
        VERTEX *v = (x->start() == te->start() || x->start() == te->end()) ? x->start() : x->end();
        position foot;
        EDGE *ee = te;
        if (!st->find_foot(ct, v->geometry()->coords(), foot, ee))
            return 1;
        surface const &ts = tool->equation();
        par_pos const uv = ts.param(foot);
        std::unique_ptr<curve> ruling(ts.v_param_line(uv.u));
        if (!ruling || !x->geometry())
            return 1;
        unit_vector const rd = ruling->point_direction(foot);
        unit_vector const xd = x->geometry()->equation().point_direction(foot);
        // A ruling that runs against the old curve is reversed, so that lop_edge_dir_forward holds
        // for it.
        if (rd % xd < 0.0)
            ruling->negate();
        new ATTRIB_LOP_EDGE(x, make_curve(*ruling), lop_edge_dir_forward, st->inter_box());
        return 1;
    }
    straight const *line = x->geometry() ? dynamic_cast<straight const *>(&x->geometry()->equation()) : nullptr;
    int const gi = g ? st->get_face_index(g) : -1;
    FACE *f = lop_face_of(co);
    // Second case: a smooth straight edge between two solver faces on the same surface, such as a
    // line scribed by split_faces.
    if (line && gi >= 0 && lop_tangent_convexity(lop_calc_convexity(x, resnor)) &&
        same_surfaces(f->geometry(), f->sense(), g->geometry(), g->sense())) {
        int const k = st->get_sil_index(gi);
        EDGE *si = st->sil_edge(i), *sk = st->sil_edge(k);
        if (!si || !sk)
            return 1;
        position const a = si->start()->geometry()->coords(), b = si->end()->geometry()->coords();
        position const root = line->root_point;
        // The two silhouettes must share a vertex. The end nearer the line's root point is tried
        // first, which decides the matter when both ends are shared.
        bool const a_first = (a - root).len() <= (b - root).len();
        VERTEX *nearer = a_first ? si->start() : si->end(), *farther = a_first ? si->end() : si->start();
        VERTEX *pv = nullptr;
        if (nearer == sk->start() || nearer == sk->end())
            pv = nearer;
        else if (farther == sk->start() || farther == sk->end())
            pv = farther;
        if (!pv)
            return 1;
        position const p = pv->geometry()->coords();
        FACE *sfi = st->sil_face(i), *sfk = st->sil_face(k);
        unit_vector const n1 = sfi->geometry()->equation().point_normal(p);
        unit_vector const n2 = sfk->geometry()->equation().point_normal(p);
        if ((n1 * n2).len() < resnor) {
            // The double cross product leaves the part of the draft direction tangent to the
            // surface. With n1 = (0.8, 0, 0.6) and draft (0, 0, 1), w is (-0.48, 0, 0.64), giving
            // the direction (-0.6, 0, 0.8). A draft along the normal leaves w near zero, and no
            // line is made.
            vector const w = (n1 * st->draft_dir()) * n1;
            if (w.len() >= resnor) {
                unit_vector dir(w.x(), w.y(), w.z());
                if (dir % line->direction < 0.0)
                    dir = -dir;
                new ATTRIB_LOP_EDGE(x, make_curve(straight(p, dir)), lop_edge_dir_forward, st->inter_box());
            }
        }
        return 1;
    }
    if (!te || !g)
        return 1;
    FACE *t1 = lop_face_of(te->coedge()),
         *t2 = te->coedge()->partner() ? lop_face_of(te->coedge()->partner()) : nullptr;
    // Third case: x separates the same two faces as the taper edge, so it has to lie on the same
    // curve. Class 2 copies the taper edge's prescribed curve; otherwise x gets an attribute
    // without a new one.
    if (!((f == t1 && g == t2) || (f == t2 && g == t1)))
        return 1;
    ATTRIB_LOP_EDGE *ta = find_lop_attrib(te);
    if (st->tap_class(i) == 2 && ta && ta->prespecified() && ta->cu()) {
        new ATTRIB_LOP_EDGE(x, make_curve(ta->cu()->equation()), lop_edge_dir_forward, st->inter_box());
        return 1;
    }
    new ATTRIB_LOP_EDGE(x);
    if (!find_lop_attrib(x->start()) && co->previous() && co->previous()->partner() &&
        lop_face_of(co->previous()->partner()) == g)
        new ATTRIB_LOP_VERTEX(x->start());
    if (!find_lop_attrib(x->end()) && co->next() && co->next()->partner() && lop_face_of(co->next()->partner()) == g)
        new ATTRIB_LOP_VERTEX(x->end());
    return 1;
}

}  // namespace

int SHADOW_TAPER::prespecify_edges() {
    for (int i = 0; i < n_sil_; ++i) {
        EDGE *te = tw_edges_[i];
        if ((classes_[i] == 1 || classes_[i] == 3) && te && !find_lop_attrib(te))
            new ATTRIB_LOP_EDGE(te);
        if (classes_[i] == 2 && te && sil_edges_[i] && sil_edges_[i]->geometry() && te->geometry()) {
            std::unique_ptr<curve> k(sil_edges_[i]->geometry()->equation().make_copy());
            COEDGE *ca = te->coedge();
            if (lop_face_of(ca) != faces_[i])
                ca = ca->partner();
            position const m = edge_mid_pos(te);
            position foot;
            EDGE *se = sil_edges_[i];
            // find_foot may settle on a later silhouette edge than the one given. The entry
            // follows it, so that prespecify_vertices works with the same edge.
            if (ca && find_foot(ca, m, foot, se)) {
                sil_edges_[i] = se;
                unit_vector const kd = k->point_direction(foot);
                unit_vector const td = te->geometry()->equation().point_direction(m);
                // Two reversals cancel: opposed curves call for a negated copy, unless the edge
                // senses differ as well.
                bool rev = kd % td < 0.0;
                if (te->sense() != se->sense())
                    rev = !rev;
                if (rev)
                    k->negate();
                if (!find_lop_attrib(te))
                    new ATTRIB_LOP_EDGE(te, make_curve(*k), lop_edge_dir_forward, inter_box_);
            }
        }
        if (faces_[i]) {
            // The taper edge must have its attribute by now, because edge_visitor copies the curve
            // from it.
            visit_rec r{this, nullptr, i};
            FACE *one = faces_[i];
            scan_face_array_coedge(1, &one, edge_visitor, &r);
        }
    }
    return 1;
}

// Must run after prespecify_edges: a class 2 entry reads its taper edge's new curve from the
// attribute and is passed over without one.
int SHADOW_TAPER::prespecify_vertices() {
    for (int i = 0; i < n_sil_; ++i) {
        EDGE *te = tw_edges_[i];
        if (!te)
            continue;
        if (classes_[i] == 1 || classes_[i] == 3) {
            for (VERTEX *v : {te->start(), te->end()}) {
                if (find_lop_attrib(v))
                    continue;
                visit_rec r{this, v, i};
                if (scan_vertex_coedge(v, vertex_visitor, &r))
                    new ATTRIB_LOP_VERTEX(v);
            }
            continue;
        }
        if (classes_[i] != 2 || !sil_edges_[i])
            continue;
        EDGE *se = sil_edges_[i];
        curve const &k = se->geometry()->equation();
        // A silhouette covering its whole closed curve has no real ends to carry over.
        interval const kr = k.param_range();
        if (k.closed() && kr.length() - resnor < se->param_range().length())
            continue;
        ATTRIB_LOP_EDGE *a = find_lop_attrib(te);
        if (!a || !a->cu())
            continue;
        position const m = edge_mid_pos(se);
        bool rev = k.point_direction(m) % a->cu()->equation().point_direction(m) < 0.0;
        if (te->sense() != se->sense())
            rev = !rev;
        // Pairs the ends of the two edges. With rev set, the taper edge's start goes to the
        // silhouette's end, and its end to the silhouette's start.
        VERTEX *sv[2] = {rev ? se->end() : se->start(), rev ? se->start() : se->end()};
        VERTEX *tv[2] = {te->start(), te->end()};
        for (int n = 0; n < 2; ++n) {
            if (find_lop_attrib(sv[n]) || find_lop_attrib(tv[n]))
                continue;
            // The scan asks about the silhouette's vertex, but the attribute goes on the taper
            // edge's vertex, with the silhouette's point as its new place.
            visit_rec r{this, sv[n], i};
            if (scan_vertex_coedge(sv[n], vertex_visitor, &r))
                new ATTRIB_LOP_VERTEX(tv[n], new APOINT(sv[n]->geometry()->coords()), nullptr);
        }
    }
    return 1;
}
