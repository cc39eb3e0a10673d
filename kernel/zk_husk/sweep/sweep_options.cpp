/*
 * Holds the settings of a sweep and turns them into laws. The setters keep the ways of stating a
 * draft, or a twist, from contradicting each other; fix_up then reads what is left and builds the
 * scale, draft and rail laws over the path's domain, with a twist folded into the rail. The coedge
 * form first makes a path law and a plane normal from the chain and hands both to the law form.
 * Law slots change through hold and take, so that a filled slot owns one use.
 */
#include "kernel/zk_husk/sweep/sweep_options.h"

#include <math.h>

#include <memory>

#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/curve/ellipse.h"
#include "kernel/kerngeom/intcur/intcurve.h"
#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/law/aggregate_laws.h"
#include "kernel/kernutil/law/arithmetic_laws.h"
#include "kernel/kernutil/law/constant_law.h"
#include "kernel/kernutil/law/geometric_laws.h"
#include "kernel/kernutil/law/identity_law.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/law/law_domain.h"
#include "kernel/kernutil/law/path_laws.h"
#include "kernel/kernutil/law/wire_law_data.h"
#include "kernel/kernutil/vector/transf.h"
#include "outside/nurbkit/bs3_curve.h"

namespace {

// Gives back the use held in *slot and stores l there with a use of its own.
void hold(law *&slot, law *l) {
    // The new use is added before the old one goes back: setting the law already in the slot could
    // otherwise drop its last use and leave a dead pointer.
    if (l)
        l->add();
    law *old = slot;
    slot = l;
    if (old)
        old->remove();
}

// Takes over the use l carries.
void take(law *&slot, law *l) {
    law *old = slot;
    slot = l;
    if (old)
        old->remove();
}

int same_law(law *a, law *b) {
    if (a == b)
        return 1;
    if (!a || !b)
        return 0;
    return *a == *b;
}

// A use of a law item held for a stretch of code, given back also when an error unwinds.
class item_use {
    law_data *d_;

public:
    explicit item_use(law_data *d) : d_(d) {}
    ~item_use() { d_->remove(); }
    item_use(item_use const &) = delete;
    item_use &operator=(item_use const &) = delete;
    law_data *get() const { return d_; }
};

// c0 + c1 X, without the constant when c0 is 0.
law *linear_law(double c0, double c1) {
    law_use x(new identity_law(0, 'X'));
    law_use slope(law_times(law_constant(c1), law_share(x.get())));
    if (c0 == 0.0)
        return slope.release();
    return law_plus(law_constant(c0), slope.release());
}

}  // namespace

sweep_options::sweep_options()
    : solid(1), draft_angle(0.0), start_draft_dist(0.0), end_draft_dist(0.0), draft_law(nullptr),
      gap_type(0), twist_angle(0.0), twist_law(nullptr), rail_law(nullptr), param_rail(1),
      scale_law(nullptr), to_face(nullptr), which_side(0), miter(default_miter) {}

sweep_options::~sweep_options() {
    take(draft_law, nullptr);
    take(twist_law, nullptr);
    take(rail_law, nullptr);
    take(scale_law, nullptr);
}

void sweep_options::set_draft_angle(double a) {
    draft_angle = a;
    take(draft_law, nullptr);
    start_draft_dist = 0.0;
    end_draft_dist = 0.0;
}

// The end distance is kept, so both distances can be set one after the other; the angle and the
// law are alternatives to them and are cleared.
void sweep_options::set_start_draft_dist(double d) {
    start_draft_dist = d;
    draft_angle = 0.0;
    take(draft_law, nullptr);
}

void sweep_options::set_end_draft_dist(double d) {
    end_draft_dist = d;
    draft_angle = 0.0;
    take(draft_law, nullptr);
}

void sweep_options::set_draft_law(law *l) {
    hold(draft_law, l);
    draft_angle = 0.0;
    start_draft_dist = 0.0;
    end_draft_dist = 0.0;
}

void sweep_options::set_twist_angle(double a) {
    twist_angle = a;
    take(twist_law, nullptr);
}

void sweep_options::set_twist_law(law *l) {
    hold(twist_law, l);
    twist_angle = 0.0;
}

void sweep_options::set_rail_law(law *l) { hold(rail_law, l); }

void sweep_options::set_scale_law(law *l) { hold(scale_law, l); }

sweep_options *sweep_options::copy() const {
    std::unique_ptr<sweep_options> c(new sweep_options);
    c->set_solid(solid);
    // The angle goes first because its setter drops the draft law; the reverse order would lose
    // the law just copied.
    c->set_draft_angle(draft_angle);
    if (draft_law)
        c->set_draft_law(draft_law);
    c->set_gap_type(gap_type);
    c->set_miter(miter);
    c->set_twist_angle(twist_angle);
    if (to_face)
        c->set_to_face(to_face);
    if (rail_law)
        c->set_rail_law(rail_law);
    c->set_param_rail(param_rail);
    if (scale_law)
        c->set_scale_law(scale_law);
    c->set_which_side(which_side);
    return c.release();
}

int sweep_options::operator==(sweep_options &o) {
    return solid == o.solid && draft_angle == o.draft_angle && same_law(draft_law, o.draft_law) &&
           gap_type == o.gap_type && miter == o.miter && twist_angle == o.twist_angle &&
           to_face == o.to_face && same_law(rail_law, o.rail_law) && param_rail == o.param_rail &&
           same_law(scale_law, o.scale_law) && which_side == o.which_side;
}

void sweep_options::fix_up(law *path, unit_vector *normal, transf *t) {
    if (!path)
        sys_error(NULL_LAW);
    law_domain *d = path->domain();
    double const lo = d ? d->greatest_lower_bound(0) : -INFINITY;
    double const hi = d ? d->least_upper_bound(0) : INFINITY;
    // The draft slope and the twist rate divide by the domain's length.
    if (!isfinite(lo) || !isfinite(hi) || !(hi - lo > 0.0))
        sys_error(VALUE_OUT_RANGE);
    double const span = hi - lo;

    if (!scale_law)
        take(scale_law, new vector_law(vector(1.0, 1.0, 1.0)));

    if (draft_law) {
        end_draft_dist = draft_law->eval(hi);
        start_draft_dist = draft_law->eval(0.0);
    } else if (draft_angle == 0.0 && start_draft_dist == 0.0 && end_draft_dist == 0.0) {
        take(draft_law, law_constant(0.0));
    } else if (start_draft_dist != 0.0 || end_draft_dist != 0.0) {
        // With distances 1 and 3 over a span of 4 the slope is 0.5 and the law 1 + 0.5 X, where X
        // counts from the start of the path's domain.
        double const slope = (end_draft_dist - start_draft_dist) / span;
        draft_angle = atan(slope);
        take(draft_law, linear_law(start_draft_dist, slope));
    } else {
        take(draft_law, linear_law(0.0, tan(draft_angle)));
    }

    bool built = false;
    if (!rail_law) {
        if (normal) {
            take(rail_law, new vector_law(vector(normal->x(), normal->y(), normal->z())));
        } else {
            // With no normal, the rail starts from a vector across the path's start tangent and
            // follows the path with minimum rotation. The test on x picks a form that cannot
            // vanish: u = (1, 0, 0) gives (0, 1, 0), while the other form would give zero.
            law_use dp(path->derivative(0));
            vector const dv = dp->evaluateV(lo);
            unit_vector const u = normalise(dv);
            double const ax = fabs(u.x()), ay = fabs(u.y()), az = fabs(u.z());
            vector const p = ax > ay && ax > az ? vector(-u.y(), u.x(), 0.0) : vector(0.0, -u.z(), u.y());
            law_use start(new vector_law(p));
            law *parts[2] = {path, start.get()};
            take(rail_law, new min_rotation_law(parts, 2));
            param_rail = 0;
        }
        built = true;
    }

    // The twist is spread evenly: an angle of pi over a span of 2 becomes the law (pi / 2) X.
    if (twist_angle != 0.0)
        take(twist_law, linear_law(0.0, twist_angle / span));

    if (twist_law) {
        // The twisted rail is built on the rail in the slot, whose use take gives back only
        // afterwards.
        take(rail_law, new twist_path_law(rail_law, path, twist_law));
        take(twist_law, nullptr);
        built = true;
        param_rail = 0;
    }

    // Only a rail made here is turned by t; one that the caller set and that takes no twist stays
    // as given. A translation leaves directions alone, so it needs no work.
    if (t && built && (t->rotate() || t->reflect())) {
        if (rail_law->constant()) {
            vector const v = rail_law->evaluateV(0.0) * *t;
            take(rail_law, new vector_law(v));
        } else {
            take(rail_law, new rotate_law(rail_law, t));
        }
    }
}

void sweep_options::fix_up(COEDGE *start, transf *t) {
    item_use data(new wire_law_data(start, transf()));
    law_use path(new wire_law(data.get()));
    unit_vector n(0.0, 0.0, 0.0);
    // Both 1 and -1 supply a normal, for a straight path one chosen across it; 0 leaves it out and
    // so selects the minimum-rotation rail.
    int const r = zk_coedge_plane_normal(start, n);
    fix_up(path.get(), r != 0 ? &n : nullptr, t);
}

int zk_curve_plane_normal(curve const *c, unit_vector &n) {
    n = unit_vector(0.0, 0.0, 0.0);
    if (!c)
        return 0;
    if (is_straight(c))
        return -1;
    if (is_ellipse(c)) {
        n = static_cast<ellipse const *>(c)->normal;
        return 1;
    }
    if (is_intcurve(c)) {
        bs3_curve b = static_cast<intcurve const *>(c)->cur();
        if (!b)
            return 0;
        // The codes fold into three: 0 and -2 count as not planar, -1 as a line and the rest as
        // planar.
        int const r = bs3_curve_planar(b, n);
        if (r == 0 || r == -2)
            return 0;
        return r == -1 ? -1 : 1;
    }
    return 1;
}

int zk_coedge_plane_normal(COEDGE *c, unit_vector &n) {
    n = unit_vector(0.0, 0.0, 0.0);
    // A line lies in many planes, so the next coedge is asked once. If that one is not a line, its
    // answer, 0 included, replaces the first; a second line, the end of the chain or a coedge that
    // is its own next gives -1 with the last line's n.
    for (int tried = 1; c; ++tried) {
        EDGE *e = c->edge();
        CURVE *ce = e ? e->geometry() : nullptr;
        if (!ce)
            return 0;
        std::unique_ptr<curve> cu(ce->trans_curve(NULL_REF, e->sense() != 0));
        int const r = zk_curve_plane_normal(cu.get(), n);
        if (r == -1) {
            // The edge's own curve: the normal does not depend on the line's sense.
            curve const &eq = ce->equation();
            position const A = eq.eval_position(e->start_param());
            position const B = eq.eval_position(e->end_param());
            unit_vector const d = normalise(B - A);
            // The double product is the part of axis across d: d = (1, 0, 0) gives n = (0, 0, 1).
            // Changing the axis when d is near z keeps that part from vanishing.
            vector const axis = fabs(d.z()) < 0.9 ? vector(0.0, 0.0, 1.0) : vector(1.0, 0.0, 0.0);
            n = normalise((d * axis) * d);
        }
        if (r != -1)
            return r;
        if (tried == 2 || !c->next() || c->next() == c)
            return -1;
        c = c->next();
    }
    return 0;
}
