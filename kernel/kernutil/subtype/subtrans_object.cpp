#include "kernel/kernutil/subtype/subtrans_object.h"

#include <memory>

subtrans_object::subtrans_object() : copies_(nullptr), origin_(nullptr) {}

subtrans_object::subtrans_object(subtrans_object const &other)
    : subtype_object(other), copies_(nullptr), origin_(nullptr) {}

subtrans_object &subtrans_object::operator=(subtrans_object const &other) {
    subtype_object::operator=(other);
    return *this;
}

subtrans_object::~subtrans_object() { clear_trans(); }

subtrans_object *subtrans_object::make_trans(transf const &t) {
    for (subtrans_trans *r = copies_; r; r = r->next)
        if (r->transform == t)
            return r->copy;
    if (mult_ref()) {
        // Freed again when the transform raises.
        std::unique_ptr<subtrans_object> made(copy());
        *made *= t;
        subtrans_object *c = made.release();
        c->origin_ = this;
        copies_ = new subtrans_trans{copies_, c, t};
        return c;
    }
    clear_trans();
    *this *= t;
    return this;
}

void subtrans_object::clear_trans() {
    while (copies_) {
        subtrans_trans *r = copies_;
        copies_ = r->next;
        if (r->copy)
            r->copy->origin_ = nullptr;
        delete r;
    }
    if (origin_) {
        for (subtrans_trans **link = &origin_->copies_; *link; link = &(*link)->next) {
            if ((*link)->copy == this) {
                subtrans_trans *r = *link;
                *link = r->next;
                delete r;
                break;
            }
        }
        origin_ = nullptr;
    }
}
