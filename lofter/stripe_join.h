#pragma once
// What skinning and lofting share in building a sheet stripe by stripe: the stripe's coedge
// of each compatible section, its section curve, and the joins of neighbouring faces (partner
// side edges, or one vertex where the sections meet in a point).

class BODY;
class COEDGE;
class FACE;
class VERTEX;
class WIRE;
class curve;

// The coedge pos steps from the wire's first coedge (null past an open wire's end).
COEDGE *stripe_coedge_at(WIRE *wire, int pos);

// The section curve of the stripe coedge c of the section wire body, placed by the body's
// transform (null for a point section); the collapse flags are cleared when c's start (end)
// lies farther than resabs from that of the coedge before it in the stripe (null for none).
// A curve whose ends lie farther than resabs from c's vertices (a closed curve so large that
// its ends no longer meet) raises SECTION_OFF_VERTEX: no face could join it.
curve *stripe_section_curve(BODY *section, COEDGE *c, COEDGE const *before, int &start_collapsed,
                            int &end_collapsed);

// Raises SECTIONS_COINCIDE when two consecutive section curves of a stripe lie on one another
// within resabs, or a section curve that is not a point has no size: the face between them
// would have no area. Raises SECTION_RETURNS when a section curve lies so on an earlier one
// that is not the one before it (sections that go and come back, or close a ring). With ring
// set, a last section on the first is allowed where the sheet runs on through it (the first
// planar, the second and the one before the last on either side of its plane): the sheet
// closes on itself, and the answer is 1 (else 0).
int stripe_check_sections(int n, curve *const *curves, int ring = 0);

// Whether the two section wires lie on one another within resabs, resabs included (point
// sections never do).
int stripe_wires_coincide(WIRE *a, WIRE *b);

// The side coedges of a stripe's face, by count along its loop: first section, end side (none
// when the sections' ends coincide), last section backwards, start side. A section that is a
// point has no coedge: the loop starts with the end side when the first section is the point.
COEDGE *stripe_start_side(FACE *face, int end_collapsed, int point_section);
COEDGE *stripe_end_side(FACE *face, int first_is_point);

// Whether the stripe coedge is a point section's (its edge has no curve).
int stripe_point_section(COEDGE const *c);

// The g1 diagnostic of two side coedges, traced at "skin" level 10.
void stripe_trace_g1(COEDGE *a, COEDGE *b);

// Two side coedges of neighbouring faces made partners, with the g1 diagnostic traced.
void stripe_join_sides(COEDGE *a, COEDGE *b, BODY *body);

// Coedge c's edge end that lies at the vertex `old` is moved to `keep`.
void stripe_move_end(COEDGE *c, VERTEX *old, VERTEX *keep);

// The faces meet in a point only: the coedges a and b give up their vertex there for keep.
void stripe_merge_vertex(COEDGE *a, COEDGE *b, VERTEX *old, VERTEX *keep);

// The face put into prev's shell after prev.
void stripe_chain_face(FACE *prev, FACE *face);

// The side coedge `side` gives up its edge's vertices for those of `other` (a side of the
// neighbouring face, at the same place, running the other way): the coedges before and after
// it follow and its old vertices are lost. The two faces then share vertices, not an edge.
void stripe_share_vertices(COEDGE *side, COEDGE *other);
