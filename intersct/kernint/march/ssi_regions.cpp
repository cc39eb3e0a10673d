// The subdivision of the surface-surface intersector: both surfaces split together into pairs
// of nodes that may meet, down to pairs whose normal cones either keep the normals apart (the
// surfaces cross) or are narrow enough to search for tangency points.

#include <math.h>

#include "intersct/kernint/march/ssi.h"
#include "intersct/kernint/march/ssi_region.h"
#include "kernel/bounded/bounded_surface.h"
#include "kernel/bounded/hull.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/bounded/surface_span.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/nurbkit/bs3_surface.h"

namespace {

// Walks the two surfaces' trees of nodes together and records the pairs that may meet as regions
// in a linked list. The walk starts from both roots, drops pairs whose boxes or hulls are apart,
// and lets the normal cones decide whether to record a pair or split one of its nodes. The cone
// limit and the call count are shared by the whole walk, so a scope object must be live before the
// first pair is processed. A walk that exceeds the call limit answers 0, and regions recorded up
// to then stay in the list.
constinit double cone_angle_limit = 0.7;
constinit int bispan_calls = 0;
constinit int last_calls = 0;
int const call_limit = 10000;
double const half_pi = 1.5707963267948966;

// The limit and the count of one subdivision, put back however it ends (subdivisions nest
// when a surface check intersects inside a solve).
class subdivision_scope {
    double limit_;
    int calls_;

public:
    // Halves the limit in force, not the constant: 0.7 becomes 0.35 for a pipe, and a pipe nested
    // inside that one gets 0.175.
    explicit subdivision_scope(bool pipe) : limit_(cone_angle_limit), calls_(bispan_calls) {
        if (pipe)
            cone_angle_limit *= 0.5;
        bispan_calls = 0;
    }
    ~subdivision_scope() {
        // The count has to be saved before the enclosing subdivision's count is put back two lines
        // below.
        last_calls = bispan_calls;
        cone_angle_limit = limit_;
        bispan_calls = calls_;
    }
    subdivision_scope(subdivision_scope const &) = delete;
    subdivision_scope &operator=(subdivision_scope const &) = delete;
};

bool has_no_axis(BISPAN &b) {
    unit_vector const &a = b.cone_axis();
    // The squared length is 1 for a real axis and 0 for a zero vector, so 0.5 separates the two
    // without depending on rounding.
    return a % a < 0.5;
}

}  // namespace

double ssi_cone_angle_limit() { return cone_angle_limit; }
int ssi_bispan_calls() { return last_calls; }
int ssi_bispan_call_limit() { return call_limit; }

int SSI_REGION::in_region(FVAL_2V const &v) const {
    // The downcast is unchecked, so the value passed in must really be an SSI_FVAL.
    SSI_FVAL &s = const_cast<SSI_FVAL &>(static_cast<SSI_FVAL const &>(v));
    if (s.base().unset() || s.other().unset())
        return 0;
    return base_box_ >> s.base().base_uv() && other_box_ >> s.other().base_uv();
}

int ssi_classify_bispans(BISPAN &a, BISPAN &b) {
    if (has_no_axis(a) && a.max_boundary_angle() < 0.7)
        return 1;
    if (has_no_axis(b) && b.max_boundary_angle() < 0.7)
        return 1;
    double const ra = a.cone_rough_angle(), rb = b.cone_rough_angle();
    double const S = ra + rb;
    if (S >= 3.1415926535898)
        return 2;
    // The absolute value treats opposite axes as parallel, which keeps theta between 0 and half
    // pi.
    double const theta = D3_acos(fabs(a.cone_axis() % b.cone_axis()));
    // With a limit of 0.7, ra = 0.8, rb = 0.2 and theta = 0.5, the cones overlap (1.0 > 0.5) and
    // one is too wide, so the pair is split.
    if ((ra > cone_angle_limit || rb > cone_angle_limit) && S > theta)
        return 2;
    double const ua = a.cone_angle_upper(), ub = b.cone_angle_upper();
    // Not even the extreme normals of the two cones can be parallel here: theta = 1.2 against
    // upper angles of 0.5 and 0.4 gives 0.
    if (theta - resnor > ua + ub)
        return 0;
    if (ua < cone_angle_limit && ub < cone_angle_limit)
        return 1;
    return 2;
}

par_box ssi_true_par_box(surface const &sf, bs3_surface approx, par_box const &bx) {
    if (SUR_equiv_parametrisation(sf) || !approx)
        return bx;
    par_pos const lo = bx.low(), hi = bx.high();
    position const plo = bs3_surface_position(lo, approx), phi = bs3_surface_position(hi, approx);
    position foot;
    par_pos rlo(lo), rhi(hi);
    // Only the two corners are mapped, with their approximate parameters as the starting guess;
    // the feet themselves are not used.
    sf.point_perp(plo, foot, lo, rlo);
    sf.point_perp(phi, foot, hi, rhi);
    return par_box(rlo, rhi);
}

int SSI::subdivide() {
    subdivision_scope scope(SUR_is_pipe(other_sf()) != 0);
    BISPAN *a = base_bsf()->root(), *b = other_bsf()->root();
    if (!a || !b)
        return 1;
    return process_bispans(*a, *b);
}

int SSI::process_bispans(BISPAN &A, BISPAN &B) {
    // Counted before any test, so rejected pairs use up the allowance too; call 10001 is the first
    // to answer 0.
    if (++bispan_calls > call_limit)
        return 0;
    if (!BOX_clash(A.bx(), B.bx(), resabs))
        return 1;
    if (HULL *h = A.hull(); h && !h->clash(B.bx(), resabs))
        return 1;
    if (HULL *h = B.hull(); h && !h->clash(A.bx(), resabs))
        return 1;
    int kind = ssi_classify_bispans(A, B);
    BISPAN *split = nullptr;
    if (kind == 1) {
        if (A.max_boundary_angle() > 1.2)
            split = &A;
        else if (B.max_boundary_angle() > 1.2)
            split = &B;
    }
    if (!split && kind != 2) {
        add_ssi_region(A, B, kind == 1 ? 1 : 0);
        return 1;
    }
    if (!split) {
        double const ra = A.cone_rough_angle(), rb = B.cone_rough_angle();
        if (ra > half_pi)
            split = &A;
        else if (rb > half_pi)
            split = &B;
        else if (A.subdivided() && ra > cone_angle_limit)
            split = &A;
        else if (B.subdivided() && rb > cone_angle_limit)
            split = &B;
        else
            split = rb < ra ? &A : &B;
    }
    if (!split->subdivided() && !split->subdivide())
        return 1;
    BISPAN *c0 = split->sub_bispan0(), *c1 = split->sub_bispan1();
    int ok = 1;
    for (BISPAN *c : {c0, c1}) {
        if (!c)
            continue;
        // A 0 from below stops the sibling as well and travels up to the root call.
        if (!(split == &A ? process_bispans(*c, B) : process_bispans(A, *c))) {
            ok = 0;
            break;
        }
    }
    return ok;
}

void SSI::add_ssi_region(BISPAN &A, BISPAN &B, int seek) {
    auto true_box = [](BISPAN &n, surface const &sf) {
        par_box bx = n.range();
        if (sf.parametric())
            if (PARA_BISPAN *p = dynamic_cast<PARA_BISPAN *>(&n))
                bx = ssi_true_par_box(sf, p->bs3(), bx);
        return bx;
    };
    par_box const base_box = true_box(A, base_sf());
    par_box const other_box = true_box(B, other_sf());
    SSI_REGION *r = new SSI_REGION(map_surf_to_norm(base_box), base_box, other_box, A.bx() & B.bx(), seek);
    r->set_next(region_list());
    region_list() = r;
}
