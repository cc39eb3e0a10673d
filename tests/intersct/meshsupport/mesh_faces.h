#pragma once
// Mesh faces for the containment tests: flat triangle meshes with (u, v) = (x, y), and faces
// whose loops are made of one-element composite curves, each element carrying the curve
// attribute that names the triangle it lies in (its ends at nodes or on sides, or inside), and
// the triangle the back-pointer attribute. Build inside a board.

#include <vector>

#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/tri3_elem.h"
#include "kernel/meshhusk/surface/tri3_msh_sur.h"

namespace mesh_faces {

inline tri3_msh_sur *flat_mesh(std::vector<position> const &p, std::vector<int> const &tris) {
    std::vector<par_pos> uv;
    for (position const &q : p)
        uv.push_back(par_pos(q.x(), q.y()));
    return new tri3_msh_sur((int)p.size(), (int)tris.size() / 3, p.data(), tris.data(), uv.data());
}

// The triangle on the three nodes at these positions (in that cyclic order or any other).
inline ELEM2D *triangle_at(msh_sur *mesh, position const &a, position const &b, position const &c) {
    for (ELEM *e = mesh->element(); e; e = e->next()) {
        auto *t = static_cast<ELEM2D *>(e);
        int found = 0;
        for (int i = 0; i < 3; ++i) {
            position const q = t->index_node(i)->coords();
            if ((q - a).len() < 1e-12 || (q - b).len() < 1e-12 || (q - c).len() < 1e-12)
                ++found;
        }
        if (found == 3)
            return t;
    }
    return nullptr;
}

inline NODE *node_at(ELEM2D *t, position const &p) {
    for (int i = 0; i < 3; ++i)
        if ((t->index_node(i)->coords() - p).len() < 1e-12)
            return t->index_node(i);
    return nullptr;
}

// Where a piece of the loop lies: its triangle and, at each end, a node of it or a side of it
// (-1 inside); coincident the side the piece runs along, or -1.
struct piece_desc {
    position from, to;
    ELEM2D *tri;
    int start_side = -1, end_side = -1;
    bool start_at_node = false, end_at_node = false;
    int coincident = -1;
};

struct mesh_face {
    BODY *body = nullptr;
    FACE *face = nullptr;
    MESHSURF *surf = nullptr;
    std::vector<EDGE *> edges;
};

// One loop of the pieces, in order, each piece an edge of its own on a one-element composite
// curve; more loops join the face through add_loop.
inline LOOP *make_loop(msh_sur *mesh, std::vector<piece_desc> const &pieces, std::vector<EDGE *> &edges) {
    size_t const n = pieces.size();
    std::vector<VERTEX *> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = new VERTEX(new APOINT(pieces[i].from));
    COEDGE *first = nullptr, *last = nullptr;
    for (size_t i = 0; i < n; ++i) {
        piece_desc const &p = pieces[i];
        auto *s = new straight(p.from, normalise(p.to - p.from));
        s->limit(interval(0.0, (p.to - p.from).len()));
        curve *curves[1] = {s};
        position points[2] = {p.from, p.to};
        com_cur *chain = new com_cur(1, curves, points, 0);
        auto *a = new ATTRIB_CURSURF(chain->element());
        a->set_element(p.tri);
        a->set_sur(mesh);
        if (p.start_at_node)
            a->set_start(node_at(p.tri, p.from));
        else
            a->set_start_side(p.start_side);
        if (p.end_at_node)
            a->set_end(node_at(p.tri, p.to));
        else
            a->set_end_side(p.end_side);
        a->set_coincident_side(p.coincident);
        auto *curve = new COMPCURV(compcurv(chain));
        EDGE *e = new EDGE(v[i], v[(i + 1) % n], curve, 0);
        edges.push_back(e);
        last = new COEDGE(e, 0, last, i + 1 == n ? first : nullptr);
        if (first == nullptr)
            first = last;
    }
    if (n == 1) {
        first->set_next(first);
        first->set_previous(first);
    }
    return new LOOP(first, nullptr);
}

// The back-pointer attributes on the triangles, once the face holds the curves.
inline void tie_curves(mesh_face const &f) {
    for (EDGE *e : f.edges)
        static_cast<COMPCURV *>(e->geometry())->add_surf_attributes(e);
}

inline mesh_face make_mesh_face(msh_sur *mesh, std::vector<std::vector<piece_desc>> const &loops, int sense = 0) {
    mesh_face f;
    f.surf = new MESHSURF(meshsurf(mesh));
    LOOP *chain = nullptr;
    for (size_t k = loops.size(); k-- > 0;) {
        LOOP *l = make_loop(mesh, loops[k], f.edges);
        l->set_next(chain);
        chain = l;
    }
    f.face = new FACE(chain, nullptr, f.surf, sense);
    f.body = new BODY(new LUMP(new SHELL(f.face, nullptr, nullptr), nullptr));
    tie_curves(f);
    return f;
}

// The pieces of a closed polygon lying inside one triangle.
inline std::vector<piece_desc> inner_polygon(ELEM2D *tri, std::vector<position> const &corners) {
    std::vector<piece_desc> v;
    for (size_t i = 0; i < corners.size(); ++i) {
        piece_desc p{corners[i], corners[(i + 1) % corners.size()], tri};
        v.push_back(p);
    }
    return v;
}

inline std::vector<ATTRIB_SURFBACK *> surfbacks(ENTITY const *e) {
    std::vector<ATTRIB_SURFBACK *> v;
    for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE))
        v.push_back(static_cast<ATTRIB_SURFBACK *>(a));
    return v;
}

// Every back-pointer attribute of the mesh.
inline std::vector<ATTRIB_SURFBACK *> all_surfbacks(msh_sur *mesh) {
    std::vector<ATTRIB_SURFBACK *> v;
    for (ELEM *e = mesh->element(); e; e = e->next())
        for (ATTRIB_SURFBACK *b : surfbacks(e))
            v.push_back(b);
    return v;
}

// n × n unit squares from the corner (x0, y0) in z = 0, each split along its rising diagonal
// into a lower right and an upper left triangle.
inline tri3_msh_sur *grid_mesh(int n, double x0, double y0) {
    std::vector<position> p;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            p.push_back(position(x0 + i, y0 + j, 0));
    std::vector<int> t;
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            int const a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            t.insert(t.end(), {a, b, c, a, c, d});
        }
    return flat_mesh(p, t);
}

// The piece from node a to node b along a side of the triangle of the mesh holding both.
// Among the triangles holding it, the one whose centroid lies nearest to near when given.
inline piece_desc along_side(msh_sur *mesh, position const &a, position const &b, position const *near = nullptr) {
    for (ELEM *e = mesh->element(); e; e = e->next()) {
        auto *t = static_cast<ELEM2D *>(e);
        if (near) {
            position const c = t->index_node(0)->coords() + ((t->index_node(1)->coords() - t->index_node(0)->coords()) +
                                                             (t->index_node(2)->coords() - t->index_node(0)->coords())) /
                                                                3.0;
            if ((c - *near).len() > 0.5)
                continue;
        }
        for (int i = 0; i < 3; ++i) {
            position const p = t->index_node(i)->coords(), q = t->index_node((i + 1) % 3)->coords();
            if (((p - a).len() < 1e-12 && (q - b).len() < 1e-12) || ((p - b).len() < 1e-12 && (q - a).len() < 1e-12)) {
                piece_desc d{a, b, t};
                d.start_at_node = d.end_at_node = true;
                d.coincident = i;
                return d;
            }
        }
    }
    return piece_desc{a, b, nullptr};
}

// The outer boundary of a grid mesh, anticlockwise along its free sides.
inline std::vector<piece_desc> grid_boundary(msh_sur *mesh, int n, double x0, double y0) {
    std::vector<position> ring;
    for (int i = 0; i < n; ++i)
        ring.push_back(position(x0 + i, y0, 0));
    for (int j = 0; j < n; ++j)
        ring.push_back(position(x0 + n, y0 + j, 0));
    for (int i = n; i > 0; --i)
        ring.push_back(position(x0 + i, y0 + n, 0));
    for (int j = n; j > 0; --j)
        ring.push_back(position(x0, y0 + j, 0));
    std::vector<piece_desc> v;
    for (size_t k = 0; k < ring.size(); ++k)
        v.push_back(along_side(mesh, ring[k], ring[(k + 1) % ring.size()]));
    return v;
}

}  // namespace mesh_faces
