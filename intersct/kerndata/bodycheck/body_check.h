#pragma once
// The check an operation that changes a body runs on its result before its api frame closes:
//  1. topology closed and consistent (loops closed and linked both ways, each coedge starting
//     where the one before it ends, each edge carrying two coedges of opposite sense, or one on a
//     free edge of a body that is not a solid), vertices on their edges' curves and edge curves
//     on their faces' surfaces within resabs widened by the fit tolerances of the curve and of
//     the coedge's parameter curve: a line or circle on a plane exactly (its ends, or its centre
//     and normal), any other pair sampled at the ends, the middle and two more points;
//  2. for a solid, no face turned over or vanished: a planar face's loops wind about its outward
//     normal with positive area; any other face keeps an interior point, and a small step from
//     it along the outward normal leaves its lump; the volume is positive (in closed form for a
//     polyhedron, by the mass properties where no face is parametric, else not asked);
//  3. no face crosses or coincides with another: the intersection of each face with every other
//     face whose box it meets lies on their boundaries only. A pair where one face is planar and
//     the other lies on one side of its plane (touching it only along a shared edge, when
//     curved) cannot cross and is not intersected.
// Rules 2 and 3 are a solid's (a sheet's two sides lie back to back). The geometric part of
// rule 1 and rules 2 and 3 run on the given faces and their neighbours across an edge (all
// faces when none are given), rule 3 against every face of the body whose box meets theirs;
// the topology of rule 1 always runs on the whole body. A fault is traced on the debug file at
// level 20 of "bodycheck". A face on a parametric surface whose coedges lack parameter curves
// cannot be asked for containment: rules 2 and 3 pass it by.

#include <stdint.h>

#include "kernel/kernutil/debug/debug.h"

class BODY;
class ENTITY;
class ENTITY_LIST;

enum body_fault : int32_t {
    body_sound = 0,
    body_loop_open,         // a loop whose coedges do not come round to its start
    body_loop_links,        // next and previous disagree, or a coedge owned by another loop
    body_coedges_apart,     // a coedge does not start where the one before it ends
    body_edge_coedges,      // an edge without the coedges it needs
    body_partner_sense,     // the two coedges of an edge run the same way
    body_vertex_off_curve,  // a vertex off its edge's curve
    body_curve_off_surface, // an edge's curve off its face's surface
    body_face_vanished,     // a face with no interior left
    body_face_turned,       // a face whose outward normal points into its lump
    body_volume,            // a solid whose volume is not positive
    body_faces_cross,       // two faces whose interiors meet
    body_faces_coincide     // two faces lying on one another
};

// "sound", "loop open", "loop links", "coedges apart", "edge coedges", "partner sense",
// "vertex off curve", "curve off surface", "face vanished", "face turned", "volume",
// "faces cross", "faces coincide"; "?" out of range.
char const *body_fault_name(int fault);

struct body_check_result {
    body_fault fault = body_sound;
    ENTITY *where = nullptr;  // the entity found at fault
    ENTITY *other = nullptr;  // the second face of a crossing or coincidence
    bool ok() const { return fault == body_sound; }
};

// Which rules run.
enum body_check_rules : int32_t {
    body_rule_topology = 1,
    body_rule_solid = 2,
    body_rule_crossing = 4,
    body_rules_all = 7
};

// 1 when every shell is closed (every edge with two coedges of opposite sense), every face
// single-sided and the body has faces: the bodies rule 2 applies to.
int body_is_solid(BODY *body);

// The faces to check (null or empty: every face); solid: 1 the body must be a solid (a free
// edge is a fault), 0 it need not be (rule 2 is skipped), -1 as body_is_solid says.
body_check_result check_body_result(BODY *body, ENTITY_LIST const *faces, int solid = -1,
                                    int rules = body_rules_all);

// What an operation asks of its result: every rule for a solid (solid as for
// check_body_result), rule 1 alone for any other body. 1 sound, 0 refused; an error raised
// while checking refuses too (traced), and passes no further.
int body_result_sound(BODY *body, ENTITY_LIST const *faces, int solid);

extern module_debug bodycheck_module_header;
