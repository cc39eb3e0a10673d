/*
 * Wraps a private copy of a surface together with the u and v ranges that laws see, and forwards
 * evaluation and nearest-point queries to that copy. With no surface, evaluation gives zeros and
 * the nearest point is (0, 0). The ranges are state shared by the methods: grid can replace them,
 * after which domain, term_domain and save report the new ones.
 */
#include "kernel/kernutil/law/surface_law_data.h"

#include "kernel/bounded/surface_predicates.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/surf_princurv.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/vector/unit_vector.h"

surface_law_data::surface_law_data(surface const *s, interval const *u, interval const *v)
    : surface_(s ? s->make_copy() : nullptr), u_range_(u ? *u : unbounded_interval()),
      v_range_(v ? *v : unbounded_interval()) {}

surface_law_data::~surface_law_data() { delete surface_; }

char const *surface_law_data::symbol(int) { return "SURF"; }

void surface_law_data::eval(par_pos const &uv, position &p, vector *d1, vector *d2) const {
    // The derivative arrays must hold two and three vectors, and either pointer may be null.
    if (!surface_) {
        p = position(0, 0, 0);
        for (int i = 0; d1 && i < 2; ++i)
            d1[i] = vector(0, 0, 0);
        for (int i = 0; d2 && i < 3; ++i)
            d2[i] = vector(0, 0, 0);
        return;
    }
    surface_->eval(uv, p, d1, d2);
}

law_domain *surface_law_data::domain() const {
    interval r[2] = {u_range_, v_range_};
    law_domain *d = new law_domain(r, 2, nullptr);
    d->set_dim(2);
    return d;
}

int surface_law_data::term_domain(int which, interval &range) const {
    // Any index other than 0 gives the v range, and the answer is 1 in each case.
    range = which == 0 ? u_range_ : v_range_;
    return 1;
}

par_pos surface_law_data::point_perp(position const &p) const {
    par_pos uv(0.0, 0.0);
    if (surface_) {
        position foot;
        surface_->point_perp(p, foot, NULL_REF, NULL_REF, NULL_REF, uv);
    }
    return uv;
}

// The guess is handed to the surface's own search; without a surface it is ignored.
par_pos surface_law_data::point_perp(position const &p, par_pos const &guess) const {
    par_pos uv(0.0, 0.0);
    if (surface_) {
        position foot;
        surface_->point_perp(p, foot, NULL_REF, NULL_REF, guess, uv);
    }
    return uv;
}

par_pos *surface_law_data::grid(int &count, par_vec &step) {
    if (surface_ && SUR_is_cone(*surface_)) {
        int flag = 0;
        double const apex = SUR_cone_apex(*static_cast<cone const *>(surface_), flag);
        // The u range becomes 100 long and starts or ends at the apex, depending on flag; the v
        // range stays. An apex parameter of 1e6 or more leaves both ranges as they were.
        if (apex < 1e6)
            u_range_ = flag ? interval(apex, apex + 100.0) : interval(apex - 100.0, apex);
    } else if (surface_ && SUR_is_plane(*surface_)) {
        u_range_ = interval(0.0, 1.0);
        v_range_ = interval(0.0, 1.0);
    }
    par_pos *g = new par_pos[9];
    // Samples lie at 1/4, 1/2 and 3/4 of each range, never on its ends, with v varying fastest: i
    // = 2, j = 3 lands in g[5]. On a plane that entry is (0.5, 0.75).
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            g[3 * (i - 1) + j - 1] = par_pos(u_range_.interpolate(i / 4.0), v_range_.interpolate(j / 4.0));
    count = 9;
    step = par_vec(u_range_.length() / 4.0, v_range_.length() / 4.0);
    return g;
}

void surface_law_data::save() {
    // The order is part of the saved format: keyword, surface, u range, v range.
    write_string("SURF");
    write_newline(1);
    ::save_surface(surface_);
    write_newline(1);
    write_interval(u_range_);
    write_newline(1);
    write_interval(v_range_);
}
