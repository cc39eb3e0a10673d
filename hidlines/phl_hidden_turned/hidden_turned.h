#pragma once
// Turned faces: the cusps where a silhouette of a torus or spline face turns back in the view.
// Each gets a node of kind 3 and a jump of the hidden count on the side where the silhouette
// passes behind its face; the face is marked as having turning points.

class HEDGE;

int visibility_of_turned_hedges(int (*hook)(void));
// 1 done; 0 when the hook answered non-zero or an error was caught.
int get_turning_points_of_hedge(HEDGE *hedge);
