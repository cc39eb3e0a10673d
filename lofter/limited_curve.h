#pragma once
// The curve of a coedge as a section curve: a copy in the coedge's direction, limited to it.

class COEDGE;
class curve;

// A new copy of the edge's curve, negated when the coedge's sense differs from its edge's,
// limited to the coedge's range (the edge's range, negated for a reversed coedge); a new
// degenerate curve at the edge's start for an edge without geometry; null for a null coedge
// or one without an edge. Traces its call at "skin" level 20.
curve *zk_limited_coedge_curve(COEDGE *coedge);
