#include "intersct/meshsupport/trimmed_element.h"

#include <functional>
#include <memory>
#include <vector>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_errmod.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"

namespace {

int const cache_slots = 7;

trimmed_element_loops last_loops = {0, 0, 0};

bool tracing(unsigned level) { return element_module_header.level >= level && debug_file_ptr; }

// One piece of a loop in the triangle, its ends taken in the direction of the loop.
struct piece {
    ATTRIB_SURFBACK *back;
    NODE *start_node;
    NODE *end_node;
    int start_side;
    int end_side;
    position start;
    position end;
    bool present = true;
};

// The ends of a piece (surfback_ends): nodes, sides and the curve element's ends, swapped for
// a piece whose sense is set.
piece surfback_ends(ATTRIB_SURFBACK *back) {
    ATTRIB_CURSURF *u = back->user();
    ELEM1D *e = u ? static_cast<ELEM1D *>(u->entity()) : nullptr;
    piece p{back, u ? u->start() : nullptr, u ? u->end() : nullptr, u ? u->start_side() : -1,
            u ? u->end_side() : -1, position(0, 0, 0), position(0, 0, 0)};
    if (e && e->start())
        p.start = e->start()->coords();
    if (e && e->end())
        p.end = e->end()->coords();
    if (back->sense()) {
        std::swap(p.start_node, p.end_node);
        std::swap(p.start_side, p.end_side);
        std::swap(p.start, p.end);
    }
    return p;
}

// A copy of the piece's curve in the loop's direction, owned by the caller.
curve *piece_curve(piece const &p) {
    ATTRIB_CURSURF *u = p.back->user();
    ELEM1D *e = u ? static_cast<ELEM1D *>(u->entity()) : nullptr;
    if (e == nullptr || e->equation_ptr() == nullptr)
        return new straight(p.start, normalise(p.end - p.start), 1.0);
    curve *c = e->equation().make_copy();
    if (p.back->sense())
        c->negate();
    return c;
}

bool on_piece(piece const &p, position const &point) {
    std::unique_ptr<curve> c(piece_curve(p));
    parameter t;
    if (!c->test_point_tol(point, resabs, NULL_REF, t))
        return false;
    // Within the piece's own stretch of the curve.
    double const a = c->param(p.start), b = c->param(p.end);
    double const lo = a < b ? a : b, hi = a < b ? b : a;
    double const tol = resabs;
    return (double)t > lo - tol && (double)t < hi + tol;
}

// pieces_along_sides: 1 when every piece runs along a side from node to node, inside set by
// the direction of the last.
int pieces_along_sides(std::vector<piece> const &pieces, ELEM2D *tri, int &inside) {
    if (pieces.empty())
        return 0;
    for (piece const &p : pieces) {
        ATTRIB_CURSURF *u = p.back->user();
        if (u == nullptr || u->start() == nullptr || u->end() == nullptr || u->coincident_side() == -1)
            return 0;
        int a = tri->lookup_node(u->start()), b = tri->lookup_node(u->end());
        if (p.back->sense())
            std::swap(a, b);
        inside = (a == 0 && b == 1) || (a == 1 && b == 2) || (a == 2 && b == 0);
    }
    return 1;
}

struct segment {
    position start;
    position end;
    curve *cu;  // owned
};

struct segments {
    std::vector<segment> list;
    ~segments() {
        for (segment &s : list)
            delete s.cu;
    }
    void add(position const &a, position const &b, curve *c) { list.push_back({a, b, c}); }
    // A straight stretch along the triangle; nothing when it is shorter than resabs.
    void line(position const &a, position const &b) {
        if ((b - a).len() < resabs)
            return;
        add(a, b, new straight(a, normalise(b - a), 1.0));
    }
};

// The temporary topology of one call, freed when the call ends.
struct element_faces {
    LOOP *slots[cache_slots] = {};
    std::vector<FACE *> faces;
    std::vector<LOOP *> loose;  // loops not in a face yet

    ~element_faces() {
        logging_off_scope quiet;
        for (FACE *f : faces)
            delete_entity(f);
        for (LOOP *l : loose)
            delete_entity(l);
    }
};

// A ring of coedges on the segments, in order.
LOOP *make_loop(segments &segs) {
    int const n = (int)segs.list.size();
    std::vector<VERTEX *> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = new VERTEX(new APOINT(segs.list[i].start));
    COEDGE *first = nullptr, *last = nullptr;
    for (int i = 0; i < n; ++i) {
        segment &s = segs.list[i];
        EDGE *e = new EDGE(v[i], v[(i + 1) % n], make_curve(*s.cu), 0);
        last = new COEDGE(e, 0, last, i == n - 1 ? first : nullptr);
        if (i == 0)
            first = last;
    }
    if (n == 1) {
        first->set_next(first);
        first->set_previous(first);
    }
    return new LOOP(first, nullptr);
}

class face_builder {
    ELEM2D *tri_;
    std::vector<piece> &pieces_;
    element_faces &made_;

    position node_pos(int i) const { return tri_->index_node(((i % 3) + 3) % 3)->coords(); }

    // next_piece_along_sides: the nearest piece ahead of p along side s, walking on around
    // the triangle; CANT_BUILD_ELEM_LOOP after six sides.
    piece *next_along(int &s, position &p) {
        int const sides = tri_->element_count();
        for (int k = 0; k < sides + 3; ++k) {
            position const N = node_pos(s + 1);
            NODE *end_node = tri_->index_node((s + 1) % sides);
            piece *best = nullptr;
            double best_d = 0.0;
            for (piece &q : pieces_) {
                if (!q.present || q.back->used_twice())
                    continue;
                if (q.start_side != s && q.start_node != end_node)
                    continue;
                if (((q.start - p) % (N - p)) <= 0.0)
                    continue;
                double const d = (q.start - p).len();
                if (best == nullptr || d < best_d) {
                    best = &q;
                    best_d = d;
                }
            }
            if (best)
                return best;
            p = N;
            s = (s + 1) % sides;
        }
        sys_error(CANT_BUILD_ELEM_LOOP);
        return nullptr;
    }

    piece *starting_at(position const &p) {
        for (piece &q : pieces_)
            if (q.present && !q.back->used_twice() && (q.start - p).len() < resabs)
                return &q;
        return nullptr;
    }

public:
    face_builder(ELEM2D *tri, std::vector<piece> &pieces, element_faces &made)
        : tri_(tri), pieces_(pieces), made_(made) {}

    // The loop that starts with piece P.
    LOOP *loop_from(piece &P) {
        segments segs;
        segs.add(P.start, P.end, piece_curve(P));
        piece *cur = &P;
        // Each step takes one piece off the list, so there are at most as many as pieces.
        for (size_t step = 0; step <= pieces_.size(); ++step) {
            position const E = cur->end;
            piece *Q = starting_at(E);
            if (Q == nullptr) {
                int side = cur->end_side;
                if (side < 0 && cur->end_node)
                    side = tri_->lookup_node(cur->end_node);
                if (side < 0)
                    sys_error(OFF_SIDE_AND_NODE);
                int s = side;
                position F = E;
                Q = next_along(s, F);
                F = Q->start;
                position const N = node_pos(side + 1);
                bool const other_side = s != side;
                if (other_side || (((N - F) % (E - F)) >= 0.0 && (F - N).len() >= resabs)) {
                    if (tracing(30))
                        obri_fprintf(debug_file_ptr, "Filling gap\n");
                    segs.line(E, N);
                    int const sides = tri_->element_count();
                    int at = (side + 1) % sides;
                    for (int k = 0; k < sides && at != s; ++k) {
                        int const to = (at + 1) % sides;
                        segs.line(node_pos(at), node_pos(to));
                        at = to;
                    }
                    segs.line(node_pos(s), F);
                } else {
                    if (tracing(30))
                        obri_fprintf(debug_file_ptr, "Bridging gap\nGap was on same side %d\n", side);
                    segs.line(E, F);
                }
            }
            Q->present = false;
            if (Q == &P)
                break;
            segs.add(Q->start, Q->end, piece_curve(*Q));
            cur = Q;
        }
        int const n = (int)segs.list.size();
        if (n == 0)
            return nullptr;
        LOOP *loop = make_loop(segs);
        // A slot holds the first loop of its count; the face uses it from then on, so a
        // second loop of that count is made apart.
        if (n < cache_slots && made_.slots[n] == nullptr) {
            made_.slots[n] = loop;
            ++last_loops.cached;
        } else {
            ++last_loops.apart;
        }
        return loop;
    }
};

// split_element_face: loops placed by nesting into one or more faces, the given one last.
std::vector<FACE *> split_element_face(FACE *face, element_faces &made) {
    std::vector<LOOP *> loops;
    int left = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && left > 0; l = l->next(), --left)
        loops.push_back(l);
    if (loops.size() <= 1)
        return {face};
    // The loops keep the given face meanwhile: the nesting tests read its plane through it.
    for (LOOP *l : loops)
        l->set_next(nullptr);
    face->set_loop(nullptr);
    // Newest first, the given face last.
    std::vector<FACE *> list{face};
    std::vector<std::vector<LOOP *>> holds{{}};
    auto first_point = [](LOOP *l) { return l->start()->start()->geometry()->coords(); };
    for (LOOP *L : loops) {
        bool placed = false;
        for (size_t fi = 0; fi < list.size() && !placed; ++fi) {
            std::vector<LOOP *> &Ms = holds[fi];
            if (Ms.empty()) {
                Ms.push_back(L);
                placed = true;
                break;
            }
            bool fits = true;
            std::vector<bool> noted(Ms.size(), false);
            bool any_noted = false;
            for (size_t mi = 0; mi < Ms.size() && fits; ++mi) {
                if (point_in_loop(first_point(L), Ms[mi]) != point_face_inside)
                    fits = false;
                else if (point_in_loop(first_point(Ms[mi]), L) != point_face_inside) {
                    noted[mi] = true;
                    any_noted = true;
                }
            }
            if (!fits)
                continue;
            placed = true;
            if (!any_noted) {
                Ms.insert(Ms.begin(), L);
                break;
            }
            std::vector<LOOP *> moved{L}, kept;
            for (size_t mi = 0; mi < Ms.size(); ++mi)
                (noted[mi] ? kept : moved).push_back(Ms[mi]);
            Ms = kept;
            list.insert(list.begin(), nullptr);
            holds.insert(holds.begin(), moved);
        }
        if (!placed) {
            list.insert(list.begin(), nullptr);
            holds.insert(holds.begin(), std::vector<LOOP *>{L});
        }
    }
    std::vector<FACE *> result;
    logging_off_scope quiet;
    for (size_t fi = 0; fi < list.size(); ++fi) {
        std::vector<LOOP *> &Ms = holds[fi];
        LOOP *chain = nullptr;
        for (size_t k = Ms.size(); k-- > 0;) {
            Ms[k]->set_next(chain);
            chain = Ms[k];
        }
        FACE *f = list[fi];
        if (f == nullptr) {
            f = new FACE(chain, nullptr, new PLANE(static_cast<PLANE *>(face->geometry())->root_point(),
                                                   static_cast<PLANE *>(face->geometry())->normal()),
                         face->sense());
            made.faces.push_back(f);
        } else {
            f->set_loop(chain);
        }
        for (LOOP *l = chain; l; l = l->next())
            l->set_face(f);
        f->set_bound(nullptr);
        result.push_back(f);
    }
    return result;
}

// build_element_face: the faces bounded by the pieces, or none.
std::vector<FACE *> build_element_face(std::vector<piece> &pieces, ELEM2D *tri, element_faces &made) {
    if (pieces.empty())
        return {};
    logging_off_scope quiet;
    face_builder builder(tri, pieces, made);
    std::vector<LOOP *> loops;
    for (piece &P : pieces) {
        if (!P.present || P.back->used_twice())
            continue;
        LOOP *l = builder.loop_from(P);
        if (l) {
            made.loose.push_back(l);
            loops.push_back(l);
        }
    }
    if (loops.empty())
        return {};
    LOOP *chain = nullptr;
    for (LOOP *l : loops) {
        l->set_next(chain);
        chain = l;
    }
    position const root = tri->index_node(0)->coords();
    FACE *face = new FACE(chain, nullptr, new PLANE(root, tri->point_normal(NULL_REF)), 0);
    made.faces.push_back(face);
    made.loose.clear();
    for (LOOP *l = chain; l; l = l->next())
        l->set_face(face);
    face->set_bound(nullptr);
    return split_element_face(face, made);
}

// The point on an edge of the face: an edge's curve within the edge's range holds it.
bool on_face_edge(FACE *face, position const &point) {
    int left = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && left > 0; l = l->next(), --left)
        for (coedge_walk w(l->start()); !w.done(); w.advance()) {
            EDGE *e = w.current()->edge();
            if (e == nullptr || e->geometry() == nullptr)
                continue;
            curve const &c = e->geometry()->equation();
            parameter t;
            if (c.test_point_tol(point, resabs, NULL_REF, t) && (e->param_range() >> (double)t))
                return true;
        }
    return false;
}

}  // namespace

trimmed_element_loops last_trimmed_element_loops() { return last_loops; }

int with_element_faces(ELEM2D *elem, std::function<void(FACE *)> const &use) {
    if (elem == nullptr || !is_TRI3_ELEM(elem))
        sys_error(UNKNOWN_ELEMENT);
    std::vector<piece> pieces;
    for (ATTRIB *a = find_attrib(elem, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
        auto *back = static_cast<ATTRIB_SURFBACK *>(a);
        if (back->marked() && back->user())
            pieces.push_back(surfback_ends(back));
    }
    if (pieces.empty())
        return 0;
    logging_off_scope quiet;
    element_faces made;
    std::vector<FACE *> const faces = build_element_face(pieces, elem, made);
    for (FACE *f : faces)
        use(f);
    return (int)faces.size();
}

point_face_containment point_in_trimmed_element(ELEM2D *elem, position const &point) {
    if (elem == nullptr || !is_TRI3_ELEM(elem))
        sys_error(UNKNOWN_ELEMENT);
    last_loops = {0, 0, 0};
    if (tracing(10)) {
        obri_fprintf(debug_file_ptr, "point_in_trimmed_element: element nodes");
        for (int i = 0; i < elem->node_count(); ++i) {
            obri_fprintf(debug_file_ptr, " ");
            elem->index_node(i)->coords().debug(debug_file_ptr);
        }
        obri_fprintf(debug_file_ptr, "\n");
    }
    std::vector<piece> pieces;
    for (ATTRIB *a = find_attrib(elem, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
        auto *back = static_cast<ATTRIB_SURFBACK *>(a);
        if (back->marked() && back->user())
            pieces.push_back(surfback_ends(back));
    }
    point_face_containment state = point_face_unknown;
    int inside = 0;
    if (pieces_along_sides(pieces, elem, inside)) {
        state = inside ? point_face_inside : point_face_outside;
        for (piece const &p : pieces)
            if (on_piece(p, point)) {
                if (tracing(30))
                    obri_fprintf(debug_file_ptr, "Containment changed to on\n");
                state = point_face_boundary;
                break;
            }
        return state;
    }
    // The temporary faces live with logging off from their making to their freeing: their
    // boxes and parameter ranges, cached while they are tested, must not be recorded in the
    // board either, or the board would name entities freed at once.
    logging_off_scope quiet;
    // Freed when the call ends, also when an error unwinds.
    element_faces made;
    std::vector<FACE *> const faces = build_element_face(pieces, elem, made);
    for (FACE *f : faces) {
        ++last_loops.faces;
        if (on_face_edge(f, point)) {
            state = point_face_inside;
            for (piece const &p : pieces)
                if (on_piece(p, point)) {
                    if (tracing(30))
                        obri_fprintf(debug_file_ptr, "On trimming face\n");
                    state = point_face_boundary;
                    break;
                }
        } else {
            // The face's own test without its box shortcut: a face bounded by holes alone
            // holds the points outside its loops' box.
            state = point_in_surface_loop(point, f->loop(), NULL_REF, &f->geometry()->equation(), 1, NULL_REF);
        }
        if (state != point_face_outside)
            break;
    }
    if (tracing(30))
        obri_fprintf(debug_file_ptr, "Nominal containment is %d\n", (int)state);
    return state;
}
