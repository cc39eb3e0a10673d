#pragma once
// The use counts of shared geometry through roll back and forward.

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_type.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"

class ENTITY;

// Keeps the use count of an owner's geometry in step with roll back and forward: undoing the
// owner's creation drops its use, undoing its deletion takes it again, and a change swaps the
// use from the geometry held now to the geometry the restored state holds.
template <class G>
void roll_geometry_use(BULLETIN_TYPE type, G *held, ENTITY *other, G *restored) {
    if (type == CREATE_BULLETIN) {
        if (held)
            held->remove(0);
    } else if (type == DELETE_BULLETIN) {
        if (held)
            held->add();
    } else if (type == CHANGE_BULLETIN && other) {
        if (restored != held) {
            if (restored)
                restored->add();
            if (held)
                held->remove(0);
        }
    }
}

// The loss of an owner holding one use of geometry: the use is dropped, then rest (the rest of
// the owner's loss) runs. Roll back gives a use back only through the owner's recorded deletion,
// so a loss that raises (an interrupt) before that deletion is recorded gives the use back here,
// unless the geometry went for good with it (its last use, made in the open board).
template <class G, class Rest>
void lose_geometry_use(ENTITY const *owner, G *geometry, Rest rest) {
    if (geometry == nullptr) {
        rest();
        return;
    }
    bool const freed_with_loss =
        geometry->use_count() == 1 && bulletin_type(geometry->rollback()) == CREATE_BULLETIN;
    try {
        geometry->remove(1);
        rest();
    } catch (...) {
        if (logging_opt_on() && !freed_with_loss && bulletin_type(owner->rollback()) != DELETE_BULLETIN)
            geometry->add();
        throw;
    }
}

