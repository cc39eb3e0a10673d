#pragma once
// Whether one law is a constant multiple of another, and whether a law is the constant zero.

class law;

// m with q = m * p, 1 when the laws are equal, 0 when there is no such m.
double law_multiple(law *p, law *q);
// 1 when the law takes no input and every component of its value is exactly 0.
int law_is_zero(law *l);
