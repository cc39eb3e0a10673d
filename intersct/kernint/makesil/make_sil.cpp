#include "intersct/kernint/makesil/make_sil.h"

#include <math.h>

#include <memory>

#include "intersct/kernint/makesil/makesil_errmod.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {
constinit polyadic_function_header *registry_head = nullptr;

module_debug makesil_module_header("makesil");

surf_surf_int *plane_adapter(surface const &s, view_spec const &v, box const &b, surface *&p) {
    return make_plane_sil(static_cast<plane const &>(s), v, b, p);
}
surf_surf_int *cone_adapter(surface const &s, view_spec const &v, box const &b, surface *&p) {
    return make_cone_sil(static_cast<cone const &>(s), v, b, p);
}
surf_surf_int *sphere_adapter(surface const &s, view_spec const &v, box const &b, surface *&p) {
    return make_sphere_sil(static_cast<sphere const &>(s), v, b, p);
}

// The plane argument cleared first, as every maker must; a NULL_REF is left alone.
bool wants_plane(surface *&pl) {
    if (is_null_ref(pl))
        return false;
    pl = nullptr;
    return true;
}

// A list held while more is made: deleted unless released.
struct sil_owner {
    surf_surf_int *list = nullptr;
    ~sil_owner() {
        while (list) {
            surf_surf_int *n = list->next;
            delete list;
            list = n;
        }
    }
};
}  // namespace

template <>
surface *&null_ref_object<surface *>() {
    static surface *sentinel = nullptr;
    return sentinel;
}

silhouette_calculator::silhouette_calculator(int type, silhouette_function f)
    : monadic_function_entry(type, registry_head), fn(f) {}

namespace {
silhouette_calculator const plane_maker(1, plane_adapter);
silhouette_calculator const cone_maker(2, cone_adapter);
silhouette_calculator const sphere_maker(3, sphere_adapter);
}  // namespace

polyadic_function_header *&silhouette_registry() { return registry_head; }

module_debug &makesil_module() { return makesil_module_header; }

void makesil_anchor() {}

silhouette_function find_silhouette_function(surface const &sf) {
    surface const *const at = std::addressof(sf);
    if (!at || is_null_ref(sf))
        return nullptr;
    auto *e = static_cast<silhouette_calculator *>(find_monadic_function_entry(sf.type(), registry_head));
    return e ? e->fn : nullptr;
}

surf_surf_int *make_sil(surface const &sf, view_spec const &view, box const &region, surface *&pl) {
    FILE *fp = debug_file_ptr;
    bool const trace = makesil_module_header.level >= DEBUG_DETAILS;
    if (trace) {
        obri_fprintf(fp, "Make silhouettes for ");
        sf.debug("\t", fp);
        obri_fprintf(fp, "\n\t\t(surface type %d)\n", sf.type());
        obri_fprintf(fp, "From ");
        view.direction.debug(fp);
        obri_fprintf(fp, " @");
        debug_real(view.weight, fp);
        obri_fprintf(fp, " to ");
        view.pos.debug(fp);
        obri_fprintf(fp, "\n");
    }
    silhouette_function f = find_silhouette_function(sf);
    if (!f)
        sys_error(SIL_BAD_SURFACE);
    surf_surf_int *result = f(sf, view, region, pl);
    if (trace) {
        if (!result) {
            obri_fprintf(fp, "None found\n");
        } else {
            obri_fprintf(fp, "Silhouette lines\n\t");
            for (surf_surf_int const *r = result; r; r = r->next) {
                r->debug(fp);
                obri_fprintf(fp, "\n");
            }
        }
    }
    return result;
}

surf_surf_int *make_surf_sil(surface const &sf, unit_vector const &direction, double weight, position const &pos,
                             box const &region, surface *&pl) {
    return make_sil(sf, view_spec(direction, weight, pos), region, pl);
}

surf_surf_int *make_surf_persp_sil(surface const &sf, position const &eye, box const &region, surface *&pl) {
    return make_sil(sf, view_spec(eye), region, pl);
}

surf_surf_int *make_surf_parallel_sil(surface const &sf, vector const &direction, box const &region,
                                      surface *&pl) {
    return make_sil(sf, view_spec(normalise(direction)), region, pl);
}

surf_surf_int *make_plane_sil(plane const &, view_spec const &, box const &, surface *&sil_plane) {
    wants_plane(sil_plane);
    return nullptr;
}

namespace {
// The view of a cone as its silhouette reads it: the part across the axis of the unit view
// vector at the base centre (P, length p, in the base's own proportions when elliptical, along
// Mh and Nh), f, and the margin g by which the view clears the cone's half angle, with its
// tolerance t.
struct cone_view {
    double p, f, g, t;
    vector P;
    unit_vector Mh, Nh;
};

// Whether a circular cone is seen plainly along its axis: |V| well above resnor and the part of
// V / |V| across the axis well below resabs, so that view_cone's first two tests say no
// silhouette. Told by squares, without their roots and the division by |V|: the rounding of
// either way of working it lies far below the margins (while resabs itself is not that small).
bool seen_along_axis(vector const &V, unit_vector const &A) {
    double const vv = V % V;
    if (!(vv > 4.0 * resnor * resnor) || !(resabs > 1e-12))
        return false;
    vector const Q = V - (V % A) * A;
    return Q % Q < (0.25 * resabs * resabs) * vv;
}

// False when the cone shows no silhouette in the view (its direction, weight and position given
// as they stand, not copied).
bool view_cone(cone const &co, unit_vector const &direction, double weight, position const &pos, cone_view &cv) {
    ellipse const &b = co.base;
    position const &K = b.centre;
    unit_vector const &A = b.normal;
    vector const V = direction + weight * (pos - K);
    if (co.circular()) {
        // A view without weight has V's values its direction's (a zero's sign aside, which the
        // squares ignore): taken as they stand, they need not wait for the weight to be worked out.
        if (weight == 0.0 ? seen_along_axis(direction, A) : seen_along_axis(V, A))
            return false;
    }
    double const R = b.major_axis.len();
    double const rho = b.radius_ratio;
    double const s = co.sine_angle, c = co.cosine_angle;
    double const vl = V.len();
    if (vl < resnor)
        return false;
    double const k = weight / vl;
    vector const Vh = V / vl;
    double const a = Vh % A;
    vector P = Vh - a * A;
    if (!co.circular()) {
        cv.Mh = normalise(b.major_axis);
        cv.Nh = normalise(A * cv.Mh);
        P = (P % cv.Mh) * cv.Mh + ((P % cv.Nh) / rho) * cv.Nh;
    }
    double const p = P.len();
    if (p < resabs)
        return false;
    double const f = k * R * c + a * s;
    double const g = fabs(p * c) - fabs(f);
    double t = k * resabs;
    if (t < resnor)
        t = resnor;
    if (g < -t)
        return false;
    cv.p = p;
    cv.f = f;
    cv.g = g;
    cv.t = t;
    cv.P = P;
    return true;
}
}  // namespace

bool cone_sil_is_empty(cone const &co, unit_vector const &direction, double weight, position const &pos) {
    if (makesil_module_header.level >= DEBUG_DETAILS || find_silhouette_function(co) != cone_adapter)
        return false;
    cone_view cv;
    return !view_cone(co, direction, weight, pos, cv);
}

surf_surf_int *make_cone_sil(cone const &co, view_spec const &view, box const &, surface *&sil_plane) {
    bool const want = wants_plane(sil_plane);
    ellipse const &b = co.base;
    position const &K = b.centre;
    unit_vector const &A = b.normal;
    double const R = b.major_axis.len();
    double const rho = b.radius_ratio;
    double const s = co.sine_angle, c = co.cosine_angle;
    bool const hollow = co.hollow() != 0, circular = co.circular() != 0, cyl = co.cylinder() != 0;

    cone_view cv;
    if (!view_cone(co, view.direction, view.weight, view.pos, cv))
        return nullptr;
    double const f = cv.f, g = cv.g, p = cv.p, t = cv.t;
    vector const &P = cv.P;
    unit_vector const &Mh = cv.Mh, &Nh = cv.Nh;
    double h, q;
    if (g >= t) {
        h = (f / c) / p;
        q = sqrt(1.0 - h * h);
    } else {
        h = hollow == (f < 0.0) ? 1.0 : -1.0;
        q = 0.0;
    }
    vector const U = P / p;
    vector H = h * U, S = q * (A * U);
    if (!circular) {
        H = (H % Mh) * Mh + rho * (H % Nh) * Nh;
        S = (S % Mh) * Mh + rho * (S % Nh) * Nh;
    }
    sil_owner result;
    surf_surf_term *apex = nullptr;
    double z = 0.0;
    // Held until the lines take their uses.
    struct term_use {
        surf_surf_term *t = nullptr;
        ~term_use() {
            if (t)
                t->remove();
        }
    } hold;
    if (!cyl) {
        z = -R * c / s;
        apex = new surf_surf_term(K + z * A);
        apex->add();
        hold.t = apex;
    }
    auto make_line = [&](vector const &m, bool reverse, bool end_when_ahead) {
        unit_vector d = normalise(c * A + s * m);
        if (reverse)
            d = -d;
        straight *line = new straight(K + R * m, d, 1.0);
        surf_surf_int *rec = new surf_surf_int(line, result.list, nullptr, nullptr);
        result.list = rec;
        if (apex) {
            double const ta = line->param(apex->point);
            if ((z >= 0.0) == end_when_ahead) {
                rec->end_term = apex;
                rec->end_param = ta;
            } else {
                rec->start_term = apex;
                rec->start_param = ta;
            }
            apex->add();
        }
    };
    make_line(H + S, hollow, true);
    if (q != 0.0)
        make_line(H - S, !hollow, false);
    if (want) {
        vector const w = c * A + s * H;
        sil_plane = new plane(K + R * H, normalise(w * (q != 0.0 ? S : H)));
    }
    surf_surf_int *list = result.list;
    result.list = nullptr;
    return list;
}

namespace {
// How the sphere's silhouette comes out in the view: 0 none (the eye inside the sphere), 1 a
// point (the eye on it), 2 a circle; with the view vector V at the centre, its length and the
// weight over that length.
int sphere_sil_kind(sphere const &sp, view_spec const &view, vector &V, double &vl, double &k) {
    double const R = fabs(sp.radius);
    V = view.direction + view.weight * (view.pos - sp.centre);
    vl = V.len();
    if (vl < resnor)
        return 0;
    k = view.weight / vl;
    if (k > 0.5 / R) {
        double const e = 1.0 / k;
        if (R - resabs > e)
            return 0;
        if (e <= R + resabs)
            return 1;
    }
    return 2;
}
}  // namespace

bool sphere_sil_is_circle(sphere const &sp, unit_vector const &direction, double weight, position const &pos) {
    if (makesil_module_header.level >= DEBUG_DETAILS || find_silhouette_function(sp) != sphere_adapter)
        return false;
    vector V;
    double vl = 0.0, k = 0.0;
    return sphere_sil_kind(sp, view_spec(direction, weight, pos), V, vl, k) == 2;
}

surf_surf_int *make_sphere_sil(sphere const &sp, view_spec const &view, box const &, surface *&sil_plane) {
    bool const want = wants_plane(sil_plane);
    position const &K = sp.centre;
    double const R = fabs(sp.radius);
    vector V;
    double vl = 0.0, k = 0.0;
    int const kind = sphere_sil_kind(sp, view, V, vl, k);
    if (kind == 0)
        return nullptr;
    unit_vector const Vh = normalise(V);
    if (kind == 1)
        return new surf_surf_int(K + R * Vh, nullptr);
    double const rk = R * k;
    position const O = K + (R * rk) * Vh;
    double const radius = R * sqrt(1.0 - rk * rk);
    unit_vector const N = sp.hollow() ? -Vh : Vh;
    vector X = Vh * view.direction;
    if (X.len() < 0.1) {
        X = Vh * x_axis;
        if (X.len() < 0.5)
            X = Vh * y_axis;
    }
    X = X * (radius / X.len());
    surf_surf_int *rec = new surf_surf_int(new ellipse(O, N, X, 1.0, 0.0), nullptr, nullptr, nullptr);
    if (want)
        sil_plane = new plane(O, -Vh);
    return rec;
}
