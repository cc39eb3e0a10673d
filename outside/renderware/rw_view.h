#pragma once
// The camera's frame and projection in double precision, and the clumps of a scene in world
// terms, shared by rendering and picking. Not for callers of the library.

#include <vector>

#include "outside/renderware/rw_objects.h"

namespace rw_inner {

struct view {
    double eye[3], right[3], up[3], at[3];
    bool perspective;
    double near_distance, far_distance;  // near at least 0.00001 in perspective
    double half_width, half_height;
    double vx, vy, vw, vh;  // the viewport

    explicit view(RwCamera const &camera);
    // Camera terms of a world point.
    void to_camera(double const p[3], double c[3]) const;
    // Image pixel coordinates of a point in camera terms in front of the eye.
    void to_screen(double const c[3], double &sx, double &sy) const;
};

// A vertex of a clump in world terms.
struct world_vertex {
    double position[3];
    double normal[3];
    bool has_normal;
};

// The clump's world transform: its own, then its parent's, up to the top.
void world_transform(_clump const *clump, double m[4][4]);
// The clump's vertices through the transform.
void world_vertices(_clump const *clump, double const m[4][4], std::vector<world_vertex> &out);

}  // namespace rw_inner
