#pragma once
// The view space of the current hidden-line computation: the camera, its orthonormal frame
// (rows u, v, w with u × v = w and w towards the eye), parallel and central projection, the
// direction to the eye, and the predicates at the view model's nodes that need the eye.
// View coordinates are relative to the target: x, y in the projection plane, z the depth
// growing towards the eye. One set of values for the process; nothing here raises.

#include "kernel/kernutil/vector/matrix.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class COSEDGE;
class ENODE;
class HFACE;
class LOOP_OF_MEDGES;
class MEDGE;
class SEDGE;
class SFACE;
class SLOOP;

// Stores the camera; 1. An eye within resabs of the target is refused: the camera is stored
// but marked unusable (0), and the frame is not rebuilt from it.
int put_view_parameters(position const &eye, position const &target, int perspective);
int get_view_parameters(position &eye, position &target, int &perspective);
// 0 after a refused camera, until a usable one is put.
int view_parameters_usable();
// Builds the frame (perturbed by the displacement when perturb is non-zero) and the eye
// distance; 0 without a usable camera, the frame then left as it was.
int set_new_projection(int perturb);
// The frame (rows u, v, w) and the eye distance, as last built.
matrix const &view_frame();
double eye_distance();
unit_vector get_perturbated_vector(unit_vector const &direction);
// Writes "dialog is setting the displacement factor to: %f \n" at every level.
int set_displacement(double factor);
double get_displacement();

position position_in_view_space(position const &p);
par_pos par_pos_on_projection_plane(position const &p);
par_pos par_pos_on_projection_plane(position const &p, double &depth);
// The projection in a frame turned by a small fixed angle from the view frame: points that lie
// exactly behind one another in the view project apart in it, the nearer moving less, as under
// a tiny displacement. Counts and crossings that the view frame leaves on a tie are decided
// there, all in the same way. The second form moves a mini-edge's start or end with its depth.
par_pos tie_par_pos(position const &p);
par_pos tie_par_pos(MEDGE const *m, int at_end);
// Towards the eye under central projection, else the unperturbed view direction.
unit_vector direction_to_the_eye(position const &p);

// Node predicates.
int sedge_behind_the_loop(HFACE *hface, SEDGE *sedge, ENODE *node);
int sedge_behind_the_loop_at_silhouette(SEDGE *sedge, ENODE *node, SEDGE *silhouette);
// 1 counter-clockwise, -1 clockwise, 0 undecided; the last value carries over to the next call.
int mutual_position_of_projected_sedges(SEDGE *first, SEDGE *second, ENODE *node);
// The value carried from call to call; the setter answers the previous one.
double get_last_mutual_position();
double set_last_mutual_position(double c);
// Angle test: 1 inside the face's angle at the node, 0 outside, -1 undecided.
int sedge_projected_inside_the_face(SEDGE *sedge, ENODE *node, COSEDGE *cosedge);
// Winding test: 1 inside the projected loop, 0 outside.
int sedge_projected_inside_the_face(SEDGE *sedge, ENODE *node, SLOOP *sloop);
int uv_inside_the_box(SFACE *sface, par_pos &uv);
int uv_inside_the_face(SFACE *sface, LOOP_OF_MEDGES *loops, par_pos uv);
int sense_of_angle(HFACE *hface, ENODE *node, SEDGE *first, SEDGE *second);
// 0 when the line of sight through p misses the sub-edge, else 1 in front (t the parameter),
// -1 behind.
int intersection_view_sedge(position p, SEDGE *sedge, double &t);
