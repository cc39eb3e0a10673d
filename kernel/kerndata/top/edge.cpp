/*
 * Holds the bounded piece of a curve between two vertices and works out its parameter range, which
 * runs from start to end in the edge's own direction. The range is computed from the curve and the
 * vertex points, stored on the first enquiry through a non-const edge, and dropped when a vertex,
 * the sense or the curve changes. Reversed edges use negated curve parameters, so their range also
 * increases along the edge. Reading leaves record indices in the pointer fields until fix_common
 * resolves them, and the curve goes through set_geometry so that its uses are counted.
 */
#include "kernel/kerndata/top/edge.h"

#include <typeinfo>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/plain_class.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/top_errmod.h"
#include "kernel/kerndata/top/topology_fields.h"
#include "kernel/kerndata/top/topology_reference.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/transf.h"

ENTITY_DEF(EDGE, ENTITY, "edge")

void EDGE_anchor() {}

namespace {

APOINT *point_of(VERTEX const *v) { return v ? v->geometry() : nullptr; }

}  // namespace

EDGE::EDGE()
    : start_ptr_(nullptr), end_ptr_(nullptr), coedge_ptr_(nullptr), geometry_ptr_(nullptr), sense_data_(0), param_range_ptr_(nullptr) {}

EDGE::EDGE(VERTEX *start, VERTEX *end, CURVE *curve, int sense)
    : start_ptr_(start), end_ptr_(end), coedge_ptr_(nullptr), geometry_ptr_(nullptr), sense_data_(sense), param_range_ptr_(nullptr) {
    // The field starts null and the curve is attached through the setter, which takes a use of it
    // and has no old curve to release.
    set_geometry(curve);
    // A vertex that already has an edge keeps it; this edge is not added to that vertex here.
    if (start && start->edge(0) == nullptr)
        start->set_edge(this);
    if (end && end->edge(0) == nullptr)
        end->set_edge(this);
}

// Each object owns its caches, so that two objects never free the same one.
EDGE::EDGE(EDGE const &other)
    : ENTITY(other), start_ptr_(other.start_ptr_), end_ptr_(other.end_ptr_), coedge_ptr_(other.coedge_ptr_),
      geometry_ptr_(other.geometry_ptr_), sense_data_(other.sense_data_),
      box_(other.box_),
      param_range_ptr_(other.param_range_ptr_ ? new interval(*other.param_range_ptr_) : nullptr) {}

EDGE &EDGE::operator=(EDGE const &other) {
    if (this == &other)
        return *this;
    ENTITY::operator=(other);
    start_ptr_ = other.start_ptr_;
    end_ptr_ = other.end_ptr_;
    coedge_ptr_ = other.coedge_ptr_;
    geometry_ptr_ = other.geometry_ptr_;
    sense_data_ = other.sense_data_;
    box_ = other.box_;
    // The new interval is allocated before the old one is freed, so a failed allocation leaves
    // param_range_ptr_ pointing at a live object.
    interval *r = other.param_range_ptr_ ? new interval(*other.param_range_ptr_) : nullptr;
    delete param_range_ptr_;
    param_range_ptr_ = r;
    return *this;
}

EDGE::~EDGE() {
    check_destroy();
    delete param_range_ptr_;
}

// The copy must own its interval, as the copy constructor arranges, because it is deleted here. A
// copy sharing the pointer would free the original's range.
void EDGE::fixup_copy(ENTITY *copy) const {
    ENTITY::fixup_copy(copy);
    EDGE *e = static_cast<EDGE *>(copy);
    e->box_.clear();
    delete e->param_range_ptr_;
    e->param_range_ptr_ = nullptr;
}

ENTITY *EDGE::owner() const { return coedge_ptr_; }

// Without a vertex or its point the result is a null reference, which the caller has to test with
// is_null_ref before use.
position const &EDGE::start_pos() const {
    APOINT *p = point_of(start_ptr_);
    return p ? p->coords() : null_ref_object<position>();
}

position const &EDGE::end_pos() const {
    APOINT *p = point_of(end_ptr_);
    return p ? p->coords() : null_ref_object<position>();
}

// This makes no backup itself; set_start, set_end and set_sense back up before calling it.
void EDGE::drop_param_range() {
    delete param_range_ptr_;
    param_range_ptr_ = nullptr;
}

interval EDGE::compute_param_range() const {
    if (geometry_ptr_ == nullptr)
        return interval();
    curve const &c = geometry_ptr_->equation();
    if (is_null_ref(c))
        return interval();
    // A missing vertex or point leaves 0 as the parameter at its end.
    double lo = 0.0;
    double hi = 0.0;
    if (APOINT *p = point_of(start_ptr_))
        lo = c.param(p->coords());
    if (APOINT *p = point_of(end_ptr_))
        hi = c.param(p->coords());
    // The speed is taken before the signs change, while hi is still a parameter of the curve
    // itself.
    double d = c.eval_deriv(hi).len();
    // For a reversed edge starting at curve parameter 5 and ending at 2, this gives -5 and -2, an
    // increasing range.
    if (sense_data_) {
        lo = -lo;
        hi = -hi;
    }
    // Dividing by the speed turns the distance resabs into a parameter step; a speed of resnor or
    // less gives no step, which avoids dividing by almost zero. Ends closer than the step count as
    // coincident and go on to the wrapping below.
    double tol = d > resnor ? resabs / d : 0.0;
    if (hi - tol > lo)
        return interval(lo, hi);
    // The edge wraps round a closed curve. An unbounded curve range has no length to wrap by.
    interval whole = c.param_range();
    if (!whole.finite() || whole.empty())
        return interval(lo, hi);
    double period = whole.length();
    // On a circle with range 0 to 6.283, a forward edge from 5 to 1 becomes 5 to 7.283. A reversed
    // edge from 1 to 5 has lo -1 and hi -5, and becomes -7.283 to -5; the curve's range is negated
    // to match.
    if (sense_data_) {
        lo -= period;
        whole = -whole;
    } else {
        hi += period;
    }
    // A range lying wholly beyond one end of the curve's range, within resabs, moves back by a
    // period. For a closed forward edge whose vertex lies at 6.283, the step above gives 6.283 to
    // 12.566, and this brings it to 0 to 6.283.
    if (whole.end_pt() < hi && whole.end_pt() - resabs < lo) {
        lo -= period;
        hi -= period;
    } else if (whole.start_pt() > lo && whole.start_pt() + resabs > hi) {
        lo += period;
        hi += period;
    }
    return interval(lo, hi);
}

// On a const edge the range is recomputed at each call unless one is stored, and nothing is
// changed.
interval EDGE::param_range() const {
    if (geometry_ptr_ == nullptr)
        return interval();
    if (param_range_ptr_)
        return *param_range_ptr_;
    return compute_param_range();
}

interval EDGE::param_range() {
    if (geometry_ptr_ == nullptr)
        return interval();
    if (param_range_ptr_)
        return *param_range_ptr_;
    interval r = compute_param_range();
    // Caching is a change: with logging on it needs a board to record it. Without one (as
    // right after a delta state is noted) the enquiry answers without caching.
    if (logging_opt_on() && current_bb() == nullptr)
        return r;
    backup();
    param_range_ptr_ = new interval(r);
    return r;
}

parameter EDGE::start_param() const { return parameter(param_range().start_pt()); }
parameter EDGE::end_param() const { return parameter(param_range().end_pt()); }
// These non-const forms can back up the edge and store its range, so even an enquiry may modify
// the entity.
parameter EDGE::start_param() { return parameter(param_range().start_pt()); }
parameter EDGE::end_param() { return parameter(param_range().end_pt()); }

int EDGE::set_param_range(interval const &r) {
    // A stored range is never replaced here, even one stored by param_range: an equal range
    // returns 1 and a different one 0.
    if (param_range_ptr_)
        return *param_range_ptr_ == r ? 1 : 0;
    APOINT *ps = point_of(start_ptr_);
    APOINT *pe = point_of(end_ptr_);
    // Both vertex points are required here, whereas compute_param_range puts 0 in place of a
    // missing one.
    if (geometry_ptr_ == nullptr || ps == nullptr || pe == nullptr)
        return 0;
    curve const &c = geometry_ptr_->equation();
    if (is_null_ref(c) || !r.finite() || r.empty())
        return 0;
    position p0 = c.eval_position(r.start_pt());
    position p1 = c.eval_position(r.end_pt());
    if ((p0 - ps->coords()).len() > resabs || (p1 - pe->coords()).len() > resabs)
        return 0;
    backup();
    param_range_ptr_ = new interval(r);
    return 1;
}

// Unlike the coedge setters this has no test for an unchanged value, so setting the same vertex
// again still backs up and drops the range.
void EDGE::set_start(VERTEX *v) {
    backup();
    start_ptr_ = v;
    drop_param_range();
}

void EDGE::set_end(VERTEX *v) {
    backup();
    end_ptr_ = v;
    drop_param_range();
}

void EDGE::set_sense(int s) {
    backup();
    sense_data_ = s;
    drop_param_range();
}

void EDGE::set_coedge(COEDGE *c) { backed_up_set(this, coedge_ptr_, c); }

void EDGE::set_geometry(CURVE *c) {
    // The stored range survives when the helper returns false.
    if (set_geometry_use(this, geometry_ptr_, c))
        drop_param_range();
}

void EDGE::set_bound(box *b) { backed_up_set(this, box_, b); }

void EDGE::lose() {
    box_.clear();
    drop_param_range();
    lose_geometry_use(this, geometry_ptr_, [this] { ENTITY::lose(); });
}

void EDGE::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    roll_geometry_use(type, geometry_ptr_, other, other ? static_cast<EDGE *>(other)->geometry_ptr_ : nullptr);
}

int EDGE::apply_transform(transf const &t, ENTITY_LIST &done, int) {
    // The edge can be reached through each of its coedges, so this test with the done list keeps
    // the transform from acting on it twice.
    if (!transform_visit(this, t, done))
        return 1;
    if (is_null_ref(t))
        return 1;
    if (box_.get())
        set_bound(nullptr);
    if (t.reflect() && coedge_ptr_) {
        // A reflection reverses the order of the faces about the edge: walk the partner ring
        // once and point each coedge back at the one met before it.
        ENTITY_LIST ring;
        COEDGE *c = coedge_ptr_;
        while (c && ring.lookup(c) < 0) {
            ring.add(c);
            c = c->partner();
        }
        int n = ring.count();
        // Only a ring that closes at the starting coedge is reversed; a chain ending in null or
        // looping back elsewhere is left alone. One or two coedges read the same both ways, so
        // three is the least that needs it.
        if (c == coedge_ptr_ && n >= 3) {
            COEDGE *last = static_cast<COEDGE *>(ring[n - 1]);
            // For A, B, C the loop points C to B and B to A, and the line after it points A to C,
            // so the ring reads A, C, B. The ring list supplies the order, as the partner links
            // are being overwritten.
            for (int i = n - 1; i > 0; --i)
                static_cast<COEDGE *>(ring[i])->set_partner(static_cast<COEDGE *>(ring[i - 1]));
            coedge_ptr_->set_partner(last);
        }
    }
    if (geometry_ptr_)
        geometry_ptr_->apply_transform(t, done, 0);
    if (start_ptr_)
        start_ptr_->apply_transform(t, done, 0);
    if (end_ptr_)
        end_ptr_->apply_transform(t, done, 0);
    return 1;
}

void EDGE::save_common(ENTITY_LIST &list) const {
    write_id_level("edge", EDGE_LEVEL);
    ENTITY::save_common(list);
    bool old = save_version_number < 101;
    if (old)
        sys_warning(OLD_EDGE_PARAM);
    write_ptr(start_ptr_, list);
    // The method is const, so this picks the const start_param and saving never stores a range on
    // the edge.
    if (old)
        write_real(start_param());
    write_ptr(end_ptr_, list);
    if (old)
        write_real(end_param());
    write_ptr(coedge_ptr_, list);
    write_ptr(geometry_ptr_, list);
    write_logical(sense_data_, 200, "forward", "reversed");
}

void EDGE::restore_common() {
    ENTITY::restore_common();
    bool old = restore_version_number <= 100;
    start_ptr_ = reinterpret_cast<VERTEX *>(read_ptr());
    // The old parameters are read only to keep the following fields in step and are discarded; the
    // range comes from the curve and vertices when asked for.
    if (old)
        (void)read_real();
    end_ptr_ = reinterpret_cast<VERTEX *>(read_ptr());
    if (old)
        (void)read_real();
    coedge_ptr_ = reinterpret_cast<COEDGE *>(read_ptr());
    geometry_ptr_ = reinterpret_cast<CURVE *>(read_ptr());
    sense_data_ = read_logical("forward", "reversed");
}

void EDGE::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    VERTEX *s = fixed_reference(array, start_ptr_, is_VERTEX);
    VERTEX *e = fixed_reference(array, end_ptr_, is_VERTEX);
    COEDGE *c = fixed_reference(array, coedge_ptr_, is_COEDGE);
    // Clearing the field keeps set_geometry from releasing a record index as if it were the old
    // curve.
    int curve_index = pointer_index(geometry_ptr_);
    geometry_ptr_ = nullptr;
    if (backed_up_already(this)) {
        start_ptr_ = s;
        end_ptr_ = e;
        coedge_ptr_ = c;
        drop_param_range();
    } else {
        // set_start backs up even for a null vertex, so the record indices have to be gone from
        // the fields before it is called.
        start_ptr_ = end_ptr_ = nullptr;
        coedge_ptr_ = nullptr;
        set_start(s);
        set_end(e);
        set_coedge(c);
    }
    if (curve_index >= 0)
        set_geometry(fixed_reference(array, reinterpret_cast<CURVE *>(index_pointer(curve_index)), is_CURVE));
}

// The box and the stored range are not carried over, so the copy works out its own range when
// asked.
void EDGE::copy_common(ENTITY_LIST &list, EDGE const *from) {
    ENTITY::copy_common(list, from);
    start_ptr_ = copied_reference<VERTEX>(list, from->start_ptr_);
    end_ptr_ = copied_reference<VERTEX>(list, from->end_ptr_);
    coedge_ptr_ = copied_reference<COEDGE>(list, from->coedge_ptr_);
    geometry_ptr_ = copied_reference<CURVE>(list, from->geometry_ptr_);
    sense_data_ = from->sense_data_;
}

void EDGE::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(start_ptr_);
    list.add(end_ptr_);
    list.add(coedge_ptr_);
    list.add(geometry_ptr_);
}

// A plain class: the scan above is its own fields, which its fix-up resolves; a byte image may
// back it up while it holds no cache. A member added to the class fails here, to be checked
// against both again.
static_assert(sizeof(EDGE) == 88 && sizeof(EDGE) <= plain_image_most, "edge: check its plain declaration again");

namespace {

// The order follows copy_scan, and the returned count has to match the number of slots filled.
int edge_fields(ENTITY const *e, ENTITY *to[plain_most_scanned]) {
    EDGE const *d = static_cast<EDGE const *>(e);
    to[0] = d->start();
    to[1] = d->end();
    to[2] = d->coedge();
    to[3] = d->geometry();
    return 4;
}

// A byte copy would duplicate the pointers to the box and the interval and give each two owners,
// so an edge holding either is refused.
bool edge_image(ENTITY const *e) {
    // The stored range is an owned cache too, which the copy drops.
    EDGE const *d = static_cast<EDGE const *>(e);
    return d->bound() == nullptr && !d->param_range_stored() && EDGE::free_list().data != nullptr;
}

plain_class_declaration const edge_plain(typeid(EDGE), edge_fields, edge_image, is_EDGE);

}  // namespace

void EDGE::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    debug_old_pointer("Coedge pointer", coedge_ptr_, fp);
    debug_new_pointer("Start vertex", start_ptr_, fp);
    // The pointer calls run even when fp is null, but the parameters are skipped then, since
    // finding them may mean evaluating the curve for no output.
    if (fp)
        debug_real("Start parameter", start_param(), fp);
    debug_new_pointer("End vertex", end_ptr_, fp);
    if (fp)
        debug_real("End parameter", end_param(), fp);
    debug_new_pointer("Curve geometry", geometry_ptr_, fp);
    debug_string("Sense", sense_data_ ? "reversed" : "forward", fp);
    debug_box(box_.get(), fp);
}
