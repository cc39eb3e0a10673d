#pragma once
// The pieces of a planar offset wire, each an offset coedge or a gap filler, chained in wire
// order, and their ratings: each end of a piece is outside (kept) or inside (too close to the
// original wire). Crossings split pieces and rate the ends beside them; a piece survives the
// trimming only when both its ends stay outside. Ratings only ever move an end inside, except
// that a split sets the two cut ends outside before they are rated.

#include <stdio.h>

#include "kernel/kernutil/vector/unit_vector.h"

class COEDGE;
class VERTEX;
class curve_curve_int;
class law;

// The rating of one crossing: the pieces before and after it along the segment. On the first
// segment (flag 0) 0 is inside and 1 outside, on the second (flag 1) the reverse; 2 is tangent
// and marks nothing.
struct zk_seg_rating {
    int before;
    int after;
    curve_curve_int *cci;
};

class offset_segment {
    offset_segment *next_;
    offset_segment *previous_;
    int start_out_;
    int end_out_;
    int reversed_;
    int singular_;
    int extension_;
    COEDGE *coedge_;
    VERTEX *original_vertex_;
    COEDGE *original_coedge_;

    // The second piece of a split: both originals copied.
    offset_segment(COEDGE *c, VERTEX *v, COEDGE *orig);

public:
    offset_segment();
    // A gap filler (or extension) piece for the vertex v.
    offset_segment(COEDGE *c, VERTEX *v);
    // The offset of the coedge orig; singular when c's edge has no curve.
    offset_segment(COEDGE *c, COEDGE *orig);

    offset_segment *previous() const { return previous_; }
    offset_segment *next() const { return next_; }
    int start_out() const { return start_out_; }
    int end_out() const { return end_out_; }
    int reversed() const { return reversed_; }
    int extension() const { return extension_; }
    COEDGE *coedge() const { return coedge_; }
    COEDGE *original_coedge() const { return original_coedge_; }
    VERTEX *original_vertex() const { return original_vertex_; }

    int inside() const { return !start_out_ && !end_out_; }
    int outside() const { return start_out_ && end_out_; }
    int coedge_offset() const { return original_coedge_ != nullptr; }
    int vertex_offset() const { return original_vertex_ != nullptr; }
    int singular_offset() const { return singular_; }
    // Singular, or a curve other than an intcurve (lines and circles).
    int simple_offset() const;

    void set_start_out() { start_out_ = 1; }
    void set_start_in() { start_out_ = 0; }
    void set_end_out() { end_out_ = 1; }
    void set_end_in() { end_out_ = 0; }
    void set_reversed() { reversed_ = 1; }
    void set_extension() { extension_ = 1; }
    void set_next(offset_segment *s) { next_ = s; }
    void set_previous(offset_segment *s) { previous_ = s; }

    // Mark one end inside as the rating says for this side (flag) of the crossing.
    void set_start(zk_seg_rating const &r, int flag);
    void set_end(zk_seg_rating const &r, int flag);
    // Rates the end the crossing lies at (within resabs/2), or splits there and rates the two
    // cut ends: 1 when split (the piece after the crossing is then next()).
    int split_and_rate(zk_seg_rating const &r, int flag);
    // Cuts the segment at coedge parameter t; the new piece follows it.
    void split(double t);
    // Finds, splits and rates the segment's self-intersections.
    void do_self_intersect(law *distance, unit_vector const &normal);

    void print(FILE *fp) const;
};

class offset_segment_list {
    law *distance_;
    unit_vector normal_;
    int add_attribs_;
    offset_segment head_;
    offset_segment tail_;

public:
    offset_segment_list();
    // Takes a use of the law.
    offset_segment_list(law *distance, unit_vector const &normal, int add_attribs);
    // The list owns its segments: a copy would delete them twice.
    offset_segment_list(offset_segment_list const &) = delete;
    offset_segment_list &operator=(offset_segment_list const &) = delete;
    // Gives back the use of the law and deletes every segment.
    ~offset_segment_list();

    law *distance() const { return distance_; }
    void set_distance(law *distance);
    unit_vector const &normal() const { return normal_; }
    void set_normal(unit_vector const &n) { normal_ = n; }
    int add_attribs() const { return add_attribs_; }
    void set_add_attribs(int on) { add_attribs_ = on; }
    // Null when the list is empty.
    offset_segment *first_segment() const;
    offset_segment *last_segment() const;

    // Appends s and rates it against the list: reversed pieces, and crossings with every
    // earlier segment.
    void add_segment(offset_segment *s);
    void insert_segment(offset_segment *s, offset_segment *after);
    // Unlinks s; s is not changed or freed.
    void remove_segment(offset_segment *s);
    // Across the seam of a closed wire: a reversed simple last piece makes the first start
    // inside.
    void close_segments();
    // Links the sentinels to each other; the segments are neither deleted nor changed.
    void empty_list();

    void print(FILE *fp) const;

    offset_segment *head() { return &head_; }
    offset_segment *tail() { return &tail_; }
};
