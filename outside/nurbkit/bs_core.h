#pragma once
// The B-spline curve engine shared by the space and parameter-space families: a record of plain
// data (degree, clamped knots, Cartesian control points, optional weights) and the mathematics
// on it. Knots are always clamped (first and last repeated degree + 1 times); a periodic curve
// is a clamped curve whose ends join smoothly and that wraps its parameter.

namespace nk {

constexpr int max_degree = 15;
constexpr int max_deriv = 5;  // derivatives 1..5 delivered by eval
enum curve_form { form_open = 0, form_closed = 1, form_periodic = 2 };

// Knots closer than this are one parameter.
constexpr double knot_tol = 1e-10;

struct curve_rec {
    int dim;       // 2 or 3
    int degree;    // 1..max_degree
    int ncp;       // control points, at least degree + 1
    int rational;  // weights present
    int form;      // curve_form
    double *knots; // ncp + degree + 1, non-decreasing, clamped
    double *cp;    // ncp * dim
    double *w;     // ncp positive weights, or null
};

inline int nknots(curve_rec const *c) { return c->ncp + c->degree + 1; }
inline double t_start(curve_rec const *c) { return c->knots[c->degree]; }
inline double t_end(curve_rec const *c) { return c->knots[c->ncp]; }
inline double weight(curve_rec const *c, int i) { return c->w != nullptr ? c->w[i] : 1.0; }

// A new record with storage for its arrays (contents unset; weights 1 when rational).
curve_rec *make_rec(int dim, int degree, int ncp, bool rational);
void free_rec(curve_rec *c);
curve_rec *copy_rec(curve_rec const *c);

// Null unless the data make a sound curve (positive weights, clamped non-decreasing knots with
// interior repeats at most degree, a range of positive length, finite numbers).
char const *validate(curve_rec const *c);

// Drops weights that are all equal (the curve is then polynomial).
void tidy_weights(curve_rec *c);

// The parameter of t for evaluation: wrapped into the range when periodic.
double wrap(curve_rec const *c, double t);
// The span k, knots[k] <= t < knots[k+1], of positive length; side < 0 takes the span below a knot.
int find_span(curve_rec const *c, double t, int side);

// Position and derivatives up to nd (clamped to max_deriv) into out[(nd+1)*dim]; returns nd.
int eval(curve_rec const *c, double t, int side, int nd, double *out);

// Inserts t (within the range) until its multiplicity is at least times; returns the
// multiplicity reached. Leaves the curve's shape unchanged.
int insert_knot(curve_rec *&c, double t, int times);
// Removes one copy of the interior knot at index k when the curve moves by at most tol.
bool remove_knot(curve_rec *&c, int k, double tol);

// Splits at t strictly inside the range: below into lo, above into hi (c unchanged).
void split(curve_rec const *c, double t, curve_rec *&lo, curve_rec *&hi);
// The piece over [a, b] inside the range, or null.
curve_rec *subset(curve_rec const *c, double a, double b);
// Joins b after a (b shifted to start at a's end; degrees raised to match); null when they do
// not meet within tol. Neither input is changed.
curve_rec *join(curve_rec const *a, curve_rec const *b, double tol);
// Raises the degree by one (Bezier pieces, geometry unchanged).
curve_rec *elevate(curve_rec const *c);

void reverse(curve_rec *c);
void reparam(curve_rec *c, double a, double b);
void shift(curve_rec *c, double d);

// Unclamped knots (ncp + degree + 1, range [knots[degree], knots[ncp]]) made clamped: the shape
// over the range is kept. Returns the new record (c consumed).
curve_rec *clamp(curve_rec *c);

// Nearest parameter to P, starting from guess when has_guess.
double invert(curve_rec const *c, double const *P, bool has_guess, double guess);
// True when squared distance d2 from P (dim coordinates) is nearer than best2 by more than
// rounding: a second search takes its answer only then, so that a foot the first search found
// keeps its digits.
bool nearer_past_rounding(double d2, double best2, double const *P, int dim);
// Arc length over [a, b] (signed).
double length(curve_rec const *c, double a, double b);
double length_param(curve_rec const *c, double t0, double len);

// Bezier pieces (interior knots raised to multiplicity degree): homogeneous control points of
// each piece. Returns the record made.
curve_rec *bezier_pieces(curve_rec const *c);

// Distance between the ends (closure test), in model units.
double end_gap(curve_rec const *c);

}  // namespace nk
