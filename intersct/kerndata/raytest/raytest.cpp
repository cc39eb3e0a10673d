#include "intersct/kerndata/raytest/raytest.h"

#include <float.h>
#include <math.h>

#include <algorithm>
#include <memory>
#include <new>
#include <typeinfo>

#include "intersct/kerndata/makeint/coedge_walk.h"
#include "intersct/kerndata/ptinface/point_in_face.h"
#include "intersct/kerndata/raytest/raytest_debug.h"
#include "intersct/kerndata/raytest/raytest_edge.h"
#include "intersct/kernint/intcusf/curve_surf_cleanup.h"
#include "intersct/kernint/intcusf/int_cur_sur.h"
#include "intersct/zk_husk/utils/zk_transform.h"
#include "kernel/geomhusk/zk_wire_parts.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/radial_order.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerngeom/curve/curve_poll.h"
#include "kernel/kerngeom/curve/straight.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kerngeom/surface/surface_errmod.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

bool tracing(unsigned level) { return raytest_module_header.level >= level && debug_file_ptr; }

void trace_hits(char const *where, hit *list) {
    if (!tracing(30))
        return;
    obri_fprintf(debug_file_ptr, "At exit from %s, hits found\n", where);
    debug_hit_list(list);
}

struct hits_held {
    hit *list;
    ~hits_held() { delete_hit_list(list); }
    hit *release() {
        hit *l = list;
        list = nullptr;
        return l;
    }
};

struct cs_held {
    curve_surf_int *list;
    ~cs_held() { delete_curve_surf_list(list); }
};

// A copy of one of the common surface kinds in place, destroyed with the holder; its storage
// is not cleared first.
class local_surface {
public:
    local_surface() = default;
    local_surface(local_surface const &) = delete;
    local_surface &operator=(local_surface const &) = delete;
    ~local_surface() {
        if (held_)
            held_->~surface();
    }
    template <class S>
    S *copy(S const &s) {
        static_assert(sizeof(S) <= size && alignof(S) <= align);
        S *made = new (bytes_) S(s);
        held_ = made;
        return made;
    }

private:
    static constexpr size_t size = std::max({sizeof(plane), sizeof(cone), sizeof(sphere), sizeof(torus)});
    static constexpr size_t align = std::max({alignof(plane), alignof(cone), alignof(sphere), alignof(torus)});
    alignas(align) unsigned char bytes_[size];
    surface *held_ = nullptr;
};

// line.eval_position(t), its evaluation counted as that counts it, without the call.
inline position line_point(straight const &line, double t) {
    curve_evaluator_poll();
    return line.root_point + (t * line.param_scale) * line.direction;
}

// merge_hits (or the given merge), without the call for two empty lists: they merge to none and
// leave the ray as it is; only the merge's trace would show the call.
inline hit *merged(hit *a, hit *b, ray &r, hit *(*merge)(hit *, hit *, ray &) = merge_hits) {
    if (a == nullptr && b == nullptr && !(raytest_module_header.level >= DEBUG_ALL && debug_file_ptr))
        return nullptr;
    return merge(a, b, r);
}

void scale_params(hit *list, double s) {
    for (hit *h = list; h; h = h->next)
        h->ray_param = h->ray_param * s;
}

// As enlarge_box(b, radius) >> p, without making the box: each range of the widened box is
// finite and sorted, and holds a coordinate within resabs.
inline bool within_range(double start, double end, double radius, double x) {
    double const lo = start - radius, hi = end + radius;
    double const s = lo < hi ? lo : hi, e = lo < hi ? hi : lo;
    return !(s - resabs > x) && x <= e + resabs;
}

inline bool within(box const &b, double radius, position const &p) {
    position const low = b.low(), high = b.high();
    return within_range(low.x(), high.x(), radius, p.x()) && within_range(low.y(), high.y(), radius, p.y()) &&
           within_range(low.z(), high.z(), radius, p.z());
}

// The crossing point P of a face's surface tested against the edges and vertices of one loop:
// a hit on the first within the radius, else null with found false.
hit *loop_boundary_hit(ray &r, LOOP *loop, position const &P, double param, curve_surf_rel rel, bool &found) {
    found = false;
    for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
        COEDGE *coedge = w.current();
        EDGE *e = coedge->edge();
        if (e == nullptr || !within(get_edge_box(e), r.radius, P))
            continue;
        VERTEX *sv = e->start(), *ev = e->end();
        if (sv && sv->geometry() && (P - sv->geometry()->coords()).len() < r.radius) {
            found = true;
            return new hit(sv, hit_thru, param, rel, nullptr);
        }
        if (ev && ev->geometry() && (P - ev->geometry()->coords()).len() < r.radius) {
            found = true;
            return new hit(ev, hit_thru, param, rel, nullptr);
        }
        if (e->geometry() == nullptr)
            continue;
        if (tracing(40))
            obri_fprintf(debug_file_ptr, "raytest_face: pnt on finite edge? ");
        std::unique_ptr<curve> c(e->geometry()->trans_curve(NULL_REF, e->sense()));
        if (!c->test_point_tol(P, r.radius))
            continue;
        double const u = c->param(P);
        if (tracing(40))
            obri_fprintf(debug_file_ptr, "curv_par %f\n", u);
        if (!param_within_edge(e, u, c.get()))
            continue;
        double const t_edge = e->sense() ? -u : u;
        unit_vector const into = into_face(coedge, t_edge, NULL_REF, NULL_REF);
        found = true;
        return new hit(e, hit_thru, param + resnor * (into % r.direction), rel, nullptr);
    }
    return nullptr;
}

// The ray runs in the face's surface: the vertices and edges of the face.
hit *boundary_hits(ray &r, FACE *face) {
    hits_held hits{nullptr};
    int loops = reachable_loops(face->loop());
    for (LOOP *loop = face->loop(); loop && loops > 0; loop = loop->next(), --loops)
        for (coedge_walk w(loop->start()); !w.done(); w.advance()) {
            EDGE *e = w.current()->edge();
            if (e == nullptr)
                continue;
            hit *ends = merge_hits(raytest_vertex(r, e->start()), raytest_vertex(r, e->end()), r);
            if (ends == nullptr)
                ends = raytest_edge_curve(r, e);
            hits.list = merged(hits.list, ends, r);
        }
    return hits.release();
}

// Far rays. The rounding of root + t d grows with t: beyond resabs / (16 DBL_EPSILON) (2.8e8 at
// the default resabs) it passes a sixteenth of resabs, and from about 1e13 on the range of
// parameters that a thin face box gives is too short to hold the face's crossing. Such a ray is
// tested from a root moved along its own line to just before the sphere round the box, each
// coordinate computed with one rounding; its hits' parameters are taken back to the ray's root,
// so that they are as exact as a parameter that large can be.
constexpr int most_root_moves = 40;

// The moved root and its parameter on the ray; false when the ray is near enough as it is. Each
// move may leave the root off the line by the part across it of half a unit in the last place of
// each coordinate it changes. When that drift may pass a tenth of resabs and the line may come
// within it of the box, the ray is beyond what the tolerances resolve: VALUE_OUT_RANGE. The drift
// grows as the square of the double's precision times the distance, so that an oblique ray is
// refused from about 1e23 off; a ray along an axis moves without drift from any distance.
bool moved_root(ray const &r, box const &b, position &root, double &offset) {
    if (b.empty() || !b.x_range().finite() || !b.y_range().finite() || !b.z_range().finite())
        return false;
    position const low = b.low(), high = b.high();
    position const mid = interpolate(0.5, low, high);
    unit_vector const &d = r.direction;
    double const near = resabs / (16.0 * DBL_EPSILON);
    // The common case first: the box's middle not far ahead.
    if (!((mid - r.root_point) % d > near))
        return false;
    vector const size = high - low;
    // At least the half diagonal, without squares that could overflow.
    double const reach = 0.5 * (fabs(size.x()) + fabs(size.y()) + fabs(size.z())) + r.radius;
    position at = r.root_point;
    double moved_by = 0.0, drift = 0.0;
    int moves = 0;
    for (;;) {
        vector const w = mid - at;
        // Past the rounding of the foot's parameter, so that the new root stays before the sphere
        // (each term scaled first, so that no sum can overflow).
        double const u = 8.0 * DBL_EPSILON;
        double const slack = u * fabs(w.x()) + u * fabs(w.y()) + u * fabs(w.z()) +
                             u * (fabs(mid.x()) + fabs(mid.y()) + fabs(mid.z()) + reach);
        double const t = (w % d) - reach - slack;
        if (!(t > near))
            break;
        // Each move brings the root some fifteen orders of magnitude nearer: more moves than
        // these would be no progress.
        if (moves == most_root_moves)
            sys_error(VALUE_OUT_RANGE);
        position const next(fma(t, d.x(), at.x()), fma(t, d.y(), at.y()), fma(t, d.z(), at.z()));
        // The rounding of each changed coordinate, and of that the part across the line.
        double e[3];
        for (int i = 0; i < 3; ++i)
            e[i] = d.component(i) != 0.0 ? 0.5 * DBL_EPSILON * fabs(next.coordinate(i)) : 0.0;
        for (int i = 0; i < 3; ++i) {
            int const j = (i + 1) % 3, k = (i + 2) % 3;
            drift += e[j] * fabs(d.component(k)) + e[k] * fabs(d.component(j));
        }
        at = next;
        moved_by += t;
        ++moves;
    }
    if (moves == 0)
        return false;
    if (drift > 0.1 * resabs) {
        vector const w = at - mid;
        if ((w - (w % d) * d).len() <= reach + drift)
            sys_error(VALUE_OUT_RANGE);
    }
    root = at;
    offset = moved_by;
    return true;
}

// test(r), a far ray tested from its moved root; the ray's record follows the moved ray's.
template <class Test>
hit *from_near_root(ray &r, box const &b, Test test) {
    position root;
    double offset = 0.0;
    if (!moved_root(r, b, root, offset))
        return test(r);
    ray near(root, r.direction, r.radius, r.hits_wanted);
    near.max_param = r.max_param - offset;
    near.hits_found = r.hits_found;
    hit *hits = test(near);
    for (hit *h = hits; h; h = h->next)
        h->ray_param = offset + (double)h->ray_param;
    r.max_param = near.max_param + offset;
    r.hits_found = near.hits_found;
    return hits;
}

// The same ranges, bit for bit and kind for kind: the box tests of the two answer alike.
bool same_ranges(interval const &a, interval const &b) {
    return a.type() == b.type() && a.start_pt() == b.start_pt() && a.end_pt() == b.end_pt();
}

bool same_box(box const &a, box const &b) {
    return same_ranges(a.x_range(), b.x_range()) && same_ranges(a.y_range(), b.y_range()) &&
           same_ranges(a.z_range(), b.z_range());
}

// The shell's hits; `passed`, when given, is a box the ray in its present state was just found to
// meet: a shell of the same box is not tested again.
hit *shell_hits(ray &r, SHELL *shell, box const *passed) {
    if (shell == nullptr)
        return nullptr;
    if (!(passed && same_box(*passed, get_shell_box(shell))) && !(r && get_shell_box(shell)))
        return nullptr;
    hits_held hits{raytest_odd_wires_in_shell(r, shell)};
    for (WIRE *w = shell->wire_list(); w; w = w->next())
        hits.list = merged(hits.list, raytest_wire(r, w), r);
    // The distinct surface types, ascending; more than ten kinds do not occur. The faces with a
    // surface and their types are kept as they are met (up to a bound), so that each type's
    // faces are found again in the same order without walking the shell.
    int types[10];
    int n = 0;
    constexpr int kept_most = 128;
    FACE *kept[kept_most];
    int kept_types[kept_most];
    int kept_count = 0;
    bool all_kept = true;
    for (FACE *f = shell->first_face(); f; f = f->next_face()) {
        if (f->geometry() == nullptr)
            continue;
        int const type = f->geometry()->equation().type();
        if (kept_count < kept_most) {
            kept[kept_count] = f;
            kept_types[kept_count++] = type;
        } else {
            all_kept = false;
        }
        int at = 0;
        while (at < n && types[at] < type)
            ++at;
        if ((at < n && types[at] == type) || n == 10)
            continue;
        for (int k = n; k > at; --k)
            types[k] = types[k - 1];
        types[at] = type;
        ++n;
    }
    for (int i = 0; i < n; ++i) {
        if (!all_kept) {
            hits.list = merged(hits.list, raytest_faces_of_type(r, shell->first_face(), types[i]), r);
            continue;
        }
        // As raytest_faces_of_type.
        hits_held of_type{nullptr};
        for (int k = 0; k < kept_count; ++k)
            if (kept_types[k] == types[i])
                of_type.list = merged(of_type.list, raytest_face(r, kept[k]), r);
        hits.list = merged(hits.list, of_type.release(), r);
    }
    return hits.release();
}

}  // namespace

hit *raytest(ray &r, int n, ENTITY *const *ents) {
    hits_held result{nullptr};
    for (int i = 0; ents && i < n; ++i) {
        ENTITY *ent = ents[i];
        if (ent == nullptr)
            continue;
        transf const &t = zk_get_transform(ent);
        ray local(r);
        bool const placed = !is_null_ref(t);
        if (placed)
            local *= t.inverse();
        int const kind = ent->identity(1);
        hit *hits = nullptr;
        if (kind == BODY_TYPE) {
            BODY *body = static_cast<BODY *>(ent);
            hits = from_near_root(local, get_body_box(body), [body](ray &n) { return local_raytest_body(n, body); });
        } else if (kind == WIRE_TYPE) {
            WIRE *wire = static_cast<WIRE *>(ent);
            hits = from_near_root(local, get_wire_box(wire), [wire](ray &n) { return raytest_wire(n, wire); });
        } else if (kind == LUMP_TYPE) {
            LUMP *lump = static_cast<LUMP *>(ent);
            hits = from_near_root(local, get_lump_box(lump), [lump](ray &n) { return raytest_lump(n, lump); });
        } else if (kind == SHELL_TYPE) {
            SHELL *shell = static_cast<SHELL *>(ent);
            hits = from_near_root(local, get_shell_box(shell), [shell](ray &n) { return raytest_shell(n, shell); });
        } else if (kind == FACE_TYPE) {
            FACE *face = static_cast<FACE *>(ent);
            hits = from_near_root(local, get_face_box(face), [face](ray &n) { return raytest_face(n, face); });
        } else if (kind == EDGE_TYPE) {
            EDGE *edge = static_cast<EDGE *>(ent);
            hits = from_near_root(local, get_edge_box(edge), [edge](ray &n) { return raytest_edge(n, edge); });
        } else if (kind == VERTEX_TYPE) {
            VERTEX *v = static_cast<VERTEX *>(ent);
            box const at = v->geometry() ? box(v->geometry()->coords()) : box();
            hits = from_near_root(local, at, [v](ray &n) { return raytest_vertex(n, v); });
        }
        if (placed)
            scale_params(hits, t.scaling());
        result.list = merged(result.list, hits, r, merge_model_hits);
    }
    return result.release();
}

hit *raytest_body(ray &r, BODY *body) {
    if (body == nullptr)
        return nullptr;
    ray local(r);
    TRANSFORM *placed = body->transform();
    if (placed)
        local *= placed->transform().inverse();
    hit *hits = from_near_root(local, get_body_box(body), [body](ray &n) { return local_raytest_body(n, body); });
    if (placed)
        scale_params(hits, placed->transform().scaling());
    if (raytest_module_header.level >= 20u && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "At exit from raytest_body, hits found\n");
        obri_fprintf(debug_file_ptr, " and containment of ray point for each hit:\n");
        debug_hit_list(hits);
    }
    return hits;
}

hit *local_raytest_body(ray &r, BODY *body) {
    if (body == nullptr)
        return nullptr;
    hits_held hits{nullptr};
    for (WIRE *w = body->wire(); w; w = w->next())
        hits.list = merged(hits.list, raytest_wire(r, w), r);
    for (LUMP *l = body->lump(); l; l = l->next())
        hits.list = merged(hits.list, raytest_lump(r, l), r);
    if (raytest_module_header.level >= 20u && debug_file_ptr) {
        obri_fprintf(debug_file_ptr, "At exit from local_raytest_body, hits found\n");
        obri_fprintf(debug_file_ptr, " and containment of ray point for each hit:\n");
        debug_hit_list(hits.list);
    }
    return hits.release();
}

hit *raytest_wire(ray &r, WIRE *wire) {
    if (wire == nullptr || !(r && get_wire_box(wire)))
        return nullptr;
    // The list and the hits so far are freed by their destructors when an error unwinds.
    ENTITY_LIST edges;
    zk_get_edges_of_wire(wire, edges);
    hits_held hits{nullptr};
    for (int i = 0; i < edges.count(); ++i)
        hits.list = merged(hits.list, raytest_edge(r, static_cast<EDGE *>(edges[i])), r);
    trace_hits("raytest_wire", hits.list);
    return hits.release();
}

hit *raytest_lump(ray &r, LUMP *lump) {
    if (lump == nullptr)
        return nullptr;
    box const lump_box = get_lump_box(lump);
    if (!(r && lump_box))
        return nullptr;
    hits_held hits{nullptr};
    // Until the first merge the ray is as it was when it met the lump's box.
    for (SHELL *s = lump->shell(); s; s = s->next())
        hits.list = merged(hits.list, shell_hits(r, s, s == lump->shell() ? &lump_box : nullptr), r);
    return hits.release();
}

hit *raytest_shell(ray &r, SHELL *shell) { return shell_hits(r, shell, nullptr); }

hit *raytest_face(ray &r, FACE *face) {
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    box const wide = enlarge_box(get_face_box(face), r.radius);
    interval range;
    if (!rayxbox(r, wide, range))
        return nullptr;
    if (tracing(30)) {
        obri_fprintf(debug_file_ptr, "raytest_face: face box\n");
        wide.debug("\t", debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\nray interval ");
        range.debug(debug_file_ptr);
        obri_fprintf(debug_file_ptr, "\n");
    }
    // A box thin across the ray: the crossing may sit at an end of the interval, so the
    // interval grows by twice its length at each end, and by at least 10 resabs: a piece of
    // line shorter than resabs each side of a plane reads as lying in it.
    double const thin = 10.0 * resabs;
    bool const short_x = wide.x_range().length() < thin && fabs(r.direction.x()) > resabs;
    bool const short_y = wide.y_range().length() < thin && fabs(r.direction.y()) > resabs;
    bool const short_z = wide.z_range().length() < thin && fabs(r.direction.z()) > resabs;
    if (range.finite() && (short_x || short_y || short_z)) {
        double const grow = std::max(2.0 * range.length(), thin);
        range = interval(range.start_pt() - grow, range.end_pt() + grow);
        if (tracing(30)) {
            obri_fprintf(debug_file_ptr, "raytest_face: short interval widened to ");
            range.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, "\n");
        }
    }
    straight const line(r.root_point, r.direction, 1.0);
    int type = 0;
    cs_held cs{nullptr};
    {
        // The copy trans_surface makes, made here on the stack for the common kinds.
        local_surface local;
        std::unique_ptr<surface> heap;
        surface *copy = nullptr;
        surface const &eq = face->geometry()->equation();
        std::type_info const &kind = typeid(eq);
        if (kind == typeid(plane))
            copy = local.copy(static_cast<plane const &>(eq));
        else if (kind == typeid(cone))
            copy = local.copy(static_cast<cone const &>(eq));
        else if (kind == typeid(sphere))
            copy = local.copy(static_cast<sphere const &>(eq));
        else if (kind == typeid(torus))
            copy = local.copy(static_cast<torus const &>(eq));
        if (copy && face->sense())
            copy->negate();
        if (copy == nullptr) {
            heap.reset(face->geometry()->trans_surface(NULL_REF, face->sense()));
            copy = heap.get();
        }
        // A surface of a kind restore kept but does not know has no equation: as no geometry.
        if (copy == nullptr)
            return nullptr;
        type = copy->type();
        // A plane with a null normal would read as holding every line: the face's crossings
        // are unknown, which is an error, not a miss.
        if (type == 1 && copy->undef())
            sys_error(ZERO_PLANE_NORM);
        position const p0 = line_point(line, range.start_pt());
        position const p1 = line_point(line, range.end_pt());
        if (range.finite()) {
            curve_bounds bounds(&p0, range.start_pt(), &p1, range.end_pt());
            cs.list = int_cur_sur(line, *copy, bounds, wide);
        } else {
            curve_bounds bounds(range.bounded_below() ? &p0 : nullptr, range.start_pt(),
                                range.bounded_above() ? &p1 : nullptr, range.end_pt());
            cs.list = int_cur_sur(line, *copy, bounds, wide);
        }
    }
    hits_held hits{nullptr};
    int const loops = reachable_loops(face->loop());
    for (curve_surf_int *ci = cs.list; ci; ci = ci->next) {
        curve_surf_rel const rel = (curve_surf_rel)ci->low_rel;
        if (rel == cur_surf_coincident) {
            hits.list = merged(hits.list, boundary_hits(r, face), r);
            continue;
        }
        double const param = ci->param;
        if (param <= -r.radius)
            continue;
        if (r.hits_wanted != 0 && r.hits_found >= r.hits_wanted && param >= r.max_param)
            continue;
        position const &P = ci->point;
        if (tracing(30)) {
            obri_fprintf(debug_file_ptr, "raytest_face: testing point ");
            P.debug(debug_file_ptr);
            obri_fprintf(debug_file_ptr, " at %f\n", param);
        }
        hit *found_hit = nullptr;
        bool settled = false;
        int left = loops;
        for (LOOP *loop = face->loop(); loop && left > 0 && !settled; loop = loop->next(), --left) {
            if (!within(get_loop_box(loop), r.radius, P)) {
                // One loop on a plane bounds the face: outside its box is outside the face.
                if (loops == 1 && type == 1)
                    settled = true;
                continue;
            }
            bool found = false;
            found_hit = loop_boundary_hit(r, loop, P, param, rel, found);
            settled = found;
        }
        if (!settled) {
            if (tracing(40))
                obri_fprintf(debug_file_ptr, "raytest_face: calling point_in_face\n");
            if (point_in_face(P, face) == point_face_inside)
                found_hit = new hit(face, hit_thru, param, rel, nullptr);
        }
        hits.list = merged(hits.list, found_hit, r);
    }
    trace_hits("raytest_face", hits.list);
    return hits.release();
}

hit *raytest_faces_of_type(ray &r, FACE *first, int type) {
    hits_held hits{nullptr};
    for (FACE *f = first; f; f = f->next_face())
        if (f->geometry() && f->geometry()->equation().type() == type)
            hits.list = merged(hits.list, raytest_face(r, f), r);
    return hits.release();
}

// A coedge's owner is a loop or a wire, never a shell, so no edge qualifies and the pass
// gives nothing; wire edges hanging from a shell's faces are met through the shell's and the
// body's wires instead.
hit *raytest_odd_wires_in_shell(ray &, SHELL *) { return nullptr; }
