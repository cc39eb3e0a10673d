/*
 * Turns the pointers in mesh records into numbers on writing and the numbers back into pointers on
 * fix-up. Both classes branch on whether they hold a scan list and otherwise work through the
 * entity list or its array. With a scan list, the kind of reference picks the table, so a field
 * must be written and fixed with the same kind.
 */
#include "kernel/meshhusk/mesh/mesh_record.h"

#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"

int mesh_ref_writer::number(ENTITY const *e, mesh_ref_kind kind) const {
    if (e == nullptr)
        return -1;
    if (numbering_ == nullptr)
        return list_->add(const_cast<ENTITY *>(e));
    // The class test makes each cast valid. An object of another class gets -1, which the fixer
    // turns into null.
    switch (kind) {
    case mesh_ref_node:
        return is_NODE(e) ? numbering_->lookup_node(static_cast<NODE const *>(e)) : -1;
    case mesh_ref_element:
        return is_ELEM(e) ? numbering_->lookup_element(static_cast<ELEM const *>(e)) : -1;
    case mesh_ref_attrib:
        return is_ATTRIB_MESH(e) ? numbering_->lookup_attrib(static_cast<ATTRIB_MESH const *>(e)) : -1;
    }
    return -1;
}

void mesh_ref_writer::write_chain(ATTRIB const *e, bool forward) const {
    write(numbering_ == nullptr ? e : mesh_kept_attrib(e, forward), mesh_ref_attrib);
}

void mesh_ref_writer::write(ENTITY const *e, mesh_ref_kind kind) const {
    if (numbering_ == nullptr)
        write_ptr(const_cast<ENTITY *>(e), *list_);
    else
        write_pointer(index_pointer(number(e, kind)));
}

ENTITY *mesh_ref_fixer::fixed(void const *held, mesh_ref_kind kind, int (*is_class)(ENTITY const *)) const {
    if (numbering_ == nullptr)
        return fixed_reference(array_, static_cast<ENTITY *>(const_cast<void *>(held)), is_class);
    int const n = pointer_index(held);
    if (n == -1)
        return nullptr;
    ENTITY *e = nullptr;
    switch (kind) {
    case mesh_ref_node:
        e = numbering_->index_node(n);
        break;
    case mesh_ref_element:
        e = numbering_->index_element(n);
        break;
    case mesh_ref_attrib:
        e = numbering_->index_attrib(n);
        break;
    }
    // fixed_as casts the result without a test of its own, so the class has to be settled here.
    if (e == nullptr || !is_class(e)) {
        sys_error(BAD_ENTITY_ID);
        return nullptr;
    }
    return e;
}
