/*
 * Trims an offset wire held as a list of segments and rebuilds the body from what remains. An open
 * wire with a varying distance first gets temporary end caps; then the segments are cut against
 * the distance, moved to a working list and marked inside or outside. Two sweeps over those marks,
 * one in each direction, spread the inside state along runs. Segments still outside are joined
 * into wires, and entities the body no longer reaches are lost last, by comparing what it held
 * before and after.
 */
#include "offset/zk_husk/cur_off/trim_offset_wire.h"

#include <math.h>

#include <vector>

#include "kernel/geomhusk/zk_entity_lists.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/ellipse_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/zk_husk/cur_off/attrib_offrel.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "offset/zk_husk/cur_off/offset_segment.h"

namespace {

double gap(position const &a, position const &b) { return (a - b).len(); }

// The last coedge of a wire's ring: the previous of its first.
COEDGE *last_of(WIRE *w) { return w->coedge()->previous(); }

// Temporary caps at the ends of an open wire offset by a varying distance, so that the ends of
// the offset are rated against the original's ends too.
void add_offset_extensions(offset_segment_list &list) {
    // The caps are built on the original wire's ends but linked to the offset's first and last
    // coedges.
    offset_segment *first_seg = list.first_segment();
    offset_segment *last_seg = list.last_segment();
    if (!first_seg || !first_seg->original_coedge())
        return;
    WIRE *original = first_seg->original_coedge()->wire();
    if (!original)
        return;
    COEDGE *first = start_of_wire_chain(original);
    COEDGE *last = first;
    // Stops at a null next, a next that is the coedge itself, or a return to the start, so open
    // and closed chains both end.
    while (last->next() && last->next() != last && last->next() != first)
        last = last->next();
    position const Ps = coedge_start_pos(first), Pe = coedge_end_pos(last);
    // Ends that meet leave nothing to cap.
    if (gap(Ps, Pe) <= resabs)
        return;
    law *d = list.distance();
    if (!d || d->constant())
        return;
    double const d1 = d->eval(1.0);
    // A zero distance gives a circle of no radius: there is nothing to cap.
    if (fabs(d1) <= resabs)
        return;
    if (trim_offset_wire_module_header.level >= 20)
        obri_fprintf(debug_file_ptr, "...Adding extensions\n");
    unit_vector const N = list.normal();
    COEDGE *off_first = first_seg->coedge(), *off_last = last_seg->coedge();
    // The start cap.
    vector const ts = coedge_start_dir(first);
    // Perpendicular to the wire in its plane. With N = z, a start direction of x and d1 = 2, the
    // vertex lies 2 along +y from Ps, and the arc about Ps runs from there to the offset's start.
    vector const vs = (N * ts) * d1;
    auto *vs_vertex = new VERTEX(new APOINT(Ps + vs));
    auto *start_edge = new EDGE(vs_vertex, off_first->start(), new ELLIPSE(Ps, normalise(ts * vs), vs, 1.0), 0);
    auto *start_cap = new COEDGE(start_edge, 0, nullptr, off_first);
    // A coedge that is its own previous marks the start of an open chain.
    start_cap->set_previous(start_cap);
    start_cap->set_owner(off_first->owner());
    // The end cap.
    vector const te = coedge_end_dir(last);
    // The cross product is the other way round here, hence Pe - ve below: with the same N,
    // direction and d1, ve is 2 along -y and the vertex again lies on the +y side.
    vector const ve = (te * N) * d1;
    auto *ve_vertex = new VERTEX(new APOINT(Pe - ve));
    auto *end_edge = new EDGE(off_last->end(), ve_vertex, new ELLIPSE(Pe, normalise(ve * te), ve, 1.0), 0);
    auto *end_cap = new COEDGE(end_edge, 0, off_last, nullptr);
    end_cap->set_next(end_cap);
    end_cap->set_owner(off_last->owner());
    auto *s = new offset_segment(start_cap, first->start());
    // The mark by which build_trimmed_wires finds the caps and takes them off again.
    s->set_extension();
    list.insert_segment(s, list.head());
    auto *e = new offset_segment(end_cap, last->end());
    e->set_extension();
    list.insert_segment(e, list.last_segment());
}

// Gives c's edge the vertex v at c's start.
void take_start(COEDGE *c, VERTEX *v) {
    // A reversed coedge starts at its edge's end.
    if (c->sense())
        c->edge()->set_end(v);
    else
        c->edge()->set_start(v);
}

// c joins the wire whose last coedge ends where c starts (the current one first), or starts a
// new wire at the end of the chain.
void join_coedge_to_wires(WIRE *&current, WIRE *first, COEDGE *c) {
    position const P = coedge_start_pos(c);
    WIRE *found = nullptr;
    // Several wires may end at this point; trying the current one first lets a run of segments go
    // on in the wire it began in.
    if (gap(P, coedge_end_pos(last_of(current))) < resabs)
        found = current;
    for (WIRE *w = first; w && !found; w = w->next_in_list())
        if (gap(P, coedge_end_pos(last_of(w))) < resabs)
            found = w;
    if (found) {
        current = found;
        // Both ends are read before relinking, because last_of depends on the ring being changed.
        // With A and B in the ring, C goes between B and A, and A stays the wire's first coedge.
        COEDGE *head = found->coedge(), *tail = last_of(found);
        c->set_wire(found);
        head->set_previous(c);
        tail->set_next(c);
        c->set_previous(tail);
        c->set_next(head);
        // The points agree within resabs but the vertices may be two; c takes over the tail's, so
        // the joint has one vertex.
        if (c->start() != tail->end())
            take_start(c, tail->end());
    } else {
        // A ring of one coedge, so that last_of gives c itself and the next segment can be joined
        // to it.
        c->set_next(c);
        c->set_previous(c);
        auto *w = new WIRE(c, nullptr);
        c->set_wire(w);
        WIRE *end = first;
        while (end->next_in_list())
            end = end->next_in_list();
        end->set_next(w);
        current = w;
        // Just a new wire needs this: a joined coedge starts at a vertex the tail already set up.
        c->start()->set_edge(c->edge());
    }
    c->end()->set_edge(c->edge());
}

void lose_offrel_attribs(ENTITY *e) {
    EXCEPTION_BEGIN
        ENTITY_LIST all;
    EXCEPTION_TRY
        zk_seed_list(e, all);
        // The coedges first: the walk reaches the attributes too, and a lost one may be gone.
        std::vector<ENTITY *> coedges;
        for (int i = 0; i < all.count(); ++i)
            if (ENTITY *c = all[i]; c && is_COEDGE(c))
                coedges.push_back(c);
        for (ENTITY *c : coedges) {
            for (ATTRIB *a = c->attrib(); a;) {
                // Read before the attribute is lost, after which a must not be touched.
                ATTRIB *n = a->next();
                if (is_ATTRIB_OFFREL(a))
                    a->lose();
                a = n;
            }
        }
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}

// Closes each wire whose ends meet; an open one is opened, or dropped when the offset was
// closed (it is then a left-over).
void close_trimmed_wires(WIRE *&first, ENTITY_LIST &to_delete, int closed) {
    WIRE *before = nullptr;
    for (WIRE *w = first; w;) {
        // Taken first, since dropping w clears its link.
        WIRE *following = w->next_in_list();
        COEDGE *head = w->coedge(), *tail = last_of(w);
        if (gap(coedge_start_pos(head), coedge_end_pos(tail)) < resabs) {
            // The tail takes the head's start vertex, so a closed wire has one vertex at its joint
            // and not two in the same place.
            if (head->start() != tail->end()) {
                if (tail->sense())
                    tail->edge()->set_start(head->start());
                else
                    tail->edge()->set_end(head->start());
                head->start()->set_edge(tail->edge());
            }
            before = w;
        } else if (!closed) {
            // Ends that refer to themselves are what start_of_wire_chain recognises as an open
            // wire.
            head->set_previous(head);
            tail->set_next(tail);
            before = w;
        } else {
            if (before)
                before->set_next(following);
            else
                first = following;
            // Cut from the chain before seeding, so that w no longer leads to the wires that are
            // kept.
            w->set_next(nullptr);
            lose_offrel_attribs(w);
            zk_seed_for_delete(w, to_delete);
        }
        w = following;
    }
}

void build_trimmed_wires(BODY *body, offset_segment_list &list) {
    EXCEPTION_BEGIN
        ENTITY_LIST old;
        ENTITY_LIST now;
    EXCEPTION_TRY
        zk_seed_for_delete(body, old);
        // The caps go before closedness is judged, as the list's real ends are needed for that.
        while (list.first_segment() && list.first_segment()->extension()) {
            offset_segment *s = list.first_segment();
            list.remove_segment(s);
            delete s;
        }
        while (list.last_segment() && list.last_segment()->extension()) {
            offset_segment *s = list.last_segment();
            list.remove_segment(s);
            delete s;
        }
        WIRE *first = nullptr;
        if (list.first_segment()) {
            // Judged from all remaining segments, inside ones included: it tells whether the
            // offset was closed before trimming, not whether a piece is.
            int const closed =
                gap(coedge_start_pos(list.first_segment()->coedge()), coedge_end_pos(list.last_segment()->coedge())) <
                resabs;
            WIRE *current = nullptr;
            for (offset_segment *s = list.first_segment(); s && s != list.tail(); s = s->next()) {
                if (!s->outside())
                    continue;
                COEDGE *c = s->coedge();
                if (list.add_attribs())
                    new ATTRIB_OFFREL(c, *s);
                if (!first) {
                    // The first outside segment makes a ring of one; later ones go through
                    // join_coedge_to_wires, which needs an existing wire.
                    c->set_next(c);
                    c->set_previous(c);
                    first = current = new WIRE(c, nullptr);
                    c->set_wire(first);
                    c->start()->set_edge(c->edge());
                    c->end()->set_edge(c->edge());
                } else {
                    join_coedge_to_wires(current, first, c);
                }
            }
            close_trimmed_wires(first, old, closed);
        }
        // A missing option counts as switched on.
        option_header *dangling = find_option("new_dangling_wires");
        if (!dangling || dangling->on()) {
            SHELL *shells = nullptr;
            for (WIRE *w = first; w;) {
                WIRE *following = w->next_in_list();
                // Each wire gets a shell of its own. Shells are put in front, so wires 1, 2, 3 end
                // up in the order 3, 2, 1.
                shells = new SHELL(nullptr, nullptr, shells);
                shells->set_wire(w);
                w->set_shell(shells);
                // The wires are now reached through their shells, so the chain between them is
                // undone.
                w->set_next(nullptr);
                w = following;
            }
            auto *lump = new LUMP(shells, body->lump());
            lump->set_body(body);
            body->set_lump(lump);
            body->set_wire(nullptr);
        } else {
            body->set_wire(first);
            for (WIRE *w = first; w; w = w->next_in_list())
                w->set_body(body);
        }
        zk_seed_for_delete(body, now);
        // Must come after the new wires are attached: an entity from the old content that the body
        // still reaches is kept, the others are lost.
        for (int i = 0; i < old.count(); ++i)
            if (ENTITY *e = old[i]; e && now.lookup(e) < 0)
                e->lose();
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}

}  // namespace

COEDGE *start_of_wire_chain(WIRE *w) {
    if (!w || !w->coedge())
        return nullptr;
    COEDGE *const start = w->coedge();
    // Walks back from the wire's own coedge, which need not be the first. For an open chain a, b,
    // c with the wire on b it steps to a, whose previous is a itself, and returns a; in a ring it
    // comes back to start.
    COEDGE *c = start;
    for (;;) {
        COEDGE *p = c->previous();
        if (p == nullptr || p == c)
            return c;
        if (p == start)
            return start;
        c = p;
    }
}

void zk_trim_offset_wire(offset_segment_list &list) {
    offset_segment *first = list.first_segment();
    if (!first || !first->coedge())
        return;
    ENTITY *owner = first->coedge()->owner();
    if (!owner || owner->identity(1) != WIRE_TYPE)
        return;
    WIRE *wire = static_cast<WIRE *>(owner);
    BODY *body = wire->body();
    // A wire may hang directly from a body or from a shell, so the body is looked for both ways.
    if (!body && wire->shell() && wire->shell()->lump())
        body = wire->shell()->lump()->body();
    if (!body)
        return;
    EXCEPTION_BEGIN
        offset_segment_list work(list.distance(), list.normal(), list.add_attribs());
    EXCEPTION_TRY
        add_offset_extensions(list);
        for (offset_segment *s = list.first_segment(); s && s != list.tail();) {
            // Taken before the call, so the walk goes on with the segment that followed s,
            // whatever the call puts in between.
            offset_segment *n = s->next();
            s->do_self_intersect(list.distance(), list.normal());
            s = n;
        }
        // Segments are moved, not copied: each is unlinked from list before work takes it, so just
        // one list holds it.
        while (offset_segment *s = list.first_segment()) {
            list.remove_segment(s);
            work.add_segment(s);
        }
        work.close_segments();
        list.empty_list();
        // A run that starts at an inside start goes up to the next inside end, both ways.
        int flag = 0;
        // Take three segments with start and end in/out, out/out and out/in. This sweep marks the
        // first two wholly inside and stops at the third, whose end is inside; the backward sweep
        // then marks the third, and all three go.
        for (offset_segment *s = work.first_segment(); s && s != work.tail(); s = s->next()) {
            if (!flag && !s->start_out())
                flag = 1;
            if (!s->end_out())
                flag = 0;
            if (flag) {
                s->set_start_in();
                s->set_end_in();
            }
        }
        flag = 0;
        for (offset_segment *s = work.last_segment(); s && s != work.head(); s = s->previous()) {
            if (!flag && !s->end_out())
                flag = 1;
            if (!s->start_out())
                flag = 0;
            if (flag) {
                s->set_start_in();
                s->set_end_in();
            }
        }
        if (trim_offset_wire_module_header.level >= 30)
            work.print(debug_file_ptr);
        // Comes last, since it leaves out segments by the marks set above.
        build_trimmed_wires(body, work);
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}
