/*
 * Finishes raw lists of curve-surface intersection records. cleanup_list gives each record that is
 * not yet fuzzy a parameter range within which curve and surface count as touching, then trims the
 * list to the curve's bounds and to a box. Other functions merge overlapping tangencies, restore
 * parameter order on periodic curves, build the list for a coincident curve and reverse a list's
 * sense. Lists are singly linked in ascending parameter order; a function that takes a list takes
 * it over, and the caller goes on with the head it returns.
 */
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"

#include <math.h>

#include <typeinfo>

#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/kernint/intcusf/intcusf_errmod.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
option_header fuzzy_angle("fuzz#y_angle", 0.5);

// The option's value() read in place: it is asked for every crossing.
double fuzzy_angle_value() {
    // A value that is missing or not a double gives 0.0, and since no sine is below that, no plain
    // crossing becomes fuzzy.
    option_value const *v = fuzzy_angle.current_value();
    return v && v->type() == double_option ? v->dval : 0.0;
}

bool coin(int rel) { return rel == cur_surf_coincident || rel == cur_surf_dummy_coin; }
bool tangent(int rel) { return rel == cur_surf_in_tangent || rel == cur_surf_out_tangent; }

bool at_level(unsigned level) { return intcusf_module().level >= level; }

void trace_list(char const *title, curve_surf_int const *list) {
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "%s", title);
    for (curve_surf_int const *r = list; r; r = r->next) {
        obri_fprintf(fp, "\t");
        r->debug(fp);
        debug_newline(fp);
    }
}

void shift(curve_surf_int *r, double by) {
    r->param += by;
    r->low_param += by;
    r->high_param += by;
}

// Moves a record to the curve's point at t, its range moving with it.
void move_to(curve_surf_int *r, curve const &cu, double t) {
    r->point = cu.eval_position(t);
    // The shift has to be taken before param is overwritten.
    double const by = t - r->param;
    r->param = t;
    r->low_param += by;
    r->high_param += by;
}

// Moves a record exactly onto a bound point, its range shrunk to the bound.
void put_at_bound(curve_surf_int *r, position const &pt, double t) {
    r->point = pt;
    r->param = r->low_param = r->high_param = t;
    r->low_rel = r->high_rel = cur_surf_coincident;
}

// Widens a record's range to include t.
void widen_to(curve_surf_int *r, double t) {
    if (r->low_param > t)
        r->low_param = t;
    else if (r->high_param < t)
        r->high_param = t;
}

curve_surf_int *last_of(curve_surf_int *list) {
    while (list && list->next)
        list = list->next;
    return list;
}

// The curve's derivative at t; for a straight line itself (not a kind made from it) what its
// evaluator gives, with the same poll, without the two calls through the curve's table.
// `line` says it is one: its derivative is then the same everywhere.
vector derivative_at(curve const &cu, double t, bool &line) {
    line = typeid(cu) == typeid(straight);
    if (line) {
        straight const &s = static_cast<straight const &>(cu);
        curve_evaluator_poll();
        return s.param_scale * s.direction;
    }
    return cu.eval_deriv(t);
}

// A straight line's speed, taken at its first record and kept for the others.
struct line_speed {
    bool known = false;
    double speed = 0.0;
};

// The fuzz that cleanup_list gives a record not yet fuzzy.
void set_record_fuzz(curve_surf_int *r, curve const &cu, surface const &sf, line_speed &ls) {
    double const t = r->param;
    bool line = false;
    vector const d = derivative_at(cu, t, line);
    double const speed = line && ls.known ? ls.speed : d.len();
    if (line) {
        ls.known = true;
        ls.speed = speed;
    }
    if (speed == 0.0)
        return;  // a stationary point of the curve: no range along it to speak of
    double dt;
    if (coin(r->low_rel) || coin(r->high_rel) || (r->low_rel == cur_surf_unknown && r->high_rel == cur_surf_unknown)) {
        // Along a coincidence, or with nothing known of either side, the range is plain resabs in
        // length: at speed 2, half of resabs in parameter.
        dt = resabs / speed;
    } else if (tangent(r->low_rel) || tangent(r->high_rel)) {
        unit_vector const u = normalise(d);
        unit_vector const n = sf.point_normal(r->point, r->uv);
        unit_vector const x = normalise(u * n);
        // The gap at distance x from a touch grows like f * x * x / 2, with f the difference
        // between the normal curvatures. It reaches resabs at x = sqrt(2 * resabs / f). Since x *
        // u is the normal again for a tangent curve, kc is the part of the curve's curvature along
        // n.
        double const ks = sf.point_cross(r->point, x, r->uv);
        double const kc = cu.eval_curvature(t) % (x * u);
        double f = fabs(kc + ks);
        if (0.1 * fabs(kc) > f)
            f = 0.1 * fabs(kc);
        // Without this floor a straight touch of a plane would divide by zero. At the floor the
        // half range is sqrt(2 / 0.02) = 10 units of length.
        if (0.02 * resabs > f)
            f = 0.02 * resabs;
        dt = sqrt(2.0 * resabs / f) / speed;
        r->fuzzy = 1;
    } else {
        unit_vector const n = sf.point_normal(r->point, r->uv);
        // |n| is 0 exactly when |n|^2 is.
        // A unit speed (most lines) divides and multiplies by 1: the values as they stand.
        bool const unit = speed == 1.0;
        // s is the sine of the angle between curve and surface. A crossing at s = 0.5 leaves the
        // resabs band after 2 * resabs of length, so flatter crossings get longer ranges. A
        // surface point without a normal is treated as a square crossing.
        double const s = n.len_sq() == 0.0 ? 1.0 : unit ? fabs(d % n) : fabs(d % n) / speed;
        // When s is nearly zero the quotient would run away, so the plain resabs range is used
        // instead.
        dt = s < resnor ? (unit ? resabs : resabs / speed) : resabs / (unit ? s : s * speed);
        r->fuzzy = fuzzy_angle_value() > s;
    }
    r->low_param = t - dt;
    r->high_param = t + dt;
}

// The first record from `from` on whose high_param reaches t; in a gap, the nearer of the
// two records around it (the earlier when equally near); the last record when the list ends.
curve_surf_int *find_int_near_param(curve_surf_int *from, double t) {
    // With ranges [1, 2] and [5, 6], t = 3 lies 1 from the first and 2 from the second, so the
    // first is returned. The starting record must not be null.
    for (curve_surf_int *r = from;; r = r->next) {
        if (r->high_param >= t || !r->next)
            return r;
        if (r->next->low_param > t)
            return t - r->high_param <= r->next->low_param - t ? r : r->next;
    }
}

void end_vertex(curve_surf_int *b, curve_bounds const &bounds) {
    double const e = bounds.end_param;
    // A coincident record is moved exactly to the bound. Any other keeps its own point and is
    // merely widened until it touches the bound, which is enough to survive the trim.
    if (coin(b->low_rel))
        put_at_bound(b, bounds.end_point, e);
    else
        widen_to(b, e);
}

// Snaps the records nearest the "on" bound points onto them.
void find_end_vertices(curve_surf_int *list, curve_bounds const &bounds) {
    if (!list)
        return;
    double const s = bounds.start_param, e = bounds.end_param;
    if (bounds.start_kind == bound_on) {
        curve_surf_int *a = find_int_near_param(list, s);
        if (bounds.end_kind == bound_on) {
            // The search starts at the start's record, so the end's record cannot come before it.
            curve_surf_int *b = find_int_near_param(a, e);
            if (b == a) {
                // One record spans the whole stretch from the start to the end.
                b = new curve_surf_int(a->next, bounds.end_point, e, cur_surf_coincident, cur_surf_coincident);
                b->fuzzy = a->fuzzy;
                // The copy takes over the range, though end_vertex then shrinks it, because both
                // records are coincident by now.
                b->low_param = a->low_param;
                b->high_param = a->high_param;
                a->next = b;
                a->low_rel = a->high_rel = cur_surf_coincident;
            }
            end_vertex(b, bounds);
        }
        // The start's record is changed last, since the search for the end and the split above
        // both read its range as it was.
        if (coin(a->high_rel))
            put_at_bound(a, bounds.start_point, s);
        else
            widen_to(a, s);
    } else if (bounds.end_kind == bound_on) {
        end_vertex(find_int_near_param(list, e), bounds);
    }
}
// A straight line's records, none of them coincident, with no bound on the surface and no trace:
// the trim to the bounds then only drops the records beyond them (a line is neither periodic nor
// closed and nothing is snapped to a bound), which trim_simple_list does without its walks.
bool simple_line_list(curve_surf_int const *list, curve const &cu, curve_bounds const &bounds) {
    // Tracing rules the shortcut out as well, because the full trim writes its intermediate lists.
    if (bounds.start_kind == bound_on || bounds.end_kind == bound_on || at_level(35) || typeid(cu) != typeid(straight))
        return false;
    for (curve_surf_int const *r = list; r; r = r->next)
        if (coin(r->low_rel) || coin(r->high_rel))
            return false;
    return true;
}

// What trim_list_to_bounds leaves of a simple line list.
curve_surf_int *trim_simple_list(curve_surf_int *list, curve_bounds const &bounds) {
    if (bounds.start_kind != bound_none) {
        while (list && list->high_param < bounds.start_param) {
            curve_surf_int *n = list->next;
            delete list;
            list = n;
        }
    }
    if (bounds.end_kind != bound_none) {
        // The records from the first one that begins beyond the end are cut off as one tail. With
        // an end at 10, records beginning at 3, 9 and 12 leave the first two; if even the first
        // begins beyond, the list becomes empty.
        curve_surf_int *passed = nullptr, *r = list;
        while (r && r->low_param <= bounds.end_param) {
            passed = r;
            r = r->next;
        }
        curve_surf_int *rest = list;
        if (passed) {
            rest = passed->next;
            passed->next = nullptr;
        } else {
            list = nullptr;
        }
        delete_curve_surf_list(rest);
    }
    return list;
}
}  // namespace

option_header &fuzzy_angle_option() { return fuzzy_angle; }
void curve_surf_cleanup_anchor() {}

// Frees whatever is still held, so a list does not leak when an evaluation raises halfway through.
// A finished list leaves through release.
curve_surf_list_owner::~curve_surf_list_owner() { delete_curve_surf_list(list); }

void delete_curve_surf_list(curve_surf_int *list) {
    while (list) {
        curve_surf_int *n = list->next;
        delete list;
        list = n;
    }
}

// The order matters: the ranges must be set before the trims, which compare them with the bounds
// and, for fuzzy records, with the box.
curve_surf_int *cleanup_list(curve_surf_int *in, curve const &cu, surface const &sf, curve_bounds const &bounds,
                             box const &region) {
    curve_surf_list_owner held(in);
    curve_surf_int *&list = held.list;
    if (!list)
        return nullptr;
    if (at_level(35))
        trace_list("Raw intersection list:\n", list);
    // A single record, coincident on both sides, stands for the whole curve. It is turned into
    // two, one at each bound, so that the stretch has a beginning and an end. A bound not known to
    // lie on the surface gets a dummy coincidence.
    if (!list->next && coin(list->low_rel) && coin(list->high_rel)) {
        // The curve lies wholly on the surface.
        int const end_rel = bounds.end_kind == bound_on ? cur_surf_coincident : cur_surf_dummy_coin;
        list->next = new curve_surf_int(nullptr, bounds.end_point, bounds.end_param, (curve_surf_rel)end_rel,
                                        (curve_surf_rel)end_rel);
        int const start_rel = bounds.start_kind == bound_on ? cur_surf_coincident : cur_surf_dummy_coin;
        list->point = bounds.start_point;
        list->param = list->low_param = list->high_param = bounds.start_param;
        // Cleared so that the loop below works out a new range around the start point; a fuzzy
        // record would be passed over.
        list->fuzzy = 0;
        list->low_rel = list->high_rel = start_rel;
        if (at_level(35))
            obri_fprintf(debug_file_ptr, "Special coincidence case\n");
    }
    line_speed ls;
    // Records that are already fuzzy, such as those handled by set_int_fuzz, keep the range they
    // have.
    for (curve_surf_int *r = list; r; r = r->next)
        if (!r->fuzzy)
            set_record_fuzz(r, cu, sf, ls);
    // The list is released to the trim and its new head stored back in the holder.
    // trim_list_to_bounds holds the list itself meanwhile, so it has one owner at a time.
    if (simple_line_list(list, cu, bounds))
        list = trim_simple_list(held.release(), bounds);
    else
        list = trim_list_to_bounds(held.release(), bounds, cu);
    return trim_list_to_box(held.release(), cu, region);
}

curve_surf_int *fixup_param_reordering(curve_surf_int *list, double s, double e, double period) {
    if (!list || period <= 0.0)
        return list;
    // The window is one period long and centred on the middle of the bounds. For bounds 0 and 2
    // and period 6 it is [-2, 4]; a head at 10 is brought to 4 by w = -6.
    double const m = (s + e - period) / 2.0, top = m + period;
    // The whole periods that bring the head into the window, found by division: adding the
    // period one at a time would take as many passes as there are periods, and none would
    // change the sum once the value is large enough.
    double w = 0.0;
    if (list->high_param < m) {
        w = ceil((m - list->high_param) / period) * period;
        // Rounding in the product can leave the head just short of the window; one more period
        // corrects that.
        if (list->high_param + w < m)
            w += period;
    } else if (list->low_param > top) {
        w = -ceil((list->low_param - top) / period) * period;
        if (list->low_param + w > top)
            w -= period;
    }
    if (w != 0.0)
        for (curve_surf_int *r = list; r; r = r->next)
            shift(r, w);
    curve_surf_int *kept_last = list;
    while (kept_last->next && kept_last->next->low_param <= top)
        kept_last = kept_last->next;
    // Records beyond the window go back one period and then lead the list. In the window [-2, 4],
    // records at 1 and 5 become -1 and 1.
    curve_surf_int *moved = kept_last->next;
    if (!moved)
        return list;
    kept_last->next = nullptr;
    curve_surf_int *moved_last = moved;
    for (curve_surf_int *r = moved; r; r = r->next) {
        shift(r, -period);
        moved_last = r;
    }
    if (at_level(35)) {
        trace_list("\t\t\tfixup param reordering lists\n", moved);
        trace_list("\t\t\tand\n", list);
    }
    // After the shift, the last moved record and the old head can be the same point met a period
    // apart. One is dropped, and the survivor takes over the upper end of its range.
    if (fabs(moved_last->param - list->param) < resabs) {
        moved_last->high_param = list->high_param;
        curve_surf_int *dup = list;
        list = list->next;
        delete dup;
        if (at_level(35))
            obri_fprintf(debug_file_ptr, "\t\t\tremoving duplicate\n");
    }
    moved_last->next = list;
    return moved;
}

// The steps build on each other: parameters are brought near the bounds, hits at the seam are
// doubled, the nearest records are snapped to the bounds, and only then is anything dropped.
// Snapping first saves a record that lies slightly beyond a bound it belongs to.
curve_surf_int *trim_list_to_bounds(curve_surf_int *in, curve_bounds const &bounds, curve const &cu) {
    curve_surf_list_owner held(in);
    curve_surf_int *&list = held.list;
    bool const has_s = bounds.start_kind != bound_none, has_e = bounds.end_kind != bound_none;
    if (!list || (!has_s && !has_e))
        return held.release();
    double const s = bounds.start_param, e = bounds.end_param;
    bool const trace = at_level(35);
    if (trace)
        trace_list("Trim_to_range initial list:\n", list);
    if (cu.periodic() && has_s && has_e) {
        list = fixup_param_reordering(list, s, e, cu.param_period());
        if (trace)
            trace_list("\tafter parameter adjustment:\n", list);
    }
    // The seam of a closed curve is one point with two parameters, but may be recorded once. With
    // bounds 0 and 6 on a curve of length 6, a single hit at 0 is copied to 6, so that both bounds
    // find a record.
    if (cu.closed() && (bounds.start_kind == bound_on || bounds.end_kind == bound_on)) {
        double const L = cu.param_range().length();
        FILE *fp = debug_file_ptr;
        curve_surf_int *last = last_of(list);
        if (bounds.end_kind == bound_on && last->high_param < e) {
            if (trace) {
                obri_fprintf(fp, "\t\tlast int param (");
                debug_real(last->high_param, fp);
                obri_fprintf(fp, ") < end param (");
                debug_real(e, fp);
                obri_fprintf(fp, ") - copying start to end\n");
            }
            curve_surf_int *copy = new curve_surf_int(*list);
            shift(copy, L);
            last->next = copy;
            // The copy for the start, made next, must come from the new last record.
            last = copy;
        }
        if (bounds.start_kind == bound_on && list->low_param > s) {
            if (trace) {
                obri_fprintf(fp, "\t\tfirst int param (");
                debug_real(list->low_param, fp);
                obri_fprintf(fp, ") > start param (");
                debug_real(s, fp);
                obri_fprintf(fp, ") - copying end to start\n");
            }
            curve_surf_int *copy = new curve_surf_int(*last);
            shift(copy, -L);
            copy->next = list;
            list = copy;
        }
        if (trace)
            trace_list("\tafter end_around copy:\n", list);
    }
    if (cu.type() != 40) {
        find_end_vertices(list, bounds);
        if (trace)
            trace_list("\tafter finding end vertices:\n", list);
    }
    if (has_s) {
        while (list && list->high_param < s) {
            // A record wholly before the start goes if the next one has begun by then, or if no
            // coincidence leads on from it. With a start at 2, a coincident record at 0 followed
            // by one at 5 is moved to 2 instead.
            if ((list->next && list->next->low_param <= s) || !coin(list->high_rel)) {
                curve_surf_int *n = list->next;
                delete list;
                list = n;
                continue;
            }
            // A coincident stretch that crosses the start begins there.
            move_to(list, cu, s);
            list->low_rel = cur_surf_unknown;
            break;
        }
    }
    if (has_e) {
        curve_surf_int *passed = nullptr, *r = list;
        while (r && r->low_param <= e) {
            passed = r;
            r = r->next;
        }
        // The mirror case: with an end at 8 and records at 5 and 12, the one at 12 is moved back
        // to 8 if the curve is coincident just before it. Having become the last to pass, it stays
        // in the list.
        if ((!passed || passed->high_param < e) && r && coin(r->low_rel)) {
            // A coincident stretch that crosses the end ends there.
            move_to(r, cu, e);
            r->high_rel = cur_surf_unknown;
            passed = r;
        }
        curve_surf_int *rest;
        if (passed) {
            rest = passed->next;
            passed->next = nullptr;
        } else {
            rest = list;
            list = nullptr;
        }
        delete_curve_surf_list(rest);
    }
    if (trace)
        trace_list("\tafter range limiting:\n", list);
    // Where coincidence runs from an outer record towards a bound that is off the surface, a dummy
    // record closes the stretch at that bound. With a start at 0 and a first record at 3 that is
    // coincident below, one is added at 0.
    if (list) {
        if (bounds.start_kind == bound_off && coin(list->low_rel) && s < list->low_param)
            list = new curve_surf_int(list, bounds.start_point, s, cur_surf_dummy_coin, cur_surf_dummy_coin);
        curve_surf_int *last = last_of(list);
        if (bounds.end_kind == bound_off && coin(last->high_rel) && e > last->high_param)
            last->next = new curve_surf_int(nullptr, bounds.end_point, e, cur_surf_dummy_coin, cur_surf_dummy_coin);
        if (trace)
            trace_list("\tafter adding coincident ends:\n", list);
    }
    return held.release();
}

bool test_cs_int_in_box(curve_surf_int const *rec, curve const &cu, box const &region) {
    bool const trace = at_level(35);
    FILE *fp = debug_file_ptr;
    if (is_null_ref(region)) {
        if (trace)
            obri_fprintf(fp, "test_cs_int_in_box: no box\n");
        return true;
    }
    if (rec->point << region) {
        if (trace) {
            obri_fprintf(fp, "test_cs_int_in_box: nominal point ");
            rec->point.debug(fp);
            obri_fprintf(fp, " in box\n");
        }
        return true;
    }
    // A fuzzy record may have its nominal point just outside while its range still reaches in. The
    // box tested spans three points: the nominal one and the curve's points at both ends of the
    // range.
    if (rec->fuzzy) {
        box b(rec->point);
        b |= box(cu.eval_position(rec->low_param));
        b |= box(cu.eval_position(rec->high_param));
        if (b && region) {
            if (trace)
                obri_fprintf(fp, "test_cs_int_in_box: boxes overlap\n");
            return true;
        }
    }
    if (trace)
        obri_fprintf(fp, "test_cs_int_in_box: cs_int %p outside box\n", (void const *)rec);
    return false;
}

curve_surf_int *trim_list_to_box(curve_surf_int *in, curve const &cu, box const &region) {
    // No box keeps every record; only the trace has something to say of each.
    if (is_null_ref(region) && !at_level(35))
        return in;
    curve_surf_list_owner held(in);
    curve_surf_int *&list = held.list;
    // Walking with the address of the link lets the head be removed like any other record.
    curve_surf_int **at = &list;
    while (curve_surf_int *r = *at) {
        if (test_cs_int_in_box(r, cu, region)) {
            at = &r->next;
        } else if (coin(r->low_rel) || coin(r->high_rel)) {
            // The end of a coincident stretch cut by the box.
            r->low_rel = coin(r->low_rel) ? cur_surf_dummy_coin : cur_surf_unknown;
            // Deleting this record would leave its partner in the stretch unpaired. It stays, with
            // coincident sides marked dummy and the others unknown.
            r->high_rel = coin(r->high_rel) ? cur_surf_dummy_coin : cur_surf_unknown;
            at = &r->next;
        } else {
            *at = r->next;
            delete r;
        }
    }
    return held.release();
}

// Sizes the range of a tangent record by the curvature difference, as set_record_fuzz does, but
// measures the smallest difference against the principal curvatures as well. Other records are
// left alone, as are those where the normal or the speed vanishes. The result is marked fuzzy, so
// cleanup_list will not replace it.
void set_int_fuzz(curve_surf_int *rec, curve const &cu, surface const &sf) {
    FILE *fp = debug_file_ptr;
    bool const trace = at_level(DEBUG_DETAILS);
    if (trace) {
        obri_fprintf(fp, "set_int_fuzz: int at ");
        rec->point.debug(fp);
        debug_newline(fp);
    }
    if (!tangent(rec->low_rel) && !tangent(rec->high_rel))
        return;
    double const t = rec->param;
    vector const d = cu.eval_deriv(t);
    double const speed = d.len();
    unit_vector const n = sf.point_normal(rec->point, rec->uv);
    if (n.len() == 0.0 || speed == 0.0)
        return;
    unit_vector const u = normalise(d);
    vector const k = cu.eval_curvature(t);
    unit_vector const x = normalise(u * n);
    double const ks = sf.point_cross(rec->point, x, rec->uv);
    // The sign is opposite to that of kc in set_record_fuzz; the difference taken below therefore
    // equals the sum taken there.
    double const kc = -(k % n);
    if (trace) {
        obri_fprintf(fp, "\tcurve curvature ");
        k.debug(fp);
        obri_fprintf(fp, "\n\tsurface normal ");
        n.debug(fp);
        obri_fprintf(fp, "\n\tsurf curvature ");
        debug_real(ks, fp);
        obri_fprintf(fp, "\n\tcurve curvature ");
        debug_real(kc, fp);
        debug_newline(fp);
    }
    unit_vector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    sf.point_prin_curv(rec->point, d1, k1, d2, k2, rec->uv);
    double M = k.len();
    if (fabs(k1) > M)
        M = fabs(k1);
    if (fabs(k2) > M)
        M = fabs(k2);
    double f = fabs(kc - ks);
    // Nearly equal curvatures would give a huge range. If the largest curvature M is 2 and the
    // difference is 0.0005, then 0.002 is used.
    if (0.001 * M > f)
        f = 0.001 * M;
    // A straight touch of a plane has no curvature at all to size the range by.
    if (0.02 * resabs > f)
        f = 0.02 * resabs;
    double const dt = sqrt(2.0 * resabs / f) / speed;
    rec->fuzzy = 1;
    rec->low_param = t - dt;
    rec->high_param = t + dt;
}

// After the tangent records have their ranges, neighbours whose ranges overlap are merged into
// one. On a periodic curve the last record is also compared with the first one a period later.
curve_surf_int *set_int_list_fuzz(curve_surf_int *in, curve const &cu, surface const &sf) {
    curve_surf_list_owner held(in);
    curve_surf_int *&list = held.list;
    for (curve_surf_int *r = list; r; r = r->next)
        set_int_fuzz(r, cu, sf);
    if (!list || !list->next)
        return held.release();
    double const period = cu.periodic() ? cu.param_period() : 0.0;
    curve_surf_int *prev = nullptr;
    for (curve_surf_int *r = list; r; prev = r, r = r->next) {
        // The list must have another record to wrap to; a lone record is not compared with itself.
        bool const wrap = !r->next && period != 0.0 && r != list;
        if (!r->next && !wrap)
            break;
        double const partner_low = wrap ? list->low_param + period : r->next->low_param;
        if (!(r->high_param > partner_low))
            continue;
        // The head is moved one period up and to the end of the list, so the merge below can treat
        // it as an ordinary successor. With period 6, a last record at 5.9 and a head at 0.1 meet
        // as 5.9 and 6.1.
        if (wrap) {
            curve_surf_int *h = list;
            list = h->next;
            if (prev == h)
                prev = nullptr;
            shift(h, period);
            h->next = nullptr;
            r->next = h;
        }
        curve_surf_int *p = r->next;
        // The merged record lies midway in parameter, keeps its own lower side and takes the upper
        // side of its partner.
        r->param = (r->param + p->param) / 2.0;
        r->high_param = p->high_param;
        r->high_rel = p->high_rel;
        par_pos const mean((r->uv.u + p->uv.u) / 2.0, (r->uv.v + p->uv.v) / 2.0);
        position const c = cu.eval_position(r->param);
        position foot;
        par_pos uv = mean;
        // The averaged surface parameters are just a starting guess for the foot on the surface.
        // The point recorded lies halfway between the curve and that foot.
        sf.point_perp(c, foot, mean, uv);
        r->uv = uv;
        r->point = interpolate(0.5, c, foot);
        r->next = p->next;
        delete p;
        // The midpoint may fall at or beyond the end of the curve's range, as 6.0 does in a range
        // of [0, 6]. It then goes back a period to 0 and must lead the list to keep the order.
        if (period != 0.0 && r->param >= cu.param_range().end_pt()) {
            shift(r, -period);
            if (r != list) {
                curve_surf_int *q = list;
                while (q->next != r)
                    q = q->next;
                q->next = r->next;
                r->next = list;
                list = r;
            }
            return held.release();
        }
    }
    return held.release();
}

curve_surf_int *adjust_periodic_list(curve_surf_int *list, curve const &cu) {
    if (!list || !list->next)
        return list;
    if (!cu.periodic()) {
        curve_surf_int *r = list;
        // A list out of order is taken to be two ascending runs joined the wrong way round: 3, 4,
        // 1, 2 is cut at the one descent and becomes 1, 2, 3, 4.
        while (r->next && !(r->param > r->next->param))
            r = r->next;
        if (!r->next)
            return list;
        curve_surf_int *front = r->next;
        r->next = nullptr;
        last_of(front)->next = list;
        return front;
    }
    double const period = cu.param_period();
    // A hit at the seam may carry the parameter from the wrong end. With period 6, a list of 6, 2,
    // 4 becomes 0, 2, 4. The range collapses to the new parameter, so any fuzz has to be set
    // afterwards.
    if (list->param >= list->next->param) {
        list->param -= period;
        list->low_param = list->high_param = list->param;
    }
    // The last record is corrected the other way, from 2, 4, 0 to 2, 4, 6. With two records the
    // test above has already settled the order.
    if (list->next->next) {
        curve_surf_int *r = list;
        while (r->next->next)
            r = r->next;
        if (r->param >= r->next->param) {
            r->next->param += period;
            r->next->low_param = r->next->high_param = r->next->param;
        }
    }
    return list;
}

curve_surf_int *construct_coincidence_list(box const &region, curve_bounds const &bounds) {
    bool const no_box = is_null_ref(region);
    curve_surf_int *list = nullptr;
    // The end is made first because the start record is then put in front of it. A bound point
    // outside the box keeps a dummy coincidence on the side facing the stretch and has its outer
    // side unknown.
    if (bounds.end_kind != bound_none) {
        if (no_box || (bounds.end_point << region)) {
            list = new curve_surf_int(nullptr, bounds.end_point, bounds.end_param, cur_surf_coincident,
                                      cur_surf_coincident);
        } else {
            list = new curve_surf_int(nullptr, bounds.end_point, bounds.end_param, cur_surf_dummy_coin);
            list->high_rel = cur_surf_unknown;
        }
    }
    if (bounds.start_kind != bound_none) {
        if (no_box || (bounds.start_point << region))
            list = new curve_surf_int(list, bounds.start_point, bounds.start_param, cur_surf_coincident,
                                      cur_surf_coincident);
        else
            list = new curve_surf_int(list, bounds.start_point, bounds.start_param, cur_surf_unknown,
                                      cur_surf_dummy_coin);
    }
    // A curve without bounds has no ends to record, so one dummy record stands for the whole
    // coincidence.
    if (!list)
        list = new curve_surf_int(nullptr, bounds.start_point, bounds.start_param, cur_surf_dummy_coin,
                                  cur_surf_dummy_coin);
    return list;
}

void fill_in_rels(curve_bounds &bounds, box const &region, surface const &sf) {
    if (is_null_ref(bounds))
        sys_error(NO_CURVE_BOUNDS);
    // The omitted parameter arguments, their sentinel asked for once (it is asked at every call
    // otherwise, through the symbol table).
    static par_pos &none = null_ref_object<par_pos>();
    auto decide = [&](int32_t &kind, position const &pt) {
        // A kind that is already decided, including bound_none, is kept. The box is tested first,
        // which spares the surface test for a point outside it.
        if (kind == bound_unknown)
            kind = (pt << region) && sf.test_point_tol(pt, 0.0, none, none) ? bound_on : bound_off;
    };
    decide(bounds.start_kind, bounds.start_point);
    decide(bounds.end_kind, bounds.end_point);
}

curve_surf_int *int_reverse_curve(curve_surf_int *list) {
    if (at_level(DEBUG_DETAILS))
        obri_fprintf(debug_file_ptr, "\treverse curve direction\n");
    curve_surf_int *out = nullptr;
    while (list) {
        curve_surf_int *r = list;
        list = list->next;
        // Negating the parameter turns the order round, so the ends of the range, the two sides
        // and the list itself are all swapped. Ranges [1, 2] and [4, 5] become [-5, -4] and [-2,
        // -1], ascending again.
        r->param = -r->param;
        double const lo = r->low_param;
        r->low_param = -r->high_param;
        r->high_param = -lo;
        int32_t const rel = r->low_rel;
        r->low_rel = r->high_rel;
        r->high_rel = rel;
        r->next = out;
        out = r;
    }
    return out;
}

curve_surf_int *int_reverse_surface(curve_surf_int *list) {
    if (at_level(DEBUG_DETAILS))
        obri_fprintf(debug_file_ptr, "\treverse surface direction\n");
    // Reversing the normal exchanges inside and outside, also for tangencies. Coincident and
    // unknown sides have no such sense and stay. Parameters and order do not change.
    auto swap_side = [](int32_t rel) -> int32_t {
        switch (rel) {
        case cur_surf_inside: return cur_surf_outside;
        case cur_surf_outside: return cur_surf_inside;
        case cur_surf_in_tangent: return cur_surf_out_tangent;
        case cur_surf_out_tangent: return cur_surf_in_tangent;
        default: return rel;
        }
    };
    for (curve_surf_int *r = list; r; r = r->next) {
        r->low_rel = swap_side(r->low_rel);
        r->high_rel = swap_side(r->high_rel);
    }
    return list;
}

curve_surf_int *trim_to_range(curve_surf_int *list, curve_bounds const &, double) { return list; }
curve_surf_int *trim_to_box(curve_surf_int *list, box const &) { return list; }

// Prints whatever the debug level is, so the caller has to decide whether to trace; an empty list
// is reported as such.
void debug_curve_surf_list(char const *title, curve_surf_int const *list) {
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "%s", title);
    if (!list) {
        obri_fprintf(fp, " empty\n");
        return;
    }
    debug_newline(fp);
    for (; list; list = list->next) {
        obri_fprintf(fp, "\t");
        list->debug(fp);
        debug_newline(fp);
    }
}
