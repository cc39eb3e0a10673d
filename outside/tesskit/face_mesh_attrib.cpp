/*
 * Ties a counted mesh to a face through an attribute. Each pointer taken through shared() carries
 * one use, which the destructor or a replacement gives back. Lookup runs from the face to its
 * attribute and then to the mesh.
 */
#include "outside/tesskit/face_mesh_attrib.h"

#include "kernel/kerndata/top/face.h"
#include "outside/tesskit/indexed_mesh.h"

ENTITY_DEF_LISTS(ATTRIB_TESS_MESH, ATTRIB_SYS, "tess_mesh", "tess_mesh", "ATTRIBUTE")

namespace {

INDEXED_MESH *shared(INDEXED_MESH *m) {
    if (m)
        m->add_ref();
    return m;
}

}  // namespace

ATTRIB_TESS_MESH::ATTRIB_TESS_MESH(ENTITY *owner, INDEXED_MESH *mesh) : ATTRIB_SYS(owner), mesh_(shared(mesh)) {}

ATTRIB_TESS_MESH::ATTRIB_TESS_MESH(ATTRIB_TESS_MESH const &other) : ATTRIB_SYS(other), mesh_(shared(other.mesh_)) {}

ATTRIB_TESS_MESH &ATTRIB_TESS_MESH::operator=(ATTRIB_TESS_MESH const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    INDEXED_MESH *old = mesh_;
    mesh_ = shared(other.mesh_);
    if (old)
        old->remove_ref();
    return *this;
}

ATTRIB_TESS_MESH::~ATTRIB_TESS_MESH() {
    check_destroy();
    if (mesh_)
        mesh_->remove_ref();
}

void ATTRIB_TESS_MESH::set_mesh(INDEXED_MESH *mesh) {
    if (mesh == mesh_)
        return;
    // Runs before mesh_ changes, so that the history copy sees the old pointer and takes its own
    // use; the remove_ref below then leaves that mesh alive for a rollback. Setting the same mesh
    // again returns above and records no change.
    backup();
    INDEXED_MESH *old = mesh_;
    mesh_ = shared(mesh);
    if (old)
        old->remove_ref();
}

// A mesh no longer fits an owner whose shape or place changed.
void ATTRIB_TESS_MESH::split_owner(ENTITY *) { lose(); }
void ATTRIB_TESS_MESH::merge_owner(ENTITY *, int) { lose(); }
void ATTRIB_TESS_MESH::trans_owner(transf const &) { lose(); }

void ATTRIB_TESS_MESH::save_common(ENTITY_LIST &list) const {
    write_id_level("tess_mesh", ATTRIB_TESS_MESH_LEVEL);
    ATTRIB_SYS::save_common(list);
}

void ATTRIB_TESS_MESH::restore_common() {
    ATTRIB_SYS::restore_common();
    // Overwritten with no remove_ref, so mesh_ must not hold a use when this runs.
    mesh_ = nullptr;
}

void ATTRIB_TESS_MESH::fix_common(ENTITY **array) { ATTRIB_SYS::fix_common(array); }

// The copy's owner is another face: it is faceted when asked.
void ATTRIB_TESS_MESH::copy_common(ENTITY_LIST &list, ATTRIB_TESS_MESH const *from) {
    ATTRIB_SYS::copy_common(list, from);
    mesh_ = nullptr;
}

void ATTRIB_TESS_MESH::copy_scan(ENTITY_LIST &list) const { ATTRIB_SYS::copy_scan(list); }

void ATTRIB_TESS_MESH::debug_ent(FILE *fp) const { ATTRIB_SYS::debug_ent(fp); }

ATTRIB_TESS_MESH *find_mesh_attrib(FACE const *face) {
    return static_cast<ATTRIB_TESS_MESH *>(find_attrib(face, ATTRIB_SYS_TYPE, ATTRIB_TESS_MESH_TYPE));
}

// A null face, a face without the attribute and an attribute without a mesh all give null. The
// caller gets no use of its own and must call add_ref to keep the mesh.
INDEXED_MESH *GetMesh(FACE *face) {
    ATTRIB_TESS_MESH *a = face ? find_mesh_attrib(face) : nullptr;
    return a ? a->mesh() : nullptr;
}
