#include "intersct/meshsupport/planar_curve_elem.h"

#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/meshsupport/cselements.h"
#include "intersct/meshsupport/elem_geometry.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"

void mark_elem_record(curve_surf_int *rec, ELEM2D const *e) {
    cselements *data = new cselements(e);
    delete rec->user_data;
    rec->user_data = data;
    rec->uv = e->mesh_parameters(e->param(rec->point));
}

namespace {

bool at_node(position const &p, NODE const *n) {
    vector const d = p - n->coords();
    return d % d < resabs * resabs;
}

int32_t folded(int32_t rel) { return rel == cur_surf_in_tangent || rel == cur_surf_coincident ? cur_surf_inside : rel; }

// Unlinks r from the list and deletes it.
void remove_record(curve_surf_int *&head, curve_surf_int *r) {
    for (curve_surf_int **at = &head; *at != nullptr; at = &(*at)->next) {
        if (*at == r) {
            *at = r->next;
            delete r;
            return;
        }
    }
}

}  // namespace

curve_surf_int *int_planar_curve_elem(curve const &cu, ELEM2D const *e, curve_bounds &bounds, box const &region) {
    curve_surf_list_owner sides[3];
    // The records found at a corner on the earlier side: node 0 and node 1 by side 0, node 2
    // by side 1.
    curve_surf_int *at_corner[3] = {nullptr, nullptr, nullptr};
    NODE *nodes[3] = {e->index_node(0), e->index_node(1), e->index_node(2)};

    for (int j = 0; j < 3; ++j) {
        sides[j].list = int_cur_sur(cu, elem_side_plane(e, j), bounds, region);
        NODE *e0 = nodes[j], *e1 = nodes[(j + 1) % 3];
        curve_surf_int **link = &sides[j].list;
        while (curve_surf_int *c = *link) {
            mark_elem_record(c, e);
            c->low_rel = folded(c->low_rel);
            c->high_rel = folded(c->high_rel);
            bool keep;
            // Resolving at a corner against the earlier side's record there: kept when the
            // curve runs inside the corner on one side of the point; the earlier record goes,
            // so that the corner is reported once. With none there the curve touched that
            // side's line from outside: it is outside the corner.
            auto resolve = [&](int corner) {
                curve_surf_int *h = at_corner[corner];
                at_corner[corner] = nullptr;
                if (h == nullptr)
                    return false;
                bool const in = (h->low_rel == cur_surf_inside && c->low_rel == cur_surf_inside) ||
                                (h->high_rel == cur_surf_inside && c->high_rel == cur_surf_inside);
                remove_record(sides[corner == 2 ? 1 : 0].list, h);
                return in;
            };
            auto on_side = [&] { return (c->point - e0->coords()) % (c->point - e1->coords()) <= 0.0; };
            if (c->low_rel == cur_surf_out_tangent && c->high_rel == cur_surf_out_tangent) {
                keep = false;
            } else if (j == 0) {
                if (at_node(c->point, nodes[0])) {
                    keep = true;
                    at_corner[0] = c;
                } else if (at_node(c->point, nodes[1])) {
                    keep = true;
                    at_corner[1] = c;
                } else {
                    keep = on_side();
                }
            } else if (j == 1) {
                if (at_node(c->point, nodes[1])) {
                    keep = resolve(1);
                } else if (at_node(c->point, nodes[2])) {
                    keep = true;
                    at_corner[2] = c;
                } else {
                    keep = on_side();
                }
            } else {
                if (at_node(c->point, nodes[0]))
                    keep = resolve(0);
                else if (at_node(c->point, nodes[2]))
                    keep = resolve(2);
                else
                    keep = on_side();
            }
            if (keep) {
                link = &c->next;
            } else {
                *link = c->next;
                delete c;
            }
        }
    }

    // Side 2's list is in curve order; the others go in after every record whose parameter
    // theirs is not less than.
    curve_surf_int *result = sides[2].release();
    curve_surf_list_owner merged(result);
    for (int j : {1, 0}) {
        while (curve_surf_int *c = sides[j].list) {
            sides[j].list = c->next;
            c->next = nullptr;
            if (merged.list == nullptr || c->param < merged.list->param) {
                c->next = merged.list;
                merged.list = c;
                continue;
            }
            curve_surf_int *at = merged.list;
            while (at->next != nullptr && !(c->param < at->next->param))
                at = at->next;
            c->next = at->next;
            at->next = c;
        }
    }
    for (curve_surf_int *c = merged.list; c != nullptr; c = c->next) {
        c->low_rel = c->low_rel == cur_surf_inside ? cur_surf_coincident : cur_surf_unknown;
        c->high_rel = c->high_rel == cur_surf_inside ? cur_surf_coincident : cur_surf_unknown;
    }
    return merged.release();
}
