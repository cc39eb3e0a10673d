#pragma once
// Mesh attributes: ATTRIB_MESH, the base of every attribute on a mesh node or element, adds
// the mesh-record operations through which a mesh saves, restores and copies the attributes
// of its nodes and elements with its scan list, and the n-way split and merge hooks.
//   ATTRIB_CURSURF  on a curve element: the surface element it crosses, the surface, and
//                   where it enters and leaves the element (at a node or through a side).
//   ATTRIB_SURFBACK on that surface element: back to the curve attribute and the curve.
//   ATTRIB_NODE     a free node to be inserted into a triangle: position and side.
//   ATTRIB_LINK     from a copied node or element back to its source and source surface.
//
// The curve and back-pointer attributes reach into another mesh: the mesh geometry entities
// hand over their type tests and definitions through set_mesh_entity_hooks; until they do,
// a record naming such an entity is refused as damaged.

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_pattern.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/meshhusk/mesh/mesh_record.h"

class NODE;
class ELEM2D;
class msh_sur;
class com_cur;
class ATTRIB_SURFBACK;

// "mesh_attrib": 30 traces the n-way splits and merges.
extern module_debug mesh_attrib_module_header;

// What the mesh attributes need of the mesh geometry entities (the surface and curve entities
// that hold a mesh surface or composite curve definition).
struct mesh_entity_hooks {
    int (*is_mesh_surface)(ENTITY const *e);
    msh_sur *(*mesh_surface_def)(ENTITY *e);
    int (*is_mesh_curve)(ENTITY const *e);
    com_cur *(*mesh_curve_def)(ENTITY *e);
};
void set_mesh_entity_hooks(mesh_entity_hooks const &hooks);
mesh_entity_hooks const &get_mesh_entity_hooks();

ENTITY_DECLARATIONS(ATTRIB_MESH, 2)
ENTITY_DECLARATIONS(ATTRIB_CURSURF, 3)
ENTITY_DECLARATIONS(ATTRIB_SURFBACK, 3)
ENTITY_DECLARATIONS(ATTRIB_NODE, 3)
ENTITY_DECLARATIONS(ATTRIB_LINK, 3)

class ATTRIB_MESH : public ATTRIB {
    ENTITY_FUNCTIONS(ATTRIB_MESH)

protected:
    ~ATTRIB_MESH() override;
    void write_fields(mesh_ref_writer const &w) const;
    // Own first attribute, next and previous from the attribute numbers.
    void fix_chain(scan_list &numbering);
    // The owner from its number (element, or node) checked by is_class.
    void fix_owner(scan_list &numbering, int (*is_class)(ENTITY const *));
    // The copy's chain and owner hold their numbers in numbering.
    void copy_numbers(ATTRIB_MESH *copy, scan_list &numbering) const;

public:
    explicit ATTRIB_MESH(ENTITY *owner = nullptr);
    ATTRIB_MESH(ATTRIB_MESH const &other) = default;
    ATTRIB_MESH &operator=(ATTRIB_MESH const &other) = default;

    void lose() override;

    // The mesh record. entities: the list being saved (NULL_REF for none); numbering: the
    // owning mesh's scan list; used collects the entities holding the other meshes consulted.
    virtual void save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const;
    virtual void fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used);
    virtual void split_owner_n_wise(ENTITY_LIST const &pieces);
    virtual void merge_owner_n_wise(ENTITY *survivor, ENTITY_LIST const &others);
    virtual ATTRIB_MESH *copy(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const;
    // FALSE for a working attribute that its mesh neither saves nor copies: the numbering
    // passes it by, and the chains a mesh writes or copies skip it.
    virtual int kept_with_mesh() const;
};

class ATTRIB_CURSURF : public ATTRIB_MESH {
    ENTITY *element_ref_;  // ELEM2D, or ATTRIB_SURFBACK (bit 3)
    void *surface_ref_;    // msh_sur, or the surface entity (bit 2)
    NODE *start_node_;     // bit 0
    int start_side_;
    NODE *end_node_;       // bit 1
    int end_side_;
    int coincident_side_;
    int flags_;

    ENTITY_FUNCTIONS(ATTRIB_CURSURF)

    int start_node() const { return flags_ & 1; }
    int end_node() const { return flags_ & 2; }
    int surf_valid() const { return flags_ & 4; }
    int attrib_valid() const { return flags_ & 8; }

protected:
    ~ATTRIB_CURSURF() override;
    void write_fields(mesh_ref_writer const &w, ENTITY_LIST const &entities, ENTITY_LIST &used) const;

public:
    explicit ATTRIB_CURSURF(ENTITY *owner = nullptr);
    ATTRIB_CURSURF(ATTRIB_CURSURF const &other) = default;
    ATTRIB_CURSURF &operator=(ATTRIB_CURSURF const &other) = default;

    ELEM2D *element() const;
    ATTRIB_SURFBACK *surf_attrib() const;
    ENTITY *surf() const;
    msh_sur *sur() const;
    NODE *start() const { return start_node() ? start_node_ : nullptr; }
    NODE *end() const { return end_node() ? end_node_ : nullptr; }
    int start_side() const { return start_node() ? -1 : start_side_; }
    int end_side() const { return end_node() ? -1 : end_side_; }
    int coincident_side() const { return coincident_side_; }
    int flags() const { return flags_; }

    void set_element(ELEM2D *e);
    void set_surf_attrib(ATTRIB_SURFBACK *a);
    void set_sur(msh_sur *s);
    void set_surf(ENTITY *s);
    void set_start(NODE *n);
    void set_start_side(int side);
    void set_end(NODE *n);
    void set_end_side(int side);
    void set_coincident_side(int side);

    void lose() override;
    void split_owner(ENTITY *piece) override;
    void merge_owner(ENTITY *other, int deleting) override;

    void save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
    void fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used) override;
    ATTRIB_MESH *copy(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
};

class ATTRIB_SURFBACK : public ATTRIB_MESH {
    ATTRIB_CURSURF *user_;
    ENTITY *curve_;  // the composite curve entity
    uint16_t flags_;

    ENTITY_FUNCTIONS(ATTRIB_SURFBACK)

protected:
    ~ATTRIB_SURFBACK() override;
    void write_fields(mesh_ref_writer const &w, ENTITY_LIST &used) const;

public:
    explicit ATTRIB_SURFBACK(ENTITY *owner = nullptr);
    ATTRIB_SURFBACK(ATTRIB_SURFBACK const &other) = default;
    ATTRIB_SURFBACK &operator=(ATTRIB_SURFBACK const &other) = default;

    ATTRIB_CURSURF *user() const { return user_; }
    void set_user(ATTRIB_CURSURF *u);
    ENTITY *curve() const { return curve_; }
    void set_curve(ENTITY *c);
    // Set after a recorded change (mark): not recorded again.
    int used_twice() const { return flags_ & 1; }
    void set_used_twice(int on);
    int sense() const { return (flags_ & 2) ? 1 : 0; }
    void set_sense(int on);
    int marked() const { return (flags_ & 4) ? 1 : 0; }
    void mark();
    void unmark();

    void lose() override;
    void save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
    void fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used) override;
    ATTRIB_MESH *copy(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
};

class ATTRIB_NODE : public ATTRIB_MESH {
    position coords_;
    int side_;

    ENTITY_FUNCTIONS(ATTRIB_NODE)

protected:
    ~ATTRIB_NODE() override;
    void write_fields(mesh_ref_writer const &w) const;

public:
    explicit ATTRIB_NODE(ENTITY *owner = nullptr);
    ATTRIB_NODE(ATTRIB_NODE const &other) = default;
    ATTRIB_NODE &operator=(ATTRIB_NODE const &other) = default;

    // Neither setter is recorded for roll-back: the node lives within one operation.
    position coords() const { return coords_; }
    void set_coords(position const &p) { coords_ = p; }
    int side() const { return side_; }
    void set_side(int side) { side_ = side; }

    void lose() override;
    void save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
    void fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used) override;
    ATTRIB_MESH *copy(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
};

class ATTRIB_LINK : public ATTRIB_MESH {
    ENTITY_FUNCTIONS(ATTRIB_LINK)

protected:
    ~ATTRIB_LINK() override;
    void write_fields(mesh_ref_writer const &w) const;

public:
    ENTITY *source;               // the node or element copied
    ENTITY *temp_owner_;          // the copy, which becomes the owner
    msh_sur const *source_surface;

    explicit ATTRIB_LINK(ENTITY *owner = nullptr, ENTITY *copy = nullptr, ENTITY *source = nullptr,
                         msh_sur const *source_surface = nullptr);
    ATTRIB_LINK(ATTRIB_LINK const &other) = default;
    ATTRIB_LINK &operator=(ATTRIB_LINK const &other) = default;

    ENTITY *temp_owner() const { return temp_owner_; }

    void lose() override;
    void save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
    void fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used) override;
};

// a itself, or the first attribute of its chain after it (before it when not forward) that a
// mesh keeps; an attribute that is no mesh attribute ends the search and is answered.
ATTRIB *mesh_kept_attrib(ATTRIB const *a, bool forward);

// Offers every attribute of entity the split into the pieces (nothing for an empty list).
void split_attrib_n_wise(ENTITY *entity, ENTITY_LIST const &pieces);
// Offers the attributes of entity, then those of each listed entity, the merge.
void merge_attrib_n_wise(ENTITY *entity, ENTITY_LIST const &others);
