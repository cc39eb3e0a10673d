#include "facemover/api/attrib_lop_vertex.h"

#include <math.h>

#include <memory>
#include <utility>

#include "facemover/api/attrib_lop_edge.h"
#include "facemover/api/edge_convexity.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_links.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "intersct/kernint/intcucu/int_cur_cur.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF(ATTRIB_LOP_VERTEX, ATTRIB_SYS, "lop_vert_att")

namespace {

position const &point_of(VERTEX *v) { return v->geometry()->coords(); }

// The coedge of v's first edge that ends at v, or null.
COEDGE *arriving(VERTEX *v) {
    EDGE *e = v ? v->edge(0) : nullptr;
    COEDGE *c = e ? e->coedge() : nullptr;
    if (c == nullptr)
        return nullptr;
    if (c->end() == v)
        return c;
    COEDGE *p = c->partner();
    return p && p->end() == v ? p : nullptr;
}

// The last coedge at v, in the order of the vertex scan, that passes test.
template <class F>
COEDGE *last_at(VERTEX *v, F test) {
    struct walk {
        F &test;
        COEDGE *found;
    } w{test, nullptr};
    scan_vertex_coedge(
        v,
        [](COEDGE *c, void *d) {
            walk *w = static_cast<walk *>(d);
            if (w->test(c))
                w->found = c;
            return 1;
        },
        &w);
    return w.found;
}

COEDGE *last_cross(VERTEX *v) {
    return last_at(v, [](COEDGE *c) { return cross_edge(c) != 0; });
}

// The coedge's direction where it arrives at its end.
unit_vector end_direction(COEDGE *c) {
    EDGE *e = c->edge();
    if (e == nullptr || e->geometry() == nullptr || c->end() == nullptr)
        return unit_vector(0, 0, 0);
    unit_vector const d = e->geometry()->equation().point_direction(point_of(c->end()));
    return (c->sense() != 0) != (e->sense() != 0) ? -d : d;
}

int parallel_ends(COEDGE *a, COEDGE *b) { return (end_direction(a) * end_direction(b)).len() <= resnor; }

interval natural_range(curve const &c) {
    if (!c.subsetted())
        return c.param_range();
    std::unique_ptr<curve> whole(c.unsubset());
    return whole->param_range();
}

double edge_length(EDGE *e) {
    if (e == nullptr || e->geometry() == nullptr)
        return 0.0;
    EDGE const *ce = e;
    double a = ce->start_param(), b = ce->end_param();
    if (e->sense()) {
        a = -a;
        b = -b;
    }
    return fabs(e->geometry()->equation().length(a, b));
}

int near_curve(curve const &c, position const &p) {
    position foot;
    c.point_perp(p, foot);
    return (foot - p).len() < resabs;
}

// A point element of a new record at p with parameter t on c, both relations left at 0.
lop_cu_sf_int *point_element(curve const &c, surface const &s, position const &p, double t, box const &b) {
    curve_surf_list_owner rec(new curve_surf_int(nullptr, p, t, cur_surf_unknown, cur_surf_unknown));
    lop_cu_sf_int *e = new lop_cu_sf_int(c, s, rec.list, b);
    rec.release();
    return e;
}

// Takes the candidates one edge of a vertex found: the union of all edges' takes a copy, the
// common ones meet it.
void take_edge_chain(lop_vert_scan &scan, lop_cu_sf_int *chain, lop_cu_sf_int *&lop_csi,
                     lop_cu_sf_int *&all_lop_csi) {
    lop_chain_owner own(chain);
    lop_cu_sf_int *copy = copy_chain(own.head);
    all_lop_csi = chain_or(std::exchange(all_lop_csi, nullptr), copy);
    if (own.head == nullptr)
        scan.empty = 1;
    if (scan.started) {
        lop_cu_sf_int *common = chain_and(std::exchange(lop_csi, nullptr), own.release());
        lop_csi = tidy_coincidences(common);
    } else {
        // The first edge of a scan starts the common candidates afresh.
        scan.started = 1;
        delete_chain(std::exchange(lop_csi, nullptr));
        lop_csi = own.release();
    }
}

surface const &new_surface(TWEAK *t, COEDGE *c) {
    SURFACE *s = t && c ? t->get_surface(c) : nullptr;
    return s ? s->equation() : NULL_REF;
}

int split_intersect(COEDGE *coedge, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    if (!lop_lateral_edge(coedge, s->face))
        return 1;
    LOOP *l = s->face->loop();
    surface const &sf = new_surface(s->tweak, l ? l->start() : nullptr);
    return is_null_ref(sf) ? 1 : do_lop_csi(coedge, scan, sf);
}

// An error must not leave an entity constructor (the attribute is on its owner and in the
// board already): it becomes the pending error of the operation once on_error has cleared up.
template <class W, class E>
void lop_trap(W work, E on_error) {
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        work();
    EXCEPTION_CATCH(false)
        on_error();
    EXCEPTION_END_NO_RESIGNAL
        if (error_no != 0)
            lop_error(error_no, 0);
    }
}

}  // namespace

// ---- construction

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ENTITY *owner) : ATTRIB_SYS(owner) {
    if (owner == nullptr)
        return;
    fixed_ = 1;
    resolved_ = 1;
}

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ENTITY *owner, APOINT *p, TWEAK *t) : ATTRIB_SYS(owner) {
    prespecified_ = 1;
    resolved_ = 1;
    tweak_ = t;
    apoint_ = p;
    if (apoint_)
        apoint_->add();
}

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ENTITY *owner, FACE *f, SURFACE *s, box const &b, TWEAK *t, int use_cci,
                                     int &ok)
    : ATTRIB_SYS(owner) {
    n_edges_ = 0;
    tweak_ = t;
    tweak_face_ = f;
    tool_surface_ = s;
    ok = 0;
    lop_trap([&] { collect_changing(b, use_cci, ok); },
             [&] {
                 n_edges_ = 0;
                 ok = 0;
                 cleanup();
             });
}

void ATTRIB_LOP_VERTEX::collect_changing(box const &b, int use_cci, int &ok) {
    VERTEX *v = vertex();
    if (v == nullptr || tweak_ == nullptr)
        return;
    lop_vert_scan scan(this, tweak_, b);
    COEDGE *x = last_cross(v);
    int (*fn)(COEDGE *, void *) = lateral_intersect;
    if (x != nullptr && tweak_->check_reblend(x->edge()))
        fn = use_cci ? curves_cci : curves_cci_no_cross;
    ok = scan_vertex_coedge(v, fn, &scan);
    // A point with a range of uncertainty that does not fit every surface and curve round the
    // vertex may come from a tangency: the faces tangent across the vertex are tried instead.
    for (lop_cu_sf_int *e = lop_csi_; e; e = e->next) {
        if (e->coin || e->csi == nullptr || !e->csi->fuzzy || e->cu == nullptr)
            continue;
        if ((e->cu->eval_position(e->csi->low_param) - e->cu->eval_position(e->csi->high_param)).len() <=
            10.0 * resabs)
            continue;
        if (check_pos(e->pos))
            continue;
        lop_chain_owner aside(std::exchange(lop_csi_, nullptr));
        lop_chain_owner aside_all(std::exchange(all_lop_csi_, nullptr));
        scan.started = 0;
        ok = scan_vertex_coedge(v, non_lat_tang_intersect, &scan);
        if (lop_csi_ == nullptr) {
            delete_chain(std::exchange(all_lop_csi_, aside_all.release()));
            lop_csi_ = aside.release();
        }
        break;
    }
    if (lop_csi_ == nullptr) {
        scan.started = 0;
        ok = scan_vertex_coedge(v, prop_intersect, &scan);
    }
    if (lop_csi_ != nullptr) {
        lop_csi_ = tidy_coincidences(std::exchange(lop_csi_, nullptr));
        if (lop_csi_ == nullptr) {
            scan.started = 0;
            ok = scan_vertex_coedge(v, all_curves_cci, &scan);
        }
    }
    // A vertex on a lone closed edge (or a seam) that nothing crosses: the ends of its curves.
    if (lop_csi_ == nullptr && scan.lateral_count == 0 && (simple_closed_edge(arriving(v)) || simple_prop(v))) {
        COEDGE *closed = last_at(v, [](COEDGE *c) { return closed_edge(c) != 0; });
        EDGE *e = closed ? closed->edge() : nullptr;
        for (int i = 0, n = e ? n_curves(e) : 0; i < n; ++i) {
            curve const &c = get_curve(e, i);
            if (is_null_ref(c))
                continue;
            double const t = natural_range(c).start_pt();
            lop_cu_sf_int *p = point_element(NULL_REF, NULL_REF, c.eval_position(t), t, scan.bx);
            lop_csi_ = chain_or(std::exchange(lop_csi_, nullptr), p);
        }
    }
    if (!resolved_ && chain_length(lop_csi_) == 1 && !scan.empty)
        save_point(0);
    if (resolved_ || (lop_csi_ != nullptr && !scan.empty) || no_of_edges() <= 3)
        return;
    // No place fits every edge: the vertex is split, its candidates those of each face round it.
    splitting_ = 1;
    tweak_->split_vertices_add(v);
    COEDGE *first = arriving(v);
    COEDGE *c = first;
    while (c != nullptr) {
        FACE *f = lop_face_of(c);
        if (f != nullptr && f != tweak_face_) {
            scan.face = f;
            scan.started = 0;
            scan_vertex_coedge(v, split_intersect, &scan);
        }
        c = c->next() ? c->next()->partner() : nullptr;
        if (c == first)
            break;
    }
    lop_cu_sf_int *all = copy_chain(all_lop_csi_);
    delete_chain(std::exchange(lop_csi_, nullptr));
    lop_csi_ = tidy_duplicates(tidy_coincidences(all));
}

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ENTITY *owner, COEDGE *c, TWEAK *t, int &ok) : ATTRIB_SYS(owner) {
    n_edges_ = 3;
    tweak_ = t;
    ok = 0;
    lop_trap(
        [&] {
            lop_vert_scan scan(this, t, t->inter_box());
            surface const &sf = new_surface(t, c->next() ? c->next()->partner() : nullptr);
            int const went = is_null_ref(sf) ? 0 : do_lop_csi(c, &scan, sf);
            lop_csi_ = tidy_coincidences(std::exchange(lop_csi_, nullptr));
            ok = went && lop_csi_ != nullptr && !scan.empty;
            if (chain_length(lop_csi_) == 1)
                save_point(0);
        },
        [&] {
            ok = 0;
            cleanup();
        });
}

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ENTITY *owner, FACE *f, SURFACE *s, COEDGE *c, int &ok) : ATTRIB_SYS(owner) {
    n_edges_ = 2;
    tweak_face_ = f;
    tool_surface_ = s;
    ok = 1;
    lop_trap([&] { collect_by_length(c); }, [&] { cleanup(); });
}

void ATTRIB_LOP_VERTEX::collect_by_length(COEDGE *c) {
    if (c == nullptr || c->edge() == nullptr)
        return;
    double lb = 0.0, lf = 0.0;
    ATTRIB_LOP_VERTEX *A = nullptr, *B = nullptr;
    for (COEDGE *p = c->previous(); p && p != c; p = p->previous()) {
        lb += edge_length(p->edge());
        if (!lop_indeterminate_vertex(p) && (A = find_lop_attrib(p->start())) != nullptr)
            break;
    }
    for (COEDGE *q = c; q;) {
        lf += edge_length(q->edge());
        COEDGE *n = q->next();
        if (n && !lop_indeterminate_vertex(n) && (B = find_lop_attrib(q->end())) != nullptr)
            break;
        if (n == c)
            break;
        q = n;
    }
    EDGE *e = c->edge();
    auto add = [&](curve const &q, double t) {
        position const p = q.eval_position(t);
        lop_cu_sf_int *el = point_element(q, NULL_REF, p, t, box(p));
        lop_csi_ = chain_or(std::exchange(lop_csi_, nullptr), el);
    };
    if (A && B) {
        // A run of no length has no place by length.
        if (lb + lf < resabs)
            return;
        double const r = lb / (lb + lf);
        VERTEX *va = A->vertex(), *vb = B->vertex();
        for (int i = 0, n = n_curves(e); i < n; ++i) {
            curve const &q = get_curve(e, i);
            if (is_null_ref(q))
                continue;
            for (int ia = 0, na = n_points(va); ia < na; ++ia) {
                position const a = get_point(va, ia);
                if (!near_curve(q, a))
                    continue;
                for (int ib = 0, nb = n_points(vb); ib < nb; ++ib) {
                    position const pb = get_point(vb, ib);
                    if (!near_curve(q, pb))
                        continue;
                    double const ta = q.param(a), tb = q.param(pb);
                    add(q, q.length_param(ta, r * q.length(ta, tb)));
                    if (q.periodic()) {
                        double const ta2 = ta + q.param_period();
                        add(q, q.length_param(ta2, r * q.length(ta2, tb)));
                    }
                }
            }
        }
    } else {
        if (lf < resabs)
            return;
        for (int i = 0, n = n_curves(e); i < n; ++i) {
            curve const &q = get_curve(e, i);
            if (is_null_ref(q))
                continue;
            // P: where the parameter 0 of the curves of the run lies; L0 the length from c to it.
            COEDGE *k = c;
            position P;
            bool found = false;
            do {
                CURVE *g = k->edge() ? k->edge()->geometry() : nullptr;
                if (g != nullptr) {
                    interval const nr = natural_range(g->equation());
                    if (nr.start_pt() <= resabs && nr.end_pt() >= -resabs) {
                        P = g->equation().eval_position(0.0);
                        found = true;
                    }
                }
                k = k->next();
            } while (!found && k && k != c);
            if (!found)
                continue;
            double l0 = 0.0;
            for (k = c; k; k = k->next()) {
                if (k->start() && (point_of(k->start()) - P).len() < resabs)
                    break;
                l0 += edge_length(k->edge());
                if (k->next() == c)
                    break;
            }
            double const d = lf - l0;
            double const span = natural_range(q).length();
            add(q, span * d / lf);
            if (q.periodic())
                add(q, span * (lf - d) / lf);
        }
    }
    if (!resolved_ && chain_length(lop_csi_) == 1)
        save_point(0);
}

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ENTITY *owner, TWEAK *t) : ATTRIB_SYS(owner) {
    splitting_ = 1;
    tweak_ = t;
    VERTEX *v = vertex();
    if (v == nullptr)
        return;
    lop_trap(
        [&] {
            scan_vertex_coedge(v, curves_pp, this);
            lop_csi_ = tidy_duplicates(std::exchange(all_lop_csi_, nullptr));
        },
        [&] { cleanup(); });
}

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ATTRIB_LOP_VERTEX const *) : ATTRIB_SYS(nullptr) {
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

ATTRIB_LOP_VERTEX::ATTRIB_LOP_VERTEX(ATTRIB_LOP_VERTEX const &other) : ATTRIB_SYS(other) { *this = other; }

// The chains are copied element by element: history swaps a copy with the live attribute byte
// for byte, and each of the two deletes the chains it holds.
ATTRIB_LOP_VERTEX &ATTRIB_LOP_VERTEX::operator=(ATTRIB_LOP_VERTEX const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    lop_chain_owner common(copy_chain(other.lop_csi_));
    lop_chain_owner all(copy_chain(other.all_lop_csi_));
    cleanup();
    lop_csi_ = common.release();
    all_lop_csi_ = all.release();
    n_edges_ = other.n_edges_;
    fixed_ = other.fixed_;
    prespecified_ = other.prespecified_;
    splitting_ = other.splitting_;
    resolved_ = other.resolved_;
    tweak_ = other.tweak_;
    tweak_face_ = other.tweak_face_;
    tool_surface_ = other.tool_surface_;
    apoint_ = other.apoint_;
    return *this;
}

ATTRIB_LOP_VERTEX::~ATTRIB_LOP_VERTEX() { cleanup(); }

// ---- queries and changes

VERTEX *ATTRIB_LOP_VERTEX::vertex() const {
    return is_VERTEX(owner()) ? static_cast<VERTEX *>(owner()) : nullptr;
}

int ATTRIB_LOP_VERTEX::no_of_geom_points() const { return resolved_ ? 1 : chain_length(lop_csi_); }

position ATTRIB_LOP_VERTEX::geom_point(int i) const {
    if (resolved_) {
        if (i == 0 && fixed_ && vertex() && vertex()->geometry())
            return point_of(vertex());
        if (i == 0 && !fixed_ && apoint_)
            return apoint_->coords();
        return position(0, 0, 0);
    }
    lop_cu_sf_int const *e = lop_csi_;
    for (int k = 0; e && k < i; ++k)
        e = e->next;
    return e && i >= 0 ? e->pos : position(0, 0, 0);
}

int ATTRIB_LOP_VERTEX::resolve(APOINT *p) {
    if (splitting_ || fixed_ || resolved_)
        return 1;
    backup();
    apoint_ = p;
    if (apoint_)
        apoint_->add();
    resolved_ = 1;
    cleanup();
    return 1;
}

void ATTRIB_LOP_VERTEX::save_point(int i) {
    position const p = geom_point(i);
    backup();
    APOINT *a = new APOINT(p);
    a->add();
    if (apoint_)
        apoint_->remove();
    apoint_ = a;
    cleanup();
    resolved_ = 1;
}

int ATTRIB_LOP_VERTEX::check_pos(position const &p) const {
    VERTEX *v = vertex();
    if (v == nullptr || tweak_ == nullptr)
        return 0;
    struct test {
        TWEAK *t;
        position const &p;
        int fits;
    } data{tweak_, p, 1};
    scan_vertex_coedge(
        v,
        [](COEDGE *c, void *d) {
            test *x = static_cast<test *>(d);
            SURFACE *s = get_surface(c, x->t);
            position foot;
            if (s == nullptr) {
                x->fits = 0;
                return 0;
            }
            s->equation().point_perp(x->p, foot);
            if (!((foot - x->p).len() < resabs)) {
                x->fits = 0;
                return 0;
            }
            EDGE *e = c->edge();
            int on_curve = 0;
            for (int i = 0, n = e ? n_curves(e) : 0; i < n && !on_curve; ++i) {
                curve const &cu = get_curve(e, i);
                on_curve = !is_null_ref(cu) && near_curve(cu, x->p);
            }
            if (!on_curve)
                x->fits = 0;
            return on_curve;
        },
        &data);
    return data.fits;
}

int ATTRIB_LOP_VERTEX::no_of_edges() {
    if (n_edges_ < 0) {
        VERTEX *v = vertex();
        int const n = v ? number_of_edges_on_vertex(v) : 0;
        backed_up_set(this, n_edges_, n);
    }
    return n_edges_;
}

void ATTRIB_LOP_VERTEX::cleanup() {
    cleanup(lop_csi_);
    cleanup(all_lop_csi_);
    lop_csi_ = all_lop_csi_ = nullptr;
}

void ATTRIB_LOP_VERTEX::cleanup(lop_cu_sf_int *chain) { delete_chain(chain); }

void ATTRIB_LOP_VERTEX::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    ATTRIB_LOP_VERTEX *o = static_cast<ATTRIB_LOP_VERTEX *>(other);
    roll_geometry_use(type, apoint_, other, o ? o->apoint_ : nullptr);
}

void ATTRIB_LOP_VERTEX::lose() {
    backup();
    if (apoint_)
        apoint_->remove();
    apoint_ = nullptr;
    ATTRIB_SYS::lose();
}

ATTRIB_LOP_VERTEX *ATTRIB_LOP_VERTEX::copy() const {
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
    return nullptr;
}

bool ATTRIB_LOP_VERTEX::operator==(ATTRIB_LOP_VERTEX const &other) const {
    return identity(0) == other.identity(0);
}

// ---- the scans

int do_lop_csi(COEDGE *coedge, void *scan, surface const &sf) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    EDGE *e = coedge->edge();
    ATTRIB_LOP_EDGE *a = e ? find_lop_attrib(e) : nullptr;
    int const n = e ? n_curves(e) : 0;
    if (a != nullptr && n == 0) {
        lop_error(LOP_TWK_NO_EDGE, 0);
        return 0;
    }
    lop_chain_owner chain;
    for (int i = 0; i < n; ++i) {
        curve const &c = get_curve(e, i);
        if (is_null_ref(c))
            continue;
        lop_cu_sf_int *found = nullptr;
        if (c.type() == 3) {
            double const t = natural_range(c).start_pt();
            position const p = c.eval_position(t);
            position foot;
            sf.point_perp(p, foot);
            if ((foot - p).len() < resabs)
                found = point_element(c, sf, p, t, s->bx);
        } else {
            found = lop_cu_sf_intersect(c, sf, s->bx);
        }
        chain.head = chain_or(chain.release(), found);
    }
    take_edge_chain(*s, chain.release(), s->attrib->lop_csi_, s->attrib->all_lop_csi_);
    return 1;
}

int lateral_intersect(COEDGE *coedge, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    ATTRIB_LOP_VERTEX *a = s->attrib;
    ++a->n_edges_;
    if (!lop_lateral_edge(coedge, a->tweak_face_))
        return 1;
    ++s->lateral_count;
    if (a->tool_surface_ == nullptr)
        return 1;
    return do_lop_csi(coedge, scan, a->tool_surface_->equation());
}

int non_lat_tang_intersect(COEDGE *coedge, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    if (lop_lateral_edge(coedge, s->attrib->tweak_face()) || !coedge->edge())
        return 1;
    if (!lop_tangent_convexity(lop_calc_convexity(coedge->edge(), resnor)))
        return 1;
    surface const &sf = new_surface(s->tweak, coedge->next() ? coedge->next()->partner() : nullptr);
    return is_null_ref(sf) ? 1 : do_lop_csi(coedge, scan, sf);
}

int prop_intersect(COEDGE *coedge, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    if (!prop_edge(coedge))
        return 1;
    surface const &sf = new_surface(s->tweak, coedge->next() ? coedge->next()->partner() : nullptr);
    return is_null_ref(sf) ? 1 : do_lop_csi(coedge, scan, sf);
}

int curves_cci(COEDGE *coedge, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    ++s->attrib->n_edges_;
    COEDGE *x = last_cross(s->attrib->vertex());
    if (x == nullptr || coedge == x || parallel_ends(coedge, x))
        return 1;
    return do_lop_cci(x->edge(), coedge->edge(), scan);
}

int curves_cci_no_cross(COEDGE *coedge, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    ++s->attrib->n_edges_;
    VERTEX *v = s->attrib->vertex();
    COEDGE *x = last_cross(v);
    COEDGE *y = last_at(v, [](COEDGE *c) {
        COEDGE *p = c->partner();
        return !cross_edge(c) && !(c->next() && cross_edge(c->next())) &&
               !(p && p->previous() && cross_edge(p->previous()));
    });
    if (y == nullptr || coedge == x || coedge == y || (x && parallel_ends(coedge, x)))
        return 1;
    return do_lop_cci(y->edge(), coedge->edge(), scan);
}

int all_curves_cci(COEDGE *coedge, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    COEDGE *z = arriving(s->attrib->vertex());
    if (z == nullptr || coedge == z || parallel_ends(coedge, z))
        return 1;
    return do_lop_cci(z->edge(), coedge->edge(), scan);
}

int curves_pp(COEDGE *coedge, void *attrib) {
    ATTRIB_LOP_VERTEX *a = static_cast<ATTRIB_LOP_VERTEX *>(attrib);
    EDGE *e = coedge->edge();
    position const &at = point_of(a->vertex());
    for (int i = 0, n = e ? n_curves(e) : 0; i < n; ++i) {
        curve const &c = get_curve(e, i);
        if (is_null_ref(c))
            continue;
        position foot;
        parameter t;
        c.point_perp(at, foot, NULL_REF, t);
        lop_cu_sf_int *p = point_element(c, NULL_REF, foot, t, box(foot));
        a->all_lop_csi_ = chain_or(std::exchange(a->all_lop_csi_, nullptr), p);
    }
    return 1;
}

int do_lop_cci(EDGE *e1, EDGE *e2, void *scan) {
    lop_vert_scan *s = static_cast<lop_vert_scan *>(scan);
    lop_chain_owner pair;
    for (int i = 0, n1 = e1 ? n_curves(e1) : 0; i < n1; ++i) {
        curve const &c1 = get_curve(e1, i);
        if (is_null_ref(c1))
            continue;
        for (int j = 0, n2 = e2 ? n_curves(e2) : 0; j < n2; ++j) {
            curve const &c2 = get_curve(e2, j);
            if (is_null_ref(c2))
                continue;
            struct cci_owner {
                curve_curve_int *list;
                ~cci_owner() { zk_delete_cci(list); }
            } crossings{int_cur_cur(c1, c2, s->bx, 0.0)};
            for (curve_curve_int *k = crossings.list; k; k = k->next) {
                if (k->low_rel != cur_cur_normal || k->high_rel != cur_cur_normal)
                    continue;
                lop_cu_sf_int *p = point_element(c1, NULL_REF, k->point, k->param1, s->bx);
                pair.head = chain_or(pair.release(), p);
            }
        }
    }
    take_edge_chain(*s, pair.release(), s->attrib->lop_csi_, s->attrib->all_lop_csi_);
    return 1;
}

// ---- queries on vertices

ATTRIB_LOP_VERTEX *find_lop_attrib(VERTEX *v) {
    return static_cast<ATTRIB_LOP_VERTEX *>(find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_LOP_VERTEX_TYPE));
}

int n_points(VERTEX *v) {
    ATTRIB_LOP_VERTEX *a = find_lop_attrib(v);
    return a && !a->fixed() ? a->no_of_geom_points() : 1;
}

position get_point(VERTEX *v, int i) {
    ATTRIB_LOP_VERTEX *a = find_lop_attrib(v);
    if (a && !a->fixed())
        return a->geom_point(i);
    return point_of(v);
}

// ---- the transient frame

void ATTRIB_LOP_VERTEX::save_common(ENTITY_LIST &list) const {
    write_id_level("lop_vert_att", ATTRIB_LOP_VERTEX_LEVEL);
    ATTRIB_SYS::save_common(list);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_VERTEX::restore_common() {
    ATTRIB_SYS::restore_common();
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_VERTEX::fix_common(ENTITY **array) { ATTRIB_SYS::fix_common(array); }

void ATTRIB_LOP_VERTEX::copy_common(ENTITY_LIST &list, ATTRIB_LOP_VERTEX const *from) {
    ATTRIB_SYS::copy_common(list, from);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_VERTEX::copy_scan(ENTITY_LIST &list) const { ATTRIB_SYS::copy_scan(list); }

void ATTRIB_LOP_VERTEX::debug_ent(FILE *fp) const { ATTRIB_SYS::debug_ent(fp); }
