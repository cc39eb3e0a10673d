/*
 * Implements the parameter-curve entity in its two forms, told apart throughout by index_: zero
 * means def_ is the curve, anything else means the curve is fetched from ref_curve_ on demand and
 * moved by offset_. The shared form owns one use of its curve, so each change of ref_curve_ is
 * paired with an add() or remove(), and roll_notify() keeps those uses right through roll back and
 * forward. Restore and copy first leave an index in ref_curve_, which fix_common() turns into a
 * real pointer with its use.
 */
#include "kernel/kerndata/geometry/pcurve_ent.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF_LISTS(PCURVE, ENTITY, "pcurve", "pcurve", "PCURVE")

namespace {

// The images of an intersection curve on its two surfaces.
constexpr int max_pcurve_index = 2;

// Lets callers leave the offset out: a null reference becomes (0, 0) before anything reads it.
par_vec offset_or_zero(par_vec const &off) { return is_null_ref(off) ? par_vec(0.0, 0.0) : off; }

}  // namespace

PCURVE::PCURVE() : index_(0), ref_curve_(nullptr), offset_(0.0, 0.0), use_count_(0) {}

PCURVE::PCURVE(pcurve const &p) : index_(0), def_(p), ref_curve_(nullptr), offset_(0.0, 0.0), use_count_(0) {}

// The direction is kept in the sign: i = 2 with reversed set stores -2.
PCURVE::PCURVE(CURVE *c, int i, int reversed, par_vec const &off)
    : index_(reversed ? -i : i), ref_curve_(c), offset_(offset_or_zero(off)), use_count_(0) {
    if (ref_curve_)
        ref_curve_->add();
}

PCURVE::PCURVE(PCURVE *other)
    : index_(other->index_),
      def_(other->def_),
      ref_curve_(other->ref_curve_),
      offset_(other->offset_),
      use_count_(0) {
    if (ref_curve_)
        ref_curve_->add();
}

PCURVE::PCURVE(PCURVE const &other)
    : ENTITY(other),
      index_(other.index_),
      def_(other.def_),
      ref_curve_(other.ref_curve_),
      offset_(other.offset_),
      use_count_(other.use_count_) {}

PCURVE &PCURVE::operator=(PCURVE const &other) {
    ENTITY::operator=(other);
    index_ = other.index_;
    def_ = other.def_;
    ref_curve_ = other.ref_curve_;
    offset_ = other.offset_;
    use_count_ = other.use_count_;
    return *this;
}

PCURVE::~PCURVE() { check_destroy(); }

void PCURVE::add() {
    if (!restoring_history)
        ++use_count_;
}

// remove(1) on the last use loses the entity, while remove(0) takes the count from 1 to 0 and
// leaves the entity in place, as rolling needs.
void PCURVE::remove(int lose_if_zero) {
    --use_count_;
    if (use_count_ == 0 && lose_if_zero)
        lose();
}

void PCURVE::lose() {
    // Must come before the helper, which drops the use and looks at the curve's latest bulletin to
    // decide whether a failed loss has to give the use back.
    if (ref_curve_)
        ref_curve_->backup();
    // ref_curve_ is left set on purpose: undoing the deletion reaches the curve through it to add
    // the use again.
    lose_geometry_use(this, ref_curve_, [this] { ENTITY::lose(); });
}

void PCURVE::fixup_copy(ENTITY *copy) const {
    ENTITY::fixup_copy(copy);
    // The copy constructor and assignment carry the count over, so it is cleared here.
    static_cast<PCURVE *>(copy)->use_count_ = 0;
}

// For a change, other is the state being restored. It takes the present count, because counts
// follow add() and remove() rather than the saved states. The curve's use then moves: if this
// refers to A and other to B, B gains a use and A loses one without being lost; if both refer to
// the same curve, nothing changes.
void PCURVE::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    PCURVE *old = static_cast<PCURVE *>(other);
    if (type == CHANGE_BULLETIN && old != nullptr)
        old->use_count_ = use_count_;
    roll_geometry_use(type, ref_curve_, other, old ? old->ref_curve_ : nullptr);
}

pcurve PCURVE::equation() const {
    if (index_ == 0)
        return def_;
    if (ref_curve_ == nullptr)
        return pcurve();
    // The pcurve handed back belongs to this method, so it is deleted once the shifted copy
    // exists. The sign of index_ passes the direction on.
    pcurve *p = ref_curve_->equation().pcur(index_);
    if (p == nullptr)
        return pcurve();
    pcurve result = *p + offset_;
    delete p;
    return result;
}

pcurve *PCURVE::trans_pcurve(transf const &t, int negate) const {
    pcurve eq = equation();
    // Only the shared form fails here; a private pcurve is copied even if it is null.
    if (index_ != 0 && eq.ref() == nullptr)
        return nullptr;
    pcurve *made = new pcurve(eq);
    if (!is_null_ref(t))
        *made *= t;
    if (negate)
        made->negate();
    return made;
}

// The shared form adds up its shifts: offset (1, 0) moved by (0, 2) becomes (1, 2), and the
// referenced curve is untouched.
void PCURVE::shift(par_vec const &v) {
    if (index_ == 0)
        def_ += v;
    else
        offset_ = offset_ + v;
}

void PCURVE::negate() {
    backup();
    if (index_ == 0)
        def_.negate();
    else
        index_ = -index_;
}

void PCURVE::operator*=(transf const &t) {
    if (index_ != 0)
        return;
    backup();
    def_ *= t;
}

void PCURVE::set_def(pcurve const &p) {
    backup();
    def_ = p;
    index_ = 0;
    offset_ = par_vec(0.0, 0.0);
    // The field is cleared before the release, because remove(1) may lose the curve if this was
    // its last use.
    CURVE *old = ref_curve_;
    ref_curve_ = nullptr;
    if (old)
        old->remove(1);
}

void PCURVE::set_def(CURVE *c, int i, int reversed, par_vec const &off) {
    backup();
    par_vec const offset = offset_or_zero(off);
    // The new use first, so that setting the same curve again keeps it alive.
    if (c)
        c->add();
    CURVE *old = ref_curve_;
    ref_curve_ = c;
    // A negative i with reversed zero keeps its sign, which fix_common() relies on.
    index_ = reversed ? -i : i;
    def_ = pcurve();
    offset_ = offset;
    if (old)
        old->remove(1);
}

bool PCURVE::deletable() const { return false; }

int PCURVE::apply_transform(transf const &t, ENTITY_LIST &done, int reverse) {
    // Several owners may share this entity; the list makes sure it is transformed once per
    // operation.
    if (done.lookup(this) >= 0)
        return 1;
    done.add(this);
    trans_attrib(this, t);
    int const reflects = is_null_ref(t) ? 0 : (t.reflect() ? 1 : 0);
    // Negates when exactly one of the two holds: reverse with a plain rotation flips the curve,
    // while reverse with a reflection cancels out.
    if ((reverse ? 1 : 0) != reflects)
        negate();
    if (ref_curve_)
        ref_curve_->apply_transform(t, done, 0);
    *this *= t;
    return 1;
}

void PCURVE::save_common(ENTITY_LIST &list) const {
    write_id_level("pcurve", PCURVE_LEVEL);
    ENTITY::save_common(list);
    // The index goes first because restore_common() needs it to know which form follows. Below
    // version 105 the offset is not written and reads back as (0, 0).
    write_int(index_);
    if (index_ == 0) {
        def_.save_data();
        return;
    }
    write_ptr(ref_curve_, list);
    if (save_version_number >= 105) {
        write_real(offset_.u);
        write_real(offset_.v);
    }
}

void PCURVE::restore_common() {
    ENTITY::restore_common();
    index_ = read_int();
    if (index_ == 0) {
        def_.restore_data();
        return;
    }
    ref_curve_ = reinterpret_cast<CURVE *>(read_ptr());
    if (restore_version_number >= 105) {
        offset_.u = read_real();
        offset_.v = read_real();
    } else {
        offset_ = par_vec(0.0, 0.0);
    }
}

void PCURVE::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    if (index_ == 0)
        return;
    // What is held here is an index, not a curve. Clearing the field first keeps set_def() from
    // releasing it as a previous curve, and leaves null on the early returns.
    CURVE *const held = ref_curve_;
    ref_curve_ = nullptr;
    // A curve holds two parameter-space images at most: any other index is a damaged file.
    if (index_ < -max_pcurve_index || index_ > max_pcurve_index) {
        sys_error(BAD_ENTITY_ID);
        return;
    }
    if (pointer_index(held) >= 0) {
        CURVE *c = fixed_reference(array, held, is_CURVE);
        if (c == nullptr)
            return;
        par_vec const off = offset_;
        // Takes the use of the curve. The sign is already in index_, so reversed is 0: -2 stays
        // -2.
        set_def(c, index_, 0, off);
    }
}

void PCURVE::copy_common(ENTITY_LIST &list, PCURVE const *from) {
    ENTITY::copy_common(list, from);
    index_ = from->index_;
    offset_ = from->offset_;
    if (index_ == 0) {
        def_ = from->def_;
        ref_curve_ = nullptr;
    } else {
        // Stores the curve's place in the list, or -1 for none, until fix_common() resolves it; no
        // use is taken yet.
        ref_curve_ = reinterpret_cast<CURVE *>(index_pointer(from->ref_curve_ ? list.lookup(from->ref_curve_) : -1));
    }
}

void PCURVE::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    // Without this, the lookup in copy_common() would not find the curve.
    if (index_ != 0 && ref_curve_)
        list.add(ref_curve_);
}

void PCURVE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_int("Use count", use_count_, fp);
    if (fp == nullptr)
        return;
    if (index_ != 0) {
        debug_title("Shared", fp);
        debug_new_pointer(ref_curve_, fp);
        obri_fprintf(fp, " (%d)\n", index_);
        debug_title("Offset", fp);
        offset_.debug(fp);
        obri_fprintf(fp, "\n");
    } else {
        debug_title("Privately owned", fp);
        def_.debug(debug_leader(), fp);
        obri_fprintf(fp, "\n");
    }
}
