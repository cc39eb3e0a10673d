#pragma once
// ATTRIB_TESS_MESH: the faceter's system attribute through which a face keeps its mesh. It
// holds one use of the mesh; a backup copy holds one of its own, so that rolling history back
// brings the old mesh back. The mesh is transient: the record saves no data and restores as
// "no mesh", a copied owner's attribute has no mesh, and an owner that is split, merged or
// transformed loses the attribute.

#include "kernel/kerndata/attrib/attrib_sys.h"

class FACE;
class INDEXED_MESH;

ENTITY_DECLARATIONS(ATTRIB_TESS_MESH, 3)

class ATTRIB_TESS_MESH : public ATTRIB_SYS {
    INDEXED_MESH *mesh_;

    ENTITY_FUNCTIONS(ATTRIB_TESS_MESH)

public:
    // Takes a use of the mesh (none for null).
    explicit ATTRIB_TESS_MESH(ENTITY *owner = nullptr, INDEXED_MESH *mesh = nullptr);
    ATTRIB_TESS_MESH(ATTRIB_TESS_MESH const &other);
    ATTRIB_TESS_MESH &operator=(ATTRIB_TESS_MESH const &other);

    INDEXED_MESH *mesh() const { return mesh_; }
    // Backs up, takes a use of the new mesh and gives back the old one's.
    void set_mesh(INDEXED_MESH *mesh);

    void split_owner(ENTITY *new_part) override;
    void merge_owner(ENTITY *other, int deleting_owner) override;
    void trans_owner(transf const &t) override;

protected:
    ~ATTRIB_TESS_MESH() override;
};

// The face's mesh attribute, null when it has none.
ATTRIB_TESS_MESH *find_mesh_attrib(FACE const *face);
// The face's mesh, or null.
INDEXED_MESH *GetMesh(FACE *face);
