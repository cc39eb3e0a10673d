#pragma once
// The mesh the faceter makes for a face, with a note of what it was made from, so that an
// incremental faceting can tell whether the mesh is still current.

#include <vector>

#include "outside/tesskit/indexed_mesh.h"

class COEDGE;
class CURVE;
class EDGE;
class LOOP;
class SURFACE;

struct face_source {
    struct boundary_step {
        LOOP const *loop;
        COEDGE const *coedge;
        EDGE const *edge;
        CURVE const *curve;
        int coedge_sense, edge_sense;
        position start, end;
        double t0, t1;
        bool operator==(boundary_step const &o) const;
    };
    SURFACE const *surface = nullptr;
    int sense = 0;
    double chord = 0.0, angle = 0.0;
    std::vector<boundary_step> steps;
    bool operator==(face_source const &o) const;
};

class face_mesh : public INDEXED_MESH {
    face_source source_;

public:
    face_mesh(face_source const &source, int num_vertex, polygon_vertex const *vertices, int num_polygon,
              int const *sizes, int const *indices);
    face_source const &source() const { return source_; }

protected:
    ~face_mesh() override = default;
};
