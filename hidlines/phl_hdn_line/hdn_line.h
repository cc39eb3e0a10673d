#pragma once
// The visibility of lines: region by region the hidden counts of the nodes, the points where
// sub-edges pass behind outlines, the jumps at the corners of face loops; then along every
// hidden-line edge the count carried from its start node through its crossings, checked at its
// end node, each change refined along the line of sight, and one result edge per hidden-line
// edge with segments of constant visibility.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class ENTITY_LIST;
class MEDGE;
class PART_OF_HEDGE;
class HREGION;
class SEDGE;

// 1 done, 0 stopped by the hook or failed. A kernel error outside the caught places frees the
// region's cells, its mini-silhouettes and the regions, and is raised again.
int visibility_of_lines(int (*hook)(void), ENTITY_LIST *results);
int put_silhouettes_in_cells(HREGION *region, int index);
// 1; 0 after a caught error (its message printed).
int get_intersections_of_sedges(HREGION *region);
int possible_intersection_of_sedges(SEDGE *line, SEDGE *outline);
// 1 when the line passes behind the outline at their crossing in the view.
int line_under_silhouette(MEDGE *line, MEDGE *outline, parameter u_line, parameter u_outline);
int get_jumps_of_visibility_at_nodes();
// 0 without hidden-line edges, after a caught error or when the hook answers non-zero. The
// silhouette edges no result edge took are lost at the end.
int visibility_of_hedges();
int visibility_of_parts(PART_OF_HEDGE *first);
int precise_position_of_the_intersection(PART_OF_HEDGE *part);
int displacement_on_the_curve(position const &fixed, vector const &view, position const &on_curve,
                              vector const &tangent, double &du);
int construct_one_phl_edge(PART_OF_HEDGE *first);
int delete_part_of_hedge(PART_OF_HEDGE *part);
// The silhouette edges of the view model that no result edge of the list owns, lost (in a board
// the caller opens); their hidden-line edges forget them. The count lost.
int lose_unowned_silhouette_edges(ENTITY_LIST const *results);

// 3 at load: the hidden count from which disagreeing counts are taken as they came.
int set_number_of_coverings(int n);
int get_number_of_coverings();

// For the stage's tests: the results list being filled (null outside a computation) and the
// crossings recorded by the last visibility_of_lines.
void set_phl_results(ENTITY_LIST *results);
int phl_crossing_count();
