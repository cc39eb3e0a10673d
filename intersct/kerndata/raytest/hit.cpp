#include "intersct/kerndata/raytest/hit.h"

#include <math.h>

#include "intersct/kerndata/raytest/ray.h"
#include "intersct/kerndata/raytest/raytest_debug.h"
#include "kernel/kerndata/data/entity_fwd.h"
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

hit *merge_hits(hit *a, hit *b, ray &r) {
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
    int count = 1;
    for (hit *cursor = base; cursor; cursor = cursor->next, ++count) {
        if (r.hits_wanted != 0 && count >= r.hits_wanted) {
            delete_hit_list(cursor->next);
            cursor->next = nullptr;
            delete_hit_list(other);
            other = nullptr;
        }
        if (other && fabs(other->ray_param - cursor->ray_param) < resabs && other->entity_hit == cursor->entity_hit) {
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
    return base;
}
