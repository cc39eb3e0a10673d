#pragma once
// ATTRIB_INT: one piece of an intersection found inside a mesh element, hung on that element.
// It holds the piece as a surface-surface record and says where the piece meets the element's
// boundary (a node or a side at each end, a side it runs along). The pieces of one
// intersection are linked into a ring; in an element-element intersection the attributes of
// one piece on the two elements are each other's partner and share its record.
//
// A working attribute: saved and restored bare (none of its own fields), neither saved nor
// copied with its mesh.
//
// The record is held by use count, one use for every attribute object that names it (a
// partner, a roll-back copy): whichever goes last frees it, whatever the order, and no partner
// link is consulted to decide.
//
// next() and previous() are the ring's; the owner's attribute chain is ATTRIB's.

#include "kernel/meshhusk/mesh/mesh_attrib.h"

class NODE;
class surf_surf_int;

ENTITY_DECLARATIONS(ATTRIB_INT, 3)

class ATTRIB_INT : public ATTRIB_MESH {
    struct shared_record;

    ATTRIB_INT *next_;
    ATTRIB_INT *previous_;
    int sense_;
    shared_record *ss_int_;
    ATTRIB_INT *partner_;
    int coincident_side_;
    int first_side_;
    NODE *start_node_;
    NODE *end_node_;
    int start_side_;
    int end_side_;

    ENTITY_FUNCTIONS(ATTRIB_INT)

    void hold(shared_record *r);
    void release();
    // The part of negate that touches only the attribute's own fields (sense, end nodes and
    // their sides): what the partner does too.
    void negate_fields();

protected:
    ~ATTRIB_INT() override;

public:
    // Takes the record (null: none).
    explicit ATTRIB_INT(ENTITY *owner = nullptr, surf_surf_int *record = nullptr);
    // Every field, pointers included: the copy shares the record.
    ATTRIB_INT(ATTRIB_INT const &other);
    ATTRIB_INT &operator=(ATTRIB_INT const &other);

    ATTRIB_INT *next() const { return next_; }
    ATTRIB_INT *previous() const { return previous_; }
    int sense() const { return sense_; }
    surf_surf_int *ss_int() const;
    ATTRIB_INT *partner() const { return partner_; }
    int coincident_side() const { return coincident_side_; }
    int first_side() const { return first_side_; }
    NODE *start_node() const { return start_node_; }
    NODE *end_node() const { return end_node_; }
    int start_side() const { return start_side_; }
    int end_side() const { return end_side_; }

    void set_next(ATTRIB_INT *a);
    void set_previous(ATTRIB_INT *a);
    void set_sense(int s);
    // Takes a new record (null: none), dropping this attribute's use of the old one.
    void set_ss_int(surf_surf_int *record);
    // Holds a use of other's record (none when other has none or is null).
    void share_ss_int(ATTRIB_INT const *other);
    // Only this attribute's link: the caller links both ways.
    void set_partner(ATTRIB_INT *a);
    void set_coincident_side(int side);
    void set_first_side(int f);
    void set_start_node(NODE *n);
    void set_end_node(NODE *n);
    void set_start_side(int side);
    void set_end_side(int side);

    // Reverses the attribute and its record; a partner sharing the record follows, the record
    // reversed once.
    void negate();

    // A partner that names this attribute lets it go, so that no link outlives it.
    void lose() override;

    // The mesh's scan list passes the attribute by.
    int kept_with_mesh() const override { return 0; }
    void save(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
    void fix_pointers(ENTITY **entities, scan_list &numbering, ENTITY_LIST &used) override;
    ATTRIB_MESH *copy(ENTITY_LIST const &entities, scan_list &numbering, ENTITY_LIST &used) const override;
};

// Links the unit's registrations into the library.
void attrib_int_anchor();
