#pragma once
// Intersection curves trimmed to a face, and a point strictly inside a face found by cutting
// it with a plane across one of its edges.

#include "kernel/kernutil/vector/null_ref.h"

class FACE;
class ff_header;
class par_pos;
class position;
class surf_surf_int;
class surface;
class transf;

// Without sf2: the first curve record only, against its own cross surface; headers becomes one
// new header for it and the records after it are answered untouched. With sf2: every record
// against sf2, one new header each, and null is answered. No curves: null, headers untouched.
// The headers are the caller's; on an error the ones made here are freed and headers is null.
surf_surf_int *trim_line_to_face(FACE *face, transf const &tr, surface const &sf, surf_surf_int *curves,
                                 ff_header *&headers, surface const &sf2 = NULL_REF);

// 1 with p (and uv, unless NULL_REF) set to a point inside the face, else 0. A face without
// loops answers the middle of its surface's parameter range.
int find_interior_point(FACE *face, position &p, par_pos &uv = NULL_REF);
