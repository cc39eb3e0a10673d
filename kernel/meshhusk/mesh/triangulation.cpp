#include "kernel/meshhusk/mesh/triangulation.h"

namespace {

tri_list *nothing_to_triangulate(TRI3_ELEM *) { return nullptr; }
void nothing_to_optimize(tri_list *) {}
void nothing_to_split(TRI3_ELEM *, tri_list *, ENTITY_LIST &, ENTITY_LIST &) {}
void nothing_to_discard(tri_list *) {}

// Constant-initialised: ready before any registration runs.
constinit triangulation_hooks installed = {nothing_to_triangulate, nothing_to_optimize, nothing_to_split,
                                           nothing_to_discard};

}  // namespace

triangulation_hooks set_triangulation_hooks(triangulation_hooks const &hooks) {
    triangulation_hooks const previous = installed;
    installed.triangulate = hooks.triangulate ? hooks.triangulate : nothing_to_triangulate;
    installed.optimize = hooks.optimize ? hooks.optimize : nothing_to_optimize;
    installed.split_up = hooks.split_up ? hooks.split_up : nothing_to_split;
    installed.discard = hooks.discard ? hooks.discard : nothing_to_discard;
    return previous;
}

triangulation_hooks const &get_triangulation_hooks() { return installed; }

tri_list *tri3_triangulate(TRI3_ELEM *e) { return installed.triangulate(e); }

void delaunay_optimize(tri_list *t) { installed.optimize(t); }

void split_up_element(TRI3_ELEM *e, tri_list *t, ENTITY_LIST &new_elements, ENTITY_LIST &other) {
    installed.split_up(e, t, new_elements, other);
}

void discard_triangulation(tri_list *t) {
    if (t != nullptr)
        installed.discard(t);
}
