/*
 * Implements the record of one surface-surface intersection, either a curve or an isolated point,
 * and the terminators at its ends. A record owns its curve, parameter curves, split parameters and
 * auxiliary surface, but shares its terminators through a use count. Construction adds a use for
 * each end and destruction removes it, the last removal deleting the terminator. Both classes take
 * their memory from free lists of their own.
 */
#include "kernel/kernint/intsfsf/surf_surf_int.h"

#include "kernel/kernint/intsfsf/intsfsf_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
// In line in its operator new and delete: a record is taken and given back at every
// intersection.
[[gnu::always_inline]] inline free_list_desc &surf_surf_int_free_list() {
    static free_list_desc list("surf_surf_int", sizeof(surf_surf_int));
    return list;
}
// In line in its operator new and delete: a record is taken and given back at every
// intersection.
[[gnu::always_inline]] inline free_list_desc &surf_surf_term_free_list() {
    static free_list_desc list("surf_surf_term", sizeof(surf_surf_term));
    return list;
}
// Made at load, so that the lists exist from load to exit.
struct make_free_lists {
    // Calling both accessors once is enough, since each constructs its static list on the first
    // call.
    make_free_lists() {
        surf_surf_int_free_list();
        surf_surf_term_free_list();
    }
} free_lists_at_load;
}  // namespace

// The requested size is ignored, here and for the terminator, because each list is set up for the
// size of exactly one class.
void *surf_surf_int::operator new(size_t) { return surf_surf_int_free_list().allocate(); }
void surf_surf_int::operator delete(void *p) { surf_surf_int_free_list().discard(p); }
void *surf_surf_term::operator new(size_t) { return surf_surf_term_free_list().allocate(); }
void surf_surf_term::operator delete(void *p) { surf_surf_term_free_list().discard(p); }

surf_surf_term_data::~surf_surf_term_data() {}

// The count starts at zero: creating a terminator is not a use, and the record that takes it adds
// the first one.
surf_surf_term::surf_surf_term(position const &pt)
    : use_count(0), point(pt), uv1(0.0, 0.0), uv2(0.0, 0.0), params_known(0), user_data(nullptr) {}

// A null pointer gives (0, 0) for that surface, yet params_known is set in every case. To leave
// the parameters unset, use the constructor that takes only the point.
surf_surf_term::surf_surf_term(position const &pt, par_pos const *p1, par_pos const *p2)
    : use_count(0), point(pt), uv1(p1 ? *p1 : par_pos(0.0, 0.0)), uv2(p2 ? *p2 : par_pos(0.0, 0.0)),
      params_known(1), user_data(nullptr) {}

surf_surf_term::surf_surf_term(surf_surf_term const &o)
    : use_count(o.use_count), point(o.point), uv1(o.uv1), uv2(o.uv2), params_known(o.params_known),
      user_data(nullptr) {}

surf_surf_term::~surf_surf_term() { delete user_data; }

// The terminator may be gone when this returns, so the caller must not touch it afterwards. One
// that was never added is deleted by the first call, as its count drops to -1.
void surf_surf_term::remove() {
    if (--use_count <= 0)
        delete this;
}

void surf_surf_term::debug(FILE *fp) const {
    point.debug(fp);
    obri_fprintf(fp, " (");
    // The address is printed so that a terminator shared by several records can be recognised in
    // the output.
    debug_pointer(this, fp);
    obri_fprintf(fp, "), ");
    if (params_known) {
        obri_fprintf(fp, "(");
        uv1.debug(fp);
        obri_fprintf(fp, "), (");
        uv2.debug(fp);
        obri_fprintf(fp, ")");
    } else {
        obri_fprintf(fp, "parameters unset");
    }
}

surf_surf_int::surf_surf_int(curve *cur, surf_surf_int *nxt, surf_surf_term *start, surf_surf_term *end)
    : next(nxt), int_kind(int_normal), left_containment{surf_inside, surf_outside},
      right_containment{surf_outside, surf_inside}, split_params(nullptr), split_count(0), start_term(nullptr),
      start_param(0.0), end_term(nullptr), end_param(0.0), int_curve(nullptr), pcurve1(nullptr), pcurve2(nullptr),
      aux_surface(nullptr), aux_left_sides{surf_unknown, surf_unknown}, left_contact{0, 0}, right_contact{0, 0} {
    // The parameters come first, so that a raised BAD_ORDER leaves the terms' counts and the
    // curve with the caller.
    double t0 = cur && start ? cur->param(start->point) : 0.0;
    // A missing end leaves 0, and an end without a curve gets 1. If both ends are the same
    // terminator, or a closed curve's end points lie within resabs, the record covers the whole
    // curve: with a range of length 6 and a start at 2, the end is 8. Asking the curve for the end
    // parameter could return the start again and lose that length.
    double t1 = 0.0;
    if (end) {
        if (!cur)
            t1 = 1.0;
        else if (end == start || (start && cur->closed() && (start->point - end->point).len() < resabs))
            t1 = t0 + cur->param_range().length();
        else
            t1 = cur->param(end->point);
    }
    // An end behind the start is legal only on a periodic curve: with period 360, a start at 350
    // and an end at 10 become 350 and 370. Otherwise BAD_ORDER is raised.
    if (cur && start && end && t1 < t0) {
        double period = cur->param_period();
        if (period == 0.0)
            sys_error(BAD_ORDER);
        t1 += period;
    }
    // From here on the record owns the curve, and its destructor deletes it.
    int_curve = cur;
    start_param = t0;
    end_param = t1;
    start_term = start;
    end_term = end;
    // When start and end are the same terminator it gets two uses, matching the two removals in
    // the destructor.
    if (start)
        start->add();
    if (end)
        end->add();
}

// This makes the record of an isolated point: there is no curve, and one terminator serves as both
// ends over the nominal parameters 0 to 1.
surf_surf_int::surf_surf_int(position const &pt, surf_surf_int *nxt)
    : next(nxt), int_kind(int_normal), left_containment{surf_unknown, surf_unknown},
      right_containment{surf_unknown, surf_unknown}, split_params(nullptr), split_count(0), start_term(nullptr),
      start_param(0.0), end_term(nullptr), end_param(1.0), int_curve(nullptr), pcurve1(nullptr), pcurve2(nullptr),
      aux_surface(nullptr), aux_left_sides{surf_unknown, surf_unknown}, left_contact{0, 0}, right_contact{0, 0} {
    surf_surf_term *t = new surf_surf_term(pt);
    // One use for start_term and one for end_term; with a single use the first removal in the
    // destructor would delete the terminator while end_term still pointed at it.
    t->add();
    t->add();
    start_term = end_term = t;
}

// The next record is not deleted, so whoever holds the list must walk it.
surf_surf_int::~surf_surf_int() {
    delete int_curve;
    delete pcurve1;
    delete pcurve2;
    delete[] split_params;
    delete aux_surface;
    // Other records may share these terminators, so the uses are given back instead of deleting
    // the objects.
    if (start_term)
        start_term->remove();
    if (end_term)
        end_term->remove();
}

void surf_surf_int::debug(FILE *fp) const {
    if (int_curve) {
        obri_fprintf(fp, "\t");
        int_curve->debug("\t\t", fp);
        debug_newline(fp);
    } else {
        obri_fprintf(fp, "\tNULL curve\n");
    }
    obri_fprintf(fp, "\t%s\n", surf_int_kind_name(int_kind));
    // The array pointer decides whether splits are printed, and split_count must then match the
    // length of the array.
    if (split_params) {
        obri_fprintf(fp, "\tsplits at");
        for (int i = 0; i < split_count; ++i) {
            obri_fprintf(fp, " ");
            debug_real(split_params[i], fp);
        }
        debug_newline(fp);
    }
    if (start_term) {
        obri_fprintf(fp, "\tstart ");
        start_term->debug(fp);
        obri_fprintf(fp, "\n\tstart param ");
        debug_real(start_param, fp);
        debug_newline(fp);
    }
    if (end_term) {
        obri_fprintf(fp, "\tend ");
        end_term->debug(fp);
        obri_fprintf(fp, "\n\tend param ");
        debug_real(end_param, fp);
        debug_newline(fp);
    }
    // Each pair reads left-right for one surface, index 0 first. A record fresh from the curve
    // constructor prints inside-outside and outside-inside.
    obri_fprintf(fp, "\tcontainments %s-%s", surf_int_containment_name(left_containment[0]),
                 surf_int_containment_name(right_containment[0]));
    obri_fprintf(fp, " and %s-%s\n", surf_int_containment_name(left_containment[1]),
                 surf_int_containment_name(right_containment[1]));
    if (aux_surface) {
        obri_fprintf(fp, "\tauxiliary surface\n\t\t");
        aux_surface->debug("\t\t", fp);
        obri_fprintf(fp, "\n\t\tleft sides %s, %s\n", surf_int_containment_name(aux_left_sides[0]),
                     surf_int_containment_name(aux_left_sides[1]));
    }
    if (pcurve1) {
        obri_fprintf(fp, "\tpcurve 1: ");
        pcurve1->debug("\t\t", fp);
        debug_newline(fp);
    }
    if (pcurve2) {
        obri_fprintf(fp, "\tpcurve 2: ");
        pcurve2->debug("\t\t", fp);
        debug_newline(fp);
    }
}
