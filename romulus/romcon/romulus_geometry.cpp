/*
 * Turns the surface and track records of a Romulus file into kernel geometry. A record's equation
 * is read into a buffer lent by the caller, checked for length and degenerate values, rewritten in
 * the kernel's form where that differs, and made into an entity. Tracks that give a help point and
 * two surfaces instead of an equation go through a surface intersection. The scale of the reader's
 * tables is applied to lengths and positions, never to directions, and must be applied exactly
 * once. Unusable equations give a warning and a placeholder or null, while broken records raise an
 * error.
 */
#include "romulus/romcon/romulus_geometry.h"

#include <math.h>

#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "romulus/romcon/romcon_errmod.h"
#include "romulus/romcon/romulus_records.h"

namespace {

double scale() { return rom_tables().scale; }

unit_vector unit_of(double const *eq) { return unit_vector(eq[0], eq[1], eq[2]); }

// For equations still in file units; those the calc_obri functions have rewritten are scaled
// already.
position scaled_position(double const *eq) { return position(eq[0], eq[1], eq[2]) * scale(); }

// The "EQ" and "TY" of a record; more than the buffer holds fails the reading.
void read_equation(rom_type_info const &t, int recno, double *eq, int &type, int &n, char const *owner) {
    int const ty = rom_prop(t, "TY");
    int const eqp = rom_prop(t, "EQ");
    if (ty < 0)
        p_error(owner, "TY");
    if (eqp < 0)
        p_error(owner, "EQ");
    type = rom_int(recno, ty);
    n = rom_count(recno, eqp);
    // Checked before the copy, since the callers' buffers hold ROM_MAX_EQ values.
    if (n > ROM_MAX_EQ)
        sys_error(ROM_READ_FAILED);
    for (int i = 0; i < n; ++i)
        eq[i] = rom_real(recno, eqp, i);
}

// The text in what is itself the format for the type and must contain one %d.
void trace_equation(char const *what, int type, double const *eq, int n) {
    rom_trace(DEBUG_FLOW, what, type);
    if (n == 0) {
        rom_trace(DEBUG_FLOW, "\tno equation\n");
        return;
    }
    for (int i = 0; i < n; ++i)
        rom_trace(DEBUG_FLOW, "%f ", eq[i]);
    rom_trace(DEBUG_FLOW, "\n");
}

bool small(double r) { return fabs(r) < resabs; }

// Whether the surface equation can be made: enough values and nothing degenerate.
bool surface_usable(int type, double const *eq, int n) {
    // Values needed by type: a plane has a point and a normal (6), a cylinder adds a radius (7), a
    // cone the sine and cosine of its angle (9), a torus two radii after its axis (8), and a
    // sphere has a centre and a radius (4).
    static int const needed[] = {0, 6, 7, 9, 8, 4};
    if (type < 1 || type > 5 || n < needed[type])
        return false;
    // A sphere has no direction; its eq[3] is the radius.
    if (type != 5 && rom_is_zero(unit_of(eq + 3)))
        return false;
    switch (type) {
    case 2:
        return !small(eq[6] * scale());
    case 3:
        // The cosine is divided by later. A cone may have a zero radius, but not along with a zero
        // sine, which would leave it no width anywhere.
        return fabs(eq[8]) > 0 && !(small(eq[6] * scale()) && fabs(eq[7]) <= 0);
    case 5:
        return !small(eq[3] * scale());
    default:
        return true;
    }
}

bool curve_usable(int type, double const *eq, int n) {
    // A straight has a point and a direction (6), a circle adds a radius (7), and an ellipse a
    // major direction and a minor radius (11).
    static int const needed[] = {0, 6, 7, 11};
    if (type < 1 || type > 3 || n < needed[type])
        return false;
    if (rom_is_zero(unit_of(eq + 3)))
        return false;
    if (type == 2)
        return !small(eq[6] * scale());
    if (type == 3)
        return !small(eq[6] * scale()) && !rom_is_zero(unit_of(eq + 7));
    return true;
}

bool intersection_type(int type) { return type == 199 || type == 299 || type == 399 || type == 499 || type == 599; }

// Takes away a surface made only for an intersection, unless something has come to use it.
void remove_surface(SURFACE *s) {
    if (s && s->use_count() == 0)
        s->remove(1);
}

}  // namespace

int rom_is_zero(unit_vector const &u) { return fabs(u.x()) < resnor && fabs(u.y()) < resnor && fabs(u.z()) < resnor; }

// Rewrites a circle or ellipse in place as centre, normal, major axis vector and radius ratio. It
// scales the values as well, so a second call on the same buffer would scale twice.
void calc_obri_curve_eq(int type, double *eq, int &count) {
    double const s = scale();
    eq[0] *= s;
    eq[1] *= s;
    eq[2] *= s;
    eq[6] *= s;
    vector major;
    double ratio = 1;
    if (type == 2) {
        unit_vector const n = unit_of(eq + 3);
        // In the kernel's vectors * is the cross product. Any direction across the normal will do
        // for a circle: normal (0,0,1) gives (0,1,0). A normal along x gives zero, hence the
        // second try with y.
        unit_vector u = normalise(n * vector(1, 0, 0));
        if (rom_is_zero(u))
            u = normalise(n * vector(0, 1, 0));
        major = u * eq[6];
    } else if (type == 3) {
        eq[10] *= s;
        // Worked out before eq[7] to eq[9] are overwritten below. With scale 1000, radii 0.02 and
        // 0.01 become 20 and 10, and the ratio 0.5.
        major = unit_of(eq + 7) * eq[6];
        ratio = eq[6] != 0 ? eq[10] / eq[6] : 0;
    } else {
        return;
    }
    eq[6] = major.x();
    eq[7] = major.y();
    eq[8] = major.z();
    eq[9] = ratio;
    count = 10;
}

// Rewrites a cylinder or cone in place as base point, axis, major axis vector, ratio, sine and
// cosine. The result fills 12 values, more than the 7 or 9 read, so the buffer must have room for
// them.
void calc_obri_surface_eq(int type, double *eq, int &count) {
    // A cylinder is a cone of zero angle, and its record need not hold these two values.
    double sine = type == 2 ? 0 : eq[7];
    double cosine = type == 2 ? 1 : eq[8];
    double const s = scale();
    eq[0] *= s;
    eq[1] *= s;
    eq[2] *= s;
    eq[6] *= s;
    vector v(eq[3], eq[4], eq[5]);
    // Only the local copy is turned, so that the shift below goes towards the widening side; the
    // axis in eq[3] to eq[5] stays as read.
    if (sine < 0)
        v = -v;
    unit_vector u = normalise(v * vector(1, 0, 0));
    if (rom_is_zero(u))
        u = normalise(v * vector(0, 1, 0));
    vector major;
    if (fabs(eq[6]) >= resabs) {
        major = u * eq[6];
    } else {
        // The base point is the apex, where the major axis would have no length, so the base moves
        // one unit along the axis and takes the radius found there. With sine 0.6 and cosine 0.8
        // that radius is 0.75.
        eq[0] += v.x();
        eq[1] += v.y();
        eq[2] += v.z();
        major = u * (cosine != 0 ? sine / cosine : 0);
    }
    eq[6] = major.x();
    eq[7] = major.y();
    eq[8] = major.z();
    eq[9] = 1;
    eq[10] = sine;
    eq[11] = cosine;
    count = 12;
}

curve *get_intersection_curve_on_help_point(position const &help, surface const &first, surface const &second,
                                            box const *region) {
    double const h = 100 * scale();
    box const around(help - vector(h, h, h), help + vector(h, h, h));
    // A region from the caller replaces the box round the help point, which reaches 100 file units
    // each way.
    box const &b = region ? *region : around;
    curve *found = nullptr;
    surf_surf_list_owner chain{nullptr};
    chain.list = int_surf_surf(first, nullptr, NULL_REF, second, nullptr, NULL_REF, b);
    if (chain.list == nullptr) {
        rom_trace(DEBUG_FLOW, "An intersection curve between the given ");
        rom_trace(DEBUG_FLOW, "Romulus surfaces does not exist.\n");
        sys_error(ROM_BAD_INT);
    }
    // A single result is taken without testing the help point. Among several, the first curve that
    // passes within resabs of it wins; if none does, the result is null and the caller raises the
    // error.
    if (chain.list->next == nullptr) {
        if (chain.list->int_curve)
            found = chain.list->int_curve->make_copy();
    } else {
        for (surf_surf_int *r = chain.list; r; r = r->next)
            if (r->int_curve && r->int_curve->test_point_tol(help, resabs)) {
                found = r->int_curve->make_copy();
                break;
            }
    }
    if (found == nullptr)
        return nullptr;
    interval const range = found->param_range();
    double const t = range.bounded() ? range.mid_pt() : 0;
    position P;
    vector D;
    found->eval(t, P, D);
    vector const cross = first.point_normal(P) * second.point_normal(P);
    // The curve has to run along the cross product of the two normals, so the order of the
    // surfaces sets its direction. Normals (0,0,1) and (1,0,0) give (0,1,0); a tangent of (0,-1,0)
    // has a negative dot product (%), and the curve is reversed.
    if (D % cross < 0)
        found->negate();
    return found;
}

// Makes a new entity from the part of the curve inside the range and leaves the original as it
// was. The cast requires an intersection curve, which make_edges ensures by testing for type 11.
CURVE *restricted_intcurve(INTCURVE *c, interval &range) {
    intcurve const &ic = static_cast<intcurve const &>(c->equation());
    if (ic.cur() == nullptr) {
        rom_trace(DEBUG_FLOW, "Original intersection curve is NULL!!!\n");
        sys_error(ROM_NULL_INTCUR);
    }
    intcurve *s = ic.subset(range);
    if (s == nullptr || s->cur() == nullptr) {
        delete s;
        rom_trace(DEBUG_FLOW, "Trimmed curve comes out NULL!!!\n");
        rom_trace(DEBUG_FLOW, "edge - start: %f end: %f\n", range.start_pt(), range.end_pt());
        sys_error(ROM_NULL_INTCUR);
    }
    auto *result = new INTCURVE(*s);
    delete s;
    return result;
}

// An unusable equation only warns. The result is then a bare SURFACE if the caller keeps a list
// with a slot for each record, or null if it wants the surface just for an intersection.
SURFACE *rom_make_surface(int recno, double *eq, rom_surface_counts *counts, bool bare) {
    rom_type_info const sf = rom_type("SF");
    int type = 0, n = 0;
    read_equation(sf, recno, eq, type, n, "SF");
    if (!surface_usable(type, eq, n)) {
        trace_equation("unknown surface type %d having equation\n", type, eq, n);
        sys_warning(ROM_BAD_SURF);
        return bare ? new SURFACE() : nullptr;
    }
    double const s = scale();
    switch (type) {
    case 1:
        if (counts)
            ++counts->plane;
        return new PLANE(scaled_position(eq), unit_of(eq + 3));
    case 2:
    case 3: {
        // This scales the buffer too, so the position below is taken as it stands, unlike in the
        // other cases.
        calc_obri_surface_eq(type, eq, n);
        if (counts)
            ++(type == 2 ? counts->cylinder : counts->cone);
        return new CONE(position(eq[0], eq[1], eq[2]), unit_of(eq + 3), vector(eq[6], eq[7], eq[8]), eq[9], eq[10],
                        eq[11]);
    }
    case 4:
        if (counts)
            ++counts->torus;
        return new TORUS(scaled_position(eq), unit_of(eq + 3), eq[6] * s, eq[7] * s);
    default:
        if (counts)
            ++counts->sphere;
        return new SPHERE(scaled_position(eq), eq[3] * s);
    }
}

// Makes the curve of one track record, by intersection or from its equation. Where the curve
// cannot be represented, the result is a bare CURVE already on the lose list, so the caller's list
// keeps its slot.
CURVE *rom_make_curve(int recno, double *eq, box const *region, ENTITY_LIST &lose) {
    rom_type_info const tr = rom_type("TR");
    rom_type_info const sf = rom_type("SF");
    int type = 0, n = 0;
    int const ty = rom_prop(tr, "TY");
    if (ty < 0)
        p_error("TR", "TY");
    type = rom_int(recno, ty);
    if (intersection_type(type)) {
        int const eqp = rom_prop(tr, "EQ");
        if (eqp < 0)
            p_error("TR", "EQ");
        if (rom_count(recno, eqp) < 3)
            rom_bad_record();
        for (int i = 0; i < 3; ++i)
            eq[i] = rom_real(recno, eqp, i);
        // Taken out of the buffer now, because making the two surfaces overwrites eq.
        position const help = scaled_position(eq);
        int const ts = rom_prop(tr, "TS");
        if (ts < 0 || rom_count(recno, ts) < 2)
            rom_bad_record();
        int const s1 = rom_ptr(recno, ts, 0, sf), s2 = rom_ptr(recno, ts, 1, sf);
        SURFACE *first = rom_make_surface(s1, eq, nullptr, false);
        SURFACE *second = rom_make_surface(s2, eq, nullptr, false);
        if (first == nullptr || second == nullptr) {
            rom_trace(DEBUG_FLOW, "Cannot determine intersection due to ");
            rom_trace(DEBUG_FLOW, "undefined surface\n");
            remove_surface(first);
            remove_surface(second);
            CURVE *c = new CURVE();
            lose.add(c);
            return c;
        }
        curve *c = get_intersection_curve_on_help_point(help, first->equation(), second->equation(), region);
        // Both surfaces go before the result is tested, so the failing path leaves none behind.
        remove_surface(first);
        remove_surface(second);
        if (c == nullptr) {
            rom_trace(DEBUG_FLOW, "intcurve determination failed from ");
            rom_trace(DEBUG_FLOW, "help point\n");
            sys_error(ROM_BAD_INT);
        }
        CURVE *made = nullptr;
        // The entity is built from the curve's own class, and the curve is deleted afterwards.
        switch (c->type()) {
        case 1:
            made = new STRAIGHT(*static_cast<straight *>(c));
            break;
        case 2:
            made = new ELLIPSE(*static_cast<ellipse *>(c));
            break;
        case 11:
            made = new INTCURVE(*static_cast<intcurve *>(c));
            break;
        default:
            rom_trace(DEBUG_FLOW, "Obri curve type %d not yet implemented\n", c->type());
            sys_warning(ROM_BAD_CURVE);
            made = new CURVE();
            lose.add(made);
            break;
        }
        delete c;
        return made;
    }
    read_equation(tr, recno, eq, type, n, "TR");
    if (!curve_usable(type, eq, n)) {
        trace_equation("unknown track type %d having equation\n", type, eq, n);
        sys_warning(ROM_BAD_CURVE);
        CURVE *c = new CURVE();
        lose.add(c);
        return c;
    }
    if (type == 1)
        return new STRAIGHT(scaled_position(eq), unit_of(eq + 3));
    // Only circles and ellipses get here; both become an ELLIPSE, a circle with ratio 1.
    calc_obri_curve_eq(type, eq, n);
    return new ELLIPSE(position(eq[0], eq[1], eq[2]), unit_of(eq + 3), vector(eq[6], eq[7], eq[8]), eq[9]);
}
