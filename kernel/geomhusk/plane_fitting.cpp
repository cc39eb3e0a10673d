/*
 * Finds the plane of points or bounded curves and tells whether a curve is straight. The strict
 * fits require points and curve normals to agree within tolerance, while the non-planar ones take
 * the least-squares plane through the centroid, solved by jacobi3. Curves are reduced to points
 * first, with a B-spline approximation standing in for general ones. The non-planar curve fit then
 * turns its normal to suit the way the curves run. Answers are 1 or 0, and a 0 may come after the
 * out-arguments were written.
 */
#include "kernel/geomhusk/plane_fitting.h"

#include <math.h>

#include <vector>

#include "kernel/geomhusk/bounded_curves.h"
#include "kernel/geomhusk/geometric_functions.h"
#include "kernel/geomhusk/wcs.h"
#include "kernel/kerngeom/curve/curve_extremum.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// The planarity code of a general curve's B-spline approximation: 1 planar (normal written),
// 0 not, -1 straight, -2 a single point; 0 when no approximation is made.
int planarity(bounded_curve const *bc, unit_vector &normal) {
    // The approximation belongs to this function, so it is deleted once the code has been read
    // from it.
    bs3_curve b = bc->make_bs3_curve();
    if (b == nullptr)
        return 0;
    int code = bs3_curve_planar(b, normal);
    bs3_curve_delete(b);
    return code;
}

bool is_general(bounded_curve const *bc) { return !bc->is_point() && !bc->is_line() && !bc->is_arc(); }

// The point at start + 0.4 (end - start).
position arc_inner_point(bounded_curve const *bc) {
    // Short of the middle on purpose of geometry: on a full circle 0.4 lies 144 degrees from the
    // start, while 0.5 would be opposite it, in line with the centre and fixing no plane.
    return bc->eval_position(bc->get_start_param() + 0.4 * (bc->get_end_param() - bc->get_start_param()));
}

bool same_or_opposite(unit_vector const &a, unit_vector const &b) {
    // Curves in one plane may run in opposite senses, which flips their normals without changing
    // the plane.
    return same_vector(a, b, resabs) || same_vector(a, -b, resabs);
}

// The cyclic Jacobi method in its threshold form on a symmetric 3 by 3 matrix: eigenvalues d
// ascending with their eigenvectors in the columns of v. False when 50 sweeps do not converge.
bool jacobi3(double a[3][3], double d[3], double v[3][3]) {
    // b is the diagonal as it stood before the current row and z gathers the changes to it; adding
    // their sum to b keeps rounding from building up in d.
    double b[3], z[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;
        b[i] = d[i] = a[i][i];
        z[i] = 0.0;
    }
    bool converged = false;
    for (int sweep = 1; sweep <= 50 && !converged; ++sweep) {
        // Only the elements above the diagonal are read and updated; those below go stale.
        double sm = fabs(a[0][1]) + fabs(a[0][2]) + fabs(a[1][2]);
        if (sm == 0.0) {
            converged = true;
            break;
        }
        // The first three sweeps leave small elements alone: with sm 0.9 the threshold is 0.02.
        // Later sweeps rotate away whatever is not zero.
        double tresh = sweep < 4 ? 0.2 * sm / 9.0 : 0.0;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                double g = 100.0 * fabs(a[p][q]);
                // Once 100 times the element no longer changes either diagonal value it is set to
                // exactly zero; the convergence test needs an exact zero sum.
                if (sweep > 4 && fabs(d[p]) + g == fabs(d[p]) && fabs(d[q]) + g == fabs(d[q])) {
                    a[p][q] = 0.0;
                } else if (fabs(a[p][q]) > tresh) {
                    double h = d[q] - d[p];
                    double t;
                    if (fabs(h) + g == fabs(h)) {
                        // Here theta would be huge and its square could overflow, so the limit of
                        // the formula below is used.
                        t = a[p][q] / h;
                    } else {
                        double theta = 0.5 * h / a[p][q];
                        // The smaller root, which keeps the rotation within 45 degrees. With
                        // diagonal values 2 and 2 and element 1, theta is 0, t is 1 and the values
                        // become 1 and 3.
                        t = 1.0 / (fabs(theta) + sqrt(1.0 + theta * theta));
                        if (theta < 0.0)
                            t = -t;
                    }
                    double c = 1.0 / sqrt(t * t + 1.0);
                    double s = t * c;
                    double tau = s / (1.0 + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0;
                    // Equal to c x - s y and s x + c y, written as corrections to the old values
                    // to lose less in rounding.
                    auto rotate = [&](double &x, double &y) {
                        double gg = x, hh = y;
                        x = gg - s * (hh + gg * tau);
                        y = hh + s * (gg - hh * tau);
                    };
                    // Three ranges of j, so that each pair is addressed above the diagonal.
                    for (int j = 0; j < p; ++j)
                        rotate(a[j][p], a[j][q]);
                    for (int j = p + 1; j < q; ++j)
                        rotate(a[p][j], a[j][q]);
                    for (int j = q + 1; j < 3; ++j)
                        rotate(a[p][j], a[q][j]);
                    // The rotations gathered in v make its columns the eigenvectors.
                    for (int j = 0; j < 3; ++j)
                        rotate(v[j][p], v[j][q]);
                }
            }
            // The corrections are folded into the reference diagonal after each row.
            for (int i = 0; i < 3; ++i) {
                b[i] += z[i];
                d[i] = b[i];
                z[i] = 0.0;
            }
        }
    }
    if (!converged)
        return false;
    // Ascending by selection; of equal values the later is taken first.
    for (int k = 0; k < 2; ++k) {
        int m = k;
        for (int j = k + 1; j < 3; ++j)
            if (d[j] <= d[m])
                m = j;
        if (m != k) {
            double t = d[k];
            d[k] = d[m];
            d[m] = t;
            // The columns move with their values, so column k still belongs to d[k].
            for (int i = 0; i < 3; ++i) {
                t = v[i][k];
                v[i][k] = v[i][m];
                v[i][m] = t;
            }
        }
    }
    return true;
}

// One contender for the extreme point in direction a.
struct extreme {
    position point;
    // The parameter on bc at which point lies; bc is borrowed from the caller's array.
    double param;
    bounded_curve const *bc;
};

// Whether the candidate (on its curve at t) beats the kept one in direction a.
bool beats(unit_vector const &a, position const &p, double t, bounded_curve const *bc, extreme const &kept) {
    // Heights within resnor count as level. The point whose derivative has less of a in it then
    // wins, since the tangent there is later crossed with a and one running along a would give
    // nothing.
    double s = a % (p - kept.point);
    if (fabs(s) >= resnor)
        return s > 0.0;
    return fabs(a % bc->eval_deriv(t)) < fabs(a % kept.bc->eval_deriv(kept.param));
}

// t brought into the bounded curve's range modulo its curve's period; false when outside.
bool within_range(bounded_curve const *bc, double &t) {
    return fold_into_range(t, bc->get_start_param(), bc->get_end_param(), bc->get_obri_curve()->param_period());
}

extreme own_extreme(bounded_curve const *bc, unit_vector const &a) {
    // The start stands as the first contender, so a curve without usable extrema still gives a
    // point.
    extreme kept{bc->get_start_pt(), bc->get_start_param(), bc};
    curve_extremum *list = bc->find_extrema(a);
    for (curve_extremum *x = list; x; x = x->next) {
        // A minimum is the lowest point in direction a, never the one sought.
        if (x->type == extremum_minimum)
            continue;
        double t = x->param;
        // Extremes of the curve beyond this piece of it are not points of the curves.
        if (!within_range(bc, t))
            continue;
        position p = bc->eval_position(t);
        if (beats(a, p, t, bc, kept))
            kept = extreme{p, t, bc};
    }
    delete_curve_extrema(list);
    position end = bc->get_end_pt();
    // An end level with the kept point replaces it, so a closed curve highest at its start is kept
    // with its end parameter.
    if (a % (end - kept.point) >= 0.0)
        kept = extreme{end, bc->get_end_param(), bc};
    return kept;
}

}  // namespace

int get_plane_from_points(position const &p1, position const &p2, position const &p3, position &point,
                          unit_vector &normal) {
    vector c = (p2 - p1) * (p3 - p1);
    point = p1;
    normal = normalise(c);
    // Coincident or collinear points give a zero normal and the answer 0, with point and normal
    // already written.
    return normal.is_zero(resabs) ? 0 : 1;
}

int get_plane_from_points(int n, position const *pts, position &point, unit_vector &normal) {
    if (n <= 2 || pts == nullptr)
        return 0;
    if (n == 3)
        return get_plane_from_points(pts[0], pts[1], pts[2], point, normal);
    point = pts[0];
    int far = 0;
    double far_d = 0.0;
    for (int i = 1; i < n; ++i) {
        double d = distance_to_point(pts[0], pts[i]);
        if (d > far_d) {
            far_d = d;
            far = i;
        }
    }
    // Points all at one place fix no plane, not even the working one.
    if (far_d <= resabs)
        return 0;
    // The working plane is tried first, so collinear points lying in it still get a plane: four
    // points along the WCS x axis through its origin answer 1 with the WCS z axis.
    normal = wcs_z_axis();
    bool on = true;
    for (int i = 1; i < n && on; ++i)
        on = is_on_plane(pts[i], pts[0], normal);
    if (on)
        return 1;
    // The farthest point gives the steadiest direction, and the point farthest from that line the
    // steadiest normal; near neighbours would magnify rounding.
    unit_vector u = normalise(pts[far] - pts[0]);
    int second = 0;
    double second_d = 0.0;
    for (int i = 1; i < n; ++i) {
        double d = distance_to_line(pts[i], pts[0], u);
        if (d > second_d) {
            second_d = d;
            second = i;
        }
    }
    // All points lie on one line that is not in the working plane, so no plane is singled out.
    if (second_d <= resabs)
        return 0;
    normal = normalise(u * (pts[second] - pts[0]));
    // Three of the points fixed the plane; every other one must lie on it too.
    for (int i = 1; i < n; ++i)
        if (!is_on_plane(pts[i], pts[0], normal))
            return 0;
    return 1;
}

int get_plane_from_non_planar_points(int n, position const *pts, position &point, unit_vector &normal) {
    if (n < 3 || pts == nullptr)
        return 0;
    // Three points have an exact plane, and point is then the first of them, not the centroid.
    if (n == 3)
        return get_plane_from_points(pts[0], pts[1], pts[2], point, normal);
    double c[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            c[k] += pts[i].coordinate(k);
    for (int k = 0; k < 3; ++k)
        c[k] /= n;
    point = position(c[0], c[1], c[2]);
    // Sums of products of offsets from the centroid. For a unit direction, this matrix gives the
    // sum of squared offsets along it, so the eigenvector of the least eigenvalue is the normal of
    // the best plane.
    double a[3][3] = {};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                a[j][k] += (pts[i].coordinate(j) - c[j]) * (pts[i].coordinate(k) - c[k]);
    double d[3], v[3][3];
    if (!jacobi3(a, d, v))
        return 0;
    // With the two least eigenvalues this close no direction stands out as normal. Collinear
    // points, for instance, make both zero.
    if (d[1] - d[0] <= resabs)
        return 0;
    // Eigenvectors are columns and the values ascend, so the first column is the one wanted.
    unit_vector m = normalise(vector(v[0][0], v[1][0], v[2][0]));
    if (m.is_zero(0.0))
        return 0;
    normal = m;
    return 1;
}

int get_plane_from_curves(int n, bounded_curve *const *curves, position &point, unit_vector &normal) {
    if (n <= 0 || curves == nullptr)
        return 0;
    if (n == 1) {
        bounded_curve const *bc = curves[0];
        if (bc->is_line()) {
            point = bc->eval_position(0.5);
            unit_vector d = normalise(point - bc->eval_position(1.0));
            unit_vector r = wcs_z_axis();
            // A line within about 2.6 degrees of the z axis would leave too little of it square to
            // the line, so the x axis is used instead.
            if (1.0 - fabs(r % d) < 0.001)
                r = wcs_x_axis();
            // The part of r square to the line: for a line along (0.6, 0, 0.8) and r = (0, 0, 1)
            // this gives (-0.8, 0, 0.6). The sign of d does not matter.
            normal = normalise((d * r) * d);
            return 1;
        }
        if (bc->is_point()) {
            point = bc->eval_position(0.0);
            normal = wcs_z_axis();
            return 1;
        }
        if (!bc->is_arc()) {
            unit_vector dummy(0.0, 0.0, 0.0);
            if (planarity(bc, dummy) == -1) {
                point = bc->eval_position(0.5);
                normal = wcs_z_axis();
                return 1;
            }
        }
    }
    std::vector<position> pts;
    std::vector<unit_vector> normals;
    for (int i = 0; i < n; ++i) {
        bounded_curve const *bc = curves[i];
        if (bc->is_point()) {
            pts.push_back(bc->get_start_pt());
        } else if (bc->is_line()) {
            pts.push_back(bc->get_start_pt());
            pts.push_back(bc->get_end_pt());
        } else if (bc->is_arc()) {
            // The centre and three points on the arc fix its plane even when its ends meet; its
            // normal is compared separately.
            pts.push_back(static_cast<bounded_arc const *>(bc)->get_center());
            pts.push_back(bc->get_start_pt());
            pts.push_back(arc_inner_point(bc));
            pts.push_back(bc->get_end_pt());
            normals.push_back(bc->get_normal());
        } else {
            pts.push_back(bc->get_start_pt());
            pts.push_back(bc->get_end_pt());
            unit_vector m(0.0, 0.0, 0.0);
            int code = planarity(bc, m);
            if (code == 0)
                return 0;
            // Straight or point-like approximations carry no normal, so only their end points
            // count.
            if (code == 1 && m.len() > 1e-6)
                normals.push_back(m);
        }
    }
    // A failure here may mean too few points, collinear ones or ones off any plane. A single
    // planar spline, for instance, supplies just its two ends, so its normal has to decide.
    if (!get_plane_from_points((int)pts.size(), pts.data(), point, normal)) {
        if (normals.empty())
            return 0;
        point = pts[0];
        normal = normals[0];
        for (unit_vector const &m : normals)
            if (!same_or_opposite(m, normal))
                return 0;
    } else {
        for (unit_vector const &m : normals)
            if (!same_or_opposite(m, normal))
                return 0;
    }
    // Needed above all when the plane came from a normal, as the points have not been tested
    // against it then.
    for (position const &p : pts) {
        // A point at the plane's own point has no direction to measure, so it is passed over.
        if (same_point(p, point, resabs))
            continue;
        // The limit is on the sine of the angle out of the plane, so it loosens with distance:
        // 1e-6 at distance 1, 1e-3 at distance 1000.
        if (fabs(normal % normalise(point - p)) > 1e-6)
            return 0;
    }
    return 1;
}

int get_plane_from_non_planar_curves(int n, bounded_curve *const *curves, position &point, unit_vector &normal) {
    if (n <= 0 || curves == nullptr)
        return 0;
    // An arc has its own plane, so no fit is needed.
    if (n == 1 && curves[0]->is_arc()) {
        point = static_cast<bounded_arc const *>(curves[0])->get_center();
        normal = curves[0]->get_normal();
        return 1;
    }
    std::vector<position> pts;
    for (int i = 0; i < n; ++i) {
        bounded_curve const *bc = curves[i];
        pts.push_back(bc->get_start_pt());
        if (bc->is_point())
            continue;
        if (bc->is_arc()) {
            // The start added above is taken back and put in again after the centre, so that it is
            // not counted twice in the fit.
            pts.pop_back();
            pts.push_back(static_cast<bounded_arc const *>(bc)->get_center());
            pts.push_back(bc->get_start_pt());
            pts.push_back(arc_inner_point(bc));
            pts.push_back(bc->get_end_pt());
            continue;
        }
        pts.push_back(bc->get_end_pt());
        if (is_general(bc)) {
            bs3_curve b = bc->make_bs3_curve();
            if (b) {
                interval r = bs3_curve_range(b);
                double lo = r.start_pt(), hi = r.end_pt();
                // Thirty inner samples at 1/31 to 30/31 of the range; the ends are already in the
                // list and would otherwise weigh double.
                for (int k = 0; k < 30; ++k)
                    pts.push_back(bs3_curve_position(lo + (hi - lo) * (k + 1) / 31.0, b));
                bs3_curve_delete(b);
            }
        }
    }
    // The fit leaves the sign of the normal open; the rest of the function settles it from the
    // direction of the curves.
    if (get_plane_from_non_planar_points((int)pts.size(), pts.data(), point, normal) < 1)
        return 0;
    // The model axis most nearly in the plane; ties prefer x, then y.
    unit_vector axes[3] = {unit_vector(1.0, 0.0, 0.0), unit_vector(0.0, 1.0, 0.0), unit_vector(0.0, 0.0, 1.0)};
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (fabs(axes[k] % normal) < fabs(axes[best] % normal))
            best = k;
    // A direction within the plane. For normal (0, 0, 1) the x axis wins the tie and a is the y
    // axis.
    unit_vector a = normalise(normal * axes[best]);
    // Any real point of the curves will do to start with; the loop also offers the first curve's
    // own extreme.
    extreme kept{curves[0]->get_start_pt(), curves[0]->get_start_param(), curves[0]};
    for (int i = 0; i < n; ++i) {
        extreme own = own_extreme(curves[i], a);
        if (beats(a, own.point, own.param, own.bc, kept))
            kept = own;
    }
    // At the outermost point in direction a, a counterclockwise run crosses a to the left. With a
    // along y its tangent is -x and a x T is +z, agreeing with the normal; a clockwise run gives
    // -z and the normal is turned.
    vector T = kept.bc->eval_deriv(kept.param);
    unit_vector c = normalise(a * T);
    // A zero tangent, or one running along a, cannot tell the sense; point and normal keep the
    // fitted values but the answer is 0.
    if (c.is_zero(0.0))
        return 0;
    if (c % normal < 0.0)
        normal = -normal;
    return 1;
}

int is_curve_linear(bounded_curve *bc, position &point, unit_vector &dir, int &is_point) {
    is_point = 0;
    if (bc == nullptr)
        return 0;
    // Takes the middle of the parameter range and the direction from there to the end, through the
    // references, so it writes the caller's out-arguments.
    auto as_line = [&]() {
        double m = bc->get_start_param() + (bc->get_end_param() - bc->get_start_param()) / 2.0;
        point = bc->eval_position(m);
        dir = normalise(bc->get_end_pt() - point);
    };
    if (bc->is_point()) {
        point = bc->eval_position(0.0);
        dir = unit_vector(0.0, 0.0, 0.0);
        is_point = 1;
        return 1;
    }
    if (bc->is_line()) {
        as_line();
        return 1;
    }
    if (bc->is_arc()) {
        // An arc clears point and dir, whereas a general curve that is not straight leaves them
        // untouched.
        point = position(0.0, 0.0, 0.0);
        dir = unit_vector(0.0, 0.0, 0.0);
        return 0;
    }
    unit_vector m(0.0, 0.0, 0.0);
    int code = planarity(bc, m);
    // Codes 0 and 1 both mean not straight; only the negative ones go on.
    if (code >= 0)
        return 0;
    as_line();
    // A curve shrunk to a point still answers 1; is_point is what tells the caller not to rely on
    // dir.
    if (code == -2)
        is_point = 1;
    return 1;
}
