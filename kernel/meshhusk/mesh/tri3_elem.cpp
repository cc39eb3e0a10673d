/*
 * Turns points into weights on the three corners of a flat mesh element and back, and builds
 * evaluation, nearest-point search, refinement and consistency checks on those weights. Geometry
 * is read from the node slots at each call and no derived value is stored here, so a moved node
 * takes effect at once. param() and element_parameters() produce weights, eval_position() and
 * mesh_parameters() consume them, and the node and side queries evaluate the point first and then
 * measure distances in space. make_compatible() has the element cut into pieces and enters them in
 * the search tree. check() writes its findings to the debug file.
 */
#include "kernel/meshhusk/mesh/tri3_elem.h"

#include <math.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/mesh/par_tree.h"
#include "kernel/meshhusk/mesh/triangulation.h"

module_debug compcurv_module_header("compcurv");
option_header remesh_option("remesh", 1);

ENTITY_DEF_LISTS(TRI3_ELEM, ELEM2D, "t3", "t3", "t3")

namespace {

// s weighs a2 and t weighs a0, so a1 gets what is left: s = 0.25 and t = 0.25 give a1 half of the
// result. The weights are not bounded, and values outside 0 to 1 extrapolate over the plane.
position weighted(double s, double t, position const &a0, position const &a1, position const &a2) {
    double const r = 1.0 - s - t;
    return position(s * a2.x() + r * a1.x() + t * a0.x(), s * a2.y() + r * a1.y() + t * a0.y(),
                    s * a2.z() + r * a1.z() + t * a0.z());
}

// The weight of corner k for q, seen from a with other corner b; 0 for a collapsed triangle.
double corner_weight(position const &q, position const &k, position const &a, position const &b) {
    // The weight is a ratio of signed areas on the common base a to b. With a = (0,0,0), b =
    // (0,1,0), k = (1,0,0) and q = (0.25,0.5,7), m is (0,0,1), den is 1 and the result 0.25: the
    // height 7 off the plane drops out in the product with m.
    vector const across = (k - a) * (b - a);
    unit_vector const m = normalise(across);
    double const den = across % m;
    if (fabs(den) < resnor)
        return 0.0;
    return (((q - a) * (b - a)) % m) / den;
}

position on_plane(par_pos const &uv) { return position(uv.u, uv.v, 0.0); }

// The same weight for points of the parameter plane, without the normalised cross product: for
// a plane the two agree to the bit (the normal is exactly ±z and its length exactly |c|).
double corner_weight(par_pos const &q, par_pos const &k, par_pos const &a, par_pos const &b) {
    double const bu = b.u - a.u, bv = b.v - a.v;
    double const c = (k.u - a.u) * bv - (k.v - a.v) * bu;
    // c is twice the signed area, so its sign follows the turning sense of the corners. The
    // division by the signed c cancels that sense, and a flipped triangle still gives the right
    // weights.
    if (fabs(c) < resnor)
        return 0.0;
    return ((q.u - a.u) * bv - (q.v - a.v) * bu) / c;
}

// The least-squares coefficients of w on e1 and e2; zero when they are (nearly) parallel.
void fit_pair(double w1, double w2, double e11, double e22, double e12, double &a, double &b) {
    double const d = e11 * e22 - e12 * e12;
    // d / (e11 * e22) is the squared sine of the angle between e1 and e2, which makes the first
    // test independent of their lengths. A side of zero length gives d = 0 and also ends here,
    // before the divisions.
    if (d <= resnor * resnor * e11 * e22 || d == 0.0) {
        a = b = 0.0;
        return;
    }
    // Cramer's rule on the normal equations. For e1 = (1,0), e2 = (1,1) and w = (0,1) the inputs
    // are w1 = 0, w2 = 1, e11 = 1, e22 = 2, e12 = 1; d is 1, a is -1 and b is 1, and -e1 + e2 is w
    // again.
    a = (e22 * w1 - e12 * w2) / d;
    b = (e11 * w2 - e12 * w1) / d;
}

bool tracing_element() { return element_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr; }

}  // namespace

// ---- construction and slots

TRI3_ELEM::TRI3_ELEM() : node_{nullptr, nullptr, nullptr}, neighbor_{nullptr, nullptr, nullptr} {}

// Fills this element's own slots only. The nodes' element pointers and the neighbours' slots that
// should lead back here are left to the caller.
TRI3_ELEM::TRI3_ELEM(NODE *n0, NODE *n1, NODE *n2, ELEM2D *e0, ELEM2D *e1, ELEM2D *e2)
    : node_{n0, n1, n2}, neighbor_{e0, e1, e2} {}

// The assignment copies the slot pointers, so both elements then name the same nodes and
// neighbours. other must not be null.
TRI3_ELEM::TRI3_ELEM(TRI3_ELEM const *other) : TRI3_ELEM() { *this = *other; }

TRI3_ELEM::~TRI3_ELEM() { check_destroy(); }

void TRI3_ELEM::private_set_node(int i, NODE *n) {
    if (i >= 0 && i < 3)
        node_[i] = n;
}

void TRI3_ELEM::private_set_element(int i, ELEM2D *e) {
    if (i >= 0 && i < 3)
        neighbor_[i] = e;
}

void TRI3_ELEM::set_node(int i, NODE *n) {
    // backup() has to come before the write, so that the roll-back record holds the old slot.
    backup();
    private_set_node(i, n);
}

void TRI3_ELEM::set_element(int i, ELEM2D *e) {
    backup();
    private_set_element(i, e);
}

// Gives the first slot that matches, or -1. A null n matches an empty slot, so a caller that needs
// a real node must test for null itself.
int TRI3_ELEM::lookup_node(NODE const *n) const {
    for (int i = 0; i < 3; ++i)
        if (node_[i] == n)
            return i;
    return -1;
}

// A null e finds the first side without a neighbour. The index is also the side number, since slot
// i holds the element across the side from node i to node i + 1.
int TRI3_ELEM::lookup_element(ELEM const *e) const {
    for (int i = 0; i < 3; ++i)
        if (neighbor_[i] == e)
            return i;
    return -1;
}

// An empty slot reads as the origin, so the geometry of a half-filled element can be computed but
// means nothing.
position TRI3_ELEM::corner(int i) const { return node_[i] ? node_[i]->coords() : position(0, 0, 0); }

par_pos TRI3_ELEM::corner_uv(int i) const {
    // Only a P2NODE carries mesh parameters; another kind of node reads as (0, 0).
    return is_P2NODE(node_[i]) ? static_cast<P2NODE const *>(node_[i])->uv() : par_pos(0, 0);
}

// Follows the right-hand rule over nodes 0, 1, 2, so swapping two nodes reverses it. The result
// has already been normalised but is typed as a plain vector, which is why callers normalise it
// again to obtain a unit_vector.
vector TRI3_ELEM::flat_normal() const { return normalise((corner(1) - corner(0)) * (corner(2) - corner(1))); }

// ---- the entity pattern and the mesh record

void TRI3_ELEM::save_common(ENTITY_LIST &list) const {
    // The type's own id and level go out before the ELEM2D data. Neither this form nor save()
    // writes node_ or neighbor_ itself.
    write_id_level("t3", TRI3_ELEM_LEVEL);
    ELEM2D::save_common(list);
}

void TRI3_ELEM::save(scan_list &numbering) const {
    write_id_level("t3", TRI3_ELEM_LEVEL);
    ELEM2D::save(numbering);
}

void TRI3_ELEM::restore_common() { ELEM2D::restore_common(); }
void TRI3_ELEM::fix_common(ENTITY **array) { ELEM2D::fix_common(array); }
void TRI3_ELEM::copy_common(ENTITY_LIST &list, TRI3_ELEM const *from) { ELEM2D::copy_common(list, from); }
void TRI3_ELEM::copy_scan(ENTITY_LIST &list) const { ELEM2D::copy_scan(list); }
void TRI3_ELEM::debug_ent(FILE *fp) const { ELEM2D::debug_ent(fp); }

ELEM *TRI3_ELEM::copy(scan_list &source) const {
    TRI3_ELEM *c = new TRI3_ELEM;
    copy_numbers(c, source);
    return c;
}

// ---- geometry

par_box TRI3_ELEM::param_range() { return static_cast<TRI3_ELEM const *>(this)->param_range(); }

// The box of the three corners holds the whole element, because mesh_parameters() is linear in the
// weights and cannot leave the corners' hull for a point inside.
par_box TRI3_ELEM::param_range() const {
    par_box b(corner_uv(0));
    b |= par_box(corner_uv(1));
    b |= par_box(corner_uv(2));
    return b;
}

int TRI3_ELEM::inside(par_pos const &e) const {
    double const r = 1.0 - e.u - e.v;
    // The slack is positive and at most 1: only the points between need the size.
    if (e.u >= 0 && e.v >= 0 && r >= 0)
        return 1;
    // Safe to reject before the size is known: the tolerance below never exceeds 1, so a weight
    // under -1 fails in any case.
    if (e.u < -1 || e.v < -1 || r < -1)
        return 0;
    // The largest box side turns the distance resabs into a slack on the weights. The box is taken
    // straight from the nodes when all three are there, and from bound() otherwise.
    double extent;
    if (node_[0] != nullptr && node_[1] != nullptr && node_[2] != nullptr) {
        position const a = node_[0]->coords(), b = node_[1]->coords(), c = node_[2]->coords();
        extent = fmax(fmax(a.x(), b.x()), c.x()) - fmin(fmin(a.x(), b.x()), c.x());
        extent = fmax(extent, fmax(fmax(a.y(), b.y()), c.y()) - fmin(fmin(a.y(), b.y()), c.y()));
        extent = fmax(extent, fmax(fmax(a.z(), b.z()), c.z()) - fmin(fmin(a.z(), b.z()), c.z()));
    } else {
        box const b = bound();
        extent = b.x_range().length();
        extent = fmax(extent, b.y_range().length());
        extent = fmax(extent, b.z_range().length());
    }
    // A collapsed triangle has no extent to scale by.
    double const tol = resabs / fmax(extent, resabs);
    return e.u >= -tol && e.v >= -tol && r >= -tol;
}

int TRI3_ELEM::inside(position const &p) const {
    unit_vector const n = normalise(flat_normal());
    for (int i = 0; i < 3; ++i) {
        position const a = corner(i), b = corner((i + 1) % 3);
        // q lies in the plane of the element and points out of it across side i, so the test
        // measures how far p is beyond that side. Height over the plane has no effect: a point far
        // above the middle is inside.
        unit_vector const q = normalise((b - a) * n);
        if ((p - a) % q > resabs)
            return 0;
    }
    return 1;
}

// d1 leads to the next node and d2 to the previous one, in slot order. A node that is not a corner
// gives two null directions, not an error.
void TRI3_ELEM::get_node_directions(NODE *n, unit_vector &d1, unit_vector &d2) const {
    int const k = lookup_node(n);
    if (k < 0) {
        d1 = d2 = null_unitvec;
        return;
    }
    position const p = corner(k);
    d1 = normalise(corner((k + 1) % 3) - p);
    d2 = normalise(corner((k + 2) % 3) - p);
}

surf_normcone TRI3_ELEM::normal_cone(int) const {
    // A flat element has one normal, so the cone has no width and the approximation argument is
    // not needed.
    return surf_normcone(normalise(flat_normal()), 0.0, surface_vardir_none, 0, 0);
}

// Drops p onto the plane along the normal. The weights are not bounded, so a point beside the
// triangle gives negative values or a sum over 1. A collapsed triangle gives (0, 0), which is node
// 1.
par_pos TRI3_ELEM::param(position const &p) const {
    position const n0 = corner(0), n1 = corner(1), n2 = corner(2);
    return par_pos(corner_weight(p, n2, n0, n1), corner_weight(p, n0, n1, n2));
}

par_vec TRI3_ELEM::param_unitvec(unit_vector const &d, par_pos const &) const {
    // The order differs from that of the parameters: the first component belongs to node 0 and the
    // second to node 2. A step along (1, 0) therefore changes (s, t) to (s, t + 1). A part of d
    // along the normal is lost, because it has no product with either side.
    vector const e1 = corner(0) - corner(1), e2 = corner(2) - corner(1);
    double a, b;
    fit_pair(d % e1, d % e2, e1 % e1, e2 % e2, e1 % e2, a, b);
    return par_vec(a, b);
}

// The same weights as eval_position(), applied to the corners' mesh parameters. With uv0 = (0,4),
// uv1 = (0,0), uv2 = (8,0) and e = (0.25, 0.5) the result is (2, 2).
par_pos TRI3_ELEM::mesh_parameters(par_pos const &e) const {
    par_pos const uv0 = corner_uv(0), uv1 = corner_uv(1), uv2 = corner_uv(2);
    double const s = e.u, t = e.v, r = 1.0 - s - t;
    return par_pos(s * uv2.u + r * uv1.u + t * uv0.u, s * uv2.v + r * uv1.v + t * uv0.v);
}

par_vec TRI3_ELEM::mesh_direction(par_vec const &d, par_pos const &) const {
    par_pos const uv0 = corner_uv(0), uv1 = corner_uv(1), uv2 = corner_uv(2);
    // Takes directions in the order param_unitvec() returns them: d.u goes with node 0 and d.v
    // with node 2.
    return par_vec(d.u * (uv0.u - uv1.u) + d.v * (uv2.u - uv1.u), d.u * (uv0.v - uv1.v) + d.v * (uv2.v - uv1.v));
}

// The inverse of mesh_parameters() as long as the (u, v) corners are not collinear; if they are,
// both weights are 0.
par_pos TRI3_ELEM::element_parameters(par_pos const &uv) const {
    par_pos const p0 = corner_uv(0), p1 = corner_uv(1), p2 = corner_uv(2);
    return par_pos(corner_weight(uv, p2, p0, p1), corner_weight(uv, p0, p1, p2));
}

position TRI3_ELEM::eval_position(par_pos const &e) const {
    return weighted(e.u, e.v, corner(0), corner(1), corner(2));
}

unit_vector TRI3_ELEM::eval_normal(par_pos const &) const { return normalise(flat_normal()); }

surf_princurv TRI3_ELEM::eval_curv(par_pos const &) const {
    // With no curvature any perpendicular pair in the plane would serve. This one runs from node 1
    // to node 0, and the other follows from the product with the normal.
    vector const along = corner(0) - corner(1);
    return surf_princurv(normalise(along), 0.0, normalise(flat_normal() * along), 0.0);
}

void TRI3_ELEM::evaluate(par_pos const &e, position &p, vector **derivs) const {
    // A null reference for p means the position is not wanted. derivs, when given, must have at
    // least two entries, since both are read below.
    if (!is_null_ref(p))
        p = eval_position(e);
    if (derivs == nullptr)
        return;
    if (vector *d1 = derivs[0]) {
        par_pos const uv0 = corner_uv(0), uv1 = corner_uv(1), uv2 = corner_uv(2);
        // (au, av) and (bu, bv) are the parameter images of e1 and e2, taken from the same node 1.
        // The pairing must stay as it is, or the coefficients found in the parameter plane would
        // be applied to the wrong sides in space.
        double const au = uv0.u - uv1.u, av = uv0.v - uv1.v, bu = uv2.u - uv1.u, bv = uv2.v - uv1.v;
        double const aa = au * au + av * av, bb = bu * bu + bv * bv, ab = au * bu + av * bv;
        vector const e1 = corner(0) - corner(1), e2 = corner(2) - corner(1);
        // d/du, then d/dv; collinear (u, v) corners give zero derivatives.
        double const w[2][2] = {{1, 0}, {0, 1}};
        for (int i = 0; i < 2; ++i) {
            double alpha, beta;
            // Writes the unit step in u or v as a mix of the two parameter sides; the same mix of
            // e1 and e2 is the derivative. For a = (2,0), b = (0,1) and the u step, alpha is 0.5
            // and beta 0, so d/du is half of e1.
            fit_pair(w[i][0] * au + w[i][1] * av, w[i][0] * bu + w[i][1] * bv, aa, bb, ab, alpha, beta);
            d1[i] = alpha * e1 + beta * e2;
        }
    }
    if (vector *d2 = derivs[1])
        for (int i = 0; i < 3; ++i)
            d2[i] = vector(0, 0, 0);
}

namespace {
// Whether x lies within resabs of the side from a to b: of the segment, not of its whole line,
// which near an obtuse corner passes close to points of the other sides.
bool near_side(position const &x, position const &a, position const &b) {
    vector const d = b - a;
    vector const w = x - a;
    double const dd = d % d;
    // k is the foot's place on the segment, 0 at a and 1 at b. A side of zero length keeps k = 0
    // and is measured as the point a.
    double k = dd > 0 ? (w % d) / dd : 0.0;
    if (k < 0)
        k = 0;
    else if (k > 1)
        k = 1;
    return (w - k * d).len_sq() < resabs * resabs;
}
}  // namespace

// Distances are measured in space, not in weights, so the tolerance is the same for large and
// small elements. If two corners coincide, the lower slot wins.
NODE *TRI3_ELEM::eval_node(par_pos const &e) const {
    position const x = eval_position(e);
    for (int i = 0; i < 3; ++i)
        if ((x - corner(i)).len_sq() < resabs * resabs)
            return node_[i];
    return nullptr;
}

ELEM2D *TRI3_ELEM::eval_neighbor(par_pos const &e) const {
    // Two sides meet at a corner, so no single neighbour can be named there and the answer is
    // null.
    if (eval_node(e) != nullptr)
        return nullptr;
    return side_neighbor(e);
}

// Unlike eval_neighbor() this also answers at a corner, with the lower-numbered of the two sides
// that meet: side 0 at node 1, side 1 at node 2. Null stands both for a point off the sides and
// for a side on the boundary.
ELEM2D *TRI3_ELEM::side_neighbor(par_pos const &e) const {
    position const x = eval_position(e);
    for (int i = 0; i < 3; ++i)
        if (near_side(x, corner(i), corner((i + 1) % 3)))
            return neighbor_[i];
    return nullptr;
}

unit_vector TRI3_ELEM::eval_side_deriv(par_pos const &e) const {
    position const x = eval_position(e);
    for (int i = 0; i < 3; ++i) {
        position const a = corner(i), b = corner((i + 1) % 3);
        if (near_side(x, a, b))
            return normalise(b - a);
    }
    // A point off the sides gets this fixed direction, which a caller cannot tell from a real side
    // direction.
    return unit_vector(1, 0, 0);
}

namespace {
// The point of the segment from a to b (element parameters) nearest e, clamped to its ends.
par_pos segment_point(par_pos const &e, par_pos const &a, par_pos const &b) {
    double const du = b.u - a.u, dv = b.v - a.v;
    // a and b must differ, or the division is by zero; the calls below pass distinct corners.
    double const k = ((e.u - a.u) * du + (e.v - a.v) * dv) / (du * du + dv * dv);
    if (k < 0)
        return a;
    if (k > 1)
        return b;
    return par_pos(a.u + k * du, a.v + k * dv);
}

void trace_pos(char const *label, par_pos const &e) {
    obri_fprintf(debug_file_ptr, "%s", label);
    e.debug(debug_file_ptr);
    obri_fprintf(debug_file_ptr, "\n");
}
}  // namespace

position TRI3_ELEM::closest_point(position const &p, par_pos const &, par_pos &actual) const {
    bool const tracing = tracing_element();
    if (tracing) {
        obri_fprintf(debug_file_ptr, "Calling tri3 closest point with ");
        p.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    // The foot on the plane is found first and then brought into the triangle by distance in the
    // parameter plane, not in space. For a skewed triangle the result can thus differ from the
    // nearest point, which nearest_point() finds.
    par_pos e = param(p);
    if (tracing)
        trace_pos("Projected uv is ", e);
    // One side is chosen per outside region, and the clamping in segment_point() handles the
    // corners. For e = (1, 0.5) the sum is 1.5, k is 0.75 and the bounded value (0.75, 0.25). For
    // (-0.2, -0.3) the second branch gives k = 1.3 and so (0, 0), node 1.
    if (e.u + e.v > 1)
        e = segment_point(e, par_pos(0, 1), par_pos(1, 0));
    else if (e.u < 0)
        e = segment_point(e, par_pos(0, 1), par_pos(0, 0));
    else if (e.v < 0)
        e = segment_point(e, par_pos(0, 0), par_pos(1, 0));
    position const foot = eval_position(e);
    if (tracing) {
        trace_pos("Bounded uv is ", e);
        obri_fprintf(debug_file_ptr, "Foot is ");
        foot.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    if (!is_null_ref(actual))
        actual = e;
    return foot;
}

namespace {
// The element parameters of nodes 0, 1 and 2; side i runs from node i to node i + 1.
par_pos node_parameters(int i) { return i == 0 ? par_pos(0, 1) : i == 1 ? par_pos(0, 0) : par_pos(1, 0); }
}  // namespace

position TRI3_ELEM::nearest_point(position const &p, par_pos &e) const {
    position const n[3] = {corner(0), corner(1), corner(2)};
    // The nearest point of side i, with its element parameters and squared distance.
    auto side_point = [&](int i, par_pos &ei, double &d2) {
        int const j = (i + 1) % 3;
        vector const d = n[j] - n[i];
        double const dd = d % d;
        double k = dd > 0 ? ((p - n[i]) % d) / dd : 0.0;
        if (k < 0)
            k = 0;
        else if (k > 1)
            k = 1;
        par_pos const a = node_parameters(i), b = node_parameters(j);
        // k was measured in space but carries over unchanged, because parameters are linear along
        // a side. The foot is then evaluated from ei, so that the returned point and parameters
        // agree.
        ei = par_pos(a.u + k * (b.u - a.u), a.v + k * (b.v - a.v));
        position const fi = eval_position(ei);
        d2 = (fi - p).len_sq();
        return fi;
    };
    auto nearest_side = [&]() {
        // A negative best marks that no side has been tried yet. On equal distances the lower side
        // is kept, and e is set together with the foot.
        double best = -1;
        position foot;
        for (int i = 0; i < 3; ++i) {
            par_pos ei;
            double d2;
            position const fi = side_point(i, ei, d2);
            if (best < 0 || d2 < best) {
                best = d2;
                foot = fi;
                e = ei;
            }
        }
        return foot;
    };
    vector const ab = n[1] - n[0], ac = n[2] - n[0];
    // A collapsed triangle is the union of its sides.
    if ((ab * ac).len_sq() < resnor * resnor)
        return nearest_side();
    // The region of p by dot products alone: a corner, a side, or over the inside.
    vector const ap = p - n[0], bp = p - n[1], cp = p - n[2];
    // Each pair holds the products of one corner's offset to p with the two sides from node 0: d1,
    // d2 for node 0, d3, d4 for node 1, d5, d6 for node 2.
    double const d1 = ab % ap, d2 = ac % ap, d3 = ab % bp, d4 = ac % bp, d5 = ab % cp, d6 = ac % cp;
    double d;
    // p lies behind node 0 along both sides that meet there. The two tests that follow say the
    // same of nodes 1 and 2; there the difference of the two products stands for the side between
    // nodes 1 and 2.
    if (d1 <= 0 && d2 <= 0) {
        e = node_parameters(0);
        return n[0];
    }
    if (d3 >= 0 && d4 <= d3) {
        e = node_parameters(1);
        return n[1];
    }
    if (d6 >= 0 && d5 <= d6) {
        e = node_parameters(2);
        return n[2];
    }
    // The first expression has the sign of node 2's weight, so p is on or beyond side 0; the
    // others place its foot between the ends. For corners (0,0,0), (1,0,0), (0,1,0) and p =
    // (0.5,-1,0), d1 = 0.5, d2 = -1, d3 = -0.5 and d4 = -1 give -1, and the foot is (0.5,0,0) with
    // e = (0, 0.5). The corners must have been ruled out before.
    if (d1 * d4 - d3 * d2 <= 0 && d1 >= 0 && d3 <= 0)
        return side_point(0, e, d);
    if (d3 * d6 - d5 * d4 <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return side_point(1, e, d);
    if (d5 * d2 - d1 * d6 <= 0 && d2 >= 0 && d6 <= 0)
        return side_point(2, e, d);
    // Over the inside the foot is the element's own; rounding on a side tries the sides.
    par_pos const q = param(p);
    if (q.u >= 0 && q.v >= 0 && q.u + q.v <= 1) {
        e = q;
        return eval_position(q);
    }
    return nearest_side();
}

void TRI3_ELEM::point_perp(position const &p, position &foot, unit_vector &normal, surf_princurv &curv,
                           par_pos const &guess, par_pos &actual) const {
    // Each output passed as a null reference is skipped. actual is written by closest_point(), so
    // it is left alone when foot is not wanted.
    if (!is_null_ref(foot))
        foot = closest_point(p, guess, actual);
    if (!is_null_ref(normal))
        normal = normalise(flat_normal());
    if (!is_null_ref(curv))
        curv = eval_curv(par_pos(0, 0));
}

// ---- refinement

void TRI3_ELEM::make_compatible(par2_tree *tree) {
    tree_list *entry = tree ? tree->find_list(this) : nullptr;
    tri_list *t = tri3_triangulate(this);
    // No triangulation means there is nothing to refine, and element and tree stay as they are.
    if (t == nullptr)
        return;
    ENTITY_LIST pieces;
    ENTITY_LIST other;
    try {
        delaunay_optimize(t);
    } catch (...) {
        // Until the split takes the triangulation over, this function must discard it itself
        // before the exception goes on.
        discard_triangulation(t);
        throw;
    }
    // The split deletes the triangulation.
    split_up_element(this, t, pieces, other);
    split_attrib_n_wise(this, pieces);
    pieces.init();
    for (ENTITY *p = pieces.next(); p; p = pieces.next()) {
        // Guards the cast below.
        if (!is_ELEM2D(p))
            continue;
        ELEM2D *piece = static_cast<ELEM2D *>(p);
        // Each right after the element's entry: the pieces follow it in reverse order. The
        // leaf's count stays, which only delays its next split.
        if (entry != nullptr)
            entry->next = new tree_list(entry->next, piece, entry->level);
        else if (tree != nullptr)
            tree->add(piece);
    }
}

// ---- check

namespace {

void write_box_line(box const &b, char const *tail) {
    FILE *fp = debug_file_ptr;
    obri_fprintf(fp, "Element with box ");
    b.debug("", fp);
    obri_fprintf(fp, "%s", tail);
}

bool between_and_on(position const &a, position const &b, position const &s) {
    // A negative product puts a and b on opposite sides of s. The length is the distance of b from
    // the line through s and a, so a small value means that the three points are in line.
    return (a - s) % (b - s) < 0 && (normalise(a - s) * (b - s)).len() < resabs;
}

// Not the exact opposite of between_and_on(): with s at b both products are 0 and neither function
// returns true, so an end of the side is not reported as off it.
bool off_side(position const &a, position const &b, position const &s) {
    return (a - s) % (b - s) > 0 || (normalise(a - s) * (b - s)).len() > resabs;
}

// The tests of one end (start or end) of a curve attribute against this element.
void check_end(TRI3_ELEM const *e, NODE const *att_node, int att_side, P1NODE const *cur_node, char const *which) {
    FILE *fp = debug_file_ptr;
    if (att_node != nullptr && e->lookup_node(att_node) < 0)
        obri_fprintf(fp, "%s node on att not on sur elem\n", which);
    // The side tests need the curve element's end and all three corners.
    if (cur_node == nullptr || e->index_node(0) == nullptr || e->index_node(1) == nullptr ||
        e->index_node(2) == nullptr)
        return;
    position const s = cur_node->coords();
    if (att_node != nullptr && (att_node->coords() - s).len() > resabs)
        obri_fprintf(fp, "%s node on att not on cur elem\n", which);
    // A side of -1 claims that the curve's end touches no side, so a side found under that point
    // contradicts the attribute.
    if (att_node == nullptr && att_side == -1) {
        for (int i = 0; i < 3; ++i) {
            if (between_and_on(e->index_node(i)->coords(), e->index_node((i + 1) % 3)->coords(), s)) {
                obri_fprintf(fp, "%s side on att marked off when on\n", which);
                break;
            }
        }
    }
    if (att_node == nullptr && att_side >= 0 && att_side < 3 &&
        off_side(e->index_node(att_side)->coords(), e->index_node((att_side + 1) % 3)->coords(), s))
        obri_fprintf(fp, "%s side on att not correct\n", which);
}

int repaired_side(TRI3_ELEM const *e, ATTRIB_CURSURF const *c) {
    // Finds the side that joins the two nodes. Nodes 1 and 2 give side 1, nodes 0 and 1 give side
    // 0, and nodes 2 and 0 give side 2, in either order. If one of them is not a corner the result
    // is -1, which makes the caller stop testing the ends.
    int const i = e->lookup_node(c->start());
    int const j = e->lookup_node(c->end());
    if (i != 0 && j != 0)
        return i < j ? i : j;
    if (i != 0)
        return i == 1 ? 0 : i;
    return j == 1 ? 0 : j;
}

bool has_matching_back(ELEM2D const *neighbour, int side) {
    for (ATTRIB *a = find_attrib(neighbour, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
        ATTRIB_CURSURF const *c = static_cast<ATTRIB_SURFBACK *>(a)->user();
        if (c != nullptr && c->coincident_side() == side)
            return true;
    }
    return false;
}

}  // namespace

void TRI3_ELEM::check(int full) const {
    FILE *fp = debug_file_ptr;
    if (fp == nullptr)
        return;
    box const b = bound();

    position const p0 = on_plane(corner_uv(0)), p1 = on_plane(corner_uv(1)), p2 = on_plane(corner_uv(2));
    // This is the full cross product, twice the area of the triangle: corners (0,0), (1,0), (0,1)
    // give 1. A negative value means that the corners run clockwise in (u, v).
    double const area = ((p1 - p0) * (p2 - p0)) % vector(0, 0, 1);
    if (area < 0) {
        obri_fprintf(fp, "Element with par box\n");
        param_range().debug("", fp);
        obri_fprintf(fp, "\nis flipped in parameter space.\n");
        obri_fprintf(fp, "\t...area is %.14g\n", area);
    }

    for (int i = 0; i < 3; ++i) {
        NODE const *n = node_[i];
        if (n == nullptr)
            continue;
        // A node may name any element that uses it, not necessarily this one, but that element
        // must list the node.
        ELEM *owner = n->element();
        if (!is_ELEM2D(owner) || static_cast<ELEM2D *>(owner)->lookup_node(n) < 0) {
            obri_fprintf(fp, "Node's element points not to node at ");
            n->coords().debug(fp);
            obri_fprintf(fp, "\n");
        }
    }

    static char const *const which_neighbour[3] = {" is not compatible with first neighbor\n",
                                                   " is not compatible with second neighbor\n",
                                                   " is not compatible with third neighbor\n"};
    for (int k = 0; k < 3; ++k) {
        ELEM2D const *nb = neighbor_[k];
        if (nb == nullptr)
            continue;
        int const j = nb->lookup_node(node_[k]);
        int const count = nb->node_count();
        // Neighbours run along a shared side in opposite directions: after side A to B here, the
        // neighbour must hold B just before A. Adding count before the remainder keeps the index
        // from going negative when j is 0.
        if (j < 0 || count <= 0 || nb->index_node((j + count - 1) % count) != node_[(k + 1) % 3])
            write_box_line(b, which_neighbour[k]);
    }

    for (ATTRIB *a = find_attrib(this, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
        ATTRIB_CURSURF const *c = static_cast<ATTRIB_SURFBACK *>(a)->user();
        if (c == nullptr) {
            // The remaining tests read the curve attribute.
            obri_fprintf(fp, "Surface attrib w/o curve attrib\n");
            continue;
        }
        ELEM1D const *ce = is_ELEM1D(c->entity()) ? static_cast<ELEM1D const *>(c->entity()) : nullptr;
        check_end(this, c->start(), c->start_side(), ce ? ce->start() : nullptr, "Start");
        check_end(this, c->end(), c->end_side(), ce ? ce->end() : nullptr, "End");
    }

    if (!full)
        return;
    for (ATTRIB *a = find_attrib(this, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE); a;
         a = find_next_attrib(a, ATTRIB_MESH_TYPE, ATTRIB_SURFBACK_TYPE)) {
        ATTRIB_SURFBACK *back = static_cast<ATTRIB_SURFBACK *>(a);
        ATTRIB_CURSURF *c = back->user();
        if (c == nullptr)
            continue;
        int k = c->coincident_side();
        // Without a coincident side the tests that need one are skipped.
        bool const has_side = k >= 0 && k < 3;
        if (!has_side)
            write_box_line(b, " is not remeshed (coin side)\n");
        if (back->curve() == nullptr)
            write_box_line(b, " has null CURVE pointer\n");
        NODE const *ends[2] = {c->start(), c->end()};
        static char const *const not_remeshed[2] = {" is not remeshed (start node)\n",
                                                    " is not remeshed (end node)\n"};
        for (int end = 0; end < 2; ++end) {
            if (ends[end] == nullptr) {
                write_box_line(b, not_remeshed[end]);
                continue;
            }
            if (!has_side)
                continue;
            // The curve piece must lie along its coincident side, so each end has to be one of
            // that side's two nodes.
            if (ends[end] != node_[k] && ends[end] != node_[(k + 1) % 3]) {
                write_box_line(b, " has bad coin side data\n");
                obri_fprintf(fp, " fixing...\n");
                // The one change check() makes. It alters the curve attribute, not this element,
                // which is why it is possible in a const method. k is read again so that the
                // second end is tested against the new side.
                c->set_coincident_side(repaired_side(this, c));
                k = c->coincident_side();
                if (k < 0 || k >= 3)
                    break;
            }
        }
        if (c->surf_attrib() != back)
            obri_fprintf(fp, "Surface attrib not pointed to by its curve attrib\n");
        // Read again because the repair above may have changed it. The partner is sought on the
        // neighbour, under the number that this side has there.
        k = c->coincident_side();
        if (k >= 0 && k < 3 && neighbor_[k] != nullptr &&
            !has_matching_back(neighbor_[k], neighbor_[k]->lookup_element(this)))
            obri_fprintf(fp, "Matching surf attrib not found\n");
    }
}
