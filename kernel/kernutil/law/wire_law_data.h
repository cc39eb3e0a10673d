#pragma once
// wire_law_data: a chain of curves as one path (WIRE). From topology the wire parameter is arc
// length: piece i covers [starts[i], starts[i + 1]) and maps onto its curve's range by its scale.

#include "kernel/kernutil/law/path_law_data.h"
#include "kernel/kernutil/vector/interval.h"

class BODY;
class COEDGE;
class WIRE;
class curve;
class transf;

class wire_law_data : public path_law_data {
    curve **curves_;  // owned copies
    double *starts_;
    double *scales_;
    interval *ranges_;
    int count_;
    int simple_;
    law_data_cache cache_;

    void build(COEDGE *first, transf const *t);
    void build_pieces(COEDGE *first, transf const *t);
    void release();
    // Room for n pieces (no curves yet), freed by release().
    void hold_pieces(int n);
    void copy_pieces(curve **curves, double *starts, double *scales, interval *ranges, int n);
    void finish();
    int piece(double t) const;
    // The wire-parameter length of piece i.
    double stretch(int i) const;

protected:
    ~wire_law_data() override;

public:
    // A null wire (or a body without one) gives an item with no curves.
    explicit wire_law_data(WIRE *w);
    explicit wire_law_data(BODY *b);
    wire_law_data(COEDGE *c, transf const &t);
    // Copies of the n curves and of the three arrays.
    wire_law_data(curve **curves, double *starts, double *scales, interval *ranges, int n);

    int count() const { return count_; }
    curve const *piece_curve(int i) const { return curves_[i]; }
    double piece_start(int i) const { return starts_[i]; }
    double piece_scale(int i) const { return scales_[i]; }
    interval const &piece_range(int i) const { return ranges_[i]; }

    void save() override;
    char const *symbol(int form) override;
    vector eval(double t, int which) override;
    double curvature(double t) override;
    // The joints: starts of pieces 1 to n - 1 (new array, delete[] by the caller); no kinds.
    int singularities(double **where, int **kind) override;
    double max_curvature() const;
    int simple() const { return simple_; }
    // One law per piece (new array; one use of each law for the caller): mode 2 the law itself,
    // else the law on the piece's parameters (mode 1 shifted to 0 at input 0).
    law **map_laws(law *l, int *count, int mode);
    // Three wire parameters per piece at 1/4, 1/2, 3/4 of its stretch (new array).
    double *grid(int &count);
    void set_levels(int levels, int derivs) { cache_.set_levels(levels, derivs); }
};
