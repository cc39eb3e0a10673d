#pragma once
// One knot value per section: the chord lengths between consecutive sections, averaged over
// their coedges, cumulated and normalised to run from 0 to 1.

class BODY;

// knots (num_wires doubles) from 0 at the first section to 1 at the last. All 0 when there is
// nothing to measure: a single section, a first wire without coedges, sections in one place.
void zk_compute_avg_knots(int num_wires, BODY **wires, double *knots);
