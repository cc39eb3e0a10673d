#include "hidlines/phl_viewspac/eye_plane.h"

#include <math.h>

#include <unordered_map>
#include <vector>

#include "hidlines/phl_func/phl_utils.h"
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

// Directions from the eye on the six sides of a cube about it, each side a grid of cells: a
// cell lists the faces whose boxes some line of sight through it can meet, so that a line of
// sight is tested against those only.
constexpr int cells = 96;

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

struct direction_cell {
    int side;  // axis a, sign: 2a (negative) or 2a + 1
    int i, j;
};

direction_cell cell_of(vector const &d) {
    int a = 0;
    for (int k = 1; k < 3; ++k)
        if (fabs(d.component(k)) > fabs(d.component(a)))
            a = k;
    double const t = fabs(d.component(a));
    auto index = [](double u) { return (int)fmin(cells - 1.0, fmax(0.0, floor((u + 1) * 0.5 * cells))); };
    return {2 * a + (d.component(a) > 0), index(d.component((a + 1) % 3) / t), index(d.component((a + 2) % 3) / t)};
}

// What the lines of sight are tested against: the view model's faces, the closed bodies among
// their owners, the faces by direction; null when not in use.
struct sight {
    std::vector<ENTITY *> faces;
    std::vector<solid_of_view> solids;
    // Per face: its solid's index (-1 for a sheet's), and how near the eye its box comes.
    std::vector<int> solid_of_face;
    std::vector<double> reach;
    std::unordered_map<BODY *, int> solid_index;
    std::vector<std::vector<int>> by_direction = std::vector<std::vector<int>>(6 * cells * cells);

    // The cells of each side through which a line of sight from the eye may meet the box.
    void file(int face, box const &b, position const &eye) {
        box const g = enlarge_box(b, 2 * resabs);
        if (!finite(g) || g >> eye) {
            for (std::vector<int> &c : by_direction)
                c.push_back(face);
            return;
        }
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
                auto range = [&](int b, int &first, int &last) {
                    double const b0 = lo.component(b), b1 = hi.component(b);
                    double const u0 = b0 >= 0 ? b0 / t1 : reaches ? -2.0 : b0 / t0;
                    double const u1 = b1 <= 0 ? b1 / t1 : reaches ? 2.0 : b1 / t0;
                    auto index = [](double u) {
                        return (int)fmin(cells - 1.0, fmax(0.0, floor((fmax(-2.0, fmin(2.0, u)) + 1) * 0.5 * cells)));
                    };
                    first = index(u0 - 1e-9);
                    last = index(u1 + 1e-9);
                };
                int i0, i1, j0, j1;
                range((a + 1) % 3, i0, i1);
                range((a + 2) % 3, j0, j1);
                int const side = 2 * a + (sign > 0);
                for (int i = i0; i <= i1; ++i)
                    for (int j = j0; j <= j1; ++j)
                        by_direction[(size_t)(side * cells + i) * cells + j].push_back(face);
            }
    }

    std::vector<int> const &towards(vector const &d) const {
        direction_cell const c = cell_of(d);
        return by_direction[(size_t)(c.side * cells + c.i) * cells + c.j];
    }
};
constinit sight *in_use = nullptr;
constinit int inside_material = 0;
// A quarter of the largest side of the smallest face's box: what hides a stretch of a line
// from the eye is at least about that wide, so samples this far apart find it.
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
        in_use->file((int)in_use->faces.size(), extent, eye);
        in_use->faces.push_back(h->face);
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
    ray r(eye, dir, resabs, 0);
    // Only the faces whose boxes a line of sight in its direction may meet before p, and the
    // solids they bound.
    std::vector<ENTITY *> met;
    std::vector<int> near_solids;
    for (int i : in_use->towards(d)) {
        if (in_use->reach[(size_t)i] > dist)
            continue;
        met.push_back(in_use->faces[(size_t)i]);
        int const k = in_use->solid_of_face[(size_t)i];
        if (k >= 0 && (near_solids.empty() || near_solids.back() != k))
            near_solids.push_back(k);
    }
    hit *h = raytest(r, (int)met.size(), met.data());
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
    // Just before p: a line of sight along an outline may run in material from p itself.
    for (double close : {1e-5, 1e-4, 1e-3, 1e-2})
        tried.push_back(dist * (1 - close));
    // A corner clipped less than resabs deep gives one hit on its edge: there the line of sight
    // is tried a little to either side, down to where a turn of 1e-7 would decide.
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        double const a = cuts[i], b = cuts[i + 1], quarter = 0.25 * (b - a);
        tried.push_back(0.5 * (a + b));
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
    // point or at two (along the faces of two bodies that touch, one on each side of it), leave
    // it no turn that misses both.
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
    return hidden ? 1 : 0;
}

void drop_lines_of_sight() {
    delete in_use;
    in_use = nullptr;
    step = 0.0;
    inside_material = 0;
}
