#pragma once
// The checks of one surface for what breaks the intersectors: collapsed sides next to each
// other (code 5), singular points the solvers cannot work through (code 6), and for splines,
// after nurbkit's checks of the B-spline, a patch whose normal is undefined or turns too fast to
// be subdivided away (code 0) and two patches that cross (code 1).
//
// Each returns a list the caller owns, or null when nothing was found. With "check_output" on,
// the findings are printed too. An error inside frees what the check made and is raised again.

#include "kernel/kerngeom/curve/check_status.h"

class BISPAN;
class BOUNDED_SURFACE;
class surface;

check_status_list *d3_sf_check(surface const &s);
check_status_list *BSF_check_surface(BOUNDED_SURFACE *bs);

// The patch classes of the search: 0 regular, 1 too curved (to be split), 2 irregular.
int classify_bispan(BISPAN &b);
// The first irregular patch below b, splitting too curved ones; past 1000 splits (counted in
// splits) the patch reached counts as irregular. Null when there is none.
BISPAN *find_irregular_bispan(BISPAN *b, int &splits);

// What is known of a pair of patches that were intersected: k records, p of them points, n
// collapsed sides both touch; cu (cv): the surface is closed in u (v) and the patches lie at
// the two ends of that range; ou (ov): their u (v) ranges overlap; v_nested (u_nested): one
// v (u) range holds the other; B2, B3: sides 2 and 3 of the bounded surface are collapsed.
struct patch_pair {
    int k, p, n;
    bool cu, cv, ou, ov, v_nested, u_nested, B2, B3;
};
// Whether such a pair crosses (what the records show is more than the seams and collapsed
// sides they share).
bool patch_pair_crosses(patch_pair const &pp);

// The first pair of leaf patches of the bounded surface's tree that cross, in leaf order; 0
// when none. pairs_tested, when given, receives the number of pairs intersected.
int find_crossing_patches(BOUNDED_SURFACE *bs, BISPAN *&first, BISPAN *&second, int *pairs_tested = nullptr);
