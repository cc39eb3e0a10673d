/*
 * Keeps the partner rings of help points: circular, singly linked lists in which a lone point
 * links to itself. Joining and leaving both walk the ring to find the predecessor, so the links
 * must close at all times.
 */
#include "kernel/numeric/two_param/help_point.h"

#include "kernel/kernutil/vector/constants.h"
#include "kernel/numeric/two_param/fn2_curve.h"
#include "kernel/numeric/two_param/fval_2v.h"

namespace {
// Constant-initialised, so the markers exist before any initialiser runs; destroyed at unload.
constinit FN2_CURVE dummy_curve;
constinit FN2_CURVE pruned_curve;
constinit FN2_CURVE semi_pruned_curve;
}  // namespace

FN2_CURVE *HELP_POINT::_dummy = &dummy_curve;
FN2_CURVE *HELP_POINT::_pruned = &pruned_curve;
FN2_CURVE *HELP_POINT::_semi_pruned = &semi_pruned_curve;

HELP_POINT::HELP_POINT()
    : fval_(nullptr), next_(nullptr), fuzzy_(null), partner_(this), curve_(nullptr), term_(nullptr) {}

HELP_POINT::HELP_POINT(FVAL_2V *value, double fuzzy)
    : fval_(value), next_(nullptr), fuzzy_(fuzzy), partner_(this), curve_(nullptr), term_(nullptr) {}

HELP_POINT::~HELP_POINT() {
    delete fval_;
    HELP_POINT *m = partner_;
    // Finds the member that points here; for a lone point that is itself, and the relinking below
    // changes nothing.
    while (m->partner_ != this)
        m = m->partner_;
    m->partner_ = partner_;
}

par_pos const &HELP_POINT::uv() const { return fval_->uv(); }

bool HELP_POINT::boundary() const { return fuzzy_ != null; }

void HELP_POINT::set_curve(FN2_CURVE *c) { curve_ = c != nullptr ? c : _pruned; }

HELP_POINT *HELP_POINT::partner() const { return partner_ == this ? nullptr : partner_; }

HELP_POINT *HELP_POINT::unique_partner() const {
    HELP_POINT *p = partner();
    return p != nullptr && p->partner_ == this ? p : nullptr;
}

int HPT_partners(HELP_POINT *a, HELP_POINT *b) {
    if (a == nullptr || b == nullptr || a->partner() == nullptr || b->partner() == nullptr)
        return 0;
    // The walk stops on reaching a, so a point is not its own partner.
    for (HELP_POINT *m = a->partner(); m != a; m = m->partner())
        if (m == b)
            return 1;
    return 0;
}

void HPT_make_partners(HELP_POINT *a, HELP_POINT *b) {
    if (a == nullptr || b == nullptr || a == b || HPT_partners(a, b))
        return;
    // Splices b's ring in after a: a-x and b-y become a-b-y-x. Doing this within one ring would
    // split it, hence the check above.
    HELP_POINT *m = b;
    while (m->partner_ != b)
        m = m->partner_;
    m->partner_ = a->partner_;
    a->partner_ = b;
}
