#pragma once
// Intersection curves trimmed to a face, and the freeing of curve lists.

#include "kernel/kernutil/vector/null_ref.h"

class FACE;
class ff_header;
class surf_surf_int;
class surface;
class transf;

// The crossings of each curve of the list with the face's boundary, the face placed by tr in
// the curves' space and sf its surface there: headers becomes a new chain of one header per
// curve, in the curves' order. With sf2, every curve against it in one go; without it (NULL_REF),
// curve by curve against each one's cross surface. The list is left as it came. On an error
// the headers made here are freed and headers is null.
void zk_trim_curves_to_face(FACE *face, transf const &tr, surface const &sf, surface const &sf2,
                            surf_surf_int *&curves, ff_header *&headers);

// Frees a chain of records with their curves, parameter curves, auxiliary surfaces and term
// uses; null is nothing.
void zk_delete_ss_list(surf_surf_int *list);
