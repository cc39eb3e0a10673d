/*
 * Cuts sub-edges into short pieces whose ends and middles are projected into the picture, so that
 * each can be treated as a line or a circular arc there. medges_of_sedge cuts first and projects
 * afterwards, giving an open chain; medges_of_sloop joins such chains into a ring that follows the
 * loop, and create_medges_of_sface lists one ring for each loop of a face. Fineness comes from a
 * file-wide resolution, and the limits for the sub-edge in work are file-wide too, so two
 * splittings can't be interleaved. Chains and rings belong to the caller, who frees them through
 * the delete functions.
 */
#include <math.h>

#include <cmath>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_compute/phl_memory.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_sedge/period_shift.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerngeom/curve/curve.h"

namespace {

constexpr double phl_pi = 3.1415926535898;
constexpr int most_splits = 200;
constexpr int intcurve_type = 11;

constinit double resolution = 24.0;

// The state of the sub-edge being split.
constinit int split_count = 0;
// flatness is the largest accepted ratio of a piece's bulge to its chord. shortest and longest are
// lengths in parameter, not in space. medges_of_sedge sets all three before it calls split_medge.
constinit double flatness = 0.0;
constinit double shortest = 0.0;
constinit double longest = 0.0;

curve const *curve_of(SEDGE const *s) { return s && s->hedge ? s->hedge->curve : nullptr; }

bool straight_or_none(curve const *c) { return c == nullptr || c->type() == 1; }

// The point at u, or the node's position when there is one.
position point_at(MEDGE const *m, double u, ENODE const *node) {
    if (node)
        return node->position;
    curve const *c = curve_of(m->sedge);
    return c ? c->eval_position(u, 0, get_phl_evaluation_flag()) : position(0.0, 0.0, 0.0);
}

// s and e are the points at m's ends, known from the node or the split that made m.
void split_medge(MEDGE *m, position const &s, position const &e) {
    if (m == nullptr || split_count >= most_splits)
        return;
    // Pieces below shortest are left alone, which ends the recursion even where the curve never
    // looks flat, as at a kink.
    double const length = m->u_end - m->u_start;
    if (length < shortest)
        return;
    position const p = point_at(m, m->u_mid(), nullptr);
    // Longer pieces are halved without the flatness test, because an S-shaped piece can have its
    // middle right on the chord and pass as flat. With a range of 1 and longest 0.5, both the
    // whole and its halves are cut, so testing starts at quarters.
    if (length < longest) {
        position const z = POS_mid_point(s, e);
        // Compares squares, so no root is needed: the piece is flat enough when the distance from
        // curve middle to chord middle is below flatness times the chord.
        if ((e - s).len_sq() * flatness * flatness > (p - z).len_sq())
            return;
    }
    if (!m->part(m->u_mid()))
        return;
    ++split_count;
    // The second half has to be picked up before the first is split further, since that inserts
    // new pieces directly after m.
    MEDGE *piece = m->next;
    split_medge(m, s, p);
    split_medge(piece, p, e);
}

void split_periodic_medge(MEDGE *m, double period) {
    double const start = m->u_start;
    double const range = m->u_end - m->u_start;
    if (!usable_period(period))
        return;
    // The resolution counts pieces per full period, rounded to nearest: half a period at 24 gives
    // 12 pieces. The cap is applied while the number is still a double, so the conversion to int
    // can't overflow.
    double const pieces = floor(range * resolution / period + 0.5);
    // Capped as the other curves are: a huge resolution would make millions.
    int const n = pieces > most_splits ? most_splits : (int)pieces;
    MEDGE *piece = m;
    for (int k = 1; k < n; ++k) {
        if (!piece->part(start + k * range / n))
            continue;
        piece = piece->next;
    }
}

void project(position const &p, par_pos &xy, double &z) { xy = par_pos_on_projection_plane(p, z); }

}  // namespace

// A refused value leaves the old resolution in force, and the answer is 1 either way.
int set_resolution_curve(double r) {
    // Every computation hands the option on unchecked: 0 or an infinite value would break
    // the flatness ratio.
    if (!std::isfinite(r) || !(r > resabs))
        return 1;
    resolution = r;
    phl_rescrv_option.set(r);
    return 1;
}

double get_resolution_curve() { return resolution; }

MEDGE::MEDGE(SEDGE *s)
    : sedge(s),
      next(nullptr),
      prev(nullptr),
      u_start(s->u_start),
      u_end(s->u_end),
      xy_start(0.0, 0.0),
      xy_end(0.0, 0.0),
      xy_mid(0.0, 0.0),
      z_start(0.0),
      z_end(0.0),
      z_mid(0.0) {
    more_memory(counted_size);
}

// The copy points at the other's neighbours, but they don't point back to it. It has to count its
// memory here because the destructor takes the same amount off.
MEDGE::MEDGE(MEDGE const &other)
    : sedge(other.sedge),
      next(other.next),
      prev(other.prev),
      u_start(other.u_start),
      u_end(other.u_end),
      xy_start(other.xy_start),
      xy_end(other.xy_end),
      xy_mid(other.xy_mid),
      z_start(other.z_start),
      z_end(other.z_end),
      z_mid(other.z_mid) {
    more_memory(counted_size);
}

MEDGE::~MEDGE() { less_memory((int)counted_size); }

double MEDGE::u_mid() const { return (u_start + u_end) / 2; }

// Looks at both ends of the sub-edge, because medges_of_sloop swaps u_start and u_end on pieces
// run backwards. A cut inside the sub-edge has no node and gives null.
ENODE *MEDGE::node_start() const {
    if (fabs(u_start - sedge->u_start) < resabs)
        return sedge->node_start;
    if (fabs(u_start - sedge->u_end) < resabs)
        return sedge->node_end;
    return nullptr;
}

ENODE *MEDGE::node_end() const {
    if (fabs(u_end - sedge->u_start) < resabs)
        return sedge->node_start;
    if (fabs(u_end - sedge->u_end) < resabs)
        return sedge->node_end;
    return nullptr;
}

// The straight distance in space between the ends, not the length along the curve.
double MEDGE::len() const {
    return (point_at(this, u_end, node_end()) - point_at(this, u_start, node_start())).len();
}

int MEDGE::parameters_of_medge(par_pos &centre, double &radius) const {
    if (straight_or_none(curve_of(sedge)))
        return 0;
    // Finds the circle through start, end and middle in the picture. Each pair a, b, c is the
    // perpendicular bisector of two of the points, and the centre is where the two lines cross.
    par_pos const &s = xy_start, &e = xy_end, &m = xy_mid;
    double const a1 = 2 * (e.u - s.u), b1 = 2 * (e.v - s.v);
    double const c1 = e.u * e.u + e.v * e.v - s.u * s.u - s.v * s.v;
    double const a2 = 2 * (m.u - e.u), b2 = 2 * (m.v - e.v);
    double const c2 = m.u * m.u + m.v * m.v - e.u * e.u - e.v * e.v;
    double const d = a1 * b2 - a2 * b1;
    // The three points are nearly in line, so there is no usable circle; centre and radius stay
    // untouched.
    if (fabs(d) < resabs)
        return 0;
    centre = par_pos((b2 * c1 - b1 * c2) / d, (a1 * c2 - a2 * c1) / d);
    double const du = s.u - centre.u, dv = s.v - centre.v;
    radius = sqrt(du * du + dv * dv);
    return 1;
}

par_box MEDGE::xy_box() const {
    par_box box(xy_start, xy_end);
    par_pos c;
    double r = 0.0;
    if (!parameters_of_medge(c, r))
        return box;
    par_pos const &s = xy_start, &e = xy_end, &m = xy_mid;
    // An arc can reach beyond its ends where it passes straight above, below or beside the centre.
    // With centre (0, 0), radius 5, ends (-3, 4) and (4, 3) and the middle above, the point (0, 5)
    // is added. The middle point tells which side the arc takes.
    if ((s.u < c.u && c.u < e.u) || (e.u < c.u && c.u < s.u))
        box |= par_box(par_pos(c.u, m.v > c.v ? c.v + r : c.v - r));
    if ((s.v < c.v && c.v < e.v) || (e.v < c.v && c.v < s.v))
        box |= par_box(par_pos(m.u > c.u ? c.u + r : c.u - r, c.v));
    return box;
}

interval MEDGE::z_int() const {
    interval z(z_start, z_end);
    if (!straight_or_none(curve_of(sedge)))
        z |= interval(z_mid);
    return z;
}

int MEDGE::part(parameter t) {
    // Refuses a cut within resabs of either end, and a NaN as well. A piece already reversed by
    // medges_of_sloop is refused too, as its u_start is the larger.
    if (!(t - u_start >= resabs && u_end - t >= resabs))
        return 0;
    // The picture points and depths of both halves aren't brought up to date here; medges_of_sedge
    // fills them in after the last cut.
    MEDGE *piece = new MEDGE(sedge);
    piece->u_start = t;
    piece->u_end = u_end;
    piece->next = next;
    piece->prev = this;
    if (next)
        next->prev = piece;
    next = piece;
    u_end = t;
    return 1;
}

int MEDGE::param_inside(parameter &t) const {
    return param_in_range(t, u_start, u_end, curve_of(sedge));
}

namespace {

// A chain or ring being built, freed when an evaluation raises before it is handed out.
struct medges_in_hand {
    MEDGE *first = nullptr;
    ~medges_in_hand() { delete_medges(first); }
    MEDGE *release() {
        MEDGE *const r = first;
        first = nullptr;
        return r;
    }
};

}  // namespace

MEDGE *medges_of_sedge(SEDGE *sedge) {
    medges_in_hand hand;
    MEDGE *first = hand.first = new MEDGE(sedge);
    curve const *c = curve_of(sedge);
    if (c) {
        if (c->periodic()) {
            split_periodic_medge(first, c->param_period());
        } else if (c->type() != 1) {
            // Below 2 the half angle reaches a right angle and its sine falls to 0.
            double const a = phl_pi / (resolution < 2.0 ? 2.0 : resolution);
            // Bulge over chord for an arc of 2a: r(1 - cos a) over 2r sin a. At resolution 24, a
            // is 7.5 degrees and the ratio about 0.033.
            flatness = (1.0 - cos(a)) * 0.5 / sin(a) + resabs;
            split_count = 0;
            double const range = sedge->u_end - sedge->u_start;
            shortest = range / 200;
            longest = c->type() == intcurve_type ? range / 3 : range / 2;
            if (shortest > resabs)
                split_medge(first, point_at(first, first->u_start, first->node_start()),
                            point_at(first, first->u_end, first->node_end()));
        }
    }

    bool const curved = !straight_or_none(c);
    int const approx = get_phl_evaluation_flag();
    for (MEDGE *m = first, *before = nullptr; m; before = m, m = m->next) {
        if (ENODE const *n = m->node_start()) {
            project(n->position, m->xy_start, m->z_start);
        } else if (before) {
            // Taking over the previous end makes neighbours meet exactly in the picture and saves
            // an evaluation.
            m->xy_start = before->xy_end;
            m->z_start = before->z_end;
        } else {
            project(point_at(m, m->u_start, nullptr), m->xy_start, m->z_start);
        }
        project(point_at(m, m->u_end, m->node_end()), m->xy_end, m->z_end);
        if (curved) {
            project(c->eval_position(m->u_mid(), 0, approx), m->xy_mid, m->z_mid);
        } else {
            m->xy_mid = par_pos((m->xy_start.u + m->xy_end.u) / 2, (m->xy_start.v + m->xy_end.v) / 2);
            m->z_mid = (m->z_start + m->z_end) / 2;
        }
    }
    return hand.release();
}

MEDGE *medges_of_sloop(SLOOP *sloop) {
    MEDGE *first = nullptr, *last = nullptr;
    COSEDGE *const start = sloop ? sloop->cosedge : nullptr;
    if (start == nullptr)
        return nullptr;
    medges_in_hand hand;
    COSEDGE *k = start;
    do {
        MEDGE *head = medges_of_sedge(k->sedge);
        MEDGE *tail = head;
        while (tail->next)
            tail = tail->next;
        if (k->sense < 0) {
            // Turns the chain round so that next follows the loop: pieces [0, 1], [1, 3] become
            // [3, 1], [1, 0]. From here on u_start may be greater than u_end.
            for (MEDGE *m = head; m;) {
                MEDGE *const following = m->next;
                std::swap(m->next, m->prev);
                std::swap(m->u_start, m->u_end);
                std::swap(m->xy_start, m->xy_end);
                m = following;
            }
            std::swap(head, tail);
        }
        if (last) {
            last->next = head;
            head->prev = last;
        } else {
            first = hand.first = head;
        }
        last = tail;
        k = k->next_in_loop;
    } while (k && k != start);
    // Closes the ring, so a walk along next has to stop at the first piece, not at null. A loop of
    // one piece points to itself.
    last->next = first;
    first->prev = last;
    return hand.release();
}

int delete_medges(MEDGE *medge) {
    if (medge == nullptr)
        return 1;
    // Starting behind the given piece and stopping at null or at that piece serves both chains and
    // rings. For a chain it must be the first piece, as those before it aren't reached.
    MEDGE *m = medge->next;
    while (m && m != medge) {
        MEDGE *const following = m->next;
        delete m;
        m = following;
    }
    delete medge;
    return 1;
}

LOOP_OF_MEDGES::LOOP_OF_MEDGES(SLOOP *sloop) : next(nullptr), medges(nullptr) {
    more_memory(counted_size);
    medges = medges_of_sloop(sloop);
}

LOOP_OF_MEDGES::~LOOP_OF_MEDGES() {
    delete_medges(medges);
    less_memory((int)counted_size);
}

LOOP_OF_MEDGES *create_medges_of_sface(SFACE *sface) {
    LOOP_OF_MEDGES *first = nullptr, *last = nullptr;
    for (SLOOP *l = sface ? sface->sloop : nullptr; l; l = l->next_of_sface) {
        auto *loop = new LOOP_OF_MEDGES(l);
        if (last)
            last->next = loop;
        else
            first = loop;
        last = loop;
    }
    return first;
}

int delete_medges_of_sface(LOOP_OF_MEDGES *loops) {
    while (loops) {
        LOOP_OF_MEDGES *const following = loops->next;
        delete loops;
        loops = following;
    }
    return 1;
}

int adjacent_medges(MEDGE const *a, MEDGE const *b) {
    // Pieces of one sub-edge are compared by parameter, so a piece counts as adjacent to itself.
    // Pieces of different sub-edges can meet just at nodes, so one cut off from both ends of its
    // sub-edge gives 0.
    if (a->sedge == b->sedge)
        return fabs(a->u_start - b->u_start) < resabs || fabs(a->u_start - b->u_end) < resabs ||
               fabs(a->u_end - b->u_start) < resabs;
    ENODE const *an[2] = {a->node_start(), a->node_end()};
    ENODE const *bn[2] = {b->node_start(), b->node_end()};
    for (ENODE const *x : an)
        for (ENODE const *y : bn)
            if (x && x->coincident_with(y))
                return 1;
    return 0;
}
