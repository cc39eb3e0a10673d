#pragma once
// COMPCURV: the curve entity of the edges of mesh faces, holding a composite mesh curve. Beside
// the duties of every curve entity it ties the curve to the mesh surfaces it lies on: the
// surface element beside it at a parameter, the back-pointers of its curve attributes, the
// refinement of the meshes it crosses, and the merging of two coincident curves.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/entity/neighborhood.h"

class EDGE;
class ELEM1D;
class MESHSURF;
class par1_tree;

ENTITY_DECLARATIONS(COMPCURV, 2)

class COMPCURV : public CURVE {
    compcurv def_;

    ENTITY_FUNCTIONS(COMPCURV)
    CURVE_ENTITY_FUNCTIONS(COMPCURV, compcurv)

    // Aims every back-pointer of the curve's attributes at this entity.
    void set_back_pointers();

protected:
    // The copy's definition runs over the same chain with a tree of its own.
    void fixup_copy(ENTITY *copy) const;

public:
    // Backs up, takes c and aims the back-pointers here.
    void set_def(compcurv const &c);

    // Both back the entity up.
    ELEM1D *first_element();
    par1_tree *boxes();

    box make_box(APOINT *start, APOINT *end, transf const *t = nullptr) const override;

    // The surface element of m beside the curve at s on the side given; b reverses the curve's
    // tangent and c the element's side direction when two elements share the curve; t maps
    // curve coordinates to the surface's (NULL_REF: none). A null element when none is found.
    neighborhood get_neighborhood(double s, MESHSURF *m, int b, int c, evaluate_curve_side side,
                                  transf const &t = NULL_REF);
    // Ties the curve attributes to the mesh surfaces of the faces around the edge.
    void add_surf_attributes(EDGE const *edge);
    // Refines the elements of those surfaces that the curve crosses.
    void imprint_on_bodies(EDGE const *edge);
    // Takes over the attributes of a coincident curve (same or opposite direction).
    void merge(COMPCURV *other);
};
