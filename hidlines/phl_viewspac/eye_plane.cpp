#include "hidlines/phl_viewspac/eye_plane.h"

#include <math.h>

#include <vector>

#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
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
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The faces of the view model, for the lines of sight; null when not in use.
constinit std::vector<ENTITY *> *sight_faces = nullptr;
// The closed bodies among their owners.
constinit std::vector<BODY *> *sight_solids = nullptr;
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

// Some corner of the box lies within resabs of the eye plane or behind it; an unbounded box
// reaches it.
bool box_reaches(box const &b, position const &eye, position const &target) {
    if (b.empty())
        return false;
    if (!b.x_range().finite() || !b.y_range().finite() || !b.z_range().finite())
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

bool is_solid(BODY *b) {
    for (BODY *o : *sight_solids)
        if (o == b)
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
    sight_faces = new std::vector<ENTITY *>;
    std::vector<BODY *> bodies;
    step = 0.0;
    for (HFACE *h = first_hface_of_list(); h; h = h->next) {
        if (!h->face)
            continue;
        sight_faces->push_back(h->face);
        BODY *b = Phl_Utils::BodyOfEntity(h->face);
        box const extent = get_face_box(h->face, placement(b));
        if (!extent.empty() && extent.x_range().finite() && extent.y_range().finite() && extent.z_range().finite()) {
            vector const d = extent.high() - extent.low();
            double const side = 0.25 * fmax(d.x(), fmax(d.y(), d.z()));
            if (side > 0 && (step == 0.0 || side < step))
                step = side;
        }
        bool known = b == nullptr;
        for (BODY *o : bodies)
            known = known || o == b;
        if (!known)
            bodies.push_back(b);
    }
    sight_solids = new std::vector<BODY *>;
    for (BODY *b : bodies)
        if (closed(b))
            sight_solids->push_back(b);
    for (BODY *b : *sight_solids)
        if (get_body_box(b, placement(b)) >> eye && point_in_body(eye, b) == point_body_inside) {
            inside_material = 1;
            break;
        }
    return 1;
}

int lines_of_sight_in_use() { return sight_faces != nullptr; }

double line_of_sight_step() { return step; }

int eye_in_material() { return inside_material; }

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
    if (dist < resabs || sight_faces == nullptr || sight_faces->empty())
        return dist < resabs;
    unit_vector const dir = normalise(d);
    ray r(eye, dir, resabs, 0);
    hit *h = raytest(r, (int)sight_faces->size(), sight_faces->data());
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
        for (BODY *b : *sight_solids)
            if (get_body_box(b, placement(b)) >> m && point_in_body(m, b) == point_body_inside) {
                hidden = true;
                break;
            }
    }
    return hidden ? 1 : 0;
}

void drop_lines_of_sight() {
    delete sight_faces;
    sight_faces = nullptr;
    delete sight_solids;
    sight_solids = nullptr;
    step = 0.0;
    inside_material = 0;
}
