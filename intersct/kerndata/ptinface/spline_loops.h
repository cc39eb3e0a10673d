#pragma once
// Point in loop on spline faces. A spline has no simple curves for a ray to run along, so the
// loop is rebuilt in parameter space: each coedge becomes an edge in z = 0 along its pcurve,
// gaps at singular lines are bridged by straight iso-parameter edges, and the plane worker
// answers for (u, v, 0) on a temporary plane face, which is lost again on every path.
// Registered under the spline's surface type (the registry converts the point to parameters).

#include "kernel/kernutil/callback/point_face_containment.h"

class ENTITY;
class ENTITY_LIST;
class LOOP;
class VERTEX;
class par_pos;
class plane;
class position;
class spline;
class transf;

// spl is the face's spline placed by tr and negated for the face's sense; uv the test point's
// parameters on it. Raises MISSING_PCURVE for a coedge without pcurve, NO_PCURVE_LEFT when
// trimming one to its edge leaves nothing.
point_face_containment point_in_spline_loop(par_pos const &uv, LOOP *loop, transf const &tr, spline const &spl,
                                            int multi_loop);

// The parameter-space vertices of one object vertex beyond its first, newest record first.
class extra_par_vertices {
public:
    extra_par_vertices *next;
    ENTITY *object_vertex;
    VERTEX **par_vertices;
    int count;
    int capacity;

    extra_par_vertices(extra_par_vertices *next, ENTITY *object_vertex, VERTEX *first);
    ~extra_par_vertices();
    extra_par_vertices(extra_par_vertices const &) = delete;
    extra_par_vertices &operator=(extra_par_vertices const &) = delete;
    void append(VERTEX *v);
};

// The parameter-space vertex for an object vertex met at uv: its first one unless the
// parameters lie across a closed direction's period or elsewhere on a singular line, then one
// of its extra ones, made when none matches. objects and pars are kept in step.
VERTEX *find_new_vertex(ENTITY *object_vertex, par_pos const &uv, ENTITY_LIST &objects, ENTITY_LIST &pars,
                        extra_par_vertices *&extras, spline const &spl);

// For tests: the plane worker the copy face is handed to; answers the one before.
typedef point_face_containment (*spline_plane_worker)(position const &point, LOOP *loop, transf const &tr,
                                                      plane const &pla, int multi_loop);
spline_plane_worker set_spline_plane_worker(spline_plane_worker worker);

void spline_loops_anchor();
