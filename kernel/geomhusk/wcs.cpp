/*
 * Implements a saved coordinate system that holds a transform and its inverse side by side,
 * together with one module-wide pointer to the active system and the callbacks told about it. A
 * placement change goes through set_to_model, which inverts, backs up, stores and then notifies,
 * in that order. The free functions accept a null pointer and answer with the identity, and their
 * forms without a WCS argument pass the active pointer on to them. That pointer owns nothing, so
 * losing, rolling back the creation of and destroying a WCS each clear it.
 */
#include "kernel/geomhusk/wcs.h"

#include <math.h>

#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"

ENTITY_DEF(WCS, ENTITY, "wcs")

void WCS_anchor() {}

namespace {

// Not owned: whoever made the WCS keeps it (lose clears this first).
constinit WCS *active_wcs = nullptr;

// A static object, because wcs_to_model and wcs_to_wcs answer by reference and the reference must
// outlive the call when there is no WCS.
transf const &identity_transf() {
    static transf const identity;
    return identity;
}

// The cast picks the product for plain vectors, whose result may have another length when t
// scales, so it is normalised again.
unit_vector transformed(unit_vector const &u, transf const &t) {
    return normalise(static_cast<vector const &>(u) * t);
}

bool finite(vector const &v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// A saved placement the WCS can invert: finite, not sheared, a scaling away from 0.
bool invertible(transf const &t) {
    // The finite test on the scaling is needed beside the test for 0, since a NaN compares unequal
    // to 0 and would pass.
    if (t.shear() || !std::isfinite(t.scaling()) || t.scaling() == 0.0 || !finite(t.translation()))
        return false;
    // The matrix is looked at row by row because a bad element in it need not show in the scaling
    // or the translation.
    matrix const m = t.affine();
    for (int i = 0; i < 3; ++i)
        if (!finite(m.row(i)))
            return false;
    return true;
}

// Quiet for a WCS that is not active, so callers need not test first.
void tell_modified(WCS *wcs) {
    if (wcs != nullptr && wcs == active_wcs)
        get_WCS_callback_list().execute(WCS_ACTIVE_MODIFIED, wcs, wcs);
}

}  // namespace

// ---- the entity

WCS::WCS() {}

WCS::WCS(transf const &t) : WCS(t, t.inverse()) {}

WCS::WCS(transf const &to_model, transf const &to_wcs) : to_model_(to_model), to_wcs_(to_wcs) {}

WCS::WCS(WCS const &other) : ENTITY(other), to_model_(other.to_model_), to_wcs_(other.to_wcs_) {}

WCS &WCS::operator=(WCS const &other) {
    if (this != &other) {
        ENTITY::operator=(other);
        to_model_ = other.to_model_;
        to_wcs_ = other.to_wcs_;
    }
    return *this;
}

WCS::~WCS() {
    check_destroy();
    // A WCS freed with its history while active (never lost) leaves no dangling active pointer;
    // no callback runs from a destructor.
    if (active_wcs == this)
        active_wcs = nullptr;
}

// Unlike set_to_model this makes no backup and tells no callback; restore_common uses it to fill
// in a WCS being read.
void WCS::store(transf const &t) {
    transf const inverse = t.inverse();
    to_model_ = t;
    to_wcs_ = inverse;
}

position WCS::origin() const { return position(0.0, 0.0, 0.0) * to_model_; }
unit_vector WCS::x_axis() const { return transformed(::x_axis, to_model_); }
unit_vector WCS::y_axis() const { return transformed(::y_axis, to_model_); }
unit_vector WCS::z_axis() const { return transformed(::z_axis, to_model_); }
unit_vector WCS::to_model(unit_vector const &u) const { return transformed(u, to_model_); }
unit_vector WCS::to_wcs(unit_vector const &u) const { return transformed(u, to_wcs_); }

// The inverse comes first, so if it raises, neither the history nor the fields have been touched.
// The backup has to precede both writes to keep the old state, and the callbacks run last so that
// they see the two transforms matching.
void WCS::set_to_model(transf const &t) {
    transf const inverse = t.inverse();
    backup();
    to_model_ = t;
    to_wcs_ = inverse;
    tell_modified(this);
}

// A point is multiplied from the left, so t acts in model space after the old placement: an origin
// at (1, 0, 0) followed by a translation of (0, 2, 0) ends at (1, 2, 0).
void WCS::operator*=(transf const &t) { set_to_model(to_model_ * t); }

int WCS::apply_transform(transf const &t, ENTITY_LIST &list, int) {
    // The list records what has already been moved, so a WCS reached twice in one operation is
    // transformed once; the second visit still answers 1.
    if (list.lookup(this) < 0) {
        list.add(this);
        trans_attrib(this, t);
        *this *= t;
    }
    return 1;
}

// Deactivation comes before ENTITY::lose, so the callbacks receive the old WCS before it is lost.
void WCS::lose() {
    if (active_wcs == this)
        wcs_set_active(nullptr);
    ENTITY::lose();
}

// A roll does not pass through set_to_model, so the callbacks are told from here; tell_modified
// drops the notice for a WCS that is not active.
void WCS::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type == CREATE_BULLETIN && active_wcs == this)
        wcs_set_active(nullptr);
    else if (type == CHANGE_BULLETIN)
        tell_modified(this);
    (void)other;
}

// restore_common reads the base part and then the transform, so the order of writing here must
// stay in step with it.
void WCS::save_common(ENTITY_LIST &list) const {
    write_id_level("wcs", WCS_LEVEL);
    ENTITY::save_common(list);
    write_transf(to_model_);
}

void WCS::restore_common() {
    ENTITY::restore_common();
    transf const t = read_transf();
    // The inverse is recomputed, never read: a placement that cannot be inverted is a damaged
    // record.
    if (!invertible(t))
        sys_error(BAD_ENTITY_ID);
    store(t);
}

// The class adds no entity pointers to its base, so there is nothing more to fix here or to scan
// in copy_scan. A new pointer field would need both extended.
void WCS::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

// Both transforms are copied, so no inverse is computed and the copy cannot be refused for one.
void WCS::copy_common(ENTITY_LIST &list, WCS const *from) {
    ENTITY::copy_common(list, from);
    to_model_ = from->to_model_;
    to_wcs_ = from->to_wcs_;
}

void WCS::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void WCS::debug_ent(FILE *fp) const {
    ENTITY::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_title("to model transf", fp);
    to_model_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
    debug_title("to wcs transf", fp);
    to_wcs_.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}

// ---- a possibly null WCS

transf const &wcs_to_model(WCS const *wcs) { return wcs ? wcs->to_model() : identity_transf(); }
transf const &wcs_to_wcs(WCS const *wcs) { return wcs ? wcs->to_wcs() : identity_transf(); }
position wcs_origin(WCS const *wcs) { return wcs ? wcs->origin() : position(0.0, 0.0, 0.0); }
unit_vector wcs_x_axis(WCS const *wcs) { return wcs ? wcs->x_axis() : ::x_axis; }
unit_vector wcs_y_axis(WCS const *wcs) { return wcs ? wcs->y_axis() : ::y_axis; }
unit_vector wcs_z_axis(WCS const *wcs) { return wcs ? wcs->z_axis() : ::z_axis; }
position to_model(WCS const *wcs, position const &p) { return wcs ? wcs->to_model(p) : p; }
vector to_model(WCS const *wcs, vector const &v) { return wcs ? wcs->to_model(v) : v; }
unit_vector to_model(WCS const *wcs, unit_vector const &u) { return wcs ? wcs->to_model(u) : u; }
position to_wcs(WCS const *wcs, position const &p) { return wcs ? wcs->to_wcs(p) : p; }
vector to_wcs(WCS const *wcs, vector const &v) { return wcs ? wcs->to_wcs(v) : v; }
unit_vector to_wcs(WCS const *wcs, unit_vector const &u) { return wcs ? wcs->to_wcs(u) : u; }

// ---- callbacks

WCS_callback::~WCS_callback() {}

void WCS_callback::execute(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) {
    if (type == WCS_ACTIVE_CHANGED)
        obri_printf("Active WCS changed from %p to %p\n", static_cast<void *>(old_wcs),
                    static_cast<void *>(new_wcs));
    else if (type == WCS_ACTIVE_MODIFIED)
        obri_printf("The Active WCS was modified\n");
}

WCS_function_callback::~WCS_function_callback() {}

void WCS_function_callback::execute(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) {
    if (function_)
        function_(type, old_wcs, new_wcs);
}

WCS_callback_list::~WCS_callback_list() {}

// The next link is read after the callback has run, so a callback must still exist when its
// execute returns. The cast is unchecked: the list may hold only WCS_callback objects.
void WCS_callback_list::execute(wcs_change_type type, WCS *old_wcs, WCS *new_wcs) {
    for (toolkit_callback *cb = first_; cb; cb = cb->next())
        static_cast<WCS_callback *>(cb)->execute(type, old_wcs, new_wcs);
}

// Built on the first call, so callbacks can be registered during the start-up of other modules.
WCS_callback_list &get_WCS_callback_list() {
    static WCS_callback_list list;
    return list;
}

void register_wcs_change_callback(wcs_change_function fn) {
    get_WCS_callback_list().add(new WCS_function_callback(fn));
}

// ---- the active WCS

WCS *wcs_get_active() { return active_wcs; }

// The pointer changes before the callbacks run, so one that asks wcs_get_active gets the new WCS.
// The answer lets a caller put the old one back later.
WCS *wcs_set_active(WCS *wcs) {
    WCS *old = active_wcs;
    active_wcs = wcs;
    get_WCS_callback_list().execute(WCS_ACTIVE_CHANGED, old, wcs);
    return old;
}

// The forms without a WCS look at the active pointer on each call. These two answer by value, so a
// result kept by the caller does not follow a later change.
transf wcs_active_to_model() { return wcs_to_model(active_wcs); }
transf wcs_model_to_active() { return wcs_to_wcs(active_wcs); }
position wcs_origin() { return wcs_origin(active_wcs); }
unit_vector wcs_x_axis() { return wcs_x_axis(active_wcs); }
unit_vector wcs_y_axis() { return wcs_y_axis(active_wcs); }
unit_vector wcs_z_axis() { return wcs_z_axis(active_wcs); }
position to_model(position const &p) { return to_model(active_wcs, p); }
vector to_model(vector const &v) { return to_model(active_wcs, v); }
unit_vector to_model(unit_vector const &u) { return to_model(active_wcs, u); }
position to_wcs(position const &p) { return to_wcs(active_wcs, p); }
vector to_wcs(vector const &v) { return to_wcs(active_wcs, v); }
unit_vector to_wcs(unit_vector const &u) { return to_wcs(active_wcs, u); }

// With origin (0, 0, 0), x_point (2, 0, 0) and xy_point (1, 3, 0), x is (1, 0, 0), z is (0, 0, 3)
// and y becomes (0, 1, 0). As x has unit length, the length of z is the distance of xy_point from
// the x axis, which is what the zero test measures.
outcome wcs_create(position const &origin, position const &x_point, position const &xy_point, WCS *&wcs) {
    wcs = nullptr;
    unit_vector const x = normalise(x_point - origin);
    vector const z = x * (xy_point - origin);
    if (is_zero(z))
        return outcome(COLLINEAR_POINTS);
    unit_vector const y = normalise(z * x);
    wcs = new WCS(coordinate_transf(origin, x, y));
    return outcome(0);
}

// The full frame without its trace lines.
outcome wcs_set_origin(WCS *wcs, position const &p) {
    // The offset p less the old origin is in model space and is applied after the old placement,
    // so the axes stay: from origin (1, 2, 3) to p (4, 2, 3) it is (3, 0, 0).
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        if (wcs == nullptr)
            result = outcome(NOT_VALID_ENTITY);
        else
            wcs->set_to_model(wcs->to_model() * translate_transf(p - wcs->origin()));
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    return result;
}
