#pragma once
// OFFSET: faces of a solid moved along their outward normals by one signed distance (positive
// grows the body), the edges and vertices around them rebuilt by the TWEAK solver. Faces whose
// surfaces cannot be offset are removed from the body first; tangent edges and vertices get
// their new geometry directly before the solver intersects anything.

#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/outcome.h"

class BODY;

class OFFSET : public TWEAK {
    double offset_ = 0.0;

public:
    // The TWEAK checks, then one offset surface per face; refused faces are removed from the
    // body and dropped from the operation. ok 0 on failure, the error pending.
    OFFSET(int n, FACE **faces, double offset, position low, position high, int &ok);
    ~OFFSET() override;

    // The tangent edges, merge and extension, the vertices, then the TWEAK pipeline; a result
    // turned inside out fails.
    int compute() override;
    int result_error() const override;
    // Faces on one surface must stay on one surface.
    int faces_mergeable(COEDGE *c, int &same) const override;
    CURVE *extend_cu(COEDGE *c) override;
    // No extension where the offset closes the gap between two offset faces.
    SURFACE *extend_sf(COEDGE *c) override;
    int correspond_point(COEDGE *c, position const &p, double const &t, unit_vector const &dir,
                         unit_vector const &normal, position &out) const override;
    vector extend_point(COEDGE *c, position const &p, double const &t, unit_vector const &tangent,
                        position const &p1, unit_vector const &N1, position const &p2,
                        unit_vector const &N2) override;
    // The point at the offset distances along the two faces' normals.
    position estimate_point(COEDGE *c, position const &p, position const &hint) override;

    double offset() const { return offset_; }
    double offset(FACE *) const { return offset_; }
    // 0 for a coedge without loop or face.
    double offset(COEDGE *c) const;
    // A shrinking body's intersection box is clipped to the body's box.
    void reset_box();
};

// The drivers: 1 for success; a failure leaves its error pending for lop_term, which raises it.
int offset_faces(int n, FACE **faces, double offset, position low, position high);
// Every face of the body, lump by lump, shell by shell.
int offset_body(BODY *body, double offset, position low, position high);

outcome api_offset_faces(int n, FACE *const *faces, double offset, position low, position high);
outcome api_offset_body(BODY *body, double offset, position low, position high);
