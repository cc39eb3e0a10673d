#pragma once
// ratBez_section: one cross-section of a variable-radius blend, a rational Bezier curve from
// the left contact (u = 0) to the right contact (u = 1), with the v-derivatives of its control
// points and weights. Points are held in homogeneous form (weight times point). A section is
// made for one evaluation and deleted by whoever asked for it; it is never copied.

#include "kernel/kernutil/vector/vector.h"

class ratBez_section {
public:
    int n;   // control points (2, 3 or 4); -1 empty
    int nd;  // highest v-derivative held (0 to 3); -1 empty
    vector *pts[4];
    double *wts[4];

    ratBez_section() : n(-1), nd(-1), pts{}, wts{} {}
    // The arrays of levels 0 to nd, each of n, uninitialised.
    ratBez_section(int n_pts, int levels) : n(n_pts), nd(levels), pts{}, wts{} {
        for (int k = 0; k <= levels && k < 4; ++k) {
            pts[k] = new vector[n_pts];
            wts[k] = new double[n_pts];
        }
    }
    ratBez_section(ratBez_section const &) = delete;
    ratBez_section &operator=(ratBez_section const &) = delete;
    ~ratBez_section() {
        for (int k = 0; k < 4; ++k) {
            delete[] pts[k];
            delete[] wts[k];
        }
    }
};
