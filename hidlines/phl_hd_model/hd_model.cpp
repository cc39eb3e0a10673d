#include "hidlines/phl_hd_model/hd_model.h"

#include <math.h>

#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_func/phl_utils.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_pt_model/pt_model.h"
#include "hidlines/phl_sb_model/sb_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"

namespace {

constinit int32_t no_manifold_check = 0;

bool level(unsigned n) { return phl_hd_model_module_header.level >= n; }

bool asks_to_stop(phl_interrupt_fn hook) { return hook && hook() != 0; }

position vertex_position(VERTEX const *v, BODY const *b) {
    position p = v && v->geometry() ? v->geometry()->coords() : position(0, 0, 0);
    TRANSFORM *t = b ? b->transform() : nullptr;
    if (t)
        p = p * t->transform();
    return p;
}

}  // namespace

int set_no_manifold_check(int on) {
    no_manifold_check = on;
    return 1;
}

int get_no_manifold_check() { return no_manifold_check; }

int create_view_model(phl_interrupt_fn interrupt, ENTITY_LIST &wires, ENTITY_LIST &faces) {
    int result = 1;
    EXCEPTION_BEGIN
    ENTITY_LIST edges;
    ENTITY_LIST vertices;
    EXCEPTION_TRY
    [&] {
        from_wires_to_edges(wires, edges);
        if (asks_to_stop(interrupt)) {
            result = 0;
            return;
        }
        from_faces_to_edges(faces, edges);
        if (asks_to_stop(interrupt)) {
            result = 0;
            return;
        }
        from_edges_to_vertex_nodes_hedges(edges, vertices);
        if (asks_to_stop(interrupt)) {
            result = 0;
            return;
        }
        if (faces.count() == 0)
            return;
        // Silhouettes asking to stop are the hook's answer: the stage stops.
        if (!create_hfaces(interrupt, edges, faces)) {
            result = 0;
            return;
        }
        if (asks_to_stop(interrupt)) {
            result = 0;
            return;
        }
        if (first_sface_of_list() == nullptr)
            return;
        if (!divide_closed_sedges() || !poor_man_hidden_model()) {
            result = 0;
            return;
        }
        if (asks_to_stop(interrupt))
            result = 0;
    }();
    EXCEPTION_CATCH(false)
    result = 0;
    phl_stage_error(error_no);
    EXCEPTION_END_NO_RESIGNAL
    if (error_no == 0 && obri_interrupted())
        sys_error(error_no);
    }
    return result;
}

int from_wires_to_edges(ENTITY_LIST &wires, ENTITY_LIST &edges) {
    wires.init();
    for (ENTITY *e = wires.next(); e; e = wires.next()) {
        WIRE *w = static_cast<WIRE *>(e);
        if (w->coedge() == nullptr)
            continue;
        ENTITY_LIST coedges;
        coedges.add(w->coedge());
        for (int i = 0; i < coedges.count(); ++i) {
            COEDGE *c = static_cast<COEDGE *>(coedges[i]);
            for (COEDGE *o : {c->next(), c->previous(), c->partner()})
                if (o)
                    coedges.add(o);
            if (c->edge())
                edges.add(c->edge());
        }
    }
    return 1;
}

int from_faces_to_edges(ENTITY_LIST &faces, ENTITY_LIST &edges) {
    faces.init();
    for (ENTITY *e = faces.next(); e; e = faces.next()) {
        FACE *f = static_cast<FACE *>(e);
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COEDGE *start = l->start();
            COEDGE *c = start;
            while (c) {
                if (c->edge())
                    edges.add(c->edge());
                c = c->next();
                if (c == start)
                    break;
            }
        }
    }
    return 1;
}

int from_edges_to_vertex_nodes_hedges(ENTITY_LIST &edges, ENTITY_LIST &vertices) {
    if (level(20))
        obri_fprintf(debug_file_ptr, "hd_model - Entering: from_edges_to_vertex_nodes_hedges\n");
    ENODE_LIST nodes;
    edges.init();
    for (ENTITY *en = edges.next(); en; en = edges.next()) {
        EDGE *e = static_cast<EDGE *>(en);
        int const before = vertices.count();
        int const is = vertices.add(e->start());
        bool const new_start = vertices.count() > before;
        int const mid = vertices.count();
        int const ie = vertices.add(e->end());
        bool const new_end = vertices.count() > mid;
        BODY *b = Phl_Utils::BodyOfEdge(e);
        if (new_start) {
            int const n = nodes.add(new ENODE(vertex_position(e->start(), b), 0));
            if (n != is)
                obri_fprintf(debug_file_ptr, "BIG ERROR: node_index_start != vertex_index_start\n");
        }
        if (new_end) {
            int const n = nodes.add(new ENODE(vertex_position(e->end(), b), 0));
            if (n != ie)
                obri_fprintf(debug_file_ptr, "BIG ERROR: node_index_end != vertex_index_end\n");
        }
        new HEDGE(nullptr, e, is >= 0 ? nodes[is] : nullptr, ie >= 0 ? nodes[ie] : nullptr);
    }
    return 1;
}

int create_hfaces(phl_interrupt_fn interrupt, ENTITY_LIST &edges, ENTITY_LIST &faces) {
    // Hidden-line edges by number, which is the edge's index in the list.
    std::vector<HEDGE *> by_number;
    for (HEDGE *h = first_hedge_of_list(); h; h = h->next)
        by_number.push_back(h);
    auto hedge_of = [&](EDGE *e) -> HEDGE * {
        int const i = edges.lookup(e);
        if (i < 0)
            return nullptr;
        if (i < (int)by_number.size() && by_number[i]->number == i)
            return by_number[i];
        return hedge_with_number(i);
    };
    faces.init();
    for (ENTITY *en = faces.next(); en; en = faces.next()) {
        FACE *f = static_cast<FACE *>(en);
        HFACE *hf = new HFACE(f);
        if (null_projected_hface(hf))
            hf->state = 1;
        COSEDGE *first = nullptr;
        for (LOOP *l = f->loop(); l; l = l->next()) {
            COSEDGE *loop_first = nullptr, *last = nullptr;
            COEDGE *start = l->start();
            for (COEDGE *c = start; c;) {
                HEDGE *h = c->edge() ? hedge_of(c->edge()) : nullptr;
                if (h) {
                    int s = c->sense() == 1 ? -1 : 1;
                    if (c->edge()->sense() == 1)
                        s = -s;
                    std::vector<SEDGE *> pieces;
                    for (SEDGE *p = h->sedge; p; p = p->next_of_hedge)
                        pieces.push_back(p);
                    for (size_t k = 0; k < pieces.size(); ++k) {
                        SEDGE *p = s > 0 ? pieces[k] : pieces[pieces.size() - 1 - k];
                        COSEDGE *cs = new COSEDGE(p, s);
                        if (last) {
                            last->next_in_loop = cs;
                            cs->prev_in_loop = last;
                        } else {
                            loop_first = cs;
                        }
                        if (first == nullptr)
                            first = cs;
                        last = cs;
                    }
                }
                c = c->next();
                if (c == start)
                    break;
            }
            if (last) {
                last->next_in_loop = loop_first;
                loop_first->prev_in_loop = last;
            }
        }
        if (!set_the_silhouettes(interrupt, hf, &first))
            return 0;
        create_the_sfaces(interrupt, hf, first);
    }
    return 1;
}

namespace {
// Whether a face seen along a direction at a sine of across to its own picture plane (its
// normal, or a cylinder's axis) is pictured narrower than resabs. A face without a finite box
// keeps the angle alone.
int picture_narrower_than_resabs(HFACE const *hf, double across) {
    if (!(across < 0.001))
        return 0;
    BODY *b = hf->face ? Phl_Utils::BodyOfEntity(hf->face) : nullptr;
    TRANSFORM *tr = b ? b->transform() : nullptr;
    box const extent = hf->face ? get_face_box(hf->face, tr ? &tr->transform() : nullptr) : box();
    if (extent.empty() || !extent.x_range().finite() || !extent.y_range().finite() || !extent.z_range().finite())
        return 1;
    return across * (extent.high() - extent.low()).len() < resabs;
}
}  // namespace

int null_projected_hface(HFACE *hf) {
    surface const *s = hf ? hf->surface : nullptr;
    if (s == nullptr)
        return 0;
    if (s->type() == 1) {
        plane const &p = *static_cast<plane const *>(s);
        position eye, target;
        int perspective = 0;
        get_view_parameters(eye, target, perspective);
        // From an eye at a point the plane is seen edge-on only when the eye lies in it: the
        // angle to one point of it says nothing of the others, and an eye close in front of a
        // large face sees that face whole.
        if (perspective)
            return fabs(p.normal % (eye - p.root_point)) < resabs;
        // Along a direction, the face is seen edge-on when its picture is narrower than resabs:
        // a fixed angle would take a face seen at a small angle as edge-on and hide its edges.
        return picture_narrower_than_resabs(hf, fabs(p.normal % direction_to_the_eye(p.root_point)));
    }
    if (s->type() == 2) {
        cone const &c = *static_cast<cone const *>(s);
        // Only parallel lines of sight along its axis see a cylinder edge-on; from an eye on
        // the axis they fan out and meet the wall at an angle.
        position eye, target;
        int perspective = 0;
        get_view_parameters(eye, target, perspective);
        if (fabs(c.sine_angle) < resabs && !perspective) {
            // As for a plane: edge-on only when the picture of the side is narrower than
            // resabs, so that a long cylinder seen just off its axis keeps its silhouettes.
            return picture_narrower_than_resabs(hf, (c.base.normal * direction_to_the_eye(c.base.centre)).len());
        }
    }
    return 0;
}

namespace {

// From s to the list's end, the sub-edges appended on the way included.
void divide_closed_from(SEDGE *s) {
    int const approx = get_phl_evaluation_flag();
    for (; s; s = s->next) {
        // A sub-edge without nodes (a refused silhouette) is not closed.
        if (s->node_start == nullptr || s->node_start != s->node_end || s->hedge == nullptr ||
            s->hedge->curve == nullptr)
            continue;
        double const t = (s->u_start + s->u_end) / 2;
        ENODE *n = new ENODE(s->hedge->curve->eval_position(t, 0, approx), 1);
        s->part(parameter(t), n);
    }
    mark_end_of_sedges();
}

}  // namespace

int divide_closed_sedges() {
    divide_closed_from(first_sedge_of_list());
    return 1;
}

// A division leaves no closed sub-edge behind, and the sub-edges made before stay open (a split
// gives both pieces a new node; a face's silhouettes get their nodes before its sub-loops are
// made): only those made since the last division can be closed, in the same order.
int divide_new_closed_sedges() {
    SEDGE *const m = marked_sedge();
    divide_closed_from(m ? m->next : first_sedge_of_list());
    return 1;
}

namespace {

bool with_curve(COSEDGE const *c) { return c->sedge && c->sedge->hedge && c->sedge->hedge->curve; }

}  // namespace

int poor_man_hidden_model() {
    if (first_cosedge_of_list() == nullptr)
        return 1;
    if (!no_manifold_check) {
        for (COSEDGE *c = first_cosedge_of_list(); c; c = c->next) {
            if (c->sloop == nullptr || !with_curve(c) || c->sedge->cosedge != c)
                continue;
            if (c->partner == c || c->partner->partner != c) {
                if (level(30))
                    obri_printf(" Not manifold model \n");
                return 1;
            }
        }
    }
    if (level(30))
        obri_printf(" Manifold model \n");
    for (SEDGE *s = first_sedge_of_list(); s; s = s->next)
        if (s->state == 0 && s->cosedge)
            s->state = 1;
    for (SFACE *f = first_sface_of_list(); f; f = f->next) {
        // A face turned away is behind the body's material only where it bounds material: a
        // double-sided face hides from its back as from its front (a shell of them seen from
        // inside), and keeps its lines.
        bool const double_sided = f->hface && f->hface->face && f->hface->face->sides() != 0;
        if (f->sense < 0 && !double_sided) {
            f->sense = 0;
            continue;
        }
        for (SLOOP *l = f->sloop; l; l = l->next_of_sface) {
            COSEDGE *start = l->cosedge;
            if (start == nullptr || !with_curve(start))
                continue;
            COSEDGE *c = start;
            do {
                if (c->sedge->state == 1)
                    c->sedge->state = 0;
                c = c->next_in_loop;
            } while (c && c != start);
        }
    }
    return 1;
}
