/*
 * Ties an entity to its number in a part and keeps the part's table in step as the entity is lost
 * or rolled. Both lose and roll_notify update the part first and send the event afterwards, for
 * top-level owners only. The part is resolved from its handle each time; when that gives null, the
 * table work is skipped but the global callbacks still hear the event.
 */
#include "part/pmhusk/id_attrib.h"

#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "part/pmhusk/entity_callback.h"
#include "part/pmhusk/part.h"

module_debug id_attrib_module_header("id_attrib");

ENTITY_DEF(ID_ATTRIB, ATTRIB_KW, "id_attribute")

ID_ATTRIB::ID_ATTRIB() : ATTRIB_KW(nullptr), id_(0), part_(), revision_(0) {}

ID_ATTRIB::ID_ATTRIB(ENTITY *owner, part_handle part) : ATTRIB_KW(owner), id_(0), part_(part), revision_(0) {
    if (id_attrib_module_header.level > 9)
        obri_fprintf(debug_file_ptr, "creating new ID_ATTRIB, owner = %p\n", (void const *)owner);
}

ID_ATTRIB::~ID_ATTRIB() {
    if (id_attrib_module_header.level > 9)
        obri_fprintf(debug_file_ptr, "deleting ID_ATTRIB for entity %d\n", (int)id_);
    check_destroy();
}

PART *ID_ATTRIB::get_part() const { return part_.Part(); }

void ID_ATTRIB::set_id(unsigned long id) {
    id_ = (uint32_t)id;
    if (id_attrib_module_header.level >= 20)
        obri_fprintf(debug_file_ptr, "Set ENTITY ID to %d\n", (int)id_);
}

void ID_ATTRIB::set_part(part_handle part) { part_ = part; }

void ID_ATTRIB::update_revision() {
    // The backup must come before the increment: with revision 2, the backup keeps 2 and the live
    // attribute becomes 3, the difference roll_notify looks for.
    check_valid(this);
    ++revision_;
}

void ID_ATTRIB::lose() {
    PART *part = get_part();
    if (part != nullptr)
        part->remove_id(id_);
    if (is_toplevel(owner()))
        send_entity_event(pm_delete, owner(), part);
    // The base class goes last because the steps above still need the owner and the number.
    ATTRIB_KW::lose();
}

ID_ATTRIB *ID_ATTRIB::version_before(ATTRIB *first) const {
    // Logging stays off until the method returns, so making the copy leaves no bulletin. Only the
    // copy's own links are set; first is not linked back to it.
    logging_off_scope unrecorded;
    auto *version = new ID_ATTRIB(*this);
    version->private_set_next(first);
    version->private_set_previous(nullptr);
    return version;
}

void ID_ATTRIB::precede(ATTRIB *version) {
    // Moving an attribute to the head of a list links the old head back to it: moved alone
    // onto its owner while the owner's list starts at that version, then put back.
    logging_off_scope unrecorded;
    ENTITY *const own = entity();
    ATTRIB *const next_was = next();
    ATTRIB *const previous_was = previous();
    ATTRIB *const head_was = own->attrib();
    private_set_next(nullptr);
    private_set_previous(nullptr);
    // With links and owner cleared, move has no present list to take this attribute out of; all
    // three are put back below.
    private_set_entity(nullptr);
    own->set_attrib(version);
    move(own);
    own->set_attrib(head_was);
    private_set_next(next_was);
    private_set_previous(previous_was);
    private_set_entity(own);
}

void ID_ATTRIB::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    PART *part = get_part();
    ENTITY *const owned_by = owner();
    bool const top = is_toplevel(owned_by);
    switch (type) {
    case CREATE_BULLETIN:
        // Rolling back a creation takes the number out of the table, and rolling back a deletion
        // puts the owner back under the same number: entity 7 returns as 7, without drawing on
        // next_id. Number 0 means none was given, so there is nothing to remove.
        if (part != nullptr && id_ != 0)
            part->remove_id(id_);
        if (top)
            send_entity_event(pm_roll_creation, owned_by, part);
        break;
    case DELETE_BULLETIN:
        if (part != nullptr)
            part->add_entity(owned_by, id_);
        if (top)
            send_entity_event(pm_roll_deletion, owned_by, part);
        break;
    case CHANGE_BULLETIN:
        // Changes that leave the revision alone, such as relinking the attribute, are not
        // reported; only a step made by update_revision makes the two sides differ.
        if (other != nullptr && top && static_cast<ID_ATTRIB *>(other)->revision_ != revision_)
            send_entity_event(pm_roll_update, owned_by, part);
        break;
    default:
        break;
    }
}

void ID_ATTRIB::save_common(ENTITY_LIST &list) const {
    write_id_level("id_attribute", ID_ATTRIB_LEVEL);
    ATTRIB_KW::save_common(list);
    write_long(id_);
}

// Reads in the order save_common writes. The number must still be consumed, or whatever follows
// would be read from the wrong position.
void ID_ATTRIB::restore_common() {
    ATTRIB_KW::restore_common();
    // The saved number is not read back: the part that loads the file gives numbers anew.
    (void)read_long();
}

void ID_ATTRIB::fix_common(ENTITY **array) { ATTRIB_KW::fix_common(array); }

// A copied entity is in no part yet: only the attribute part is copied.
void ID_ATTRIB::copy_common(ENTITY_LIST &list, ID_ATTRIB const *from) { ATTRIB_KW::copy_common(list, from); }

void ID_ATTRIB::copy_scan(ENTITY_LIST &list) const { ATTRIB_KW::copy_scan(list); }

void ID_ATTRIB::debug_ent(FILE *fp) const { ATTRIB_KW::debug_ent(fp); }

ID_ATTRIB *find_ID_ATTRIB(ENTITY const *e) {
    return static_cast<ID_ATTRIB *>(find_attrib(e, ATTRIB_KW_TYPE, ID_ATTRIB_TYPE));
}

ID_ATTRIB *get_entity_id_attrib(ENTITY const *e) { return find_ID_ATTRIB(e); }
