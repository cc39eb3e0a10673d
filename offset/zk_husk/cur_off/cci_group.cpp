/*
 * Groups intersection records by position and rewrites lists of them in place. A group chains
 * nodes and a node chains points, each chain behind an embedded header that carries no record, so
 * that appending and stepping need no special case for an empty chain. Reordering builds such a
 * group, then passes over it once to merge or drop the records. Refining works on the list
 * directly and moves each record by repeated steps along the tangents of the two curves. Both
 * functions put a temporary record before the list and remove it again at the end.
 */
#include "offset/zk_husk/cur_off/cci_group.h"

#include <math.h>

#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/param.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/zk_husk/cur_off/offset_debug.h"

// The old successor is taken over before the link to it is overwritten.
void zk_cci_point::insert(zk_cci_point *after) {
    next = after->next;
    after->next = this;
}

// Cursor and last both point at the node's own header, so the first append links behind it and the
// first next_cci steps onto the first record.
zk_cci_node::zk_cci_node() : count_(0), cursor_(&header_), last_(&header_), next_node_(nullptr) {}

zk_cci_node::zk_cci_node(curve_curve_int *r) : count_(1), cursor_(&header_), last_(nullptr), next_node_(nullptr) {
    header_.next = new zk_cci_point(r);
    last_ = header_.next;
}

zk_cci_node::~zk_cci_node() {
    zk_cci_point *p = header_.next;
    while (p) {
        zk_cci_point *n = p->next;
        delete p;
        p = n;
    }
    header_.next = nullptr;
}

// Once the cursor is null it stays null until init_cci puts it back on the header.
curve_curve_int *zk_cci_node::next_cci() {
    if (cursor_)
        cursor_ = cursor_->next;
    return cursor_ ? cursor_->cci : nullptr;
}

curve_curve_int *zk_cci_node::first_cci() const { return header_.next ? header_.next->cci : nullptr; }

// The cursor is left alone, so records may be appended during a pass.
void zk_cci_node::append_cci(curve_curve_int *r) {
    ++count_;
    zk_cci_point *p = new zk_cci_point(r);
    p->insert(last_);
    last_ = p;
}

void zk_cci_node::insert_node(zk_cci_node *after) {
    next_node_ = after->next_node_;
    after->next_node_ = this;
}

namespace {

char const *relation_text(int rel) {
    switch (rel) {
    case cur_cur_normal:
        return "cur_cur_normal:  ";
    case cur_cur_tangent:
        return "cur_cur_tangent: ";
    case cur_cur_coincident:
        return "cur_cur_coin:    ";
    default:
        return "cur_cur_unknown: ";
    }
}

bool tracing(unsigned level) { return trim_offset_wire_module_header.level >= level; }

}  // namespace

void zk_cci_node::debug(FILE *fp) const {
    obri_fprintf(fp, "   Intersection Node with %d point%s:\n", count_, count_ == 1 ? "" : "s");
    // Walks its own chain, so the cursor stays where it is.
    for (zk_cci_point const *p = header_.next; p; p = p->next) {
        obri_fprintf(fp, "      %s", relation_text(p->cci ? p->cci->low_rel : cur_cur_unknown));
        if (p->cci)
            p->cci->point.debug(fp);
        obri_fprintf(fp, "\n");
    }
}

zk_cci_group::zk_cci_group() : cursor_(&head_), last_(&head_) {}

// Destroying a node frees its points but not the nodes after it, so the chain is followed here,
// with the successor read before each delete.
zk_cci_group::~zk_cci_group() {
    zk_cci_node *n = head_.next_node_;
    while (n) {
        zk_cci_node *following = n->next_node_;
        delete n;
        n = following;
    }
    head_.next_node_ = nullptr;
}

zk_cci_node *zk_cci_group::next() {
    if (cursor_)
        cursor_ = cursor_->next_node_;
    return cursor_;
}

void zk_cci_group::append_node(zk_cci_node *n) {
    n->insert_node(last_);
    last_ = n;
}

void zk_cci_group::debug(FILE *fp) const {
    obri_fprintf(fp, "Curve-Curve Intersection Group:\n");
    for (zk_cci_node const *n = head_.next_node_; n; n = n->next_node_) {
        obri_fprintf(fp, "\n");
        n->debug(fp);
    }
}

void zk_reorder_self_cci(curve_curve_int *&list) {
    if (tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "\n...Reordering self intersections\n");
    zk_cci_group *group = nullptr;
    curve_curve_int *head = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        head = new curve_curve_int(nullptr, position(0, 0, 0), 0.0, 0.0);
        group = new zk_cci_group;
        // The nodes only note the records' addresses, so the next links of the old list still hold
        // during this pass. A record is compared with the first record of each node, not with its
        // later ones, and joins the earliest node that lies within resabs.
        for (curve_curve_int *r = list; r; r = r->next) {
            zk_cci_node *found = nullptr;
            group->init();
            for (zk_cci_node *n = group->next(); n && !found; n = group->next())
                if ((n->first_cci()->point - r->point).len() < resabs)
                    found = n;
            if (found)
                found->append_cci(r);
            else
                group->append_node(new zk_cci_node(r));
        }
        if (tracing(DEBUG_DETAILS)) {
            obri_fprintf(debug_file_ptr, "\n");
            group->debug(debug_file_ptr);
        }
        // The records leave the old list as the nodes hand them on: the old list is given up
        // before any is deleted or relinked.
        list = nullptr;
        // New records go behind tail, which starts at the temporary head, so the first one needs
        // no separate treatment.
        curve_curve_int *tail = head;
        group->init();
        for (zk_cci_node *n = group->next(); n; n = group->next()) {
            n->init_cci();
            // Two records at one point with first parameters 2 and 7 become a single record with
            // parameters 2 and 7. The point and the first parameter stay those of the record met
            // first in the list.
            if (n->cci_count() == 2) {
                curve_curve_int *first = n->next_cci();
                curve_curve_int *second = n->next_cci();
                first->param2 = second->param1;
                first->next = nullptr;
                tail->next = first;
                tail = first;
                second->next = nullptr;
                delete second;
            } else {
                // The cursor moves over the node's points, not over the records, so stepping on
                // after a delete does not touch the deleted record. Cutting the next link first
                // limits the delete to one record.
                for (curve_curve_int *r = n->next_cci(); r; r = n->next_cci()) {
                    r->next = nullptr;
                    delete r;
                }
            }
        }
        list = head->next;
        // Cut so that deleting the temporary head cannot reach the list now handed back.
        head->next = nullptr;
    EXCEPTION_CATCH(true)
        delete head;
        // Frees nodes and points; the records they refer to are either in the new list or already
        // deleted.
        delete group;
    EXCEPTION_END
}

namespace {

// Only relax_failed lets a record be deleted; relax_limit means that the steps ran out while the
// point was still moving.
enum relax_end { relax_refined, relax_failed, relax_limit };

// Relaxes one record (its parameters those of the coedges, signed by s1 and s2).
relax_end relax(curve_curve_int *r, intcurve const &c1, intcurve const &c2, double s1, double s2) {
    FILE *fp = debug_file_ptr;
    // Each pass drops the point onto both curves, replaces the curves by their tangent lines
    // there, and takes the middle of the lines' nearest points as the new point. It ends when both
    // feet lie on the new point, or after 100 passes.
    for (int counter = 0;; ++counter) {
        if (counter == 100)
            return relax_limit;
        // The old parameter serves as the guess, which keeps the search on the same branch of a
        // curve. As the sign is 1 or -1, the same factor converts both ways: with s1 = -1 a record
        // parameter of -3 is 3 on the curve.
        double const t1 = c1.param(r->point, parameter(s1 * r->param1));
        double const t2 = c2.param(r->point, parameter(s2 * r->param2));
        r->param1 = s1 * t1;
        r->param2 = s2 * t2;
        position A1, A2;
        vector D1, D2;
        c1.eval(t1, A1, D1);
        c2.eval(t2, A2, D2);
        double const l1 = D1.len(), l2 = D2.len();
        // A derivative this short has no usable direction to divide out.
        if (l1 < resabs || l2 < resabs) {
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(fp, "Could not find nearest approach.\n");
            return relax_failed;
        }
        vector const u1 = D1 / l1, u2 = D2 / l2;
        vector const n = u1 * u2;
        double const nn = n % n;
        // The length of n is the sine of the angle between the tangents. Near zero the lines are
        // parallel and the divisions by nn below would have no meaning.
        if (sqrt(nn) < resnor) {
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(fp, "Could not find nearest approach.\n");
            return relax_failed;
        }
        vector const w = A2 - A1;
        // Nearest points of the two tangent lines. With A1 = (0,0,0), u1 = (1,0,0), A2 = (2,-1,0)
        // and u2 = (0,1,0), n is (0,0,1) and w is (2,-1,0). F1 moves 2 along u1 and F2 moves 1
        // along u2, so both arrive at (2,0,0).
        position const F1 = A1 + ((w % (u2 * n)) / nn) * u1;
        position const F2 = A2 + ((w % (u1 * n)) / nn) * u2;
        position const previous = r->point;
        r->point = interpolate(0.5, F1, F2);
        // Measured from the feet of this pass, before the move: a small sum means that both curves
        // really pass through the new point.
        double const e1 = (A1 - r->point).len(), e2 = (A2 - r->point).len();
        if (tracing(35)) {
            obri_fprintf(fp, "Current position is at ( ");
            r->point.debug(fp);
            obri_fprintf(fp, " )\n");
            obri_fprintf(fp, "Foot 1 is at ( ");
            A1.debug(fp);
            obri_fprintf(fp, " )\n\twith parameter %g and error %g\n", r->param1, e1);
            obri_fprintf(fp, "Foot 2 is at ( ");
            A2.debug(fp);
            obri_fprintf(fp, " )\n\twith parameter %g and error %g\n", r->param2, e2);
        }
        if (e1 + e2 >= resabs) {
            // The point stands still although the feet are apart, so the curves do not meet here
            // and further passes would change nothing.
            if ((r->point - previous).len() >= resabs)
                continue;
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(fp, "No progress.\n");
            return relax_failed;
        }
        // Speed times parameter difference approximates the length of curve between the two
        // parameters. With a speed of 2 and a difference of 3 resabs it is 6 resabs, less than the
        // 10 required, so both parameters count as one place.
        double const delta = fabs(r->param2 - r->param1);
        if (10.0 * resabs > l1 * delta || 10.0 * resabs > l2 * delta) {
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(fp, "Relaxed to a cusp.\n");
            return relax_failed;
        }
        return relax_refined;
    }
}

}  // namespace

void zk_refine_intersections(curve_curve_int *&list, intcurve const &c1, intcurve const &c2, int reversed1,
                             int reversed2, int delete_failures) {
    FILE *fp = debug_file_ptr;
    if (tracing(DEBUG_FLOW))
        obri_fprintf(fp, "\n...Refining intersections\n");
    double const s1 = reversed1 ? -1.0 : 1.0, s2 = reversed2 ? -1.0 : 1.0;
    curve_curve_int *head = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        head = new curve_curve_int(list, position(0, 0, 0), 0.0, 0.0);
        // The chain hangs on head alone during the work; the caller gets it back in the catch
        // block, which also runs without an error.
        list = nullptr;
        curve_curve_int *p = head;
        // p stays one record behind r, so a record can be unlinked through p->next.
        while (curve_curve_int *r = p->next) {
            if (tracing(35)) {
                obri_fprintf(fp, "\nRelaxing ( ");
                r->point.debug(fp);
                obri_fprintf(fp, " ) at\n");
                obri_fprintf(fp, "\tcoedge parameters %g and %g\n", r->param1, r->param2);
            }
            relax_end const end = relax(r, c1, c2, s1, s2);
            // A failed record that is kept still holds the point and parameters of the last pass,
            // not those it came with.
            if (end == relax_failed && delete_failures) {
                p->next = r->next;
                r->next = nullptr;
                delete r;
                continue;
            }
            if (end == relax_limit && tracing(DEBUG_DETAILS))
                obri_fprintf(fp, "Iteration limit exceeded.\n");
            p = r;
        }
    EXCEPTION_CATCH(true)
        // What is left of the list goes back to the caller, also on an error.
        if (head) {
            list = head->next;
            head->next = nullptr;
            delete head;
        }
    EXCEPTION_END
}
