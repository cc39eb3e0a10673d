#include "outside/tesskit/surface_grid.h"

#include <limits.h>
#include <math.h>

#include <new>
#include <vector>

#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "outside/tesskit/indexed_mesh.h"

namespace {

INDEXED_MESH *make_grid(surface const &s, double u0, double u1, double v0, double v1, int nu, int nv) {
    int const nvert = (nu + 1) * (nv + 1), npoly = nu * nv;
    std::vector<polygon_vertex> vertices;
    vertices.reserve((size_t)nvert);
    for (int i = 0; i <= nu; ++i) {
        // The last row and column sit exactly on the given bounds.
        double u = i == nu ? u1 : u0 + (u1 - u0) * i / nu;
        for (int j = 0; j <= nv; ++j) {
            double v = j == nv ? v1 : v0 + (v1 - v0) * j / nv;
            par_pos uv(u, v);
            vertices.emplace_back(s.eval_position(uv), s.eval_normal(uv), uv);
        }
    }
    std::vector<int> sizes((size_t)npoly, 4), indices;
    indices.reserve(4 * (size_t)npoly);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            int a = i * (nv + 1) + j;
            indices.insert(indices.end(), {a, a + nv + 1, a + nv + 2, a + 1});
        }
    return new INDEXED_MESH(nvert, vertices.data(), npoly, sizes.data(), indices.data());
}

}  // namespace

INDEXED_MESH *CreateMeshFromSurface(surface *s, double u0, double u1, double v0, double v1, int nu, int nv) {
    if (s == nullptr || nu < 1 || nv < 1)
        return nullptr;
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1) || !(u1 > u0) ||
        !(v1 > v0))
        return nullptr;
    // The counts are ints: a caller's pair whose counts do not fit gets nothing, never a wrapped
    // count. Corners count 4 per polygon.
    long long const nvert = (long long)(nu + 1LL) * (nv + 1LL), npoly = (long long)nu * nv;
    if (nvert > INT_MAX || 4 * npoly > INT_MAX)
        return nullptr;
    INDEXED_MESH *mesh = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        mesh = make_grid(*s, u0, u1, v0, v1, nu, nv);
    EXCEPTION_CATCH(false)
        mesh = nullptr;
    EXCEPTION_END_NO_RESIGNAL
        if (error_no != 0)
            return nullptr;
    }
    return mesh;
}
