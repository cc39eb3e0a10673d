#pragma once
// Offsets of planar wires: every coedge offset within the plane, the offsets chained in wire
// order, the gaps at corners closed, and the parts that come nearer the wire than the distance
// trimmed away. Each result is a new wire body; the input is never changed.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BODY;
class COEDGE;
class EDGE;
class TRANSFORM;
class VERTEX;
class WIRE;
class law;
class offset_segment;
class offset_segment_list;

// How a gap at a corner is closed: an arc about the original vertex, the straight
// continuations to the mitre point, or the two offset curves met where they cross.
enum zk_gap_type { arc_gap = 0, corner_gap = 1, natural_gap = 2 };

outcome api_offset_planar_wire(BODY *wire_body, double distance, unit_vector const &normal, BODY *&offset_body);
// Gap type 1 and 2 pass as they are, every other value as 0.
outcome api_offset_planar_wire(BODY *wire_body, law *distance, law *twist, unit_vector const &normal,
                               BODY *&offset_body, int gap_type, int trim);
outcome api_offset_planar_wire(WIRE *wire, TRANSFORM const *transform, double distance, unit_vector const &normal,
                               BODY *&offset_body);

// Every wire of the body offset, the results combined into the first; null without a wire.
BODY *zk_offset_planar_wire(BODY *body, double distance, unit_vector const &normal, zk_gap_type gap,
                            int add_attribs, int trim);
BODY *zk_offset_planar_wire(WIRE *wire, TRANSFORM const *transform, double distance, unit_vector const &normal,
                            zk_gap_type gap, int add_attribs, int trim);
BODY *zk_offset_planar_wire(BODY *body, law *distance, law *twist, unit_vector const &normal, zk_gap_type gap,
                            int add_attribs, int trim);
// Null (with nothing left made) when every offset collapses to one point.
BODY *zk_offset_planar_wire(WIRE *wire, TRANSFORM const *transform, law *distance, law *twist,
                            unit_vector const &normal, zk_gap_type gap, int add_attribs, int trim);

// The offset of one coedge on a new edge, linked to itself; an edge without geometry (and both
// ends on one vertex) where the offset collapses to a point.
COEDGE *zk_offset_wire_coedge(COEDGE *original, law *distance, law *twist, unit_vector *normal);

// Closes the corner after coedge c at the original vertex v: 1 when a gap was filled (the
// fillers then have segments after *last, which moves to the last of them).
int zk_fill_offset_gap(offset_segment_list *list, offset_segment **last, COEDGE *c, VERTEX *v, law *distance,
                       zk_gap_type gap);
void zk_fill_gap_arc(offset_segment *last, law *distance, position *original, position *end, position *start,
                     COEDGE *before, COEDGE *after);
void zk_fill_gap_corner(offset_segment *last, law *distance, position *original, position *end, position *start,
                        COEDGE *before, COEDGE *after);
void zk_fill_gap_natural(offset_segment *last, law *distance, position *original, position *end,
                         position *start, COEDGE *before, COEDGE *after);
