#pragma once
// A diagnostic of the seam between two stripes of a skin.

class COEDGE;

// 1 when the u-derivatives of the two coedges' face surfaces point the same way (within
// resabs) at 20 points along the second coedge.
int zk_check_g1(COEDGE *c1, COEDGE *c2);
