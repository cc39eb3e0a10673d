#pragma once
// MOVE: faces of one body moved by a rigid transform. Each moved face's tool surface is a copy
// of its own surface carried by the transform; before the solver runs, the edges and vertices
// whose new geometry follows from the transform alone are handed over ready-made.

#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/outcome.h"

class MOVE : public TWEAK {
    // The move in the body's own coordinates.
    transf tf_;

public:
    MOVE();
    // The transform given in model space; ok reports success.
    MOVE(int n, FACE **faces, transf const &t, position low, position high, int &ok);
    ~MOVE() override;

    transf const &tf() const { return tf_; }

    int compute() override;
    // The pre-passes: 0 only when a face scan fails (its error pending).
    int prespecify_edge();
    int prespecify_vert();

    CURVE *extend_cu(COEDGE *c) override;
    SURFACE *extend_sf(COEDGE *c) override;
    int correspond_point(COEDGE *c, position const &p, double const &t, unit_vector const &d1,
                         unit_vector const &d2, position &out) const override;
    vector extend_point(COEDGE *c, position const &p, double const &t, unit_vector const &d, position const &p1,
                        unit_vector const &d1, position const &p2, unit_vector const &d2) override;
    position estimate_point(COEDGE *c, position const &p, position const &q) override;
};

// 1 when the translation part is longer than resabs.
int translation(transf const &t);
// 1 when the image of root lies on the line through root along dir (within resabs).
int translate_along_axis(transf const &t, position const &root, unit_vector const &dir);
// 1 when the image of dir is dir, sense kept.
int rot_about_axis(transf const &t, unit_vector const &dir);
// 1 when the transform carries the surface onto itself; cones, cylinders and tori under a
// transform without translation only when their axis keeps its sense and their centre stays.
int surface_unchanged(transf const &t, SURFACE *s);

outcome api_move_faces(int n, FACE *const *faces, transf const &transform, position low, position high);
// The driver: 1 for success, 0 for failure (the pending error raised at its end).
int move_faces(int n, FACE *const *faces, transf const &transform, position low, position high);
