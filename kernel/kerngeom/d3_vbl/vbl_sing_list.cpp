#include "kernel/kerngeom/d3_vbl/vbl_sing_list.h"

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/constants.h"

VBL_SING_LIST::VBL_SING_LIST(int side, VBL_SING_LIST *next)
    : side_(side), next_(next), trimmed_(0), uv0_(null, null), uv1_(null, null), first_(null), second_(null),
      cur_(nullptr) {}

VBL_SING_LIST::~VBL_SING_LIST() { delete cur_; }

VBL_SING_LIST *VBL_SING_LIST::copy() const {
    VBL_SING_LIST *head = nullptr, *tail = nullptr;
    for (VBL_SING_LIST const *r = this; r != nullptr; r = r->next_) {
        VBL_SING_LIST *c = new VBL_SING_LIST(r->side_, nullptr);
        c->trimmed_ = r->trimmed_;
        c->uv0_ = r->uv0_;
        c->uv1_ = r->uv1_;
        c->first_ = r->first_;
        c->second_ = r->second_;
        c->cur_ = r->cur_ != nullptr ? r->cur_->make_copy() : nullptr;
        if (tail == nullptr)
            head = c;
        else
            tail->next_ = c;
        tail = c;
    }
    return head;
}

void VBL_SING_LIST::kill() {
    VBL_SING_LIST *r = this;
    while (r != nullptr) {
        VBL_SING_LIST *next = r->next_;
        delete r;
        r = next;
    }
}

VBL_SING_LIST *VBL_SING_LIST::check_untrimmed() {
    for (VBL_SING_LIST *r = this; r != nullptr; r = r->next_)
        if (!r->trimmed_)
            return r;
    return nullptr;
}

void VBL_SING_LIST::trim(par_pos const &a, par_pos const &b, double first, double second) {
    trimmed_ = 1;
    uv0_ = a;
    uv1_ = b;
    first_ = first;
    second_ = second;
}

void VBL_SING_LIST::set_cur(curve *c) {
    if (c == cur_)
        return;
    delete cur_;
    cur_ = c;
}
