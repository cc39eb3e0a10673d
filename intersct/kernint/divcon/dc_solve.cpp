// Solving a region of the divide-and-conquer solver: its sides first, then either a direct
// join of its curve ends or a cut in two, each half solved and merged.

#include <math.h>

#include "intersct/kernint/divcon/divcon.h"
#include "intersct/kernint/divcon/divcon_errmod.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing(unsigned level) { return divcon_module_header.level >= level && debug_file_ptr; }

void trace(unsigned level, char const *text) {
    if (tracing(level))
        obri_fprintf(debug_file_ptr, "%s", text);
}

// Raises err unless the problem asked for no errors; either way the region stays unsolved.
void dc_fail(dc_region const *r, int err) {
    // With no_errors set, control comes back from here, so callers must still return or pass on a
    // failure code themselves.
    if (!r->setup->no_errors)
        sys_error(err);
}

// This relies on the split types being consecutive enumerators, from dc_split1 through
// dc_split2_bw.
bool is_split_type(int t) { return t >= dc_split1 && t <= dc_split2_bw; }

// The depth of nested cuts, lowered again however the children's solve ends.
class depth_guard {
    int &depth_;

public:
    explicit depth_guard(int &d) : depth_(d) { ++depth_; }
    ~depth_guard() { --depth_; }
    // A copied guard would lower the shared depth twice, so copying is ruled out.
    depth_guard(depth_guard const &) = delete;
    depth_guard &operator=(depth_guard const &) = delete;
};

// The next direction after state in the cycle, skipping unused surfaces.
int next_direction(dc_setup const *s, int state) {
    // Directions 0 to 3 pack the surface in the upper bit and u or v in the lower. States 3 and
    // above restart at 0. With only the first surface in use, state 1 tries 2 and 3, skips both
    // and returns 0.
    int d = (state >= 3) ? 0 : state + 1;
    for (int k = 0; k < 4; ++k, d = (d + 1) % 4)
        if (s->used(d >> 1))
            return d;
    return 0;
}

// The parameter speed of surface q across direction d (0 u, 1 v) at uv; 0 when none.
double param_speed(surface const *sf, par_pos const &uv, int d) {
    if (!sf)
        return 0.0;
    position P;
    vector first[2];
    sf->eval(uv, P, first, nullptr);
    vector a = first[d], b = first[1 - d];
    // The length of the cross product is the movement at right angles to the other parameter's
    // direction. For a = (3,4,0) and b = (2,0,0) it is 4, not the full length 5. If a and b are
    // parallel or b vanishes, the plain length of a is used. Callers divide resabs by this to turn
    // a distance into a parameter tolerance.
    double speed = (a * normalise(b)).len();
    if (speed < resnor)
        speed = a.len();
    return speed;
}

double par_of(par_pos const &p, int d) { return d ? p.v : p.u; }
void set_par(par_pos &p, int d, double x) { (d ? p.v : p.u) = x; }

// A point that has two branches in the region being solved. The second slot stays null until the
// classification in solve meets the other branch.
struct double_point {
    dc_point *point;
    dc_neighbour *b[2];
};

}  // namespace

// ---- cutting a region

namespace {

// The on-line test of an old point against the cutting line: 1 on the line, with t, Q and D
// of the last evaluation. At most 100 steps; a test that does not settle is off the line.
bool on_line(curve const *line, interval const &range, position const &P, double &t, vector &D) {
    // Starting from the caller's t, each step moves by the distance along the tangent divided by
    // the speed. The along part a must shrink to a thousandth of resabs before the sideways part e
    // is judged, though a point more than twice resabs to the side is given up at once.
    if (!line)
        return false;
    double lo = range.start_pt(), hi = range.end_pt();
    for (int step = 0; step < 100; ++step) {
        position Q;
        line->eval(t, Q, D);
        double len = D.len();
        if (len < resnor)
            return false;
        vector T = D / len;
        vector d = P - Q;
        double a = d % T;
        double e = (d - T * a).len();
        if (fabs(a) < 0.001 * resabs)
            return e <= resabs;
        if (e > 2 * resabs)
            return false;
        double nt = t + a / len;
        if (range.finite()) {
            if (nt < lo) {
                // A step past the end is clamped and tried once more from the end itself. In a
                // range 0 to 1, going from 0.9 to 1.2 continues at 1, but a step beyond 1 taken
                // from 1 means the point lies past the line.
                if (t == lo)
                    return false;
                nt = lo;
            } else if (nt > hi) {
                if (t == hi)
                    return false;
                nt = hi;
            }
        }
        t = nt;
    }
    return false;
}

}  // namespace

// Hands branch b of point P to a child by the side rule.
static void hand_by_side(dc_neighbour *b, dc_region *first, dc_region *second, vector const &B, dc_point *copy) {
    dc_point *P = b->point;
    // Side -1 means the first child, 1 the second and 0 along the line. An entering branch has its
    // side reversed: dir % B = 0.5 sends a leaving branch to the second child and an entering one
    // to the first. Points that are neither normal nor terminators keep 0.
    int side = 0;
    if (P->type == dc_normal || P->type == dc_term) {
        double g = b->dir % B;
        side = g >= resnor ? 1 : g <= -resnor ? -1 : 0;
    }
    if (b->sense == dc_entering)
        side = -side;
    bool t30 = tracing(DEBUG_DETAILS);
    if (t30) {
        obri_fprintf(debug_file_ptr, "\t\t");
        debug_pointer(b, debug_file_ptr);
        obri_fprintf(debug_file_ptr, " on split");
    }
    if (side == -1) {
        if (first) {
            trace(DEBUG_DETAILS, copy ? " to high-u/low-v\n" : " to child 1\n");
            first->add_branch(b);
        } else if (P->branch_count() == 1 && second) {
            // With no child on the branch's own side, a point's last branch is kept as an isolated
            // point in the other child, so that the point itself is not lost. If other branches
            // remain, this one can go.
            trace(DEBUG_DETAILS, " as isol to child 2\n");
            P->type = dc_isol;
            b->sense = 0;
            second->add_branch(b);
        } else {
            trace(DEBUG_DETAILS, " delete\n");
            delete b;
        }
        return;
    }
    if (side == 1) {
        // At a periodic seam the far side is reached through the copy, whose parameter lies at the
        // other end of the range. The branch changes points first, which is why the code below
        // asks b->point and no longer P.
        if (copy) {
            P->remove(b);
            copy->add(b);
        }
        if (second) {
            trace(DEBUG_DETAILS, copy ? " to low-u/high-v\n" : " to child 2\n");
            second->add_branch(b);
        } else if (b->point->branch_count() == 1 && first) {
            trace(DEBUG_DETAILS, " as isol to child 1\n");
            b->point->type = dc_isol;
            b->sense = 0;
            first->add_branch(b);
        } else {
            trace(DEBUG_DETAILS, " delete\n");
            delete b;
        }
        return;
    }
    // A branch running along the cut goes to one child only, so that the same curve is not
    // followed twice from both sides.
    if (b->kind == dc_coincident) {
        if (t30)
            obri_fprintf(debug_file_ptr, " coincident, to %s child\n", first ? "left" : "right");
        (first ? first : second)->add_branch(b);
        return;
    }
    if (t30)
        obri_fprintf(debug_file_ptr, " to both %s\n", copy ? "ends" : "children");
    if (b->kind != dc_kind_none)
        b->kind = dc_tangent;
    // The branch neither leaves the line nor coincides with it, so each side needs its own.
    // Splitting puts the new twin next on the ring, and a half whose child is missing is deleted
    // at once.
    b->split();
    dc_neighbour *twin = b->ring_next;
    if (copy) {
        twin->point->remove(twin);
        copy->add(twin);
    }
    if (first)
        first->add_branch(b);
    else
        delete b;
    if (second)
        second->add_branch(twin);
    else
        delete twin;
}

namespace {

int list_length(dc_neighbour const *n) {
    int k = 0;
    for (; n; n = n->next)
        ++k;
    return k;
}

// Gives child c a "none" branch on P when its list did not grow.
void mark_presence(dc_region *c, int before, dc_point *P) {
    // The point lies on this child's border although none of its branches went there. The marker
    // records that: solve counts it as a free point and does not try to join it to anything. The
    // earlier length must be taken before the branches are handed out.
    if (!c || list_length(c->neighbours) != before)
        return;
    dc_neighbour *m = new dc_neighbour(NULL_REF, NULL_REF, NULL_REF);
    m->kind = dc_kind_none;
    P->add(m);
    c->add_branch(m);
}

// A copy is made before it is known whether any branch will cross the seam, so one that received
// none is removed.
void delete_if_bare(dc_point *copy) {
    if (copy && !copy->branches)
        delete copy;
}

}  // namespace

void dc_region::split(dc_uv_select select, double value) {
    // The selector packs the surface in the upper bit and the direction in the lower: 3 gives q =
    // 1 and dir = 1, a v cut on the second surface. Child 1 is the low-u or high-v side, and child
    // 2 the other.
    int q = select >> 1;
    int dir = select & 1;  // 0: a u cut (the line runs in v)
    FILE *fp = debug_file_ptr;
    if (tracing(DEBUG_FLOW)) {
        debug_time(fp);
        obri_fprintf(fp, "\nSubdivide region ");
        debug_pointer(this, fp);
        if (tracing(DEBUG_DETAILS)) {
            obri_fprintf(fp, " at parameter ");
            debug_real(value, fp);
            obri_fprintf(fp, "%s", dc_select_name(select));
        }
        obri_fprintf(fp, "\n");
        if (tracing(DEBUG_DETAILS)) {
            obri_fprintf(fp, "\tboxes\n");
            for (int i = 0; i < 2; ++i)
                if (setup->used(i)) {
                    obri_fprintf(fp, "\t\tsurf%d ", i + 1);
                    sf[i].box.debug("\t\t      ", fp);
                    obri_fprintf(fp, "\n");
                }
            obri_fprintf(fp, "\tboundaries\n");
            for (int i = 0; i < 2; ++i)
                if (setup->used(i))
                    obri_fprintf(fp, "\t\tsurf%d u %s %s, v %s %s\n", i + 1, dc_boundary_name(sf[i].side[0]),
                                 dc_boundary_name(sf[i].side[1]), dc_boundary_name(sf[i].side[2]),
                                 dc_boundary_name(sf[i].side[3]));
            trace_points(fp);
        }
    }
    interval urange = sf[q].box.u_range(), vrange = sf[q].box.v_range();
    interval cut_range = dir ? vrange : urange;
    interval along = dir ? urange : vrange;
    int closed = dir ? sf[q].closed_v : sf[q].closed_u;
    int periodic = dir ? sf[q].periodic_v : sf[q].periodic_u;
    // Both ends of a closed range are the same place, so a seam cut is moved to the high end in u
    // or the low end in v. The whole range then lies on child 1's side: with u from 0 to 6, a cut
    // at 0 is made at 6. A cut anywhere else is treated as an ordinary one.
    if (closed) {
        if (!dir && value == cut_range.start_pt())
            value = cut_range.end_pt();
        else if (dir && value == cut_range.end_pt())
            value = cut_range.start_pt();
        double seam = dir ? cut_range.start_pt() : cut_range.end_pt();
        if (value != seam)
            closed = periodic = 0;
    } else {
        periodic = 0;
    }
    // A periodic seam gives each point a copy on the far side so that chains can later be joined
    // across it. A seam that is closed but not periodic gets two separate terminator points.
    bool periodic_seam = closed && periodic;
    bool closed_seam = closed && !periodic;
    double other_end = dir ? cut_range.end_pt() : cut_range.start_pt();

    dc_param_line line(select, value, along);
    setup->make_param(line);
    trace(DEBUG_DETAILS, "Entering dc_setup::int_param\n");
    // Gives the places where the cutting line meets the other surface. Old points on the line
    // strike out the records that match them, and what is left becomes new points, so the old
    // points must be dealt with first.
    curve_surf_int *found = setup->int_param(line, *this);
    trace(DEBUG_DETAILS, "Leaving dc_setup::int_param\n");
    // The records are deleted however the cut ends.
    struct record_owner {
        curve_surf_int *&head;
        ~record_owner() {
            while (head) {
                curve_surf_int *n = head->next;
                delete head;
                head = n;
            }
        }
    } owner{found};

    make_children(select, value);
    if (tracing(DEBUG_DETAILS)) {
        dc_region *kids[2] = {child1, child2};
        for (int k = 0; k < 2; ++k) {
            obri_fprintf(fp, "\tchild %d ", k + 1);
            debug_pointer(kids[k], fp);
            if (kids[k]) {
                obri_fprintf(fp, ", boxes\n");
                for (int i = 0; i < 2; ++i)
                    if (setup->used(i)) {
                        obri_fprintf(fp, "\tsurf%d ", i + 1);
                        kids[k]->sf[i].box.debug("\t      ", fp);
                        obri_fprintf(fp, "\n");
                    }
            } else {
                obri_fprintf(fp, "\n");
            }
        }
    }
    curve const *lc = line.line;
    double period = lc && lc->periodic() ? lc->param_period() : 0.0;

    // Old points.
    trace(DEBUG_DETAILS, "\told points:\n");
    // Each branch is taken off the list before it is handed on, since add_branch links it into a
    // child. By the end the region's own list is empty, which the absorption at the end of the
    // function counts on.
    while (neighbours) {
        dc_neighbour *n = neighbours;
        neighbours = n->next;
        n->next = nullptr;
        dc_point *P = n->point;
        double s = par_of(P->uv[q], 1 - dir);
        bool side1 = closed || (!dir ? P->uv[q].u < value : P->uv[q].v > value);
        // For a point type that does not allow this direction, x_axis stands in for the normal. N
        // is then not zero, so the singularity test further down is passed over for such a point.
        vector N = dc_direction_allows(select, P->type) ? vector(P->normal[q]) : vector(x_axis);
        if (setup->sf[q].uv_sense == 0)
            N = -N;
        double t = s;
        vector D(0, 0, 0);
        bool on = on_line(lc, along, P->pos, t, D);
        if (on && tracing(35)) {
            obri_fprintf(fp, "\t\t");
            debug_pointer(n, fp);
            obri_fprintf(fp, " on split line, surf normal ");
            N.debug(fp);
            obri_fprintf(fp, "\n");
        }
        if (on && !is_split_type(P->type)) {
            double mid = along.mid_pt();
            // On a periodic line the same place can be recorded one period away. With range 0 to 6
            // and period 6, t = 0 also looks for 6, and t = 6 also looks for 0.
            double t2 = period > 0 ? (mid > t ? t + period : t - period) : t;
            double dl = D.len();
            curve_surf_int **pp = &found;
            bool first_rec = true;
            while (*pp) {
                curve_surf_int *r = *pp;
                double lo = r->low_param, hi = r->high_param;
                if (!r->fuzzy) {
                    lo = r->param;
                    hi = r->param;
                }
                // A single crossing is widened to the parameter stretch that covers resabs in
                // space: at speed 2, half of resabs each way. A fuzzy record brings its own range
                // and is used as it stands.
                if (!r->fuzzy && dl > 0) {
                    lo -= resabs / dl;
                    hi += resabs / dl;
                }
                if ((t >= lo && t <= hi) || (t2 >= lo && t2 <= hi)) {
                    *pp = r->next;
                    delete r;
                    // Normally one record matches and the search stops. On a periodic line, a
                    // match on the first record may have a twin at the far end, so the search goes
                    // on, and a twin left behind would become a second point at the same place.
                    if (period <= 0 || !first_rec)
                        break;
                    first_rec = false;
                    continue;
                }
                first_rec = false;
                pp = &r->next;
            }
        }
        // Without a normal there is no direction across the line and no side can be told. The
        // point then counts as on the line only if its branch runs parallel to it, and otherwise
        // goes by its parameter.
        if (on && N.len() == 0.0) {
            double dl = D.len();
            vector T = dl > 0 ? D / dl : D;
            on = (T * n->dir).len() < resnor;
            if (tracing(35))
                obri_fprintf(fp, "\t\tsingularity %son split line\n", on ? "" : "not ");
        }
        // These points exist to have a cut made through them. Once the cut passes through, they
        // have served and are dropped.
        if (on && (P->type == dc_split1 || P->type == dc_split2)) {
            if (tracing(DEBUG_DETAILS)) {
                obri_fprintf(fp, "\t\t");
                debug_pointer(n, fp);
                obri_fprintf(fp, " discard\n");
            }
            delete n;
            continue;
        }
        if (on) {
            // The _bw types survive this cut as plain split points. Having no side of their own,
            // they normally go to both children, and a later cut found to run through them
            // discards them.
            if (P->type == dc_split1_bw)
                P->type = dc_split1;
            else if (P->type == dc_split2_bw)
                P->type = dc_split2;
            dc_point *copy = nullptr;
            if (periodic_seam) {
                copy = new dc_point(P);
                if (tracing(DEBUG_DETAILS)) {
                    obri_fprintf(fp, "\tduplicate point ");
                    debug_pointer(P, fp);
                    obri_fprintf(fp, " at ");
                    P->pos.debug(fp);
                    obri_fprintf(fp, "\n\t\tas ");
                    debug_pointer(copy, fp);
                    obri_fprintf(fp, " at ");
                    copy->pos.debug(fp);
                    obri_fprintf(fp, "\n\t\tfor low-u/high-v\n");
                }
                set_par(copy->uv[q], dir, other_end);
            }
            // The parameter is set to the cut value exactly, since the on-line test accepts a
            // point within resabs and rounding would leave it slightly to one side.
            set_par(P->uv[q], dir, value);
            double dl = D.len();
            vector T = dl > 0 ? D / dl : D;
            // B is tangent to the surface and at right angles to the line, so the sign of dir % B
            // tells which way a branch goes. Flipping N for a reversed surface keeps that sign
            // meaning the same child.
            vector B = normalise(T * N);
            // Both sides of a periodic seam belong to child 1. The branch still has to be sorted
            // by side, because that decides between the point and its copy.
            dc_region *second = copy ? child1 : child2;
            int before1 = child1 ? list_length(child1->neighbours) : 0;
            int before2 = second ? list_length(second->neighbours) : 0;
            hand_by_side(n, child1, second, B, copy);
            // The point's other branches still here follow.
            for (dc_neighbour **pp = &neighbours; *pp;) {
                dc_neighbour *m = *pp;
                if (m->point == P) {
                    *pp = m->next;
                    m->next = nullptr;
                    hand_by_side(m, child1, second, B, copy);
                } else {
                    pp = &m->next;
                }
            }
            mark_presence(child1, before1, P);
            if (second != child1)
                mark_presence(second, before2, P);
            delete_if_bare(copy);
            continue;
        }
        // Away from the line the parameter alone decides the child. A branch whose child does not
        // exist lies outside the part being kept and is deleted.
        dc_region *to = side1 ? child1 : child2;
        if (tracing(DEBUG_DETAILS)) {
            obri_fprintf(fp, "\t\t");
            debug_pointer(n, fp);
            obri_fprintf(fp, side1 ? " to child 1\n" : " to child 2\n");
        }
        if (to)
            to->add_branch(n);
        else
            delete n;
    }

    // New points.
    trace(DEBUG_DETAILS, "\tnew points:\n");
    int other = 1 - q;
    bool other_par = setup->used(other) && setup->sf[other].surf && setup->sf[other].surf->parametric();
    bool along_periodic = dir ? sf[q].periodic_u : sf[q].periodic_v;
    while (found) {
        curve_surf_int *r = found;
        found = r->next;
        r->next = nullptr;
        struct one_record {
            curve_surf_int *r;
            ~one_record() { delete r; }
        } hold{r};
        if (tracing(DEBUG_DETAILS)) {
            obri_fprintf(fp, "\tat ");
            r->point.debug(fp);
            obri_fprintf(fp, " (");
            debug_real(r->param, fp);
            obri_fprintf(fp, ")\n");
        }
        par_pos uvq = !dir ? par_pos(value, r->param) : par_pos(r->param, value);
        // The same place seen from the opposite end of the cut range. It serves as the second
        // point's parameters on a closed seam that is not periodic.
        par_pos alt = !dir ? par_pos(other_end, r->param) : par_pos(r->param, other_end);
        interval rr = r->fuzzy ? interval(r->low_param, r->high_param) : interval(r->param);
        if (!r->fuzzy && lc) {
            // A single point stands for the stretch within resabs of it.
            double speed = lc->eval_deriv(r->param).len();
            if (speed >= resnor)
                rr = interval(r->param - resabs / speed, r->param + resabs / speed);
        }
        // End rule.
        bool drop_all = false, coin = false, drop_low = false, drop_high = false, drop_cross = false;
        // Sides are ordered low u, high u, low v, high v. A v cut runs along u, so its line ends
        // on sides 0 and 1, while a u cut ends on 2 and 3.
        int bottom = dir ? 0 : 2, top = dir ? 1 : 3;
        // A record touching an end of the line lies on a side of the region, and that side's state
        // decides what to keep. A singular side drops all branches. A free or split side drops
        // those heading out past the end and marks crossing ones as coincident, and a split side
        // drops the crossing ones too, for one cut direction at each end.
        if (along.finite() && rr.start_pt() <= along.start_pt() && rr.end_pt() >= along.start_pt()) {
            trace(DEBUG_DETAILS, "\tbottom end parameter - ");
            switch (sf[q].side[bottom]) {
            case dc_bdy_sing: drop_all = true; break;
            case dc_bdy_free: coin = drop_low = true; break;
            case dc_bdy_split:
                coin = drop_low = true;
                drop_cross = dir == 1;
                break;
            default: break;
            }
        } else if (along.finite() && rr.start_pt() <= along.end_pt() && rr.end_pt() >= along.end_pt()) {
            trace(DEBUG_DETAILS, "\ttop end parameter - ");
            switch (sf[q].side[top]) {
            // Along a periodic direction the top end is the same place as the bottom. While the
            // side is still unknown, the top record is dropped so that the bottom one alone
            // represents the point.
            case dc_bdy_unknown: drop_all = along_periodic; break;
            case dc_bdy_sing: drop_all = true; break;
            case dc_bdy_free: coin = drop_high = true; break;
            case dc_bdy_split:
                coin = drop_high = true;
                drop_cross = dir == 0;
                break;
            default: break;
            }
        }
        int times = closed_seam ? 2 : 1;
        dc_point *first_made = nullptr;
        for (int time = 0; time < times; ++time) {
            par_pos uv[2];
            uv[q] = time ? alt : uvq;
            par_pos const *given_other = other_par ? &r->uv : nullptr;
            if (given_other)
                uv[other] = *given_other;
            par_pos const &a1 = q == 0 || given_other ? uv[0] : NULL_REF;
            par_pos const &a2 = q == 1 || given_other ? uv[1] : NULL_REF;
            dc_point *P = make_point(r->point, a1, a2, dc_normal);
            if (!P) {
                trace(DEBUG_DETAILS, "\tsurface singularity\n");
                continue;
            }
            if (closed_seam) {
                // As a terminator, the point keeps merge and merge_seam from joining chains that
                // start there. The second point is linked into the first one's ring of copies.
                P->type = dc_term;
                if (time == 1 && first_made) {
                    P->next_copy = first_made->next_copy;
                    first_made->next_copy = P;
                }
            }
            if (drop_all || coin) {
                if (tracing(DEBUG_DETAILS)) {
                    obri_fprintf(fp, "\n%signore ", coin ? "coincidence, " : "");
                    if (drop_all) {
                        obri_fprintf(fp, "all");
                    } else {
                        char const *sep = "";
                        if (drop_low)
                            obri_fprintf(fp, "%slow", sep), sep = " and ";
                        if (drop_cross)
                            obri_fprintf(fp, "%scoin", sep), sep = " and ";
                        if (drop_high)
                            obri_fprintf(fp, "%shigh", sep);
                    }
                    obri_fprintf(fp, "\n");
                }
                // Classify every branch first, then drop.
                dc_neighbour *ring[64];
                int count = 0;
                dc_neighbour *b0 = P->branches, *b = b0;
                do {
                    if (count < 64)
                        ring[count++] = b;
                    b = b->ring_next;
                } while (b && b != b0);
                bool gone = false;
                for (int k = 0; k < count && !gone; ++k) {
                    dc_neighbour *bk = ring[k];
                    bool drop = drop_all;
                    bool crossing = true;
                    if (!drop && P->type == dc_term) {
                        // The parameter direction along the line shows whether a terminator's
                        // branch heads past an end; an entering branch is read backwards. On a u
                        // cut, a leaving branch with v component -0.3 goes low, so it is dropped
                        // at a bottom end and kept at the top. Without such a component it counts
                        // as crossing.
                        double c = dir ? bk->pdir[q].u : bk->pdir[q].v;
                        if (bk->sense == dc_entering)
                            c = -c;
                        if (fabs(c) >= resnor) {
                            crossing = false;
                            drop = c < 0 ? drop_low : drop_high;
                        }
                    }
                    if (!drop && crossing)
                        drop = drop_cross;
                    if (drop) {
                        if (tracing(35)) {
                            obri_fprintf(fp, "\tdeleting ");
                            debug_pointer(bk, fp);
                            obri_fprintf(fp, "\n");
                        }
                        // This is read before the delete because the last branch takes the point
                        // with it. P must not be touched afterwards, hence the continue that
                        // follows.
                        gone = P->branch_count() == 1;
                        delete bk;
                    } else if (crossing) {
                        bk->kind = dc_coincident;
                    }
                }
                if (gone)
                    continue;
            } else {
                trace(DEBUG_DETAILS, "\nnormal\n");
            }
            // Set only after the point has survived the dropping, since the second pass links to
            // it.
            if (time == 0)
                first_made = P;
            dc_point *copy = nullptr;
            if (periodic_seam) {
                copy = new dc_point(P);
                set_par(copy->uv[q], dir, other_end);
                if (given_other)
                    copy->uv[other] = *given_other;
            }
            vector T = lc ? vector(lc->point_direction(r->point, r->param)) : vector(0, 0, 0);
            vector N = P->normal[q];
            if (setup->sf[q].uv_sense == 0)
                N = -N;
            vector B = normalise(T * N);
            // At a periodic seam both sides are child 1. On the second pass of a closed seam the
            // point sits at the opposite end of the range, where the region lies on the other side
            // of the line, so the children change places.
            dc_region *c1 = child1, *c2 = child2;
            if (copy)
                c2 = child1;
            else if (time == 1)
                c1 = child2, c2 = child1;
            int before1 = c1 ? list_length(c1->neighbours) : 0;
            int before2 = c2 ? list_length(c2->neighbours) : 0;
            // Collect the branches of the ring that are this region's, then hand them out.
            dc_neighbour *mine[64];
            int count = 0;
            dc_neighbour *b0 = P->branches, *b = b0;
            // Handing out splits, moves and deletes branches, so the ring cannot be walked while
            // that goes on.
            do {
                if (b->region == this && count < 64)
                    mine[count++] = b;
                b = b->ring_next;
            } while (b && b != b0);
            for (int k = 0; k < count; ++k) {
                if (tracing(DEBUG_DETAILS)) {
                    obri_fprintf(fp, "\t\t");
                    mine[k]->debug("\t\t", fp);
                    obri_fprintf(fp, "\n");
                }
                hand_by_side(mine[k], c1, c2, B, copy);
            }
            mark_presence(c1, before1, P);
            if (c2 != c1)
                mark_presence(c2, before2, P);
            delete_if_bare(copy);
        }
    }

    // A single child is absorbed.
    if ((child1 != nullptr) != (child2 != nullptr)) {
        dc_region *c = child1 ? child1 : child2;
        for (int i = 0; i < 2; ++i) {
            delete sf[i].surf;
            delete sf[i].bound;
            sf[i] = c->sf[i];
            c->sf[i].surf = nullptr;
            c->sf[i].bound = nullptr;
        }
        neighbours = c->neighbours;
        c->neighbours = nullptr;
        for (dc_neighbour *n = neighbours; n; n = n->next)
            n->region = this;
        child1 = child2 = nullptr;
        delete c;
    }
}

// ---- solving a region

namespace {

// The direct solve: 1 settled, 0 cut again; an error is raised (or, with no_errors, -1).
int pair_rule(dc_region *R, dc_neighbour *a, dc_neighbour *b, dc_neighbour *seg[][2], int &nseg) {
    // Two tangent branches of equal sense cannot form a segment, so the region counts as settled
    // with nothing joined. With opposite senses they might be one short curve or two touches, and
    // only a further cut can tell.
    if (a->kind == dc_tangent && b->kind == dc_tangent) {
        trace(DEBUG_DETAILS, "both tangent - ");
        if (a->sense == b->sense) {
            trace(DEBUG_DETAILS, "unmatchable\n");
            return 1;
        }
        return 0;
    }
    // Segments run from a leaving branch to an entering one, whichever order the arguments come
    // in. A pair of equal sense means that an end is missing and is reported as a failure.
    if (a->sense == dc_leaving) {
        if (b->sense != dc_entering) {
            trace(DEBUG_DETAILS, "no end\n");
            dc_fail(R, NO_END_PT);
            return -1;
        }
        seg[nseg][0] = a, seg[nseg][1] = b, ++nseg;
        return 1;
    }
    if (b->sense != dc_leaving) {
        trace(DEBUG_DETAILS, "no start\n");
        dc_fail(R, NO_START_PT);
        return -1;
    }
    seg[nseg][0] = b, seg[nseg][1] = a, ++nseg;
    return 1;
}

bool tangent(dc_neighbour const *n) { return n->kind == dc_tangent; }

// S holds points with one branch in the region and D those with two. The counts and tangencies
// select a pairing, and pairs are only noted in seg until all of them pass the segment test. Cases
// outside the table return 0, which asks for another cut.
int direct_solve(dc_region *R, dc_neighbour **S, int ns, double_point *D, int nd) {
    dc_neighbour *seg[4][2];
    int nseg = 0;
    int out = 0;
    if (nd == 0 && ns == 0) {
        trace(DEBUG_DETAILS, "done\n");
        out = 1;
    } else if (nd == 0 && ns == 1) {
        // A curve that enters must also leave, so a lone branch makes sense only as a touch at the
        // border.
        if (tangent(S[0])) {
            trace(DEBUG_DETAILS, "isolated point\n");
            out = 1;
        } else {
            trace(DEBUG_DETAILS, "non-tangent\n");
            dc_fail(R, UNMATCHED_POINT);
            return -1;
        }
    } else if (nd == 0 && ns == 2) {
        out = pair_rule(R, S[0], S[1], seg, nseg);
    } else if (nd == 0 && ns == 3) {
        int nt = tangent(S[0]) + tangent(S[1]) + tangent(S[2]);
        // The single tangent branch is taken as a touch and the other two are joined. With two or
        // more tangencies the right pairing is unclear.
        if (nt == 1) {
            dc_neighbour *o[2];
            int k = 0;
            for (int i = 0; i < 3; ++i)
                if (!tangent(S[i]))
                    o[k++] = S[i];
            out = pair_rule(R, o[0], o[1], seg, nseg);
        } else if (nt >= 2) {
            trace(DEBUG_DETAILS, "too many tangencies - ");
            out = 0;
        } else {
            trace(DEBUG_DETAILS, "no tangencies\n");
            dc_fail(R, THREE_NEIGHBOURHOODS);
            return -1;
        }
    } else if (nd == 1 && ns == 0) {
        if (tangent(D[0].b[0]) && tangent(D[0].b[1])) {
            out = 1;
        } else {
            dc_fail(R, CLOSED_LOOP);
            return -1;
        }
    } else if (nd == 1 && ns == 1) {
        dc_neighbour *p0 = D[0].b[0], *p1 = D[0].b[1], *s = S[0];
        if (tangent(p0) && !tangent(p1)) {
            out = pair_rule(R, s, p1, seg, nseg);
        } else if (tangent(p1) && !tangent(p0)) {
            out = pair_rule(R, s, p0, seg, nseg);
        } else if (tangent(p0) && tangent(p1)) {
            // Both branches of the double point are tangent, so sense decides: the single branch
            // is paired with the one of opposite sense. If the single one is tangent as well,
            // nothing settles the choice.
            if (tangent(s))
                out = 0;
            else if (s->sense == p0->sense)
                out = pair_rule(R, s, p1, seg, nseg);
            else if (s->sense == p1->sense)
                out = pair_rule(R, s, p0, seg, nseg);
            else
                out = 0;
        } else if (tangent(s)) {
            dc_fail(R, CLOSED_LOOP);
            return -1;
        } else {
            dc_fail(R, THREE_NEIGHBOURHOODS);
            return -1;
        }
    } else if (nd == 1 && ns == 2) {
        dc_neighbour *p0 = D[0].b[0], *p1 = D[0].b[1], *s0 = S[0], *s1 = S[1];
        // The non-tangent branch, if there is one, is put first. If p0 is still tangent after the
        // exchange, both are.
        if (tangent(p0)) {
            dc_neighbour *x = p0;
            p0 = p1, p1 = x;
        }
        if (tangent(p0)) {
            trace(DEBUG_DETAILS, "double point tangency - ");
            if (tangent(s0) || tangent(s1))
                return 0;
            dc_point *P = D[0].point;
            dc_setup *set = R->setup;
            for (int i = 0; i < 2; ++i) {
                if (!set->used(i))
                    continue;
                for (int d = 0; d < 2; ++d) {
                    double sp = param_speed(set->sf[i].surf, P->uv[i], d);
                    if (sp < resnor)
                        continue;
                    double tol = resabs / sp;
                    interval rg = d ? R->sf[i].box.v_range() : R->sf[i].box.u_range();
                    double x = par_of(P->uv[i], d);
                    // While the point lies inside the box in some direction, a cut can still pass
                    // through it and separate its branches. In a range 0 to 1, x = 0.5 asks for
                    // that cut, while x = 0 goes on to the corner rules.
                    if (x > rg.start_pt() + tol && x < rg.end_pt() - tol)
                        return 0;
                }
            }
            int nc = (s0->kind == dc_coincident) + (s1->kind == dc_coincident);
            if (nc == 0) {
                trace(DEBUG_DETAILS, "no coincidences\n");
                dc_fail(R, CORNER_TANGENCY);
                return -1;
            }
            trace(DEBUG_DETAILS, nc == 2 ? "two coincidences\n" : "one coincidence\n");
        }
        // The singles are ordered so that s0 can pair with p0 and s1 with p1, each pair needing
        // opposite senses. The loop below checks this and fails if an exchange could not bring it
        // about.
        if (s0->sense == p0->sense || (s0->sense == s1->sense && tangent(s0))) {
            dc_neighbour *x = s0;
            s0 = s1, s1 = x;
        }
        dc_neighbour *sk[2] = {s0, s1}, *pk[2] = {p0, p1};
        for (int k = 0; k < 2; ++k) {
            if (tangent(sk[k]) && tangent(pk[k])) {
                trace(DEBUG_DETAILS, "double tangency - ");
                return 0;
            }
            if (sk[k]->sense == pk[k]->sense) {
                if (sk[k]->sense == dc_entering) {
                    trace(DEBUG_DETAILS, "no start\n");
                    dc_fail(R, NO_START_PT);
                } else {
                    trace(DEBUG_DETAILS, "no end\n");
                    dc_fail(R, NO_END_PT);
                }
                return -1;
            }
            if (sk[k]->sense == dc_leaving)
                seg[nseg][0] = sk[k], seg[nseg][1] = pk[k];
            else
                seg[nseg][0] = pk[k], seg[nseg][1] = sk[k];
            ++nseg;
        }
        out = 1;
    } else {
        out = 0;
    }
    // Up to here no branch has been moved, so a refusal or failure leaves the region complete. The
    // same holds for the segment tests, which all run before the first chain is built.
    if (out != 1)
        return out;
    for (int k = 0; k < nseg; ++k)
        if (!R->setup->segment_OK(seg[k][0], seg[k][1])) {
            trace(DEBUG_DETAILS, "bad segment - ");
            return 0;
        }
    for (int k = 0; k < nseg; ++k) {
        // Joined branches leave the region's list first. The loop that clears the list afterwards
        // would otherwise treat them as leftovers.
        R->take_branch(seg[k][0]);
        R->take_branch(seg[k][1]);
        seg[k][0]->next = seg[k][1];
        seg[k][1]->next = nullptr;
        dc_point_list *l = new dc_point_list(R, seg[k][0]);
        if (tracing(DEBUG_DETAILS)) {
            obri_fprintf(debug_file_ptr, "connect ");
            debug_pointer(seg[k][0], debug_file_ptr);
            obri_fprintf(debug_file_ptr, " and ");
            debug_pointer(seg[k][1], debug_file_ptr);
            obri_fprintf(debug_file_ptr, " as list ");
            debug_pointer(l, debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    while (R->neighbours) {
        dc_neighbour *n = R->neighbours;
        R->neighbours = n->next;
        n->next = nullptr;
        // A leftover branch is kept as an isolated point only if it is the sole branch of a point
        // without copies. Otherwise the point is represented elsewhere, by a chain, another region
        // or its copy.
        if (n->point && n->point->branch_count() == 1 && !n->point->has_copy()) {
            n->next = R->isolated;
            R->isolated = n;
        } else {
            delete n;
        }
    }
    return 1;
}

}  // namespace

void dc_region::solve(box const &region) {
    OBRIExceptionCheck("dc_region::solve");
    FILE *fp = debug_file_ptr;
    if (tracing(DEBUG_FLOW)) {
        debug_time(fp);
        obri_fprintf(fp, "Solve region ");
        debug_pointer(this, fp);
        obri_fprintf(fp, "\n");
        if (tracing(DEBUG_DETAILS)) {
            trace_points(fp);
            obri_fprintf(fp, "\tboxes: surf1 ");
            if (sf[0].bound)
                sf[0].bound->debug("\t             ", fp);
            else
                obri_fprintf(fp, "NULL");
            obri_fprintf(fp, "\n\t       surf2 ");
            if (sf[1].bound)
                sf[1].bound->debug("\t             ", fp);
            else
                obri_fprintf(fp, "NULL");
            obri_fprintf(fp, "\n\t      region ");
            if (is_null_ref(region))
                obri_fprintf(fp, "NULL");
            else
                region.debug("\t             ", fp);
            obri_fprintf(fp, "\n");
        }
    }
    bool is_root = parent == nullptr;
    if (is_root)
        setup->depth = 0;
    else if (setup->depth > 25) {
        // Nested cuts raise the depth by one each, and the root starts at 0, so a region at depth
        // 26 is refused.
        dc_fail(this, INFINITE_RECURSION);
        return;
    }
    box const *b0 = sf[0].bound, *b1 = sf[1].bound;
    bool reg = !is_null_ref(region);
    // If the two surfaces' boxes, or either one and the region of interest, do not meet, there can
    // be no curve here and the region is left without chains.
    if ((b0 && b1 && !(*b0 && *b1)) || (b0 && reg && !(*b0 && region)) || (b1 && reg && !(*b1 && region)))
        return;
    // Sides.
    for (int i = 0; i < 2; ++i) {
        if (!setup->used(i))
            continue;
        // The border crossings must be known before anything is classified. Splitting at the end
        // of the range finds them, and the one-sided result is absorbed back into this region. For
        // i = 1 and s = 3 this is selector 3 at the end of the v range.
        for (int s = 0; s < 4; ++s) {
            if (sf[i].side[s] != dc_bdy_unknown)
                continue;
            interval rg = s < 2 ? sf[i].box.u_range() : sf[i].box.v_range();
            if (!rg.finite())
                continue;
            double at = (s & 1) ? rg.end_pt() : rg.start_pt();
            split((dc_uv_select)(2 * i + (s >= 2)), at);
            // The split may have settled the side already. If not, it is marked free so that it is
            // not cut again and so that later lines ending on it follow the rule for free sides.
            if (sf[i].side[s] == dc_bdy_unknown)
                sf[i].side[s] = dc_bdy_free;
        }
    }
    // Classify.
    dc_point *special = nullptr;
    int nfree = 0, ns = 0, nd = 0;
    dc_neighbour *S[3] = {nullptr, nullptr, nullptr};
    double_point D[2] = {};
    for (dc_neighbour *n = neighbours; n && !special; n = n->next) {
        dc_point *P = n->point;
        if (is_split_type(P->type)) {
            special = P;
            if (tracing(DEBUG_DETAILS)) {
                obri_fprintf(fp, "\tsplit point ");
                debug_pointer(P, fp);
                obri_fprintf(fp, " found\n");
            }
            break;
        }
        if (P->type == dc_isol || n->kind == dc_kind_none) {
            ++nfree;
            continue;
        }
        int c = branches_of(P);
        if (c == 1) {
            // Only three are stored but all are counted, so that a larger number is noticed and
            // direct_solve is not called with a partial set.
            if (ns < 3)
                S[ns] = n;
            ++ns;
        } else if (c == 2) {
            bool seen = false;
            // The first branch of a point opens an entry and the second fills its other slot, so
            // nd counts points and not branches.
            for (int k = 0; k < nd && k < 2; ++k)
                if (D[k].point == P) {
                    D[k].b[1] = n;
                    seen = true;
                }
            if (!seen) {
                if (nd < 2)
                    D[nd] = {P, {n, nullptr}};
                ++nd;
            }
        } else {
            special = P;
            if (tracing(DEBUG_DETAILS)) {
                obri_fprintf(fp, "\tpoint ");
                debug_pointer(P, fp);
                obri_fprintf(fp, " has %d neighbourhoods\n", c);
            }
        }
    }
    // Turning points are looked for at the root and again after a cut through a special point.
    // After an ordinary cut the search is skipped, because it already found none in a region that
    // contains this one.
    if (!special && (is_root || (parent && parent->split_state == 4))) {
        dc_neighbour *t = setup->find_turning_points(this);
        if (t)
            special = t->point;
    }
    if (!special) {
        if (tracing(DEBUG_DETAILS))
            obri_fprintf(fp, "\t(%d, %d, %d) points found - ", nfree, ns, nd);
        // A root with two or more single points, or with a double point, is cut at least once
        // before any direct join. Elsewhere a nonzero result ends the work here, whether it means
        // settled or failed.
        if (!(is_root && (ns >= 2 || nd > 0))) {
            int out = ns <= 3 && nd <= 2 ? direct_solve(this, S, ns, D, nd) : 0;
            if (out != 0)
                return;
            trace(DEBUG_DETAILS, "subdivide again\n");
        }
    }
    // The next direction must be worked out before split_state is overwritten. The new value, 4
    // for a cut through a special point and 5 for another, is what the children read when deciding
    // on turning points.
    int d0 = next_direction(setup, split_state);
    split_state = special ? 4 : 5;
    // Choice of the cut.
    int sel = -1;
    double at = 0;
    dc_point *P = special ? special : nd > 0 ? D[0].point : nullptr;
    if (P) {
        int d = d0;
        for (int k = 0; k < 4; ++k, d = next_direction(setup, d)) {
            if (!dc_direction_allows(d, P->type))
                continue;
            int q = d >> 1, dd = d & 1;
            double sp = param_speed(setup->sf[q].surf, P->uv[q], dd);
            if (sp < resnor)
                continue;
            double tol = resabs / sp;
            interval rg = dd ? sf[q].box.v_range() : sf[q].box.u_range();
            double x = par_of(P->uv[q], dd);
            // The point must lie inside the range by more than the tolerance, otherwise the cut
            // would run along an existing side and divide nothing.
            if (x > rg.start_pt() + tol && x < rg.end_pt() - tol) {
                sel = d;
                at = x;
                break;
            }
        }
        // A special point has to be cut through, so having no usable direction is a failure. A
        // double point may fall back on the middle cut below.
        if (sel < 0 && special) {
            dc_fail(this, CORNER_TANGENCY);
            return;
        }
    }
    // Cuts midway between the outermost points, in the first direction in which they differ.
    // Values 0.2, 0.3 and 0.8 give 0.5, which leaves points on both sides. If no direction
    // separates them, or there are no points, no cut can make progress.
    if (sel < 0) {
        int d = d0;
        for (int k = 0; k < 4; ++k, d = next_direction(setup, d)) {
            int q = d >> 1, dd = d & 1;
            double lo = 0, hi = 0;
            bool any = false;
            for (dc_neighbour *n = neighbours; n; n = n->next) {
                double x = par_of(n->point->uv[q], dd);
                if (!any)
                    lo = hi = x, any = true;
                lo = fmin(lo, x);
                hi = fmax(hi, x);
            }
            if (any && hi - lo > resnor) {
                sel = d;
                at = 0.5 * (lo + hi);
                break;
            }
        }
        if (sel < 0) {
            dc_fail(this, DISASTER);
            return;
        }
    }
    split((dc_uv_select)sel, at);
    {
        // The inner block ends the guard before merge, so the depth counts only the children's
        // work and is restored even if one of them throws.
        depth_guard deeper(setup->depth);
        if (child1)
            child1->solve(region);
        if (child2)
            child2->solve(region);
    }
    // This comes after both children are solved, since it takes their chains and deletes them.
    merge();
}
