#include "intersct/kerndata/raytest/ray.h"

#include <float.h>
#include <math.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "intersct/kerndata/raytest/raytest_debug.h"
#include "kernel/kernutil/callback/obri_io.h"

ray::ray(position const &root, unit_vector const &dir, double rad, int wanted)
    : root_point(root), direction(dir), radius(rad), max_param(0.0), hits_wanted(wanted), hits_found(0) {}

ray operator*(ray const &r, transf const &t) {
    if (is_null_ref(t))
        return r;
    return ray(r.root_point * t, r.direction * t, r.radius * t.scaling(), r.hits_wanted);
}

ray &ray::operator*=(transf const &t) {
    *this = *this * t;
    return *this;
}

void ray::debug(ray const *r, FILE *fp) {
    if (r == nullptr) {
        obri_fprintf(fp, "NULL");
        return;
    }
    obri_fprintf(fp, "ray: root ");
    r->root_point.debug(fp);
    obri_fprintf(fp, " dirn ");
    r->direction.debug(fp);
    obri_fprintf(fp, " radius %f\n", r->radius);
    obri_fprintf(fp, "\tmax param %f hits wanted %d hits found %d\n", r->max_param, r->hits_wanted, r->hits_found);
}

namespace {

inline bool fully_bounded(box const &b) {
    return !is_null_ref(b) && b.x_range().finite() && b.y_range().finite() && b.z_range().finite();
}

interval range_of(box const &b, int axis) {
    return axis == 0 ? b.x_range() : axis == 1 ? b.y_range() : b.z_range();
}

// The box grown by d where it has bounds; the open ends stay open.
box widened(box const &b, double d) {
    if (fully_bounded(b))
        return enlarge_box(b, d);
    interval const w(-d, d);
    return box(b.x_range() + w, b.y_range() + w, b.z_range() + w);
}

#if !defined(__SSE2__)
// Whether the ray's point at t, o + t d on each of the side's two other axes, lies on the side,
// with the rounding of root + t * direction far away. Both axes are worked out every time (all
// of it finite), so that the answer combines the four comparisons without a branch each.
inline bool on_side(double t, double o1, double d1, double lo1, double hi1, double o2, double d2, double lo2,
                    double hi2) {
    double const step1 = t * d1, step2 = t * d2;
    double const slack1 = resabs + 4.0 * DBL_EPSILON * (fabs(o1) + fabs(step1));
    double const slack2 = resabs + 4.0 * DBL_EPSILON * (fabs(o2) + fabs(step2));
    double const at1 = o1 + step1, at2 = o2 + step2;
    return (at1 >= lo1 - slack1) & (at1 <= hi1 + slack1) & (at2 >= lo2 - slack2) & (at2 <= hi2 + slack2);
}
#else
// A side's two other axes side by side in the two lanes: the ray's root and direction and the
// box's bounds on them.
struct side_axes {
    __m128d o, d, lo, hi;
};

// on_side for both axes at once, each lane with the scalar form's arithmetic in its order.
inline bool on_side(double t, side_axes const &a, __m128d magnitude, __m128d tol, __m128d rounding) {
    __m128d const step = _mm_mul_pd(_mm_set1_pd(t), a.d);
    __m128d const slack =
        _mm_add_pd(tol, _mm_mul_pd(rounding, _mm_add_pd(_mm_and_pd(a.o, magnitude), _mm_and_pd(step, magnitude))));
    __m128d const at = _mm_add_pd(a.o, step);
    __m128d const in = _mm_and_pd(_mm_cmpge_pd(at, _mm_sub_pd(a.lo, slack)), _mm_cmple_pd(at, _mm_add_pd(a.hi, slack)));
    return _mm_movemask_pd(in) == 3;
}
#endif

inline void take(double t, bool &crossed, double &t_min, double &t_max) {
    if (!crossed || t < t_min)
        t_min = t;
    if (!crossed || t > t_max)
        t_max = t;
    crossed = true;
}

// The side crossings of a box bounded on every axis; false when no side is crossed. The
// crossing lies on the side's own plane by construction: only the other two coordinates are
// tested.
bool side_crossings(ray const &r, box const &b, double &t_min, double &t_max) {
    position const low = b.low(), high = b.high();
    vector const diag = high - low;
    position const mid = interpolate(0.5, low, high);
    vector const perp = (r.root_point - mid) + ((mid - r.root_point) % r.direction) * r.direction;
    // The line passes outside the sphere through the corners.
    if (diag % diag < 4.0 * (perp % perp))
        return false;
    double const ox = r.root_point.x(), oy = r.root_point.y(), oz = r.root_point.z();
    double const dx = r.direction.x(), dy = r.direction.y(), dz = r.direction.z();
    double const lx = low.x(), ly = low.y(), lz = low.z(), hx = high.x(), hy = high.y(), hz = high.z();
    bool const across_x = fabs(dx) > resnor, across_y = fabs(dy) > resnor, across_z = fabs(dz) > resnor;
    bool crossed = false;
    // The sides in the order x low, y high, z low, x high, y low, z high: of two crossings
    // that compare equal (a zero and a negative zero) the first is kept.
#if defined(__SSE2__)
    __m128d const magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    __m128d const tol = _mm_set1_pd(resabs), rounding = _mm_set1_pd(4.0 * DBL_EPSILON);
    side_axes const on_x{_mm_set_pd(oz, oy), _mm_set_pd(dz, dy), _mm_set_pd(lz, ly), _mm_set_pd(hz, hy)};
    side_axes const on_y{_mm_set_pd(ox, oz), _mm_set_pd(dx, dz), _mm_set_pd(lx, lz), _mm_set_pd(hx, hz)};
    side_axes const on_z{_mm_set_pd(oy, ox), _mm_set_pd(dy, dx), _mm_set_pd(ly, lx), _mm_set_pd(hy, hx)};
    auto const on = [&](double t, side_axes const &a) { return on_side(t, a, magnitude, tol, rounding); };
    if (across_x) {
        double const t = (lx - ox) / dx;
        if (on(t, on_x))
            take(t, crossed, t_min, t_max);
    }
    if (across_y) {
        double const t = (hy - oy) / dy;
        if (on(t, on_y))
            take(t, crossed, t_min, t_max);
    }
    if (across_z) {
        double const t = (lz - oz) / dz;
        if (on(t, on_z))
            take(t, crossed, t_min, t_max);
    }
    if (across_x) {
        double const t = (hx - ox) / dx;
        if (on(t, on_x))
            take(t, crossed, t_min, t_max);
    }
    if (across_y) {
        double const t = (ly - oy) / dy;
        if (on(t, on_y))
            take(t, crossed, t_min, t_max);
    }
    if (across_z) {
        double const t = (hz - oz) / dz;
        if (on(t, on_z))
            take(t, crossed, t_min, t_max);
    }
    return crossed;
#else
    if (across_x) {
        double const t = (lx - ox) / dx;
        if (on_side(t, oy, dy, ly, hy, oz, dz, lz, hz))
            take(t, crossed, t_min, t_max);
    }
    if (across_y) {
        double const t = (hy - oy) / dy;
        if (on_side(t, oz, dz, lz, hz, ox, dx, lx, hx))
            take(t, crossed, t_min, t_max);
    }
    if (across_z) {
        double const t = (lz - oz) / dz;
        if (on_side(t, ox, dx, lx, hx, oy, dy, ly, hy))
            take(t, crossed, t_min, t_max);
    }
    if (across_x) {
        double const t = (hx - ox) / dx;
        if (on_side(t, oy, dy, ly, hy, oz, dz, lz, hz))
            take(t, crossed, t_min, t_max);
    }
    if (across_y) {
        double const t = (ly - oy) / dy;
        if (on_side(t, oz, dz, lz, hz, ox, dx, lx, hx))
            take(t, crossed, t_min, t_max);
    }
    if (across_z) {
        double const t = (hz - oz) / dz;
        if (on_side(t, ox, dx, lx, hx, oy, dy, ly, hy))
            take(t, crossed, t_min, t_max);
    }
    return crossed;
#endif
}

// The ray's parameters within the slabs of the bounded ranges of the box, each end present only
// where some slab bounds it; false when a slab misses the line.
bool slab_crossings(ray const &r, box const &b, bool &has_min, double &t_min, bool &has_max, double &t_max) {
    has_min = has_max = false;
    for (int axis = 0; axis < 3; ++axis) {
        interval const range = range_of(b, axis);
        double const o = r.root_point.coordinate(axis);
        double const d = r.direction.component(axis);
        if (fabs(d) <= resnor) {
            if (!(o << range))
                return false;
            continue;
        }
        for (int end = 0; end < 2; ++end) {
            if (end == 0 ? !range.bounded_below() : !range.bounded_above())
                continue;
            double const t = ((end == 0 ? range.start_pt() : range.end_pt()) - o) / d;
            // Entering through the low end when going up the axis, through the high end going down.
            if ((end == 0) == (d > 0.0)) {
                if (!has_min || t > t_min)
                    t_min = t;
                has_min = true;
            } else {
                if (!has_max || t < t_max)
                    t_max = t;
                has_max = true;
            }
        }
    }
    return !(has_min && has_max && t_min - t_max > resabs);
}

}  // namespace

int rayxbox(ray const &r, box const &b, interval &range) {
    bool const trace = raytest_module_header.level >= DEBUG_ALL && debug_file_ptr;
    if (trace) {
        obri_fprintf(debug_file_ptr, "rayxbox at entry:\n");
        r.debug(debug_file_ptr);
        b.debug("", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    bool has_min = true, has_max = true;
    double t_min = 0.0, t_max = 0.0;
    bool crossed = fully_bounded(b) ? side_crossings(r, b, t_min, t_max)
                                    : slab_crossings(r, b, has_min, t_min, has_max, t_max);
    if (crossed && trace && has_min && has_max)
        obri_fprintf(debug_file_ptr, "raybox: ray interval (%f, %f)\n", t_min, t_max);
    bool const full = r.hits_wanted != 0 && r.hits_found >= r.hits_wanted;
    bool const result = crossed && (!has_max || t_max > -r.radius) && (!full || !has_min || t_min <= r.max_param);
    if (result && !is_null_ref(range)) {
        if (has_min && has_max)
            range = interval(t_min, t_max);
        else if (has_min)
            range = interval(finite_below_interval, t_min, NULL_REF);
        else if (has_max)
            range = interval(finite_above_interval, NULL_REF, t_max);
        else
            range = unbounded_interval();
    }
    if (trace) {
        r.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "rayxbox at exit: result is %s\n", result ? "T" : "F");
    }
    return result ? 1 : 0;
}

int operator&&(ray const &r, box const &b) {
    box const wide = widened(b, r.radius);
    if (box(r.root_point) && wide)
        return 1;
    return rayxbox(r, wide);
}
