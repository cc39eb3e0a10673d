#pragma once
// The cubic Hermite blending functions of one knot span of a net direction: row 0 the values
// F0..F3 (F0 and F3 weight the values at the span's two ends, F1 and F2 the derivatives there),
// row 1 their first and row 2 their second derivatives with respect to the surface parameter.

class bernstien_basis {
  public:
    bernstien_basis();
    double rows[3][4];
};

// Fills b for knots[span] .. knots[span + 1] at x (outside the span the cubics extend); rows 1
// and 2 only when first and second are set, else they are left as they are.
void zk_eval_basis(int first, int second, int span, double x, double const *knots, bernstien_basis &b);
