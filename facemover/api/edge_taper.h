#pragma once
// EDGE_TAPER: each face turned about one of its own edges so that it makes the draft angle
// with a draft direction. Planes hinged on a straight edge rotate about it, circular cones
// hinged on a circle are re-angled, other faces swept along the draft or ruled become swept or
// ruled taper splines on the edge; the edge and what lies along it stay.

#include "facemover/api/taper_surface.h"
#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/outcome.h"

class EDGE_TAPER : public TWEAK {
    int n_edges_ = 0;
    // The caller's array, not copied: the operation lives only during the call.
    EDGE *const *edges_ = nullptr;
    unit_vector draft_dir_ = unit_vector(0, 0, 1);
    double draft_angle_ = 0.0;

    int split_faces();
    surface *make_tapered_surface(int i, double angle);
    surface *make_tapered_plane(int i, double angle);
    surface *make_tapered_cone(int i, double angle);
    surface *make_tapered_spline(int i, double angle, edge_taper_type kind);

public:
    EDGE_TAPER();
    EDGE_TAPER(int n, FACE **faces, EDGE *const *edges, unit_vector const &direction, double angle, position low,
               position high, int &ok);
    // The operation's solver part cannot be copied, so neither can the operation.
    EDGE_TAPER(EDGE_TAPER const &) = delete;
    EDGE_TAPER &operator=(EDGE_TAPER const &) = delete;

    int compute() override;
    ~EDGE_TAPER() override;
    int correspond_point(COEDGE *c, position const &p, double const &t, unit_vector const &dir,
                         unit_vector const &nrm, position &out) const override;
    vector extend_point(COEDGE *c, position const &p, double const &t, unit_vector const &dir, position const &pa,
                        unit_vector const &na, position const &pb, unit_vector const &nb) override;
    position estimate_point(COEDGE *c, position const &p, position const &q) override;

    int n_edges() const { return n_edges_; }
    EDGE *edge(int i) const { return edges_[i]; }
    unit_vector const &draft_dir() const { return draft_dir_; }
    double draft_angle() const { return draft_angle_; }

    int fix_edge();
    int fix_vert();
    int get_edge_index(EDGE *e) const;
    // The taper edge of the solver's face fi, -1 for none.
    int get_edge_index(int fi) const;
    edge_taper_type get_taper_type(COEDGE *c) const;
    transf rot_about_edge(position const &foot, EDGE *e, COEDGE *c) const;
    int rotate_vec_about_edge(EDGE *e, COEDGE *c, position const &p, unit_vector &v) const;
    int check_taper_curves(curve const *cu, COEDGE *c) const;
    // The point of the taper edge from which p is reached along the ruling or the draft; 0,
    // with foot p, when none is found.
    int find_foot(COEDGE *c, position const &p, position &foot, EDGE *&e) const;
};

// The driver; the angle and direction as the caller gave them.
int edge_taper_faces(int n, FACE **faces, EDGE *const *edges, unit_vector const &direction, double angle,
                     position low, position high);

outcome api_edge_taper_faces(int n, FACE *const *faces, EDGE *const *edges, unit_vector const &direction,
                             double const &angle, position low, position high);
