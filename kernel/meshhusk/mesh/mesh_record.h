#pragma once
// The two ways a mesh entity's record names the objects it refers to: by their numbers in the
// owning mesh's scan list (the mesh record, written inside the owner's record), or by their
// indices in the entity list being saved (the entity record of a history or a copy). Both
// write the same fields in the same order, so one reader restores either; the fix-up then
// turns the held numbers into pointers through the matching table, refusing a number outside
// the table or naming an object of the wrong class (BAD_ENTITY_ID).

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/meshhusk/mesh/scan_list.h"

class ATTRIB;

enum mesh_ref_kind { mesh_ref_node, mesh_ref_element, mesh_ref_attrib };

class mesh_ref_writer {
    scan_list *numbering_;
    ENTITY_LIST *list_;

public:
    explicit mesh_ref_writer(scan_list &numbering) : numbering_(&numbering), list_(nullptr) {}
    explicit mesh_ref_writer(ENTITY_LIST &list) : numbering_(nullptr), list_(&list) {}

    bool by_number() const { return numbering_ != nullptr; }
    scan_list *numbering() const { return numbering_; }
    ENTITY_LIST *list() const { return list_; }
    // The number of e in the scan list (-1 for none), or its index in the entity list.
    int number(ENTITY const *e, mesh_ref_kind kind) const;
    // Writes that number as a reference.
    void write(ENTITY const *e, mesh_ref_kind kind) const;
    // A link of an attribute chain: by number, the first attribute from e on (forward, else
    // backward) that the mesh keeps, so that the chain written passes by working attributes.
    void write_chain(ATTRIB const *e, bool forward) const;
};

class mesh_ref_fixer {
    scan_list *numbering_;
    ENTITY **array_;

public:
    explicit mesh_ref_fixer(scan_list &numbering) : numbering_(&numbering), array_(nullptr) {}
    explicit mesh_ref_fixer(ENTITY **array) : numbering_(nullptr), array_(array) {}

    // The object of a held number: null for -1; BAD_ENTITY_ID for a number that names nothing
    // or an object that is_class refuses.
    ENTITY *fixed(void const *held, mesh_ref_kind kind, int (*is_class)(ENTITY const *)) const;
    template <class T>
    T *fixed_as(void const *held, mesh_ref_kind kind, int (*is_class)(ENTITY const *)) const {
        return static_cast<T *>(fixed(held, kind, is_class));
    }
};
