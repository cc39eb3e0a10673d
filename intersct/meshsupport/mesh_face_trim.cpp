#include "intersct/meshsupport/mesh_face_trim.h"

#include <vector>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/meshsupport/mesh_loops.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/curve/compcurv.h"
#include "kernel/meshhusk/entity/compcurv_ent.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/large_ptr_array.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/scan_list.h"
#include "kernel/meshhusk/surface/meshsurf.h"
#include "kernel/meshhusk/surface/msh_sur.h"

namespace {

int const walk_mark = 1;

// The composite curve of an edge, or null.
com_cur *edge_com_cur(EDGE *e) {
    if (e == nullptr || e->geometry() == nullptr || !is_COMPCURV(e->geometry()))
        return nullptr;
    return static_cast<compcurv const &>(e->geometry()->equation()).get_com_cur();
}

// Each element of a composite curve's chain once (until null or back at the first).
template <typename F> void each_curve_element(com_cur *cc, F f) {
    if (cc == nullptr)
        return;
    ELEM1D *first = cc->element();
    int guard = 0;
    for (ELEM1D *e = first; e && guard < (1 << 30); ++guard) {
        f(e);
        e = static_cast<ELEM1D *>(e->next());
        if (e == first)
            break;
    }
}

template <typename F> void each_cursurf(ELEM1D *e, F f) {
    for (ATTRIB *a = find_attrib(e, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_CURSURF_TYPE))
        f(static_cast<ATTRIB_CURSURF *>(a));
}

// Each coedge of every loop of the face.
template <typename F> void each_face_coedge(FACE *face, F f) {
    int left = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && left > 0; l = l->next(), --left)
        for (coedge_walk w(l->start()); !w.done(); w.advance())
            f(w.current());
}

ELEM2D *back_triangle(ATTRIB_CURSURF *a) {
    ATTRIB_SURFBACK *b = a->surf_attrib();
    return b ? static_cast<ELEM2D *>(b->entity()) : nullptr;
}

position centroid(ELEM2D *t) {
    vector sum(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        sum += t->side_mid_pos(i) - position(0, 0, 0);
    return position(0, 0, 0) + sum / 3.0;
}

void unmark_all(msh_sur *mesh) {
    for (ELEM *e = mesh->element(); e; e = e->next())
        static_cast<ELEM2D *>(e)->set_unmark(walk_mark);
}

}  // namespace

int mesh_face_reversed(FACE *face) {
    int rev = 0;
    if (face->geometry() && is_MESHSURF(face->geometry()))
        rev = static_cast<meshsurf const &>(face->geometry()->equation()).reversed();
    return (face->sense() != 0) != (rev != 0);
}

face_surfback_marks::face_surfback_marks(FACE *face, int reversed) : marked_(new ENTITY_LIST) {
    int left = reachable_loops(face->loop());
    for (LOOP *l = face->loop(); l && left > 0; l = l->next(), --left)
        mark_loop_surfbacks(l, *marked_, face->geometry(), reversed);
}

face_surfback_marks::~face_surfback_marks() {
    for (int i = 0; i < marked_->count(); ++i) {
        ENTITY *e = (*marked_)[i];
        if (e && e != LIST_ENTRY_DELETED)
            static_cast<ATTRIB_SURFBACK *>(e)->unmark();
    }
    delete marked_;
}

int boundary_elements_of_face(FACE *face, large_ptr_array &out) {
    int count = 0;
    SURFACE *sf = face->geometry();
    each_face_coedge(face, [&](COEDGE *c) {
        each_curve_element(edge_com_cur(c->edge()), [&](ELEM1D *e) {
            each_cursurf(e, [&](ATTRIB_CURSURF *a) {
                if (a->surf() != sf)
                    return;
                ELEM2D *t = back_triangle(a);
                if (t && !t->marked(walk_mark)) {
                    out.add(t);
                    t->set_mark(walk_mark);
                    ++count;
                }
            });
        });
    });
    return count;
}

int elements_in_face(FACE *face, msh_sur *mesh, large_ptr_array &out, int reversed, ENTITY_LIST *boundary) {
    mesh->boxes();
    unmark_all(mesh);
    int count = boundary_elements_of_face(face, out);
    if (boundary)
        for (int i = 0; i < count; ++i)
            boundary->add(static_cast<ELEM2D *>(out[i]));
    for (ELEM *e = mesh->element(); e; e = e->next()) {
        auto *seed = static_cast<ELEM2D *>(e);
        if (seed->marked(walk_mark))
            continue;
        bool const in = point_in_msh_sur_loop(mesh, centroid(seed), face->loop(), 1, reversed) == point_face_inside;
        // Grown breadth first; a region never crosses the marked boundary triangles.
        std::vector<ELEM2D *> region{seed};
        seed->set_mark(walk_mark);
        for (size_t k = 0; k < region.size(); ++k) {
            ELEM2D *t = region[k];
            for (int i = 0; i < t->element_count(); ++i) {
                auto *nb = static_cast<ELEM2D *>(t->index_element(i));
                if (nb && !nb->marked(walk_mark)) {
                    nb->set_mark(walk_mark);
                    region.push_back(nb);
                }
            }
        }
        if (in) {
            for (ELEM2D *t : region)
                out.add(t);
            count += (int)region.size();
        }
    }
    return count;
}

void sketch_mesh(meshsurf const &surf, FACE *face, transf const &tr) {
    msh_sur *mesh = surf.get_msh_sur();
    if (mesh == nullptr)
        return;
    if (face == nullptr) {
        for (ELEM *e = mesh->element(); e; e = e->next())
            static_cast<ELEM2D *>(e)->sketch(tr);
        return;
    }
    int const rev = mesh_face_reversed(face);
    large_ptr_array list;
    int const n = elements_in_face(face, mesh, list, rev);
    face_surfback_marks marks(face, rev);
    for (int i = 0; i < n; ++i)
        static_cast<ELEM2D *>(list[i])->sketch(tr);
}
