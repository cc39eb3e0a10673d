#pragma once
// The cached box of a topology entity: owned by the one entity that holds it, so a copy (and
// a backup) gets a box of its own. Only a pointer, so the holder still moves as bytes.

#include "kernel/kernutil/vector/box.h"

class owned_box {
    box *box_;

public:
    owned_box() : box_(nullptr) {}
    owned_box(owned_box const &other) : box_(other.box_ ? new box(*other.box_) : nullptr) {}
    owned_box &operator=(owned_box const &other) {
        if (this != &other) {
            box *b = other.box_ ? new box(*other.box_) : nullptr;
            delete box_;
            box_ = b;
        }
        return *this;
    }
    ~owned_box() { delete box_; }

    box *get() const { return box_; }
    // Takes b over (null for none), dropping the box held before.
    void set(box *b) {
        if (b != box_)
            delete box_;
        box_ = b;
    }
    void clear() { set(nullptr); }
};
