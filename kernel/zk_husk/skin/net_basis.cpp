/*
 * Evaluates the cubic Hermite blending functions of one knot span, with derivatives on request.
 */
#include "kernel/zk_husk/skin/net_basis.h"

bernstien_basis::bernstien_basis() {
    for (auto &row : rows)
        for (double &f : row)
            f = 0.0;
}

void zk_eval_basis(int first, int second, int span, double x, double const *knots, bernstien_basis &b) {
    double const h = knots[span + 1] - knots[span];
    // The fraction of the span covered, so the two knots must differ. Halfway, a is 0.5 and row 0
    // becomes 0.5, h/8, -h/8, 0.5; its first and last entries add up to 1 at any x.
    double const a = (x - knots[span]) / h;
    double const w = 1.0 - a;
    b.rows[0][0] = w * w * (1.0 + 2.0 * a);
    b.rows[0][1] = h * a * w * w;
    b.rows[0][2] = -h * a * a * w;
    b.rows[0][3] = a * a * (3.0 - 2.0 * a);
    if (first) {
        b.rows[1][0] = -6.0 * a * w / h;
        b.rows[1][1] = w * w - 2.0 * a * w;
        b.rows[1][2] = a * a - 2.0 * a * w;
        b.rows[1][3] = 6.0 * a * w / h;
    }
    if (second) {
        b.rows[2][0] = (12.0 * a - 6.0) / (h * h);
        b.rows[2][1] = (6.0 * a - 4.0) / h;
        b.rows[2][2] = (6.0 * a - 2.0) / h;
        b.rows[2][3] = (6.0 - 12.0 * a) / (h * h);
    }
}
