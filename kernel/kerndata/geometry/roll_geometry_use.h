#pragma once
// The use counts of shared geometry through roll back and forward.

#include "kernel/kerndata/bulletin/bulletin_type.h"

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
