/*
 * Keeps each root sole owner of its two values through copying, assignment and destruction, and
 * records the sign on either side. The next_ link is copied as a bare pointer and is not deleted
 * here.
 */
#include "kernel/numeric/root.h"

ROOT::ROOT(FVAL *value, FVAL *coi_end)
    : entry_(ROOT_UNKNOWN), leave_(ROOT_UNKNOWN), fval_(value), next_(nullptr), coi_(coi_end) {}

ROOT::ROOT(ROOT const &other)
    : entry_(other.entry_), leave_(other.leave_), fval_(other.fval_ ? other.fval_->copy() : nullptr),
      next_(other.next_), coi_(other.coi_ ? other.coi_->copy() : nullptr) {}

ROOT &ROOT::operator=(ROOT const &other) {
    if (this == &other)
        return *this;
    // Both copies exist before the old values go, so a copy that throws leaves this root intact.
    FVAL *v = other.fval_ ? other.fval_->copy() : nullptr;
    FVAL *c = other.coi_ ? other.coi_->copy() : nullptr;
    delete fval_;
    delete coi_;
    fval_ = v;
    coi_ = c;
    entry_ = other.entry_;
    leave_ = other.leave_;
    next_ = other.next_;
    return *this;
}

ROOT::~ROOT() {
    delete fval_;
    delete coi_;
}

void ROOT::classify_entry(FVAL const &v) { entry_ = v.value() > 0 ? ROOT_POSITIVE : ROOT_NOT_POSITIVE; }

void ROOT::classify_leave(FVAL const &v) { leave_ = v.value() > 0 ? ROOT_POSITIVE : ROOT_NOT_POSITIVE; }

void ROOT::remove_coi_region() {
    delete coi_;
    coi_ = nullptr;
}
