// Exploration of a two-parameter function's zero set: marches along every zero curve from the
// recorded entry, exit and help points and the open branches of terminators.
#include <math.h>

#include <memory>
#include <vector>

#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/constants.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/numeric/two_param/func_2v.h"
#include "kernel/numeric/two_param/step.h"

option_header exploration_step_limit_option("exploration_step_limit", 500);

namespace {
// Passes over the terminators; every pass visits at least one end, so this only stops a
// march that can never visit the end it is given.
int const terminator_pass_limit = 1000;

// Compares the result with the first n raw codes in errors, so n must match the length of the
// array passed. With boundaries set, OUTSIDE and CONTINUE count as well, and CONTINUE is what
// explore_help_point returns for a discarded curve.
bool counts_as_error(EXP_STEP_TYPE r, int const *errors, int n, bool boundaries) {
    for (int i = 0; i < n; ++i)
        if (r == errors[i])
            return true;
    return boundaries && (r == EXP_STEP_OUTSIDE || r == EXP_STEP_CONTINUE);
}

// The curve a trace made: the new head of the curve list, or none.
FN2_CURVE *curve_made(FN2_CURVE *before, FN2_CURVE *now) { return now != before ? now : nullptr; }
}  // namespace

// Each round traces the entry points, then the exit points, then alternates between help points
// and unvisited terminator branches until neither is left. Merged terminators are freed at the end
// of the round, and another round runs only if extra_help_points returns non-zero.
void FUNC_2V::explore() {
    for (;;) {
        reset_error();
        static int const entry_errors[] = {0, 3, 4, 5, 9};
        for (;;) {
            // The search restarts from the head after each trace, because a trace can also give
            // other points their curve: check_termination records the curve on the point where the
            // march ended.
            HELP_POINT *h = entry_points_;
            while (h != nullptr && h->curve() != nullptr)
                h = h->next();
            if (h == nullptr)
                break;
            if (error())
                return;
            // A trace pushes its curve on the head of curves_ and abort_curve pops it again, so
            // comparing the head before and after tells whether a curve was left.
            FN2_CURVE *before = curves_;
            EXP_STEP_TYPE r = explore_help_point(*h, 2, h->fval()->tangent(), nullptr);
            if (counts_as_error(r, entry_errors, 5, do_boundaries()))
                increment_error();
            // The curve this trace made; _pruned when it left none.
            h->set_curve(curve_made(before, curves_));
        }
        static int const exit_errors[] = {0, 1, 3, 4, 5, 9};
        for (;;) {
            HELP_POINT *h = exit_points_;
            while (h != nullptr && h->curve() != nullptr)
                h = h->next();
            if (h == nullptr)
                break;
            if (error())
                return;
            FN2_CURVE *before = curves_;
            // Exit points are marched against their tangent, as kind 3, while entry points follow
            // it as kind 2.
            EXP_STEP_TYPE r = explore_help_point(*h, 3, -h->fval()->tangent(), nullptr);
            if (counts_as_error(r, exit_errors, 6, do_boundaries()))
                increment_error();
            h->set_curve(curve_made(before, curves_));
        }

        static int const help_errors[] = {1, 3, 4, 5, 9};
        bool flag = !single_curve();
        int passes = 0;
        // Help points are used up before the terminators get a turn. Marches of either sort can
        // change both lists, so the two stages repeat until no help point remains and a pass finds
        // no unvisited end.
        while ((flag || help_points_ != nullptr) && !error()) {
            while (help_points_ != nullptr) {
                if (error())
                    return;
                for (FN2_CURVE *k = curves_; k != nullptr && help_points_ != nullptr; k = k->next())
                    flush_help_points(*k, help_points_);
                if (help_points_ == nullptr)
                    continue;
                // The point leaves the list before the march and is owned here, so it stays valid
                // as the start of the trace and is deleted at the end of this iteration.
                std::unique_ptr<HELP_POINT> h(unlink_next_help_point(nullptr));
                EXP_STEP_TYPE r = explore_help_point(*h, 0, h->fval()->tangent(), nullptr);
                if (counts_as_error(r, help_errors, 5, do_boundaries()))
                    increment_error();
                if (!single_curve())
                    flag = true;
            }
            while (flag && !error() && passes < terminator_pass_limit) {
                ++passes;
                // A pass clears the flag and raises it again at the first unvisited end, so the
                // loop stops after a scan that finds none. The count of passes runs on across the
                // outer loop and starts afresh only with a new round.
                flag = false;
                for (TERMINATOR *t = terminators_; t != nullptr; t = t->next()) {
                    if (error())
                        return;
                    if (t->merged() != nullptr || t->black_hole())
                        continue;
                    int n = t->n_branch();
                    if (!flag) {
                        for (int j = 0; j < n && !flag; ++j)
                            flag = !t->visited(j);
                        if (!flag)
                            continue;
                    }
                    // The first and last branches are neighbours too, but the loop below pairs
                    // only j with j + 1. With n = 4 this tries (0, 3), and the loop can then try
                    // (0, 1), (1, 2) and (2, 3).
                    if (!t->visited(0) && !t->visited(n - 1) && n > 2) {
                        tangent_explore(*t, 0, n - 1);
                        if (t->merged() != nullptr)
                            continue;
                    }
                    for (int j = 0; j < n && t->merged() == nullptr && !t->black_hole(); ++j) {
                        if (t->visited(j))
                            continue;
                        if (j + 1 < n && !t->visited(j + 1) && n > 2) {
                            int r = tangent_explore(*t, j, j + 1);
                            // Non-zero means the pair has been dealt with. The remaining ends wait
                            // for the next pass, which is certain to be asked for because flag is
                            // already true here.
                            if (r || t->merged() != nullptr)
                                break;
                        }
                        // A tangent march can run and still return 0, so the state of the branch
                        // is read again before it is traced alone.
                        if (t->visited(j))
                            continue;
                        FN2_CURVE *before = curves_;
                        // Even branches are traced as kind 4 and odd ones as kind 5, which
                        // explore_help_point turns into step codes 0 and 1.
                        EXP_STEP_TYPE r = explore_help_point(*t, j % 2 == 0 ? 4 : 5, t->tangent(j), nullptr);
                        FN2_CURVE *c = curve_made(before, curves_);
                        if (c == nullptr)
                            c = HELP_POINT::_pruned;
                        // A terminator merged meanwhile passes the record on to its replacement.
                        switch (r) {
                            case EXP_STEP_START:
                            case EXP_STEP_EXIT:
                            case EXP_STEP_ISOLATED:
                            case EXP_STEP_NORMAL:
                            case EXP_STEP_FAILED:
                                // The end is ticked even though the result is an error; otherwise
                                // the next pass would march from it again.
                                increment_error();
                                t->tick_branch(j, c);
                                break;
                            case EXP_STEP_TERMINATOR:
                            case EXP_STEP_OUTSIDE:
                            case EXP_STEP_SPECIAL:
                                t->tick_branch(j, c);
                                break;
                            case EXP_STEP_BOUNDARY_ISOLATED:
                                break;
                            // This takes in ABANDONED and the CONTINUE of a discarded curve: the
                            // branch is pruned so that it is not tried again.
                            default:
                                t->prune_branch(j);
                                break;
                        }
                        // Ends grow on merging into a black hole; n stays this terminator's count.
                        n = t->n_branch();
                    }
                }
            }
            // Without this exit the outer loop would spin, since flag is still true while the
            // inner loop no longer runs.
            if (passes >= terminator_pass_limit)
                break;
        }
        // Merged terminators are kept until now because marches still reach them through pointers
        // and replacement(). Here prev is the last one kept, and t moves on before the element
        // behind it is deleted.
        TERMINATOR *prev = nullptr;
        for (TERMINATOR *t = terminators_; t != nullptr;) {
            if (t->merged() != nullptr) {
                t = t->next();
                remove_next_from_list(terminators_, prev);
            } else {
                prev = t;
                t = t->next();
            }
        }
        if (!extra_help_points())
            return;
    }
}

// Marches one curve from start and returns the type of its last step, or CONTINUE if the curve was
// discarded. Kind 0 is a help point, 2 an entry, 3 an exit, 4 and 5 single terminator branches and
// 6 a tangent pair of branches. Kind is a local copy that check_termination sets to 1 once the
// march has turned back to trace the other side of the start.
EXP_STEP_TYPE FUNC_2V::explore_help_point(HELP_POINT &start, int kind, par_dir const &dir, FVAL_2V *end_value) {
    if (end_value != nullptr)
        end_value->set_to_null();
    int from_terminator = kind >= 4 ? 1 : 0;
    int code = (kind == 3 || kind == 5) ? 1 : kind == 6 ? 2 : 0;
    STEP s(start, from_terminator, dir, code);
    // Leaving before start_new_curve keeps the head of curves_ unchanged, so callers see that no
    // curve was made.
    if (s.type() == EXP_STEP_ABANDONED)
        return EXP_STEP_ABANDONED;
    tick_regions(*s.A());
    start_new_curve();
    // Forward marches append points, backward ones prepend them with the direction reversed. The
    // chain therefore reads in one sense throughout, and a restart from the start point extends
    // its other end.
    if (s.forwards())
        add_curve_point(make_curve_point(*s.A(), s.A_tangent()), 1);
    else
        add_curve_point(make_curve_point(*s.A(), -s.A_tangent()), 0);

    double alpha = exploration_control_angle();
    // The number of steps that make a full turn at the control angle: for 0.4 it is 2π / 0.4 =
    // 15.7, cut to 15. A periodic function uses 2, because a curve can come back across the seam
    // without turning.
    int n_turn = (periodic_in_u() || periodic_in_v()) ? 2 : alpha > 1e-6 ? (int)(2.0 * PI / alpha) : 1000000;
    TERMINATOR *start_terminator = kind >= 4 ? dynamic_cast<TERMINATOR *>(&start) : nullptr;
    std::unique_ptr<FVAL_2V> danger;
    int step_limit = exploration_step_limit_option.count();
    for (int i = 1; s.type() == EXP_STEP_CONTINUE; ++i) {
        // Turning points are sought afresh only where terminators may still be unknown: outside a
        // safe area, and either in no known region or in one that asks for the search. Elsewhere
        // the recorded turning points are enough.
        bool search = !safe_area_ && (current_region_ == nullptr || current_region_->seek_terminators());
        if (!s.tangent()) {
            if (search) {
                FVAL_2V &tp = s.seek_turning_point();
                if (!is_null_ref(tp))
                    s.process_turning_point(tp);
                reset_state(*s.A());
            } else
                for (HELP_POINT *h = turning_points_; h != nullptr; h = h->next())
                    s.check_turning_point(*h->fval());
        }
        if (terminators_ != nullptr) {
            std::vector<TERMINATOR *> order;
            size_t nearest = 0;
            double best = 0.0;
            // The terminators are gathered in a vector so that the one nearest to A can be checked
            // first without disturbing the list. Squared distances suffice for the comparison.
            for (TERMINATOR *t = terminators_; t != nullptr; t = t->next()) {
                double d = (t->uv() - s.A()->uv()).len_sq();
                if (order.empty() || d < best) {
                    best = d;
                    nearest = order.size();
                }
                order.push_back(t);
            }
            std::swap(order[0], order[nearest]);
            for (TERMINATOR *t : order) {
                // The terminator the march left, or whatever replaced it, must not end the march
                // at once. It is ignored for n_turn / 2 steps, for n_turn steps on a tangent
                // march, and throughout the backward half of a tangent march. With n_turn = 15
                // that is 7 and 15 steps.
                if (start_terminator != nullptr && t->replacement() == start_terminator->replacement() &&
                    (i <= n_turn / 2 || (s.tangent() && i <= n_turn) || (s.tangent() && s.backwards())))
                    continue;
                if (s.tangent() && t->merged() != nullptr)
                    continue;
                s.check_terminator(*t);
            }
        }
        // A forward march can end at an exit and a backward one at an entry. On the first step,
        // points that coincide with the start are passed over.
        HELP_POINT *ends = s.forwards() ? exit_points_ : entry_points_;
        for (HELP_POINT *h = ends; h != nullptr; h = h->next()) {
            if (i == 1 && (h->uv() - start.uv()).len() <= resabs)
                continue;
            s.check_exit(*h);
        }
        if (s.tangent())
            for (HELP_POINT *h = isolated_points_; h != nullptr; h = h->next())
                s.check_isol_point(*h);
        // Closing on the start is tested only on the forward half from a help point and only after
        // n_turn steps, since the first steps are still close to it.
        if (kind == 0 && s.forwards() && i > n_turn)
            s.check_start(*start.fval());
        if (danger)
            s.check_danger_point(*danger);

        int done = s.complete_step();
        // No search was made because the old region asked for none, but this step has left that
        // region. If the new one does ask, the turning point is sought now, before the step is
        // accepted, and the step is completed again when the check ended it or cleared B.
        if (done && !search && s.type() != EXP_STEP_TERMINATOR && !safe_area_ && current_region_ != nullptr &&
            s.B() != nullptr && !current_region_->in_region(*s.B())) {
            set_current_region(*s.B());
            if (current_region_ != nullptr && current_region_->seek_terminators()) {
                FVAL_2V &tp = s.seek_turning_point();
                if (!is_null_ref(tp)) {
                    TERMINATOR &T = s.process_turning_point(tp);
                    if (!is_null_ref(T))
                        s.check_terminator(T);
                    if (s.type() == EXP_STEP_TERMINATOR || s.B() == nullptr)
                        s.complete_step();
                }
            }
        }
        // Forcing CONTINUE makes check_termination treat the march as stuck, so it ends in a black
        // hole or is abandoned. The counter is not reset by a restart, so the limit covers both
        // halves together.
        if (i > step_limit) {
            increment_error();
            s.set_type(EXP_STEP_CONTINUE);
        }
        // The hook comes before check_termination so that a type it sets on the step is the one
        // acted on.
        if (s.B() != nullptr)
            special_termination(s);
        int answer = check_termination(s, start, kind);
        // The type is read after check_termination, which may have changed it: a stuck step turned
        // into a TERMINATOR has its end point added here, while one that is still CONTINUE or
        // SPECIAL does not.
        if (s.B() != nullptr && s.type() != EXP_STEP_CONTINUE && s.type() != EXP_STEP_SPECIAL) {
            tick_regions(*s.B());
            if (s.forwards())
                add_curve_point(make_curve_point(*s.B(), s.B_tangent()), 1);
            else
                add_curve_point(make_curve_point(*s.B(), -s.B_tangent()), 0);
        }
        // The type set by check_termination is not passed on; callers get CONTINUE for every
        // discarded curve.
        if (answer == 2) {
            abort_curve();
            return EXP_STEP_CONTINUE;
        }
        if (answer == 3) {
            // The place where the first half went outside is copied, because B belongs to the
            // step, and the second half is checked against it.
            if (s.type() == EXP_STEP_OUTSIDE && s.B() != nullptr)
                danger.reset(s.B()->copy());
            s.restart(*start.fval(), -dir);
        } else if (answer == 0)
            s.prepare_next();
        else
            break;
        if (error())
            break;
    }
    danger.reset();
    if (curves_ != nullptr)
        curves_->set_tangent(s.tangent() ? 1 : 0);
    if (end_value != nullptr && s.B() != nullptr)
        *end_value = *s.B();
    return s.type();
}

// Decides what follows a completed step: 0 marches on, 1 ends and keeps the curve, 2 discards it,
// 3 goes back to the start and marches the other way. Before each 3 kind becomes 1, so tests for
// kind 0 fail on the second half.
int FUNC_2V::check_termination(STEP &s, HELP_POINT &start, int &kind) {
    FN2_CURVE *newest = curves_;
    TERMINATOR *S = dynamic_cast<TERMINATOR *>(&start);
    switch (s.type()) {
        case EXP_STEP_START:
            return 1;
        case EXP_STEP_EXIT:
            if (s.end_point() != nullptr)
                s.end_point()->set_curve(newest);
            return 1;
        case EXP_STEP_TERMINATOR: {
            TERMINATOR *T = dynamic_cast<TERMINATOR *>(s.end_point());
            if (T == nullptr)
                return 1;
            int b = s.end_terminator_branch();
            // Branch tangents point away from the terminator, as explore uses them to set out, so
            // the arriving direction is negated to find its branch.
            if (b < 0 && !T->black_hole())
                b = T->match_tangent(-par_vec(s.B_tangent()), s.forwards() ? 1 : 0);
            if (!s.tangent()) {
                if (T->black_hole())
                    T->tick_black_hole_branch(s.forwards() ? 1 : 0, newest);
                else
                    T->tick_branch(b, newest);
                if (kind == 0 && !s.backwards()) {
                    kind = 1;
                    return 3;
                }
                return 1;
            }
            // A tangent curve uses two branches at once, b and its antiparallel partner. A black
            // hole has no numbered branches, hence -1, and is ticked once for each sense instead.
            int a = T->black_hole() ? -1 : T->antiparallel_branch(b);
            auto tick = [&]() {
                if (T->black_hole()) {
                    T->tick_black_hole_branch(1, newest);
                    T->tick_black_hole_branch(0, newest);
                } else {
                    T->tick_branch(b, newest);
                    T->tick_branch(a, newest);
                }
            };
            bool is_start = S != nullptr && T->replacement() == S->replacement();
            // A tangent march goes on through an interior terminator other than its own start. If
            // a branch opposite to b or a was already visited, the far side has been traced, and
            // the curve is discarded rather than made twice.
            if (!is_start && !T->boundary() && !T->black_hole()) {
                replace_terminator(T, S);
                if (T->visited(T->opposite_branch(b)) || T->visited(T->opposite_branch(a))) {
                    s.set_type(EXP_STEP_FAILED);
                    return 2;
                }
                return 0;
            }
            if (!T->black_hole() && (T->boundary_branch(b) || T->boundary_branch(a))) {
                merge_terminators(T, S);
                return 2;
            }
            // The march has reached its far end but began at an interior point, so the curve also
            // runs the other way from there. The branches are ticked before the restart.
            if (!is_start && s.forwards() && !start.boundary() && !(S != nullptr && S->black_hole())) {
                replace_terminator(S, T);
                if (!T->black_hole() && (T->visited(b) || T->visited(a)))
                    return 2;
                kind = 1;
                tick();
                return 3;
            }
            tick();
            return 1;
        }
        case EXP_STEP_ISOLATED: {
            HELP_POINT *iso = s.end_point();
            // Read before the removal below, which deletes the point. The step's end point must
            // then be cleared, as it would refer to freed memory.
            bool on_boundary = iso != nullptr && iso->boundary();
            HELP_POINT *prev = nullptr;
            for (HELP_POINT *h = isolated_points_; h != nullptr; prev = h, h = h->next())
                if (h == iso) {
                    remove_next_from_list(isolated_points_, prev);
                    break;
                }
            s.clear_end_point();
            if (!on_boundary)
                return 0;
            if (!start.boundary() && !(S != nullptr && S->black_hole()) && !s.backwards()) {
                kind = 1;
                return 3;
            }
            // Both halves have now ended on boundary isolated points; the special type makes
            // tangent_explore tick the opposite branches as well.
            if (s.backwards())
                s.set_type(EXP_STEP_BOUNDARY_ISOLATED);
            return 1;
        }
        case EXP_STEP_NORMAL:
            return 0;
        case EXP_STEP_OUTSIDE:
            // A tangent march that leaves the domain is dropped, and so is a single branch when
            // boundaries are handled. Other marches fall through and, from a help point, go back
            // for the second half.
            if (s.tangent() || (do_boundaries() && (kind == 4 || kind == 5))) {
                s.set_type(EXP_STEP_ABANDONED);
                return 2;
            }
            [[fallthrough]];
        case EXP_STEP_SPECIAL:
            if (kind == 0) {
                kind = 1;
                return 3;
            }
            return 1;
        // The step could not be completed. Unless the march is still within resnor of its start, a
        // new black hole is placed where it stopped; when add_terminator makes none, the curve is
        // discarded.
        case EXP_STEP_CONTINUE: {
            FVAL_2V const &P = s.B() != nullptr ? *s.B() : *s.A();
            if ((start.uv() - P.uv()).len() < resnor) {
                s.set_type(EXP_STEP_ABANDONED);
                return 2;
            }
            std::unique_ptr<FVAL_2V> pc(P.copy());
            int made = 0;
            TERMINATOR *N = add_terminator(*pc, null, made, 0, nullptr);
            s.set_type(EXP_STEP_TERMINATOR);
            if (N == nullptr || !made) {
                s.set_type(EXP_STEP_ABANDONED);
                return 2;
            }
            N->set_black_hole();
            if (s.tangent()) {
                N->tick_black_hole_branch(1, newest);
                N->tick_black_hole_branch(0, newest);
                if (N != S && s.forwards() && !start.boundary() && !(S != nullptr && S->black_hole())) {
                    merge_terminators(N, S);
                    kind = 1;
                    return 3;
                }
                return 1;
            }
            N->tick_black_hole_branch(s.forwards() ? 1 : 0, newest);
            if (kind == 0 && s.forwards()) {
                kind = 1;
                return 3;
            }
            return 1;
        }
        default:
            return 2;
    }
}

// Tries two neighbouring branches as one tangent curve. Returns 1 when the pair is settled or T
// was merged, and 0 when the caller should trace the branches singly.
int FUNC_2V::tangent_explore(TERMINATOR &T, int i, int j) {
    par_vec ti(T.tangent(i)), tj(T.tangent(j));
    // For unit tangents a dot product below 0.5 means more than 60 degrees apart, too far for one
    // tangent curve. A singular terminator needs them parallel to within resnor.
    if (ti % tj < 0.5)
        return 0;
    if (T.singular() && fabs(ti * tj) > resnor)
        return 0;
    par_dir dir = T.fval()->conic_axisdir(par_dir(ti + tj));
    FN2_CURVE *before = curves_;
    EXP_STEP_TYPE r = explore_help_point(T, 6, dir, nullptr);
    if (T.merged() != nullptr)
        return 1;
    FN2_CURVE *c = curve_made(before, curves_);
    if (c == nullptr)
        c = HELP_POINT::_pruned;
    switch (r) {
        // A tangent march is not expected to end in these ways, so an error is counted and both
        // branches are closed.
        case EXP_STEP_START:
        case EXP_STEP_EXIT:
        case EXP_STEP_NORMAL:
            increment_error();
            T.prune_branch(i);
            T.prune_branch(j);
            return 1;
        case EXP_STEP_OUTSIDE:
        case EXP_STEP_ABANDONED:
            T.prune_branch(i);
            T.prune_branch(j);
            return 1;
        case EXP_STEP_TERMINATOR:
        case EXP_STEP_ISOLATED:
            T.tick_branch(i, c);
            T.tick_branch(j, c);
            return 1;
        // The curve ran through T to the boundary on both sides, so it accounts for the two
        // opposite branches too.
        case EXP_STEP_BOUNDARY_ISOLATED:
            T.tick_branch(i, c);
            T.tick_branch(j, c);
            T.tick_branch(T.opposite_branch(i), c);
            T.tick_branch(T.opposite_branch(j), c);
            return 1;
        default:
            return 0;
    }
}
