#include "hidlines/phl_sb_model/sb_model.h"

#include <math.h>

#include <vector>

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_geo_func/geo_func.h"
#include "hidlines/phl_hd_model/hd_model.h"
#include "hidlines/phl_hd_model/view_model.h"
#include "hidlines/phl_viewspac/view_space.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"

namespace {

constexpr double tol = 0.001;
constexpr int plane_type = 1;

constinit HFACE *face = nullptr;
constinit SLOOP *first_loop = nullptr;
// The face's first co-sub-edge: those of its rings all come after it in the global list.
constinit COSEDGE *first_of_face = nullptr;
typedef int (*hook_fn)();
constinit hook_fn hook = nullptr;
// One slot per sub-loop of the face, for one call of create_the_sfaces.
std::vector<int> *senses = nullptr;
std::vector<par_box> *boxes = nullptr;

bool level(unsigned n) { return phl_sb_model_module_header.level >= n; }
bool stop() { return hook && hook() != 0; }

bool has_curve(COSEDGE const *c) { return c->sedge && c->sedge->hedge && c->sedge->hedge->curve; }

bool usable(COSEDGE const *c) {
    if (c->sloop || c->next_in_loop == nullptr || c->prev_in_loop == nullptr)
        return false;
    return has_curve(c) || c->next_in_loop == c;
}

position end_point(MEDGE const *m) {
    if (ENODE const *n = m->node_end())
        return n->position;
    return m->sedge->hedge->curve->eval_position(m->u_end, 0, get_phl_evaluation_flag());
}

// Owns the mini-edge ring of the loop in hand.
struct ring_owner {
    MEDGE *ring = nullptr;
    void release() {
        if (ring)
            delete_medges(ring);
        ring = nullptr;
    }
    ~ring_owner() { release(); }
};

double period_u() { return face->surface->param_period_u(); }
double period_v() { return face->surface->param_period_v(); }

// The point at the middle of the loop's first piece and the surface's parameter direction into
// the face there.
bool inward(COSEDGE *c, int approx, position &p, par_pos &uv, par_dir &dir) {
    if (c == nullptr || !has_curve(c))
        return false;
    SEDGE *s = c->sedge;
    p = s->hedge->curve->eval_position((s->u_start + s->u_end) / 2, 0, approx);
    unit_vector const d = direction_inside_the_face(face, c, p, nullptr);
    uv = face->param(p, NULL_REF);
    dir = face->surface->param_dir(d, uv);
    return true;
}

void new_sface(SLOOP *l, int i) {
    SFACE *f = new SFACE(face, l);
    f->uv_box = (*boxes)[i];
    f->sense = (*senses)[i];
}

int surface_type() { return face->surface ? face->surface->type() : 0; }

}  // namespace

int create_the_sfaces(int (*interrupt)(), HFACE *hf, COSEDGE *first) {
    face = hf;
    first_loop = nullptr;
    first_of_face = first;
    if (first == nullptr) {
        if (level(30))
            obri_fprintf(debug_file_ptr, "The face %d has nor loops neither silhouettes\n", hf->number);
        return 1;
    }
    hook = interrupt;
    int n = 0;
    if (!divide_new_closed_sedges() || !create_sloops(first, n))
        return 0;
    if (n == 0)
        return 1;
    std::vector<int> s(n, 0);
    std::vector<par_box> b(n);
    senses = &s;
    boxes = &b;
    int result = get_parameter_of_sloops();
    if (result)
        result = create_sfaces();
    if (level(40))
        write_sfaces();
    senses = nullptr;
    boxes = nullptr;
    first_of_face = nullptr;
    return result;
}

int available_loop(COSEDGE *c, int limit) {
    COSEDGE *k = c;
    int steps = 0;
    while (k && k->sloop == nullptr && steps < limit) {
        k = k->next_in_loop;
        ++steps;
        if (k == c)
            return steps;
    }
    return 0;
}

int create_sloops(COSEDGE *first, int &count) {
    count = 0;
    int left = 0;
    for (COSEDGE *c = first; c; c = c->next)
        if (usable(c))
            ++left;
    for (COSEDGE *c = first; c; c = c->next) {
        if (!usable(c))
            continue;
        int const length = available_loop(c, left);
        if (length > 0) {
            SLOOP *l = new SLOOP(c);
            if (first_loop == nullptr)
                first_loop = l;
            ++count;
            left -= length;
        }
    }
    if (left == 0)
        return 1;
    if (level(30))
        obri_fprintf(debug_file_ptr, " The loops of the face %d can't be correctly created \n", face->number);
    return 0;
}

int get_parameter_of_sloops() {
    surface const *sf = face->surface;
    if (sf == nullptr)
        return 0;
    int const approx = get_phl_evaluation_flag();
    SLOOP *pole = nullptr;
    bool interrupted = false;
    EXCEPTION_BEGIN
    ring_owner owner;
    EXCEPTION_TRY
    int i = 0;
    for (SLOOP *l = first_loop; l && !interrupted; l = l->next, ++i) {
        (*senses)[i] = 0;
        COSEDGE *c = l->cosedge;
        if (c == nullptr || !has_curve(c)) {
            l->kind = 6;
            if (pole) {
                if (level(30))
                    obri_fprintf(debug_file_ptr, " Too many poles for the face %d \n", face->number);
            } else {
                pole = l;
            }
            continue;
        }
        owner.ring = medges_of_sloop(l);
        MEDGE *ring = owner.ring;
        ENODE const *start = ring ? ring->node_start() : nullptr;
        if (start == nullptr) {
            l->kind = 0;
            owner.release();
            continue;
        }
        par_pos const uv0 = sf->param(start->position, NULL_REF);
        par_box box(uv0);
        par_pos prev = uv0;
        double area = 0;
        int &sense = (*senses)[i];
        // A plane not seen edge-on (its picture wider than resabs, or the eye off it) faces
        // the eye or away by the side of its plane the eye lies on, however small the angle: a
        // fixed one would take a face grazed from 1e-3 of the size off its plane as edge-on, and
        // what lies behind it as seen.
        plane const *flat = sf->type() == plane_type && face->state != 1 ? static_cast<plane const *>(sf) : nullptr;
        MEDGE *m = ring;
        double strongest = 0;  // the cosine of largest size met on the loop
        do {
            position const p = end_point(m);
            if (face->state == 4) {
                sense = 1;
            } else if (face->state != 1 && sense == 0) {
                par_pos const uv = face->param(p, NULL_REF);
                double const d = direction_to_the_eye(p) % face->normal(uv);
                double const side = flat ? direction_to_the_eye(p) % face->outward(flat->normal) : 0.0;
                if (d > tol || side > 0)
                    sense = 1;
                else if (d < -tol || side < 0)
                    sense = -1;
                if (fabs(d) > fabs(strongest))
                    strongest = d;
            }
            par_pos cur = face->get_par_pos(prev, face->param(p, NULL_REF));
            box |= par_box(cur);
            area += (prev.u + cur.u) * (cur.v - prev.v);
            prev = cur;
            m = m->next;
        } while (m && m != ring);
        if (face->state != 1 && sense == 0) {
            position p;
            par_pos uv;
            par_dir dv;
            if (inward(c, approx, p, uv, dv)) {
                for (double e = resabs; e < 10;) {
                    e *= 10;
                    par_pos const uv2(uv.u + e * dv.u, uv.v + e * dv.v);
                    position const p2 = sf->eval_position(uv2);
                    double const d = direction_to_the_eye(p2) % face->normal(uv2);
                    if (d > tol) {
                        sense = 1;
                        break;
                    }
                    if (d < -tol) {
                        sense = -1;
                        break;
                    }
                }
            }
        }
        // A face not seen edge-on whose cosine stays within tol everywhere (a long cylinder
        // seen near its axis) still faces the eye or away, as its largest cosine says: taken
        // as edge-on it would hide nothing.
        if (face->state != 1 && face->state != 4 && sense == 0 && fabs(strongest) > 1e-12)
            sense = strongest > 0 ? 1 : -1;
        par_box &b = (*boxes)[i];
        b = box;
        double const du = prev.u - uv0.u, dvv = prev.v - uv0.v;
        if (du * du + dvv * dvv < resabs * resabs) {
            l->kind = area > 0 ? 0 : 1;
        } else if (fabs(du) > tol) {
            l->kind = prev.u > uv0.u ? 2 : 3;
            if (sf->periodic_u())
                b = par_box(par_pos(-period_u() / 2, box.low().v), par_pos(period_u() / 2, box.high().v));
        } else {
            l->kind = prev.v > uv0.v ? 4 : 5;
            if (sf->periodic_v())
                b = par_box(par_pos(box.low().u, -period_v() / 2), par_pos(box.high().u, period_v() / 2));
        }
        int odd = 0;
        if (face->face && face->face->sense() == 1)
            odd ^= 1;
        if (face->sense < 0)
            odd ^= 1;
        if (sf->left_handed_uv())
            odd ^= 1;
        if (odd && l->kind < 6)
            l->kind ^= 1;
        owner.release();
        if (stop())
            interrupted = true;
    }
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
    if (error_no != 0)
        return 0;
    if (obri_interrupted())
        sys_error(error_no);
    }
    if (interrupted)
        return 0;
    if (pole) {
        int i = 0, pi = 0;
        for (SLOOP *l = first_loop; l; l = l->next, ++i)
            if (l == pole)
                pi = i;
        i = 0;
        SLOOP *winding = nullptr;
        int wi = 0;
        for (SLOOP *l = first_loop; l && !winding; l = l->next, ++i)
            if (l->kind == 4 || l->kind == 5) {
                winding = l;
                wi = i;
            }
        if (winding) {
            pole->kind = winding->kind == 4 ? 5 : 4;
            (*senses)[pi] = (*senses)[wi];
            // The pole loop's pieces have no curve: the sub-loop keeps the claimed ring's start.
            double u = 0;
            for (COSEDGE const *c = first_of_face ? first_of_face : first_cosedge_of_list(); c; c = c->next)
                if (c->sloop == pole && c->sedge && c->sedge->node_start) {
                    u = sf->param(c->sedge->node_start->position, NULL_REF).u;
                    break;
                }
            (*boxes)[pi] = par_box(par_pos(u, -period_v() / 2), par_pos(u, period_v() / 2));
        } else if (level(30)) {
            obri_fprintf(debug_file_ptr, "A pole of the face %d remains isolated \n", face->number);
        }
    }
    return 1;
}

int create_sfaces() {
    int i = 0;
    for (SLOOP *l = first_loop; l; l = l->next, ++i) {
        if (l->kind == 1 || l->kind == 6)
            continue;
        if (face->sfaces && l->kind != 0 && attach_sloop_to_sface(l, i))
            continue;
        new_sface(l, i);
    }
    if (stop())
        return 0;
    int j = 0, alone = 0;
    for (SLOOP *l = first_loop; l; l = l->next, ++j) {
        if (l->kind != 1 && l->kind != 6)
            continue;
        if (attach_sloop_to_sface(l, j))
            continue;
        l->kind = 0;
        new_sface(l, j);
        ++alone;
    }
    if (alone && level(30))
        obri_fprintf(debug_file_ptr, "Some sub-faces of the face %d can't be created \n", face->number);
    if (stop())
        return 0;
    return 1;
}

int attach_sloop_to_sface(SLOOP *l, int i) {
    SFACE *found = nullptr;
    if (face->sfaces == nullptr)
        return 0;
    par_box &b = (*boxes)[i];
    surface const *sf = face->surface;
    int const type = surface_type();
    if (l->kind == 6) {
        found = face->sfaces;
    } else {
        for (SFACE *f = face->sfaces; f && !found; f = f->next_of_hface) {
            if (f->sense != (*senses)[i])
                continue;
            if (type == 1 || type == 2 || type == 3) {
                found = f;
            } else if (l->kind == 1) {
                if (f->contains_the_par_box(b))
                    found = f;
            } else if (l->kind == 4 || l->kind == 5) {
                if (sf->periodic_u())
                    combine_the_both_axis_boxes(f, l, b, l->kind);
                if (f->uv_box.v_range() >> b.v_range())
                    found = f;
            } else if (l->kind == 2 || l->kind == 3) {
                if (sf->periodic_v())
                    combine_the_both_axis_boxes(f, l, b, l->kind);
                if (f->uv_box.u_range() >> b.u_range())
                    found = f;
            }
        }
    }
    if (found == nullptr)
        return 0;
    SLOOP *head = found->sloop;
    l->next_of_sface = head->next_of_sface;
    head->next_of_sface = l;
    l->sface = found;
    found->uv_box |= b;
    return 1;
}

int combine_the_both_axis_boxes(SFACE *f, SLOOP *l, par_box &box, int kind) {
    position p;
    par_pos uv;
    par_dir dir;
    if (!inward(l->cosedge, 0, p, uv, dir))
        return 1;
    if (kind == 4 || kind == 5) {
        if (box.low().u > f->uv_box.low().u && dir.u > 0)
            box -= par_vec(period_u(), 0);
        else if (box.low().u < f->uv_box.low().u && dir.u < 0)
            box += par_vec(period_u(), 0);
    } else {
        if (box.low().v > f->uv_box.low().v && dir.v > 0)
            box -= par_vec(0, period_v());
        else if (box.low().v < f->uv_box.low().v && dir.v < 0)
            box += par_vec(0, period_v());
    }
    return 1;
}

int write_sfaces() {
    int ok = 1;
    EXCEPTION_BEGIN
    ring_owner owner;
    EXCEPTION_TRY
    obri_fprintf(debug_file_ptr, "\n  Sub face of the face %d \n", face->number);
    for (SFACE *f = face->sfaces; f; f = f->next_of_hface) {
        obri_fprintf(debug_file_ptr, " uv box  of the sub face: low %f %f   high %f %f \n", f->uv_box.low().u,
                     f->uv_box.low().v, f->uv_box.high().u, f->uv_box.high().v);
        for (SLOOP *l = f->sloop; l; l = l->next_of_sface) {
            owner.ring = medges_of_sloop(l);
            par_pos prev(0, 0);
            bool have = false;
            MEDGE *m = owner.ring;
            while (m) {
                obri_fprintf(debug_file_ptr, " h %d  u %f ", m->sedge->hedge->number, m->u_start);
                ENODE const *n = m->node_start();
                if (n)
                    obri_fprintf(debug_file_ptr, " n %d ", n->number);
                else
                    obri_fprintf(debug_file_ptr, "     ");
                position const p =
                    n ? n->position
                      : m->sedge->hedge->curve->eval_position(m->u_start, 0, get_phl_evaluation_flag());
                par_pos uv = face->param(p, NULL_REF);
                if (have)
                    uv = face->get_par_pos(prev, uv);
                prev = uv;
                have = true;
                double const d = direction_to_the_eye(p) % face->normal(uv);
                obri_fprintf(debug_file_ptr, " co %f %f %f  uv %f %f , or %f \n", p.x(), p.y(), p.z(), uv.u, uv.v,
                             d);
                m = m->next;
                if (m == owner.ring)
                    break;
            }
            obri_fprintf(debug_file_ptr, " \n");
            owner.release();
        }
    }
    EXCEPTION_CATCH(false)
    ok = 0;
    EXCEPTION_END_NO_RESIGNAL
    }
    return ok;
}
