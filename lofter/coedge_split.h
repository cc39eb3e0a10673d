#pragma once
// Single coedges of a section wire split, measured and reparametrised.
//
// Where a split puts the new piece: boolkit's split keeps the piece at the edge's start on the
// split coedge and links the new piece's coedge after it when the coedge runs with its edge
// (sense forward), before it otherwise. Every walk here that steps on after a split tests the
// same thing, so it stays right also on an edge reversed on its curve.

class COEDGE;
class position;

// Splits the coedge's edge at a new vertex at the point (boolkit); the parameter serves the
// trace only. When the coedge is reversed and is its wire's first coedge, the new piece before
// it becomes the first, so the wire keeps its start point.
void zk_split_coedge(COEDGE *coedge, position point, double param);

// The coedge's edge on an intcurve over [0, 1] (a B-spline fit of its curve unless it is one),
// the coedge and its edge forward, the coedge's end vertices kept. Nothing for a null coedge,
// one without an edge, or an edge without geometry.
void zk_reparam_coedge(COEDGE *coedge);

// The curve parameters on the coedge's limited curve at the given fractions of its arc length,
// ascending, into params.
void zk_get_params(COEDGE *coedge, double *ratios, int count, double *params);

// The length of the edge's curve over the edge; 0 without geometry.
double zk_coedge_length(COEDGE *coedge);

// Splits the listed coedges at the fractions of their arc lengths; a coedge may be listed
// more than once.
void zk_split_coedges_at_ratios(int count, COEDGE **coedges, double *ratios);

// Splits one coedge at sorted fractions of its arc length; the caller's pointer follows the
// pieces, ending on the last piece in the coedge's direction.
void split_coedge_at_ratios(COEDGE *&coedge, int count, double *ratios);
