/*
 * Turns a cursor event into a ray, and events or rays into points and entities. Functions that
 * take an event to find entities run a pick_manager over the view's display, while those that take
 * a ray and a list work on the given candidates, by a ray test or by vertex distance. pick_chain
 * stands apart from both: it joins edges by comparing their end positions. Functions with a result
 * list add to it and do not clear it first.
 */
#include "viewkit/pick/pick_functions.h"

#include <math.h>

#include <vector>

#include "intersct/interface/raytest_api.h"
#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/entity_filter.h"
#include "kernel/geomhusk/geometric_functions.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "viewkit/grid/input_grid.h"
#include "viewkit/pick/pick_manager.h"
#include "viewkit/view/view3d.h"

namespace {

// The most ray hits a pick keeps.
int const max_ray_hits = 200;

// The point under the pixel on the target plane and the direction of the view's rays there.
void cursor_line(int x, int y, view3d *view, position &p, unit_vector &d) {
    int const px = x, py = y;
    // A view that cannot map (no driver) gives its target.
    p = view->get_target();
    view->drawable_to_world(px, py, p);
    position const eye = view->get_eye();
    // In perspective the rays fan out from the eye, so the direction depends on the pixel; in a
    // parallel view every pixel shares the direction from eye to target.
    d = view->get_perspective() ? normalise(p - eye) : normalise(view->get_target() - eye);
}

// Where the line (p, d) meets the plane (q, n), or p when it does not cross it.
position line_on_plane(position const &p, vector const &d, position const &q, unit_vector const &n) {
    double t = 0;
    position hit = p;
    if (intersect_line_plane(p, d, q, n, t, hit) != 1)
        return p;
    return hit;
}

// The array of the ray test: never null, so that no candidates means no hits.
ENTITY *const *none_or(std::vector<ENTITY *> const &array) {
    // Static, so that its address outlives the call; the count passed beside it is then 0.
    static ENTITY *const none = nullptr;
    return array.empty() ? &none : array.data();
}

// The ray test of the candidates; keeps the hits, nearest first, that keep() accepts.
template <class Keep>
void ray_pick(pick_ray const &ray, ENTITY_LIST const &candidates, ENTITY_LIST &result, Keep keep) {
    std::vector<ENTITY *> array;
    candidates.init();
    while (ENTITY *e = candidates.next())
        array.push_back(e);
    ENTITY_LIST hits;
    double *params = nullptr;
    outcome const out = api_ray_test_ents(ray.point(), ray.direction(), resabs, 0, (int)array.size(),
                                          none_or(array), hits, params);
    // Freed before the outcome is checked, because check_outcome raises a failure and the array
    // would then leak.
    if (params != nullptr)
        obri_free(params);
    check_outcome(out);
    ENTITY *kept[max_ray_hits];
    int n = 0;
    hits.init();
    while (ENTITY *e = hits.next()) {
        // The limit counts accepted hits, so rejected ones take no slot. As hits come nearest
        // first, those cut off are the farthest.
        if (n == max_ray_hits)
            break;
        if (ENTITY *k = keep(e))
            kept[n++] = k;
    }
    for (int i = 0; i < n; ++i)
        result.add(kept[i]);
}

int accepts(entity_filter *filter, ENTITY const *e) { return filter == nullptr || filter->test(e); }

}  // namespace

pick_ray get_pick_ray(pick_event const &event, int from_eye) {
    view3d *view = event.view();
    if (view == nullptr)
        return pick_ray(position(0, 0, 0), unit_vector(0, 0, 1));
    position p(0, 0, 0);
    unit_vector d(0, 0, 1);
    cursor_line(event.x(), event.y(), view, p, d);
    if (from_eye == 0)
        return pick_ray(p, d);
    position const eye = view->get_eye();
    if (view->get_perspective())
        return pick_ray(eye, d);
    // A parallel ray does not in general pass through the eye, so its start is drawn back along
    // the ray instead. With the eye 100 from the target, the ray starts 100 behind the point on
    // the target plane, level with the eye.
    double const back = (eye - view->get_target()).len();
    return pick_ray(p - back * d, d);
}

position get_position_on_plane(int x, int y, view3d *view, position const &plane_point,
                               unit_vector const &plane_normal) {
    if (view == nullptr)
        return position(0, 0, 0);
    position p(0, 0, 0);
    unit_vector d(0, 0, 1);
    cursor_line(x, y, view, p, d);
    return line_on_plane(p, d, plane_point, plane_normal);
}

pick_ray pick_screen_position(pick_event const &event, position const *plane_point, vector const *plane_normal) {
    pick_ray ray = get_pick_ray(event, 0);
    WCS *wcs = wcs_get_active();
    position const q = plane_point != nullptr ? *plane_point : wcs_origin(wcs);
    unit_vector const n = plane_normal != nullptr ? normalise(*plane_normal) : wcs_z_axis(wcs);
    position p = line_on_plane(ray.point(), ray.direction(), q, n);
    input_grid *grid = get_global_grid();
    // Snapping comes after the plane is met and works in working coordinates, hence the conversion
    // there and back. Only the ray's point is replaced; its direction stays that of the cursor, so
    // a snapped point may lie off the original line.
    if (grid->is_snap_active())
        p = to_model(wcs, grid->snap(to_wcs(wcs, p)));
    ray.set_point(p);
    return ray;
}

entity_with_ray pick_entity_with_ray(pick_event const &event, entity_filter *filter, int level, ENTITY_LIST const *) {
    ENTITY *found = nullptr;
    {
        // The inner block destroys the manager and its records before the ray is made; only the
        // entity pointer is carried out.
        pick_manager pm(PICK_FIRST, PICK_ANY_ENTITY, level, filter, &event, nullptr);
        // The level that the filter works at also selects the entity returned. A path shorter than
        // that level gives its deepest entity.
        if (pm.do_pick() > 0)
            found = pm.get_first()->get_entity(level);
    }
    return entity_with_ray(found, get_pick_ray(event, 0));
}

namespace {

// The caller's filter and then the edge test, as an and-filter of the two would test them,
// without taking a reference to the caller's filter.
class edge_and_filter : public entity_filter {
    entity_filter *filter_;

public:
    explicit edge_and_filter(entity_filter *filter) : filter_(filter) {}
    ~edge_and_filter() override = default;
    int test(ENTITY const *e) const override {
        // The caller's filter runs before the edge test and on non-edges too, so a filter that
        // keeps state sees each entity tested.
        int const a = filter_ != nullptr ? filter_->test(e) : 1;
        return is_EDGE(e) && a;
    }
};

}  // namespace

entity_with_ray pick_edge_with_ray(pick_event const &event, entity_filter *filter, ENTITY_LIST const *) {
    edge_and_filter edges(filter);
    ENTITY *found = nullptr;
    {
        // A record holds at most eight levels, indices 0 to 7, so level 8 lies past the end of any
        // path and get_entity(8) gives the innermost entity. A path three deep answers with entry
        // 2. The edge filter therefore judges that innermost entity when a record is saved.
        pick_manager pm(PICK_FIRST, PICK_EDGES, 8, &edges, &event, nullptr);
        if (pm.do_pick() > 0)
            found = pm.get_first()->get_entity(8);
    }
    return entity_with_ray(found, get_pick_ray(event, 0));
}

VERTEX *pick_vertex(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *list) {
    if (list == nullptr)
        return nullptr;
    double best = 1e30;
    VERTEX *result = nullptr;
    // Indexing past the end gives null and ends the loop. A removed entry keeps its slot as a
    // marker that is not an entity, so it must be skipped before any use.
    for (int i = 0; ENTITY *e = (*list)[i]; ++i) {
        if (e == LIST_ENTRY_DELETED)
            continue;
        ENTITY_LIST vertices;
        get_vertices(e, vertices);
        transf const placement = get_owner_transf(e);
        // One inverse transform of the ray replaces a transform of each point, which pays off only
        // with several vertices; up to three, the points are moved to model space instead.
        int const local = vertices.iteration_count() > 3;
        pick_ray const local_ray = local ? ray * placement.inverse() : ray;
        // Local distances are in the entity's units: scaled back, so that entities under
        // different placements compare in model units.
        double const scale = local ? placement.scaling() : 1.0;
        vertices.init();
        while (ENTITY *v = vertices.next()) {
            if (!accepts(filter, v))
                continue;
            APOINT *point = static_cast<VERTEX *>(v)->geometry();
            // A vertex without a point keeps this distance, which is never below the starting
            // best, so it cannot be chosen.
            double d = 1e30;
            // Under a placement that doubles sizes, a local distance of 3 counts as 6, the same
            // measure as the model-space branch gives.
            if (point != nullptr)
                d = local ? local_ray.distance_to(point->coords()) * scale
                          : ray.distance_to(point->coords() * placement);
            if (d < best) {
                best = d;
                result = static_cast<VERTEX *>(v);
            }
        }
    }
    return result;
}

position pick_closest_point_on_entity(pick_ray const &ray, entity_filter *filter, ENTITY_LIST const *list) {
    VERTEX *v = pick_vertex(ray, filter, list);
    // Without a usable vertex the answer is the ray's own point, not an error.
    if (v == nullptr || v->geometry() == nullptr)
        return ray.point();
    // The stored coordinates are in the owner's space; its transform brings them into model space.
    return v->geometry()->coords() * get_owner_transf(v);
}

void pick_edges(pick_ray const &ray, ENTITY_LIST const &candidates, entity_filter *filter, ENTITY_LIST &result) {
    ray_pick(ray, candidates, result, [&](ENTITY *e) -> ENTITY * {
        if (is_EDGE(e))
            return accepts(filter, e) ? e : nullptr;
        // A ray through an edge's end may report the vertex, so a vertex hit is answered with its
        // first edge.
        if (is_VERTEX(e)) {
            obri_printf("Vertex found \n");
            // A vertex may have no edge.
            return static_cast<VERTEX *>(e)->edge(0);
        }
        return nullptr;
    });
}

void pick_vertices(pick_ray const &ray, ENTITY_LIST const &candidates, entity_filter *filter, ENTITY_LIST &result) {
    ray_pick(ray, candidates, result,
             [&](ENTITY *e) -> ENTITY * { return is_VERTEX(e) && accepts(filter, e) ? e : nullptr; });
}

void pick_solid_faces(pick_ray const &ray, ENTITY_LIST const &candidates, entity_filter *filter,
                      ENTITY_LIST &result) {
    ray_pick(ray, candidates, result,
             [&](ENTITY *e) -> ENTITY * { return is_FACE(e) && accepts(filter, e) ? e : nullptr; });
}

void pick_in_region(pick_event const &corner1, pick_event const &corner2, entity_filter *filter,
                    ENTITY_LIST &result) {
    // The corners are pixels of one window, so a rectangle across two views has no meaning. Two
    // events that both lack a view pass this test, but do_pick then returns at once.
    if (corner1.view() != corner2.view())
        return;
    pick_manager pm(PICK_REGION, 0, filter, &corner1, &corner2);
    pm.do_pick();
    // Level 0 is the outermost entity of each saved path.
    for (pick_record *r = pm.get_first(); r != nullptr; r = r->next())
        if (ENTITY *e = r->get_entity(0))
            result.add(e);
}

namespace {

// An edge waiting to be joined, with its end positions read once up front. The used mark stops the
// walk from taking an edge twice, which also bounds its length.
struct chain_candidate {
    EDGE *edge;
    position start, end;
    int used;
};

}  // namespace

// Grows a chain from the first edge's end, each step taking the first unused candidate that
// touches the growing end p. If that stalls short of the last edge, a second walk starts from the
// first edge's start and collects into its own list. Throughout, q is the opposite end of the
// chain. A null last edge means the same as passing the first edge twice.
int pick_chain(EDGE const *first, EDGE const *last, ENTITY_LIST const *candidates, ENTITY_LIST &result) {
    if (first == nullptr)
        return result.iteration_count();
    if (last == nullptr)
        last = first;
    EDGE *first_edge = const_cast<EDGE *>(first);
    EDGE *last_edge = const_cast<EDGE *>(last);
    std::vector<chain_candidate> pool;
    int curve_edges = 0;
    if (candidates != nullptr) {
        for (int i = 0; ENTITY *e = (*candidates)[i]; ++i) {
            if (e == LIST_ENTRY_DELETED || !is_curve_edge(e))
                continue;
            // The first edge counts here if listed but stays out of the pool, since it already
            // begins the chain.
            ++curve_edges;
            if (e != first_edge) {
                EDGE *edge = static_cast<EDGE *>(e);
                pool.push_back({edge, edge->start_pos(), edge->end_pos(), 0});
            }
        }
    }
    if (curve_edges < 2) {
        result.add(first_edge);
        return result.iteration_count();
    }
    int const two_given = first_edge != last_edge;
    std::vector<EDGE *> forward{first_edge}, backward;
    std::vector<EDGE *> *building = &forward;
    position p = first_edge->end_pos(), q = first_edge->start_pos();
    EDGE *last_added = first_edge;
    int backward_walk = 0, reached = 0;
    for (;;) {
        // With two edges given, a first edge that closes on itself has no free end to walk from.
        if (two_given && is_equal(p, q))
            break;
        // Tested before the pool, so the last edge wins over other edges meeting at p. When one
        // edge is given, the last edge is the first, and this detects the loop closing: in a ring
        // A, B, C the walk from A through B and C returns to A's start. The last_added check keeps
        // it from firing at the outset, when p is still A's own end.
        if (last_added != last_edge && (is_equal(last_edge->start_pos(), p) || is_equal(last_edge->end_pos(), p))) {
            building->push_back(last_edge);
            reached = 1;
            break;
        }
        chain_candidate *next = nullptr;
        position next_p = p;
        for (chain_candidate &c : pool) {
            if (c.used)
                continue;
            // With two edges given, a candidate whose far end is q is passed over: it would close
            // the ring without having met the last edge.
            if (is_equal(c.start, p) && (!two_given || !is_equal(c.end, q))) {
                next = &c;
                next_p = c.end;
                break;
            }
            // An edge may run against the walk; its start is then the next growing end.
            if (is_equal(c.end, p) && (!two_given || !is_equal(c.start, q))) {
                next = &c;
                next_p = c.start;
                break;
            }
        }
        if (next != nullptr) {
            next->used = 1;
            building->push_back(next->edge);
            last_added = next->edge;
            p = next_p;
            continue;
        }
        if (backward_walk)
            break;
        backward_walk = 1;
        building = &backward;
        // The ends swap roles: q becomes the point where the forward walk stalled. The used marks
        // stay, so edges of the forward walk are not taken again.
        position const free_end = p;
        p = first_edge->start_pos();
        q = free_end;
    }
    if (reached && !backward_walk) {
        for (EDGE *e : forward)
            result.add(e);
    } else if (reached) {
        // The forward edges led away from the last edge and are left out. For A from 0 to 1, B
        // from 1 to 2 and C from 2 to 3, with B first and A last, forward takes C and stalls at 3,
        // backward meets A at 1, and the result is B, A.
        result.add(first_edge);
        for (EDGE *e : backward)
            result.add(e);
    } else {
        // Not reached: the whole chain through the first edge, from the backward end.
        for (auto it = backward.rbegin(); it != backward.rend(); ++it)
            result.add(*it);
        // The forward list begins with the first edge itself, so that edge lands between the two
        // halves.
        for (EDGE *e : forward)
            result.add(e);
    }
    return result.iteration_count();
}
