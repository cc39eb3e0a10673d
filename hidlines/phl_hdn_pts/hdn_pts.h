#pragma once
// Hidden counts of points: how many sub-faces lie between a node, or the middle of a piece of
// a sub-edge, and the eye. Per sub-face the projection of the point is tested against its loops
// of mini-edges (a crossing count, or an angle sum for splines and faces with turning points),
// then the ray from the point towards the eye against its surface. Nodes found on a sub-face's
// boundary are merged into it; nodes on the surface leave jump records instead of a count.

#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class ENODE;
class MEDGE;
class PART_OF_HEDGE;
class HREGION;
class SEDGE;
class SFACE;
class cone;
class torus;

// 1 done; 0 when the hook answered non-zero or a kernel error was caught (the loops of
// mini-edges are freed either way).
int visibility_of_nodes(int (*hook)(void), HREGION *region);
// Whether the count of the node found it exactly behind the outline of a sub-face (its line of
// sight grazes the body there, so that the count says nothing of the lines leaving it); the
// record is forgotten at the start of each computation's lines.
int node_behind_an_outline(ENODE const *node);
void forget_nodes_behind_outlines();
int new_visibility_of_parts(PART_OF_HEDGE *first);
// While one lives (a stage of corrections, during which the sub-faces do not change), the
// corrected visibility of parts finds the sub-faces whose boxes reach a point through a grid
// of those boxes, made at its first use, instead of trying every sub-face.
class sface_grid_in_use {
public:
    sface_grid_in_use();
    ~sface_grid_in_use();
    sface_grid_in_use(sface_grid_in_use const &) = delete;
    sface_grid_in_use &operator=(sface_grid_in_use const &) = delete;
};
int hidden_by_the_sface(position p, ENODE *node, SEDGE *sedge);
int put_node_on_sedge(ENODE *node, SEDGE *sedge, double u);
int coincidence_of_node_and_sedge(ENODE *node, SEDGE *sedge);
// 0 when they are the same node.
int merge_two_nodes(ENODE *from, ENODE *into);
// The points of the sub-edge X a little from its end at the node N and at its middle: where they
// lie tells whether X runs from N along another edge or on a face, as where bodies touch.
void points_from_the_node(SEDGE *X, ENODE const *N, position (&points)[2]);
int delete_mini_entities();
int get_surface_datas();
int projected_inside_ordinary_sface(position p, ENODE *node);
int projected_inside_special_sface(position p, ENODE *node, SEDGE *sedge);
double intersection_medge_horizontal(MEDGE *medge, double y);
int point_behind_surface(position p, ENODE *node, SEDGE *sedge, int turns);

// The ray tests against the current sub-face's surface, from p towards the eye.
int get_cone_datas(cone const &c);
int get_torus_datas(torus const &t);
int get_spline_datas();
int hidden_by_the_plane(position p);
int hidden_by_the_cone(position p);
int hidden_by_the_sphere(position p);
// own_silhouette: p lies on a silhouette of the current sub-face; only exits within the sub-face
// count.
int hidden_by_the_torus(position p, int turns, int own_silhouette = 0);
int hidden_by_the_spline(position p);
// The positive roots, besides t = 0, of the torus quartic along x + t d (x on the torus, both in
// the torus frame); check set when they need the face's boundary.
int point_on_torus(position x, vector d, double roots[3], int &check_in_face);
int hit_point_on_spline(par_pos q, par_pos uv[3], par_pos xy[3], par_pos &uv_hit, double &depth);
// The net division (24 at load). Values below 1 are taken as 1; the net is sized from the
// division, so any larger value is kept.
int set_div_net(int n);
int get_div_net();

// The working state, for the stage and its tests: the current sub-face (its surface data are
// made by get_surface_datas), the per-point flags read by the ray tests, and the coincident
// flag they raise.
void set_current_sface(SFACE *sface);
SFACE *current_sface();
void set_point_flags(int on_hface, int on_sface, int silhouette_point, int turning_point);
int coincident_flag();
int current_orientation();
// The net of the current spline sub-face: its steps (0, 0 when none was built).
void spline_net_steps(int &nu, int &nv);
