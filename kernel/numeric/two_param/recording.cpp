// Recording help points and terminators on a FUNC_2V: each recording first looks for an equal
// point already listed and returns it, makes the two partners, or merges them.
#include <math.h>

#include <memory>

#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"

namespace {
using owned = std::unique_ptr<FVAL_2V>;

// These sums of squares serve mainly to rank two values, where the smaller one is the better
// terminator.
double gradient_measure(FVAL_2V const &v) { return v.fu() * v.fu() + v.fv() * v.fv(); }
double hessian_measure(FVAL_2V const &v) { return v.fuu() * v.fuu() + v.fuv() * v.fuv() + v.fvv() * v.fvv(); }

// Strict in both directions: a difference of exactly resnor does not agree.
bool agree(par_pos const &a, par_pos const &b) { return fabs(a.u - b.u) < resnor && fabs(a.v - b.v) < resnor; }

// resnor plus the larger of the set, positive radii; resnor + 1000 resnor when neither is.
double merge_radius(double a, double b) {
    double m = 0.0;
    if (a != null && a > m)
        m = a;
    if (b != null && b > m)
        m = b;
    return m > 0.0 ? resnor + m : resnor + 1000.0 * resnor;
}

// The test is made from both sides because each value applies its own closeness, and one may reach
// further than the other.
bool close_both_ways(FVAL_2V const &listed, FVAL_2V const &v) { return listed.close(v.uv()) && v.close(listed.uv()); }

// null for an incomplete value; well-conditioned crossings first, nearly degenerate last.
double ordering_key(TERMINATOR const &t) {
    FVAL_2V const *w = t.fval();
    if (w == nullptr || w->incomplete())
        return null;
    // Below 0.1 the key is -1 or less, behind the crossings ranked by their tangents.
    // Perpendicular tangents give 0, and a measure of 0.05 gives -1.05.
    double s = hessian_measure(*w);
    if (s < 0.1)
        return -1.0 - s;
    return -fabs(par_vec(t.tangent(0)) % par_vec(t.tangent(1)));
}

void set_made(int &made, int value) {
    // Callers that don't need the answer pass NULL_REF for made, so it must not be written
    // unchecked.
    if (!is_null_ref(made))
        made = value;
}
}  // namespace

int FUNC_2V::help_points_equal(FVAL_2V const &a, FVAL_2V const &b) const { return agree(a.uv(), b.uv()) ? 1 : 0; }

int FUNC_2V::help_point_and_terminator_equal(FVAL_2V &h, FVAL_2V &t) {
    if (agree(h.uv(), t.uv()))
        return 1;
    // An incomplete terminator is matched by position alone; its flat extent is not consulted.
    if (t.incomplete())
        return 0;
    return (h.uv() - t.uv()).len() < t.minimum_flat_extent() ? 1 : 0;
}

int FUNC_2V::terminators_equal(FVAL_2V &a, FVAL_2V &b, int no_search) {
    // Set to 1 only when the midpoint search below proves equality. degenerate_point_test reads
    // it, so it must run before another call of this method.
    search_flag_ = 0;
    par_pos const pa = a.uv();
    par_pos pb = b.uv();
    par_box near(pa - par_vec(0.01, 0.01), pa + par_vec(0.01, 0.01));
    // Cheap rejection first: positions more than 0.01 apart in either direction are never equal.
    if (!in_pbox(pb, near))
        return 0;
    if (agree(pa, pb))
        return 1;
    double d = (pb - pa).len();
    double ma = a.minimum_flat_extent();
    if (d < ma)
        return 1;
    // Flat areas that overlap count as one point: a distance of 0.004 is covered by extents of
    // 0.001 and 0.0035.
    if (ma + b.minimum_flat_extent() > d)
        return 1;
    if (a.degenerate() || b.degenerate() || no_search)
        return 0;
    par_vec e(par_dir(pb - pa));
    // The line joining the points must follow both tangents of both values, within about 18
    // degrees (cosine 0.95). Only then is a search between them worthwhile.
    if (!(fabs(e % par_vec(a.forward_tangent())) > 0.95 && fabs(e % par_vec(a.backward_tangent())) > 0.95 &&
          fabs(e % par_vec(b.forward_tangent())) > 0.95 && fabs(e % par_vec(b.backward_tangent())) > 0.95))
        return 0;
    // a or b may be the working value, which the evaluation below overwrites.
    FVAL_2V &m = fval(interpolate(0.5, pa, pb), NULL_REF);
    if (is_null_ref(m))
        return 0;
    // The axis search runs along the joining line. The unit box is extended by both positions,
    // since either may lie outside it.
    FVAL_2V &ap = axispoint(m, par_dir(e), unit_par_box | par_box(pa, pb));
    if (is_null_ref(ap) || !ap.zero())
        return 0;
    search_flag_ = 1;
    return 1;
}

HELP_POINT *FUNC_2V::add_help_point(FVAL_2V &v, double tol) {
    // The copy is moved to the base range before it is compared, so that periodic images of a
    // listed point are recognised. The unique_ptr frees it on the duplicate returns.
    owned c(v.copy());
    c->move_to_base_range();
    for (HELP_POINT *h = help_points_; h != nullptr; h = h->next())
        if (close_both_ways(*h->fval(), *c))
            return nullptr;
    for (HELP_POINT *h = isolated_points_; h != nullptr; h = h->next())
        if (!h->fval()->incomplete() && close_both_ways(*h->fval(), *c))
            return nullptr;
    for (TERMINATOR *t = terminators_; t != nullptr; t = t->next()) {
        // A black hole suppresses help points only within 0.1 of its position, however far its own
        // closeness test reaches.
        if (t->black_hole() && !((t->uv() - c->uv()).len() < 0.1))
            continue;
        if (close_both_ways(*t->fval(), *c))
            return nullptr;
    }
    // The HELP_POINT takes over the copy. Null is returned for a duplicate, unlike the entry and
    // exit lists, which return the listed point.
    HELP_POINT *p = new HELP_POINT(c.release(), tol);
    p->set_next(help_points_);
    help_points_ = p;
    return p;
}

HELP_POINT *FUNC_2V::add_turning_point(FVAL_2V &v) {
    owned c(v.copy());
    c->move_to_base_range();
    for (HELP_POINT *h = turning_points_; h != nullptr; h = h->next())
        if (close_both_ways(*h->fval(), *c))
            return nullptr;
    HELP_POINT *p = new HELP_POINT(c.release(), null);
    p->set_next(turning_points_);
    turning_points_ = p;
    return p;
}

HELP_POINT *FUNC_2V::add_entry_point(FVAL_2V &v, double tol) {
    owned c(v.copy());
    c->move_to_base_range();
    std::unique_ptr<HELP_POINT> p(new HELP_POINT(c.release(), tol));
    for (HELP_POINT *e = entry_points_; e != nullptr; e = e->next()) {
        // 1 means the same point, so the listed one is returned and the new one freed. 0 keeps
        // both and makes them partners; other results leave them unrelated.
        int m = e->fval()->mergeable(*p->fval(), merge_radius(tol, e->fuzzy()));
        if (m == 1)
            return e;
        if (m == 0)
            HPT_make_partners(p.get(), e);
    }
    p->set_next(entry_points_);
    entry_points_ = p.release();
    return entry_points_;
}

HELP_POINT *FUNC_2V::add_exit_point(FVAL_2V &v, double tol) {
    owned c(v.copy());
    c->move_to_base_range();
    std::unique_ptr<HELP_POINT> p(new HELP_POINT(c.release(), tol));
    for (HELP_POINT *x = exit_points_; x != nullptr; x = x->next()) {
        // Here distance decides first. Within the radius, every nonzero result of mergeable counts
        // as the same point and 0 makes partners.
        if (!((x->uv() - p->uv()).len() < merge_radius(tol, x->fuzzy())))
            continue;
        int m = x->fval()->mergeable(*p->fval(), resnor);
        if (m != 0)
            return x;
        HPT_make_partners(p.get(), x);
    }
    p->set_next(exit_points_);
    exit_points_ = p.release();
    return exit_points_;
}

HELP_POINT *FUNC_2V::add_isolated_point(FVAL_2V &v, double tol) {
    owned c(v.copy());
    c->move_to_base_range();
    for (HELP_POINT *i = isolated_points_; i != nullptr; i = i->next())
        if ((i->uv() - c->uv()).len() < merge_radius(tol, i->fuzzy()))
            return nullptr;
    for (TERMINATOR *t = terminators_; t != nullptr; t = t->next()) {
        // A flat value is compared as a terminator would be, midpoint search included; others only
        // need to fall in the terminator's flat extent.
        int eq = c->flat() ? terminators_equal(*t->fval(), *c, 0) : help_point_and_terminator_equal(*c, *t->fval());
        if (eq)
            return nullptr;
    }
    HELP_POINT *p = new HELP_POINT(c.release(), tol);
    for (FN2_CURVE *k = curves_; k != nullptr; k = k->next()) {
        if (!k->tangent())
            continue;
        // The new point is passed as a list of one. If it lies on a curve, flush_help_points
        // deletes it and leaves the list null, so p must not be used after that.
        HELP_POINT *list = p;
        flush_help_points(*k, list);
        if (list == nullptr)
            return nullptr;
    }
    p->set_next(isolated_points_);
    isolated_points_ = p;
    return p;
}

int FUNC_2V::degenerate_point_test(TERMINATOR &t1, TERMINATOR &t2) {
    // Evaluates p and, unless a degenerate value is accepted directly, relaxes to a second-order
    // point. A hit needs a value that is both zero and degenerate.
    auto degenerate_zero_near = [this](par_pos const &p, bool skip_when_degenerate) {
        FVAL_2V &e = fval(p, NULL_REF);
        if (is_null_ref(e))
            return false;
        if (skip_when_degenerate && e.degenerate())
            return e.zero();
        FVAL_2V &s = second_order_point(e, unit_par_box);
        return !is_null_ref(s) && s.zero() && s.degenerate();
    };
    par_pos const p1 = t1.uv(), p2 = t2.uv();
    // 2 reports a degenerate zero standing for both terminators, 1 that they are distinct, 0 that
    // they may be merged. After a 2, add_terminator goes on from current_fval_, so nothing may be
    // evaluated in between.
    if (search_flag_ && degenerate_zero_near(interpolate(0.5, p1, p2), false))
        return 2;
    int k = t1.n_branch() < t2.n_branch() ? t1.n_branch() / 2 : t2.n_branch() / 2;
    bool all_parallel = true;
    for (int i = 0; i < k; ++i) {
        par_vec a(t1.tangent(i));
        // The partner tangent is matched with the same parity, i % 2, so that branches of one
        // sense are compared.
        par_vec b(t2.tangent(t2.match_tangent(a, i % 2)));
        if (fabs(a % b) >= 0.95)
            continue;
        all_parallel = false;
        double cross = a * b;
        if (cross == 0.0)
            continue;
        // Intersects the line through p1 along a with the line through p2 along b. For p1 = (0,
        // 0), a = (1, 0), p2 = (1, 1), b = (0, 1), f is 1 and the test point is (1, 0).
        double f = (a * (p2 - p1)) / cross;
        if (degenerate_zero_near(p2 - f * b, true))
            return 2;
    }
    if (all_parallel)
        return 0;
    return degenerate_zero_near(interpolate(0.5, p1, p2), true) ? 2 : 1;
}

TERMINATOR *FUNC_2V::add_terminator(FVAL_2V &v, double tol, int &made, int n_branch, par_dir *tangents) {
    // Cleared first, so each early return reports that nothing was made.
    set_made(made, 0);
    owned c(v.copy());
    c->move_to_base_range();
    // Deleted on every path that does not list it, also when an error passes through.
    std::unique_ptr<TERMINATOR> T(new TERMINATOR(c.release(), tol, n_branch, tangents));
    for (FN2_CURVE *k = curves_; k != nullptr; k = k->next()) {
        if (!k->tangent())
            continue;
        HELP_POINT *list = T.get();
        flush_help_points(*k, list);
        if (list == nullptr) {
            (void)T.release();  // flushed and deleted
            return nullptr;
        }
    }
    // W is the terminator that survives so far, K the one whose value is the best so far. They can
    // differ, because a boundary terminator may win over a better interior value.
    TERMINATOR *W = T.get();
    TERMINATOR *K = T.get();
    for (TERMINATOR *E = terminators_; E != nullptr; E = E->next()) {
        // A black hole inside the domain and an ordinary boundary terminator stay separate even
        // when close.
        bool tb = T->black_hole(), eb = E->black_hole();
        if ((tb && !T->boundary() && E->boundary() && !eb) || (eb && !E->boundary() && T->boundary() && !tb))
            continue;
        bool both_boundary = T->boundary() && E->boundary();
        if (!terminators_equal(*T->fval(), *E->fval(), both_boundary ? 1 : 0))
            continue;
        // Boundary terminators that coincide but can't be merged are both kept, linked as
        // partners.
        if (both_boundary && T->fval()->mergeable(*E->fval(), resnor) == 0) {
            HPT_make_partners(T.get(), E);
            continue;
        }
        bool t_better;
        if (tb || eb)
            t_better = hessian_measure(*K->fval()) < hessian_measure(*E->fval());
        else {
            // Has to follow terminators_equal directly, since it uses the search flag set there.
            int r = degenerate_point_test(*T, *E);
            if (r == 2) {
                // Listed terminators may already refer to T, so these references are cleared
                // before it is deleted. The search then starts afresh from the degenerate point,
                // while made keeps its 0.
                release_references(T.get(), nullptr);
                T.reset();
                return add_terminator(*current_fval_, tol, NULL_REF, 0, nullptr);
            }
            if (r == 1)
                continue;
            t_better = gradient_measure(*K->fval()) < gradient_measure(*E->fval());
        }
        if (t_better) {
            // The boundary terminator survives although the interior value is better.
            if (E->boundary() && !T->boundary()) {
                replace_terminator(T.get(), E);
                W = E->replacement();
            } else if (W == T.get()) {
                // Read before the overwrite and set again after it, so that a black hole on either
                // side is kept. E stays in the list and takes over the new value.
                bool black = T->black_hole() || E->black_hole();
                E->overwrite(*T->fval(), T->fuzzy());
                if (black)
                    E->set_black_hole();
                W = E->replacement();
            } else
                replace_terminator(E, W);
        } else {
            K = E;
            // Same rule the other way round: a new boundary terminator absorbs a listed interior
            // one, even a better one.
            if (T->boundary() && !E->boundary())
                replace_terminator(E, T.get());
            else if (W == T.get())
                W = E->replacement();
            else {
                replace_terminator(T.get(), E);
                W = E->replacement();
            }
        }
    }
    set_made(made, (W == T.get() && T->merged() == nullptr) ? 1 : 0);
    if (W != T.get()) {
        // T is freed on return, so every listed terminator merged into it is first redirected to
        // the survivor.
        release_references(T.get(), W);
        return W;
    }
    TERMINATOR *t = T.get();
    HELP_POINT *prev = nullptr;
    for (HELP_POINT *I = isolated_points_; I != nullptr;) {
        // The surviving new terminator absorbs the isolated points that equal it, using the same
        // choice of test as add_isolated_point.
        int eq = I->fval()->flat() ? terminators_equal(*t->fval(), *I->fval(), 0)
                                   : help_point_and_terminator_equal(*I->fval(), *t->fval());
        if (!eq) {
            prev = I;
            I = I->next();
            continue;
        }
        HELP_POINT *gone = unlink_next_from_list(isolated_points_, prev);
        // Taken from prev, or from the list head, because the unlinked point is about to be
        // deleted.
        I = prev != nullptr ? prev->next() : isolated_points_;
        // A boundary point gives its position to an interior terminator, or to another boundary
        // one if its gradient measure is smaller.
        if (gone->boundary() && (!t->boundary() || gradient_measure(*gone->fval()) < gradient_measure(*t->fval())))
            t->overwrite(*gone->fval(), gone->fuzzy());
        delete gone;
    }
    double key = ordering_key(*t);
    TERMINATOR *before = nullptr;
    TERMINATOR *at = terminators_;
    // Keys run from high to low with null keys at the end. Into 0, -0.5, -1.02, null a key of -0.7
    // goes before -1.02; an equal key goes after those already listed.
    if (key != null)
        while (at != nullptr) {
            double k = ordering_key(*at);
            if (k == null || k < key)
                break;
            before = at;
            at = at->next();
        }
    else
        while (at != nullptr) {
            before = at;
            at = at->next();
        }
    t->set_next(at);
    if (before != nullptr)
        before->set_next(t);
    else
        terminators_ = t;
    return T.release();
}

void FUNC_2V::release_references(TERMINATOR *gone, TERMINATOR *to) {
    // Listed terminators merged into one that is about to be deleted follow it to its survivor.
    if (to != nullptr && gone->merged() == nullptr)
        replace_terminator(gone, to);
    TERMINATOR *final_one = to != nullptr ? to->replacement() : nullptr;
    for (TERMINATOR *E = terminators_; E != nullptr; E = E->next())
        if (E->merged() == gone) {
            // The radius is put back after set_replacement, so that redirecting does not change
            // it.
            double own = E->fuzzy();
            E->set_replacement(final_one);
            E->set_fuzzy(own);
        }
}

void FUNC_2V::replace_terminator(TERMINATOR *old, TERMINATOR *by) {
    // A terminator is merged only once; later calls for it do nothing. It is not unlinked here and
    // stays reachable through replacement().
    if (old == nullptr || by == nullptr || old->merged() != nullptr)
        return;
    TERMINATOR *R = by->replacement();
    // by already leads back to old, and linking them would close a cycle.
    if (R == old)
        return;
    // The black hole property passes in both directions and must be settled before the branches
    // move, because it decides how they are ticked.
    if (old->black_hole())
        R->set_black_hole();
    else if (R->black_hole())
        old->set_black_hole();
    for (int i = 0; i < old->n_branch(); ++i) {
        FN2_CURVE *c = old->branch(i);
        if (c == nullptr)
            continue;
        if (R->black_hole())
            R->tick_black_hole_branch(i % 2, c);
        else {
            int j = R->match_tangent(old->tangent(i), i % 2);
            // A pruned branch is not carried over onto a boundary branch; other branches go to the
            // matching tangent of the same parity.
            if (!(R->boundary_branch(j) && old->pruned_branch(i)))
                R->tick_branch(j, c);
        }
    }
    double own = old->fuzzy();
    old->set_replacement(R);
    old->set_fuzzy(own);
}

TERMINATOR *FUNC_2V::merge_terminators(TERMINATOR *t1, TERMINATOR *t2) {
    if (t1 == nullptr || t2 == nullptr)
        return t1 != nullptr ? t1 : t2;
    // A boundary terminator always survives, t1 before t2, and no evaluation is needed.
    if (t1->boundary()) {
        replace_terminator(t2, t1);
        return t1;
    }
    if (t2->boundary()) {
        replace_terminator(t1, t2);
        return t2;
    }
    par_pos const p1 = t1->uv(), p2 = t2->uv();
    par_pos mid = interpolate(0.5, p1, p2);
    // Half the distance limits the search around the midpoint. For (0.2, 0.5) and (0.4, 0.5), h is
    // 0.1 and the box spans 0.2 to 0.4 in u and 0.4 to 0.6 in v.
    double h = (p2 - p1).len() / 2.0;
    owned tp;
    FVAL_2V &e = fval(mid, NULL_REF);
    if (!is_null_ref(e)) {
        FVAL_2V &t = turning_point(e, par_box(mid - par_vec(h, h), mid + par_vec(h, h)));
        // Copied because add_terminator evaluates further and may overwrite the working value.
        if (!is_null_ref(t))
            tp.reset(t.copy());
    }
    if (tp && tp->conic_closed()) {
        int made = 0;
        TERMINATOR *T = add_terminator(*tp, null, made, 0, nullptr);
        if (T != nullptr && made) {
            replace_terminator(t1, T);
            replace_terminator(t2, T);
        }
        return T;
    }
    // Without a closed conic the smallest gradient measure decides, and the turning point is added
    // only if it beats both terminators.
    TERMINATOR *S = gradient_measure(*t2->fval()) < gradient_measure(*t1->fval()) ? t2 : t1;
    if (tp && gradient_measure(*tp) < gradient_measure(*S->fval())) {
        S = add_terminator(*tp, null, NULL_REF, 0, nullptr);
        if (S == nullptr)
            return nullptr;
    }
    if (S != t1)
        replace_terminator(t1, S);
    if (S != t2)
        replace_terminator(t2, S);
    return S;
}

void FUNC_2V::flush_help_points(FN2_CURVE &curve, HELP_POINT *&list) {
    double c = cos_control_angle();
    // Stops as soon as the list is empty, which callers detect by a null list. A curve with fewer
    // than two points removes nothing.
    for (FN2_CURVE_POINT *p = curve.start(); p != nullptr && p->next() != nullptr && list != nullptr; p = p->next()) {
        FN2_CURVE_POINT *q = p->next();
        bool last = q->next() == nullptr;
        par_pos const pp = p->uv(), qp = q->uv();
        double L = (qp - pp).len_sq();
        HELP_POINT *prev = nullptr;
        for (HELP_POINT *h = list; h != nullptr;) {
            // Squared, like the distances it is compared with.
            double tol = resabs * resabs;
            if (h->boundary() && h->fuzzy() * h->fuzzy() > tol)
                tol = h->fuzzy() * h->fuzzy();
            par_pos x = h->uv();
            auto near_period = [](double &y, double o) {
                // Whole periods of 1 are added or taken off until y is within 0.5 of o: 0.98 near
                // 0.03 becomes -0.02. A huge difference is left alone, as the loops would take too
                // long.
                if (fabs(y - o) > 1e9)
                    return;
                while (y > o + 0.5)
                    y -= 1.0;
                while (y < o - 0.5)
                    y += 1.0;
            };
            if (periodic_in_u())
                near_period(x.u, pp.u);
            if (periodic_in_v())
                near_period(x.v, pp.v);
            par_vec v = x - pp;
            double vv = v % v;
            bool on = false;
            if (vv <= L) {
                if (vv < tol)
                    on = true;
                else if (c > 0.0) {
                    // d * d >= vv holds when the direction to the point is within the control
                    // angle of the curve's direction at p. With c = 0.9 and a distance of 0.1, the
                    // component along it must reach 0.09.
                    double d = (v % par_vec(p->duv())) / c;
                    par_vec w = x - qp;
                    double ww = w % w;
                    // The same test from the far end, looking backward, hence the minus sign. Both
                    // cones and both distance limits must hold.
                    double e = -(w % par_vec(q->duv())) / c;
                    on = d >= 0.0 && d * d >= vv && ww <= L && e >= 0.0 && e * e >= ww;
                }
            }
            // Each segment tests closeness only at its start, so the end of the curve needs its
            // own test.
            if (!on && last && (h->uv() - qp).len_sq() < tol)
                on = true;
            if (on) {
                // Without a previous point the unlinking moves the caller's list head, so h is
                // read again before the point is deleted.
                HELP_POINT *gone = unlink_next_from_list(list, prev);
                h = prev != nullptr ? prev->next() : list;
                delete gone;
            } else {
                prev = h;
                h = h->next();
            }
        }
    }
}
