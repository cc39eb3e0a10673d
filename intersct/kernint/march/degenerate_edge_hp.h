#pragma once
// DEGENERATE_EDGE_HELP_POINT_FUNCTION: along a degenerate edge of a surface function's base
// surface, the function (order 0) or its first (1) or second (2) derivative across the edge,
// whose zeros are the directions in which zero curves leave the singular point.

#include "kernel/bounded/degenerate_edge_function.h"

class SURF_FUNC;
class SURF_FVAL;

class DEGENERATE_EDGE_HELP_POINT_FUNCTION : public DEGENERATE_EDGE_FUNCTION {
    SURF_FUNC *sfn_;
    int order_;

public:
    // On the point of the function's current value.
    DEGENERATE_EDGE_HELP_POINT_FUNCTION(SURF_FUNC *f, int order, double epsilon);
    DEGENERATE_EDGE_HELP_POINT_FUNCTION(DEGENERATE_EDGE_HELP_POINT_FUNCTION const &other);
    DEGENERATE_EDGE_HELP_POINT_FUNCTION &operator=(DEGENERATE_EDGE_HELP_POINT_FUNCTION const &other);
    ~DEGENERATE_EDGE_HELP_POINT_FUNCTION() override;

    // Forgets the roots, then takes the order and the root-finding tolerance.
    void reset_order(int order, double epsilon);
    int ord() const { return order_; }
    SURF_FVAL &surf_fval();

    FVAL &fval(double t, char side) override;
    // An unset derivative counts as flat.
    bool flat(FVAL &v) const override;
};
