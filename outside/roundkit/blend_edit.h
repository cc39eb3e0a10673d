#pragma once
// Re-blending after a local operation. The operation describes the new geometry through a
// BLEND_EDIT; recompute_all_blends makes, for each blend face handed over, the new blend
// surface and the new curves of its spring edges.
//
// Least form: a blend face with an ATTRIB_BLEND_FACE whose two spring edges (its edges to
// faces whose ATTRIB_BLEND_SUPPORT names it) lie across from faces whose new surfaces
// (get_surface of the partner coedges) are non-parallel planes gets the cylinder of its radius
// tangent to both, on the same sides as before, and the two spring lines, each running with its
// edge; any other face a null entry. inter_box and correspond_point are not called.

#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"

class COEDGE;
class EDGE;
class FACE;
class SURFACE;
class curve;
class surface;

// What the operation tells roundkit about the new geometry. The virtual slots are used in this
// order by the local operations' derived class: never reorder them.
class BLEND_EDIT {
public:
    BLEND_EDIT();
    BLEND_EDIT(BLEND_EDIT const &other);
    BLEND_EDIT &operator=(BLEND_EDIT const &other) = default;
    virtual ~BLEND_EDIT();
    // The box in which the operation intersects.
    virtual box inter_box() const = 0;
    // The surface the coedge's face will have.
    virtual SURFACE *get_surface(COEDGE *c) const = 0;
    // The new point corresponding to the old point p at parameter t of the coedge.
    virtual int correspond_point(COEDGE *c, position const &p, double const &t, position &out) = 0;
};

// A new spring curve (may be null) for an edge. Made with new; the caller deletes it, which
// deletes its curve.
struct spring_curve_info {
    curve *crv;
    EDGE *edge;
    spring_curve_info *next;

    spring_curve_info(curve *c, EDGE *e, spring_curve_info *n = nullptr) : crv(c), edge(e), next(n) {}
    ~spring_curve_info();
    spring_curve_info(spring_curve_info const &) = delete;
    spring_curve_info &operator=(spring_curve_info const &) = delete;
};

// The result for one blend face: the new blend surface, then its spring curves. Made with new;
// the caller deletes each element of the list and clears it, then deletes the entry, which
// deletes its surface (and any elements still listed).
struct blend_info {
    surface *surf;
    spring_curve_info *springs;

    explicit blend_info(surface *s = nullptr) : surf(s), springs(nullptr) {}
    ~blend_info();
    blend_info(blend_info const &) = delete;
    blend_info &operator=(blend_info const &) = delete;
};

// One entry per face given, in the order of the array: entry k is the result for faces[k].
// The local operations hand over the blend faces that support other blends first and read the
// results back in their own face order: they must take faces[k]'s result from entry k, never
// assume the two orders agree. A null entry: that blend was not recomputed. A null array for
// m <= 0, no faces or no edit. The array is made with new[]: the caller deletes each entry and
// frees the array with delete[].
blend_info **recompute_all_blends(int m, FACE **faces, BLEND_EDIT *edit);
