#pragma once
// MESHSURF: the surface entity of mesh faces, holding a mesh surface. Beside the duties of
// every surface entity it edits the mesh's chains and tree and bounds the part of the mesh
// that a face's loops enclose.

#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/meshhusk/surface/meshsurf.h"

class ELEM2D;
class P2NODE;
class par2_tree;

ENTITY_DECLARATIONS(MESHSURF, 2)

// "meshsurf": registered with the entity; nothing reads its level.
extern module_debug meshsurf_module_header;

class MESHSURF : public SURFACE {
    meshsurf def_;

    ENTITY_FUNCTIONS(MESHSURF)
    SURFACE_ENTITY_FUNCTIONS(MESHSURF, meshsurf)

    // Aims the curve attributes served by the mesh's back-pointers at this entity.
    void set_back_pointers();

protected:
    // The copy's definition shares the nodes and elements with a tree of its own.
    void fixup_copy(ENTITY *copy) const;

public:
    // Backs up, takes d and aims the curve attributes here.
    void set_def(meshsurf const &d);

    // Each backs the entity up.
    ELEM2D *first_element();
    P2NODE *first_node();
    par2_tree *boxes();

    // The box of the mesh elements the loops' composite curves run over; the whole surface
    // for a null loop or when they run over none.
    box make_box(LOOP *loop = nullptr) const override;

    // An element goes to the head of the element chain and into the tree; a node to the head
    // of the node chain.
    void add(ENTITY *x);
    // Takes an element or node out of its chain (and an element out of the tree); x itself is
    // neither changed nor lost.
    void unhook(ENTITY *x);
    // Enters the pieces into the tree beside e and shares e's attributes out among them.
    void split_element(ELEM2D *e, ENTITY_LIST const &pieces);
};
