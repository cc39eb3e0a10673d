#pragma once
// Covering a closed planar wire with a face.

class FACE;
class WIRE;
class surface;

// The face whose one loop is the wire's own ring of coedges (they move from the wire to the
// loop; nothing is copied), single-sided, on the plane through the wire whose normal has the
// wire running anticlockwise about it, sense forward. Given a plane (NULL_REF: none), the face
// lies on a copy of it, reversed when the wire runs clockwise about its normal. The face takes
// the wire's place: in the wire's shell, or in a new lump and shell of the wire's body, and
// the wire is lost; the body's transform is untouched. Every change goes through the setters.
// The face is null, and nothing is changed, for a null wire, a wire that is not one closed
// ring of coedges with curves running end to start, a wire off its plane by more than
// resabs, one that bounds no area or crosses or touches itself in its plane, and a given
// surface that is not a plane.
void cover_wire(WIRE *wire, surface const &surf, FACE *&face);
