#pragma once
// The refinement of a triangle element into smaller triangles: triangulating the element with
// the nodes and curve pieces it carries, improving the triangulation, and splitting the
// element into mesh elements. The steps are reached through a registered table so that the
// triangulation can be supplied apart from the element; until it is, every element has
// nothing to refine (tri3_triangulate answers null).

#include "kernel/kernutil/list/entity_list.h"

class TRI3_ELEM;
// The triangulation of one triangle element; made and deleted by the triangulation.
class tri_list;

// Null when nothing needs to be triangulated; else the caller passes the list to
// delaunay_optimize and then to split_up_element, which deletes it.
tri_list *tri3_triangulate(TRI3_ELEM *e);
void delaunay_optimize(tri_list *t);
// Adds the new elements to new_elements; other is not touched; t is deleted.
void split_up_element(TRI3_ELEM *e, tri_list *t, ENTITY_LIST &new_elements, ENTITY_LIST &other);
// Deletes a triangulation that an error kept from reaching split_up_element.
void discard_triangulation(tri_list *t);

struct triangulation_hooks {
    tri_list *(*triangulate)(TRI3_ELEM *e);
    void (*optimize)(tri_list *t);
    void (*split_up)(TRI3_ELEM *e, tri_list *t, ENTITY_LIST &new_elements, ENTITY_LIST &other);
    void (*discard)(tri_list *t);
};

// Installs the steps (a null member keeps "nothing to refine" for that step) and answers the
// ones installed before.
triangulation_hooks set_triangulation_hooks(triangulation_hooks const &hooks);
triangulation_hooks const &get_triangulation_hooks();
