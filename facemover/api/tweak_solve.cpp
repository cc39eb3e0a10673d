// The solution of the faces: every changed face takes its new surface, then its loops are
// searched, chosen and written into the body, the loops that stay ambiguous left for later
// passes that decide by distance.

#include <vector>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/attrib_lop_loop.h"
#include "facemover/api/attrib_lop_vertex.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"

namespace {

// A null coedge counts as outside the loop, so the partner of an unpartnered coedge can be passed
// without a check.
int in_loop(COEDGE *x, LOOP *l) { return x != nullptr && x->loop() == l; }

}  // namespace

// The first pass that returns 0 ends the solve. Surfaces are set before add_extra_faces, which may
// raise n_faces_: the later passes then cover the added faces too, while set_face_sf has run for
// the original ones only. Simple closed loops are tried first with decide 0, which leaves
// ambiguity alone, then with 1, where ambiguity that remains can fail the solve.
int TWEAK::solve_faces() {
    int r = 1;
    for (int i = 0; r && i < n_faces_; ++i)
        r = set_face_sf(i);
    if (r)
        r = add_extra_faces();
    for (int i = 0; r && i < n_faces_; ++i)
        r = build_face_loops(i);
    for (int i = 0; r && i < n_faces_; ++i)
        r = solve_face_simple_loops(i, 0);
    for (int i = 0; r && i < n_faces_; ++i)
        r = solve_face_simple_loops(i, 1);
    return r;
}

// Gathers, once each, unchanging faces next to the listed ones whose shared edges carry a lop
// attribute, and puts them in front of the list. With 2 found and 3 listed, n_faces_ becomes 5:
// the found faces take indexes 0 and 1, the former ones 2 to 4. solve_loop relies on this order.
int TWEAK::add_extra_faces() {
    std::vector<FACE *> extra;
    for (int i = 0; i < n_faces_; ++i)
        for (LOOP *l = faces_[i]->loop(); l; l = l->next()) {
            COEDGE *y = l->start();
            if (y == nullptr)
                continue;
            do {
                if (!isolated_vertex(y) && y->partner() != nullptr) {
                    COEDGE *look[2] = {nullptr, nullptr};
                    if (y->start() && n_points(y->start()) > 1)
                        look[0] = y->partner()->previous();
                    if (y->end() && n_points(y->end()) > 1)
                        look[1] = y->partner()->next();
                    for (COEDGE *x : look) {
                        if (x == nullptr || in_loop(x->partner(), l) || x->edge() == nullptr ||
                            find_lop_attrib(x->edge()) == nullptr || surface_changing(x))
                            continue;
                        FACE *f = lop_face_of(x);
                        bool seen = false;
                        for (FACE *g : extra)
                            seen = seen || g == f;
                        if (f != nullptr && !seen)
                            extra.push_back(f);
                    }
                }
                y = y->next();
            } while (y && y != l->start());
        }
    if (extra.empty())
        return 1;
    int const n = n_faces_ + static_cast<int>(extra.size());
    FACE **faces = new FACE *[n];
    SURFACE **tools = new SURFACE *[n];
    SURFACE **olds = new SURFACE *[n];
    int *made = new int[n];
    int k = 0;
    // Extra faces first, each keeping its own surface in both roles.
    for (FACE *f : extra) {
        SURFACE *s = f->geometry();
        // One add for each array that holds the pointer, tools and olds.
        s->add();
        s->add();
        faces[k] = f;
        tools[k] = olds[k] = s;
        made[k] = 0;
        ++k;
    }
    for (int i = 0; i < n_faces_; ++i, ++k) {
        faces[k] = faces_[i];
        tools[k] = tools_[i];
        // A missing old_surfaces_ becomes null entries, so the comparison in solve_loop gives the
        // same answer for these faces as before.
        olds[k] = old_surfaces_ ? old_surfaces_[i] : nullptr;
        made[k] = made_ ? made_[i] : 0;
    }
    // Only the arrays are freed; their entries have moved to the new ones, so no use count
    // changes.
    delete[] faces_;
    delete[] tools_;
    delete[] old_surfaces_;
    delete[] made_;
    faces_ = faces;
    tools_ = tools;
    old_surfaces_ = olds;
    made_ = made;
    n_faces_ = n;
    return 1;
}

int TWEAK::build_face_loops(int i) {
    int r = 1;
    for (LOOP *l = faces_[i]->loop(); r && l; l = l->next()) {
        if (loop_finnished(l))
            continue;
        r = build_loop(l);
        // A simple closed loop keeps its attribute from build_loop and waits for
        // solve_face_simple_loops; any other open loop is decided at once.
        if (r && !loop_finnished(l) && !simple_closed_edge(l->start()))
            r = solve_loop(l, 1);
    }
    return r;
}

int TWEAK::solve_face_simple_loops(int i, int decide) {
    int r = 1;
    for (LOOP *l = faces_[i]->loop(); r && l; l = l->next())
        if (!loop_finnished(l) && simple_closed_edge(l->start()))
            r = solve_loop(l, decide);
    return r;
}

int TWEAK::build_loop(LOOP *l) {
    if (l == nullptr)
        return 1;
    int ok = 1;
    FACE *f = l->face();
    SURFACE *s = f ? f->geometry() : nullptr;
    ATTRIB_LOP_LOOP *a = find_lop_attrib(l);
    if (a == nullptr)
        a = new ATTRIB_LOP_LOOP(l, this, s, ok);
    if (!ok)
        return 0;
    if (a->solved()) {
        int const r = a->implement_solution();
        a->lose();
        return r;
    }
    // Set again for every loop, because solve_loop switches it off when it has to decide an
    // ambiguous one.
    set_score_by_convexity(1);
    if (!a->build_solutions())
        return 0;
    int count = 0;
    int r = a->select_solution(count, 0);
    // With any other count the attribute stays on the loop, and solve_loop finds its candidates
    // there.
    if (r && count == 1) {
        r = a->complete_solution();
        a->lose();
    }
    return r;
}

// Tells whether a merged edge of the loop still has a choice: an end vertex with several points,
// several candidate curves, or a first curve that is closed. An edge with no curve and
// single-point ends leaves none. As a side effect, merged edges without an attribute are dropped
// from merged_edges_ on the way.
int TWEAK::merged_edge_ambiguous(LOOP *l) {
    COEDGE *c = l->start();
    if (c == nullptr)
        return 0;
    do {
        EDGE *e = c->edge();
        if (e != nullptr && merged_edges_.lookup(e) >= 0) {
            ATTRIB_LOP_EDGE *a = find_lop_attrib(e);
            if (a == nullptr) {
                merged_edges_.remove(e);
            } else if ((e->start() && n_points(e->start()) > 1) || (e->end() && n_points(e->end()) > 1) ||
                       a->no_of_geom_curves() > 1 ||
                       (a->no_of_geom_curves() > 0 && a->geom_curve(0)->closed())) {
                return 1;
            }
        }
        c = c->next();
    } while (c && c != l->start());
    return 0;
}

int TWEAK::solve_loop(LOOP *l, int decide) {
    ATTRIB_LOP_LOOP *a = l ? find_lop_attrib(l) : nullptr;
    // No attribute means nothing is pending, which counts as success.
    if (a == nullptr)
        return 1;
    if (a->solved()) {
        int const r = a->implement_solution();
        a->lose();
        return r;
    }
    set_score_by_convexity(1);
    int count = 0;
    int r = a->select_solution(count, 1);
    if (decide && count > 1) {
        // The extra faces come first and keep their surfaces: their loops may stay open.
        int unchanged = 0;
        for (int i = 0; i < n_faces_; ++i)
            if (tools_[i] == (old_surfaces_ ? old_surfaces_[i] : nullptr))
                ++unchanged;
        int const fi = last_face_index(l->face());
        // The test goes by position: with 2 unchanged faces, indexes 0 and 1 return here with
        // their loops still ambiguous and no error raised.
        if (fi >= 0 && fi < unchanged)
            return r;
        if (merged_edges_.iteration_count() > 0 && merged_edge_ambiguous(l)) {
            a->delete_solutions();
            lop_error(LOP_TWK_NO_EDGE, 0);
            return 0;
        }
        // The last attempt chooses without the convexity score; more than one solution after it is
        // an error.
        set_score_by_convexity(0);
        r = a->select_solution(count, 0);
        if (count > 1) {
            lop_error(LOP_TWK_MULTIPLE_EDGE, 0);
            return 0;
        }
    }
    if (r && count == 1) {
        r = a->complete_solution();
        a->lose();
    }
    return r;
}

// Searches from the back, so a face listed twice yields its later index; -1 means it is not
// listed.
int TWEAK::last_face_index(FACE *f) const {
    for (int i = n_faces_ - 1; i >= 0; --i)
        if (faces_[i] == f)
            return i;
    return -1;
}
