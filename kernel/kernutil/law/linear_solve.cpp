/*
 * Reduces the rows to upper triangular form, then solves from the last unknown upwards.
 */
#include "kernel/kernutil/law/linear_solve.h"

#include <math.h>

void solve_linear(double **rows, int n) {
    for (int i = 0; i < n; ++i) {
        int pivot = i;
        for (int j = i + 1; j < n; ++j)
            if (fabs(rows[j][i]) > fabs(rows[pivot][i]))
                pivot = j;
        // Columns left of i are not read again, so the exchange can start at i.
        if (pivot != i)
            for (int k = i; k <= n; ++k) {
                double const t = rows[i][k];
                rows[i][k] = rows[pivot][k];
                rows[pivot][k] = t;
            }
        // The pivot is the largest entry, so zero leaves nothing below to eliminate.
        if (rows[i][i] != 0.0)
            for (int j = i + 1; j < n; ++j) {
                double const f = rows[j][i] / rows[i][i];
                for (int k = i; k <= n; ++k)
                    rows[j][k] -= f * rows[i][k];
            }
    }
    for (int i = n - 1; i >= 0; --i) {
        // Column n already holds the finished unknowns k > i.
        for (int k = n - 1; k > i; --k)
            rows[i][n] -= rows[i][k] * rows[k][n];
        rows[i][n] /= rows[i][i];
    }
}
