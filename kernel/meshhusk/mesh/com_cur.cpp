#include "kernel/meshhusk/mesh/com_cur.h"

#include <math.h>

#include <memory>
#include <algorithm>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/restore_def.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/restored_structure.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/surface/msh_sur.h"

namespace {

struct com_cur_deleter {
    void operator()(com_cur *c) const { delete c; }
};
using com_cur_owner = std::unique_ptr<com_cur, com_cur_deleter>;

bool tracing() { return curve_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr; }

ELEM1D *next_of(ELEM1D const *e) { return static_cast<ELEM1D *>(e->next()); }
ELEM1D *previous_of(ELEM1D const *e) { return static_cast<ELEM1D *>(e->previous()); }

// An element without a curve stands for the straight from its start node to its end node,
// parameter 0 at the start.
double low_of(ELEM1D const *e) {
    curve const *c = e->equation_ptr();
    return c ? c->param_range().start_pt() : 0.0;
}

double high_of(ELEM1D const *e) {
    curve const *c = e->equation_ptr();
    if (c)
        return c->param_range().end_pt();
    return e->start() && e->end() ? (e->end()->coords() - e->start()->coords()).len() : 0.0;
}

double t_start(ELEM1D const *e) { return e->start() ? e->start()->t() : 0.0; }
double t_end(ELEM1D const *e) { return e->end() ? e->end()->t() : t_start(e) + high_of(e) - low_of(e); }

double local(ELEM1D const *e, double t) { return low_of(e) + (t - t_start(e)); }
double composite(ELEM1D const *e, double u) { return t_start(e) + (u - low_of(e)); }

bool near(position const &p, NODE const *n) {
    return n != nullptr && (p - n->coords()).len_sq() < resabs * resabs;
}

// The element curve at u; the derivatives only where wanted.
void eval_element(ELEM1D const *e, double u, position &P, vector *D1, vector *D2, int flag) {
    curve const *c = e->equation_ptr();
    if (c != nullptr) {
        c->eval(u, P, D1 ? *D1 : NULL_REF, D2 ? *D2 : NULL_REF, 0, flag);
        return;
    }
    position const a = e->start() ? e->start()->coords() : position(0, 0, 0);
    position const b = e->end() ? e->end()->coords() : a;
    unit_vector const d = normalise(b - a);
    P = a + u * d;
    if (D1)
        *D1 = d;
    if (D2)
        *D2 = vector(0, 0, 0);
}

double element_length(ELEM1D const *e, double u0, double u1) {
    curve const *c = e->equation_ptr();
    return c ? c->length(u0, u1) : u1 - u0;
}

// The foot on the element of the perpendicular from p (no guess) and its local parameter.
position element_foot(ELEM1D const *e, position const &p, double &u) {
    position f;
    if (curve const *c = e->equation_ptr()) {
        parameter v;
        c->point_perp(p, f, NULL_REF, v);
        u = (double)v;
        return f;
    }
    position const a = e->start()->coords();
    unit_vector const d = normalise(e->end()->coords() - a);
    double const hi = high_of(e);
    double s = (p - a) % d;
    s = s < 0 ? 0 : s > hi ? hi : s;
    u = s;
    return a + s * d;
}


}  // namespace

void add_use(com_cur *c) {
    if (c != nullptr)
        ++*c;
}

void release_use(com_cur *c) {
    if (c == nullptr)
        return;
    // The destructor is reached through the last release only.
    if (c->release() <= 0)
        delete c;
}

com_cur::com_cur()
    : use_count_(0), side_(evaluate_curve_unknown), lost_(0), shallow_(0), unfixed_(0), restored_(nullptr),
      numbering_(nullptr, this), boxes_(nullptr), element_(nullptr) {}

com_cur::com_cur(int n, curve **curves, position *points, int closed) : com_cur() {
    if (n <= 0 || curves == nullptr || points == nullptr)
        return;
    P1NODE *start = new P1NODE(points[0], curves[0]->param_range().start_pt());
    ELEM1D *previous = nullptr;
    for (int i = 0; i < n; ++i) {
        interval const r = curves[i]->param_range();
        P1NODE *end = new P1NODE(points[i + 1], start->t() + r.end_pt() - r.start_pt());
        ELEM1D *e = new ELEM1D(start, end, curves[i]);
        start->set_element(e);
        if (previous == nullptr) {
            element_ = e;
        } else {
            previous->set_next(e);
            e->set_previous(previous);
        }
        previous = e;
        start = end;
    }
    start->set_element(previous);
    if (closed) {
        previous->set_next(element_);
        element_->set_previous(previous);
    }
    build_boxes();
}

com_cur::com_cur(ELEM1D *first) : com_cur() {
    element_ = first;
    if (first == nullptr)
        return;
    if (first->start())
        first->start()->set_t(low_of(first));
    for (ELEM1D *e = first; e != nullptr;) {
        ELEM1D *next = next_of(e);
        double const t = t_start(e) + high_of(e) - low_of(e);
        if (next == first && e->end() == first->start()) {
            // A shared seam node would carry two parameters: the last element ends at a seam
            // node of its own, as the chains this class makes do.
            P1NODE *seam = new P1NODE(first->start()->coords(), t);
            seam->set_element(e);
            e->set_end(seam);
        } else if (e->end()) {
            e->end()->set_t(t);
        }
        if (next == first)
            break;
        e = next;
    }
    build_boxes();
}

com_cur::~com_cur() {
    if (tracing())
        obri_fprintf(debug_file_ptr, "deleting comp_cur\n");
    delete boxes_;
    boxes_ = nullptr;
    struct list_deleter {
        ENTITY_LIST *&l;
        ~list_deleter() { delete l; l = nullptr; }
    } drop{restored_};
    if (!lost_ && !shallow_) {
        // A destructor never raises: without a board the entities go at once, and an error of
        // a damaged chain stops the losing here.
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

void com_cur::lose_as_restored() {
    if (lost_ || unfixed_)
        return;
    lost_ = 1;
    std::vector<ENTITY *> records;
    for (ELEM1D *e = element_; e != nullptr;) {
        records.push_back(e);
        if (e == element_ && e->start())
            records.push_back(e->start());
        if (e->end())
            records.push_back(e->end());
        e = next_of(e);
        if (e == element_)
            break;
    }
    std::vector<ENTITY *> unique;
    for (ENTITY *r : records)
        if (std::find(unique.begin(), unique.end(), r) == unique.end())
            unique.push_back(r);
    std::vector<ENTITY *> attribs;
    for (ENTITY *r : unique)
        for (ATTRIB *a = r->attrib(); a != nullptr; a = a->next())
            attribs.push_back(a);
    for (ENTITY *a : attribs)
        a->lose_restored();
    for (ENTITY *r : unique)
        r->lose_restored();
    element_ = nullptr;
}

void com_cur::lose() {
    if (lost_)
        return;
    lost_ = 1;
    if (tracing())
        obri_fprintf(debug_file_ptr, "losing comp_cur entities\n");
    if (unfixed_) {
        // A restore that did not finish: the records still hold numbers.
        for (int i = 0; restored_ && i < restored_->count(); ++i)
            (*restored_)[i]->lose_restored();
        unfixed_ = 0;
        element_ = nullptr;
        return;
    }
    ELEM1D *first = element_;
    if (first == nullptr)
        return;
    // Gathered first, each once: nothing is read from an entity after it has gone.
    std::vector<ENTITY *> order;
    ENTITY_LIST seen;
    auto take = [&](ENTITY *x) {
        if (x != nullptr && seen.lookup(x) < 0) {
            seen.add(x);
            order.push_back(x);
        }
    };
    take(first->start());
    for (ELEM1D *e = first; e != nullptr && seen.lookup(e) < 0; e = next_of(e)) {
        take(e->end());
        take(e);
    }
    for (ENTITY *x : order)
        x->lose();
    element_ = nullptr;
}

ELEM1D *com_cur::last_element() const {
    if (element_ == nullptr)
        return nullptr;
    if (element_->previous())
        return previous_of(element_);
    ELEM1D *e = element_;
    while (e->next() != nullptr)
        e = next_of(e);
    return e;
}

void com_cur::build_boxes() {
    if (boxes_ != nullptr || element_ == nullptr)
        return;
    if (tracing())
        obri_fprintf(debug_file_ptr, "Starting to build R1 tree...\n");
    int n = 0;
    ELEM1D *last = element_;
    for (ELEM1D *e = element_; e != nullptr;) {
        ++n;
        last = e;
        e = next_of(e);
        if (e == element_)
            break;
    }
    std::unique_ptr<par1_tree> tree(new par1_tree(interval(t_start(element_), t_end(last))));
    tree->add(element_, last, n);
    boxes_ = tree.release();
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "R1 tree complete.\n");
        boxes_->debug(debug_file_ptr);
    }
}

ELEM1D *com_cur::get_element(double t) const {
    if (boxes_ != nullptr)
        return boxes_->find_element(t);
    for (ELEM1D *e = element_; e != nullptr;) {
        if (t_start(e) - resnor < t && t < t_end(e) + resnor)
            return e;
        e = next_of(e);
        if (e == element_)
            break;
    }
    return nullptr;
}

ELEM1D *com_cur::element_at(double &t) const {
    ELEM1D *e = get_element(t);
    if (e != nullptr || element_ == nullptr)
        return e;
    if (t < t_start(element_)) {
        t = t_start(element_);
        return element_;
    }
    e = last_element();
    t = t_end(e);
    return e;
}

int com_cur::closed() const { return element_ != nullptr && element_->previous() != nullptr; }

interval com_cur::param_range(box const &) const {
    if (boxes_ != nullptr)
        return boxes_->domain();
    if (element_ == nullptr)
        return interval();
    interval const r(t_start(element_), t_end(last_element()));
    if (tracing()) {
        obri_fprintf(debug_file_ptr, "\tparam_range called ");
        r.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    return r;
}

int com_cur::operator==(com_cur const &other) const {
    ELEM1D *a = element_, *b = other.element_;
    while (a != nullptr && b != nullptr) {
        if (a != b)
            return 0;
        a = next_of(a);
        b = next_of(b);
        bool const a_back = a == element_, b_back = b == other.element_;
        if (a_back || b_back)
            return a_back && b_back;
    }
    return a == nullptr && b == nullptr;
}

box com_cur::bound(interval const &range) {
    box result;
    ELEM1D *e = element_;
    if (!is_null_ref(range)) {
        while (e != nullptr && range.start_pt() > t_end(e)) {
            e = next_of(e);
            if (e == element_)
                return result;
        }
    }
    for (ELEM1D *first = e; e != nullptr;) {
        if (!is_null_ref(range) && !(range.end_pt() > t_start(e)))
            break;
        result |= e->bound();
        e = next_of(e);
        if (e == first || e == element_)
            break;
    }
    return result;
}

curve_tancone com_cur::tangent_cone(interval const &, int) {
    if (boxes_ == nullptr || boxes_->branches() == nullptr)
        return curve_tancone(unit_vector(0, 0, 1), M_PI, 0, 0);
    surf_normcone const c = boxes_->branches()->cone();
    return curve_tancone(c.axis, c.angle, c.approximate, c.enclosing);
}

com_cur &com_cur::operator*=(transf const &t) {
    if (element_ != nullptr) {
        if (element_->start())
            *element_->start() *= t;
        for (ELEM1D *e = element_; e != nullptr;) {
            *e *= t;
            if (e->end() && e->end() != element_->start())
                *e->end() *= t;
            e = next_of(e);
            if (e == element_)
                break;
        }
    }
    if (boxes_ != nullptr)
        *boxes_ *= t;
    return *this;
}

void com_cur::eval(double t, position &pos, vector &first, vector &second, int flag) const {
    evaluate_curve_side const side = side_;
    side_ = evaluate_curve_unknown;
    ELEM1D *e = element_at(t);
    bool const w1 = !is_null_ref(first), w2 = !is_null_ref(second);
    if (e == nullptr) {
        if (!is_null_ref(pos))
            pos = position(0, 0, 0);
        if (w1)
            first = vector(0, 0, 0);
        if (w2)
            second = vector(0, 0, 0);
        return;
    }
    position P, Q;
    vector D1, D2, E1, E2;
    eval_element(e, local(e, t), P, w1 ? &D1 : nullptr, w2 ? &D2 : nullptr, flag);
    ELEM1D *other = nullptr;
    evaluate_curve_side keep = evaluate_curve_above;
    if (near(P, e->start()) && e->previous() != nullptr) {
        other = previous_of(e);
        eval_element(other, high_of(other), Q, w1 ? &E1 : nullptr, w2 ? &E2 : nullptr, flag);
        keep = evaluate_curve_above;
    } else if (near(P, e->end()) && e->next() != nullptr) {
        other = next_of(e);
        eval_element(other, low_of(other), Q, w1 ? &E1 : nullptr, w2 ? &E2 : nullptr, flag);
        keep = evaluate_curve_below;
    }
    if (other != nullptr && side != keep) {
        if (side == evaluate_curve_unknown) {
            P = interpolate(0.5, P, Q);
            D1 = (D1 + E1) / 2;
            D2 = (D2 + E2) / 2;
        } else {
            P = Q;
            D1 = E1;
            D2 = E2;
        }
    }
    if (!is_null_ref(pos))
        pos = P;
    if (w1)
        first = D1;
    if (w2)
        second = D2;
}

position com_cur::eval_position(double t, int flag) const {
    position p;
    eval(t, p, NULL_REF, NULL_REF, flag);
    return p;
}

vector com_cur::eval_deriv(double t, int flag) const {
    position p;
    vector d;
    eval(t, p, d, NULL_REF, flag);
    return d;
}

vector com_cur::eval_curvature(double t, int flag) const {
    position p;
    vector d1, d2;
    eval(t, p, d1, d2, flag);
    double const s = d1 % d1;
    if (s * s <= 0.0)
        return vector(0, 0, 0);
    return ((d1 * d2) * d1) / (s * s);
}

int com_cur::evaluate(double t, position &pos, vector **derivs, int n, evaluate_curve_side side) const {
    side_ = side;
    vector *first = n > 0 && derivs ? derivs[0] : nullptr;
    vector *second = n > 1 && derivs ? derivs[1] : nullptr;
    eval(t, pos, first ? *first : NULL_REF, second ? *second : NULL_REF, 0);
    return n < 2 ? n : 2;
}

double com_cur::approx_error() const {
    double err = 0.0;
    for (ELEM1D *e = element_; e != nullptr;) {
        curve const *c = e->equation_ptr();
        if (c != nullptr && c->type() == 11) {
            double const f = static_cast<intcurve const *>(c)->fitol();
            if (f > err)
                err = f;
        }
        e = next_of(e);
        if (e == element_)
            break;
    }
    return err;
}

curve_boundcyl com_cur::enclosing_cylinder(interval const &) {
    if (element_ == nullptr)
        return curve_boundcyl();
    ELEM1D *last = last_element();
    position const A = element_->start() ? element_->start()->coords() : position(0, 0, 0);
    position const B = last->end() ? last->end()->coords() : A;
    unit_vector const d = normalise(B - A);
    double r2 = 0.0;
    for (ELEM1D *e = element_; e != nullptr;) {
        box const b = e->bound();
        position const lo = b.low(), hi = b.high();
        for (int k = 0; k < 8; ++k) {
            position const X((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z());
            vector const w = X - A;
            double const s = (w - (w % d) * d).len_sq();
            if (s > r2)
                r2 = s;
        }
        e = next_of(e);
        if (e == element_)
            break;
    }
    return curve_boundcyl(A, d, sqrt(r2));
}

double com_cur::length(double t0, double t1) const {
    double sign = 1.0;
    if (t0 > t1) {
        double const s = t0;
        t0 = t1;
        t1 = s;
        sign = -1.0;
    }
    ELEM1D *e0 = element_at(t0);
    ELEM1D *e1 = element_at(t1);
    if (e0 == nullptr)
        return 0.0;
    if (e0 == e1)
        return sign * element_length(e0, local(e0, t0), local(e0, t1));
    double sum = element_length(e0, local(e0, t0), high_of(e0));
    for (ELEM1D *e = next_of(e0); e != nullptr && e != e1 && e != e0; e = next_of(e))
        sum += element_length(e, low_of(e), high_of(e));
    sum += element_length(e1, low_of(e1), local(e1, t1));
    return sign * sum;
}

double com_cur::length_param(double t0, double len) const {
    ELEM1D *e = element_at(t0);
    if (e == nullptr)
        return t0;
    double a = local(e, t0);
    double sum = element_length(e, a, high_of(e));
    double before = 0.0;
    ELEM1D *const start = e;
    double lap_start = 0.0;
    while (sum < len && e->next() != nullptr) {
        before = sum;
        e = next_of(e);
        a = low_of(e);
        sum += element_length(e, a, high_of(e));
        if (e == start) {
            // A closed chain is walked past its seam; a lap that adds nothing ends the walk.
            if (sum - lap_start < resabs)
                break;
            lap_start = sum;
        }
    }
    curve const *c = e->equation_ptr();
    double const u = c ? c->length_param(a, len - before) : a + (len - before);
    return composite(e, u);
}

curve_extremum *com_cur::find_extrema(unit_vector const &dir) const {
    curve_extremum *head = nullptr;
    curve_extremum **tail = &head;
    auto append = [&](double t, extremum_type kind) {
        *tail = new curve_extremum(nullptr, t, kind);
        tail = &(*tail)->next;
    };
    auto join = [&](ELEM1D const *before, ELEM1D const *after, double t) {
        unit_vector const dm = before->equation_ptr() ? before->equation().eval_direction(high_of(before), 0, 0)
                                                      : normalise(before->end()->coords() - before->start()->coords());
        unit_vector const dp = after->equation_ptr() ? after->equation().eval_direction(low_of(after), 0, 0)
                                                     : normalise(after->end()->coords() - after->start()->coords());
        double const a = dm % dir, b = dp % dir;
        if (a * b < 0)
            append(t, a > 0 ? extremum_maximum : extremum_minimum);
    };
    if (element_ == nullptr)
        return nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (closed())
            join(previous_of(element_), element_, t_start(element_));
        for (ELEM1D *e = element_; e != nullptr;) {
            if (curve const *c = e->equation_ptr()) {
                curve_extremum *own = c->find_extrema(dir);
                for (curve_extremum *x = own; x; x = x->next)
                    append(composite(e, (double)x->param), x->type);
                delete_curve_extrema(own);
            }
            ELEM1D *next = next_of(e);
            if (next != nullptr)
                join(e, next, t_end(e));
            if (next == element_)
                break;
            e = next;
        }
    EXCEPTION_CATCH(true)
        if (error_no != 0) {
            delete_curve_extrema(head);
            head = nullptr;
        }
    EXCEPTION_END
    return head;
}

position com_cur::closest_point(mesh_tree *node, position const &p, position const &guess, double &dist,
                                ELEM1D *&elem, double &u) const {
    position result = guess;
    if (node == nullptr)
        return result;
    if (tree_list const *l = node->list()) {
        double best = dist * dist;
        bool taken = false;
        for (; l; l = l->next) {
            ELEM1D *e = static_cast<ELEM1D *>(l->element);
            double v = 0.0;
            position const f = element_foot(e, p, v);
            double const d2 = (f - p).len_sq();
            if (d2 < best) {
                best = d2;
                elem = e;
                u = v;
                result = f;
                taken = true;
            }
        }
        if (taken)
            dist = sqrt(best);
        return result;
    }
    for (mesh_tree *sub : {node->left(), node->right()}) {
        if (sub == nullptr)
            continue;
        box const B = sub->bound();
        double const c = (p - B.mid()).len() - (B.high() - B.low()).len() / 2;
        if (c < dist)
            result = closest_point(sub, p, result, dist, elem, u);
    }
    return result;
}

void com_cur::point_perp(position const &p, position &foot, unit_vector &tangent, vector &curvature,
                         parameter const &guess, parameter &actual) const {
    if (element_ == nullptr)
        return;
    evaluate_curve_side const caller_side = side_;
    if (!is_null_ref(guess)) {
        double g = (double)guess;
        ELEM1D *e = element_at(g);
        ELEM1D *const e0 = e;
        bool forward = false, backward = false;
        position f;
        parameter u;
        for (;;) {
            if (curve const *c = e->equation_ptr()) {
                c->point_perp(p, f, tangent, curvature, parameter(local(e, g)), u);
            } else {
                position const a = e->start()->coords();
                unit_vector const d = normalise(e->end()->coords() - a);
                double s = (p - a) % d;
                double const hi = high_of(e);
                s = s < 0 ? 0 : s > hi ? hi : s;
                f = a + s * d;
                u = s;
                if (!is_null_ref(tangent))
                    tangent = d;
                if (!is_null_ref(curvature))
                    curvature = vector(0, 0, 0);
            }
            if (!is_null_ref(foot))
                foot = f;
            if (near(f, e->start())) {
                ELEM1D *prev = previous_of(e);
                if (prev != nullptr && prev != e0) {
                    if (forward)
                        break;
                    e = prev;
                    backward = true;
                    g = t_start(e);
                    continue;
                }
                if (!is_null_ref(actual))
                    actual = t_start(e) + ((double)u - low_of(e));
                side_ = evaluate_curve_unknown;
                return;
            }
            if (near(f, e->end())) {
                ELEM1D *next = next_of(e);
                if (next != nullptr && next != e0) {
                    if (backward)
                        break;
                    e = next;
                    forward = true;
                    g = t_end(e);
                    continue;
                }
                if (!is_null_ref(actual))
                    actual = t_end(e) + ((double)u - high_of(e));
                side_ = evaluate_curve_unknown;
                return;
            }
            forward = backward = false;
            break;
        }
        double const t = composite(e, (double)u);
        if (forward || backward) {
            position P;
            vector D1;
            side_ = caller_side;
            eval(t, P, D1, NULL_REF, 0);
            if (!is_null_ref(foot))
                foot = P;
            if (!is_null_ref(tangent))
                tangent = normalise(D1);
            if (!is_null_ref(curvature)) {
                side_ = caller_side;
                curvature = eval_curvature(t, 0);
            }
        }
        side_ = evaluate_curve_unknown;
        if (!is_null_ref(actual))
            actual = t;
        return;
    }
    if (boxes_ == nullptr || boxes_->branches() == nullptr)
        return;
    tree_leaf const *leaf = boxes_->find_close_leaf(p);
    ELEM1D *e = nullptr;
    double u = 0.0, best = 0.0;
    position f;
    for (tree_list const *l = leaf ? leaf->list() : nullptr; l; l = l->next) {
        ELEM1D *x = static_cast<ELEM1D *>(l->element);
        double uu = 0.0;
        position const fx = element_foot(x, p, uu);
        double const d2 = (fx - p).len_sq();
        if (e == nullptr || d2 < best) {
            e = x;
            u = uu;
            f = fx;
            best = d2;
        }
    }
    double dist = e ? sqrt(best) : HUGE_VAL;
    f = closest_point(boxes_->branches(), p, f, dist, e, u);
    if (e == nullptr)
        return;
    double t = composite(e, u);
    if (tracing() && e->end())
        debug_entity(e->end(), debug_file_ptr);
    if (closed() && e == previous_of(element_) && element_->start() &&
        (f - element_->start()->coords()).len_sq() < resabs && caller_side != evaluate_curve_below)
        t = t_start(element_);
    if (!is_null_ref(foot))
        foot = f;
    if (!is_null_ref(tangent)) {
        side_ = caller_side;
        tangent = normalise(eval_deriv(t, 0));
    }
    if (!is_null_ref(curvature)) {
        side_ = caller_side;
        curvature = eval_curvature(t, 0);
    }
    if (!is_null_ref(tangent) || !is_null_ref(curvature))
        side_ = evaluate_curve_unknown;
    if (!is_null_ref(actual))
        actual = t;
}

double com_cur::param(position const &p, parameter const &guess) const {
    parameter actual(0.0);
    point_perp(p, NULL_REF, NULL_REF, NULL_REF, guess, actual);
    return (double)actual;
}

unit_vector com_cur::point_direction(position const &p, parameter const &guess) {
    evaluate_curve_side const s = side_;
    double const t = param(p, guess);
    side_ = s;
    return normalise(eval_deriv(t, 0));
}

vector com_cur::point_curvature(position const &p, parameter const &guess) {
    evaluate_curve_side const s = side_;
    double const t = param(p, guess);
    side_ = s;
    return eval_curvature(t, 0);
}

int com_cur::test_point_tol(position const &p, double tol, parameter const &guess, parameter &actual) const {
    position foot;
    point_perp(p, foot, NULL_REF, NULL_REF, guess, actual);
    return (p - foot).len() < tol;
}

void com_cur::split(double t, position const &, com_cur **pieces) {
    pieces[0] = pieces[1] = nullptr;
    ELEM1D *e = get_element(t);
    auto open_chain = [this] {
        if (element_ != nullptr && element_->previous() != nullptr) {
            ELEM1D *last = previous_of(element_);
            last->set_next(nullptr);
            element_->set_previous(nullptr);
        }
    };
    if (e == nullptr) {
        if (element_ != nullptr && t < t_start(element_))
            pieces[1] = this;
        else
            pieces[0] = this;
        return;
    }
    position P;
    eval_element(e, local(e, t), P, nullptr, nullptr, 0);
    std::unique_ptr<com_cur> after;
    if (near(P, e->start())) {
        if (e == element_) {
            pieces[1] = this;
            open_chain();
            return;
        }
        ELEM1D *prev = previous_of(e);
        P1NODE *n = new P1NODE(e->start()->coords(), e->start()->t());
        if (tracing())
            obri_fprintf(debug_file_ptr, "Making new node %p\n", (void *)n);
        e->start()->set_element(e);
        prev->set_end(n);
        n->set_element(prev);
        prev->set_next(nullptr);
        e->set_previous(nullptr);
        after.reset(new com_cur);
        after->element_ = e;
    } else if (near(P, e->end())) {
        ELEM1D *next = next_of(e);
        if (next == nullptr || (closed() && e == previous_of(element_))) {
            pieces[0] = this;
            open_chain();
            return;
        }
        P1NODE *n = new P1NODE(e->end()->coords(), e->end()->t());
        if (tracing())
            obri_fprintf(debug_file_ptr, "Making new node %p\n", (void *)n);
        after.reset(new com_cur);
        after->element_ = next;
        e->end()->set_element(e);
        next->set_start(n);
        n->set_element(next);
        next->set_previous(nullptr);
        e->set_next(nullptr);
    } else {
        P1NODE *na = new P1NODE(P, t);
        P1NODE *nb = new P1NODE(P, t);
        if (tracing())
            obri_fprintf(debug_file_ptr, "Making new nodes %p %p\n", (void *)na, (void *)nb);
        std::unique_ptr<curve> c;
        curve *before = nullptr;
        if (e->equation_ptr() != nullptr) {
            c.reset(e->equation().make_copy());
            split_curves_option.push(1);
            EXCEPTION_BEGIN
            EXCEPTION_TRY
                before = c->split(c->param_range().start_pt() + t - t_start(e));
            EXCEPTION_CATCH(true)
                split_curves_option.pop();
            EXCEPTION_END
        }
        ELEM1D *e1 = new ELEM1D(e->start(), na, before);
        na->set_element(e1);
        e->start()->set_element(e1);
        ELEM1D *old_prev = previous_of(e);
        e1->set_previous(old_prev);
        if (old_prev != nullptr)
            old_prev->set_next(e1);
        e->set_previous(nullptr);
        e->set_start(nb);
        nb->set_element(e);
        e->set_bound(nullptr);
        if (c)
            e->set_equation(c.release());
        after.reset(new com_cur);
        after->element_ = e;
        if (element_ == e)
            element_ = e1;
        split_attrib(e, e1);
    }
    pieces[0] = this;
    open_chain();
    delete boxes_;
    boxes_ = nullptr;
    build_boxes();
    pieces[1] = after.release();
    pieces[1]->build_boxes();
}

void com_cur::release_numbering(ENTITY_LIST const &met) {
    numbering_.note_use(this);
    for (int i = 0; i < met.count(); ++i) {
        ENTITY *e = met[i];
        mesh_entity_hooks const &hooks = get_mesh_entity_hooks();
        bool const surf = hooks.is_mesh_surface && hooks.mesh_surface_def && hooks.is_mesh_surface(e);
        if (msh_sur *m = surf ? hooks.mesh_surface_def(e) : nullptr) {
            m->get_scan_list().note_use(this);
            numbering_.note_use(m);
        }
    }
    numbering_.note_use(this);
}

com_cur *com_cur::copy(ENTITY_LIST const &list) const {
    if (tracing())
        obri_fprintf(debug_file_ptr, "Making real copy of mesh curve\n");
    com_cur_owner made(new com_cur);
    com_cur *N = made.get();
    scan_list &S = const_cast<com_cur *>(this)->numbering_;
    scan_list &T = N->numbering_;
    ENTITY_LIST met;
    ELEM1D *previous = nullptr;
    for (ELEM1D *e = element_; e != nullptr;) {
        ELEM1D *c = static_cast<ELEM1D *>(e->copy(S));
        T.add_element(c);
        if (previous != nullptr) {
            previous->set_next(c);
            c->set_previous(previous);
            c->set_start(previous->end());
        } else {
            N->element_ = c;
            P1NODE *start = e->start() ? static_cast<P1NODE *>(e->start()->copy(S)) : nullptr;
            c->set_start(start);
            if (start)
                T.add_node(start);
        }
        P1NODE *end = e->end() ? static_cast<P1NODE *>(e->end()->copy(S)) : nullptr;
        c->set_end(end);
        if (end)
            T.add_node(end);
        previous = c;
        e = next_of(e);
        if (e == element_)
            break;
    }
    if (closed() && previous != nullptr) {
        previous->set_next(N->element_);
        N->element_->set_previous(previous);
    }
    for (int i = 0;; ++i) {
        ATTRIB_MESH *a = S.get_attrib_from_list(i);
        if (a == nullptr)
            break;
        T.add_attrib(a->copy(list, S, met));
    }
    if (boxes_ != nullptr)
        N->boxes_ = boxes_->copy(&T, S);
    const_cast<com_cur *>(this)->release_numbering(met);
    return made.release();
}

com_cur *com_cur::copy_pointers() const {
    com_cur_owner made(new com_cur);
    made->shallow_ = 1;
    made->element_ = element_;
    if (boxes_ != nullptr)
        made->boxes_ = boxes_->copy(nullptr, const_cast<com_cur *>(this)->numbering_);
    return made.release();
}

void com_cur::fix_pointers(ENTITY **array) {
    ENTITY_LIST met;
    for (ELEM1D *e = element_; e != nullptr;) {
        static_cast<ELEM *>(e)->fix_pointers(numbering_);
        if (e == element_ && e->start())
            e->start()->fix_pointers(numbering_);
        if (e->end())
            e->end()->fix_pointers(numbering_);
        e = next_of(e);
        if (e == element_)
            break;
    }
    for (int i = 0;; ++i) {
        ATTRIB_MESH *a = numbering_.index_attrib(i);
        if (a == nullptr)
            break;
        a->fix_pointers(array, numbering_, met);
    }
    if (restored_ != nullptr) {
        // Their chains are walked from here on (losing walks them): a file can make them
        // anything.
        std::vector<ENTITY *> kept;
        for (int i = 0; i < restored_->count(); ++i) {
            ENTITY *x = (*restored_)[i];
            if (is_NODE(x) || is_ELEM(x) || is_ATTRIB_MESH(x))
                kept.push_back(x);
        }
        check_restored_attribute_chains(kept.data(), static_cast<int>(kept.size()));
    }
    // Fixed: a failure above leaves the records to go as restored ones, with the list whole.
    unfixed_ = 0;
    // A record of a kind no mesh attribute has was kept out of the numbering: it goes now.
    for (int i = 0; restored_ && i < restored_->count(); ++i) {
        ENTITY *x = (*restored_)[i];
        if (!is_NODE(x) && !is_ELEM(x) && !is_ATTRIB_MESH(x))
            x->lose_restored();
    }
    delete restored_;
    restored_ = nullptr;
    release_numbering(met);
    build_boxes();
}

com_cur *com_cur::subset(interval const &range) const {
    interval const R = param_range();
    if (!(range.start_pt() >= R.start_pt() + resnor || range.end_pt() <= R.end_pt() - resnor))
        return nullptr;
    com_cur *c = copy();
    c->fix_pointers(nullptr);
    com_cur *pieces[2] = {nullptr, nullptr};
    {
        com_cur_owner hold(c);
        c->split(range.start_pt(), NULL_REF, pieces);
        hold.release();
    }
    com_cur_owner before(pieces[0]);
    com_cur_owner after(pieces[1]);
    if (!after)
        return nullptr;
    before.reset();
    com_cur *tail = after.release();
    com_cur_owner hold(tail);
    tail->split(range.end_pt(), NULL_REF, pieces);
    hold.release();
    com_cur_owner keep(pieces[0]);
    com_cur_owner drop(pieces[1]);
    return keep.release();
}

option_header brief_comp_debug_option("brief_comp#_debug", 1);

void com_cur::save(ENTITY_LIST &list) const {
    scan_list &S = const_cast<com_cur *>(this)->numbering_;
    write_newline(0);
    write_int(S.count_elem());
    write_int(S.count_attrib());
    write_logical(closed(), "open", "closed");
    write_newline(0);
    if (element_ != nullptr && element_->start()) {
        element_->start()->save(S);
        write_newline(0);
    }
    for (ELEM1D *e = element_; e != nullptr;) {
        e->save(S);
        write_newline(0);
        if (e->end())
            e->end()->save(S);
        write_newline(0);
        e = next_of(e);
        if (e == element_)
            break;
    }
    ENTITY_LIST met;
    for (int i = 0;; ++i) {
        ATTRIB_MESH *a = S.get_attrib_from_list(i);
        if (a == nullptr)
            break;
        a->save(list, S, met);
        write_newline(0);
    }
    const_cast<com_cur *>(this)->release_numbering(met);
}

namespace {

void skip_id() {
    char id[256];
    read_id(id, sizeof id);
}

}  // namespace

void com_cur::restore_data() {
    int const n = read_int();
    int const m = read_int();
    if (n <= 0 || m < 0)
        sys_error(RESTORE_NO_INT);
    int const is_closed = read_logical("open", "closed");
    unfixed_ = 1;
    if (restored_ == nullptr)
        restored_ = new ENTITY_LIST;
    // Made one by one as their records arrive: a short file ends in an error, not in a
    // count's worth of empty records.
    ELEM1D *previous = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            skip_id();
            P1NODE *start = new P1NODE;
            restored_->add(start);
            start->restore_common();
            numbering_.add_node(start);
            skip_id();
            ELEM1D *e = new ELEM1D(start, nullptr, nullptr);
            restored_->add(e);
            element_ = e;
            e->restore_common();
            previous = e;
        } else {
            skip_id();
            ELEM1D *e = new ELEM1D(previous->end(), nullptr, nullptr);
            restored_->add(e);
            previous->set_next(e);
            e->set_previous(previous);
            e->restore_common();
            previous = e;
        }
        // restore_common reads the fields after the identifier; the nodes stay as linked here.
        numbering_.add_element(previous);
        skip_id();
        P1NODE *end = new P1NODE;
        restored_->add(end);
        end->restore_common();
        numbering_.add_node(end);
        previous->set_end(end);
    }
    if (is_closed) {
        previous->set_next(element_);
        element_->set_previous(previous);
    }
    for (ELEM1D *e = element_; e != nullptr;) {
        if (e->equation_ptr() == nullptr) {
            position const a = e->start()->coords(), b = e->end()->coords();
            std::unique_ptr<straight> s(new straight(a, normalise(b - a), 1.0));
            s->limit(interval(s->param(a), s->param(b)));
            e->set_equation(s.release());
        }
        e = next_of(e);
        if (e == element_)
            break;
    }
    for (int i = 0; i < m; ++i) {
        char id[256];
        if (read_id(id, sizeof id) <= 0)
            sys_error(BAD_ENTITY_ID);
        restore_def const *r = find_restore_def(id);
        ENTITY *a = r ? read_whole_record(r) : nullptr;
        if (a != nullptr)
            restored_->add(a);
        numbering_.add_attrib(a != nullptr && is_ATTRIB_MESH(a) ? static_cast<ATTRIB_MESH *>(a) : nullptr);
    }
}

com_cur *restore_com_cur() {
    com_cur_owner made(new com_cur);
    made->restore_data();
    return made.release();
}

void com_cur::debug(char const *, int, FILE *fp) const {
    if (fp == nullptr)
        return;
    obri_fprintf(fp, "mesh curve\n");
    if (boxes_ != nullptr)
        boxes_->debug(fp);
    int elements = 0, element_bytes = 0, node_bytes = 0, attribs = 0, attrib_bytes = 0;
    for (ELEM1D *e = element_; e != nullptr;) {
        ++elements;
        element_bytes += e->size();
        if (e->end())
            node_bytes += e->end()->size();
        e = next_of(e);
        if (e == element_)
            break;
    }
    if (element_ && element_->start())
        node_bytes += element_->start()->size();
    bool const brief = brief_comp_debug_option.on();
    debug_int("element count ", elements, fp);
    debug_int("bytes ", element_bytes, fp);
    debug_int("node count ", elements + 1, fp);
    debug_int("bytes ", node_bytes, fp);
    if (!brief && element_ != nullptr) {
        if (element_->start())
            element_->start()->debug_ent(fp);
        for (ELEM1D *e = element_; e != nullptr;) {
            e->debug_ent(fp);
            if (e->end())
                e->end()->debug_ent(fp);
            e = next_of(e);
            if (e == element_)
                break;
        }
    }
    for (ELEM1D *e = element_; e != nullptr;) {
        for (ATTRIB *a = e->attrib(); a != nullptr; a = a->next()) {
            ++attribs;
            attrib_bytes += a->size();
            if (!brief)
                a->debug_ent(fp);
        }
        e = next_of(e);
        if (e == element_)
            break;
    }
    debug_int("attribute count ", attribs, fp);
    debug_int("attribute bytes ", attrib_bytes, fp);
    int const tree_bytes = boxes_ ? boxes_->byte_count() : 0;
    debug_int("total_bytes ", tree_bytes + attrib_bytes + element_bytes + node_bytes, fp);
}
