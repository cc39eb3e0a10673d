/*
 * Implements the curve-surface intersection record and the bounds that describe the ends of a
 * curve. Records draw their memory from a free list private to the class, reached through one
 * accessor that operator new and delete share. Bounds are filled either from parameters the caller
 * gives or by asking the curve for them, and the kind stored with each end tells whether that end
 * is a real bound. The printing functions follow the fuzzy flag and these kinds in choosing what
 * to show.
 */
#include "kernel/kernint/intsfsf/curve_surf_int.h"

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/heap/freelist.h"

namespace {
// In line in its operator new and delete: a record is taken and given back at every
// intersection.
[[gnu::always_inline]] inline free_list_desc &curve_surf_int_free_list() {
    // A static inside the function is constructed at the first call, so a record created by
    // another file's static initialiser still finds the list ready.
    static free_list_desc list("curve_surf_int", sizeof(curve_surf_int));
    return list;
}
// Made at load, so that the list exists from load to exit.
struct make_free_list {
    make_free_list() { curve_surf_int_free_list(); }
} free_list_at_load;
}  // namespace

curve_surf_userdata::~curve_surf_userdata() {}

// The size is ignored because the list is set up for blocks of sizeof(curve_surf_int); a derived
// class with more data would need its own operators.
void *curve_surf_int::operator new(size_t) { return curve_surf_int_free_list().allocate(); }
void curve_surf_int::operator delete(void *p) { curve_surf_int_free_list().discard(p); }

curve_surf_int::curve_surf_int(curve_surf_int *nxt, position const &pt, double t, curve_surf_rel low,
                               curve_surf_rel high)
    : next(nxt), point(pt), param(t), uv(0.0, 0.0), fuzzy(0), low_param(t), high_param(t), low_rel(low),
      high_rel(high), user_data(nullptr) {
    // Passing cur_surf_unknown explicitly has the same effect as leaving the argument out, so
    // high_rel stays unknown only when low is unknown too.
    if (high == cur_surf_unknown)
        high_rel = low == cur_surf_inside ? cur_surf_outside : low == cur_surf_outside ? cur_surf_inside : low;
}

// Unlike the copy of a curve_curve_int, this one starts unlinked, so the caller need not clear
// next.
curve_surf_int::curve_surf_int(curve_surf_int const &o)
    : next(nullptr), point(o.point), param(o.param), uv(o.uv), fuzzy(o.fuzzy), low_param(o.low_param),
      high_param(o.high_param), low_rel(o.low_rel), high_rel(o.high_rel), user_data(nullptr) {}

curve_surf_int::~curve_surf_int() { delete user_data; }

void curve_surf_int::debug(FILE *fp) const {
    point.debug(fp);
    obri_fprintf(fp, " (");
    // A fuzzy record prints its parameter interval as low:high in place of the single parameter.
    if (fuzzy) {
        debug_real(low_param, fp);
        obri_fprintf(fp, ":");
        debug_real(high_param, fp);
    } else {
        debug_real(param, fp);
    }
    obri_fprintf(fp, "), %s:%s, (", curve_surf_rel_name(low_rel), curve_surf_rel_name(high_rel));
    uv.debug(fp);
    obri_fprintf(fp, ")");
}

curve_bounds::curve_bounds(int on_start, position const *start, double start_t, int on_end, position const *end,
                           double end_t)
    : start_point(0.0, 0.0, 0.0), start_param(0.0), start_kind(bound_none), end_point(0.0, 0.0, 0.0),
      end_param(0.0), end_kind(bound_none) {
    // The pointer decides whether the end exists. With a null pointer the parameter and the flag
    // are ignored, and the end keeps zero values and bound_none.
    if (start) {
        start_point = *start;
        start_param = start_t;
        start_kind = on_start ? bound_on : bound_off;
    }
    if (end) {
        end_point = *end;
        end_param = end_t;
        end_kind = on_end ? bound_on : bound_off;
    }
}

curve_bounds::curve_bounds(position const *start, double start_t, position const *end, double end_t)
    : start_point(0.0, 0.0, 0.0), start_param(0.0), start_kind(bound_none), end_point(0.0, 0.0, 0.0),
      end_param(0.0), end_kind(bound_none) {
    if (start) {
        start_point = *start;
        start_param = start_t;
        start_kind = bound_unknown;
    }
    if (end) {
        end_point = *end;
        end_param = end_t;
        end_kind = bound_unknown;
    }
}

// An absent end still receives the point and parameter of the range end, but its kind is
// bound_none. Code that needs to know whether the caller gave a bound must therefore test the kind
// and not the values.
curve_bounds::curve_bounds(curve const &cur, position const *start, position const *end) {
    interval r = cur.param_range();
    if (start) {
        start_point = *start;
        start_param = cur.param(*start);
        start_kind = bound_unknown;
    } else {
        start_kind = bound_none;
        start_param = r.start_pt();
        start_point = cur.eval_position(start_param);
    }
    if (end) {
        end_point = *end;
        end_param = cur.param(*end);
        end_kind = bound_unknown;
    } else {
        end_kind = bound_none;
        end_param = r.end_pt();
        end_point = cur.eval_position(end_param);
    }
    double p = cur.param_period();
    // On a curve of period 360, a start at 350 and an end at 10 give an end parameter of 370.
    // Equality counts as well, so the same point given for both ends means one full turn and not
    // an empty stretch.
    if (p != 0.0 && end_param <= start_param)
        end_param += p;
    // This serves a closed curve that reports period 0: with range 0 to 1, a start at 0.8 and an
    // end at 0.2, the end becomes 1.2.
    if (cur.closed() && end_param <= start_param)
        end_param += r.end_pt() - r.start_pt();
}

template <>
curve_bounds &null_ref_object<curve_bounds>() {
    // Every call returns the same static object, so its address is constant for the whole run.
    static curve_bounds sentinel(0, nullptr, 0.0, 0, nullptr, 0.0);
    return sentinel;
}

void curve_bounds::debug(FILE *fp) const { debug_curve_bounds(this, fp); }

// Null bounds print without a line break, while real bounds always finish the line with their end
// part.
void debug_curve_bounds(curve_bounds const *b, FILE *fp) {
    if (b == nullptr) {
        obri_fprintf(fp, "NULL");
        return;
    }
    if (b->start_kind != bound_none) {
        b->start_point.debug(fp);
        obri_fprintf(fp, " (");
        debug_real(b->start_param, fp);
        obri_fprintf(fp, ", %s), ", curve_bound_kind_name(b->start_kind));
    } else {
        obri_fprintf(fp, "no start bound, ");
    }
    if (b->end_kind != bound_none) {
        b->end_point.debug(fp);
        obri_fprintf(fp, " (");
        debug_real(b->end_param, fp);
        obri_fprintf(fp, ", %s)\n", curve_bound_kind_name(b->end_kind));
    } else {
        obri_fprintf(fp, "no end bound\n");
    }
}
