/*
 * Builds clumps from a sequence of calls that share one hidden state: the current polygon
 * settings, a stack of saved settings and a stack of open clumps. The setters change the current
 * settings, and RwAddPolygon copies them into the polygon it makes. Vertices and polygons go to
 * the innermost open clump, so RwClumpBegin must come before them, and a polygon's vertices before
 * the polygon. Beginning or ending a model does not touch the open clumps.
 */
#include "outside/renderware/rw_modelling.h"

#include <vector>

#include "outside/renderware/rw_objects.h"

namespace {

struct modelling {
    // The setters and the vertex and polygon calls do not look at this depth; they work outside a
    // model too.
    int model_depth = 0;
    rw_polygon_state current;
    std::vector<rw_polygon_state> material_blocks;  // the state at each open begin
    std::vector<_clump *> open_clumps;              // innermost last
};

modelling &state() {
    static modelling m;
    return m;
}

// The top of the stack is both the target of new vertices and polygons and the parent of the next
// clump begun.
_clump *building() { return state().open_clumps.empty() ? nullptr : state().open_clumps.back(); }

int sampling_ok(int sampling) { return sampling == rwPOINTCLOUD || sampling == rwWIREFRAME || sampling == rwSOLID; }

long add_vertex(rw_vertex const &v) {
    _clump *clump = building();
    if (clump == nullptr) {
        rw_inner::diagnostic("vertex added with no clump open");
        return 0;
    }
    clump->vertices.push_back(v);
    // The size after the addition is the new vertex's index counted from 1: the first vertex
    // answers 1, which leaves 0 free to mean failure.
    return long(clump->vertices.size());
}

}  // namespace

namespace rw_inner {

// Drops the pointers to open clumps without deleting the clumps themselves.
void close_modelling() { state() = modelling(); }

// Takes a clump off the open stack wherever it stands, so that building() can no longer hand it
// out.
void forget_open_clump(_clump *clump) {
    std::vector<_clump *> &open = state().open_clumps;
    // Running from the back means that an erase shifts only entries already looked at.
    for (size_t i = open.size(); i-- > 0;)
        if (open[i] == clump)
            open.erase(open.begin() + long(i));
}

}  // namespace rw_inner

extern "C" {

int RwModelBegin(void) {
    if (!rw_inner::library_open())
        return 0;
    modelling &m = state();
    ++m.model_depth;
    // A nested begin also returns to the defaults and drops the saved material blocks; RwModelEnd
    // does not bring the outer model's settings back.
    m.current = rw_polygon_state();
    m.material_blocks.clear();
    return 1;
}

int RwModelEnd(void) {
    if (state().model_depth == 0)
        return 0;
    --state().model_depth;
    return 1;
}

int RwClumpBegin(void) {
    if (!rw_inner::library_open())
        return 0;
    // The parent is read before the push; after it, building() would answer the new clump itself.
    _clump *clump = rw_inner::new_clump(building());
    state().open_clumps.push_back(clump);
    return 1;
}

_clump *RwClumpEnd(_clump **where) {
    _clump *clump = building();
    if (clump == nullptr)
        return nullptr;
    // Only the stack entry goes; the clump lives on and is handed to the caller.
    state().open_clumps.pop_back();
    if (where != nullptr)
        *where = clump;
    return clump;
}

int RwMaterialBegin(void) {
    if (!rw_inner::library_open())
        return 0;
    // A copy is saved and the current settings carry on into the block. With opacity 1 at the
    // begin and 0.5 set inside, polygons added in the block keep 0.5, and the end returns the
    // current opacity to 1.
    state().material_blocks.push_back(state().current);
    return 1;
}

int RwMaterialEnd(void) {
    modelling &m = state();
    if (m.material_blocks.empty())
        return 0;
    m.current = m.material_blocks.back();
    m.material_blocks.pop_back();
    return 1;
}

int RwSetColor(RwReal red, RwReal green, RwReal blue) {
    if (!rw_inner::library_open())
        return 0;
    rw_polygon_state &s = state().current;
    s.colour[0] = red;
    s.colour[1] = green;
    s.colour[2] = blue;
    return 1;
}

int RwSetSurface(RwReal ambient, RwReal diffuse, RwReal specular) {
    if (!rw_inner::library_open())
        return 0;
    rw_polygon_state &s = state().current;
    s.ambient = ambient;
    s.diffuse = diffuse;
    s.specular = specular;
    return 1;
}

int RwSetOpacity(RwReal opacity) {
    if (!rw_inner::library_open())
        return 0;
    state().current.opacity = opacity;
    return 1;
}

int RwSetGeometrySampling(int sampling) {
    if (!rw_inner::library_open() || !sampling_ok(sampling))
        return 0;
    state().current.geometry_sampling = sampling;
    return 1;
}

int RwSetLightSampling(int sampling) {
    if (!rw_inner::library_open() || (sampling != rwFACET && sampling != rwVERTEX))
        return 0;
    state().current.light_sampling = sampling;
    return 1;
}

int RwSetTextureModes(unsigned long modes) {
    if (!rw_inner::library_open())
        return 0;
    state().current.texture_modes = modes;
    return 1;
}

int RwSetHints(unsigned long hints) {
    if (!rw_inner::library_open())
        return 0;
    state().current.hints = hints;
    return 1;
}

int RwSetModellingMode(unsigned long mode) {
    if (!rw_inner::library_open())
        return 0;
    state().current.mode = mode;
    return 1;
}

long RwAddVertex(RwReal x, RwReal y, RwReal z) {
    // The position is all that is filled in, so has_uv and has_normal stay false.
    rw_vertex v;
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    return add_vertex(v);
}

long RwAddVertexExt(RwReal x, RwReal y, RwReal z, RwReal u, RwReal v, RwReal nx, RwReal ny, RwReal nz) {
    rw_vertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.uv[0] = u;
    vertex.uv[1] = v;
    vertex.normal[0] = nx;
    vertex.normal[1] = ny;
    vertex.normal[2] = nz;
    vertex.has_uv = true;
    vertex.has_normal = true;
    return add_vertex(vertex);
}

_rwpolygon *RwAddPolygon(int count, long const *indices, short tag) {
    _clump *clump = building();
    if (clump == nullptr) {
        rw_inner::diagnostic("polygon added with no clump open");
        return nullptr;
    }
    if (count < 1 || indices == nullptr) {
        rw_inner::diagnostic("polygon of %d vertices refused", count);
        return nullptr;
    }
    // Only vertices already added count. In a clump with 4 vertices the indices 1 to 4 pass, while
    // 0 and 5 refuse the whole polygon.
    long const vertex_count = long(clump->vertices.size());
    for (int i = 0; i < count; ++i)
        if (indices[i] < 1 || indices[i] > vertex_count) {
            rw_inner::diagnostic("polygon refused: vertex %ld of a clump of %ld", indices[i], vertex_count);
            return nullptr;
        }
    // Created only after the checks, so a refusal leaves neither a stray object nor a changed
    // count.
    _rwpolygon *polygon = new _rwpolygon;
    polygon->clump = clump;
    polygon->indices.assign(indices, indices + count);
    polygon->tag = tag;
    // A copy, so later setter calls leave this polygon as it is.
    polygon->state = state().current;
    clump->polygons.push_back(polygon);
    ++rw_inner::objects().polygons;
    return polygon;
}

}
