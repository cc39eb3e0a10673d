/*
 * Finds zeros of a non-negative law of two inputs by running Nmin2D from many starting points and
 * keeping the minima whose value is small enough. The quadtree form of Nroot2D gathers candidates
 * from the cells in one set, then polishes them and the seeds into a second set; the other form
 * polishes seeds only. Root_2D_set folds points that stand for the same zero into one record. The
 * quadtree runs under changed global tolerances, which must be back at their defaults before the
 * polishing and after an error.
 */
#include "kernel/kernutil/law/nroot_2d.h"

#include <math.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/nmin.h"
#include "kernel/kernutil/law/root_tolerance.h"

complex_number Rectangle::center() const {
    return complex_number((low.re + high.re) / 2.0, (low.im + high.im) / 2.0);
}

double Rectangle::diagonal() const { return (high - low).radius(); }

bool Rectangle::inside(complex_number z) const {
    return low.re <= z.re && z.re <= high.re && low.im <= z.im && z.im <= high.im;
}

Root_2D_set::~Root_2D_set() {
    while (head) {
        Root_2D *gone = head;
        // The list moves on first, because next is stored in the record about to be deleted.
        head = head->next;
        delete gone;
    }
}

int Root_2D_set::size() const {
    int n = 0;
    for (Root_2D *r = head; r; r = r->next)
        ++n;
    return n;
}

// Walks from the newest record and stops at the first that absorbs p. With steps 0.01 and 0.02 the
// reach is 0.03: a distance of 0.02 is the same root, 5 is below 30 and is decided by the
// midpoint, and 40 is too far to compare.
int Root_2D_set::add(law *f, complex_number p, double value, double step) {
    int i = 0;
    for (Root_2D *r = head; r; r = r->next, ++i) {
        double const reach = step + r->step;
        double const d = (p - r->point).max();
        if (d < reach) {
            // Of two points within reach, the one whose search ended with the smaller step stays,
            // whatever their values.
            if (step < r->step) {
                r->point = p;
                r->value = value;
                r->step = step;
            }
            return i;
        }
        if (d < 1000.0 * reach) {
            complex_number const mid((p.re + r->point.re) / 2.0, (p.im + r->point.im) / 2.0);
            double const fm = f->evaluateC(mid);
            // A law still below tolerance halfway means both points lie in the same low region.
            // The record takes the midpoint or p only if that has the strictly lowest value of the
            // three; otherwise it stays as it is.
            if (fm < ROOT_TOL_Y) {
                if (fm < value && fm < r->value) {
                    r->point = mid;
                    r->value = fm;
                    r->step = step;
                } else if (value < fm && value < r->value) {
                    r->point = p;
                    r->value = value;
                    r->step = step;
                }
                return i;
            }
        }
    }
    head = new Root_2D(p, value, step, head);
    return i;
}

complex_number *Root_2D_set::points(int *count) const {
    int const n = size();
    complex_number *out = new complex_number[n > 0 ? n : 0];
    int i = 0;
    for (Root_2D *r = head; r; r = r->next)
        out[i++] = r->point;
    *count = n;
    return out;
}

Quad_tree::Quad_tree(Rectangle const &r, int d)
    : rect(r), minimum(0.0, 0.0), step(0.0), status(not_searched), value(0.0), children{nullptr, nullptr, nullptr, nullptr},
      index(not_searched), depth(d) {}

Quad_tree::~Quad_tree() {
    // Each child deletes its own subtree; the null entries of an undivided cell do no harm.
    for (Quad_tree *child : children)
        delete child;
}

void Quad_tree::fill(law *f, law *domain) {
    // A cell is searched once; later calls keep the first result.
    if (status != not_searched)
        return;
    complex_number const c = rect.center();
    // The negated test also turns away a centre where the domain law is NaN.
    if (!(domain->evaluateC(c) > 0.0)) {
        status = centre_outside;
        return;
    }
    // With a diagonal of 5 the search starts with a step of 2.5 and gives up beyond a distance of
    // 5 from the centre.
    double const d = rect.diagonal();
    int st = 0;
    minimum = Nmin2D(f, domain, c, d / 2.0, d, &value, &step, &st, nullptr);
    status = st;
    // Replaces the status of the search, so this cell will not offer a minimum lying beyond its
    // border.
    if (!rect.inside(minimum))
        status = minimum_outside;
}

// The value is not tested here, so the set may hold minima far above zero; Nroot2D filters them
// later. As the other statuses are negative, an index of 0 or more means the minimum was offered.
void Quad_tree::mins(law *f, Root_2D_set *set) {
    index = status == minimum_inside ? set->add(f, minimum, value, step) : status;
}

// Only divide_law and the depth count. A value of 0.3 at the centre divides a cell of diagonal
// 0.5, but not one of diagonal 0.25. A cell at depth 6 may still divide, its children at depth 7
// may not.
bool Quad_tree::should_divide(law *, law *, law *divide_law) {
    return depth < quad_tree_max_depth && divide_law->evaluateC(rect.center()) <= rect.diagonal();
}

void Quad_tree::divide(law *f, law *domain, law *divide_law, Root_2D_set *set) {
    complex_number const c = rect.center();
    // Neighbouring parts share their borders, and inside includes borders, so two cells can reach
    // the same minimum; the set merges such finds.
    Rectangle const parts[4] = {
        Rectangle(rect.low, c),
        Rectangle(complex_number(rect.low.re, c.im), complex_number(c.re, rect.high.im)),
        Rectangle(c, rect.high),
        Rectangle(complex_number(c.re, rect.low.im), complex_number(rect.high.re, c.im)),
    };
    for (int i = 0; i < 4; ++i)
        if (!children[i])
            children[i] = new Quad_tree(parts[i], depth + 1);
    // Depth first: each child is searched and offered before it is divided itself.
    for (Quad_tree *child : children) {
        child->fill(f, domain);
        child->mins(f, set);
        if (child->should_divide(f, domain, divide_law))
            child->divide(f, domain, divide_law, set);
    }
}

namespace {

// Searches from p with the final small step and adds the result to the set when it counts:
// inside rect, where domain is positive, and (with a test law) where that law is below
// ROOT_TOL_Y, or else where |value| is.
void polish(law *f, law *domain, Rectangle const &rect, complex_number p, law *test, Root_2D_set *set) {
    double value = 0.0, step = 0.0;
    int status = 0;
    complex_number const q = Nmin2D(f, domain, p, ROOT_TOL_SEP, rect.diagonal(), &value, &step, &status, test);
    // Tests the point reached, not the start, since the walk may have left the rectangle.
    bool const small = test ? test->evaluateC(q) < ROOT_TOL_Y : fabs(value) < ROOT_TOL_Y;
    if (small && rect.inside(q) && domain->evaluateC(q) > 0.0)
        set->add(f, q, value, step);
}

}  // namespace

complex_number *Nroot2D(law *f, law *domain, law *divide_law, Rectangle rect, int *count,
                        complex_number *seeds, int seed_count) {
    complex_number *volatile result = nullptr;
    int found = 0;
    EXCEPTION_BEGIN
        Root_2D_set *volatile candidates = nullptr;
        Root_2D_set *volatile roots = nullptr;
        Quad_tree *volatile tree = nullptr;
    EXCEPTION_TRY
        candidates = new Root_2D_set;
        roots = new Root_2D_set;
        double const d = rect.diagonal();
        double value = 0.0, step = 0.0;
        int status = 0;
        // This search from the lower right corner runs before the tolerances change, so it uses
        // those the caller left in force.
        complex_number const p = Nmin2D(f, domain, rect.down_right(), d / 10.0, d, &value, &step, &status, nullptr);
        if (fabs(value) < ROOT_TOL_Y)
            candidates->add(f, p, value, step);

        ROOT_TOL_Y = ROOT_TOL_SEP;
        ROOT_TOL_X = ROOT_TOL_SEP;
        ROOT_TOL_MAX_SD = 1000;
        tree = new Quad_tree(rect);
        tree->fill(f, domain);
        tree->mins(f, candidates);
        if (tree->should_divide(f, domain, divide_law))
            tree->divide(f, domain, divide_law, candidates);
        // Must come before the polishing, whose searches and value tests read these tolerances.
        set_root_tol_default();

        // Results go into the second set, so the list being walked does not change. Candidates
        // whose minimum stays clearly above zero are dropped.
        for (Root_2D *r = candidates->head; r; r = r->next)
            if (fabs(r->value) < ROOT_TOL_Y)
                polish(f, domain, rect, r->point, nullptr, roots);
        for (int i = 0; i < seed_count; ++i)
            polish(f, domain, rect, seeds[i], nullptr, roots);
        result = roots->points(&found);
    EXCEPTION_CATCH(true)
        if (error_no != 0) {
            // The quadtree's tolerances must not outlive the search.
            set_root_tol_default();
            delete[] result;
            result = nullptr;
            found = 0;
        }
        delete candidates;
        delete roots;
        delete tree;
    EXCEPTION_END
    *count = found;
    return result;
}

complex_number *Nroot2D(law *f, law *domain, Rectangle rect, int *count, complex_number *seeds,
                        int seed_count, law *test) {
    complex_number *volatile result = nullptr;
    int found = 0;
    EXCEPTION_BEGIN
        Root_2D_set *volatile roots = nullptr;
    EXCEPTION_TRY
        roots = new Root_2D_set;
        // No tolerance is changed in this form, so its error path has only memory to release.
        for (int i = 0; i < seed_count; ++i)
            polish(f, domain, rect, seeds[i], test, roots);
        result = roots->points(&found);
    EXCEPTION_CATCH(true)
        if (error_no != 0) {
            delete[] result;
            result = nullptr;
            found = 0;
        }
        delete roots;
    EXCEPTION_END
    *count = found;
    return result;
}
