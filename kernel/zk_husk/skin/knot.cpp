/*
 * Keeps parameter values in an ascending chain: adds, merges and trims them, and turns steps into
 * running sums or fractions. The list owns its nodes, so assignment builds new ones and clear
 * deletes them. The cached last node is only a hint: insert and merge can leave it behind, and
 * get_last then walks on to the real end. Code that deletes a single node has to pass it to forget
 * first. The ordered operations rely on ascending values, which append does not check.
 */
#include "kernel/zk_husk/skin/knot.h"

#include <math.h>

#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
// The test is strict, so two values exactly resabs apart count as different.
bool same_value(double a, double b) { return fabs(a - b) < resabs; }
}  // namespace

// The cache must never name a node that is gone.
void knot::forget(node *n) {
    if (last == n)
        last = nullptr;
}

// Both pointers are nulled first because the assignment begins with clear, which would otherwise
// walk an uninitialised chain.
knot::knot(knot const &other) : first(nullptr), last(nullptr) { *this = other; }

knot::~knot() { clear(); }

knot &knot::operator=(knot const &other) {
    // Without this test, self-assignment would clear the very list it is about to copy.
    if (this == &other)
        return *this;
    clear();
    // Appending one by one sets the cache; the copy keeps it unset as a fresh list would.
    node *tail = nullptr;
    for (node const *p = other.first; p; p = p->get_next()) {
        node *n = new node(nullptr, p->get_param());
        if (tail)
            tail->set_next(n);
        else
            first = n;
        tail = n;
    }
    return *this;
}

void knot::clear() {
    node *p = first;
    while (p) {
        // The successor has to be read before its node is deleted.
        node *n = p->get_next();
        delete p;
        p = n;
    }
    first = nullptr;
    last = nullptr;
}

node *knot::get_last() {
    if (first == nullptr)
        return nullptr;
    // The cached node counts only while it has no successor. After append(1) and insert(2) the
    // cache still names 1, whose successor is now 2, so the walk below finds 2 and caches it.
    if (last != nullptr && last->get_next() == nullptr)
        return last;
    node *p = first;
    while (p->get_next())
        p = p->get_next();
    last = p;
    return p;
}

int knot::count() const {
    int n = 0;
    for (node const *p = first; p; p = p->get_next())
        ++n;
    return n;
}

void knot::append(double x) {
    node *n = new node(nullptr, x);
    node *tail = get_last();
    if (tail)
        tail->set_next(n);
    else
        first = n;
    last = n;
}

void knot::insert(double x) {
    if (first == nullptr) {
        first = new node(nullptr, x);
        return;
    }
    node *q = first;
    while (q) {
        node *s = q->get_next();
        double const qv = q->get_param();
        // Both neighbours are compared before any ordering, so a value just short of an existing
        // one is dropped instead of being linked in front of it.
        if (same_value(qv, x) || (s && same_value(s->get_param(), x)))
            return;
        if (s == nullptr && qv < x) {
            q->set_next(new node(nullptr, x));
            return;
        }
        // With 0 and 1 in the list, 0.5 passes here at node 0 and is linked between the two.
        if (s && qv < x && x < s->get_param()) {
            q->set_next(new node(s, x));
            return;
        }
        // Only the first node needs this case: further on, the comparison with the successor has
        // already placed a smaller value.
        if (q == first && qv > x) {
            first = new node(q, x);
            return;
        }
        if (s == nullptr || s->get_param() > x)
            return;
        q = s;
    }
}

void knot::merge(knot *other) {
    if (other == nullptr || other->first == nullptr)
        return;
    if (first == nullptr) {
        for (node const *p = other->first; p; p = p->get_next())
            append(p->get_param());
        return;
    }
    // The other list is ascending: each walk starts where the previous value went in.
    node *start = first;
    // Merging 0.5 and 2 into 0 and 1: 0.5 goes between the two and becomes the start, then 2 walks
    // on from there past 1 to the end. A value already present leaves the start where it was.
    for (node const *p = other->first; p; p = p->get_next()) {
        double const y = p->get_param();
        node *q = start;
        while (q) {
            node *s = q->get_next();
            double const qv = q->get_param();
            if (same_value(qv, y) || (s && same_value(s->get_param(), y)))
                break;
            if (s == nullptr && qv < y) {
                node *n = new node(nullptr, y);
                q->set_next(n);
                start = n;
                break;
            }
            if (s && qv < y && y < s->get_param()) {
                node *n = new node(s, y);
                q->set_next(n);
                start = n;
                break;
            }
            if (q == first && qv > y) {
                first = new node(q, y);
                start = first;
                break;
            }
            if (s == nullptr || s->get_param() > y)
                break;
            q = s;
        }
    }
}

void knot::cull(double a, double b) {
    if (first == nullptr) {
        first = new node(new node(nullptr, b), a);
        return;
    }
    // Lower end.
    node *holder = nullptr;  // the node holding a
    int put_in_front = 0;
    for (;;) {
        node *f = first;
        double const fv = f->get_param();
        node *s = f->get_next();
        if (same_value(fv, a)) {
            f->set_param(a);
            holder = f;
            break;
        }
        if (fv < a) {
            if (s && s->get_param() > a) {
                f->set_param(a);
                holder = f;
                break;
            }
            // The successor does not exceed a, so this node is not needed to hold it. The list
            // moves on to the successor before the node goes.
            if (s) {
                first = s;
                forget(f);
                delete f;
                continue;
            }
            // The whole list lies below a: its final node is raised to a, and b follows.
            f->set_param(a);
            f->set_next(new node(nullptr, b));
            return;
        }
        first = new node(f, a);
        holder = first;
        put_in_front = 1;
        break;
    }
    // Upper end, from the node holding a, or from the old first node when a went in front.
    node *q = put_in_front ? holder->get_next() : holder;
    // The loop below always sets this, since q starts at a real node and a node without successor
    // gets b behind it.
    node *b_node = nullptr;
    while (q) {
        node *s = q->get_next();
        double const qv = q->get_param();
        if (same_value(qv, b)) {
            q->set_param(b);
            b_node = q;
            break;
        }
        if (qv > b) {
            // Only a node past a can be here: b goes in front of it, after a.
            node *prev = holder;
            while (prev->get_next() != q)
                prev = prev->get_next();
            b_node = new node(q, b);
            prev->set_next(b_node);
            break;
        }
        if (s == nullptr) {
            b_node = new node(nullptr, b);
            q->set_next(b_node);
            break;
        }
        if (s->get_param() > b && !same_value(s->get_param(), b)) {
            b_node = new node(s, b);
            q->set_next(b_node);
            break;
        }
        q = s;
    }
    // The chain is ended at b before the nodes past it are deleted.
    node *p = b_node->get_next();
    b_node->set_next(nullptr);
    while (p) {
        node *n = p->get_next();
        forget(p);
        delete p;
        p = n;
    }
}

void knot::sum_params() {
    node *prev = first;
    if (prev == nullptr)
        return;
    // The previous node already holds its new value when it is added, so 1, 2, 3 become 1, 3, 6.
    for (node *p = prev->get_next(); p; prev = p, p = p->get_next())
        p->set_param(p->get_param() + prev->get_param());
}

void knot::normalise() {
    node *tail = get_last();
    // Nothing to divide by: the list stays as it is.
    if (tail == nullptr || tail->get_param() == 0.0)
        return;
    // The divisor is saved because the last node is itself divided by it: 1, 3, 6 become 1/6, 1/2,
    // 1.
    double const total = tail->get_param();
    for (node *p = first; p; p = p->get_next())
        p->set_param(p->get_param() / total);
}

knot knot::operator-(knot const &other) const {
    knot result;
    node const *cursor = first;
    for (node const *o = other.first; o; o = o->get_next()) {
        double const y = o->get_param();
        node const *p = cursor;
        while (p && p->get_param() < y && !same_value(p->get_param(), y)) {
            result.append(p->get_param());
            p = p->get_next();
        }
        if (p && same_value(p->get_param(), y))
            cursor = p->get_next();
    }
    return result;
}

void knot::dump() const {
    if (first == nullptr)
        obri_printf("No Nodes found in knot.\n");
    int i = 0;
    // The format shows six decimals, so values that differ only beyond them print alike.
    for (node const *p = first; p; p = p->get_next())
        obri_printf("Node # %d = %f\n", i++, p->get_param());
    obri_printf("\n");
}
