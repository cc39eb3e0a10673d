#pragma once
// CCI: the intersection of two bounded curves, as the zeros of the gap between a point on the
// base curve and its foot on the other curve, measured along the base tangent. A subdivision
// search over the two span trees finds close regions (stretches of the base curve within
// tolerance of the other); the root finder works each region; the roots are then checked,
// pulled back into the other curve's range and merged.
//
// d3_cu_cu_int wraps a CCI for unbounded callers and returns curve_curve_int records.

#include "kernel/bounded/chord.h"
#include "kernel/bounded/curve_function.h"
#include "kernel/numeric/root.h"

class BOUNDED_CURVE;
class CCI;
class SPAN;
class curve;
class curve_curve_int;
class interval;

class CCI_FVAL : public CURVE_FVAL {
    CVEC other_;

public:
    explicit CCI_FVAL(CCI *fn);
    CCI_FVAL(CCI_FVAL const &other);
    CCI_FVAL &operator=(CCI_FVAL const &other);
    FVAL &operator=(FVAL const &other) override;
    ~CCI_FVAL() override;
    FVAL *copy() const override;
    // Moved on by one period of the base curve, with the same other point; null when the base
    // curve is not periodic.
    FVAL *periodic_copy() const override;

    CVEC &base() { return cvec(); }
    CVEC &other() { return other_; }
    CCI *cci() const;
};

// A matched pair: t on the base curve, s on the other. Unset when t is null.
struct TT {
    double t;
    double s;
    TT() {}
};

class CCI_CLOSE_REGION {
    SPAN *span_;
    CHORD base_chord_;
    CHORD other_chord_;
    CCI *owner_;

    int fit_other_point(CVEC &X, CVEC &Y);

public:
    CCI_CLOSE_REGION *next;

    CCI_CLOSE_REGION(CCI *owner, CHORD &piece, SPAN *span);
    CCI_CLOSE_REGION(CCI_CLOSE_REGION const &) = delete;
    CCI_CLOSE_REGION &operator=(CCI_CLOSE_REGION const &) = delete;
    ~CCI_CLOSE_REGION();

    int fit_start() { return fit_other_point(base_chord_.A(), other_chord_.A()); }
    int fit_end() { return fit_other_point(base_chord_.B(), other_chord_.B()); }

    SPAN *span() const { return span_; }
    CHORD &base_chord() { return base_chord_; }
    CCI *owner() const { return owner_; }
    CVEC &base_start() { return base_chord_.A(); }
    CVEC &base_end() { return base_chord_.B(); }
    CVEC &other_start() { return other_chord_.A(); }
    CVEC &other_end() { return other_chord_.B(); }
};

enum CCI_region : int {
    CCI_REGION_ADDED = 0,
    CCI_REGION_DISCARDED = 1,  // its ends did not match
    CCI_REGION_WHOLE = 2       // the curves coincide over the whole base range: stop
};

class CCI : public CURVE_FUNCTION {
    BOUNDED_CURVE *bcu0_;
    BOUNDED_CURVE *bcu1_;
    CCI_FVAL cci_val_;
    TT ref_a_;
    TT ref_b_;
    TT ref_c_;
    CCI_CLOSE_REGION *regions_;

    void make_other(CVEC &base);
    void make_other_from_tt(double t, TT const &p, TT const &q);
    int process_spans(SPAN &S, SPAN &O);
    int coincident(CCI_CLOSE_REGION &region);
    void delete_regions();

public:
    // Owns neither curve.
    CCI(BOUNDED_CURVE *bc0, BOUNDED_CURVE *bc1, double tol);
    CCI(CCI const &) = delete;
    CCI &operator=(CCI const &) = delete;

    // ---- virtual operations
    bool in_order(ROOT &first, ROOT &second) override;
    ROOT *merge_roots(ROOT *first, ROOT *second) override;
    void prepare_interval(FVAL &a, FVAL &b, int keep_running) override;
    void strip() override;
    ~CCI() override;
    bool zero(FVAL &v) const override;
    // The two tangents are parallel or opposite.
    bool flat(FVAL &v) const override;
    bool coincident_region(FVAL &a, FVAL &b) override;
    CURVE_FVAL *curve_fval(CVEC &base) override;
    // The subdivision search; 0 when the whole-range coincidence was found.
    virtual int produce_close_regions();

    void intersect();
    CCI_FVAL &cci_fval(CVEC &base, CVEC &other);
    int double_root(ROOT &r1, ROOT &r2);
    void process_roots();
    CCI_region add_close_region(CHORD &piece, SPAN *span);
    void process_close_regions();

    BOUNDED_CURVE *bcu0() const { return bcu0_; }
    BOUNDED_CURVE *bcu1() const { return bcu1_; }
    BOUNDED_CURVE *base_bcu() const { return bcu(); }
    BOUNDED_CURVE *other_bcu() const { return const_cast<CCI_FVAL &>(cci_val_).other().bcu(); }
    curve const *base_cu() const { return cu(); }
    curve const *other_cu() const;
    CVEC &base() { return cci_val_.base(); }
    CVEC &other() { return cci_val_.other(); }
    CCI_FVAL &cci_fval() { return cci_val_; }
    int reversed() const { return base_bcu() == bcu1_ ? 1 : 0; }
    SPAN *base_root_span();
    SPAN *other_root_span();
    CCI_CLOSE_REGION *close_regions() const { return regions_; }
};

// The span pairs looked at by the running search, and the limit of one search.
int cci_span_pairs();
int const CCI_MAX_SPAN_PAIRS = 1000;

// The first curve over the first interval against the second over the second (an absent or
// inverted interval: the whole range); tol below resabs counts as resabs. The records come in
// order of the first curve's parameter and are the caller's; null when the curves do not meet.
curve_curve_int *d3_cu_cu_int(curve const &cu0, interval const &r0, curve const &cu1, interval const &r1, double tol);
