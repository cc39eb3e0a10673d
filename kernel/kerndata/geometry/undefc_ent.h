/*
 * Declares a curve entity that wraps its geometry by value and gives access to the data of its two
 * ends. Reading goes straight to the held curve, while writing goes through the setters, which
 * back up the entity first.
 */
#pragma once
// UNDEFC: the curve entity holding a undefc.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/geometry_entity_pattern.h"
#include "kernel/kerngeom/curve/undefc.h"

ENTITY_DECLARATIONS(UNDEFC, 2)

class UNDEFC : public CURVE {
    // The getters return references into this member, so they show later changes and must not
    // outlive the entity.
    undefc def_;

    ENTITY_FUNCTIONS(UNDEFC)
    CURVE_ENTITY_FUNCTIONS(UNDEFC, undefc)

public:
    UNDEFC(position const &start, unit_vector const &start_dir, vector const &start_curv, position const &end,
           unit_vector const &end_dir, vector const &end_curv);

    position const &start_point() const { return def_.start_point; }
    void set_start_point(position const &v);
    unit_vector const &start_dir() const { return def_.start_dir; }
    void set_start_dir(unit_vector const &v);
    vector const &start_curv() const { return def_.start_curv; }
    void set_start_curv(vector const &v);
    position const &end_point() const { return def_.end_point; }
    void set_end_point(position const &v);
    unit_vector const &end_dir() const { return def_.end_dir; }
    void set_end_dir(unit_vector const &v);
    vector const &end_curv() const { return def_.end_curv; }
    void set_end_curv(vector const &v);
};
