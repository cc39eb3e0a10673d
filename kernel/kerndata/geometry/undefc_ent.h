#pragma once
// UNDEFC: the curve entity holding a undefc.

#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerngeom/curve/undefc.h"

ENTITY_DECLARATIONS(UNDEFC, 2)

class UNDEFC : public CURVE {
    undefc def_;

    ENTITY_FUNCTIONS(UNDEFC)

public:
    UNDEFC();
    explicit UNDEFC(undefc const &g);
    UNDEFC(position const &start, unit_vector const &start_dir, vector const &start_curv, position const &end,
           unit_vector const &end_dir, vector const &end_curv);
    UNDEFC(UNDEFC const &other);
    UNDEFC &operator=(UNDEFC const &other);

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

    curve const &equation() const override;
    curve &equation_for_update() override;
    curve *trans_curve(transf const &t = NULL_REF, int negate = 0) const override;
    void operator*=(transf const &t) override;
    void lose() override;

protected:
    ~UNDEFC() override;
};
