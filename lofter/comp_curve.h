#pragma once
// The composite curve of a wire: its coedge curves laid end to end over [0, 1], taken
// periodically, evaluated through a cache; and the law of the k-th derivative of its unit
// tangent, which the twist measure integrates.

#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/vector/position.h"

class BODY;
class WIRE;
class curve;

class comp_curve_data {
public:
    int calls;  // evaluations requested
    int hits;   // evaluations served from the cache
    int *slot_valid;
    double *slot_param;
    vector *derivs1, *derivs2, *derivs3, *derivs4, *derivs5, *derivs6;
    int cache_size;  // 500; 0 switches the cache off
    int max_cached;  // requests of up to this many derivatives are cached
    int *slot_count;
    int count;        // number of coedge curves
    curve **curves;   // owned, in wire order
    double *breaks;   // the end of each curve's share of [0, 1]; the last is 1

    // The composite curve of wires[index] (the bodies are not used). A wire without a first
    // coedge, or whose first edge has no geometry, gives no curves.
    comp_curve_data(int index, BODY **bodies, WIRE **wires);
    ~comp_curve_data();
    comp_curve_data(comp_curve_data const &) = delete;
    comp_curve_data &operator=(comp_curve_data const &) = delete;

    // s taken into [0, 1] by whole periods (s in [0, 1] is left).
    static double wrap(double s);
    // The point (pos may be NULL_REF) and derivs[0] to derivs[nd - 1] by s; answers how many
    // derivatives are available. Requests of up to max_cached derivatives are cached by slot
    // trunc(s * 499) with an exact check of the parameter.
    int evaluate(double s, position &pos, vector **derivs, int nd);
    // The index of the curve that holds s.
    int segment(double s) const;
    // The parameter on that curve, and d(local)/ds.
    double local_param(double s, double &scale) const;
    // Breaks i / count; the cache is cleared, since it holds values of the old mapping.
    void make_uniform();
    // 1 when a corner lies at any interior break.
    int has_corner();
    // 1 when the unit first derivatives on both sides of s differ by resabs or more.
    int corner_at(double s);

private:
    vector *slot_derivs(int k) const;
    int evaluate_direct(double s, position &pos, vector *out, int nd) const;
    void release();
};

// The k-th derivative (level 0 to 4) of the unit tangent of a composite curve, which the law
// shares but does not own.
class comp_curve_law : public law {
    int level_;
    comp_curve_data *data_;

protected:
    ~comp_curve_law() override;

public:
    comp_curve_law(int level, comp_curve_data *data);
    int level() const { return level_; }
    comp_curve_data *data() const { return data_; }

    static int id();
    law *derivative(int which) override;
    void evaluate(double *in, double *out) override;
    int isa(int t) override;
    int type() override;
    int return_dim() override;
    int take_dim() override;
    int same(law *a, law *b) override;
};
