// The solids and the 3-vector routines.

#include "rwlink/rw_draw/rw_draw.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "kernel/kernutil/vector/position.h"
#include "rwlink/rw_lib/rw_library_ops.h"

// Builds small solids for points and lines (tetrahedra, boxes and three-sided tubes) on top of
// routines for 3-vectors, distances and intersections. Each RwDraw function passes its corners to
// add in a fixed order and returns how many it passed. The matching RwUpdate function checks the
// room, sets the shared update state and runs the same draw function, so the corners overwrite
// existing vertices instead. Draw and update must therefore agree on the solid and, for polylines,
// on the point count.
void copy_3vec(double const src[3], double dst[3]) {
    for (int i = 0; i < 3; ++i)
        dst[i] = src[i];
}

// Returns the length before scaling. Below 1e-9 the vector is left as it was, so callers compare
// the result with 1e-9 to detect a zero direction.
double normalize_3vec(double v[3]) {
    double const len = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len >= 1e-9)
        for (int i = 0; i < 3; ++i)
            v[i] /= len;
    return len;
}

void cross_3vec(double const a[3], double const b[3], double out[3]) {
    // The products go through locals so that out may be the same array as a or b.
    double const x = a[1] * b[2] - a[2] * b[1];
    double const y = a[2] * b[0] - a[0] * b[2];
    double const z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

double dot_3vec(double const a[3], double const b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void add_3vec(double const a[3], double const b[3], double out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + b[i];
}

void add_scaled_3vec(double s, double const a[3], double t, double const b[3], double out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = s * a[i] + t * b[i];
}

void scale_3vec(double const v[3], double s, double out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = s * v[i];
}

// Gives two unit vectors perpendicular to vin and to each other. A vin of nearly zero length is
// treated as the z axis.
void tangent_2basis(double const vin[3], double out1[3], double out2[3]) {
    double v[3];
    copy_3vec(vin, v);
    if (normalize_3vec(v) < 1e-9) {
        v[0] = 0;
        v[1] = 0;
        v[2] = 1;
    }
    double const x = v[0], y = v[1], z = v[2];
    // Both candidates are perpendicular to v for any x, y, z, but the second vanishes when the
    // three are equal. With v along (1, 1, 1) it is (0, 0, 0), while the first is along (2, 0,
    // -2).
    double const first[3] = {y + z, z - x, -x - y};
    double const second[3] = {y - z, z - x, x - y};
    if (0.9 * y < x && x < 1.1 * y && 0.9 * z < x && x < 1.1 * z)
        copy_3vec(first, out1);
    else
        copy_3vec(second, out1);
    // The band test misses equal negative components, where the second formula vanishes.
    if (normalize_3vec(out1) < 1e-9) {
        copy_3vec(first, out1);
        normalize_3vec(out1);
    }
    cross_3vec(v, out1, out2);
}

// Builds a frame from two directions: out3 runs from p to q, out2 is normal to both and out1
// completes the set.
void twovec_2basis(double const p[3], double const q[3], double out1[3], double out2[3], double out3[3]) {
    double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    // Equal directions, as on a straight run of a polyline, have no difference to normalise, so
    // any pair perpendicular to p serves. Here out1 is p itself, not rescaled.
    if (normalize_3vec(d) < 1e-9) {
        copy_3vec(p, out1);
        tangent_2basis(out1, out2, out3);
        return;
    }
    copy_3vec(d, out3);
    cross_3vec(q, p, out2);
    normalize_3vec(out2);
    cross_3vec(out2, out3, out1);
}

// Squared distance from p to the infinite line through a and b in n dimensions. The parameter t is
// not clamped to the segment. For p (1, 1), a (0, 0) and b (2, 0), dd is 4 and pd is 2, so t is
// 0.5 and the result 1.
double pt_line_dist2(double const *p, double const *a, double const *b, int n, double &t) {
    double dd = 0, pd = 0;
    for (int i = 0; i < n; ++i) {
        double const d = b[i] - a[i];
        dd += d * d;
        pd += (p[i] - a[i]) * d;
    }
    // Coincident a and b: the distance to the point.
    t = dd < 1e-18 ? 0.0 : pd / dd;
    double r = 0;
    for (int i = 0; i < n; ++i) {
        double const f = p[i] - (a[i] + t * (b[i] - a[i]));
        r += f * f;
    }
    return r;
}

// Squared distance between two infinite lines, with s and t the parameters of the closest points.
// For (0,0,0)-(1,0,0) and (2,-1,1)-(2,1,1), det is 4, s is 2, t is 0.5 and the result 1.
double line_line_dist2(double const *a1, double const *a2, double const *b1, double const *b2, int n, double &s,
                       double &t) {
    double d1d1 = 0, d2d2 = 0, d1d2 = 0, d1w = 0, d2w = 0;
    for (int i = 0; i < n; ++i) {
        double const d1 = a2[i] - a1[i], d2 = b2[i] - b1[i], w = a1[i] - b1[i];
        d1d1 += d1 * d1;
        d2d2 += d2 * d2;
        d1d2 += d1 * d2;
        d1w += d1 * w;
        d2w += d2 * w;
    }
    double const det = d1d1 * d2d2 - d1d2 * d1d2;
    // Parallel lines, or a line whose two points coincide, have no unique solution, so s is fixed
    // at a1 and only t is solved.
    if (fabs(det) < 1e-9) {
        s = 0;
        return pt_line_dist2(a1, b1, b2, n, t);
    }
    s = (d2d2 * (-d1w) - (-d1d2) * d2w) / det;
    t = (d1d1 * d2w - (-d1d2) * (-d1w)) / det;
    double r = 0;
    for (int i = 0; i < n; ++i) {
        double const f = a1[i] + s * (a2[i] - a1[i]) - (b1[i] + t * (b2[i] - b1[i]));
        r += f * f;
    }
    return r;
}

// Meets the line through a and b with the plane through point. Returns 0 on success, or -1 when
// the line runs parallel to the plane, leaving t and out untouched. An intersection beyond a or b
// still counts.
int line_plane_xsect(double const normal[3], double const point[3], double const a[3], double const b[3], double &t,
                     double out[3]) {
    double const g = dot_3vec(normal, a);
    double const h = dot_3vec(normal, b) - g;
    if (fabs(h) < 1e-9)
        return -1;
    t = (dot_3vec(normal, point) - g) / h;
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + t * (b[i] - a[i]);
    return 0;
}

namespace {

// Replaces a size of practically zero by f, so the solid does not collapse to a point.
inline double fallback(double d, double f) { return fabs(d) < 1e-9 ? f : d; }

// While an update twin runs, the solid's vertices overwrite those of this clump from the next
// index on, in the order they would be added, and no polygon is made.
_clump *update_clump = nullptr;
// Both variables are shared by the whole process, so only one update can run at a time.
long update_next = 0;

// Limits update mode to a scope. The destructor clears the clump rather than restoring an earlier
// one, so these objects must not be nested.
class updating {
public:
    updating(_clump *clump, long index) {
        update_clump = clump;
        update_next = index;
    }
    ~updating() { update_clump = nullptr; }
    updating(updating const &) = delete;
    updating &operator=(updating const &) = delete;
};

// Both branches return the index of the vertex, so the drawing code is the same whether it creates
// or overwrites.
long add(double const p[3]) {
    if (update_clump == nullptr)
        return rwl_add_vertex(p[0], p[1], p[2]);
    rwl_set_clump_vertex(update_clump, update_next, p[0], p[1], p[2]);
    return update_next++;
}

void quad(long a, long b, long c, long d, int tag) {
    if (update_clump != nullptr)
        return;
    long const v[4] = {a, b, c, d};
    rwl_add_polygon(4, v, (short)tag);
}

void tri(long a, long b, long c, int tag) {
    if (update_clump != nullptr)
        return;
    long const v[3] = {a, b, c};
    rwl_add_polygon(3, v, (short)tag);
}

// Writing past the clump's vertices is a caller's mistake that would corrupt it: stop.
void require_room(_clump *clump, long index, long count, char const *text, int line) {
    // Indices count from 1, so the last one written is index + count - 1. With 10 vertices in the
    // clump and 4 to write, the highest index that passes is 7, covering 7 to 10.
    if (index <= (rwl_clump_num_vertices(clump) + 1) - count)
        return;
    fprintf(stderr, "Assertion failed: %s, file rwlink/rw_draw, line %d\n", text, line);
    fflush(stderr);
    abort();
}

// The cross-section around c: an equilateral triangle of side b = width / 2 centred on c.
void section(double const c[3], double const v[3], double const w[3], double width, double k[3], double l[3],
             double m[3]) {
    double const b = fallback(width, 0.01) / 2;
    // d is the triangle's height and g the distance from its centre to a corner. For width 1, b is
    // 0.5, d about 0.433 and g about 0.289. Since k lies along v and l to m along w, both should
    // be perpendicular unit vectors.
    double const d = 0.8660254 * b, g = 2 * d / 3;
    add_scaled_3vec(1, c, g, v, k);
    for (int i = 0; i < 3; ++i) {
        l[i] = k[i] - (d * v[i] + (b / 2) * w[i]);
        m[i] = l[i] + b * w[i];
    }
}

struct ring {
    long k, l, m;
};

ring add_section(double const c[3], double const v[3], double const w[3], double width) {
    double k[3], l[3], m[3];
    section(c, v, w, width, k, l, m);
    ring r;
    r.k = add(k);
    r.l = add(l);
    r.m = add(m);
    return r;
}

// Joins equal corners of two rings with three quads. It relies on both rings having their corners
// on matching sides, or the tube twists.
void join(ring const &a, ring const &b, int tag) {
    quad(a.k, a.m, b.m, b.k, tag);
    quad(a.k, b.k, b.l, a.l, tag);
    quad(a.l, b.l, b.m, a.m, tag);
}

}  // namespace

int RwDrawTetraPt(position *p, double size, int tag) {
    double const s = fallback(size, 0.01);
    // The point is the centroid of the four corners. For size 1 the base is an equilateral
    // triangle of side 1 at z - 0.153 and the apex is at z + 0.459.
    double const r = 0.61237243 * s, e = 0.8660254 * s;
    double const x = p->x(), y = p->y(), z = p->z();
    double const v[4][3] = {{x, y, z + 3 * r / 4},
                            {x, y + 2 * e / 3, z - r / 4},
                            {x + s / 2, y - e / 3, z - r / 4},
                            {x - s / 2, y - e / 3, z - r / 4}};
    long i[4];
    for (int k = 0; k < 4; ++k)
        i[k] = add(v[k]);
    tri(i[1], i[2], i[3], tag);
    tri(i[2], i[0], i[3], tag);
    tri(i[0], i[1], i[3], tag);
    tri(i[0], i[2], i[1], tag);
    return 4;
}

int RwDrawBoxPt(position *p, double size, int tag) {
    // The size is half an edge: size 1 gives a cube of edge 2 centred on the point.
    double const d = fallback(size, 0.01);
    double const x = p->x(), y = p->y(), z = p->z();
    double const corners[4][2] = {{x - d, y - d}, {x + d, y - d}, {x + d, y + d}, {x - d, y + d}};
    long i[8];
    for (int level = 0; level < 2; ++level)
        for (int k = 0; k < 4; ++k) {
            double const v[3] = {corners[k][0], corners[k][1], level ? z + d : z - d};
            i[4 * level + k] = add(v);
        }
    // Corner numbers in the table start at 1, lower level 1 to 4 and upper level 5 to 8, hence the
    // - 1 at each use.
    static int const quads[6][4] = {{1, 2, 3, 4}, {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}, {1, 5, 6, 2}, {7, 6, 5, 8}};
    for (auto const &q : quads)
        quad(i[q[0] - 1], i[q[1] - 1], i[q[2] - 1], i[q[3] - 1], tag);
    return 8;
}

int RwDrawLineSeg(position const *p1, position const *p2, double width, int tag) {
    double const a[3] = {p1->x(), p1->y(), p1->z()};
    double dv[3] = {p2->x() - a[0], p2->y() - a[1], p2->z() - a[2]};
    // A segment shorter than about 0.00003 is lengthened along z, so that it has a direction and
    // some extent.
    if (dot_3vec(dv, dv) < 1e-9)
        dv[2] += 0.001;
    double v[3], w[3];
    tangent_2basis(dv, v, w);
    double k[3], l[3], m[3];
    section(a, v, w, width, k, l, m);
    double k2[3], l2[3], m2[3];
    add_3vec(k, dv, k2);
    add_3vec(l, dv, l2);
    add_3vec(m, dv, m2);
    // The two ends alternate here, unlike the ring after ring order of longer polylines. The tube
    // has no end caps.
    long const i1 = add(k), i2 = add(k2), i3 = add(l), i4 = add(l2), i5 = add(m), i6 = add(m2);
    quad(i1, i5, i6, i2, tag);
    quad(i1, i2, i4, i3, tag);
    quad(i3, i4, i6, i5, tag);
    return 6;
}

// Sweeps the triangular section along the points, one ring per point, and caps both ends. Returns
// 0 for fewer than two points, otherwise three vertices per point, so 5 points give 15.
int RwDrawPolyLine(int count, position const *points, double width, int tag) {
    if (count < 2 || points == nullptr)
        return 0;
    // A lone segment has no interior point to take a joint from. Its 6 vertices still match three
    // per point, which the update's room check counts on.
    if (count == 2)
        return RwDrawLineSeg(points, points + 1, width, tag);
    auto at = [&](int i, double out[3]) {
        out[0] = points[i].x();
        out[1] = points[i].y();
        out[2] = points[i].z();
    };
    double p0[3], p1[3];
    at(0, p0);
    at(1, p1);
    double t[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    normalize_3vec(t);
    double t_prev[3] = {0, 0, 0}, v[3] = {0, 0, 0}, w[3] = {0, 0, 0}, v_prev[3] = {0, 0, 0};
    ring last{0, 0, 0};
    for (int k = 1; k <= count - 2; ++k) {
        copy_3vec(t, t_prev);
        double pk[3], pn[3];
        at(k, pk);
        at(k + 1, pn);
        for (int i = 0; i < 3; ++i)
            t[i] = pn[i] - pk[i];
        normalize_3vec(t);
        // v = normalise(t × t_prev), w = normalise(t − t_prev), as the two-vector basis gives them.
        double o1[3], o2[3], o3[3];
        // The plane of v and w halves the bend at an interior point, because the difference of two
        // unit directions is perpendicular to their sum.
        twovec_2basis(t_prev, t, o1, o2, o3);
        copy_3vec(o2, v);
        copy_3vec(o3, w);
        // The first interior point also supplies v for the start ring, so the start ring and its
        // neighbour line up. The start section is square to the first segment.
        if (k == 1) {
            double s[3];
            cross_3vec(t_prev, v, s);
            last = add_section(p0, v, s, width);
            tri(last.k, last.l, last.m, tag);
        } else if (dot_3vec(v, v_prev) < 0) {
            // Where the path bends the other way the cross product changes sign. Negating both
            // vectors turns the section back by half a turn, so its corners stay in line with the
            // previous ring.
            scale_3vec(v, -1, v);
            scale_3vec(w, -1, w);
        }
        ring const now = add_section(pk, v, w, width);
        join(last, now, tag);
        last = now;
        copy_3vec(v, v_prev);
    }
    double pe[3], s[3];
    at(count - 1, pe);
    cross_3vec(t_prev, v, s);
    ring const end = add_section(pe, v, s, width);
    join(last, end, tag);
    // The corners run in the reverse order of the start cap, since the two caps face opposite
    // ways.
    tri(end.m, end.l, end.k, tag);
    return 3 * count;
}

int RwUpdateTetraPt(_clump *clump, position *p, double size, int index) {
    // The room is checked before update mode starts, so nothing has been written if it fails. The
    // tag of 0 has no effect, as no polygon is made.
    require_room(clump, index, 4, "index <= (RwGetClumpNumVertices(clump)+1)-4", __LINE__);
    updating const u(clump, index);
    return RwDrawTetraPt(p, size, 0);
}

int RwUpdateBoxPt(_clump *clump, position *p, double size, int index) {
    require_room(clump, index, 8, "index <= (RwGetClumpNumVertices(clump)+1)-8", __LINE__);
    updating const u(clump, index);
    return RwDrawBoxPt(p, size, 0);
}

int RwUpdateLineSeg(_clump *clump, position *p1, position *p2, double width, int index) {
    require_room(clump, index, 6, "index <= (RwGetClumpNumVertices(clump)+1)-6", __LINE__);
    updating const u(clump, index);
    return RwDrawLineSeg(p1, p2, width, 0);
}

int RwUpdatePolyLine(_clump *clump, int count, position *points, double width, int index) {
    // Three vertices per point are demanded up front. The count should equal the one drawn,
    // because two points and three or more use different vertex orders.
    require_room(clump, index, 3L * count, "index <= (RwGetClumpNumVertices(clump)+1)-(3*pt_count)", __LINE__);
    updating const u(clump, index);
    return RwDrawPolyLine(count, points, width, 0);
}
