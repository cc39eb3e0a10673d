/*
 * Gathers the work that curve-based spline surface definitions share: rates of a unit direction,
 * trace output, and the upkeep of parameter ranges and discontinuity records. Saving writes both
 * ranges and then the records; reading clears the records first, so that a rebuild can fill them
 * before the saved ones take over. The records are in the stream only from version 300 on, and
 * save and restore each test their own version number so that reads stay in step with writes.
 */
#include "kernel/kerngeom/splsur/spl_sur_common.h"

#include <string.h>

#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/fileio/savres_io.h"

void spl_unit_rates(vector const &U, double len, vector const *W, int n, vector *out) {
    for (int i = 0; i < 3; ++i)
        out[i] = null_vector;
    if (n < 1 || len == 0.0)
        return;
    // L1, L2 and L3 are the derivatives of len = U·W. The term U'·W drops out of L1 because U' is
    // square to U. With U = (1,0,0), len = 2 and W[0] = (3,4,0), L1 is 3 and out[0] is (0,2,0).
    double const L1 = U % W[0];
    out[0] = (W[0] - L1 * U) / len;
    if (n < 2)
        return;
    double const L2 = U % W[1] + out[0] % W[0];
    out[1] = (W[1] - L2 * U - 2.0 * L1 * out[0]) / len;
    if (n < 3)
        return;
    double const L3 = U % W[2] + 2.0 * (out[0] % W[1]) + out[1] % W[0];
    out[2] = (W[2] - L3 * U - 3.0 * L2 * out[0] - 3.0 * L1 * out[1]) / len;
}

std::vector<char> spl_tabbed(char const *leader) {
    size_t const n = strlen(leader);
    std::vector<char> inner(n + 2);
    memcpy(inner.data(), leader, n);
    inner[n] = '\t';
    inner[n + 1] = 0;
    return inner;
}

void spl_turn_over(unit_vector &normal, surf_princurv &curv) {
    if (!is_null_ref(normal))
        normal = -normal;
    if (!is_null_ref(curv)) {
        curv.cur1 = -curv.cur1;
        curv.cur2 = -curv.cur2;
        // Turning one direction along with the normal keeps the handedness of dir1, dir2 and
        // normal.
        curv.dir2 = -curv.dir2;
    }
}

void save_spl_discontinuities(discontinuity_info const &ud, discontinuity_info const &vd) {
    if (save_version_number >= 300) {
        ud.save();
        vd.save();
    }
}

void clear_spl_discontinuities(discontinuity_info &ud, discontinuity_info &vd) {
    ud.reset();
    vd.reset();
    ud.set_periodic(0.0);
    vd.set_periodic(0.0);
}

void restore_spl_discontinuities(discontinuity_info &ud, discontinuity_info &vd) {
    if (restore_version_number >= 300) {
        ud.restore();
        vd.restore();
    }
}

void add_spl_curve_discontinuities(discontinuity_info &d, curve const *c) {
    if (c == nullptr)
        return;
    for (int order = 1; order <= 3; ++order) {
        int n = 0;
        double const *at = c->discontinuities(n, order);
        // A null array ends the loop at once, whatever n says.
        for (int i = 0; at != nullptr && i < n; ++i)
            d.add_discontinuity(at[i], order);
    }
}

void save_spl_ranges(interval const &u, interval const &v, discontinuity_info const &ud, discontinuity_info const &vd) {
    write_interval(u);
    write_interval(v);
    save_spl_discontinuities(ud, vd);
}

void read_spl_ranges(interval &u, interval &v, discontinuity_info &ud, discontinuity_info &vd) {
    u = read_interval();
    v = read_interval();
    clear_spl_discontinuities(ud, vd);
}

void spl_debug_ranges(char const *lead, interval const &u, interval const &v, FILE *fp) {
    obri_fprintf(fp, "\n%su parameter range ", lead);
    u.debug(fp);
    obri_fprintf(fp, "\n%sv parameter range ", lead);
    v.debug(fp);
}

void mark_spl_periodic(bs3_surface s, discontinuity_info &u, discontinuity_info &v) {
    if (bs3_surface_periodic_u(s))
        u.set_periodic(bs3_surface_range_u(s).length());
    if (bs3_surface_periodic_v(s))
        v.set_periodic(bs3_surface_range_v(s).length());
}

bool spl_same_curve(curve const *a, curve const *b) { return spl_same_or_equal(a, b); }

void spl_debug_curve(curve const *c, char const *lead, int brief, FILE *fp) {
    if (c == nullptr) {
        obri_fprintf(fp, "NULL");
    } else if (brief) {
        obri_fprintf(fp, "%s", c->type_name());
    } else {
        size_t const n = strlen(lead);
        std::vector<char> inner(n + 2);
        memcpy(inner.data(), lead, n);
        inner[n] = '\t';
        inner[n + 1] = 0;
        c->debug(inner.data(), fp);
    }
}

spl_deriv_slots::spl_deriv_slots(int nd) : values_(here_), slots_(here_slots_) {
    // The vectors are sized once, before any address is taken, so the slots stay valid for the
    // object's life.
    if (nd > local) {
        more_.resize((size_t)nd);
        more_slots_.resize((size_t)nd);
        values_ = more_.data();
        slots_ = more_slots_.data();
    }
    for (int i = 0; i < nd; ++i) {
        values_[i] = null_vector;
        slots_[i] = &values_[i];
    }
}
