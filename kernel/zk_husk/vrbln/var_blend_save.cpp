// Saving, restoring and printing a variable-radius blend. From save version 108 the record is
// the blend base's, then the slicing curve and the convexity; version 107 holds the older
// record, which only the surface-surface kind can be read back from (under its old name);
// older versions cannot hold a variable-radius blend at all.

#include <string.h>

#include <string>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/restore_cu_def.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/blend_support.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_blend_save.h"
#include "kernel/zk_husk/vrbln/var_blend_spl_sur.h"
#include "kernel/zk_husk/vrbln/var_cross_section.h"
#include "kernel/zk_husk/vrbln/var_radius.h"
#include "kernel/zk_husk/vrbln/vrbln_errmod.h"
#include "outside/nurbkit/bs2_curve.h"

// The error module (vrbln_errmod.cpp) and var_blend_spl_sur_type (var_blend_spl_sur.cpp) are
// registered at load with this file's objects.
void var_blend_spl_sur_anchor() {}

namespace {
enum_entry const closed_forms_entries[] = {
    {CLOSURE_OPEN, "open"}, {CLOSURE_CLOSED, "closed"}, {CLOSURE_PERIODIC, "periodic"}, {CLOSURE_UNSET, "unset"},
    {-9999, nullptr},
};

// The one name under which the older record can be read back.
bool saves_under_old_name(var_blend_spl_sur const &b) {
    char const *name = b.type_name();
    return name != nullptr && strcmp(name, "varblndsur") == 0;
}

// Whether the exact record can be written at the current save version; raises before anything
// is written when it cannot.
void check_save_version(var_blend_spl_sur const &b) {
    if (save_version_number > 107)
        return;
    if (save_version_number == 107 && saves_under_old_name(b) && b.left_rad() != nullptr)
        return;
    sys_error(BAD_SAVE_FORMAT);
}

// One side of the older record: 0, or 1 and the support's parameter curve as a pcurve.
void save_old_pcurve(blend_support const *s, double fitol) {
    bs2_curve c = s != nullptr ? s->bs2_cur() : nullptr;
    surface const *sf = s != nullptr ? s->support_surf() : nullptr;
    if (c == nullptr || sf == nullptr) {
        write_int(0);
        return;
    }
    write_int(1);
    pcurve const pc(bs2_curve_copy(c), fitol, *sf);
    pc.save_data();
}
}  // namespace

enum_table const closed_forms_table(closed_forms_entries);

void var_blend_spl_sur::save() const {
    if (save_version_number < 106 && save_unknown_subtype_as_approx_on()) {
        save_as_approx();
        return;
    }
    check_save_version(*this);
    subtype_object::save();
}

void var_blend_spl_sur::save_data() const {
    check_save_version(*this);
    if (save_version_number > 107) {
        blend_spl_sur::save_data();
        save_curve(slicing_curve);
        write_newline(0);
        write_logical(convex_flag, 200, "concave", "convex");
        write_newline(0);
        return;
    }
    // The older record.
    spl_sur::save_data();
    save_surface(left_support != nullptr ? left_support->support_surf() : nullptr);
    write_newline(0);
    save_surface(right_support != nullptr ? right_support->support_surf() : nullptr);
    write_newline(0);
    write_int(convex_flag);
    write_newline(0);
    save_old_pcurve(left_support, initial_fitol);
    write_newline(0);
    save_old_pcurve(right_support, initial_fitol);
    write_newline(0);
    save_curve(def_curve);
    write_newline(0);
    blend_spl_sur::left_radius->save();
    write_newline(0);
    var_radius const *right = blend_spl_sur::right_radius;
    int const same = right == nullptr || right == blend_spl_sur::left_radius;
    write_int(same);
    if (!same) {
        right->save();
        write_newline(0);
    }
    if (cross_section != nullptr)
        cross_section->save();
    else
        var_cross_section(CIRCULAR).save();
    write_newline(0);
    write_real(u_range.start_pt());
    write_real(u_range.end_pt());
    write_real(v_range.start_pt());
    write_real(v_range.end_pt());
    write_newline(0);
    write_int(u_closure);
    write_int(v_closure);
}

void var_blend_spl_sur::restore_data() {
    blend_spl_sur::restore_data();
    // This kind makes its own approximation next: one the base left to first use comes first.
    settle();
    slicing_curve = restore_curve();
    convex_flag = read_logical("concave", "convex");
    save_slice = new v_bl_contacts(this);
    // Every use needs the approximation, and a save would write the blend without one: a blend
    // whose slices cannot be made (damaged supports) is refused.
    if (!old_make_approximating_surface(resfit))
        sys_error(BAD_VAR_BLEND);
}

void var_blend_spl_sur::debug(char const *leader, int brief, FILE *fp) const {
    if (fp != nullptr)
        obri_fprintf(fp, "variable radius blend\n%s", leader != nullptr ? leader : "");
    debug_data(leader, brief, fp);
}

void var_blend_spl_sur::debug_data(char const *leader, int brief, FILE *fp) const {
    char const *lead = leader != nullptr ? leader : "";
    blend_spl_sur::debug_data(lead, brief, fp);
    if (fp == nullptr)
        return;
    debug_newline(fp);
    obri_fprintf(fp, "%sSlicing Plane Definition Curve:\t", lead);
    if (slicing_curve == nullptr) {
        obri_fprintf(fp, "\tNULL");
    } else {
        std::string const inner = std::string(lead) + "\t";
        slicing_curve->debug(inner.c_str(), fp);
    }
    obri_fprintf(fp, convex_flag ? "%sConvex." : "%sConcave.", lead);
    debug_newline(fp);
}
