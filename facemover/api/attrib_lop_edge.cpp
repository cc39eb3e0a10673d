#include "facemover/api/attrib_lop_edge.h"

#include <memory>
#include <vector>

#include "facemover/api/attrib_lop_edge_cvty.h"
#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_error.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/roll_geometry_use.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/degenerate_curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

ENTITY_DEF(ATTRIB_LOP_EDGE, ATTRIB_SYS, "lop_edge_att")

namespace {

// A curve without natural bounds is cut to the part inside the box.
void limit_to_box(curve &c, box const &b) {
    interval const r = c.param_range();
    if (r.unbounded() || r.empty())
        c.limit(c.param_range(b));
}

}  // namespace

ATTRIB_LOP_EDGE::ATTRIB_LOP_EDGE(ENTITY *owner) : ATTRIB_SYS(owner) {
    if (owner == nullptr || !is_EDGE(owner))
        return;
    EDGE *e = static_cast<EDGE *>(owner);
    coed_[0] = e->coedge();
    coed_[1] = coed_[0] ? coed_[0]->partner() : nullptr;
    fixed_ = 1;
    resolved_ = 1;
    cu_ = e->geometry();
    for (int i = 0; i < 2; ++i)
        pcu_[i] = coed_[i] ? coed_[i]->geometry() : nullptr;
    set_convexity();
    if (cu_)
        cu_->add();
    for (PCURVE *p : pcu_)
        if (p)
            p->add();
}

ATTRIB_LOP_EDGE::ATTRIB_LOP_EDGE(ENTITY *owner, CURVE *cu, ATTRIB_LOP_EDGE_dir dir, box const &b)
    : ATTRIB_SYS(owner) {
    prespecified_ = 1;
    resolved_ = 1;
    bx_ = b;
    cu_ = cu;
    dir_ = dir;
    set_convexity();
    if (cu_ != nullptr) {
        if (!is_null_ref(cu_->equation()))
            limit_to_box(cu_->equation_for_update(), bx_);
        cu_->add();
    }
}

ATTRIB_LOP_EDGE::ATTRIB_LOP_EDGE(ENTITY *owner, COEDGE *c0, SURFACE *s0, COEDGE *c1, SURFACE *s1, box const &b,
                                 int &ok)
    : ATTRIB_SYS(owner) {
    coed_[0] = c0;
    coed_[1] = c1;
    sf_[0] = s0;
    sf_[1] = s1;
    bx_ = b;
    dir_ = lop_edge_dir_unknown;
    ok = 1;
    // An error must not leave an entity constructor: the attribute is already on its owner and
    // in the board. It becomes the pending error of the operation instead, with ok cleared.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        set_convexity();
        make_candidates();
    EXCEPTION_CATCH(false)
        cleanup();
        ok = 0;
    EXCEPTION_END_NO_RESIGNAL
        if (error_no != 0)
            lop_error(error_no, 0);
    }
}

ATTRIB_LOP_EDGE::ATTRIB_LOP_EDGE(ENTITY *owner, ATTRIB_LOP_EDGE const &from, int &ok) : ATTRIB_SYS(owner) {
    ok = 1;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        copy_from(from);
    EXCEPTION_CATCH(false)
        cleanup();
        ok = 0;
    EXCEPTION_END_NO_RESIGNAL
        if (error_no != 0)
            lop_error(error_no, 0);
    }
}

void ATTRIB_LOP_EDGE::copy_from(ATTRIB_LOP_EDGE const &from) {
    convexity_ = from.convexity_;
    fixed_ = from.fixed_;
    prespecified_ = from.prespecified_;
    resolved_ = from.resolved_;
    dir_ = from.dir_;
    for (int i = 0; i < 2; ++i) {
        sf_[i] = from.sf_[i];
        if (sf_[i])
            sf_[i]->add();
    }
    if (from.coed_[0])
        coed_[0] = from.coed_[0]->next();
    if (from.coed_[1])
        coed_[1] = from.coed_[1]->previous();
    if (from.cu_ && !is_null_ref(from.cu_->equation())) {
        cu_ = make_curve(from.cu_->equation());
        cu_->add();
    }
    for (int i = 0; i < 2; ++i)
        if (from.pcu_[i]) {
            pcu_[i] = new PCURVE(from.pcu_[i]->equation());
            pcu_[i]->add();
        }
    surf_surf_int *tail = nullptr;
    for (surf_surf_int *r = from.sf_sf_int_; r; r = r->next) {
        std::unique_ptr<curve> c(r->int_curve ? r->int_curve->make_copy() : nullptr);
        surf_surf_int *copy = new surf_surf_int(c.get(), nullptr, nullptr, nullptr);
        c.release();
        if (tail)
            tail->next = copy;
        else
            sf_sf_int_ = copy;
        tail = copy;
    }
}

ATTRIB_LOP_EDGE::ATTRIB_LOP_EDGE(ATTRIB_LOP_EDGE const *) : ATTRIB_SYS(nullptr) {
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

ATTRIB_LOP_EDGE::ATTRIB_LOP_EDGE(ATTRIB_LOP_EDGE const &other) : ATTRIB_SYS(other) { *this = other; }

namespace {

// A record of its own for a copy: each record is deleted by the one attribute that holds it.
surf_surf_int *copy_record(surf_surf_int const *r) {
    std::unique_ptr<curve> c(r->int_curve ? r->int_curve->make_copy() : nullptr);
    surf_surf_int *n = new surf_surf_int(c.get(), nullptr, nullptr, nullptr);
    c.release();
    std::unique_ptr<surf_surf_int> own(n);
    n->int_kind = r->int_kind;
    for (int k = 0; k < 2; ++k) {
        n->left_containment[k] = r->left_containment[k];
        n->right_containment[k] = r->right_containment[k];
        n->aux_left_sides[k] = r->aux_left_sides[k];
        n->left_contact[k] = r->left_contact[k];
        n->right_contact[k] = r->right_contact[k];
    }
    n->start_param = r->start_param;
    n->end_param = r->end_param;
    if (r->pcurve1)
        n->pcurve1 = new pcurve(*r->pcurve1);
    if (r->pcurve2)
        n->pcurve2 = new pcurve(*r->pcurve2);
    if (r->aux_surface)
        n->aux_surface = r->aux_surface->make_copy();
    if (r->split_params && r->split_count > 0) {
        n->split_params = new double[r->split_count];
        for (int k = 0; k < r->split_count; ++k)
            n->split_params[k] = r->split_params[k];
        n->split_count = r->split_count;
    }
    if (r->start_term) {
        r->start_term->add();
        n->start_term = r->start_term;
    }
    if (r->end_term) {
        r->end_term->add();
        n->end_term = r->end_term;
    }
    return own.release();
}

}  // namespace

// The candidate list is copied record by record: history swaps a copy with the live attribute
// byte for byte, and each of the two deletes the list it holds.
ATTRIB_LOP_EDGE &ATTRIB_LOP_EDGE::operator=(ATTRIB_LOP_EDGE const &other) {
    if (this == &other)
        return *this;
    ATTRIB_SYS::operator=(other);
    surf_surf_list_owner list{nullptr};
    surf_surf_int *tail = nullptr;
    for (surf_surf_int const *r = other.sf_sf_int_; r; r = r->next) {
        surf_surf_int *n = copy_record(r);
        if (tail)
            tail->next = n;
        else
            list.list = n;
        tail = n;
    }
    cleanup();
    sf_sf_int_ = list.release();
    for (int i = 0; i < 2; ++i) {
        coed_[i] = other.coed_[i];
        sf_[i] = other.sf_[i];
        pcu_[i] = other.pcu_[i];
    }
    convexity_ = other.convexity_;
    fixed_ = other.fixed_;
    prespecified_ = other.prespecified_;
    kill_me_ = other.kill_me_;
    resolved_ = other.resolved_;
    bx_ = other.bx_;
    cu_ = other.cu_;
    dir_ = other.dir_;
    return *this;
}

ATTRIB_LOP_EDGE::~ATTRIB_LOP_EDGE() { cleanup(); }

void ATTRIB_LOP_EDGE::make_candidates() {
    for (SURFACE *s : sf_)
        if (s)
            s->add();
    if (sf_[0] == nullptr || sf_[1] == nullptr)
        return;
    surface const &e0 = sf_[0]->equation();
    surface const &e1 = sf_[1]->equation();
    surf_surf_list_owner found{nullptr};
    if (sf_[0] == sf_[1] || e0 == e1) {
        // One surface on both sides: only a seam gets a curve, its parameter line.
        COEDGE *c = coed_[0];
        if (c == nullptr || c->partner() == nullptr || c->loop() != c->partner()->loop())
            return;
        COEDGE *side = c->geometry() ? c : coed_[1];
        if ((side == nullptr || side->geometry() == nullptr) && c->edge() && c->edge()->geometry() == nullptr) {
            double const va = e0.param_range_v().start_pt();
            curve *line = e0.u_param_line(va);
            if (line)
                found.list = new surf_surf_int(line, nullptr, nullptr, nullptr);
        }
    } else {
        found.list = int_surf_surf(e0, nullptr, NULL_REF, e1, nullptr, NULL_REF, bx_);
    }
    for (surf_surf_int *r = found.list; r; r = r->next)
        if (r->int_curve == nullptr && r->start_term != nullptr)
            r->int_curve = new degenerate_curve(r->start_term->point);
    // Rebuilt from the last record back, without repeats either way round.
    std::vector<surf_surf_int *> records;
    for (surf_surf_int *r = found.release(); r; r = r->next)
        records.push_back(r);
    for (surf_surf_int *r : records)
        r->next = nullptr;
    surf_surf_list_owner kept{nullptr};
    surf_surf_int *tail = nullptr;
    size_t left = records.size();
    struct rest_owner {
        std::vector<surf_surf_int *> &v;
        size_t &n;
        ~rest_owner() {
            for (size_t i = 0; i < n; ++i)
                delete v[i];
        }
    } rest{records, left};
    while (left > 0) {
        surf_surf_int *r = records[left - 1];
        bool repeat = false;
        if (r->int_curve != nullptr) {
            for (surf_surf_int *k = kept.list; k && !repeat; k = k->next) {
                if (k->int_curve == nullptr)
                    continue;
                if (*k->int_curve == *r->int_curve) {
                    repeat = true;
                } else {
                    r->int_curve->negate();
                    repeat = *k->int_curve == *r->int_curve;
                    r->int_curve->negate();
                }
            }
        }
        --left;
        if (repeat) {
            delete r;
            continue;
        }
        if (tail)
            tail->next = r;
        else
            kept.list = r;
        tail = r;
    }
    for (surf_surf_int *r = kept.list; r; r = r->next)
        if (r->int_curve)
            limit_to_box(*r->int_curve, bx_);
    sf_sf_int_ = kept.release();
    if (sf_sf_int_ != nullptr && sf_sf_int_->next == nullptr)
        save_cu(0);
}

EDGE *ATTRIB_LOP_EDGE::edge() const { return is_EDGE(owner()) ? static_cast<EDGE *>(owner()) : nullptr; }

int ATTRIB_LOP_EDGE::no_of_geom_curves() const {
    if (resolved_)
        return 1;
    int n = 0;
    for (surf_surf_int *r = sf_sf_int_; r && r->int_curve; r = r->next)
        ++n;
    return n;
}

curve const *ATTRIB_LOP_EDGE::geom_curve(int i) const {
    if (resolved_) {
        if (i != 0 || cu_ == nullptr || is_null_ref(cu_->equation()))
            return nullptr;
        return &cu_->equation();
    }
    surf_surf_int *r = sf_sf_int_;
    for (int k = 0; r && k < i; ++k)
        r = r->next;
    return r && i >= 0 ? r->int_curve : nullptr;
}

int ATTRIB_LOP_EDGE::set_pcurve(COEDGE *c, PCURVE *p) {
    EDGE *e = edge();
    if (e == nullptr || c == nullptr || e->coedge() == nullptr)
        return 0;
    int side;
    if (c == e->coedge())
        side = 0;
    else if (c == e->coedge()->partner())
        side = 1;
    else
        return 0;
    backup();
    coed_[side] = c;
    pcu_[side] = p;
    if (p)
        p->add();
    return 1;
}

void ATTRIB_LOP_EDGE::save_cu(int i) {
    surf_surf_int *r = sf_sf_int_;
    for (int k = 0; r && k < i; ++k)
        r = r->next;
    backup();
    if (r && r->int_curve) {
        cu_ = make_curve(*r->int_curve);
        cu_->add();
        delete r->int_curve;
        r->int_curve = nullptr;
    }
    save_pcu(i, 0);
    save_pcu(i, 1);
    cleanup();
    resolved_ = 1;
}

void ATTRIB_LOP_EDGE::save_pcu(int i, int side) {
    if (side != 0 && side != 1)
        return;
    backup();
    if (prespecified_ && cu_ && !is_null_ref(cu_->equation())) {
        curve const &c = cu_->equation();
        int const which = side + 1;
        if (c.pcur_present(which)) {
            std::unique_ptr<pcurve> q(c.pcur(which));
            if (q) {
                pcu_[side] = new PCURVE(*q);
                pcu_[side]->add();
            }
        }
        return;
    }
    surf_surf_int *r = sf_sf_int_;
    for (int k = 0; r && k < i; ++k)
        r = r->next;
    if (r == nullptr)
        return;
    pcurve *&p = side == 0 ? r->pcurve1 : r->pcurve2;
    if (p == nullptr)
        return;
    pcu_[side] = new PCURVE(*p);
    pcu_[side]->add();
    delete p;
    p = nullptr;
}

int ATTRIB_LOP_EDGE::resolve(CURVE *chosen, int reverse) {
    if (fixed_)
        return 1;
    backup();
    if (!resolved_) {
        int i = 0;
        surf_surf_int *r = sf_sf_int_;
        for (; r; r = r->next, ++i)
            if (chosen && r->int_curve && !is_null_ref(chosen->equation()) && *r->int_curve == chosen->equation())
                break;
        if (r)
            save_cu(i);
        resolved_ = 1;
        cleanup();
    }
    if (reverse == 1) {
        if (cu_ && !is_null_ref(cu_->equation()))
            cu_->equation_for_update().negate();
        for (PCURVE *p : pcu_)
            if (p) {
                pcurve q = p->equation();
                q.negate();
                p->set_def(q);
            }
    }
    return 1;
}

void ATTRIB_LOP_EDGE::set_kill_me() { backed_up_set(this, kill_me_, 1); }

void ATTRIB_LOP_EDGE::cleanup() {
    delete_surf_surf_list(sf_sf_int_);
    sf_sf_int_ = nullptr;
}

void ATTRIB_LOP_EDGE::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    ATTRIB_LOP_EDGE *o = static_cast<ATTRIB_LOP_EDGE *>(other);
    for (int i = 0; i < 2; ++i) {
        roll_geometry_use(type, sf_[i], other, o ? o->sf_[i] : nullptr);
        roll_geometry_use(type, pcu_[i], other, o ? o->pcu_[i] : nullptr);
    }
    roll_geometry_use(type, cu_, other, o ? o->cu_ : nullptr);
}

void ATTRIB_LOP_EDGE::lose() {
    backup();
    for (SURFACE *&s : sf_) {
        if (s)
            s->remove(1);
        s = nullptr;
    }
    if (cu_)
        cu_->remove(1);
    cu_ = nullptr;
    for (PCURVE *&p : pcu_) {
        if (p)
            p->remove(1);
        p = nullptr;
    }
    ATTRIB_SYS::lose();
}

void ATTRIB_LOP_EDGE::set_convexity() {
    EDGE *e = edge();
    if (e == nullptr)
        return;
    ATTRIB_LOP_EDGE_CVTY *held = find_lop_cvty_attrib(e);
    if (held != nullptr) {
        convexity_ = held->convexity();
        held->lose();
    } else {
        convexity_ = lop_calc_convexity(e, resnor);
    }
}

ATTRIB_LOP_EDGE *ATTRIB_LOP_EDGE::copy() const {
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
    return nullptr;
}

bool ATTRIB_LOP_EDGE::operator==(ATTRIB_LOP_EDGE const &other) const { return identity(0) == other.identity(0); }

ATTRIB_LOP_EDGE *find_lop_attrib(EDGE *edge) {
    return static_cast<ATTRIB_LOP_EDGE *>(find_attrib(edge, ATTRIB_SYS_TYPE, ATTRIB_LOP_EDGE_TYPE));
}

int n_curves(EDGE *e) {
    ATTRIB_LOP_EDGE *a = find_lop_attrib(e);
    return a && !a->fixed() ? a->no_of_geom_curves() : 1;
}

curve const &get_curve(EDGE *e, int i) {
    ATTRIB_LOP_EDGE *a = find_lop_attrib(e);
    if (a && !a->fixed()) {
        curve const *c = a->geom_curve(i);
        return c ? *c : NULL_REF;
    }
    return e && e->geometry() ? e->geometry()->equation() : NULL_REF;
}

LOP_EDGE_cvty get_convexity(EDGE *e) {
    ATTRIB_LOP_EDGE *a = find_lop_attrib(e);
    return a ? a->convexity() : lop_calc_convexity(e, resnor);
}

void ATTRIB_LOP_EDGE::save_common(ENTITY_LIST &list) const {
    write_id_level("lop_edge_att", ATTRIB_LOP_EDGE_LEVEL);
    ATTRIB_SYS::save_common(list);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_EDGE::restore_common() {
    ATTRIB_SYS::restore_common();
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_EDGE::fix_common(ENTITY **array) { ATTRIB_SYS::fix_common(array); }

void ATTRIB_LOP_EDGE::copy_common(ENTITY_LIST &list, ATTRIB_LOP_EDGE const *from) {
    ATTRIB_SYS::copy_common(list, from);
    lop_error(LOP_TWK_BAD_OP_ON_ATT, 1);
}

void ATTRIB_LOP_EDGE::copy_scan(ENTITY_LIST &list) const { ATTRIB_SYS::copy_scan(list); }

void ATTRIB_LOP_EDGE::debug_ent(FILE *fp) const { ATTRIB_SYS::debug_ent(fp); }
