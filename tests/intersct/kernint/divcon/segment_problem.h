#pragma once
// A divide-and-conquer problem whose answer is known in closed form: the curve is a set of
// straight segments in the parameters of one surface. Cutting lines meet them where a line
// of constant u or v crosses a segment; each point has an entering and a leaving branch along
// the segment's image. A fitter that interpolates the chain's points exactly stands for the
// concrete problems' fitters and records what it was asked.

#include <math.h>

#include <vector>

#include "intersct/kernint/divcon/divcon.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/intcur/exact_int_cur.h"
#include "kernel/kerngeom/surface/surface.h"
#include "outside/nurbkit/curve_interp.h"

struct uv_segment {
    par_pos a, b;
};

// Interpolates the given points as they stand.
class plain_interp : public curve_interp {
public:
    using curve_interp::curve_interp;
    void true_point(double, point_data &) const override {}
    int_cur *make_int_cur() override { return new exact_int_cur(obj_data.bs()); }
};

struct fit_request {
    int count;
    std::vector<par_pos> uv;
};

class segment_problem : public dc_setup {
public:
    std::vector<uv_segment> segs;
    std::vector<fit_request> fits;
    bool fit = true;
    // A point where the region must be cut, with one tangent branch across the cutting
    // direction (an isolated contact); offered once.
    bool contact = false;
    par_pos contact_uv{0, 0};
    int segment_tests = 0;

    segment_problem(surface const &sf, std::vector<uv_segment> s) : dc_setup(sf, NULL_REF, 0), segs(std::move(s)) {}

    surface const &S() const { return *sf[0].surf; }

    curve_surf_int *int_param(dc_param_line const &line, dc_region const &) override {
        curve_surf_int *out = nullptr;
        bool ucut = (line.select & 1) == 0;
        interval r = line.range;
        std::vector<double> seen;
        auto add = [&](double s) {
            for (double x : seen)
                if (fabs(x - s) < 1e-9)
                    return;
            if (r.finite() && (s < r.start_pt() - 1e-12 || s > r.end_pt() + 1e-12))
                return;
            seen.push_back(s);
            par_pos uv = ucut ? par_pos(line.value, s) : par_pos(s, line.value);
            out = new curve_surf_int(out, S().eval_position(uv), s, cur_surf_unknown);
        };
        for (uv_segment const &g : segs) {
            double a = ucut ? g.a.u : g.a.v, b = ucut ? g.b.u : g.b.v;
            if (a == b || line.value < fmin(a, b) || line.value > fmax(a, b))
                continue;
            double t = (line.value - a) / (b - a);
            double s = ucut ? g.a.v + t * (g.b.v - g.a.v) : g.a.u + t * (g.b.u - g.a.u);
            add(s);
        }
        if (contact && (ucut ? line.value == contact_uv.u : line.value == contact_uv.v))
            add(ucut ? contact_uv.v : contact_uv.u);
        return out;
    }

    bool contact_offered = false;
    dc_neighbour *find_turning_points(dc_region *region) override {
        if (!contact || contact_offered)
            return nullptr;
        contact_offered = true;
        dc_point *p = region->make_point(S().eval_position(contact_uv), contact_uv, NULL_REF, dc_normal);
        if (!p)
            return nullptr;
        region->add_branch(p->branches);
        return p->branches;
    }

    dc_point *make_point(position const &pos, par_pos const &uv1, par_pos const &, dc_point_type type) override {
        par_pos uv = is_null_ref(uv1) ? S().param(pos) : uv1;
        dc_point *p = new dc_point(pos, uv, NULL_REF, type);
        position P;
        vector d[2];
        S().eval(uv, P, d, nullptr);
        p->normal[0] = S().eval_normal(uv);
        if (contact && fabs(uv.u - contact_uv.u) < 1e-9 && fabs(uv.v - contact_uv.v) < 1e-9) {
            // Across a u cut: along u.
            dc_neighbour *n = new dc_neighbour(normalise(d[0]), par_dir(1, 0), NULL_REF);
            n->kind = dc_tangent;
            p->add(n);
            return p;
        }
        for (uv_segment const &g : segs) {
            double du = g.b.u - g.a.u, dv = g.b.v - g.a.v;
            double L2 = du * du + dv * dv;
            double t = ((uv.u - g.a.u) * du + (uv.v - g.a.v) * dv) / L2;
            double eu = g.a.u + t * du - uv.u, ev = g.a.v + t * dv - uv.v;
            // The point may be on a seam copy of the segment.
            double pu = sf[0].u_period, pv = sf[0].v_period;
            bool near = false;
            for (int ku = -1; ku <= 1 && !near; ++ku)
                for (int kv = -1; kv <= 1 && !near; ++kv) {
                    double xu = eu - ku * pu, xv = ev - kv * pv;
                    near = xu * xu + xv * xv < 1e-14;
                }
            if (t < -1e-9 || t > 1 + 1e-9 || !near)
                continue;
            unit_vector dir = normalise(du * d[0] + dv * d[1]);
            par_dir pd(du, dv);
            dc_neighbour *in = new dc_neighbour(dir, pd, NULL_REF);
            in->sense = dc_entering;
            dc_neighbour *out = new dc_neighbour(dir, pd, NULL_REF);
            out->sense = dc_leaving;
            // Left as a chain for the region to close.
            in->ring_next = out;
            in->point = out->point = p;
            p->branches = in;
            return p;
        }
        delete p;
        return nullptr;
    }

    int segment_OK(dc_neighbour *s, dc_neighbour *e) override {
        ++segment_tests;
        return dc_setup::segment_OK(s, e);
    }

    curve_interp *make_curve_interp(int count, position const *pos, vector const *dir, par_pos const *uv1,
                                    par_pos const *) override {
        fit_request f{count, {}};
        for (int i = 0; i < abs(count); ++i)
            f.uv.push_back(uv1 ? uv1[i] : par_pos(0, 0));
        fits.push_back(f);
        if (!fit)
            return nullptr;
        return new plain_interp(count, pos, dir, 0.0, 0);
    }

    surf_surf_int *isol_point(dc_neighbour *b, box const &) override { return new surf_surf_int(b->point->pos, nullptr); }
};

inline int count_records(surf_surf_int *r) {
    int n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

inline void delete_records(surf_surf_int *r) {
    while (r) {
        surf_surf_int *n = r->next;
        delete r;
        r = n;
    }
}
