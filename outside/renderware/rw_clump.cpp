/*
 * Builds and takes down trees of clumps, and reads or changes the vertices and polygons they hold.
 * A clump hangs either in the registry's top list or in its parent's chain of siblings, not in
 * both. Destroying one first takes it out of whichever holds it, then frees its children, its
 * polygons and itself. The vertex calls share one index check, and a refused call changes nothing.
 */
#include "outside/renderware/rw_clump.h"

#include "outside/renderware/rw_objects.h"

namespace {

// Indices count from 1: with 3 vertices, 1 to 3 give slots 0 to 2, while 0 and 4 give null. The
// pointer leads into the clump's own storage, so use it at once and do not keep it while vertices
// are added.
rw_vertex *vertex_at(_clump *clump, long index) {
    if (clump == nullptr || index < 1 || index > long(clump->vertices.size()))
        return nullptr;
    return &clump->vertices[size_t(index - 1)];
}

// The clump must have a parent, which is read unchecked. Siblings are linked one way only, so the
// walk carries the previous one along to close the gap.
void unlink_child(_clump *clump) {
    _clump *parent = clump->parent;
    _clump *previous = nullptr;
    for (_clump *c = parent->first_child; c != nullptr; previous = c, c = c->next_sibling)
        if (c == clump) {
            (previous == nullptr ? parent->first_child : previous->next_sibling) = c->next_sibling;
            // new_clump appends through last_child, so it must step back when the last child goes,
            // to null if that was the only one. Left alone, it would lead the next child onto a
            // freed clump.
            if (parent->last_child == clump)
                parent->last_child = previous;
            break;
        }
    clump->parent = nullptr;
    clump->next_sibling = nullptr;
}

// The clump and everything below it; the clump is already out of its parent or the top list.
void destroy_tree(_clump *clump) {
    rw_inner::registry &r = rw_inner::objects();
    for (_clump *child = clump->first_child; child != nullptr;) {
        // Read the sibling first, because the recursive call deletes the child that holds the
        // link. Children are not unlinked one by one, since their parent goes too.
        _clump *next = child->next_sibling;
        destroy_tree(child);
        child = next;
    }
    for (_rwpolygon *polygon : clump->polygons) {
        // This may delete the material when the polygon held its last use. It has to come before
        // the polygon is deleted, as the pointer is read from it.
        if (polygon->material != nullptr)
            rw_inner::release_material(polygon->material);
        delete polygon;
        --r.polygons;
    }
    // Both calls are given the clump, so they run while it still exists.
    rw_inner::forget_open_clump(clump);
    rw_inner::leave_scene(clump);
    delete clump;
    --r.clumps;
}

}  // namespace

namespace rw_inner {

// Counts the clump here, to be matched by the decrement in destroy_tree. A child is appended at
// last_child, which keeps siblings in order of making without a walk; the first child sets
// first_child instead.
_clump *new_clump(_clump *parent) {
    _clump *clump = new _clump;
    registry &r = objects();
    ++r.clumps;
    if (parent == nullptr) {
        r.top_clumps.insert(clump);
    } else {
        clump->parent = parent;
        (parent->last_child == nullptr ? parent->first_child : parent->last_child->next_sibling) = clump;
        parent->last_child = clump;
    }
    return clump;
}

void close_clumps() {
    registry &r = objects();
    while (!r.top_clumps.empty()) {
        _clump *clump = *r.top_clumps.begin();
        // Erasing before destroying means the set holds no freed pointer, and each turn starts
        // from a fresh begin().
        r.top_clumps.erase(r.top_clumps.begin());
        destroy_tree(clump);
    }
}

}  // namespace rw_inner

extern "C" {

int RwDestroyClump(_clump *clump) {
    if (clump == nullptr)
        return 0;
    // new_clump put the clump in just one of the two places, so the parent link tells which one to
    // clear.
    if (clump->parent != nullptr)
        unlink_child(clump);
    else
        rw_inner::objects().top_clumps.erase(clump);
    destroy_tree(clump);
    return 1;
}

_clump *RwSetClumpData(_clump *clump, void *data) {
    if (clump == nullptr)
        return nullptr;
    clump->data = data;
    return clump;
}

void *RwGetClumpData(_clump *clump) { return clump == nullptr ? nullptr : clump->data; }

long RwGetClumpNumVertices(_clump *clump) { return clump == nullptr ? 0 : long(clump->vertices.size()); }

long RwGetClumpNumPolygons(_clump *clump) { return clump == nullptr ? 0 : long(clump->polygons.size()); }

_clump *RwSetClumpVertex(_clump *clump, long index, RwReal x, RwReal y, RwReal z) {
    rw_vertex *v = vertex_at(clump, index);
    if (v == nullptr)
        return nullptr;
    v->position[0] = x;
    v->position[1] = y;
    v->position[2] = z;
    return clump;
}

_clump *RwSetClumpVertexNormal(_clump *clump, long index, RwReal nx, RwReal ny, RwReal nz) {
    rw_vertex *v = vertex_at(clump, index);
    if (v == nullptr)
        return nullptr;
    v->normal[0] = nx;
    v->normal[1] = ny;
    v->normal[2] = nz;
    // The normal is stored as given, not normalised. The flag is what tells it from a vertex that
    // was given none.
    v->has_normal = true;
    return clump;
}

// Either output may be null when only the other is wanted. On an answer of 0 neither is written.
int RwGetClumpVertexUV(_clump *clump, long index, RwReal *u, RwReal *v) {
    rw_vertex const *vertex = vertex_at(clump, index);
    if (vertex == nullptr || !vertex->has_uv)
        return 0;
    if (u != nullptr)
        *u = vertex->uv[0];
    if (v != nullptr)
        *v = vertex->uv[1];
    return 1;
}

_clump *RwGetFirstChildClump(_clump *clump) { return clump == nullptr ? nullptr : clump->first_child; }

_clump *RwGetNextClump(_clump *clump) { return clump == nullptr ? nullptr : clump->next_sibling; }

_clump *RwForAllPolygonsInClump(_clump *clump, RwPolygonCallback callback, void *data) {
    if (clump == nullptr || callback == nullptr)
        return nullptr;
    // Polygons only join a clump that is being built; count them once so a walk ends.
    size_t const count = clump->polygons.size();
    // A polygon added by the callback is not visited, and the second test ends the walk early if
    // the list gets shorter. Stopping on a null answer still returns the clump.
    for (size_t i = 0; i < count && i < clump->polygons.size(); ++i)
        if (callback(clump->polygons[i], data) == nullptr)
            break;
    return clump;
}

_clump *RwTransformClump(_clump *clump, RwMatrix4d const *matrix) {
    if (clump == nullptr || matrix == nullptr)
        return nullptr;
    // The sixteen values are copied, so the caller may change or free the matrix afterwards.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            clump->transform[i][j] = matrix->m[i][j];
    return clump;
}

_clump *RwSetClumpState(_clump *clump, int state) {
    if (clump == nullptr)
        return nullptr;
    clump->state = state;
    return clump;
}

}
