#pragma once
// The api_ functions of the ray tests and of the face-face distance, and two exported
// utilities: a face's normal at its point nearest a position, and area properties moved from a
// face's body space into model space.

#include "intersct/kerndata/raytest/hit.h"
#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/unit_vector.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class FACE;

// The hit list of the body, owned by the caller (delete_hit_list). With "api_checking" on, a
// direction or radius below resabs is refused with NON_POS_LENGTH.
outcome api_raytest_body(position const &root, unit_vector const &dir, double radius, int hits_wanted, BODY *body,
                         hit *&hits);
// The merged hit list of the n entities.
outcome api_raytest_ents(position const &root, unit_vector const &dir, double radius, int hits_wanted, int n,
                         ENTITY *const ents[], hit *&hits);

// The entities hit join the list (each once) and their ray parameters go to params, one per
// hit in order. A null params is given an array of that many doubles (free it with
// obri_free); a caller's array must hold one double per hit: as many as enquire_hit_list counts
// for the same ray, which hits_wanted bounds. Without hits neither argument changes.
outcome api_ray_test_body(position const &root, unit_vector const &dir, double radius, int hits_wanted, BODY *body,
                          ENTITY_LIST &list, double *&params);
outcome api_ray_test_ents(position const &root, unit_vector const &dir, double radius, int hits_wanted, int n,
                          ENTITY *const ents[], ENTITY_LIST &list, double *&params);

// The nearest point on each face and their distance.
outcome api_face_face_distance(FACE *f1, FACE *f2, position &p1, position &p2, double &distance);

// 1 after writing the face's point nearest pos and the face's outward normal there, in model
// space; a failure to find the point is raised.
int get_face_normal(FACE *face, position const &pos, position &foot, unit_vector &normal);

// Area properties found in the face's body space, moved into model space: the area scaled by
// s², and with all set the centroid transformed, the moments scaled by s⁴ and the axes turned.
// Nothing changes for a face whose body has no transform.
void face_prop_glob_space(int all, FACE *face, double &area, position &centroid, double &moment_a, double &moment_b,
                          unit_vector &axis_a, unit_vector &axis_b);
