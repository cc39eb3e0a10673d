#pragma once
// The mesh of a bare surface: CreateMeshFromSurface(s, u0, u1, v0, v1, nu, nv) is the nu × nv
// grid of quadrilaterals over [u0, u1] × [v0, v1] in the surface's parameters, with the
// (nu + 1)(nv + 1) grid points as vertices in u-major order (vertex i (nv + 1) + j at
// (u0 + i (u1 − u0)/nu, v0 + j (v1 − v0)/nv)), each with the surface point and normal there,
// and polygon i nv + j the quadrilateral (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
//
// Null for a null surface, nu or nv below 1, a bound that is not finite, an empty range
// (u1 ≤ u0 or v1 ≤ v0), counts beyond int (nothing is allocated then), a failed allocation or
// an evaluation that raises. The caller owns the new mesh and releases it with remove_ref.

class INDEXED_MESH;
class surface;

INDEXED_MESH *CreateMeshFromSurface(surface *s, double u0, double u1, double v0, double v1, int nu, int nv);
