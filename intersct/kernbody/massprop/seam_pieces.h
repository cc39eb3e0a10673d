#pragma once
// The pieces of a coedge's parameter range between its crossings of a seam, for the sphere and
// torus calculators: the range's ends and every crossing on the coedge, in increasing order,
// each piece flagged when it runs along the seam.

#include <vector>

#include "intersct/kernbody/massprop/round_off.h"
#include "intersct/kernbody/massprop/simpson.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/interval.h"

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
