/*
 * Multiplies row vectors and 4 × 4 float matrices, summing in long double and gathering the result
 * in a local array, so that each element is rounded to float once and an output may overlap an
 * input.
 */
#include "viewkit/view/view_matrices.h"

#include <string.h>

// With an identity whose last row is (5, 0, 0, 1), the point (1, 2, 3) becomes (6, 2, 3, 1).
void pt3xm44(float const *p, float m[4][4], Coord4D &out) {
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = (float)((long double)p[0] * m[0][c] + (long double)p[1] * m[1][c] + (long double)p[2] * m[2][c] +
                       (long double)m[3][c]);
    out = {r[0], r[1], r[2], r[3]};
}

void pt4xm44(Coord4D const &p, float m[4][4], Coord4D &out) {
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = (float)((long double)p.x * m[0][c] + (long double)p.y * m[1][c] + (long double)p.z * m[2][c] +
                       (long double)p.w * m[3][c]);
    out = {r[0], r[1], r[2], r[3]};
}

void m44xm44(float a[4][4], float b[4][4], float out[4][4]) {
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            long double s = 0;
            for (int k = 0; k < 4; ++k)
                s += (long double)a[i][k] * b[k][j];
            r[i][j] = (float)s;
        }
    memcpy(out, r, sizeof r);
}
