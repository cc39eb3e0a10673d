// Singular vertices: where a face's new surface collapses to a point inside the face (a cone's
// apex, a pole), the face carries an isolated vertex there; vertices of points that moved
// follow them, those of points that went are removed.

#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_sing.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

// The new node goes in front and is returned, so the caller must store the result as its new head.
face_list *face_list::add_to_list(FACE *f) { return new face_list(f, this); }

// Frees the nodes after this one and then the node itself, so it must be called on the head of a
// heap-allocated list that is not used again. The faces are not touched.
void face_list::remove_list() {
    face_list *n = next_;
    while (n) {
        face_list *after = n->next_;
        delete n;
        n = after;
    }
    delete this;
}

loop_list *loop_list::add_to_list(LOOP *l) { return new loop_list(l, this); }

void loop_list::remove_list() {
    loop_list *n = next_;
    while (n) {
        loop_list *after = n->next_;
        delete n;
        n = after;
    }
    delete this;
}

sing_vert::sing_vert(surface const &s, par_pos &uv, sing_vert *next)
    : pos_(s.eval_position(uv)), p_pos_(uv), next_(next) {}

// Collects the singular points at the ends of the parameter ranges within the box. A direction is
// examined only when bounded, as its end values are used. The whole boundary line collapses there,
// so the other parameter is free and its middle is taken: with u from 0 to 6 and v starting at 1,
// the point is (3, 1).
sing_list::sing_list(surface const &s, box const &b) {
    if (s.type() == 3)
        return;
    interval const u = s.param_range_u(b), v = s.param_range_v(b);
    auto add = [&](double pu, double pv) {
        par_pos uv(pu, pv);
        head_ = new sing_vert(s, uv, head_);
    };
    if (v.bounded()) {
        if (s.singular_v(v.start_pt()))
            add(u.mid_pt(), v.start_pt());
        if (s.singular_v(v.end_pt()))
            add(u.mid_pt(), v.end_pt());
    }
    if (u.bounded()) {
        if (s.singular_u(u.start_pt()))
            add(u.start_pt(), v.mid_pt());
        if (s.singular_u(u.end_pt()))
            add(u.end_pt(), v.mid_pt());
    }
}

sing_list::~sing_list() {
    while (head_) {
        sing_vert *n = head_->next();
        delete head_;
        head_ = n;
    }
}

int sing_list::length() const {
    int n = 0;
    for (sing_vert *p = head_; p; p = p->next())
        ++n;
    return n;
}

namespace {

// Needs a loop with a start coedge and a vertex with a point, as the isolated loops gathered in
// process_face have.
position pos_of(LOOP *l) { return l->start()->start()->geometry()->coords(); }

// A point may stand for the face when no boundary vertex sits on it and every loop holds it.
int point_in_face_loops(sing_vert const &p, FACE *f) {
    for (LOOP *l = f->loop(); l; l = l->next()) {
        COEDGE *c = l->start();
        // Isolated vertices do not bound the face and are ignored; otherwise one already at the
        // singular point would rule that point out.
        if (c == nullptr || isolated_vertex(c))
            continue;
        do {
            if (c->start() && (c->start()->geometry()->coords() - p.pos()).len() < resabs)
                return 0;
            c = c->next();
        } while (c && c != l->start());
        point_face_containment const k = point_in_loop(p.pos(), l, NULL_REF, loop_class_data(), p.p_pos());
        if (k == point_face_outside || k == point_face_boundary)
            return 0;
    }
    return 1;
}

}  // namespace

// Matches the singular points with the face's existing isolated loops. Each point consumes the
// front of the list, or creates a new vertex when the list is empty. Loops still listed on return
// have no point left, and process_face deletes them.
int sing_list::test_isol_verts(FACE *f, loop_list *&loops, surface const &s) {
    int skip = 0;
    // The face is the only one in its shell. Its new surface must then close by itself, by type,
    // in both directions, or with two singular points; the containment test is skipped in that
    // case.
    if (f->shell() && f->shell()->face() == f && f->next() == nullptr) {
        if (s.type() == 3 || (s.closed_u() && s.closed_v()) || length() == 2) {
            skip = 1;
        } else {
            lop_error(LOP_TWK_BAD_SURFACE, 0);
            return 0;
        }
    }
    for (sing_vert *p = head_; p; p = p->next()) {
        if (!skip && !point_in_face_loops(*p, f))
            continue;
        if (loops) {
            p->replace_isol_vertex(loops);
            loop_list *first = loops;
            loops = first->next();
            // Only the list node is freed; the loop stays in the face.
            delete first;
        } else {
            p->add_isol_vertex(f);
        }
    }
    return 1;
}

void sing_vert::add_isol_vertex(FACE *f) {
    f->set_bound(nullptr);
    VERTEX *v = new VERTEX(new APOINT(pos_));
    // An isolated vertex is stored as an edge without a curve that starts and ends at it, with one
    // coedge that is its own next and previous. isolated_vertex loops therefore end after one
    // step.
    EDGE *e = new EDGE(v, v, nullptr, 0);
    v->set_edge(e);
    COEDGE *c = new COEDGE(e, 0, nullptr, nullptr);
    c->set_next(c);
    c->set_previous(c);
    LOOP *l = new LOOP(c, f->loop());
    f->set_loop(l);
    l->set_face(f);
}

// On return the front of the list is the loop that stands for this point, which the caller then
// takes off. A vertex already within resabs is left alone.
void sing_vert::replace_isol_vertex(loop_list *&loops) {
    LOOP *l = loops->loop();
    if ((pos_of(l) - pos_).len() < resabs)
        return;
    loop_list *second = loops->next();
    if (second && (pos_of(second->loop()) - pos_).len() < resabs) {
        // The matching vertex comes first; it is the one kept.
        loops->set_next(second->next());
        second->set_next(loops);
        loops = second;
        return;
    }
    COEDGE *c = l->start();
    // Neither vertex matches, so the first is moved, and the bounds that enclosed its old position
    // are cleared.
    c->start()->geometry()->set_coords(pos_);
    l->set_bound(nullptr);
    if (l->face())
        l->face()->set_bound(nullptr);
    if (c->edge())
        c->edge()->set_bound(nullptr);
}

namespace {

struct sing_walk {
    TWEAK *t;
    face_list *done = nullptr;
    int result = 1;
};

int processed(face_list *l, FACE *f) {
    for (; l; l = l->next())
        if (l->face() == f)
            return 1;
    return 0;
}

int process_face(sing_walk &w, FACE *f, surface const &s) {
    loop_list *loops = nullptr;
    for (LOOP *l = f->loop(); l; l = l->next())
        if (l->start() && isolated_vertex(l->start()))
            loops = loops ? loops->add_to_list(l) : new loop_list(l, nullptr);
    int r = 0;
    {
        sing_list points(s, w.t->inter_box());
        r = points.test_isol_verts(f, loops, s);
    }
    // Leftover loops belong to singular points that went, so their vertices are removed along with
    // the nodes.
    while (loops) {
        loop_list *n = loops->next();
        delete_isol_vertex(loops->loop());
        delete loops;
        loops = n;
    }
    // Recording the face keeps neighbour_faces from handling it again.
    w.done = w.done ? w.done->add_to_list(f) : new face_list(f, nullptr);
    return r;
}

// Neighbours are judged by their present surface. A failure is kept in w.result, while the return
// of 1 lets the scan go on.
int neighbour_faces(COEDGE *c, int, void *d) {
    sing_walk &w = *static_cast<sing_walk *>(d);
    if (isolated_vertex(c))
        return 1;
    FACE *g = c->partner() && c->partner()->loop() ? c->partner()->loop()->face() : nullptr;
    if (g != nullptr && !processed(w.done, g) && g->geometry() != nullptr)
        if (!process_face(w, g, g->geometry()->equation()))
            w.result = 0;
    return 1;
}

}  // namespace

int TWEAK::solve_sing_verts() {
    sing_walk w{this};
    // The operation's faces come before the neighbours: once recorded as done with their new
    // surfaces, they are not processed again with the old ones when reached across an edge.
    for (int i = 0; w.result && i < n_faces_; ++i)
        if (tool_surface(i) != nullptr)
            w.result = process_face(w, faces_[i], tool_surface(i)->equation());
    if (w.result) {
        int const walked = scan_face_array_coedge(n_faces_, faces_, neighbour_faces, &w);
        if (!walked)
            w.result = 0;
    }
    if (w.done)
        w.done->remove_list();
    return w.result;
}
