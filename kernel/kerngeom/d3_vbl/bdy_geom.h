#pragma once
// BDY_GEOM: the geometry of one side of an n-sided vertex blend, as the bounded-geometry code
// sees it: where the side starts and how smoothly the blend meets its neighbour there. The
// kinds of side (on a surface, on a curve, degenerate) derive from it.

#include "kernel/kernutil/vector/position.h"

class BDY_GEOM {
public:
    BDY_GEOM() = default;
    BDY_GEOM(BDY_GEOM const &) = delete;
    BDY_GEOM &operator=(BDY_GEOM const &) = delete;
    virtual ~BDY_GEOM();

    // The start point of the side.
    virtual position C0() const = 0;
    // 1 for a side of first-order continuity only, else 2.
    virtual int continuity() const = 0;
};
