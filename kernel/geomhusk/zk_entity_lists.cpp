/*
 * Uses an ENTITY_LIST as work queue and visited set at once: the walks re-read count() while
 * entries are appended, and as an entity already listed is not added again, cyclic topology still
 * ends the loop. Copying depends on order: zk_seed_list gathers, zk_copy_list makes the copies,
 * and zk_fix_list may run only when they all exist. List index i and copies[i] stand for the same
 * entity throughout, so a removed slot becomes a null copy instead of being closed up.
 */
#include "kernel/geomhusk/zk_entity_lists.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/interrupt/version.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"

namespace {

// A live entry: neither a removed slot nor null.
ENTITY *entry(ENTITY_LIST const &list, int i) {
    ENTITY *e = list[i];
    return e == LIST_ENTRY_DELETED ? nullptr : e;
}

// Compares at level 1 of the class hierarchy, where a particular kind of curve or surface still
// answers with its general type.
bool kept_for_delete(ENTITY const *e) {
    int const kind = e->identity(1);
    return kind != ATTRIB_TYPE && kind != TRANSFORM_TYPE && kind != CURVE_TYPE && kind != SURFACE_TYPE &&
           kind != PCURVE_TYPE && kind != APOINT_TYPE;
}

// Copying reads its references as a restore of this release would: the readers look at the
// restore version. The version in force before is put back.
class copy_version_scope {
    int number_, major_, minor_;

public:
    copy_version_scope() : number_(restore_version_number), major_(restore_major_version), minor_(restore_minor_version) {
        restore_major_version = get_major_version();
        restore_minor_version = get_minor_version();
        // Major 7 and minor 3 give 703.
        restore_version_number = restore_major_version * 100 + restore_minor_version;
    }
    ~copy_version_scope() {
        restore_version_number = number_;
        restore_major_version = major_;
        restore_minor_version = minor_;
    }
    copy_version_scope(copy_version_scope const &) = delete;
    copy_version_scope &operator=(copy_version_scope const &) = delete;
};

}  // namespace

int same_edge_group(VERTEX *v, COEDGE *a, COEDGE *b) {
    int found = 0;
    EXCEPTION_BEGIN
        ENTITY_LIST walked;
    EXCEPTION_TRY
        walked.add(a);
        for (int i = 0; i < walked.count() && !found; ++i) {
            auto *c = static_cast<COEDGE *>(entry(walked, i));
            if (c == nullptr)
                continue;
            if (c == b) {
                found = 1;
                break;
            }
            // Partners are followed unconditionally, previous and next only across an end that
            // lies at v, which keeps the walk from running off round the loop. A closed edge that
            // starts and ends at v passes both tests.
            walked.add(c->partner());
            if (c->start() == v)
                walked.add(c->previous());
            if (c->end() == v)
                walked.add(c->next());
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return found;
}

void zk_seed_list(ENTITY *e, ENTITY_LIST &list) {
    int const from = list.add(e);
    if (from < 0)
        return;
    for (int i = from; i < list.count(); ++i)
        if (ENTITY *r = entry(list, i))
            r->copy_scan(list);
}

// Walks into a list of its own and filters afterwards, so an entity reached only through a skipped
// one, such as an attribute, is still found.
void zk_seed_for_delete(ENTITY *e, ENTITY_LIST &list) {
    ENTITY_LIST seeded;
    zk_seed_list(e, seeded);
    for (int i = 0; i < seeded.count(); ++i)
        if (ENTITY *r = entry(seeded, i); r && kept_for_delete(r))
            list.add(r);
}

void zk_copy_list(ENTITY_LIST &list, ENTITY **copies) {
    copy_version_scope version;
    // Read once, because copy_entity_data is handed the list too: the loop stays within the slots
    // counted at the start.
    int const n = list.count();
    for (int i = 0; i < n; ++i) {
        ENTITY *r = entry(list, i);
        copies[i] = r ? copy_entity_data(r, list) : nullptr;
    }
}

void zk_fix_list(ENTITY **copies, int n) {
    copy_version_scope version;
    for (int i = 0; i < n; ++i)
        if (copies[i])
            copies[i]->fix_pointers(copies);
}

ENTITY *zk_copy_entity(ENTITY const *e) {
    if (e == nullptr)
        return nullptr;
    ENTITY *first = nullptr;
    EXCEPTION_BEGIN
        ENTITY_LIST seeded;
        ENTITY **copies = nullptr;
        int n = 0;
    EXCEPTION_TRY
        zk_seed_list(const_cast<ENTITY *>(e), seeded);
        n = seeded.count();
        // The parentheses null every slot, so the cleanup can tell copies made from those never
        // reached.
        copies = new ENTITY *[n]();
        zk_copy_list(seeded, copies);
        zk_fix_list(copies, n);
        // e went first into an empty list, so its copy is at index 0.
        first = copies[0];
    EXCEPTION_CATCH(true)
        if (error_no != 0 && copies) {
            // The copies made so far may still hold list indices: freed without following them.
            for (int i = 0; i < n; ++i)
                if (copies[i])
                    copies[i]->lose_restored();
            first = nullptr;
        }
        // Runs with or without an error; after success only the array goes and the copies live on.
        delete[] copies;
    EXCEPTION_END
    return first;
}
