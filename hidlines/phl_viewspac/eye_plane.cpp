#include "hidlines/phl_viewspac/eye_plane.h"

#include <math.h>

#include <vector>

#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/raytest/hit.h"
#include "intersct/kerndata/raytest/point_in_body.h"
#include "intersct/kerndata/raytest/ray.h"
#include "intersct/kerndata/raytest/raytest.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_gather.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// A closed body of the view: its box and its faces with their boxes, in model space.
struct solid_of_view {
    BODY *body;
    box extent;
    std::vector<HFACE *> faces;
    std::vector<box> boxes;
};

// What the lines of sight are tested against: the view model's faces, the closed bodies among
// their owners; null when not in use.
struct sight {
    std::vector<ENTITY *> faces;
    std::vector<solid_of_view> solids;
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
// (of those whose foot of the point lies in the face or on its boundary): outside when it lies
// outside one whose foot is inside it, inside when it lies inside all. A line of sight may run
// through material less than resabs deep, as along a torus's inner outline near a cusp, or
// along the wall of a hole to its rim, where the containment takes the point as on the
// boundary.
bool in_material(position const &m, solid_of_view const &s) {
    if (!holds(s.extent, m, resabs))
        return false;
    transf const *t = placement(s.body);
    int near = 0, within = 0;
    for (size_t i = 0; i < s.faces.size(); ++i) {
        HFACE *h = s.faces[i];
        if (!h->surface || !holds(s.boxes[i], m, resabs))
            continue;
        par_pos const uv = h->param(m, NULL_REF);
        position const foot = h->surface->eval_position(uv);
        if ((foot - m).len() >= resabs)
            continue;
        point_face_containment const in_face = point_in_face(foot, h->face, t ? *t : NULL_REF);
        if (in_face == point_face_outside)
            continue;
        bool const inner = (m - foot) % h->normal(uv) < 0;
        if (!inner && in_face == point_face_inside)
            return false;
        ++near;
        within += inner;
    }
    if (near > 0 && within == near)
        return true;
    return point_in_body(m, s.body) == point_body_inside;
}

bool is_solid(BODY *b) {
    for (solid_of_view const &s : in_use->solids)
        if (s.body == b)
            return true;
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
    std::vector<BODY *> open;
    for (HFACE *h = first_hface_of_list(); h; h = h->next) {
        if (!h->face)
            continue;
        in_use->faces.push_back(h->face);
        BODY *b = Phl_Utils::BodyOfEntity(h->face);
        box const extent = get_face_box(h->face, placement(b));
        if (finite(extent)) {
            vector const d = extent.high() - extent.low();
            double const side = 0.25 * fmax(d.x(), fmax(d.y(), d.z()));
            if (side > 0 && (step == 0.0 || side < step))
                step = side;
        }
        if (b == nullptr)
            continue;
        solid_of_view *s = nullptr;
        for (solid_of_view &o : in_use->solids)
            if (o.body == b)
                s = &o;
        bool known_open = false;
        for (BODY *o : open)
            known_open = known_open || o == b;
        if (s == nullptr && !known_open) {
            if (!closed(b)) {
                open.push_back(b);
                continue;
            }
            in_use->solids.push_back({b, get_body_box(b, placement(b)), {}, {}});
            s = &in_use->solids.back();
        }
        if (s) {
            s->faces.push_back(h);
            s->boxes.push_back(extent);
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
    hit *h = raytest(r, (int)in_use->faces.size(), in_use->faces.data());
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
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        double const a = cuts[i], b = cuts[i + 1], close = fmin(10.0 * resabs, 0.25 * (b - a));
        tried.push_back(0.5 * (a + b));
        if (i > 0)
            tried.push_back(a + close);
        if (i + 2 < cuts.size())
            tried.push_back(b - close);
    }
    for (size_t i = 0; i < tried.size() && !hidden; ++i) {
        position const m = eye + tried[i] * dir;
        for (solid_of_view const &b : in_use->solids)
            if (in_material(m, b)) {
                hidden = true;
                break;
            }
    }
    return hidden ? 1 : 0;
}

void drop_lines_of_sight() {
    delete in_use;
    in_use = nullptr;
    step = 0.0;
    inside_material = 0;
}
