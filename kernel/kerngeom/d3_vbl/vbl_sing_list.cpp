/*
 * Keeps a singly linked chain of records in which a record's own curve and the rest of its chain
 * are managed apart. The copy constructor and the destructor deal with one record, while copy and
 * kill walk the links and apply them to this record and all after it. The counts and the search
 * for an untrimmed record likewise start at the record they are called on, so the whole chain is
 * covered only from its head.
 */
#include "kernel/kerngeom/d3_vbl/vbl_sing_list.h"

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/vector/constants.h"

VBL_SING_LIST::VBL_SING_LIST(int side, VBL_SING_LIST *next)
    : side_(side), next_(next), trimmed_(0), uv0_(0.0, 0.0), uv1_(0.0, 0.0), first_(0.0), second_(0.0),
      cur_(nullptr) {}

VBL_SING_LIST::VBL_SING_LIST(VBL_SING_LIST const &o)
    : side_(o.side_), next_(nullptr), trimmed_(o.trimmed_), uv0_(o.uv0_), uv1_(o.uv1_), first_(o.first_),
      second_(o.second_), cur_(o.cur_ != nullptr ? o.cur_->make_copy() : nullptr) {}

VBL_SING_LIST &VBL_SING_LIST::operator=(VBL_SING_LIST const &o) {
    if (this == &o)
        return *this;
    // Copy first: a copy that raises leaves this record as it was.
    curve *c = o.cur_ != nullptr ? o.cur_->make_copy() : nullptr;
    delete cur_;
    cur_ = c;
    side_ = o.side_;
    // Both records now lead to the same following records, so kill may be called through only one
    // of them.
    next_ = o.next_;
    trimmed_ = o.trimmed_;
    uv0_ = o.uv0_;
    uv1_ = o.uv1_;
    first_ = o.first_;
    second_ = o.second_;
    return *this;
}

int VBL_SING_LIST::n() const {
    int k = 0;
    for (VBL_SING_LIST const *r = this; r != nullptr; r = r->next_)
        ++k;
    return k;
}

int VBL_SING_LIST::n_untrimmed() const {
    int k = 0;
    for (VBL_SING_LIST const *r = this; r != nullptr; r = r->next_)
        if (!r->trimmed_)
            ++k;
    return k;
}

VBL_SING_LIST::~VBL_SING_LIST() { delete cur_; }

VBL_SING_LIST *VBL_SING_LIST::copy() const {
    VBL_SING_LIST *head = nullptr, *tail = nullptr;
    for (VBL_SING_LIST const *r = this; r != nullptr; r = r->next_) {
        VBL_SING_LIST *c = nullptr;
        try {
            c = new VBL_SING_LIST(*r);
        } catch (...) {
            // The copies made so far are already linked from head, so one kill frees them with
            // their curves.
            if (head != nullptr)
                head->kill();
            throw;
        }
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
        // The link is read before the delete, since r cannot be read afterwards.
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
    // Without this test, handing back the curve already held would delete it and keep a dangling
    // pointer.
    if (c == cur_)
        return;
    delete cur_;
    cur_ = c;
}
