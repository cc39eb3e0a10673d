/*
 * Builds small mesh faces and reads their mesh data back. Points become straights, chains or a
 * triangle mesh; make_mesh_face wraps these in MESHSURF and COMPCURV entities under a one-face
 * body, and make_t adds one curve attribute before that. The readers go the other way, from an
 * entity's equation to its msh_sur or com_cur and on along element links or attribute lists.
 */
#include "tests/kernel/meshhusk/entity/mesh_entity_support.h"

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"

namespace mesh_entity_test {

straight *segment(position const &a, position const &b) {
    straight *s = new straight(a, normalise(b - a));
    s->limit(interval(0.0, (b - a).len()));
    return s;
}

// The closed flag is only passed on: no closing segment is added, so a closed chain needs its
// first point again at the end. Four points give three straights.
com_cur *polyline(std::vector<position> const &points, bool closed) {
    int const n = (int)points.size() - 1;
    std::vector<curve *> curves;
    for (int i = 0; i < n; ++i)
        curves.push_back(segment(points[i], points[i + 1]));
    std::vector<position> p = points;
    return new com_cur(n, curves.data(), p.data(), closed ? 1 : 0);
}

tri3_msh_sur *flat_mesh(std::vector<position> const &p, std::vector<int> const &tris) {
    std::vector<par_pos> uv;
    for (position const &q : p)
        uv.push_back(par_pos(q.x(), q.y()));
    // Three indices make a triangle, so six give two; z plays no part in (u, v).
    return new tri3_msh_sur((int)p.size(), (int)tris.size() / 3, p.data(), tris.data(), uv.data());
}

msh_sur *mesh_of(MESHSURF const *m) { return static_cast<meshsurf const &>(m->equation()).get_msh_sur(); }

com_cur *chain_of(COMPCURV const *c) { return static_cast<compcurv const &>(c->equation()).get_com_cur(); }

std::vector<ELEM2D *> elements_of(MESHSURF const *m) {
    std::vector<ELEM2D *> v;
    for (ELEM *e = mesh_of(m)->element(); e; e = e->next())
        v.push_back(static_cast<ELEM2D *>(e));
    return v;
}

std::vector<ELEM1D *> curve_elements(COMPCURV const *c) {
    std::vector<ELEM1D *> v;
    ELEM1D *first = chain_of(c)->element();
    for (ELEM1D *e = first; e;) {
        v.push_back(e);
        e = static_cast<ELEM1D *>(e->next());
        // A closed chain links back to its first element instead of ending in null.
        if (e == first)
            break;
    }
    return v;
}

std::vector<ATTRIB_CURSURF *> cursurfs(ENTITY const *e) {
    std::vector<ATTRIB_CURSURF *> v;
    for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE))
        v.push_back(static_cast<ATTRIB_CURSURF *>(a));
    return v;
}

std::vector<ATTRIB_SURFBACK *> surfbacks(ENTITY const *e) {
    std::vector<ATTRIB_SURFBACK *> v;
    for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE))
        v.push_back(static_cast<ATTRIB_SURFBACK *>(a));
    return v;
}

mesh_face make_mesh_face(msh_sur *mesh, std::vector<com_cur *> const &chains) {
    mesh_face f;
    f.surf = new MESHSURF(meshsurf(mesh));
    COEDGE *first = nullptr, *last = nullptr;
    for (size_t i = 0; i < chains.size(); ++i) {
        com_cur *c = chains[i];
        ELEM1D *e0 = c->element();
        ELEM1D *e1 = e0;
        // Stops at the last element whether the chain ends in null or links back to e0.
        while (e1->next() != nullptr && e1->next() != e0)
            e1 = static_cast<ELEM1D *>(e1->next());
        auto *curve = new COMPCURV(compcurv(c));
        VERTEX *v0 = new VERTEX(new APOINT(e0->start()->coords()));
        VERTEX *v1 = new VERTEX(new APOINT(e1->end()->coords()));
        EDGE *edge = new EDGE(v0, v1, curve, 0);
        // The right side still sees the previous coedge in last. The final coedge gets first as
        // its successor, which closes the ring; with one chain first is still null at this point.
        last = new COEDGE(edge, 0, last, i + 1 == chains.size() ? first : nullptr);
        if (first == nullptr)
            first = last;
        f.edges.push_back(edge);
        f.curves.push_back(curve);
    }
    f.face = new FACE(new LOOP(first, nullptr), nullptr, f.surf, 0);
    f.body = new BODY(new LUMP(new SHELL(f.face, nullptr, nullptr), nullptr));
    return f;
}

mesh_face make_t() {
    tri3_msh_sur *mesh = flat_mesh({position(0, 0, 0), position(2, 0, 0), position(0, 2, 0)}, {0, 1, 2});
    com_cur *chain = polyline({position(1, 0, 0), position(1, 1, 0)});
    ATTRIB_CURSURF *a = new ATTRIB_CURSURF(chain->element());
    a->set_element(mesh->element());
    a->set_sur(mesh);
    // (1,0,0) is the middle of side 0, nodes 0 to 1, and (1,1,0) the middle of side 1, nodes 1 to
    // 2.
    a->set_start_side(0);
    a->set_end_side(1);
    return make_mesh_face(mesh, {chain});
}

TRI3_ELEM *t_triangle(mesh_face const &t) { return static_cast<TRI3_ELEM *>(mesh_of(t.surf)->element()); }

// Needs a first curve whose first element carries at least one curve attribute.
ATTRIB_CURSURF *t_attribute(mesh_face const &t) { return cursurfs(chain_of(t.curves[0])->element())[0]; }

double area(ELEM2D const *e) {
    position const a = e->index_node(0)->coords(), b = e->index_node(1)->coords(), c = e->index_node(2)->coords();
    // Here * is the cross product: for fixture T (2,0,0) * (0,2,0) is (0,0,4), so the area is 2.
    return 0.5 * ((b - a) * (c - a)).len();
}

}  // namespace mesh_entity_test
