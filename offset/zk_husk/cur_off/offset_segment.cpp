/*
 * Builds the chain of offset pieces and rates their ends as it grows. add_segment links a piece in
 * front of the tail sentinel, rates it by direction, then passes it with the earlier usable pieces
 * to zk_intersect_segment_pair. split_and_rate applies one crossing to one segment: it marks an
 * existing end or has split insert a new piece right behind. The direction checks and the
 * crossings share the same two end flags. close_segments belongs after the last add_segment, since
 * it compares the last piece with the first.
 */
#include "offset/zk_husk/cur_off/offset_segment.h"

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/zk_husk/query/edge_edge_int.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/intcurve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/straight_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernint/intsfsf/curve_curve_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/zk_husk/cur_off/cci_group.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "offset/zk_husk/cur_off/segment_rating.h"
#include "outside/boolkit/split_edge.h"

namespace {

int edge_has_curve(COEDGE *c) { return c && c->edge() && c->edge()->geometry() != nullptr; }

}  // namespace

offset_segment::offset_segment()
    : next_(nullptr), previous_(nullptr), start_out_(1), end_out_(1), reversed_(0), singular_(0), extension_(0),
      coedge_(nullptr), original_vertex_(nullptr), original_coedge_(nullptr) {}

offset_segment::offset_segment(COEDGE *c, VERTEX *v) : offset_segment() {
    coedge_ = c;
    original_vertex_ = v;
}

offset_segment::offset_segment(COEDGE *c, COEDGE *orig) : offset_segment() {
    coedge_ = c;
    original_coedge_ = orig;
    singular_ = !edge_has_curve(c);
}

offset_segment::offset_segment(COEDGE *c, VERTEX *v, COEDGE *orig) : offset_segment() {
    coedge_ = c;
    original_vertex_ = v;
    original_coedge_ = orig;
    // A piece that carries a vertex is not singular even when its edge has no curve, which matches
    // what the vertex constructor leaves.
    singular_ = v ? 0 : !edge_has_curve(c);
}

int offset_segment::simple_offset() const {
    if (singular_)
        return 1;
    // Guards the dereference below; a piece without a coedge, edge or curve counts as simple.
    if (!edge_has_curve(coedge_))
        return 1;
    return coedge_->edge()->geometry()->identity(2) != INTCURVE_TYPE;
}

// The start of a piece lies after the crossing, so r.after decides here and r.before in set_end.
// With before 1 and after 0, flag 0 moves the start after the crossing inside, while flag 1 moves
// the end before it inside.
void offset_segment::set_start(zk_seg_rating const &r, int flag) {
    if (!start_out_)
        return;
    if ((r.after == 0 && flag == 0) || (r.after == 1 && flag != 0))
        start_out_ = 0;
}

void offset_segment::set_end(zk_seg_rating const &r, int flag) {
    if (!end_out_)
        return;
    if ((r.before == 0 && flag == 0) || (r.before == 1 && flag != 0))
        end_out_ = 0;
}

int offset_segment::split_and_rate(zk_seg_rating const &r, int flag) {
    double const x = flag ? r.cci->param2 : r.cci->param1;
    EDGE *e = coedge_->edge();
    double s = e->start_param(), en = e->end_param();
    // Crossing parameters run along the coedge, so a reversed coedge negates and swaps the edge's
    // bounds: an edge range of 2 to 5 becomes -5 to -2.
    if (coedge_->sense()) {
        double const t = s;
        s = -en;
        en = -t;
    }
    // A crossing at an existing end only rates that end; cutting there would leave a piece of
    // almost no length.
    if (fabs(x - s) < resabs / 2) {
        set_start(r, flag);
        return 0;
    }
    if (fabs(x - en) < resabs / 2) {
        set_end(r, flag);
        return 0;
    }
    split(x);
    // Rating must follow the split, which sets both cut ends outside. This segment now ends at the
    // crossing and next_ starts there.
    set_end(r, flag);
    next_->set_start(r, flag);
    return 1;
}

void offset_segment::split(double t) {
    // The offset coedges of a wire offset run with their edges; a reversed coedge is cut at the
    // edge parameter -t, and the piece before the cut along the coedge is the new edge's.
    EDGE *edge = coedge_->edge();
    int const reversed_coedge = coedge_->sense() != 0;
    // Edge range 0 to 10 on a reversed coedge, cut at t = -3: te is 3, the old edge keeps 0 to 3
    // and the new one gets 3 to 10. The coedge runs from -10 to 0, so its part before the cut is
    // the new edge.
    double const te = reversed_coedge ? -t : t;
    VERTEX *v = new VERTEX(new APOINT(coedge_param_pos(coedge_, t)));
    curve *copy = nullptr;
    curve *before = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        interval const range = edge->param_range();
        double const a = range.start_pt(), b = range.end_pt();
        ENTITY_LIST made;
        zk_split_edge_at_vertex(edge, v, made);
        // Relies on the split recording the new coedge as the first entity in the list.
        COEDGE *other = static_cast<COEDGE *>(made[0]);
        EDGE *second = other->edge();
        edge->set_param_range(interval(a, te));
        // For a simple curve only the parameter ranges are narrowed; an intcurve is also cut in
        // two, so that each edge gets geometry of its own.
        if (!simple_offset()) {
            copy = edge->geometry()->equation().copy_curve();
            // A periodic curve is split at its range start first and the returned part is
            // discarded, so that the cut at ct can then yield the two parts used below.
            if (copy->periodic()) {
                curve *dropped = copy->split(copy->param_range().start_pt());
                delete dropped;
            }
            int const edge_reversed = edge->sense() != 0;
            // The curve of a reversed edge runs against it, so the edge parameter changes sign: te
            // = 3 cuts the curve at -3. The curve part before that point then belongs to the
            // edge's far side, hence the swap below.
            double const ct = edge_reversed ? -te : te;
            before = copy->split(ct, edge_param_pos(edge, te));
            // The first edge keeps the edge's start: the part before the cut on a forward edge.
            curve const &first_part = edge_reversed ? *copy : *before;
            curve const &second_part = edge_reversed ? *before : *copy;
            edge->set_geometry(make_curve(first_part));
            second->set_geometry(make_curve(second_part));
        }
        coedge_->set_partner(nullptr);
        other->set_partner(nullptr);
        second->set_param_range(interval(te, b));
        // Along a reversed coedge the new coedge comes first: this segment takes it, so that the
        // piece after the cut is still the next segment.
        COEDGE *first_coedge = reversed_coedge ? other : coedge_;
        COEDGE *second_coedge = reversed_coedge ? coedge_ : other;
        coedge_ = first_coedge;
        offset_segment *piece = new offset_segment(second_coedge, original_vertex_, original_coedge_);
        piece->extension_ = extension_;
        piece->previous_ = this;
        piece->next_ = next_;
        if (next_)
            next_->previous_ = piece;
        next_ = piece;
        // The old end now belongs to the new piece and takes its rating along. The cut ends start
        // outside because set_start and set_end can only move an end inside.
        piece->end_out_ = end_out_;
        piece->start_out_ = 1;
        end_out_ = 1;
    // The block also runs on normal exit, so the temporary curves are freed whether or not
    // something threw.
    EXCEPTION_CATCH(true)
        delete copy;
        delete before;
    EXCEPTION_END
}

void offset_segment::print(FILE *fp) const {
    obri_fprintf(fp, "\n");
    // The cast keeps only the low bits of the pointer, which serve to match the next and previous
    // entries within one dump.
    obri_fprintf(fp, "Offset segment %x:\n", (unsigned)(uintptr_t)this);
    obri_fprintf(fp, "\tNext segment: %x\n", (unsigned)(uintptr_t)next_);
    obri_fprintf(fp, "\tPrev segment: %x\n", (unsigned)(uintptr_t)previous_);
    obri_fprintf(fp, "\tCoedge: %x ( ", (unsigned)(uintptr_t)coedge_);
    if (coedge_) {
        coedge_start_pos(coedge_).debug(fp);
        obri_fprintf(fp, " ) to ( ");
        coedge_end_pos(coedge_).debug(fp);
    } else {
        obri_fprintf(fp, " ) to ( ");
    }
    obri_fprintf(fp, " )\n");
    obri_fprintf(fp, "\tStart rating: %s\n", start_out_ ? "out" : "in");
    obri_fprintf(fp, "\tEnd rating: %s\n", end_out_ ? "out" : "in");
}

offset_segment_list::offset_segment_list() : distance_(nullptr), normal_(0, 0, 1), add_attribs_(0) { empty_list(); }

offset_segment_list::offset_segment_list(law *distance, unit_vector const &normal, int add_attribs)
    : distance_(distance), normal_(normal), add_attribs_(add_attribs) {
    if (distance_)
        distance_->add();
    empty_list();
}

offset_segment_list::~offset_segment_list() {
    if (distance_)
        distance_->remove();
    distance_ = nullptr;
    offset_segment *s = head_.next();
    while (s && s != &tail_) {
        // The successor is read before the delete, as the link lives in the deleted segment. The
        // sentinels are members of the list and must not be deleted.
        offset_segment *n = s->next();
        delete s;
        s = n;
    }
    empty_list();
}

void offset_segment_list::set_distance(law *distance) {
    // The new law gains its use before the old one loses it, so setting the law already held
    // cannot drop its last use.
    if (distance)
        distance->add();
    if (distance_)
        distance_->remove();
    distance_ = distance;
}

offset_segment *offset_segment_list::first_segment() const {
    return head_.next() == &tail_ ? nullptr : head_.next();
}

offset_segment *offset_segment_list::last_segment() const {
    return tail_.previous() == &head_ ? nullptr : tail_.previous();
}

// Overwrites both links of s, so s must not still be in a list; after may be the head sentinel.
void offset_segment_list::insert_segment(offset_segment *s, offset_segment *after) {
    offset_segment *n = after->next();
    s->set_previous(after);
    s->set_next(n);
    after->set_next(s);
    if (n)
        n->set_previous(s);
}

// The destructor no longer reaches s afterwards, so freeing it falls to the caller. The links in s
// still point at its former neighbours.
void offset_segment_list::remove_segment(offset_segment *s) {
    offset_segment *p = s->previous(), *n = s->next();
    if (p)
        p->set_next(n);
    if (n)
        n->set_previous(p);
}

// Also serves as the initial linking in the constructors. On a filled list it drops the chain by
// which the destructor would find the segments.
void offset_segment_list::empty_list() {
    head_.set_previous(nullptr);
    head_.set_next(&tail_);
    tail_.set_previous(&head_);
    tail_.set_next(nullptr);
}

void offset_segment_list::close_segments() {
    offset_segment *first = first_segment(), *last = last_segment();
    if (!first || !last || !last->coedge() || !first->coedge())
        return;
    // add_segment marks a start inside when the piece before it is reversed and simple, but the
    // first piece had none before it. This makes up for that when the last coedge leads back to
    // the first.
    if (last->coedge()->next() == first->coedge() && last->reversed() && last->simple_offset())
        first->set_start_in();
}

void offset_segment_list::print(FILE *fp) const {
    obri_fprintf(fp, "Offset segment list:\n");
    obri_fprintf(fp, "\tHead node at %x\n", (unsigned)(uintptr_t)&head_);
    obri_fprintf(fp, "\tTail node at %x\n", (unsigned)(uintptr_t)&tail_);
    for (offset_segment const *s = head_.next(); s && s != &tail_; s = s->next())
        s->print(fp);
    obri_fprintf(fp, "\n===========================\n");
}

void offset_segment_list::add_segment(offset_segment *s) {
    offset_segment *q = tail_.previous();
    insert_segment(s, q);
    int const filler = !s->coedge_offset();
    // Stays zero for a singular piece, so the dot product below is 0 and the piece is not marked
    // reversed.
    vector offset_dir(0, 0, 0);
    if (s->singular_offset()) {
        s->set_start_in();
        s->set_end_in();
    } else if (filler) {
        offset_dir = coedge_start_dir(s->coedge());
    } else {
        offset_dir = coedge_mid_dir(s->coedge());
    }
    // Unless replaced below, the reference is the piece's own direction, so a straight filler, or
    // one at the head of the list, cannot come out reversed.
    vector reference = offset_dir;
    if (filler) {
        EDGE *e = s->coedge()->edge();
        if (q != &head_ && q->coedge() && q->original_coedge() && e && e->geometry() &&
            e->geometry()->identity(2) != STRAIGHT_TYPE)
            reference = coedge_end_dir(q->original_coedge());
    } else if (!s->singular_offset()) {
        EDGE *e = s->coedge()->edge();
        // The original coedge is sampled at the middle parameter of the offset edge, and the sign
        // is turned when the offset coedge is reversed. If the original then points along +x and
        // the offset along -x, the product is -1 and the piece is reversed.
        reference = coedge_param_dir(s->original_coedge(), e->param_range().mid_pt());
        if (s->coedge()->sense())
            reference = -reference;
    }
    if (reference % offset_dir < 0.0) {
        // A simple reversed piece also spoils the ends that touch it: the previous end here, and
        // the following start when the next piece is added.
        if (s->simple_offset() && q != &head_)
            q->set_end_in();
        s->set_start_in();
        s->set_end_in();
        s->set_reversed();
    }
    if (q != &head_ && q->reversed() && q->simple_offset())
        s->set_start_in();
    // Reversed and singular pieces already have both ends inside, so they are not intersected,
    // neither here nor as r in later calls.
    if (s->reversed() || s->singular_offset())
        return;
    for (offset_segment *r = head_.next(); r != s;) {
        // Read before the pair is intersected, because a split links a new piece right behind r,
        // and that piece needs no second pass against s.
        offset_segment *following = r->next();
        if (!r->reversed() && !r->singular_offset()) {
            // Runs to the tail because s may already be in several pieces. If one r cuts s into s
            // and s1, the next r is tested against both.
            for (offset_segment *p = s; p != &tail_;) {
                offset_segment *after = p->next();
                zk_intersect_segment_pair(r, p, distance_, normal_);
                p = after;
            }
        }
        r = following;
    }
}
