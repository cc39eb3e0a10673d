#pragma once
// Edges into display lists.

#include "viewkit/color/rgb_color.h"

class EDGE;
class DL_parent;
class transf;

// Adds the polyline of the edge's curve, under t (null: none), to the parent; nothing for an
// edge without geometry or a curve that is not sampled.
void sketch_edge_curve(EDGE *edge, transf const *t, DL_parent *parent);
// The polyline of a silhouette edge; the colour is not used.
void sketch_sil_edge(EDGE *edge, rgb_color color, DL_parent *parent);
