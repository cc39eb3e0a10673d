#include "kernel/meshhusk/surface/msh_sur.h"

#include <vector>
#include <math.h>
#include <string.h>

#include <memory>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/restored_structure.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/kernutil/vector/vector.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/surface/msh_sur_errmod.h"

option_header backup_boxes_option("backup_boxes", 1);
option_header brief_mesh_debug_option("brief_m#esh_debug", 1);

ELEM2D *pending_eval_element = nullptr;

template <>
ELEM2D *&null_ref_object<ELEM2D *>() {
    static ELEM2D *sentinel = nullptr;
    return sentinel;
}
template <>
large_ptr_array **&null_ref_object<large_ptr_array **>() {
    static large_ptr_array **sentinel = nullptr;
    return sentinel;
}
template <>
int *&null_ref_object<int *>() {
    static int *sentinel = nullptr;
    return sentinel;
}

namespace {

// The links of the last bare copy, moved onto the new entities by its fix_pointers.
ENTITY_LIST *link_list = nullptr;

msh_sur_restore_def *msh_sur_restore_list = nullptr;
int msh_sur_restore_count = 0;

bool tracing(unsigned level) { return surface_module_header.level >= level && debug_file_ptr != nullptr; }

// Takes and clears the process-wide pending element.
ELEM2D *take_pending() {
    ELEM2D *e = pending_eval_element;
    pending_eval_element = nullptr;
    return e;
}

// Clears the pending element whichever way point_perp ends.
struct pending_clear {
    ~pending_clear() { pending_eval_element = nullptr; }
};

// A node's elements in the order NODE::adjacent_elements gives them, gathered into a small
// fixed buffer: a list per step made the walk between elements slow. A fan too big for the
// buffer is gathered into a list as before.
class node_fan {
public:
    void gather(NODE const *nd) {
        clear();
        if (ELEM *first = nd->element())
            push(first);
        for (int i = 0; i < count_ && !big_; ++i) {
            ENTITY *e = fixed_[i];
            if (is_ELEM1D(e)) {
                ELEM *el = static_cast<ELEM *>(e);
                if (el->next())
                    push(el->next());
                if (el->previous())
                    push(el->previous());
            } else if (is_ELEM2D(e)) {
                ELEM2D *el = static_cast<ELEM2D *>(e);
                if (ELEM2D *n = el->next_element(nd))
                    push(n);
                if (ELEM2D *p = el->previous_element(nd))
                    push(p);
            }
        }
        if (big_) {
            big_->clear();
            nd->adjacent_elements(*big_);
        }
    }
    int count() const { return big_ ? big_->count() : count_; }
    ENTITY *operator[](int i) const { return big_ ? (*big_)[i] : fixed_[i]; }
    void clear() {
        count_ = 0;
        big_.reset();
    }

private:
    static constexpr int room = 32;
    ENTITY *fixed_[room];
    int count_ = 0;
    std::unique_ptr<ENTITY_LIST> big_;

    void push(ENTITY *e) {
        for (int i = 0; i < count_; ++i)
            if (fixed_[i] == e)
                return;
        if (count_ == room) {
            big_ = std::make_unique<ENTITY_LIST>();
            return;
        }
        fixed_[count_++] = e;
    }
};

// The elements that meet at the point of e: one (inside, or on a free side), the pair across
// a shared side, or the fan of a node.
struct combination {
    node_fan fan;  // a node's elements
    ELEM2D *pair[2] = {nullptr, nullptr};
    int pair_count = 0;
    ELEM2D *single = nullptr;

    combination(ELEM2D *e, par_pos const &uv) {
        par_pos const ep = e->element_parameters(uv);
        if (NODE *n = e->eval_node(ep)) {
            fan.gather(n);
            // A node whose fan is not made of surface elements answers from e alone.
            for (int i = 0; i < fan.count(); ++i)
                if (!is_ELEM2D(fan[i])) {
                    fan.clear();
                    break;
                }
            if (fan.count() == 0)
                single = e;
        } else if (ELEM2D *nb = e->side_neighbor(ep)) {
            pair[0] = e;
            pair[1] = nb;
            pair_count = 2;
        } else {
            single = e;
        }
    }
    int count() const { return pair_count ? pair_count : fan.count(); }
    ELEM2D *operator[](int i) const { return pair_count ? pair[i] : static_cast<ELEM2D *>(fan[i]); }
};

void raise_not_in_mesh() { sys_error(POINT_IN_MESH_ERROR); }

}  // namespace

// ---- life

msh_sur::msh_sur()
    : use_count_(0), no_neighborhood_(1), lost_(0), shallow_(0), unfixed_(0), attrib_slots_(0), numbering_(this, nullptr), boxes_(nullptr),
      node_(nullptr), element_(nullptr) {}

msh_sur::~msh_sur() {
    if (tracing(DEBUG_DETAILS))
        obri_fprintf(debug_file_ptr, "Deleting msh cur\n");
    delete boxes_;
    boxes_ = nullptr;
    if (!lost_ && !shallow_) {
        // A destructor never raises: without a board the entities go at once, and an error
        // of a damaged mesh stops the losing here.
        std::unique_ptr<logging_off_scope> quiet;
        if (current_bb() == nullptr)
            quiet.reset(new logging_off_scope);
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            lose();
        EXCEPTION_CATCH(false)
        EXCEPTION_END_NO_RESIGNAL
        }
    }
}

void add_use(msh_sur *s) {
    if (s != nullptr)
        s->add_use();
}

void release_use(msh_sur *s) {
    if (s != nullptr)
        s->remove_use();
}

void msh_sur::remove_use() {
    if (--use_count_ < 1)
        delete this;
}

void msh_sur::lose_as_restored() {
    if (lost_)
        return;
    lost_ = 1;
    std::vector<ENTITY *> records;
    for (P2NODE *n = node_; n != nullptr; n = n->next())
        records.push_back(n);
    for (ELEM *e = element_; e != nullptr; e = e->next())
        records.push_back(e);
    std::vector<ENTITY *> attribs;
    for (ENTITY *r : records)
        for (ATTRIB *a = r->attrib(); a != nullptr; a = a->next())
            attribs.push_back(a);
    for (ENTITY *a : attribs)
        a->lose_restored();
    for (ENTITY *r : records)
        r->lose_restored();
    node_ = nullptr;
    element_ = nullptr;
}

void msh_sur::lose() {
    if (lost_)
        return;
    lost_ = 1;
    if (tracing(DEBUG_DETAILS))
        obri_fprintf(debug_file_ptr, "Losing msh sur entities\n");
    if (unfixed_) {
        // A restore that did not finish: the records still hold numbers.
        for (P2NODE *n = node_; n != nullptr;) {
            P2NODE *next = n->next();
            n->lose_restored();
            n = next;
        }
        for (ELEM *e = element_; e != nullptr;) {
            ELEM *next = e->next();
            e->lose_restored();
            e = next;
        }
        for (int i = 0; i < restored_attribs_.count(); ++i)
            restored_attribs_[i]->lose_restored();
        for (int i = 0; i < strays_.count(); ++i)
            strays_[i]->lose_restored();
        restored_attribs_.clear();
        strays_.clear();
        node_ = nullptr;
        element_ = nullptr;
        return;
    }
    for (P2NODE *n = node_; n != nullptr;) {
        P2NODE *next = n->next();
        n->lose();
        n = next;
    }
    for (ELEM *e = element_; e != nullptr;) {
        ELEM *next = e->next();
        e->lose();
        e = next;
    }
    node_ = nullptr;
    element_ = nullptr;
}

// ---- the box tree

par2_tree *msh_sur::boxes() {
    build_boxes();
    return boxes_;
}

void msh_sur::remove_boxes() {
    delete boxes_;
    boxes_ = nullptr;
}

void msh_sur::set_boxes(par2_tree *tree) {
    if (tree != boxes_)
        delete boxes_;
    boxes_ = tree;
}

void msh_sur::build_boxes() {
    if (boxes_ != nullptr)
        return;
    if (tracing(DEBUG_DETAILS))
        obri_fprintf(debug_file_ptr, "Starting to build R2 tree...\n");
    std::unique_ptr<par2_tree> tree(new par2_tree(param_range()));
    for (ELEM *e = element_; e != nullptr; e = e->next())
        if (is_ELEM2D(e))
            tree->add(static_cast<ELEM2D *>(e));
    tree->mark_boundaries();
    boxes_ = tree.release();
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "R2 tree complete.\n");
        boxes_->debug(debug_file_ptr);
    }
}

void msh_sur::set_neighborhood(neighborhood const &nb) {
    neighborhood_ = nb;
    no_neighborhood_ = nb.surface_element == nullptr;
}

// ---- ranges and bounds

par_box msh_sur::param_range(box const &) const {
    if (boxes_ != nullptr)
        return boxes_->domain();
    par_box range;
    bool first = true;
    for (P2NODE *n = node_; n != nullptr; n = n->next()) {
        if (first)
            range = par_box(n->uv());
        else
            range |= par_box(n->uv());
        first = false;
    }
    return range;
}

interval msh_sur::param_range_u(box const &b) const { return param_range(b).u_range(); }
interval msh_sur::param_range_v(box const &b) const { return param_range(b).v_range(); }

box msh_sur::bound(par_box const &region) {
    if (boxes_ != nullptr)
        return boxes_->bound(region);
    box b;
    bool first = true;
    for (ELEM *e = element_; e != nullptr; e = e->next()) {
        if (!is_ELEM2D(e))
            continue;
        ELEM2D *el = static_cast<ELEM2D *>(e);
        if (!is_null_ref(region) && !(region && el->param_range()))
            continue;
        if (first)
            b = el->bound();
        else
            b |= el->bound();
        first = false;
    }
    return b;
}

surf_normcone msh_sur::normal_cone(par_box const &region, int approx) {
    surf_normcone r(unit_vector(1, 0, 0), 0.0, surface_vardir_none, 1, 1);
    bool first = true;
    for (ELEM *el = element_; el != nullptr; el = el->next()) {
        if (!is_ELEM2D(el))
            continue;
        ELEM2D *e2 = static_cast<ELEM2D *>(el);
        if (!is_null_ref(region) && !(region && e2->param_range()))
            continue;
        surf_normcone const e = e2->normal_cone(approx);
        if (first) {
            r = e;
            first = false;
            continue;
        }
        if (fabs(r.angle - PI) < resnor)
            return r;
        double const theta = D3_acos(r.axis % e.axis);
        if (theta + e.angle <= r.angle) {
            if (e.approximate && !e.enclosing) {
                r.approximate = 1;
                r.enclosing = 0;
            }
        } else if (theta + r.angle <= e.angle) {
            surf_normcone n = e;
            if (r.approximate && !r.enclosing) {
                n.approximate = 1;
                n.enclosing = 0;
            }
            r = n;
        } else {
            r.approximate = r.approximate || e.approximate;
            r.enclosing = r.enclosing && e.enclosing;
            double const alpha = (theta + r.angle + e.angle) / 2;
            if (alpha > PI) {
                r.angle = PI;
            } else {
                double const delta = alpha - e.angle;
                vector const c = e.axis * r.axis;
                r.angle = alpha;
                if (c.len() < resnor && delta > PI / 2) {
                    vector w = r.axis * vector(1, 0, 0);
                    if (w.len() < resnor)
                        w = r.axis * vector(0, 1, 0);
                    r.axis = normalise(w);
                } else {
                    unit_vector const side = normalise(c * e.axis);
                    r.axis = normalise(cos(delta) * e.axis + sin(delta) * side);
                }
            }
        }
    }
    return r;
}

// ---- element search

namespace {

// A node's parameter box as plain bounds, each axis sorted as a box of two corners sorts it.
struct uv_bounds {
    double lo[2], hi[2];

    explicit uv_bounds(par_box const &b) {
        lo[0] = b.low().u;
        lo[1] = b.low().v;
        hi[0] = b.high().u;
        hi[1] = b.high().v;
    }
    // With the upper or lower end in direction d replaced by x, as tree_branches hands a
    // child its extent box.
    uv_bounds child(int d, bool upper, double x) const {
        uv_bounds c = *this;
        (upper ? c.hi : c.lo)[d == 0 ? 0 : 1] = x;
        for (int i = 0; i < 2; ++i)
            if (!(c.lo[i] < c.hi[i])) {
                double const t = c.lo[i];
                c.lo[i] = c.hi[i];
                c.hi[i] = t;
            }
        return c;
    }
    // Containment with resabs of slack, as par_box >> par_pos tests it.
    bool holds(par_pos const &uv) const {
        return !(lo[0] - resabs > uv.u) && uv.u <= hi[0] + resabs && !(lo[1] - resabs > uv.v) &&
               uv.v <= hi[1] + resabs;
    }
};

// The first element holding uv below node, in the order of the tree's candidate lists (left
// subtree first; a leaf's entries in the order they were added, the reverse of its list),
// without making the list.
ELEM2D *element_below(mesh_tree const *node, par_pos const &uv, uv_bounds const &node_box) {
    if (tree_list const *l = node->list()) {
        ELEM2D *found = nullptr;
        for (; l != nullptr; l = l->next) {
            if (!is_ELEM2D(l->element))
                continue;
            ELEM2D *e = static_cast<ELEM2D *>(l->element);
            if (e->inside(e->element_parameters(uv)))
                found = e;
        }
        return found;
    }
    mesh_tree const *left = node->left(), *right = node->right();
    if (left == nullptr && right == nullptr)
        return nullptr;  // an empty leaf, or branches without children
    tree_branches const *b = static_cast<tree_branches const *>(node);
    if (left != nullptr) {
        uv_bounds const lb = node_box.child(b->direction(), true, b->left_high());
        if (lb.holds(uv))
            if (ELEM2D *e = element_below(left, uv, lb))
                return e;
    }
    if (right != nullptr) {
        uv_bounds const rb = node_box.child(b->direction(), false, b->right_low());
        if (rb.holds(uv))
            return element_below(right, uv, rb);
    }
    return nullptr;
}

}  // namespace

ELEM2D *msh_sur::eval_element(par_pos const &uv) {
    par2_tree *tree = boxes();
    if (tree == nullptr || tree->branches() == nullptr)
        return nullptr;
    return element_below(tree->branches(), uv, uv_bounds(tree->domain()));
}

ELEM2D *msh_sur::chosen_element(par_pos const &uv) {
    if (ELEM2D *e = take_pending())
        return e;
    return eval_element(uv);
}

// ---- evaluation

unit_vector msh_sur::eval_normal(par_pos const &uv) {
    ELEM2D *e = chosen_element(uv);
    if (e == nullptr) {
        obri_printf("EVAL_NORMAL: (u,v) = (%g %g)\n", (double)uv.u, (double)uv.v);
        raise_not_in_mesh();
    }
    combination const c(e, uv);
    if (c.single != nullptr)
        return c.single->eval_normal(c.single->element_parameters(uv));
    if (!no_neighborhood_ && neighborhood_.surface_element != nullptr) {
        ELEM2D *ne = neighborhood_.surface_element;
        no_neighborhood_ = 1;
        neighborhood_.surface_element = nullptr;
        return ne->eval_normal(ne->element_parameters(uv));
    }
    vector sum(0, 0, 0);
    for (int i = 0; i < c.count(); ++i)
        sum += c[i]->eval_normal(c[i]->element_parameters(uv));
    return normalise(sum);
}

int msh_sur::evaluate(par_pos const &uv, position &pos, vector **derivs, int nd, evaluate_surface_quadrant) {
    ELEM2D *e = chosen_element(uv);
    if (e == nullptr)
        raise_not_in_mesh();
    if (!is_null_ref(pos))
        pos = e->eval_position(e->element_parameters(uv));
    combination const c(e, uv);
    // The array holds nd entries: nothing past them is read.
    vector *first = derivs && nd >= 1 ? derivs[0] : nullptr;
    vector *second = derivs && nd >= 2 ? derivs[1] : nullptr;
    if (c.single != nullptr) {
        position p;
        vector *d[2] = {first, second};
        c.single->evaluate(c.single->element_parameters(uv), p, d);
        return 1;
    }
    if (!no_neighborhood_ && neighborhood_.surface_element != nullptr) {
        ELEM2D *ne = neighborhood_.surface_element;
        no_neighborhood_ = 1;
        neighborhood_.surface_element = nullptr;
        position p;
        vector *d[2] = {first, second};
        ne->evaluate(ne->element_parameters(uv), p, d);
        return 2;
    }
    vector nsum(0, 0, 0);
    vector d1[2] = {vector(0, 0, 0), vector(0, 0, 0)};
    vector d2[3] = {vector(0, 0, 0), vector(0, 0, 0), vector(0, 0, 0)};
    for (int i = 0; i < c.count(); ++i) {
        ELEM2D *el = c[i];
        par_pos const ep = el->element_parameters(uv);
        nsum += el->eval_normal(ep);
        if (first != nullptr || second != nullptr) {
            vector f[2], s[3];
            vector *d[2] = {first ? f : nullptr, second ? s : nullptr};
            position p;
            el->evaluate(ep, p, d);
            if (first)
                for (int k = 0; k < 2; ++k)
                    d1[k] += f[k];
            if (second)
                for (int k = 0; k < 3; ++k)
                    d2[k] += s[k];
        }
    }
    unit_vector const n = normalise(nsum);
    if (first)
        for (int k = 0; k < 2; ++k)
            first[k] = normalise(d1[k] - (n % d1[k]) * n);
    if (second)
        for (int k = 0; k < 3; ++k)
            second[k] = d2[k];
    return 2;
}

void msh_sur::eval(par_pos const &uv, position &pos, vector *d1, vector *d2) {
    vector *d[2] = {d1, d2};
    evaluate(uv, pos, d, d2 ? 2 : d1 ? 1 : 0, evaluate_surface_unknown);
}

position msh_sur::eval_position(par_pos const &uv) {
    position p;
    eval(uv, p);
    return p;
}

void msh_sur::eval_prin_curv(par_pos const &uv, unit_vector &d1, double &k1, unit_vector &d2, double &k2) {
    vector first[2], second[3];
    position p;
    eval(uv, p, first, second);
    unit_vector a, b;
    double ka = 0, kb = 0;
    surf_deriv_to_curv(first, second, a, ka, b, kb);
    if (!is_null_ref(d1))
        d1 = a;
    if (!is_null_ref(k1))
        k1 = ka;
    if (!is_null_ref(d2))
        d2 = b;
    if (!is_null_ref(k2))
        k2 = kb;
}

double msh_sur::eval_cross(par_pos const &uv, unit_vector const &dir) {
    unit_vector d1, d2;
    double k1 = 0, k2 = 0;
    eval_prin_curv(uv, d1, k1, d2, k2);
    double const a = dir % d2, b = dir % d1;
    return k1 * a * a + k2 * b * b;
}

par_vec msh_sur::param_unitvec(unit_vector const &dir, par_pos const &uv) {
    if (!no_neighborhood_ && neighborhood_.surface_element != nullptr) {
        no_neighborhood_ = 1;
        ELEM2D *ne = neighborhood_.surface_element;
        par_pos const ep = ne->element_parameters(uv);
        return ne->mesh_direction(ne->param_unitvec(dir, ep), ep);
    }
    ELEM2D *e = chosen_element(uv);
    if (e == nullptr)
        raise_not_in_mesh();
    combination const c(e, uv);
    if (c.single != nullptr) {
        par_pos const ep = c.single->element_parameters(uv);
        return c.single->mesh_direction(c.single->param_unitvec(dir, ep), ep);
    }
    par_vec sum(0, 0);
    for (int i = 0; i < c.count(); ++i) {
        par_pos const ep = c[i]->element_parameters(uv);
        sum += c[i]->mesh_direction(c[i]->param_unitvec(dir, ep), ep);
    }
    sum /= (double)c.count();
    return sum;
}

// ---- inversion

void msh_sur::closest_point(mesh_tree *node, position const &p, double &dist, ELEM2D *&element, par_pos &e) {
    if (node == nullptr)
        return;
    if (tree_list *l = node->list()) {
        double best = dist * dist;
        bool taken = false;
        for (; l != nullptr; l = l->next) {
            if (!is_ELEM2D(l->element))
                continue;
            ELEM2D *el = static_cast<ELEM2D *>(l->element);
            par_pos ei;
            position const f = el->nearest_point(p, ei);
            double const d2 = (f - p).len_sq();
            if (d2 < best) {
                best = d2;
                element = el;
                e = ei;
                taken = true;
            }
        }
        if (taken)
            dist = sqrt(best);
        return;
    }
    for (mesh_tree *child : {node->left(), node->right()}) {
        if (child == nullptr)
            continue;
        box const b = child->bound();
        double const diag = (b.high() - b.low()).len();
        if ((p - b.mid()).len() - diag / 2 < dist)
            closest_point(child, p, dist, element, e);
    }
}

void msh_sur::point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                         par_pos const &guess, par_pos &uv_out, ELEM2D *&element_out) {
    pending_clear clear_pending;
    pending_eval_element = nullptr;
    if (tracing(DEBUG_CALLS)) {
        obri_fprintf(debug_file_ptr, "Calling msh_sur point_perp of ");
        p.debug(debug_file_ptr);
        if (surface_module_header.level >= DEBUG_FLOW) {
            if (is_null_ref(guess)) {
                obri_fprintf(debug_file_ptr, " with no uv guess.\n");
            } else {
                obri_fprintf(debug_file_ptr, " with uv guess ");
                guess.debug(debug_file_ptr);
                obri_fprintf(debug_file_ptr, "\n");
            }
        } else {
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    bool const want_normal = !is_null_ref(normal);
    ELEM2D *cur = nullptr;
    par_pos uv;
    position f;
    ELEM2D *start = is_null_ref(guess) ? nullptr : eval_element(guess);
    if (start == nullptr) {
        par2_tree *tree = boxes();
        if (tree == nullptr || tree->branches() == nullptr)
            raise_not_in_mesh();
        double dist = 1e37;
        par_pos e;
        double best = -1;
        if (tree_leaf const *leaf = tree->find_close_leaf(p)) {
            for (tree_list *l = leaf->list(); l != nullptr; l = l->next) {
                if (!is_ELEM2D(l->element))
                    continue;
                ELEM2D *el = static_cast<ELEM2D *>(l->element);
                par_pos ei;
                double const d2 = (el->nearest_point(p, ei) - p).len_sq();
                if (best < 0 || d2 < best) {
                    best = d2;
                    cur = el;
                    e = ei;
                }
            }
        }
        if (best >= 0)
            dist = sqrt(best);
        closest_point(tree->branches(), p, dist, cur, e);
        if (cur == nullptr)
            raise_not_in_mesh();
        uv = cur->mesh_parameters(e);
        f = cur->eval_position(e);
    } else {
        // Each element's foot is its nearest point in object space, so that every move of the
        // walk brings the foot nearer and it stops only where no element at the foot offers
        // a nearer point.
        cur = start;
        par_pos e1;
        f = cur->nearest_point(p, e1);
        uv = cur->mesh_parameters(e1);
        if (want_normal) {
            unit_vector n = cur->eval_normal(e1);
            node_fan fan;
            for (int moves = 0; moves < 101; ++moves) {
                bool const perpendicular = (n * normalise(p - f)).len() < resnor;
                par_pos const ec = cur->element_parameters(uv);
                ELEM2D *across = nullptr;
                fan.clear();
                // A perpendicular foot at a node or on a shared side still asks the elements
                // there: on a fold the plane's foot can lie on the side while the element
                // beyond comes nearer. Inside the element it is the foot.
                if (NODE *nd = cur->eval_node(ec)) {
                    fan.gather(nd);
                } else if ((across = cur->side_neighbor(ec)) == nullptr) {
                    if (!perpendicular && tracing(DEBUG_FLOW))
                        obri_fprintf(debug_file_ptr, "Stopping on boundary.\n");
                    break;
                }
                // Across a side the candidates are the element and its neighbour: only the
                // neighbour can move the foot.
                int const count = across ? 1 : fan.count();
                bool moved = false;
                for (int i = 0; i < count && !moved; ++i) {
                    ELEM2D *ce = across;
                    if (ce == nullptr) {
                        ENTITY *c = fan[i];
                        if (c == cur || !is_ELEM2D(c))
                            continue;
                        ce = static_cast<ELEM2D *>(c);
                    } else if (ce == cur) {
                        continue;
                    }
                    par_pos ei;
                    position const fi = ce->nearest_point(p, ei);
                    if (!same_point(fi, f, resabs)) {
                        cur = ce;
                        f = fi;
                        n = ce->eval_normal(ei);
                        uv = ce->mesh_parameters(ei);
                        moved = true;
                    }
                }
                if (!moved)
                    break;
            }
        }
    }
    if (!is_null_ref(foot))
        foot = f;
    if (want_normal) {
        pending_eval_element = cur;
        normal = eval_normal(uv);
    }
    if (!is_null_ref(curv)) {
        pending_eval_element = cur;
        eval_prin_curv(uv, curv.dir1, curv.cur1, curv.dir2, curv.cur2);
    }
    if (!is_null_ref(uv_out))
        uv_out = uv;
    if (!is_null_ref(element_out))
        element_out = cur;
    if (tracing(DEBUG_DETAILS)) {
        obri_fprintf(debug_file_ptr, "Foot is ");
        f.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
        if (want_normal) {
            obri_fprintf(debug_file_ptr, "Normal is ");
            normal.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
        obri_fprintf(debug_file_ptr, "Actual uv is ");
        uv.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
}

unit_vector msh_sur::point_normal(position const &p, par_pos const &guess) { return point_outdir(p, guess); }

unit_vector msh_sur::point_outdir(position const &p, par_pos const &guess) {
    unit_vector n;
    point_perp(p, NULL_REF, n, NULL_REF, guess, NULL_REF, NULL_REF);
    return n;
}

void msh_sur::point_prin_curv(position const &p, unit_vector &d1, double &k1, unit_vector &d2, double &k2,
                              par_pos const &guess) {
    surf_princurv c;
    point_perp(p, NULL_REF, NULL_REF, c, guess, NULL_REF, NULL_REF);
    if (!is_null_ref(d1))
        d1 = c.dir1;
    if (!is_null_ref(k1))
        k1 = c.cur1;
    if (!is_null_ref(d2))
        d2 = c.dir2;
    if (!is_null_ref(k2))
        k2 = c.cur2;
}

double msh_sur::point_cross(position const &p, unit_vector const &dir, par_pos const &guess) {
    unit_vector d1, d2;
    double k1 = 0, k2 = 0;
    point_prin_curv(p, d1, k1, d2, k2, guess);
    double const a = dir % d2, b = dir % d1;
    return k1 * a * a + k2 * b * b;
}

ELEM2D *msh_sur::point_element(position const &p, par_pos const &guess) {
    ELEM2D *e = nullptr;
    point_perp(p, NULL_REF, NULL_REF, NULL_REF, guess, NULL_REF, e);
    return e;
}

par_pos msh_sur::param(position const &p, par_pos const &guess) {
    par_pos uv;
    point_perp(p, NULL_REF, NULL_REF, NULL_REF, guess, uv, NULL_REF);
    return uv;
}

int msh_sur::test_point_tol(position const &p, double tol, par_pos const &guess, par_pos &uv) {
    position foot;
    par_pos at;
    point_perp(p, foot, NULL_REF, NULL_REF, guess, at, NULL_REF);
    if (!is_null_ref(uv))
        uv = at;
    return (p - foot).len() < tol;
}

// ---- boundary loops

large_ptr_array *msh_sur::find_seam_nodes(int &longest, large_ptr_array **&others, int &other_count,
                                          int *&lengths) {
    bool const keep_others = !is_null_ref(other_count);
    if (keep_others) {
        other_count = 0;
        if (!is_null_ref(others))
            others = nullptr;
        if (!is_null_ref(lengths))
            lengths = nullptr;
    }
    ENTITY_LIST open_nodes;
    for (ELEM *el = element_; el != nullptr; el = el->next()) {
        if (!is_ELEM2D(el))
            continue;
        ELEM2D *e = static_cast<ELEM2D *>(el);
        for (int i = 0; i < e->node_count(); ++i)
            if (e->index_element(i) == nullptr && e->index_node(i) != nullptr)
                open_nodes.add(e->index_node(i));
    }
    int longest_len = 0;
    if (!is_null_ref(longest))
        longest = 0;
    if (open_nodes.count() == 0)
        return nullptr;
    std::unique_ptr<large_ptr_array> best;
    ENTITY_LIST visited;
    // What set aside goes to: the caller's arrays when asked for, else nowhere.
    auto set_aside = [&](std::unique_ptr<large_ptr_array> loop, int len) {
        if (!keep_others)
            return;
        int const n = other_count;
        large_ptr_array **grown = new large_ptr_array *[n + 1];
        int *grown_len = new int[n + 1];
        large_ptr_array **old = is_null_ref(others) ? nullptr : others;
        int *old_len = is_null_ref(lengths) ? nullptr : lengths;
        for (int i = 0; i < n; ++i) {
            grown[i] = old ? old[i] : nullptr;
            grown_len[i] = old_len ? old_len[i] : 0;
        }
        grown[n] = loop.release();
        grown_len[n] = len;
        if (!is_null_ref(others)) {
            delete[] old;
            others = grown;
        } else {
            delete grown[n];
            delete[] grown;
        }
        if (!is_null_ref(lengths)) {
            delete[] old_len;
            lengths = grown_len;
        } else {
            delete[] grown_len;
        }
        other_count = n + 1;
    };
    for (int s = 0; s < open_nodes.count(); ++s) {
        NODE *start = static_cast<NODE *>(open_nodes[s]);
        if (visited.lookup(start) >= 0)
            continue;
        std::unique_ptr<large_ptr_array> loop(new large_ptr_array);
        int len = 0;
        NODE *n = start;
        do {
            if (visited.lookup(n) >= 0)
                sys_error(LOOPING_FINDING_SEAM);
            loop->add(n);
            ++len;
            visited.add(n);
            ENTITY_LIST around;
            n->adjacent_elements(around);
            NODE *next = nullptr;
            for (int i = 0; i < around.count() && next == nullptr; ++i) {
                if (!is_ELEM2D(around[i]))
                    continue;
                ELEM2D *e = static_cast<ELEM2D *>(around[i]);
                if (e->next_element(n) == nullptr)
                    next = e->next_vertex_node(n);
            }
            // Nothing to follow: the walk is stuck.
            if (next == nullptr)
                sys_error(LOOPING_FINDING_SEAM);
            n = next;
        } while (n != start);
        if (len > longest_len) {
            std::unique_ptr<large_ptr_array> previous = std::move(best);
            int const previous_len = longest_len;
            best = std::move(loop);
            longest_len = len;
            if (previous)
                set_aside(std::move(previous), previous_len);
        } else {
            set_aside(std::move(loop), len);
        }
    }
    if (!is_null_ref(longest))
        longest = longest_len;
    return best.release();
}

large_ptr_array *msh_sur::find_interior_nodes(int &count) {
    std::unique_ptr<large_ptr_array> inner(new large_ptr_array);
    int n = 0;
    for (P2NODE *node = node_; node != nullptr; node = node->next())
        if (!node->open()) {
            inner->add(node);
            ++n;
        }
    if (!is_null_ref(count))
        count = n;
    return inner.release();
}

void msh_sur::check() const {
    for (ELEM *e = element_; e != nullptr; e = e->next())
        e->check(0);
}

// ---- comparison and transformation

int msh_sur::operator==(msh_sur const &other) const {
    if (strcmp(type_name(), other.type_name()) != 0)
        return 0;
    ELEM *a = element_, *b = other.element_;
    for (; a != nullptr && b != nullptr; a = a->next(), b = b->next())
        if (a != b)
            return 0;
    return a == nullptr && b == nullptr;
}

msh_sur &msh_sur::operator*=(transf const &t) {
    for (P2NODE *n = node_; n != nullptr; n = n->next())
        *n *= t;
    for (ELEM *e = element_; e != nullptr; e = e->next())
        *e *= t;
    if (boxes_ != nullptr)
        *boxes_ *= t;
    return *this;
}

// ---- scanning, copying, fixing

void msh_sur::scan() {
    numbering_.lookup_node(node_);
    numbering_.lookup_element(element_);
    ATTRIB_MESH const *a = nullptr;
    if (node_ != nullptr && is_ATTRIB_MESH(node_->attrib()))
        a = static_cast<ATTRIB_MESH const *>(node_->attrib());
    numbering_.lookup_attrib(a);
}

void msh_sur::release_numbering(scan_list &own, ENTITY_LIST const &collected) {
    msh_sur *self = this;
    own.note_use(self);
    mesh_entity_hooks const &hooks = get_mesh_entity_hooks();
    for (int i = 0; i < collected.count(); ++i) {
        ENTITY *e = collected[i];
        bool const surf = hooks.is_mesh_surface && hooks.mesh_surface_def && hooks.is_mesh_surface(e);
        bool const curv = hooks.is_mesh_curve && hooks.mesh_curve_def && hooks.is_mesh_curve(e);
        if (msh_sur *other = surf ? hooks.mesh_surface_def(e) : nullptr) {
            other->get_scan_list().note_use(self);
            own.note_use(other);
        } else if (com_cur *curve = curv ? hooks.mesh_curve_def(e) : nullptr) {
            curve->get_scan_list().note_use(self);
            own.note_use(curve);
        }
    }
    own.note_use(self);
}

void msh_sur::copy_data(msh_sur const *from, ENTITY_LIST const &list) {
    msh_sur *source = const_cast<msh_sur *>(from);
    if (tracing(DEBUG_DETAILS))
        obri_fprintf(debug_file_ptr, "REALLY COPYING mesh...old is %d, new is %d\n", (int)(intptr_t)from,
                     (int)(intptr_t)this);
    bool const bare = is_null_ref(list);
    if (link_list == nullptr)
        link_list = new ENTITY_LIST;
    else
        link_list->clear();
    scan_list &old = source->numbering_;
    P2NODE *last_node = nullptr;
    for (P2NODE *n = from->node_; n != nullptr; n = n->next()) {
        P2NODE *c = static_cast<P2NODE *>(n->copy(old));
        c->set_previous(last_node);
        c->set_next(nullptr);
        if (last_node)
            last_node->set_next(c);
        else
            node_ = c;
        last_node = c;
        numbering_.add_node(c);
        if (bare)
            link_list->add(new ATTRIB_LINK(nullptr, c, n, from));
    }
    ELEM *last_elem = nullptr;
    for (ELEM *e = from->element_; e != nullptr; e = e->next()) {
        ELEM *c = e->copy(old);
        c->set_previous(last_elem);
        c->set_next(nullptr);
        if (last_elem)
            last_elem->set_next(c);
        else
            element_ = static_cast<ELEM2D *>(c);
        last_elem = c;
        numbering_.add_element(c);
        if (bare)
            link_list->add(new ATTRIB_LINK(nullptr, c, e, from));
    }
    ENTITY_LIST collected;
    for (int i = 0;; ++i) {
        ATTRIB_MESH *a = old.get_attrib_from_list(i);
        if (a == nullptr)
            break;
        numbering_.add_attrib(a->copy(list, old, collected));
        ++attrib_slots_;
    }
    if (par2_tree *tree = source->boxes()) {
        delete boxes_;
        boxes_ = tree->copy(&numbering_, old);
    }
    source->release_numbering(old, collected);
}

void msh_sur::fix_pointers(ENTITY **array) {
    for (P2NODE *n = node_; n != nullptr; n = n->next()) {
        n->fix_pointers(numbering_);
        if (n->element() != nullptr && !is_ELEM2D(n->element()))
            sys_error(BAD_ENTITY_ID);
    }
    for (ELEM *e = element_; e != nullptr; e = e->next()) {
        e->fix_pointers(numbering_);
        if (is_ELEM2D(e)) {
            ELEM2D *e2 = static_cast<ELEM2D *>(e);
            for (int i = 0; i < e2->node_count(); ++i)
                if (e2->index_node(i) == nullptr || !is_P2NODE(e2->index_node(i)))
                    sys_error(BAD_ENTITY_ID);
        }
    }
    ENTITY_LIST collected;
    for (int i = 0; i < attrib_slots_; ++i)
        if (ATTRIB_MESH *a = numbering_.index_attrib(i))
            a->fix_pointers(array, numbering_, collected);
    if (array != nullptr) {
        // Their chains are walked from here on (losing walks them): a file can make them
        // anything.
        std::vector<ENTITY *> kept;
        for (P2NODE *n = node_; n != nullptr; n = n->next())
            kept.push_back(n);
        for (ELEM *e = element_; e != nullptr; e = e->next())
            kept.push_back(e);
        for (int i = 0; i < attrib_slots_; ++i)
            if (ATTRIB_MESH *a = numbering_.index_attrib(i))
                kept.push_back(a);
        check_restored_attribute_chains(kept.data(), static_cast<int>(kept.size()));
    }
    unfixed_ = 0;
    restored_attribs_.clear();
    for (int i = 0; i < strays_.count(); ++i)
        strays_[i]->lose_restored();
    strays_.clear();
    if (array == nullptr && link_list != nullptr) {
        for (int i = 0; i < link_list->count(); ++i) {
            ENTITY *l = (*link_list)[i];
            if (is_ATTRIB_LINK(l)) {
                ATTRIB_LINK *link = static_cast<ATTRIB_LINK *>(l);
                link->move(link->temp_owner());
            }
        }
        link_list->clear();
    }
    release_numbering(numbering_, collected);
    build_boxes();
    if (tree_branches *root = boxes_->branches()) {
        root->bound();
        root->cone();
    }
}

// ---- saving and restoring

void msh_sur::save_data(ENTITY_LIST &list) const {
    msh_sur *self = const_cast<msh_sur *>(this);
    scan_list &numbering = self->numbering_;
    write_newline(0);
    write_int(numbering.count_node());
    write_int(numbering.count_elem());
    write_int(numbering.count_attrib());
    write_newline(0);
    for (P2NODE *n = node_; n != nullptr; n = n->next()) {
        n->save(numbering);
        write_newline(0);
    }
    for (ELEM *e = element_; e != nullptr; e = e->next()) {
        e->save(numbering);
        write_newline(0);
    }
    ENTITY_LIST used;
    for (int i = 0;; ++i) {
        ATTRIB_MESH *a = numbering.get_attrib_from_list(i);
        if (a == nullptr)
            break;
        a->save(list, numbering, used);
        write_newline(0);
    }
    self->release_numbering(numbering, used);
}

namespace {

// A count read from a file: never negative.
int read_count() {
    int const n = read_int();
    if (n < 0)
        sys_error(RESTORE_NO_INT);
    return n;
}

// A record by the entity registry; BAD_ENTITY_ID for an unknown or a wrongly classed one.
ENTITY *read_registered(int (*is_class)(ENTITY const *)) {
    char id[201];
    if (read_id(id, sizeof id) <= 0)
        sys_error(BAD_ENTITY_ID);
    restore_def const *r = find_restore_def(id);
    if (r == nullptr)
        sys_error(BAD_ENTITY_ID);
    ENTITY *e = read_whole_record(r);
    if (e == nullptr)
        sys_error(BAD_ENTITY_ID);
    if (!is_class(e)) {
        e->lose_restored();
        sys_error(BAD_ENTITY_ID);
    }
    return e;
}

// A record of a kind known beforehand: its identifier is read and not compared; the record is
// made empty and chained by the caller before its data is read.
void skip_identifier() {
    char id[201];
    if (read_id(id, sizeof id) <= 0)
        sys_error(BAD_ENTITY_ID);
}

}  // namespace

void msh_sur::restore_data() { restore_records(nullptr, nullptr); }

void msh_sur::restore_records(record_kind const *node_kind, record_kind const *element_kind) {
    unfixed_ = 1;
    attrib_slots_ = 0;
    int const nodes = read_count();
    int const elements = read_count();
    int const attribs = read_count();
    P2NODE *last_node = nullptr;
    for (int i = 0; i < nodes; ++i) {
        ENTITY *e;
        if (node_kind) {
            skip_identifier();
            e = node_kind->make();
        } else {
            e = read_registered(is_P2NODE);
        }
        P2NODE *n = static_cast<P2NODE *>(e);
        if (last_node)
            last_node->set_next(n);
        else
            node_ = n;
        n->set_previous(last_node);
        n->set_next(nullptr);
        last_node = n;
        if (node_kind)
            node_kind->read(e);
        numbering_.add_node(n);
    }
    ELEM *last_elem = nullptr;
    for (int i = 0; i < elements; ++i) {
        ENTITY *x;
        if (element_kind) {
            skip_identifier();
            x = element_kind->make();
        } else {
            x = read_registered(is_ELEM2D);
        }
        ELEM *e = static_cast<ELEM *>(x);
        if (last_elem)
            last_elem->set_next(e);
        else
            element_ = static_cast<ELEM2D *>(e);
        e->set_previous(last_elem);
        e->set_next(nullptr);
        last_elem = e;
        if (element_kind)
            element_kind->read(x);
        numbering_.add_element(e);
    }
    for (int i = 0; i < attribs; ++i) {
        char id[201];
        if (read_id(id, sizeof id) <= 0)
            sys_error(BAD_ENTITY_ID);
        restore_def const *r = find_restore_def(id);
        ENTITY *a = r ? read_whole_record(r) : nullptr;
        if (a == nullptr || !is_ATTRIB_MESH(a)) {
            // Kept out of the mesh: lost once the mesh is fixed.
            if (a != nullptr)
                strays_.add(a);
            numbering_.add_attrib(nullptr);
            ++attrib_slots_;
            continue;
        }
        restored_attribs_.add(a);
        numbering_.add_attrib(static_cast<ATTRIB_MESH *>(a));
        ++attrib_slots_;
    }
}

msh_sur_restore_def::msh_sur_restore_def(char const *saved_name, msh_sur *(*fn)(), int &id)
    : next(msh_sur_restore_list), name(saved_name), restore_fn(fn) {
    msh_sur_restore_list = this;
    id = msh_sur_restore_count++;
}

msh_sur_restore_def::~msh_sur_restore_def() {
    for (msh_sur_restore_def **p = &msh_sur_restore_list; *p != nullptr; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
}

msh_sur *msh_sur_restore() {
    char id[257];
    if (read_id(id, sizeof id) <= 0)
        sys_error(UNIMPLEMENTED_MSH_SUR);
    for (msh_sur_restore_def *d = msh_sur_restore_list; d != nullptr; d = d->next)
        if (d->name != nullptr && strcmp(d->name, id) == 0)
            return d->restore_fn();
    sys_error(UNIMPLEMENTED_MSH_SUR);
    return nullptr;
}

// ---- debug

void msh_sur::debug_data(FILE *fp) const {
    if (fp == nullptr)
        return;
    bool const brief = brief_mesh_debug_option.on();
    if (boxes_ != nullptr)
        boxes_->debug(fp);
    int count = 0, node_bytes = 0;
    for (P2NODE *n = node_; n != nullptr; n = n->next()) {
        ++count;
        node_bytes += n->size();
    }
    debug_int("node count ", count, fp);
    debug_int("bytes ", node_bytes, fp);
    if (!brief)
        for (P2NODE *n = node_; n != nullptr; n = n->next())
            n->debug_ent(fp);
    count = 0;
    int elem_bytes = 0, attrib_count = 0, attrib_bytes = 0;
    for (ELEM *e = element_; e != nullptr; e = e->next()) {
        ++count;
        elem_bytes += e->size();
        for (ENTITY *a = e->attrib(); a != nullptr; a = static_cast<ATTRIB *>(a)->next()) {
            ++attrib_count;
            attrib_bytes += a->size();
        }
    }
    debug_int("element count ", count, fp);
    debug_int("bytes ", elem_bytes, fp);
    if (brief) {
        debug_int("attribute count ", attrib_count, fp);
        debug_int("attribute bytes ", attrib_bytes, fp);
    } else {
        for (ELEM *e = element_; e != nullptr; e = e->next()) {
            e->debug_ent(fp);
            if (surface_module_header.level >= DEBUG_DETAILS)
                e->check(0);
        }
    }
    int total = node_bytes + elem_bytes + (boxes_ ? boxes_->byte_count() : 0);
    if (brief)
        total += attrib_bytes;
    debug_int("total_bytes ", total, fp);
}
