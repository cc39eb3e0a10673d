/*
 * Numbers a body's entities by the place where a fixed walk first meets them, then compares those
 * numbers instead of pointers to tell whether two bodies are linked alike. topology_walk does all
 * its work in its constructor and is only read afterwards. compare_bodies finishes both walks,
 * gives up on a fault or on unequal counts, and only then lets the comparer go through the places
 * one by one. The same list serves walked_faces and walked_edges, which filter it, and
 * lose_body_tree, which needs it complete before it loses anything.
 */
#pragma once
// Structural comparison of two bodies by a walk: body, lumps, shells, subshells, faces (in the
// shell's walk order), loops, coedge rings, edges with their partner rings, vertices with
// their vertex-edge attributes, wires, and the geometry they use. The walk checks the owner
// links and rings it passes; the comparison then asks that the two walks met entities of the
// same classes in the same order, that every reference of the one leads to the entity at the
// same place in the other, and that senses, flags, geometry and use counts agree. The
// containment of a single-sided face means nothing and is not compared.

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/attrib_vertedge.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"

namespace obri_test {

// What a walk of a body met, in order, and the broken links it saw.
class topology_walk {
public:
    // Holds each entity once, at the place where it was first met. index() hands out these places,
    // so the list must stay as add() built it.
    std::vector<ENTITY *> order;
    // In the order found. One broken link can cause further faults, so the first entry is the one
    // compare_bodies reports.
    std::vector<std::string> faults;
    // Subshells, faces, coedges, edges and vertices are counted when first added; lumps, shells,
    // loops and wires at every visit.
    int lumps = 0, shells = 0, subshells = 0, faces = 0, loops = 0, coedges = 0, edges = 0, vertices = 0,
        wires = 0;

    // The whole walk runs here. A null body leaves one fault and an empty order. Otherwise the
    // body takes place 0, its lumps follow with all that hangs below them, and the body's own
    // wires come last.
    explicit topology_walk(BODY *body) {
        if (!body) {
            fault("no body");
            return;
        }
        add(body);
        for (LUMP *l = body->lump(); l && guard(); l = l->next()) {
            add(l);
            ++lumps;
            expect(l->body() == body, "lump's body");
            for (SHELL *s = l->shell(); s && guard(); s = s->next())
                walk_shell(s, l);
        }
        for (WIRE *w = body->wire(); w && guard(); w = w->next())
            walk_wire(w, body);
    }

    // The place of e in order, -1 for a null pointer, -2 for an entity the walk never met. With
    // one lump and one shell, the body is 0, the lump 1 and the shell 2.
    int index(ENTITY const *e) const {
        if (!e)
            return -1;
        auto it = at_.find(e);
        return it == at_.end() ? -2 : it->second;
    }

private:
    std::map<ENTITY const *, int> at_;
    // One count for the whole walk, shared by the nested loops, so that once it runs out they all
    // stop.
    int steps_ = 0;

    void fault(std::string const &what) { faults.push_back(what); }
    // Records a broken link and lets the walk go on, so callers must still test a pointer before
    // following it. The step in the message is the number of entities recorded so far, not steps_.
    void expect(bool ok, char const *what) {
        if (!ok)
            fault(std::string(what) + " broken at step " + std::to_string(order.size()));
    }
    // Stops a walk that runs round a broken ring for ever.
    bool guard() {
        // The first 99999 calls succeed. A sound body that needs more steps than that is cut off
        // too.
        if (++steps_ < 100000)
            return true;
        // Equality, not >=, so that the fault is recorded once although the outer loops go on
        // asking while they unwind.
        if (steps_ == 100000)
            fault("walk does not end");
        return false;
    }
    // True only when e is new. Null and repeated entities are ignored, so optional geometry and
    // attributes can be passed without a test, and a surface shared by two faces is entered with
    // the first of them.
    bool add(ENTITY *e) {
        if (!e || at_.count(e))
            return false;
        // Must come before push_back: the size at this point is the place e is about to take.
        at_[e] = (int)order.size();
        order.push_back(e);
        return true;
    }

    // Goes depth first: a subshell, then everything below its child, then its sibling. The top
    // level is called with a null parent, which is what those subshells must answer.
    void walk_subshells(SUBSHELL *first, SUBSHELL *parent) {
        for (SUBSHELL *ss = first; ss && guard(); ss = ss->sibling()) {
            if (add(ss))
                ++subshells;
            expect(ss->parent() == parent, "subshell's parent");
            walk_subshells(ss->child(), ss);
        }
    }

    void walk_shell(SHELL *s, LUMP *l) {
        add(s);
        ++shells;
        expect(s->lump() == l, "shell's lump");
        walk_subshells(s->subshell(), nullptr);
        for (FACE *f = s->face(); f && guard(); f = f->next()) {
            // A repeated face means the list has run into itself, so it is reported here at once
            // instead of running until guard() gives out.
            if (!add(f)) {
                fault("face met twice");
                break;
            }
            ++faces;
            expect(f->shell() == s, "face's shell");
            add(f->geometry());
            for (LOOP *lp = f->loop(); lp && guard(); lp = lp->next()) {
                add(lp);
                ++loops;
                expect(lp->face() == f, "loop's face");
                walk_ring(lp);
            }
        }
        for (WIRE *w = s->wire(); w && guard(); w = w->next())
            walk_wire(w, s);
    }

    void walk_ring(LOOP *lp) {
        COEDGE *const start = lp->start();
        expect(start != nullptr, "loop's start");
        COEDGE *c = start;
        // Ends at the start coedge, at a null next or when guard() gives out. A null next fails
        // both checks below, so an open loop is a fault. A ring that closes on some coedge other
        // than the start never gets back and is caught by guard().
        while (c && guard()) {
            walk_coedge(c, lp);
            expect(c->next() && c->next()->previous() == c, "coedge ring");
            expect(c->next() && c->end() == c->next()->start(), "coedge chain of vertices");
            c = c->next();
            if (c == start)
                break;
        }
    }

    void walk_wire(WIRE *w, ENTITY *owner) {
        add(w);
        ++wires;
        expect(w->owner() == owner, "wire's owner");
        // The coedges reached by next, previous and partner.
        std::vector<COEDGE *> work{w->coedge()};
        // Kept per wire and apart from at_: a coedge already recorded through another wire must
        // still be followed here, or the rest of this wire could be missed.
        std::map<COEDGE *, bool> seen;
        // Goes by index because the loop body appends to work, which can reallocate and would
        // invalidate iterators. Null entries are skipped, so a wire without a coedge passes
        // without a fault.
        for (size_t i = 0; i < work.size() && guard(); ++i) {
            COEDGE *c = work[i];
            if (!c || seen[c])
                continue;
            seen[c] = true;
            // Wires meet at shared edges, so a partner may belong to another wire.
            expect(is_WIRE(c->owner()) || is_SHELL(c->owner()), "wire coedge's owner");
            // The null owner switches off the exact owner test, since the coedge may be another
            // wire's.
            walk_coedge(c, nullptr);
            work.push_back(c->next());
            work.push_back(c->previous());
            work.push_back(c->partner());
        }
    }

    // Records the coedge and, on the first visit to its edge, the edge with its curve, partner
    // ring and vertices. Later coedges of the same edge return early, so each ring is checked
    // once.
    void walk_coedge(COEDGE *c, ENTITY *owner) {
        if (add(c))
            ++coedges;
        expect(!owner || c->owner() == owner, "coedge's owner");
        EDGE *e = c->edge();
        expect(e != nullptr, "coedge's edge");
        if (!e || !add(e))
            return;
        ++edges;
        add(e->geometry());
        // The partner ring from the edge's coedge: every member on this edge, back to the start.
        COEDGE *const first = e->coedge();
        bool met = false;
        // A lone coedge has a null partner and leaves k null, which is accepted. Two partners run
        // first, second, first and leave k at first. A chain first, second, null also leaves k
        // null, but first has a partner, so it is a fault.
        COEDGE *k = first;
        while (k && guard()) {
            expect(k->edge() == e, "partner's edge");
            met = met || k == c;
            k = k->partner();
            if (k == first)
                break;
        }
        expect(first != nullptr && (first->partner() == nullptr || k == first), "partner ring");
        expect(met, "coedge in its edge's partner ring");
        // A closed edge gives the same vertex twice; the second add() fails, so it is counted and
        // checked once.
        for (VERTEX *v : {e->start(), e->end()}) {
            expect(v != nullptr, "edge's vertex");
            if (!v || !add(v))
                continue;
            ++vertices;
            add(v->geometry());
            expect(v->count_edges() >= 1, "vertex records an edge");
            for (int i = 0; i < v->count_edges(); ++i) {
                EDGE *ve = v->edge(i);
                expect(ve && (ve->start() == v || ve->end() == v), "vertex's edge ends at it");
            }
            // Entered in order so that the comparer can check its slots too; a vertex without the
            // attribute adds nothing.
            add(find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_VERTEDGE_TYPE));
        }
    }
};

// The faces, and the edges, of a body in the order the walk meets them.
inline std::vector<FACE *> walked_faces(BODY *b) {
    std::vector<FACE *> out;
    // The temporary walk lives until the loop ends because order is a data member of it; an
    // accessor returning a reference would not keep it alive. Faults are not looked at here.
    for (ENTITY *e : topology_walk(b).order)
        if (is_FACE(e))
            out.push_back(static_cast<FACE *>(e));
    return out;
}
inline std::vector<EDGE *> walked_edges(BODY *b) {
    std::vector<EDGE *> out;
    for (ENTITY *e : topology_walk(b).order)
        if (is_EDGE(e))
            out.push_back(static_cast<EDGE *>(e));
    return out;
}

namespace compare_detail {

// Compares two finished walks place by place. It keeps references, so both walks must outlive it.
class comparer {
    topology_walk const &a_;
    topology_walk const &b_;
    std::string what_;

public:
    comparer(topology_walk const &a, topology_walk const &b) : a_(a), b_(b) {}
    std::string const &what() const { return what_; }

    // Keeps the first difference only; later calls leave the text alone. It always answers false,
    // so that the checks can return its result directly.
    bool differ(char const *field, size_t i) {
        if (what_.empty())
            what_ = std::string(field) + " differs at entity " + std::to_string(i) + " (" +
                    a_.order[i]->type_name() + ")";
        return false;
    }
    // Two references agree when both are null or both lead to the same place. Both walks must be
    // complete, since a reference often leads to an entity met later.
    bool same_ref(ENTITY const *x, ENTITY const *y, char const *field, size_t i) {
        int const ix = a_.index(x), iy = b_.index(y);
        // An entity missed by its walk counts as a difference even when both sides give -2, as
        // nothing then shows that the two correspond.
        if (ix == -2 || iy == -2 || ix != iy)
            return differ(field, i);
        return true;
    }
    bool same_value(long x, long y, char const *field, size_t i) { return x == y || differ(field, i); }

    // The index must be valid in both orders. Checks go on after a difference, but what() keeps
    // the first.
    void entity(size_t i) {
        ENTITY *x = a_.order[i], *y = b_.order[i];
        // Must come first: the casts below test only x and rely on y being of the same class.
        if (x->identity() != y->identity()) {
            differ("class", i);
            return;
        }
        if (is_BODY(x)) {
            auto *p = static_cast<BODY *>(x), *q = static_cast<BODY *>(y);
            same_ref(p->lump(), q->lump(), "lump", i);
            same_ref(p->wire(), q->wire(), "wire", i);
            // Only the presence of a transform is compared, not its contents; the same holds for a
            // coedge's pcurve.
            same_value(p->transform() != nullptr, q->transform() != nullptr, "transform", i);
        } else if (is_LUMP(x)) {
            auto *p = static_cast<LUMP *>(x), *q = static_cast<LUMP *>(y);
            same_ref(p->next(), q->next(), "next", i);
            same_ref(p->shell(), q->shell(), "shell", i);
            same_ref(p->body(), q->body(), "body", i);
        } else if (is_SHELL(x)) {
            auto *p = static_cast<SHELL *>(x), *q = static_cast<SHELL *>(y);
            same_ref(p->next(), q->next(), "next", i);
            same_ref(p->subshell(), q->subshell(), "subshell", i);
            same_ref(p->face_list(), q->face_list(), "face list", i);
            same_ref(p->wire_list(), q->wire_list(), "wire list", i);
            same_ref(p->lump(), q->lump(), "lump", i);
        } else if (is_SUBSHELL(x)) {
            auto *p = static_cast<SUBSHELL *>(x), *q = static_cast<SUBSHELL *>(y);
            same_ref(p->parent(), q->parent(), "parent", i);
            same_ref(p->sibling(), q->sibling(), "sibling", i);
            same_ref(p->child(), q->child(), "child", i);
            same_ref(p->face_list(), q->face_list(), "face list", i);
            same_ref(p->wire_list(), q->wire_list(), "wire list", i);
        } else if (is_FACE(x)) {
            auto *p = static_cast<FACE *>(x), *q = static_cast<FACE *>(y);
            // The walk went by next(); comparing next_in_list() checks the stored lists as well,
            // so equal walk orders alone are not enough.
            same_ref(p->next_in_list(), q->next_in_list(), "next", i);
            same_ref(p->loop(), q->loop(), "loop", i);
            same_ref(p->shell(), q->shell(), "shell", i);
            same_ref(p->subshell(), q->subshell(), "subshell", i);
            same_ref(p->geometry(), q->geometry(), "surface", i);
            same_value(p->sense(), q->sense(), "sense", i);
            same_value(p->sides(), q->sides(), "sides", i);
            if (p->sides() == 1)  // containment means something on double-sided faces only
                same_value(p->cont(), q->cont(), "containment", i);
        } else if (is_LOOP(x)) {
            auto *p = static_cast<LOOP *>(x), *q = static_cast<LOOP *>(y);
            same_ref(p->next(), q->next(), "next", i);
            same_ref(p->start(), q->start(), "start", i);
            same_ref(p->face(), q->face(), "face", i);
        } else if (is_COEDGE(x)) {
            auto *p = static_cast<COEDGE *>(x), *q = static_cast<COEDGE *>(y);
            same_ref(p->next(), q->next(), "next", i);
            same_ref(p->previous(), q->previous(), "previous", i);
            same_ref(p->partner(), q->partner(), "partner", i);
            same_ref(p->edge(), q->edge(), "edge", i);
            same_ref(p->owner(), q->owner(), "owner", i);
            same_value(p->geometry() != nullptr, q->geometry() != nullptr, "pcurve", i);
            same_value(p->sense(), q->sense(), "sense", i);
        } else if (is_EDGE(x)) {
            auto *p = static_cast<EDGE *>(x), *q = static_cast<EDGE *>(y);
            same_ref(p->start(), q->start(), "start", i);
            same_ref(p->end(), q->end(), "end", i);
            same_ref(p->coedge(), q->coedge(), "coedge", i);
            same_ref(p->geometry(), q->geometry(), "curve", i);
            same_value(p->sense(), q->sense(), "sense", i);
        } else if (is_VERTEX(x)) {
            auto *p = static_cast<VERTEX *>(x), *q = static_cast<VERTEX *>(y);
            same_ref(p->edge(), q->edge(), "edge field", i);
            same_ref(p->geometry(), q->geometry(), "point", i);
            // The edges are read only when the counts agree, so k is valid on both sides. Their
            // order matters: the same edges listed differently count as a difference.
            if (same_value(p->count_edges(), q->count_edges(), "edge count", i))
                for (int k = 0; k < p->count_edges(); ++k)
                    same_ref(p->edge(k), q->edge(k), "edge", i);
        } else if (is_WIRE(x)) {
            auto *p = static_cast<WIRE *>(x), *q = static_cast<WIRE *>(y);
            same_ref(p->next_in_list(), q->next_in_list(), "next", i);
            same_ref(p->coedge(), q->coedge(), "coedge", i);
            same_ref(p->owner(), q->owner(), "owner", i);
            same_ref(p->subshell(), q->subshell(), "subshell", i);
            same_value(p->cont(), q->cont(), "containment", i);
        } else if (is_ATTRIB_VERTEDGE(x)) {
            auto *p = static_cast<ATTRIB_VERTEDGE *>(x), *q = static_cast<ATTRIB_VERTEDGE *>(y);
            same_ref(p->entity(), q->entity(), "owner", i);
            same_value(p->slot_count(), q->slot_count(), "slot count", i);
            // Stops at the shorter list, because a differing slot count has been noted but has not
            // ended the check.
            for (int k = 0; k < p->slot_count() && k < q->slot_count(); ++k)
                same_ref(p->edge(k), q->edge(k), "slot", i);
        } else if (is_SURFACE(x)) {
            auto *p = static_cast<SURFACE *>(x), *q = static_cast<SURFACE *>(y);
            same_value(p->use_count(), q->use_count(), "use count", i);
            same_value(p->equation() == q->equation(), true, "surface", i);
        } else if (is_CURVE(x)) {
            auto *p = static_cast<CURVE *>(x), *q = static_cast<CURVE *>(y);
            same_value(p->use_count(), q->use_count(), "use count", i);
            same_value(p->equation() == q->equation(), true, "curve", i);
        } else if (is_APOINT(x)) {
            auto *p = static_cast<APOINT *>(x), *q = static_cast<APOINT *>(y);
            same_value(p->use_count(), q->use_count(), "use count", i);
            position const &u = p->coords(), &w = q->coords();
            // Exact equality without a tolerance: a difference in the last bit of a coordinate
            // counts.
            same_value(u.x() == w.x() && u.y() == w.y() && u.z() == w.z(), true, "coordinates", i);
        }
    }
};

}  // namespace compare_detail

// Empty when the two bodies are structurally the same, else what differs first.
inline std::string compare_bodies(BODY *a, BODY *b) {
    topology_walk wa(a), wb(b);
    if (!wa.faults.empty())
        return "first body: " + wa.faults[0];
    if (!wb.faults.empty())
        return "second body: " + wb.faults[0];
    // Needed before the loop below, which uses one index for both orders.
    if (wa.order.size() != wb.order.size())
        return "entity counts " + std::to_string(wa.order.size()) + " and " + std::to_string(wb.order.size());
    compare_detail::comparer c(wa, wb);
    for (size_t i = 0; i < wa.order.size() && c.what().empty(); ++i)
        c.entity(i);
    return c.what();
}

// Loses every topology entity the walk of the body meets; their geometry and attributes go
// with them. Run it inside a board.
inline void lose_body_tree(BODY *body) {
    // The walk ends before anything is lost, so no link of a lost entity has to be followed. Each
    // entity is in order once and so is lost once; a null body gives an empty list and nothing
    // happens.
    topology_walk walk(body);
    for (ENTITY *e : walk.order)
        if (is_BODY(e) || is_LUMP(e) || is_SHELL(e) || is_SUBSHELL(e) || is_FACE(e) || is_LOOP(e) ||
            is_COEDGE(e) || is_EDGE(e) || is_VERTEX(e) || is_WIRE(e))
            e->lose();
}

}  // namespace obri_test
