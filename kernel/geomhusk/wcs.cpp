#include "kernel/geomhusk/wcs.h"

#include "kernel/geomhusk/geomhusk_errmod.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"

namespace {

WCS *active_wcs = nullptr;

// The normal of the plane of the three points, or zero length when they are collinear.
vector plane_normal(position const &origin, position const &x_point, position const &y_point) {
    vector const x = x_point - origin;
    vector const y = y_point - origin;
    double const lx = x.len(), ly = y.len();
    if (lx <= resabs || ly <= resabs)
        return vector(0.0, 0.0, 0.0);
    vector const n = x * y;
    // The distance of the y point from the x axis decides.
    if (n.len() <= resabs * lx)
        return vector(0.0, 0.0, 0.0);
    return n;
}

}  // namespace

WCS::WCS(position const &origin, position const &x_point, position const &y_point) {
    vector const x = x_point - origin;
    vector const n = plane_normal(origin, x_point, y_point);
    unit_vector const x_dir = normalise(x);
    unit_vector const y_dir = normalise(n * x);
    to_model_ = coordinate_transf(origin, x_dir, y_dir);
    to_wcs_ = to_model_.inverse();
}

position WCS::origin() const { return position(0.0, 0.0, 0.0) * to_model_; }

wcs_callback::~wcs_callback() {}
void wcs_callback::set_active(WCS *, WCS *) {}

wcs_callback_list::~wcs_callback_list() {}

void wcs_callback_list::set_active(WCS *old_wcs, WCS *new_wcs) {
    for (toolkit_callback *cb = first_; cb; cb = cb->next())
        static_cast<wcs_callback *>(cb)->set_active(old_wcs, new_wcs);
}

wcs_callback_list &get_wcs_callback_list() {
    static wcs_callback_list list;
    return list;
}

void add_wcs_callback(wcs_callback *cb) { get_wcs_callback_list().add(cb); }
void remove_wcs_callback(wcs_callback *cb) { get_wcs_callback_list().remove(cb); }

outcome wcs_create(position const &origin, position const &x_point, position const &y_point, WCS *&wcs) {
    wcs = nullptr;
    if (plane_normal(origin, x_point, y_point).len() == 0.0)
        return outcome(COLLINEAR_POINTS);
    wcs = new WCS(origin, x_point, y_point);
    return outcome(0);
}

WCS *wcs_get_active() { return active_wcs; }

WCS *wcs_set_active(WCS *wcs) {
    WCS *old = active_wcs;
    active_wcs = wcs;
    get_wcs_callback_list().set_active(old, wcs);
    return old;
}
