#pragma once
// Point in loop on plane and cone faces: a path on the surface from the test point towards a
// point of the loop, the loop cut by a surface holding the path, and the containment just
// before the first crossing. Registered under the plane's and the cone's surface types.

#include "kernel/kernutil/callback/point_face_containment.h"
#include "kernel/kernutil/vector/box.h"

class LOOP;
class cone;
class ff_header;
class plane;
class position;
class straight;
class transf;

// The surface is already placed by tr and negated for the face's sense; tr carries the loop's
// geometry into the test point's space. With multi_loop every loop after the given one in its
// face counts as well.
point_face_containment point_in_plane_loop(position const &point, LOOP *loop, transf const &tr, plane const &pla,
                                           int multi_loop);
// The plane test towards a given point of the loop.
point_face_containment pt_in_pl_lp(position const &point, position const &near_point, LOOP *loop,
                                   transf const &tr, plane const &pla, int multi_loop);
point_face_containment point_in_cone_loop(position const &point, LOOP *loop, transf const &tr, cone const &con,
                                          int multi_loop);

// The box spanned by the part of the infinite line inside b; the box itself when the line
// misses it or no axis restricts it.
box clip_straight_to_box(straight const &line, box const &b);

// The containment just before the first crossing of the merged list: unknown for none,
// boundary when the crossing is at the test point. With ahead set the path is a line from the
// test point parametrised by distance, and crossings behind the point farther than resabs
// (met where the path runs nearly along the loop) are passed over when one lies ahead.
point_face_containment first_crossing_rule(ff_header const &crossings, position const &point, bool ahead = false);

void plane_cone_loops_anchor();
