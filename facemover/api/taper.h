#pragma once
// TAPER: faces turned about their lines on a taper plane by a taper angle. The tool surfaces
// come from taper_surface; edges and vertices on the plane keep their geometry, and where a
// tapered face meets an untapered face on the same surface the edge is opened into a vent face
// that fills the step as the face turns.

#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/outcome.h"

class plane;

class TAPER : public TWEAK {
    plane *taper_plane_ = nullptr;
    double angle_ = 0.0;

public:
    TAPER();
    TAPER(int n, FACE **faces, position const &point, unit_vector const &normal, double angle, position low,
          position high, int &ok);
    // The plane is owned: a copy would free it twice, and nothing copies an operation.
    TAPER(TAPER const &) = delete;
    TAPER &operator=(TAPER const &) = delete;

    int compute() override;
    ~TAPER() override;
    int correspond_point(COEDGE *c, position const &p, double const &t, unit_vector const &dir,
                         unit_vector const &nrm, position &out) const override;
    vector extend_point(COEDGE *c, position const &p, double const &t, unit_vector const &dir, position const &pa,
                        unit_vector const &na, position const &pb, unit_vector const &nb) override;
    position estimate_point(COEDGE *c, position const &p, position const &q) override;

    plane const *taper_plane() const { return taper_plane_; }
    double angle() const { return angle_; }

    int fix_edge();
    int fix_vert();
    int add_faces(ENTITY_LIST &vent_faces);
    int find_mergeable_edges(ENTITY_LIST &mergeable);
    int split_mergeable_edges(ENTITY_LIST &mergeable);
    int unzip_mergeable_edges(ENTITY_LIST &mergeable, ENTITY_LIST &vertices, ENTITY_LIST &vent_faces);
    int split_edge_ends(ENTITY_LIST &mergeable, ENTITY_LIST &vertices, ENTITY_LIST &vent_faces);
    int add_vent_face_props(ENTITY_LIST &vent_faces);

    int face_tapered_outwards(EDGE *e) const;
    double get_width(COEDGE *coedge, COEDGE *other) const;
    // The largest distance of the corners of the coedge's face box from the plane, times
    // |tan angle|.
    double taper_face_width(COEDGE *coedge) const;
};

// The driver: the angle as the operation takes it (api_taper_faces passes the caller's
// negated). 1 for success; the pending error is raised at the end.
int taper_faces(int n, FACE **faces, position const &point, unit_vector const &normal, double angle, position low,
                position high);

outcome api_taper_faces(int n, FACE *const *faces, position const &point, unit_vector const &normal,
                        double const &angle, position low, position high);
