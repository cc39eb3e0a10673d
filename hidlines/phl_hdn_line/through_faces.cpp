#include "hidlines/phl_hdn_line/through_faces.h"

#include <math.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constexpr int straight_type = 1;
constexpr int plane_type = 1;
// Pieces of a curve that is not straight tried for a change of side (a circle crosses a
// plane or a cylinder at most twice, so a change is found in all but a sliver of a piece).
constexpr int pieces_of_a_curve = 32;

struct face_of_view {
    HFACE *hface;
    BODY *body;
    box grown;
};

struct faces_index {
    std::vector<face_of_view> faces;
    // Per body, the faces of the other bodies whose boxes meet its box.
    std::unordered_map<BODY *, std::vector<int>> crossed;
    // Made when first asked: the sub-edges of each body, and per pair of bodies whether they run
    // into one another.
    std::unordered_map<BODY *, std::vector<SEDGE *>> sedges_of;
    std::map<std::pair<BODY *, BODY *>, bool> interfering;
};
constinit faces_index *index_in_use = nullptr;
constinit int users = 0;

transf const *placement(BODY *b) {
    TRANSFORM *t = b ? b->transform() : nullptr;
    return t ? &t->transform() : nullptr;
}

bool finite(box const &b) {
    return !b.empty() && b.x_range().finite() && b.y_range().finite() && b.z_range().finite();
}

// A plane face bounded by straight sub-edges only lies in the box of their nodes (no box of the
// model's face is made, which a view of many faces would pay for); false for any other face.
bool box_of_nodes(HFACE const *h, box &b) {
    if (h->surface->type() != plane_type)
        return false;
    bool some = false;
    for (SFACE const *F = h->sfaces; F; F = F->next_of_hface)
        for (SLOOP const *l = F->sloop; l; l = l->next_of_sface) {
            COSEDGE const *first = l->cosedge, *c = first;
            int guard = 0;
            while (c && guard++ < 10000000) {
                SEDGE const *e = c->sedge;
                if (!e || !e->hedge || !e->hedge->curve || e->hedge->curve->type() != straight_type || !e->node_start ||
                    !e->node_end)
                    return false;
                box const ends(e->node_start->position, e->node_end->position);
                if (some)
                    b |= ends;
                else
                    b = ends;
                some = true;
                c = c->next_in_loop;
                if (c == first)
                    break;
            }
        }
    return some;
}

faces_index *make_index() {
    // Freed if a face's box raises.
    std::unique_ptr<faces_index> held(new faces_index);
    faces_index *x = held.get();
    std::unordered_map<BODY *, box> bodies;
    BODY *last_body = nullptr;
    box *last = nullptr;
    for (HFACE *h = first_hface_of_list(); h; h = h->next) {
        if (!h->face || !h->surface)
            continue;
        BODY *body = Phl_Utils::BodyOfEntity(h->face);
        box b;
        if (!box_of_nodes(h, b))
            b = get_face_box(h->face, placement(body));
        x->faces.push_back({h, body, enlarge_box(b, 2 * resabs)});
        // The faces of a body mostly come one after another.
        if (body != last_body || last == nullptr) {
            last_body = body;
            auto const known = bodies.find(body);
            last = known != bodies.end() ? &known->second : &bodies.emplace(body, x->faces.back().grown).first->second;
        }
        *last |= x->faces.back().grown;
    }
    if (bodies.size() < 2)
        return held.release();
    std::vector<std::pair<BODY *, box>> by_x(bodies.begin(), bodies.end());
    std::unordered_map<BODY *, std::vector<BODY *>> meeting;
    bool unbounded = false;
    for (auto const &b : by_x)
        unbounded = unbounded || !finite(b.second);
    if (unbounded) {
        for (auto const &a : by_x)
            for (auto const &b : by_x)
                if (a.first != b.first)
                    meeting[a.first].push_back(b.first);
    } else {
        // A sweep along x.
        std::sort(by_x.begin(), by_x.end(), [](auto const &p, auto const &q) {
            return p.second.low().x() < q.second.low().x() ||
                   (p.second.low().x() == q.second.low().x() && p.first < q.first);
        });
        for (size_t i = 0; i < by_x.size(); ++i)
            for (size_t j = i + 1; j < by_x.size() && by_x[j].second.low().x() <= by_x[i].second.high().x(); ++j)
                if (by_x[i].second && by_x[j].second) {
                    meeting[by_x[i].first].push_back(by_x[j].first);
                    meeting[by_x[j].first].push_back(by_x[i].first);
                }
    }
    for (size_t k = 0; k < x->faces.size(); ++k) {
        auto const m = meeting.find(x->faces[k].body);
        if (m != meeting.end())
            for (BODY *other : m->second)
                x->crossed[other].push_back((int)k);
    }
    return held.release();
}

// How far p lies along the face's surface normal from the surface (its foot on a curved one).
double depth_from(HFACE const *h, position const &p) {
    if (h->surface->type() == plane_type) {
        plane const *pl = static_cast<plane const *>(h->surface);
        return (p - pl->root_point) % pl->normal;
    }
    par_pos const uv = h->param(p, NULL_REF);
    return (p - h->surface->eval_position(uv)) % h->normal(uv);
}

int side_of(double d) { return d > resabs ? 1 : d < -resabs ? -1 : 0; }

}  // namespace

faces_crossed_in_use::faces_crossed_in_use() { ++users; }

faces_crossed_in_use::~faces_crossed_in_use() {
    if (--users == 0) {
        delete index_in_use;
        index_in_use = nullptr;
    }
}

namespace {

struct crossing_of_face {
    double u;
    bool inside;  // else on its boundary
    BODY *body;
};

// Where the sub-edge's curve passes through the faces listed (those of the body only, when
// given), inside a face or on its boundary. With first_inside, the first inside one ends the
// search.
std::vector<crossing_of_face> through_the_faces(SEDGE const *s, std::vector<int> const &faces, BODY const *only,
                                                bool first_inside) {
    std::vector<crossing_of_face> cuts;
    curve const *C = s->hedge->curve;
    int const approx = get_phl_evaluation_flag();
    double const a = s->u_start, b = s->u_end;
    bool const straight = C->type() == straight_type;
    // Samples of the curve in n pieces, kept for the faces that ask for as many.
    std::vector<double> t;
    std::vector<position> p;
    auto sample = [&](int n) {
        if ((int)t.size() == n + 1)
            return;
        t.assign(n + 1, 0.0);
        p.assign(n + 1, position(0, 0, 0));
        for (int i = 0; i <= n; ++i) {
            t[i] = i == n ? b : a + (b - a) * i / n;
            p[i] = C->eval_position(t[i], 0, approx);
        }
    };
    int const least = straight ? 1 : pieces_of_a_curve;
    sample(least);
    // The sub-edge's box, grown by how far a piece may stray from its chord.
    box span(p[0], p[0]);
    double stray = 0, along = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        span |= box(p[i], p[i]);
        along += (p[i] - p[i - 1]).len();
        if (!straight)
            stray = fmax(stray, 0.5 * (p[i] - p[i - 1]).len());
    }
    span = enlarge_box(span, stray + 2 * resabs);
    double const rounding = 1e-14 * (fabs(a) + fabs(b) + 1.0);
    std::vector<int> sides;
    for (int k : faces) {
        face_of_view const &f = index_in_use->faces[(size_t)k];
        if ((only && f.body != only) || !(f.grown && span))
            continue;
        // A line crosses a plane once; a curved surface it may cross twice between two samples,
        // so the pieces are kept below a quarter of the face's smallest side.
        int n = least;
        if (f.hface->surface->type() != plane_type) {
            vector const d = f.grown.high() - f.grown.low();
            double const side = 0.25 * fmin(d.x(), fmin(d.y(), d.z()));
            n = (int)fmin(1024.0, fmax((double)pieces_of_a_curve, side > 0 ? ceil(along / side) : 1024.0));
        }
        sample(n);
        sides.assign((size_t)n + 1, 0);
        for (int i = 0; i <= n; ++i)
            sides[i] = side_of(depth_from(f.hface, p[i]));
        // Between samples clear of the surface on either side (a crossing may fall on a sample).
        for (int i = 0, j = 0; i < n; i = j) {
            while (i < n && sides[i] == 0)
                ++i;
            for (j = i + 1; j <= n && sides[j] == 0; ++j) {
            }
            if (i >= n || j > n)
                break;
            int const s0 = sides[i], s1 = sides[j];
            if (s0 == s1)
                continue;
            double lo = t[i], hi = t[j];
            for (int it = 0; it < 200 && hi - lo > rounding; ++it) {
                double const m = 0.5 * (lo + hi);
                if (m <= lo || m >= hi)
                    break;
                (depth_from(f.hface, C->eval_position(m, 0, approx)) * s0 > 0 ? lo : hi) = m;
            }
            double const u = 0.5 * (lo + hi);
            position const at = C->eval_position(u, 0, approx);
            if (!(u > a + rounding && u < b - rounding))
                continue;
            // Through the face itself, not a hole in it or its surface beyond it.
            transf const *placed = placement(f.body);
            point_face_containment const in = point_in_face(at, f.hface->face, placed ? *placed : NULL_REF);
            if (in == point_face_inside || in == point_face_boundary) {
                cuts.push_back({u, in == point_face_inside, f.body});
                if (first_inside && in == point_face_inside)
                    return cuts;
            }
        }
    }
    return cuts;
}

// Whether the bodies run into one another: an edge of either passes through a face of the other
// inside it. (Bodies that only touch have their edges cross the other's faces at their
// boundaries at most, and there the count and its jumps are right.)
bool run_into_one_another(BODY *x, BODY *y) {
    std::pair<BODY *, BODY *> const key = x < y ? std::make_pair(x, y) : std::make_pair(y, x);
    auto const known = index_in_use->interfering.find(key);
    if (known != index_in_use->interfering.end())
        return known->second;
    if (index_in_use->sedges_of.empty())
        for (SEDGE *e = first_sedge_of_list(); e; e = e->next)
            if (e->state == 0 && e->hedge && e->hedge->curve && e->hedge->body)
                index_in_use->sedges_of[e->hedge->body].push_back(e);
    bool found = false;
    for (auto [from, to] : {std::make_pair(x, y), std::make_pair(y, x)}) {
        auto const faces = index_in_use->crossed.find(from);
        auto const lines = index_in_use->sedges_of.find(from);
        if (faces == index_in_use->crossed.end() || lines == index_in_use->sedges_of.end())
            continue;
        for (SEDGE const *e : lines->second) {
            std::vector<crossing_of_face> const c = through_the_faces(e, faces->second, to, true);
            if (!c.empty() && c.back().inside) {
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    index_in_use->interfering[key] = found;
    return found;
}

// The faces of other bodies whose boxes meet the sub-edge's body, null when there are none (or
// no view asks).
std::vector<int> const *faces_beside(SEDGE const *s) {
    if (users == 0 || !s || !s->hedge || !s->hedge->body)
        return nullptr;
    if (!index_in_use)
        index_in_use = make_index();
    auto const found = index_in_use->crossed.find(s->hedge->body);
    return found == index_in_use->crossed.end() ? nullptr : &found->second;
}

// The cuts in order, one where several meet to rounding.
std::vector<double> in_order(std::vector<double> cuts, SEDGE const *s) {
    double const rounding = 1e-14 * (fabs(s->u_start) + fabs(s->u_end) + 1.0);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [&](double x, double y) { return y - x <= rounding; }),
               cuts.end());
    return cuts;
}

}  // namespace

std::vector<double> where_the_sedge_runs_through_faces(SEDGE const *s) {
    std::vector<double> cuts;
    std::vector<int> const *beside = faces_beside(s);
    if (!beside || !s->hedge->curve || !(s->u_end > s->u_start))
        return cuts;
    // On a face's boundary only where the bodies run into one another (the line may run on from
    // there along the other's face, as a silhouette lying on a face that it leaves at its edge).
    for (crossing_of_face const &c : through_the_faces(s, *beside, nullptr, false))
        if (c.inside || run_into_one_another(s->hedge->body, c.body))
            cuts.push_back(c.u);
    return in_order(cuts, s);
}

std::vector<double> where_the_sedge_meets_faces_it_lies_in(SEDGE const *s) {
    std::vector<double> cuts;
    std::vector<int> const *beside = faces_beside(s);
    if (!beside || !s->hedge->curve || !(s->u_end > s->u_start) || s->hedge->curve->type() != straight_type)
        return cuts;
    int const approx = get_phl_evaluation_flag();
    curve const *C = s->hedge->curve;
    position const A = C->eval_position(s->u_start, 0, approx), B = C->eval_position(s->u_end, 0, approx);
    vector const d = B - A;
    double const length = d.len();
    if (!(length > resabs))
        return cuts;
    box const span = enlarge_box(box(A, B), 2 * resabs);
    for (int k : *beside) {
        face_of_view const &f = index_in_use->faces[(size_t)k];
        if (!(f.grown && span) || f.hface->surface->type() != plane_type)
            continue;
        if (side_of(depth_from(f.hface, A)) != 0 || side_of(depth_from(f.hface, B)) != 0)
            continue;
        unit_vector const n = static_cast<plane const *>(f.hface->surface)->normal;
        // Where the line crosses, in the face's plane, a straight sub-edge of the face's loops.
        for (SFACE const *F = f.hface->sfaces; F; F = F->next_of_hface)
            for (SLOOP const *l = F->sloop; l; l = l->next_of_sface) {
                COSEDGE const *first = l->cosedge, *c = first;
                int guard = 0;
                while (c && guard++ < 10000000) {
                    SEDGE const *e = c->sedge;
                    c = c->next_in_loop;
                    if (e && e->hedge && e->hedge->curve && e->hedge->curve->type() == straight_type &&
                        e->node_start && e->node_end) {
                        position const P = e->node_start->position;
                        vector const g = e->node_end->position - P;
                        double const across = (d * g) % n;
                        // Not along it: the ends of a boundary the line runs along are crossings
                        // of the sub-edges that meet it there.
                        if (fabs(across) > 1e-9 * length * g.len()) {
                            double const t = ((P - A) * g) % n / across, w = ((P - A) * d) % n / across;
                            double const reach = resabs / fmax(g.len(), resabs);
                            if (w >= -reach && w <= 1 + reach && t * length > resabs && (1 - t) * length > resabs)
                                cuts.push_back(s->u_start + t * (s->u_end - s->u_start));
                        }
                    }
                    if (c == first)
                        break;
                }
            }
    }
    return in_order(cuts, s);
}

bool sight_runs_into_a_face_it_lies_on(SEDGE const *s, position const &p) {
    std::vector<int> const *beside = faces_beside(s);
    if (!beside)
        return false;
    box const at = enlarge_box(box(p, p), 2 * resabs);
    unit_vector const e = direction_to_the_eye(p);
    for (int k : *beside) {
        face_of_view const &f = index_in_use->faces[(size_t)k];
        HFACE const *h = f.hface;
        if (!(f.grown && at) || h->surface->type() != plane_type || !h->face || h->face->sides() != 0)
            continue;
        if (side_of(depth_from(h, p)) != 0)
            continue;
        if (!(e % h->normal(h->param(p, NULL_REF)) < 0))
            continue;
        transf const *placed = placement(f.body);
        if (point_in_face(p, h->face, placed ? *placed : NULL_REF) == point_face_inside)
            return true;
    }
    return false;
}
