#include "hidlines/phl_viewspac/eye_plane.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/point_in_body.h"
#include "intersct/kerndata/raytest/ray.h"
#include "intersct/kerndata/raytest/raytest.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A closed body of the view: its box and its faces with their boxes, in model space.
struct solid_of_view {
    BODY *body;
    box extent;
    std::vector<HFACE *> faces;
    std::vector<box> boxes;
};

bool finite(box const &b);

// From p to the nearest point of the box grown by the ray's radius; 0 inside it or for an
// unbounded box.
double nearest_distance(box const &b, position const &p) {
    if (!finite(b))
        return 0.0;
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        double const c = p.coordinate(a), lo = b.low().coordinate(a) - 2 * resabs, hi = b.high().coordinate(a) + 2 * resabs;
        // (Capped: no square may overflow, and a box that far is past any point.)
        double const out = fmin(1e100, c < lo ? lo - c : c > hi ? c - hi : 0.0);
        sum += out * out;
    }
    return sqrt(sum);
}

// The segment from e to e + d meets the box (an unbounded box, always).
bool segment_meets(box const &b, position const &e, vector const &d) {
    if (!finite(b))
        return true;
    double t0 = 0, t1 = 1;
    for (int a = 0; a < 3; ++a) {
        double const lo = b.low().coordinate(a), hi = b.high().coordinate(a), c = e.coordinate(a), v = d.component(a);
        if (fabs(v) <= 1e-300) {
            if (c < lo || c > hi)
                return false;
            continue;
        }
        double u = (lo - c) / v, w = (hi - c) / v;
        if (u > w)
            std::swap(u, w);
        t0 = fmax(t0, u);
        t1 = fmin(t1, w);
        if (t0 > t1)
            return false;
    }
    return true;
}

// What the lines of sight are tested against: the view model's faces, the closed bodies among
// their owners, the faces by direction; null when not in use. Directions from the eye are
// filed on the six sides of a cube about it, each side a grid of cells (finer with more
// faces): a cell lists the faces whose boxes some line of sight through it can meet, so that a
// line of sight is tested against those only.
struct sight {
    std::vector<ENTITY *> faces;
    std::vector<solid_of_view> solids;
    // Per face: its solid's index (-1 for a sheet's), how near the eye its box comes, and its
    // box grown by the ray's radius.
    std::vector<int> solid_of_face;
    std::vector<double> reach;
    std::vector<box> grown;
    std::vector<HFACE *> hfaces;
    std::vector<BODY *> body_of_face;
    std::unordered_map<BODY *, int> solid_index;
    int cells = 1;
    // The faces met in every direction; per cell (side, i, j), those filed there.
    std::vector<int> everywhere, first, filed;

    int index(double u) const {
        return (int)fmin(cells - 1.0, fmax(0.0, floor((fmax(-2.0, fmin(2.0, u)) + 1) * 0.5 * cells)));
    }
    size_t at(int side, int i, int j) const { return ((size_t)side * cells + (size_t)i) * cells + (size_t)j; }

    // The cells of each side through which a line of sight from the eye may meet the box:
    // f(side, i0, i1, j0, j1); false when it may be met in every direction.
    template <class F>
    bool ranges(box const &g, position const &eye, F f) const {
        if (!finite(g) || g >> eye)
            return false;
        vector const lo = g.low() - eye, hi = g.high() - eye;
        for (int a = 0; a < 3; ++a)
            for (int sign : {-1, 1}) {
                double const t0 = sign > 0 ? lo.component(a) : -hi.component(a);
                double const t1 = sign > 0 ? hi.component(a) : -lo.component(a);
                if (t1 <= 0)
                    continue;
                // The range of (q_b - e_b) / t over the box, t in [t0, t1]; unbounded where the
                // box comes (nearly) to the eye's plane square to the axis.
                bool const reaches = t0 <= 1e-9 * t1;
                auto range = [&](int b, int &from, int &to) {
                    double const b0 = lo.component(b), b1 = hi.component(b);
                    double const u0 = b0 >= 0 ? b0 / t1 : reaches ? -2.0 : b0 / t0;
                    double const u1 = b1 <= 0 ? b1 / t1 : reaches ? 2.0 : b1 / t0;
                    from = index(u0 - 1e-9);
                    to = index(u1 + 1e-9);
                };
                int i0, i1, j0, j1;
                range((a + 1) % 3, i0, i1);
                range((a + 2) % 3, j0, j1);
                f(2 * a + (sign > 0), i0, i1, j0, j1);
            }
        return true;
    }

    // Files every face (counted first, then filed).
    void file_all(position const &eye) {
        size_t const n = faces.size();
        cells = (int)fmin(96.0, fmax(4.0, ceil(2 * sqrt((double)n))));
        size_t const count = 6 * (size_t)cells * cells;
        first.assign(count + 1, 0);
        everywhere.clear();
        for (size_t k = 0; k < n; ++k)
            if (!ranges(grown[k], eye, [&](int side, int i0, int i1, int j0, int j1) {
                    for (int i = i0; i <= i1; ++i)
                        for (int j = j0; j <= j1; ++j)
                            ++first[at(side, i, j) + 1];
                }))
                everywhere.push_back((int)k);
        for (size_t c = 0; c < count; ++c)
            first[c + 1] += first[c];
        filed.resize((size_t)first[count]);
        std::vector<int> next(first.begin(), first.end() - 1);
        for (size_t k = 0; k < n; ++k)
            ranges(grown[k], eye, [&](int side, int i0, int i1, int j0, int j1) {
                for (int i = i0; i <= i1; ++i)
                    for (int j = j0; j <= j1; ++j)
                        filed[(size_t)next[at(side, i, j)]++] = (int)k;
            });
    }

    // The faces some line of sight in the direction may meet: f(face).
    template <class F>
    void towards(vector const &d, F f) const {
        int a = 0;
        for (int k = 1; k < 3; ++k)
            if (fabs(d.component(k)) > fabs(d.component(a)))
                a = k;
        double const t = fabs(d.component(a));
        size_t const c = at(2 * a + (d.component(a) > 0), index(d.component((a + 1) % 3) / t),
                            index(d.component((a + 2) % 3) / t));
        for (int k : everywhere)
            f(k);
        for (int k = first[c]; k < first[c + 1]; ++k)
            f(filed[(size_t)k]);
    }
};
constinit sight *in_use = nullptr;
constinit int inside_material = 0;
// A quarter of the largest side of the smallest face's box: the step of the samples where no
// outline bounds what may hide (a hider narrower than that may be missed there).
constinit double step = 0.0;

transf const *placement(BODY *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? &t->transform() : nullptr;
}

// From the eye towards the eye plane's far side: positive at or behind it.
double past_the_eye(position const &eye, position const &target, position const &p) {
    return (p - eye) % normalise(eye - target);
}

bool finite(box const &b) {
    return !b.empty() && b.x_range().finite() && b.y_range().finite() && b.z_range().finite();
}

// Some corner of the box lies within resabs of the eye plane or behind it; an unbounded box
// reaches it.
bool box_reaches(box const &b, position const &eye, position const &target) {
    if (b.empty())
        return false;
    if (!finite(b))
        return true;
    for (int k = 0; k < 8; ++k) {
        position const c((k & 1) ? b.high().x() : b.low().x(), (k & 2) ? b.high().y() : b.low().y(),
                         (k & 4) ? b.high().z() : b.low().z());
        if (past_the_eye(eye, target, c) > -resabs)
            return true;
    }
    return false;
}

// Only a body whose every edge joins two faces closes material in; a sheet has none.
bool closed(BODY *b) {
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    for (int i = 0; i < edges.count(); ++i) {
        COEDGE *c = static_cast<EDGE *>(edges[i])->coedge();
        if (c == nullptr || c->partner() == nullptr || c->partner() == c)
            return false;
    }
    return faces.count() > 0;
}

bool holds(box const &b, position const &m, double grow) {
    return m.x() >= b.low().x() - grow && m.x() <= b.high().x() + grow && m.y() >= b.low().y() - grow &&
           m.y() <= b.high().y() + grow && m.z() >= b.low().z() - grow && m.z() <= b.high().z() + grow;
}

// Inside the solid's material. Within resabs of its faces, the point's sides of them decide
// (of those whose box holds the foot of the point): inside when it lies inside all. A line of
// sight may run through material less than resabs deep, as along a torus's inner outline near
// a cusp, along the wall of a hole to its rim, or past a block's corner, where the containment
// takes the point as on the boundary. A point on one face only, inside the others near it and
// on the body's boundary, gives that face's outward normal in on_face (else it is left zero).
bool in_material(position const &m, solid_of_view const &s, vector &on_face) {
    on_face = vector(0, 0, 0);
    if (!holds(s.extent, m, resabs))
        return false;
    int near = 0, within = 0;
    vector outer(0, 0, 0);
    for (size_t i = 0; i < s.faces.size(); ++i) {
        HFACE *h = s.faces[i];
        if (!h->surface || !holds(s.boxes[i], m, resabs))
            continue;
        par_pos const uv = h->param(m, NULL_REF);
        position const foot = h->surface->eval_position(uv);
        if ((foot - m).len() >= resabs)
            continue;
        if (!holds(s.boxes[i], foot, resabs))
            continue;
        vector const n = h->normal(uv);
        bool const inner = (m - foot) % n < 0;
        ++near;
        within += inner;
        if (!inner)
            outer = n;
    }
    // Near its faces the containment's resabs blurs the answer: the sides decide (outside one
    // of them near where two meet is outside, as at a block's corner).
    if (near > 0) {
        if (within == near - 1 && point_in_body(m, s.body) == point_body_boundary)
            on_face = outer;
        // A face's box holds its holes: inside all the faces near is inside only where the
        // body's containment does not find the point clear of it.
        return within == near && point_in_body(m, s.body) != point_body_outside;
    }
    return point_in_body(m, s.body) == point_body_inside;
}

// Whether a line of sight through the point p of an edge of a sheet, along dir, passes through
// the sheet there: the edge joins two faces, and the faces' half-planes at p, seen along the
// edge, lie on either side of the line of sight. A free edge, a crease the line of sight only
// touches, or a point at a vertex, hides nothing.
bool through_a_crease(EDGE *e, position p, vector dir, BODY *b) {
    COEDGE *c1 = e->coedge();
    COEDGE *c2 = c1 ? c1->partner() : nullptr;
    if (!c1 || !c2 || c2 == c1 || c2->partner() != c1 || !e->geometry())
        return false;
    if (transf const *t = placement(b)) {
        transf const back = t->inverse();
        p = p * back;
        dir = dir * back;
    }
    // At a vertex the sheet may end: the faces of the vertex decide, not this edge's two.
    if ((p - e->start_pos()).len() < 10 * resabs || (p - e->end_pos()).len() < 10 * resabs)
        return false;
    unit_vector const T = e->geometry()->equation().point_direction(p);
    vector const d = dir - (dir % T) * T;
    if (d.len() < 1e-9 * dir.len())
        return false;
    double side[2];
    COEDGE *cs[2] = {c1, c2};
    for (int i = 0; i < 2; ++i) {
        FACE *f = cs[i]->loop() ? cs[i]->loop()->face() : nullptr;
        if (!f || !f->geometry())
            return false;
        vector n = f->geometry()->equation().point_normal(p);
        if (f->sense() == 1)
            n = -1.0 * n;
        // Along the coedge as its loop runs, the face lies to the left of it seen from its side.
        vector along = T;
        if ((e->sense() == 1) != (cs[i]->sense() == 1))
            along = -1.0 * along;
        vector const into = n * along;
        side[i] = (d * into) % T;
    }
    return side[0] * side[1] < 0;
}

// Two solids whose faces lie back to back at a point close the gap between them there.
bool back_to_back(std::vector<vector> const &on_faces) {
    for (size_t i = 0; i < on_faces.size(); ++i)
        for (size_t j = i + 1; j < on_faces.size(); ++j)
            if (on_faces[i] % on_faces[j] < -(1 - resnor) * on_faces[i].len() * on_faces[j].len())
                return true;
    return false;
}

bool is_solid(BODY *b) {
    auto const k = in_use->solid_index.find(b);
    return k != in_use->solid_index.end() && k->second >= 0;
}


// The outlines seen from the eye, for the cuts of the lines along their lines of sight: each
// outline's curve as pieces whose chords stand for it within an angle (a straight one whole), filed by direction on
// the six sides of a cube about the eye. The chord of a piece seen from the eye is an arc of a
// great circle, a straight segment on a side of the cube: its box there is exact, grown by the
// angle the curve may stray from it.
// Cells per side, finer with more pieces.
constinit int sides_cells = 128;
// A piece of a curve that is not straight spans at most this angle, and strays from its chord
// by at most about stray (it is cut finer until it does).
constexpr double widest = 0.1, stray = 1e-3;

struct arc_piece {
    SEDGE const *sedge;
    double u0, u1;
    vector a, b;  // from the eye to the ends
    double tol;   // the angle the curve may stray from the chord
};

struct outline_index {
    std::vector<arc_piece> pieces;
    // Per body, the faces of the other bodies whose boxes meet its box: where a line may run
    // through one of them.
    std::unordered_map<BODY *, std::vector<int>> crossed_faces;
    // Per cell of the cube's sides, the pieces filed there (cells, then first of each).
    std::vector<int> first, filed;
    bool samples = false;
};
constinit outline_index *outlines = nullptr;
// Up to so many outline pieces, no cells: each line tries them all.
constexpr size_t few_pieces = 256;
// Which pieces one line's search has met.
std::vector<unsigned> outline_marks;
constinit unsigned mark_generation = 0;

bool straight_curve(curve const *c) { return c->type() == 1; }
constexpr int plane_type = 1;

double angle_between(vector const &a, vector const &b) { return atan2((a * b).len(), a % b); }

// The chords of the curve over [u0, u1], seen from the eye.
template <class F>
void arcs_of(curve const *c, double u0, double u1, position const &eye, int approx, F emit) {
    auto at = [&](double u) { return c->eval_position(u, 0, approx) - eye; };
    vector const A = at(u0), B = at(u1);
    // A straight line is its own chord.
    if (straight_curve(c)) {
        emit(u0, u1, A, B, 0.0);
        return;
    }
    struct span {
        double u0, u1;
        vector a, b;
        int depth;
    };
    std::vector<span> todo;
    int const start = 8;
    vector prev = A;
    for (int i = 1; i <= start; ++i) {
        double const v = i == start ? u1 : u0 + (u1 - u0) * i / start;
        vector const next = i == start ? B : at(v);
        todo.push_back({u0 + (u1 - u0) * (i - 1) / start, v, prev, next, 0});
        prev = next;
    }
    std::reverse(todo.begin(), todo.end());
    while (!todo.empty()) {
        span const s = todo.back();
        todo.pop_back();
        double const um = 0.5 * (s.u0 + s.u1);
        vector const m = at(um);
        double const off = angle_between(m, 0.5 * (s.a + s.b));
        if ((off <= stray && angle_between(s.a, s.b) <= widest) || s.depth >= 16) {
            emit(s.u0, s.u1, s.a, s.b, 2 * off + 1e-9);
            continue;
        }
        todo.push_back({um, s.u1, m, s.b, s.depth + 1});
        todo.push_back({s.u0, um, s.a, m, s.depth + 1});
    }
}

// The side of the cube about the eye a direction points to, and where on it.
int side_of(vector const &d, double &x, double &y) {
    int a = 0;
    for (int k = 1; k < 3; ++k)
        if (fabs(d.component(k)) > fabs(d.component(a)))
            a = k;
    double const t = fabs(d.component(a));
    x = t > 0 ? d.component((a + 1) % 3) / t : 0;
    y = t > 0 ? d.component((a + 2) % 3) / t : 0;
    return 2 * a + (d.component(a) > 0);
}

int cell_index(double u) { return (int)fmin(sides_cells - 1.0, fmax(0.0, floor((u + 1) * 0.5 * sides_cells))); }

// The cells of the sides the arc from a to b (grown by tol) passes, as ranges of cells about
// points along it at most a cell apart: f(side, i0, i1, j0, j1). Filed, each point's range is
// grown by a cell, so that every point within half a cell of the arc lies in a cell filed: an
// arc looked up by its points alone (each within half a cell of where it crosses another) then
// meets every arc filed that it crosses.
template <class F>
void cells_of_arc(vector const &a, vector const &b, double tol, bool filed, F f, int depth = 0) {
    double ax, ay, bx, by;
    int const sa = side_of(a, ax, ay), sb = side_of(b, bx, by);
    // On a side, (x, y) changes by at most 2 per radian.
    double const cell = 2.0 / sides_cells;
    double const grow = 2 * tol + 1e-9 + (filed ? cell : 0.0);
    if (sa == sb || depth >= 40) {
        auto along = [&](int side, double x0, double y0, double x1, double y1) {
            int const n = 1 + (int)fmin(4.0 * sides_cells, ceil(fmax(fabs(x1 - x0), fabs(y1 - y0)) / cell));
            for (int k = 0; k <= n; ++k) {
                double const x = x0 + (x1 - x0) * k / n, y = y0 + (y1 - y0) * k / n;
                f(side, cell_index(x - grow), cell_index(x + grow), cell_index(y - grow), cell_index(y + grow));
            }
        };
        along(sa, ax, ay, bx, by);
        if (sa != sb)
            along(sb, bx, by, bx, by);
        return;
    }
    vector const m = 0.5 * (a + b);
    // A chord through the eye has no arc (a curve through the eye hides nothing seen).
    if (m.len() <= 1e-12 * (a.len() + b.len()))
        return;
    cells_of_arc(a, m, tol, filed, f, depth + 1);
    cells_of_arc(m, b, tol, filed, f, depth + 1);
}

size_t cell_at(int side, int i, int j) { return ((size_t)side * sides_cells + (size_t)i) * sides_cells + (size_t)j; }

void build_outlines(position const &eye) {
    outlines = new outline_index;
    int const approx = get_phl_evaluation_flag();
    for (HFACE *h = first_hface_of_list(); h; h = h->next)
        if (h->state == 4)
            outlines->samples = true;
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next) {
        if (s->silhouette == 0 || s->state == 2 || !s->hedge || !s->hedge->curve || !(s->u_end > s->u_start))
            continue;
        arcs_of(s->hedge->curve, s->u_start, s->u_end, eye, approx,
                [&](double u0, double u1, vector const &a, vector const &b, double tol) {
                    outlines->pieces.push_back({s, u0, u1, a, b, tol});
                });
    }
    // The bodies whose boxes meet, by a sweep along x.
    std::unordered_map<BODY *, box> body_boxes;
    for (size_t k = 0; k < in_use->faces.size(); ++k) {
        BODY *b = in_use->body_of_face[k];
        auto const known = body_boxes.find(b);
        if (known == body_boxes.end())
            body_boxes.emplace(b, in_use->grown[k]);
        else
            known->second |= in_use->grown[k];
    }
    std::vector<std::pair<BODY *, box>> by_x(body_boxes.begin(), body_boxes.end());
    for (auto const &x : by_x)
        if (!finite(x.second)) {
            by_x.clear();  // an unbounded box meets every other: all faces may be crossed
            for (auto const &y : body_boxes)
                for (size_t k = 0; k < in_use->faces.size(); ++k)
                    if (in_use->body_of_face[k] != y.first)
                        outlines->crossed_faces[y.first].push_back((int)k);
            break;
        }
    std::sort(by_x.begin(), by_x.end(), [](auto const &x, auto const &y) {
        return x.second.low().x() < y.second.low().x() ||
               (x.second.low().x() == y.second.low().x() && x.first < y.first);
    });
    std::unordered_map<BODY *, std::vector<BODY *>> meeting;
    for (size_t i = 0; i < by_x.size(); ++i)
        for (size_t j = i + 1; j < by_x.size() && by_x[j].second.low().x() <= by_x[i].second.high().x(); ++j)
            if (by_x[i].second && by_x[j].second) {
                meeting[by_x[i].first].push_back(by_x[j].first);
                meeting[by_x[j].first].push_back(by_x[i].first);
            }
    if (!meeting.empty())
        for (size_t k = 0; k < in_use->faces.size(); ++k) {
            auto const m = meeting.find(in_use->body_of_face[k]);
            if (m != meeting.end())
                for (BODY *other : m->second)
                    outlines->crossed_faces[other].push_back((int)k);
        }
    // Few pieces are all tried against every line; more are filed by cell, counted first.
    if (outlines->pieces.size() <= few_pieces)
        return;
    sides_cells = (int)fmin(128.0, fmax(8.0, ceil(2 * sqrt((double)outlines->pieces.size()))));
    size_t const n = 6 * (size_t)sides_cells * sides_cells;
    outlines->first.assign(n + 1, 0);
    std::vector<int> last;
    auto file_all = [&](auto put) {
        last.assign(n, -1);
        for (size_t k = 0; k < outlines->pieces.size(); ++k) {
            arc_piece const &p = outlines->pieces[k];
            cells_of_arc(p.a, p.b, p.tol, true, [&](int side, int i0, int i1, int j0, int j1) {
                for (int i = i0; i <= i1; ++i)
                    for (int j = j0; j <= j1; ++j)
                        if (size_t const c = cell_at(side, i, j); last[c] != (int)k) {
                            last[c] = (int)k;
                            put(c, (int)k);
                        }
            });
        }
    };
    file_all([&](size_t c, int) { ++outlines->first[c + 1]; });
    for (size_t c = 0; c < n; ++c)
        outlines->first[c + 1] += outlines->first[c];
    outlines->filed.resize((size_t)outlines->first[n]);
    std::vector<int> next(outlines->first.begin(), outlines->first.end() - 1);
    file_all([&](size_t c, int k) { outlines->filed[(size_t)next[c]++] = k; });
}

// The side of the face's surface p lies on (+1 along its normal, -1 against, 0 on it), by its
// foot on the surface.
int side_of_face(HFACE *h, position const &p) {
    par_pos const uv = h->param(p, NULL_REF);
    double const d = (p - h->surface->eval_position(uv)) % h->normal(uv);
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// Where the curve over [u0, u1] (from P to Q, straying by at most stray_by from the chord)
// passes from one side of a face's surface to the other within the face's box: into cuts.
void through_faces(curve const *C, double u0, double u1, position const &P, position const &Q, double stray_by,
                   std::vector<int> const &faces, int approx, double rounding, std::vector<line_of_sight_cut> &cuts) {
    box span(P, Q);
    span = enlarge_box(span, stray_by + 2 * resabs);
    for (int k : faces) {
        box const &g = in_use->grown[(size_t)k];
        HFACE *h = in_use->hfaces[(size_t)k];
        if (!h->surface || !(g && span))
            continue;
        // A line crosses a plane once; a curved surface it may cross twice between the ends.
        int const n = h->surface->type() == plane_type ? 1 : 16;
        // From the last sample off the surface: a crossing may fall on a sample.
        int s0 = side_of_face(h, P);
        double from = u0;
        for (int i = 1; i <= n; ++i) {
            double lo = from, hi = i == n ? u1 : u0 + (u1 - u0) * i / n;
            int const s1 = i == n ? side_of_face(h, Q) : side_of_face(h, C->eval_position(hi, 0, approx));
            if (s1 == 0)
                continue;
            from = hi;
            if (s0 != 0 && s0 != s1) {
                for (int k = 0; k < 200 && hi - lo > rounding; ++k) {
                    double const m = 0.5 * (lo + hi);
                    if (m <= lo || m >= hi)
                        break;
                    (side_of_face(h, C->eval_position(m, 0, approx)) == s0 ? lo : hi) = m;
                }
                double const u = 0.5 * (lo + hi);
                if (holds(g, C->eval_position(u, 0, approx), 0.0))
                    cuts.push_back({u, 0.0, nullptr, 0.0});
            }
            s0 = s1;
        }
    }
}

// Where the chords a-b and c-d (from the eye) are seen in one direction: their fractions s, t,
// each within its slack beyond the chord's ends.
bool chords_cross(vector const &a, vector const &b, vector const &c, vector const &d, double slack_s,
                  double slack_t, double &s, double &t) {
    vector const n1 = a * b, n2 = c * d;
    double const ds = (a - b) % n2, dt = (c - d) % n1;
    if (ds == 0 || dt == 0)
        return false;
    s = (a % n2) / ds;
    t = (c % n1) / dt;
    if (!(s >= -slack_s && s <= 1 + slack_s && t >= -slack_t && t <= 1 + slack_t))
        return false;
    return (a + s * (b - a)) % (c + t * (d - c)) > 0;
}

// The parameters u on the line's curve and v on the outline's where both are seen in one
// direction from the eye, from a guess: by Newton's steps on their central projections onto a
// plane square to that direction. False when the steps do not settle.
bool same_direction(curve const *line, curve const *outline, position const &eye, int approx, double &u, double &v) {
    vector p(0, 0, 0), q(0, 0, 0);
    for (int k = 0; k < 40; ++k) {
        position P0, Q0;
        vector P1, Q1;
        line->eval(u, P0, P1);
        outline->eval(v, Q0, Q1);
        vector const P = P0 - eye, Q = Q0 - eye;
        double const lp = P.len(), lq = Q.len();
        if (lp <= 0 || lq <= 0)
            return false;
        vector const w0 = P / lp + Q / lq;
        if (w0.len() < 1e-6)
            return false;
        vector const w = w0 / w0.len();
        if (k == 0) {
            p = normalise(w.make_ortho());
            q = w * p;
        }
        double const pw = P % w, qw = Q % w;
        if (pw <= 0 || qw <= 0)
            return false;
        double const f1 = (P % p) / pw - (Q % p) / qw, f2 = (P % q) / pw - (Q % q) / qw;
        double const a11 = ((P1 % p) * pw - (P % p) * (P1 % w)) / (pw * pw);
        double const a21 = ((P1 % q) * pw - (P % q) * (P1 % w)) / (pw * pw);
        double const a12 = -((Q1 % p) * qw - (Q % p) * (Q1 % w)) / (qw * qw);
        double const a22 = -((Q1 % q) * qw - (Q % q) * (Q1 % w)) / (qw * qw);
        double const det = a11 * a22 - a12 * a21;
        double const size = fabs(a11 * a22) + fabs(a12 * a21);
        if (!(fabs(det) > 1e-12 * size) || size == 0)
            return false;
        double const du = -(f1 * a22 - f2 * a12) / det, dv = -(a11 * f2 - a21 * f1) / det;
        if (!std::isfinite(du) || !std::isfinite(dv))
            return false;
        u += du;
        v += dv;
        // Settled when the step moves either point by less than the rounding of its distance
        // from the eye and of its coordinates (a point close to the eye far from the origin).
        double const rp = lp + (P0 - position(0, 0, 0)).len(), rq = lq + (Q0 - position(0, 0, 0)).len();
        if (fabs(du) * P1.len() <= 1e-14 * rp && fabs(dv) * Q1.len() <= 1e-14 * rq)
            return true;
        if (k > 4 && fabs(du) * P1.len() <= 1e-11 * rp && fabs(dv) * Q1.len() <= 1e-11 * rq)
            return true;
    }
    (void)approx;
    return false;
}

}  // namespace

int judge_by_lines_of_sight() {
    drop_lines_of_sight();
    position eye, target;
    int perspective = 0;
    get_view_parameters(eye, target, perspective);
    if (!perspective || !view_parameters_usable())
        return 0;
    bool reached = false;
    for (HFACE *h = first_hface_of_list(); h && !reached; h = h->next)
        if (h->face)
            reached = box_reaches(get_face_box(h->face, placement(Phl_Utils::BodyOfEntity(h->face))), eye, target);
    if (!reached)
        return 0;
    // Reaching the eye plane is the cheap sign; only then is the eye tested against material.
    in_use = new sight;
    step = 0.0;
    for (HFACE *h = first_hface_of_list(); h; h = h->next) {
        if (!h->face)
            continue;
        BODY *b = Phl_Utils::BodyOfEntity(h->face);
        box const extent = get_face_box(h->face, placement(b));
        in_use->grown.push_back(enlarge_box(extent, 2 * resabs));
        in_use->faces.push_back(h->face);
        in_use->hfaces.push_back(h);
        in_use->body_of_face.push_back(b);
        in_use->solid_of_face.push_back(-1);
        in_use->reach.push_back(nearest_distance(extent, eye));
        if (finite(extent)) {
            vector const d = extent.high() - extent.low();
            double const side = 0.25 * fmax(d.x(), fmax(d.y(), d.z()));
            if (side > 0 && (step == 0.0 || side < step))
                step = side;
        }
        if (b == nullptr)
            continue;
        auto const known = in_use->solid_index.find(b);
        int k = known == in_use->solid_index.end() ? -2 : known->second;
        if (k == -2) {
            k = closed(b) ? (int)in_use->solids.size() : -1;
            if (k >= 0)
                in_use->solids.push_back({b, get_body_box(b, placement(b)), {}, {}});
            in_use->solid_index[b] = k;
        }
        in_use->solid_of_face.back() = k;
        if (k >= 0) {
            in_use->solids[(size_t)k].faces.push_back(h);
            in_use->solids[(size_t)k].boxes.push_back(extent);
        }
    }
    in_use->file_all(eye);
    for (solid_of_view const &s : in_use->solids)
        if (holds(s.extent, eye, 0.0) && point_in_body(eye, s.body) == point_body_inside) {
            inside_material = 1;
            break;
        }
    return 1;
}

int lines_of_sight_in_use() { return in_use != nullptr; }

double line_of_sight_step() { return step; }

int hidden_on_the_line_of_sight(position const &p) {
    if (inside_material)
        return 1;
    position eye, target;
    int perspective = 0;
    get_view_parameters(eye, target, perspective);
    if (past_the_eye(eye, target, p) >= 0)
        return 1;
    vector const d = p - eye;
    double const dist = d.len();
    if (dist < resabs || in_use == nullptr || in_use->faces.empty())
        return dist < resabs;
    unit_vector const dir = normalise(d);
    // Only the faces whose boxes a line of sight in its direction may meet before p, and the
    // solids they bound.
    std::vector<ENTITY *> met;
    std::vector<int> met_faces, near_solids;
    in_use->towards(d, [&](int i) {
        if (in_use->reach[(size_t)i] > dist || !segment_meets(in_use->grown[(size_t)i], eye, d))
            return;
        met_faces.push_back(i);
        int const k = in_use->solid_of_face[(size_t)i];
        if (k >= 0 && std::find(near_solids.begin(), near_solids.end(), k) == near_solids.end())
            near_solids.push_back(k);
    });
    // Nearest first, so that once the ray has the hits it wants, farther boxes are passed by.
    std::stable_sort(met_faces.begin(), met_faces.end(),
                     [](int x, int y) { return in_use->reach[(size_t)x] < in_use->reach[(size_t)y]; });
    for (int i : met_faces)
        met.push_back(in_use->faces[(size_t)i]);
    // Each point tried in material hides p whatever the other hits: the nearest few hits are
    // tried first, and all of them only when those leave it seen.
    auto judge = [&](int wanted, bool &complete) {
        ray r(eye, dir, resabs, wanted);
        hit *h = raytest(r, (int)met.size(), met.data());
        int found = 0;
        for (hit *x = h; x; x = x->next)
            ++found;
        // All the hits before p are in hand when fewer than wanted came, or the last lies past p.
        complete = wanted == 0 || found < wanted;
        for (hit *x = h; x && !complete; x = x->next)
            complete = x->next == nullptr && x->ray_param >= dist - resabs;
        // A face of a sheet met before p hides it. A solid's faces and edges met before p only
        // part the line of sight: it is hidden where a piece between them runs through material,
        // not where it grazes an edge or passes within the ray's radius of one.
        bool hidden = false;
        std::vector<double> cuts{0.0};
        for (hit *x = h; x && !hidden; x = x->next) {
            if (x->ray_param >= dist - resabs)
                break;
            BODY *b = Phl_Utils::BodyOfEntity(x->entity_hit);
            if (b && is_solid(b))
                cuts.push_back(x->ray_param);
            else if (x->hit_kind == hit_thru && x->entity_hit->identity(1) == EDGE_TYPE)
                hidden = through_a_crease(static_cast<EDGE *>(x->entity_hit), eye + x->ray_param * dir, dir, b);
            else
                hidden = x->hit_kind == hit_thru && x->entity_hit->identity(1) == FACE_TYPE;
        }
        delete_hit_list(h);
        cuts.push_back(dist);
        // Between the cuts, and close to each side of one: where a line of sight clips a corner,
        // its way in and out may be one hit on the corner's edge.
        std::vector<double> tried;
        // The middles first: the line of sight mostly runs through material there when hidden.
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
            tried.push_back(0.5 * (cuts[i] + cuts[i + 1]));
        // Just before p: a line of sight along an outline may run in material from p itself.
        for (double close : {1e-5, 1e-4, 1e-3, 1e-2})
            tried.push_back(dist * (1 - close));
        // A corner clipped less than resabs deep gives one hit on its edge: there the line of sight
        // is tried a little to either side, down to where a turn of 1e-7 would decide.
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            double const a = cuts[i], b = cuts[i + 1], quarter = 0.25 * (b - a);
            if (i > 0)
                tried.push_back(a);
            for (double close : {1e-7 * dist, 1e-6 * dist, 10.0 * resabs}) {
                if (close >= quarter)
                    continue;
                if (i > 0)
                    tried.push_back(a + close);
                if (i + 2 < cuts.size())
                    tried.push_back(b - close);
            }
        }
        // The faces a line of sight grazes, over its whole length: two grazed back to back, at one
        // point or at two (along the faces of two bodies that touch, one on each side of it),
        // leave it no turn that misses both.
        std::vector<vector> on_faces;
        for (size_t i = 0; i < tried.size() && !hidden; ++i) {
            position const m = eye + tried[i] * dir;
            for (int k : near_solids) {
                vector on_face;
                if (in_material(m, in_use->solids[(size_t)k], on_face)) {
                    hidden = true;
                    break;
                }
                if (on_face.len() > 0)
                    on_faces.push_back(on_face);
            }
            hidden = hidden || back_to_back(on_faces);
        }
        return hidden;
    };
    bool complete = false;
    if (judge(4, complete))
        return 1;
    if (complete)
        return 0;
    return judge(0, complete) ? 1 : 0;
}

std::vector<line_of_sight_cut> line_of_sight_cuts(SEDGE const *s) {
    std::vector<line_of_sight_cut> cuts;
    if (!in_use || inside_material || !s || !s->hedge || !s->hedge->curve || !(s->u_end > s->u_start))
        return cuts;
    position eye, target;
    int perspective = 0;
    get_view_parameters(eye, target, perspective);
    if (!outlines)
        build_outlines(eye);
    curve const *C = s->hedge->curve;
    int const approx = get_phl_evaluation_flag();
    double const a = s->u_start, b = s->u_end;
    double const rounding = 1e-14 * (fabs(a) + fabs(b) + 1.0);
    vector const back = normalise(eye - target);
    std::vector<unsigned> &mark = outline_marks;
    if (mark.size() != outlines->pieces.size())
        mark.assign(outlines->pieces.size(), 0);
    std::vector<int> met;
    // Where the line runs through a face of another body whose box meets its own.
    auto const crossed = outlines->crossed_faces.find(s->hedge->body);
    std::vector<int> const *faces_crossed =
        crossed == outlines->crossed_faces.end() ? nullptr : &crossed->second;
    arcs_of(C, a, b, eye, approx, [&](double u0, double u1, vector const &A, vector const &B, double tol) {
        if (faces_crossed)
            through_faces(C, u0, u1, eye + A, eye + B, tol * fmax(A.len(), B.len()), *faces_crossed, approx, rounding,
                          cuts);
        // Across the eye plane.
        double const ga = A % back, gb = B % back;
        if ((ga < 0) != (gb < 0)) {
            double u;
            if (straight_curve(C)) {
                u = u0 + (u1 - u0) * ga / (ga - gb);
            } else {
                double lo = u0, hi = u1;
                for (int k = 0; k < 200 && hi - lo > rounding; ++k) {
                    double const m = 0.5 * (lo + hi);
                    if (m <= lo || m >= hi)
                        break;
                    bool const behind = (C->eval_position(m, 0, approx) - eye) % back >= 0;
                    ((behind == (ga >= 0)) ? lo : hi) = m;
                }
                u = 0.5 * (lo + hi);
            }
            if (u > a + rounding && u < b - rounding)
                cuts.push_back({u, 0.0, nullptr, 0.0});
        }
        // Behind the eye plane nothing is seen.
        if (ga >= 0 && gb >= 0)
            return;
        if (++mark_generation == 0) {
            std::fill(mark.begin(), mark.end(), 0);
            mark_generation = 1;
        }
        met.clear();
        if (outlines->pieces.size() <= few_pieces) {
            for (size_t o = 0; o < outlines->pieces.size(); ++o)
                met.push_back((int)o);
        } else {
            cells_of_arc(A, B, tol, false, [&](int side, int i0, int i1, int j0, int j1) {
                for (int i = i0; i <= i1; ++i)
                    for (int j = j0; j <= j1; ++j) {
                        size_t const c = cell_at(side, i, j);
                        for (int k = outlines->first[c]; k < outlines->first[c + 1]; ++k) {
                            int const o = outlines->filed[(size_t)k];
                            if (mark[(size_t)o] != mark_generation) {
                                mark[(size_t)o] = mark_generation;
                                met.push_back(o);
                            }
                        }
                    }
            });
        }
        for (int o : met) {
            arc_piece const &q = outlines->pieces[(size_t)o];
            if (q.sedge == s)
                continue;
            // The curves stray from their chords: a crossing of the curves near an end of a chord
            // may be seen on the chords a little past it (Newton's steps then find it).
            double const stray_by = 4 * (tol + q.tol);
            double fs, ft;
            if (!chords_cross(A, B, q.a, q.b, 1e-9 + stray_by / fmax(1e-12, angle_between(A, B)),
                              1e-9 + stray_by / fmax(1e-12, angle_between(q.a, q.b)), fs, ft))
                continue;
            curve const *O = q.sedge->hedge->curve;
            double u = u0 + fs * (u1 - u0), v = q.u0 + ft * (q.u1 - q.u0);
            double slack = 0.0;
            if (!same_direction(C, O, eye, approx, u, v)) {
                // Where Newton's steps do not settle (lines seen nearly along one another), the
                // chords' crossing stands, and the rays place the change within the piece.
                u = u0 + fs * (u1 - u0);
                v = q.u0 + ft * (q.u1 - q.u0);
                slack = u1 - u0;
            }
            double const vs = 1e-9 * (fabs(q.sedge->u_start) + fabs(q.sedge->u_end) + 1.0);
            if (!(u > a + rounding && u < b - rounding) || !(v >= q.sedge->u_start - vs && v <= q.sedge->u_end + vs))
                continue;
            // Only an outline nearer the eye than the line may change what hides it.
            vector const P = C->eval_position(u, 0, approx) - eye, Q = O->eval_position(v, 0, approx) - eye;
            if (Q.len() > P.len() + 10 * resabs || P % back >= 0)
                continue;
            cuts.push_back({u, slack, q.sedge, v});
        }
    });
    std::sort(cuts.begin(), cuts.end(),
              [](line_of_sight_cut const &x, line_of_sight_cut const &y) { return x.u < y.u; });
    // One cut where several meet (at the ends of two pieces, or of two outlines).
    std::vector<line_of_sight_cut> kept;
    for (line_of_sight_cut const &c : cuts)
        if (kept.empty() || c.u - kept.back().u > rounding) {
            kept.push_back(c);
        } else {
            kept.back().slack = fmax(kept.back().slack, c.slack);
            // Behind one outline only, or none known.
            if (kept.back().behind != c.behind)
                kept.back().behind = nullptr;
        }
    return kept;
}

int lines_of_sight_need_samples() {
    if (!in_use)
        return 0;
    if (!outlines) {
        position eye, target;
        int perspective = 0;
        get_view_parameters(eye, target, perspective);
        build_outlines(eye);
    }
    return outlines->samples ? 1 : 0;
}

void drop_lines_of_sight() {
    delete outlines;
    outlines = nullptr;
    outline_marks.clear();
    outline_marks.shrink_to_fit();
    delete in_use;
    in_use = nullptr;
    step = 0.0;
    inside_material = 0;
}
