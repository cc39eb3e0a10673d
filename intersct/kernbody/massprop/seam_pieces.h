#pragma once
// The pieces of a coedge's parameter range between its crossings of a seam, for the sphere and
// torus calculators: the range's ends and every crossing on the coedge, in increasing order,
// each piece flagged when it runs along the seam.

#include <vector>

class COEDGE;
class face_face_int;
class interval;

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
