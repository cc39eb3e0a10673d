/*
 * Keeps the parameter range and calibration flag that the radius forms share, and supplies
 * defaults for what a form does not override. Forms that hold values along the range extend
 * methods such as split and negate so that values and range stay in step. Saving writes a form
 * identifier, the common record and then the form's own data. Restoring turns that identifier into
 * a name, looks it up in a linked list of registrations and calls the function found, so a form
 * must be registered before its records are read.
 */
#include "kernel/zk_husk/vrbln/var_radius.h"

#include <math.h>
#include <string.h>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"

var_radius::~var_radius() {}

var_radius &var_radius::operator=(var_radius const &o) {
    calibrated_ = o.calibrated_;
    start_param_ = o.start_param_;
    end_param_ = o.end_param_;
    return *this;
}

// A form without its own eval, such as the fixed width, reports a radius of -1 and zero
// derivatives at any t.
void var_radius::eval(double, double *r, double *r1, double *r2, double *r3) const {
    if (r)
        *r = -1.0;
    if (r1)
        *r1 = 0.0;
    if (r2)
        *r2 = 0.0;
    if (r3)
        *r3 = 0.0;
}

double var_radius::start_radius() const { return -1.0; }
double var_radius::end_radius() const { return -1.0; }
double var_radius::start_deriv1() const { return 0.0; }
double var_radius::end_deriv1() const { return 0.0; }

int var_radius::operator==(var_radius const &o) const {
    if (this == &o)
        return 1;
    // The raw fields are compared, so an unset range stored as 1, 0 differs from 0, 1 although
    // param_range reads both as [0, 1].
    return form() == o.form() && calibrated_ == o.calibrated_ && fabs(start_param_ - o.start_param_) < resabs &&
           fabs(end_param_ - o.end_param_) < resabs;
}

int var_radius::operator!=(var_radius const &o) const { return !(*this == o); }
void var_radius::operator*=(transf const &) {}

void var_radius::shift(double d) {
    start_param_ += d;
    end_param_ += d;
}

// Unlike calibrate_radius, this leaves the calibration flag as it was.
void var_radius::reparam(double a, double b) {
    start_param_ = a;
    end_param_ = b;
}

void var_radius::trim_to_range(interval const &i) {
    start_param_ = i.start_pt();
    end_param_ = i.end_pt();
    calibrated_ = 1;
}

void var_radius::calibrate_radius(double a, double b) {
    start_param_ = a;
    end_param_ = b;
    calibrated_ = 1;
}

// Allocates nothing. The start is tested first, so in a range no longer than twice resnor any t
// counts as an end, and one near both ends puts the whole in out[1].
int var_radius::split_at_end(double t, double t0, double t1, var_radius *out[2]) {
    if (t <= t0 + resnor) {
        out[0] = nullptr;
        out[1] = this;
        return 1;
    }
    if (t >= t1 - resnor) {
        out[0] = this;
        out[1] = nullptr;
        return 1;
    }
    return 0;
}

void var_radius::split(double t, var_radius *out[2]) {
    // The raw fields, not the ordered range.
    if (split_at_end(t, start_param_, end_param_, out))
        return;
    out[0] = this;
    // The copy must be taken before this end moves, or the upper part would lose the old end: [0,
    // 10] split at 4 gives [0, 4] here and [4, 10] in the copy.
    out[1] = copy();
    set_end_param(t);
    out[1]->set_start_param(t);
}

// Only the end moves; whether o starts where this one ends is not checked here. A different form
// is ignored.
void var_radius::append(var_radius &o) {
    if (o.form() == form())
        end_param_ = o.param_range().end_pt();
}

void var_radius::negate() {
    // The ends change places as well as sign, which keeps them in order: [2, 5] becomes [-5, -2].
    // An uncalibrated range is left alone.
    if (calibrated_) {
        double const s = start_param_;
        start_param_ = -end_param_;
        end_param_ = -s;
    }
}

bs2_curve var_radius::make_bs2() const { return nullptr; }
int var_radius::implicit_var_radius() const { return 0; }
int var_radius::is_zero(double) const { return 0; }

// restore_base reads these three in the same order.
void var_radius::save_data() const {
    write_logical(calibrated_, 200, "uncalibrated", "calibrated");
    write_real(start_param_);
    write_real(end_param_);
}

namespace {
// The int a form writes before version 200 (not its form number).
int old_form_int(int form) {
    // The form numbers are variables filled in at registration, not constants, so they cannot be
    // case labels. The results index old_names in restore_radius.
    if (form == VAR_RAD_TWO_ENDS)
        return 0;
    if (form == VAR_RAD_FUNCTIONAL)
        return 1;
    if (form == VAR_RAD_FIXED_WIDTH)
        return 2;
    return 3;
}
}  // namespace

void var_radius::save() const {
    if (save_version_number >= 200)
        write_id(type_name());
    else
        write_int(old_form_int(form()));
    save_data();
    save_form();
}

void var_radius::restore_base() {
    calibrated_ = read_logical("uncalibrated", "calibrated");
    start_param_ = read_real();
    end_param_ = read_real();
}

// The identifier must already have been read, as restore_radius does; what follows mirrors save.
void var_radius::restore_data() {
    restore_base();
    restore_form();
}

void var_radius::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_title("\tVariable Radius", fp);
    debug_newline(fp);
    debug_real("\tRad Start Param", start_param_, fp);
    debug_real("\tRad End Param", end_param_, fp);
    if (calibrated_)
        obri_fprintf(fp, "%sCalibrated.\n", leader);
    else
        obri_fprintf(fp, "\t%sNot Calibrated.\n", leader);
}

// ---- the registry

namespace {
// Constant-initialised head: a registration running first finds it ready.
var_radius_restore_def *registry_head = nullptr;
// Not lowered when a registration is destroyed, so a form number is not handed out twice.
int registered_forms = 0;
}  // namespace

// The new entry goes to the front, so of two with the same name find returns the later one. The
// name is kept as a pointer and must outlive the entry.
var_radius_restore_def::var_radius_restore_def(char const *name, var_radius_restore_fn fn, int &form)
    : name_(name), fn_(fn), next_(registry_head) {
    registry_head = this;
    form = registered_forms++;
}

var_radius_restore_def::~var_radius_restore_def() {
    // p points at the link that leads to the current entry, so the head and an inner entry are
    // unlinked by the same assignment.
    for (var_radius_restore_def **p = &registry_head; *p != nullptr; p = &(*p)->next_)
        if (*p == this) {
            *p = next_;
            break;
        }
}

var_radius_restore_fn var_radius_restore_def::find(char const *name) {
    if (name == nullptr)
        return nullptr;
    for (var_radius_restore_def const *d = registry_head; d != nullptr; d = d->next_)
        if (strcmp(d->name_, name) == 0)
            return d->fn_;
    return nullptr;
}

var_radius *restore_radius() {
    char name[257];
    if (restore_version_number >= 200) {
        read_id(name, sizeof name);
    } else {
        // Old files write 2 for a fixed width and 3 for an elliptical radius; both read back.
        static char const *const old_names[] = {"two_ends", "functional", "fixed_width", "elliptical"};
        int const n = read_int();
        // The check must come before n is used as an index into the four names.
        if (n < 0 || n > 3)
            sys_error(UNRECOGNIZED_RADIUS_FORM);
        strcpy(name, old_names[n]);
    }
    // Old and new records meet here: an old 2 has become "fixed_width" and is looked up like a
    // saved name.
    var_radius_restore_fn fn = var_radius_restore_def::find(name);
    if (fn == nullptr)
        sys_error(UNRECOGNIZED_RADIUS_FORM);
    return fn();
}
