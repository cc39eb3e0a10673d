#include "intersct/kerndata/raytest/hit.h"

#include <math.h>

#include <algorithm>
#include <memory>

#include "intersct/kerndata/raytest/ray.h"
#include "intersct/kerndata/raytest/raytest_debug.h"
#include "intersct/kerndata/raytest/raytest_edge.h"
#include "intersct/zk_husk/utils/zk_transform.h"
#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

constinit int live_hits = 0;

char const *kind_name(int k) {
    switch (k) {
    case hit_thru:
        return "thru";
    case hit_along:
        return "along";
    default:
        return "unknown";
    }
}

char const *relation_name(int k) {
    static char const *const names[] = {"surf_unknown", "in", "out", "in_tan", "out_tan", "coin", "dummy_coin"};
    return k >= 0 && k < 7 ? names[k] : "?";
}

}  // namespace

hit::hit(ENTITY *entity, hit_type kind, double param, curve_surf_rel rel, hit *nxt)
    : next(nxt), entity_hit(entity), hit_kind(kind), curve_rel(rel), ray_param(param) {
    ++live_hits;
}

hit::hit(hit const &other)
    : next(other.next),
      entity_hit(other.entity_hit),
      hit_kind(other.hit_kind),
      curve_rel(other.curve_rel),
      ray_param(other.ray_param) {
    ++live_hits;
}

hit::~hit() { --live_hits; }

int hits_in_use() { return live_hits; }

void hit::debug(hit const *h, FILE *fp) {
    if (h == nullptr) {
        obri_fprintf(fp, "NULL");
        return;
    }
    obri_fprintf(fp, "raytest hit : entity hit %s hit_%s ray param %f curve_%s\n", entity_type_name(h->entity_hit),
                 kind_name(h->hit_kind), (double)h->ray_param, relation_name(h->curve_rel));
}

int enquire_hit_list(hit *list, double &last) {
    int n = 0;
    for (hit *h = list; h; h = h->next) {
        ++n;
        if (h->next == nullptr && !is_null_ref(last))
            last = h->ray_param;
    }
    return n;
}

void delete_hit_list(hit *list) {
    while (list) {
        hit *next = list->next;
        delete list;
        list = next;
    }
}

void debug_hit_list(hit *list) {
    if (list == nullptr) {
        obri_fprintf(debug_file_ptr, "\tnone\n");
        return;
    }
    for (hit *h = list; h; h = h->next)
        h->debug(debug_file_ptr);
}

namespace {

bool near_vertex(VERTEX *v, position const &Q, double tol) {
    return v && v->geometry() && (Q - v->geometry()->coords()).len() <= tol;
}

// Samples strictly between two hits of one curved edge: enough that a ray leaving the edge's
// reach between two true meetings is seen leaving it.
int const meeting_samples = 16;

// Whether the later of two hits on one edge or vertex belongs to the same meeting as the earlier:
// a thick ray reports an edge once from each face it crosses within its radius of the edge. A
// straight ray's distance to a point or to a straight edge falls and then rises, so two hits of
// either are one meeting; for a curved edge they are when the ray keeps within its radius of the
// edge between them. in_model: ray and parameters in model space, the entity's body perhaps
// placed by a transform.
bool one_meeting(hit const &first, hit const &later, ray const &r, bool in_model) {
    int const kind = first.entity_hit->identity(1);
    if (kind == VERTEX_TYPE)
        return true;
    if (kind != EDGE_TYPE)
        return false;
    EDGE *e = static_cast<EDGE *>(first.entity_hit);
    if (e->geometry() == nullptr)
        return false;
    std::unique_ptr<curve> c(e->geometry()->trans_curve(NULL_REF, e->sense()));
    if (c->type() == 1)
        return true;
    ray local(r);
    double t0 = first.ray_param, t1 = later.ray_param;
    if (in_model) {
        transf const &t = zk_get_transform(e);
        if (!is_null_ref(t)) {
            local *= t.inverse();
            t0 /= t.scaling();
            t1 /= t.scaling();
        }
    }
    double const tol = std::max(local.radius, resabs);
    for (int k = 1; k < meeting_samples; ++k) {
        position const Q = local.root_point + (t0 + (t1 - t0) * k / meeting_samples) * local.direction;
        if (near_vertex(e->start(), Q, tol) || near_vertex(e->end(), Q, tol))
            continue;
        if (!c->test_point_tol(Q, tol) || !param_within_edge(e, c->param(Q), c.get()))
            return false;
    }
    return true;
}

// A hit of the other list that repeats the cursor's: the same entity within resabs, or the same
// edge or vertex in the same meeting of the ray.
bool duplicate_of(hit const &cursor, hit const &other, ray const &r, bool in_model) {
    if (other.entity_hit != cursor.entity_hit)
        return false;
    if (fabs(other.ray_param - cursor.ray_param) < resabs)
        return true;
    return other.entity_hit != nullptr && one_meeting(cursor, other, r, in_model);
}

// The two lists a merge walks, every hit on one or the other at each test of duplicates: freed
// when the geometry of that test raises (an interrupt in a curve's evaluation), kept once done.
struct merging {
    hit *&base, *&other;
    bool done = false;
    ~merging() {
        if (done)
            return;
        delete_hit_list(base);
        delete_hit_list(other);
    }
};

hit *merge_lists(hit *a, hit *b, ray &r, bool in_model) {
    bool const trace = raytest_module_header.level >= DEBUG_ALL && debug_file_ptr;
    if (trace) {
        obri_fprintf(debug_file_ptr, "Merge_hits entry: lists are\n");
        debug_hit_list(a);
        debug_hit_list(b);
    }
    hit *base = a, *other = b;
    if (a == nullptr) {
        base = b;
        other = nullptr;
    } else if (b != nullptr && b->ray_param < a->ray_param) {
        base = b;
        other = a;
    }
    merging held{base, other};
    int count = 1;
    for (hit *cursor = base; cursor; cursor = cursor->next, ++count) {
        if (r.hits_wanted != 0 && count >= r.hits_wanted) {
            delete_hit_list(cursor->next);
            cursor->next = nullptr;
            delete_hit_list(other);
            other = nullptr;
        }
        if (other && duplicate_of(*cursor, *other, r, in_model)) {
            hit *duplicate = other;
            other = other->next;
            delete duplicate;
        }
        if (cursor->next == nullptr) {
            cursor->next = other;
            other = nullptr;
        } else if (other && other->ray_param < cursor->next->ray_param) {
            // The other list goes in here; what it displaced is merged in from now on.
            hit *displaced = cursor->next;
            cursor->next = other;
            other = displaced;
        }
        if (cursor->next == nullptr) {
            r.max_param = cursor->ray_param;
            r.hits_found = count;
        }
    }
    if (trace) {
        obri_fprintf(debug_file_ptr, "Merge_hits exit: list is\n");
        debug_hit_list(base);
        obri_fprintf(debug_file_ptr, "ray is\n");
        r.debug(debug_file_ptr);
    }
    held.done = true;
    return base;
}

}  // namespace

hit *merge_hits(hit *a, hit *b, ray &r) { return merge_lists(a, b, r, false); }

hit *merge_model_hits(hit *a, hit *b, ray &r) { return merge_lists(a, b, r, true); }
