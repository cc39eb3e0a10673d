#pragma once
// The 4 × 4 float matrices of the graphic interaction, row by row: points are row vectors
// multiplied on the left (p' = p · M), and a product A · B applies A first.

struct Coord4D {
    float x, y, z, w;
};

// (p.x, p.y, p.z, 1) · m.
void pt3xm44(float const *p, float m[4][4], Coord4D &out);
void pt4xm44(Coord4D const &p, float m[4][4], Coord4D &out);
// a · b; out may be a or b.
void m44xm44(float a[4][4], float b[4][4], float out[4][4]);
