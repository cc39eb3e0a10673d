/*
 * Compares two records of what a face was faceted from, field by field and with no tolerance, and
 * builds a mesh that keeps its own copy of such a record.
 */
#include "outside/tesskit/face_mesh.h"

namespace {
bool same_position(position const &a, position const &b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }
}  // namespace

bool face_source::boundary_step::operator==(boundary_step const &o) const {
    return loop == o.loop && coedge == o.coedge && edge == o.edge && curve == o.curve &&
           coedge_sense == o.coedge_sense && edge_sense == o.edge_sense && same_position(start, o.start) &&
           same_position(end, o.end) && t0 == o.t0 && t1 == o.t1;
}

// The steps compare in order, so the same loop walked from another start coedge counts as
// different.
bool face_source::operator==(face_source const &o) const {
    return surface == o.surface && sense == o.sense && chord == o.chord && angle == o.angle && steps == o.steps;
}

face_mesh::face_mesh(face_source const &source, int num_vertex, polygon_vertex const *vertices, int num_polygon,
                     int const *sizes, int const *indices)
    : INDEXED_MESH(num_vertex, vertices, num_polygon, sizes, indices), source_(source) {}
