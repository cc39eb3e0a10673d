#pragma once
// What the sphere and torus calculators share about their seams: the pieces of a coedge's
// parameter range between its crossings of the seam (the range's ends and every crossing on
// the coedge, in increasing order, each piece flagged when it runs along the seam), the
// integrals piece by piece, the longitude of a point counted from the seam, and the walk of a
// face's coedges. Each surface gives its own integrand.

#include <math.h>

#include <vector>

#include "intersct/kernbody/massprop/face_walk.h"
#include "intersct/kernbody/massprop/massprop_errmod.h"
#include "intersct/kernbody/massprop/round_off.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "intersct/kerndata/makeint/ff_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class curve;
class face_face_int;
class surface;

struct seam_pieces {
    std::vector<double> at;    // piece i runs from at[i] to at[i + 1]
    std::vector<char> on_seam; // one per entry; the last is unused
};

// either_side: records whose in or out coedge is this one (the parameter from that side);
// otherwise only records with both. Crossings within tol of an entry replace it.
seam_pieces split_at_seam(COEDGE *coedge, interval const &range, face_face_int const *crossings, double tol,
                          bool either_side);
// Cuts the single piece of a closed edge at its middle.
void split_closed_edge(COEDGE *coedge, seam_pieces &pieces);

// The coedge's parameter range, in the coedge's direction.
interval coedge_param_range(COEDGE *coedge);

// The coedge's area piece by piece, each piece with its share of tol; error gets the sum of the
// pieces' errors, raised to the rounding floor of the sum. The point routine's context is
// handed on.
area_property seam_pieces_area(curve const &cu, seam_pieces const &pieces, interval const &range,
                               surface const &surf, area_point_function point, double tol, double &error,
                               void const *context);

// The coedge's mass piece by piece, each piece with its share of the tolerances; the point
// routine's context is a Piece{&setup, on_seam} of each piece. trace: the pieces' sum traced.
template <class Piece, class Setup>
mass_property seam_pieces_mass(COEDGE *coedge, curve const &cu, interval const &range, seam_pieces const &pieces,
                               surface const &surf, mass_point_function point, Setup const &setup, double tv,
                               double tm, double ti, int &count, bool trace) {
    double const whole = range.end_pt() - range.start_pt();
    mass_property sum;
    round_off floor;
    for (size_t i = 1; i < pieces.at.size(); ++i) {
        double const lo = pieces.at[i - 1], hi = pieces.at[i];
        double const f = whole > 0 ? (hi - lo) / whole : 1.0;
        Piece const piece{&setup, pieces.on_seam[i - 1] != 0};
        floor.add(sum, mass_simpson(cu, NULL_REF, interval(lo, hi), surf, point, f * tv, f * tm, f * ti, &piece));
        ++count;
    }
    floor.apply(sum);
    if (trace) {
        obri_fprintf(debug_file_ptr, "\tcoedge ");
        debug_pointer(coedge, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " in %d pieces: ", (int)pieces.at.size() - 1);
        sum.debug("\t\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return sum;
}

// The longitude v (from atan2, in [-π, π]) of a point of the surface at distance rho from the
// axis, moved to [0, 2π] counted from the seam; false where the point adds nothing (the other
// value of an end that has only one). On the seam, or on a piece along it, the curve's
// direction Pd decides: across the seam (along e2) by its side, along it by its sense against
// Pu, the surface's derivative along the seam; scale is the radius of the circles of longitude.
// trace: the move to 2π across the seam traced.
inline bool mass_longitude_from_seam(double &v, double rho, bool on_seam, vector const &Pd, vector const &Pu,
                                     unit_vector const &e2, double scale, interval_state where, bool trace) {
    constexpr double two_pi = 6.2831853071796;
    if (!on_seam && fabs(v) * rho >= resabs) {
        if (where == interval_alternative)
            return false;
        if (v < 0)
            v += two_pi;
    } else if (on_seam || fabs(Pd % e2) < resnor * scale) {
        double const sigma = Pd % Pu;
        if (where == interval_alternative ? sigma >= 0 : sigma < 0)
            v = two_pi;
    } else {
        if (where == interval_alternative)
            return false;
        if ((Pd % e2 > 0) == (where == interval_end)) {
            v = two_pi;
            if (trace)
                obri_fprintf(debug_file_ptr, "\t - setting v to 2pi\n");
        }
    }
    return true;
}

// The face's mass: coedge(c) over every coedge with a curve (for which 3, only the count of
// every coedge), then seam(), about the projection plane's root O. kind: the surface's name in
// the trace of the crossings (trace).
template <class Coedge, class Seam>
mass_property seam_face_mass(FACE *face, face_face_int *crossings, int which, int &count, position const &O,
                             char const *kind, bool trace, Coedge coedge, Seam seam) {
    if (trace) {
        obri_fprintf(debug_file_ptr, "\t%s face, seam crossings:\n", kind);
        print_ff_int_list(crossings, debug_file_ptr);
    }
    mass_property sum;
    visit_face_coedges(face, MASS_BAD_ISO_VERTEX, [&](COEDGE *c, bool) {
        if (which >= 3)
            ++count;
        else if (has_curve(c))
            sum += coedge(c);
    });
    sum += seam();
    sum.set_origin(O);
    return sum;
}
