#pragma once
// How big a law is: its distinct sub-laws, each shared one counted once.

class law;

// The number of distinct laws l is made of (l among them), counted up to limit: the walk
// stops there and answers limit, so asking costs at most that much.
int law_size_up_to(law *l, int limit);

// The laws an evaluation of l visits, each shared one once for every path to it (as the
// evaluation meets it), with the expansions that unit vectors, frames and normals evaluate
// through; counted up to limit, at a cost of the distinct laws met.
double law_evaluation_size_up_to(law *l, double limit);

// The most distinct laws a derivative that a frame (FRENET) or a surface normal (SURFNORM)
// expands into may hold, and the most laws an evaluation of it may visit; past either the law
// raises LAW_SYNTAX (a text that nests them too deep). A frame of a frame of a twisted cubic
// visits about 10^5.
int const law_max_expanded_size = 20000;
double const law_max_expanded_evaluation = 2e6;
