/*
 * Keeps several attribute objects on one intersection record through a use count, and has the
 * setters call backup() before they write so that a change can be rolled back. The constructor and
 * set_ss_int() make the counted holder; copying, assignment and share_ss_int() go through hold(),
 * which counts the new use and lets release() drop the old one. negate() reverses the fields, the
 * record and the partner's fields, while lose() first cuts the partner's link back.
 */
#include "intersct/meshsupport/attrib_int.h"

#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"

ENTITY_DEF_LISTS(ATTRIB_INT, ATTRIB_MESH, "int", "int", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(ATTRIB_INT, ATTRIB_MESH, "int")

void attrib_int_anchor() {}

// One record and the number of attribute objects naming it.
struct ATTRIB_INT::shared_record {
    surf_surf_int *record;
    // Starts at 1 in the constructor and at 0 in set_ss_int(), where hold() then raises it to 1.
    int uses;
};

namespace {
// Lost, or rolled out of being: no longer to be changed.
bool gone(ENTITY const *e) {
    // An entity without a bulletin counts as still there; lose() asks this before it writes to a
    // partner.
    BULLETIN const *b = e->rollback();
    if (b == nullptr)
        return false;
    BULLETIN_TYPE const t = b->type();
    return t == DELETE_BULLETIN || t == NO_BULLETIN;
}
}  // namespace

ATTRIB_INT::ATTRIB_INT(ENTITY *owner, surf_surf_int *record)
    : ATTRIB_MESH(owner), next_(nullptr), previous_(nullptr), sense_(0), ss_int_(nullptr), partner_(nullptr),
      coincident_side_(-1), first_side_(0), start_node_(nullptr), end_node_(nullptr), start_side_(-1),
      end_side_(-1) {
    if (record != nullptr)
        ss_int_ = new shared_record{record, 1};
}

ATTRIB_INT::ATTRIB_INT(ATTRIB_INT const &o)
    : ATTRIB_MESH(o), next_(o.next_), previous_(o.previous_), sense_(o.sense_), ss_int_(nullptr),
      partner_(o.partner_), coincident_side_(o.coincident_side_), first_side_(o.first_side_),
      start_node_(o.start_node_), end_node_(o.end_node_), start_side_(o.start_side_), end_side_(o.end_side_) {
    // ss_int_ must already be null here, since hold() compares with it and releases what it names.
    hold(o.ss_int_);
}

ATTRIB_INT &ATTRIB_INT::operator=(ATTRIB_INT const &o) {
    if (this == &o)
        return *this;
    ATTRIB_MESH::operator=(o);
    next_ = o.next_;
    previous_ = o.previous_;
    sense_ = o.sense_;
    // A plain pointer copy would leave the old record's count too high and the new one's too low.
    hold(o.ss_int_);
    partner_ = o.partner_;
    coincident_side_ = o.coincident_side_;
    first_side_ = o.first_side_;
    start_node_ = o.start_node_;
    end_node_ = o.end_node_;
    start_side_ = o.start_side_;
    end_side_ = o.end_side_;
    return *this;
}

ATTRIB_INT::~ATTRIB_INT() {
    check_destroy();
    release();
}

// Example: copying the sole attribute of a record takes uses from 1 to 2; the first of the two to
// go brings it back to 1, the second to 0, which frees record and holder.
void ATTRIB_INT::hold(shared_record *r) {
    if (r == ss_int_)
        return;
    if (r != nullptr)
        ++r->uses;
    release();
    ss_int_ = r;
}

void ATTRIB_INT::release() {
    shared_record *r = ss_int_;
    // Cleared before the count drops, so a second release() finds null and does nothing.
    ss_int_ = nullptr;
    if (r != nullptr && --r->uses <= 0) {
        delete r->record;
        delete r;
    }
}

surf_surf_int *ATTRIB_INT::ss_int() const { return ss_int_ ? ss_int_->record : nullptr; }

void ATTRIB_INT::set_next(ATTRIB_INT *a) {
    backup();
    next_ = a;
}

void ATTRIB_INT::set_previous(ATTRIB_INT *a) {
    backup();
    previous_ = a;
}

void ATTRIB_INT::set_sense(int s) {
    backup();
    sense_ = s;
}

void ATTRIB_INT::set_ss_int(surf_surf_int *record) {
    // Giving back the record already held must change nothing: a second holder for it would delete
    // it twice.
    if (record != nullptr && record == ss_int())
        return;
    // Made before the change is recorded: a raise leaves the attribute as it was.
    shared_record *r = record ? new shared_record{record, 0} : nullptr;
    // If backup() raises, this frees the holder alone and the record stays with the caller. Once
    // backup() has passed, the pointer is cleared and hold() takes over.
    struct drop_on_raise {
        shared_record *r;
        ~drop_on_raise() { delete r; }
    } drop{r};
    backup();
    drop.r = nullptr;
    hold(r);
}

void ATTRIB_INT::share_ss_int(ATTRIB_INT const *other) {
    shared_record *r = other ? other->ss_int_ : nullptr;
    if (r == ss_int_)
        return;
    backup();
    hold(r);
}

void ATTRIB_INT::set_partner(ATTRIB_INT *a) {
    backup();
    partner_ = a;
}

void ATTRIB_INT::set_coincident_side(int side) {
    backup();
    coincident_side_ = side;
}

void ATTRIB_INT::set_first_side(int f) {
    backup();
    first_side_ = f;
}

void ATTRIB_INT::set_start_node(NODE *n) {
    backup();
    start_node_ = n;
}

void ATTRIB_INT::set_end_node(NODE *n) {
    backup();
    end_node_ = n;
}

void ATTRIB_INT::set_start_side(int side) {
    backup();
    start_side_ = side;
}

void ATTRIB_INT::set_end_side(int side) {
    backup();
    end_side_ = side;
}

// Example: start side 2 and end side -1 become start side -1 and end side 2. coincident_side_
// stays, because the piece still runs along the same side of the element.
void ATTRIB_INT::negate_fields() {
    backup();
    sense_ = sense_ == 0 ? 1 : 0;
    NODE *n = start_node_;
    start_node_ = end_node_;
    end_node_ = n;
    int const s = start_side_;
    start_side_ = end_side_;
    end_side_ = s;
}

void ATTRIB_INT::negate() {
    negate_fields();
    surf_surf_int *r = ss_int();
    if (r == nullptr)
        return;
    if (r->int_curve != nullptr)
        r->int_curve->negate();
    surf_surf_term *t = r->start_term;
    r->start_term = r->end_term;
    r->end_term = t;
    // Left and right are taken looking along the curve, so turning the curve round exchanges them.
    for (int i = 0; i < 2; ++i) {
        int32_t const c = r->left_containment[i];
        r->left_containment[i] = r->right_containment[i];
        r->right_containment[i] = c;
        int32_t const k = r->left_contact[i];
        r->left_contact[i] = r->right_contact[i];
        r->right_contact[i] = k;
    }
    // A curve's negation takes each parameter t to -t: the ends keep naming their points.
    double const p = r->start_param;
    // Example: ends 2 and 5 become -5 and -2 with a curve, and 5 and 2 without one.
    r->start_param = r->int_curve ? -r->end_param : r->end_param;
    r->end_param = r->int_curve ? -p : p;
    // The partner follows with its own fields only; a record of its own (the coplanar pair
    // holds one each) stays its own.
    if (partner_ != nullptr && partner_ != this)
        partner_->negate_fields();
}

void ATTRIB_INT::lose() {
    // The partner is changed only while it still names this attribute; one since paired elsewhere
    // keeps its new link.
    if (partner_ != nullptr && partner_ != this && partner_->partner_ == this && !gone(partner_))
        partner_->set_partner(nullptr);
    ATTRIB_MESH::lose();
}

void ATTRIB_INT::save(ENTITY_LIST const &, scan_list &, ENTITY_LIST &) const {}

// Never written inside a mesh, but a damaged file can put one there: its links are numbers of
// the mesh like any other's.
void ATTRIB_INT::fix_pointers(ENTITY **, scan_list &numbering, ENTITY_LIST &) {
    fix_chain(numbering);
    fix_owner(numbering, is_ENTITY);
}

ATTRIB_MESH *ATTRIB_INT::copy(ENTITY_LIST const &, scan_list &, ENTITY_LIST &) const { return nullptr; }
