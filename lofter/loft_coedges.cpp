/*
 * Turns chains of coedges into a sheet body by lofting one face per stripe, a stripe being the
 * coedges at the same position in every section. Sections become wires of copies whose attributes
 * lead back to the source coedges and their faces, which supply take-off surfaces. The wires are
 * made compatible, then the stripes are built in order, each face joined to the one before, and on
 * closed sections the last to the first. A join shares an edge, meets at a vertex, or shares only
 * end vertices with a warning. Only the intersector hook lasts between calls.
 */
#include "lofter/loft_coedges.h"

#include <math.h>

#include <memory>
#include <vector>

#include "intersct/kernint/extend/extend.h"
#include "intersct/kernint/intsfsf/int_surf_surf.h"
#include "intersct/kernint/march/d3_sf_sf_int.h"
#include "intersct/zk_husk/utils/zk_transform.h"
#include "kernel/geomhusk/attrib_kwx_rel_attr.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/kernapi/api/api_errmod.h"
#include "kernel/kerndata/attrib/attrib_sys.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/null_ref.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/skin/skin_errmod.h"
#include "kernel/zk_husk/skin/skin_spl_sur.h"
#include "lofter/avg_knots.h"
#include "lofter/compatible.h"
#include "lofter/face_plane.h"
#include "lofter/loft_wire.h"
#include "lofter/skin_debug.h"
#include "lofter/skin_simplify.h"
#include "lofter/stripe_join.h"
#include "lofter/take_off.h"
#include "lofter/wire_utils.h"
#include "outside/buildkit/coedge_pcurve.h"
#include "outside/buildkit/face_spline.h"
#include "outside/boolkit/partners.h"
#include "outside/buildkit/reversal.h"

namespace {

// Stays set for later calls of refit_common_edge until set_loft_intersector is given the pointer
// it returned.
loft_intersector intersector = nullptr;

// The coedge a loft section copy came from (itself when it carries no relation).
COEDGE *source_of(COEDGE *c) {
    auto *rel = static_cast<ATTRIB_KWX_REL_ATTR *>(find_attrib(c, ATTRIB_ZK_TYPE, ATTRIB_KWX_REL_ATTR_TYPE, -1, -1));
    return rel && rel->from_coed() ? rel->from_coed() : c;
}

// What one stripe holds while its face is made: the section curves and the take-off surface
// copies, freed on every path unless handed on (the loft surface takes the surfaces).
struct stripe_data {
    std::vector<curve *> curves;
    std::vector<surface *> surfaces;
    std::vector<double> factors;
    explicit stripe_data(int n) : curves(n, nullptr), surfaces(n, nullptr), factors(n, 0.0) {}
    ~stripe_data() {
        for (curve *c : curves)
            delete c;
        for (surface *s : surfaces)
            delete s;
    }
    bool any_surface() const {
        for (surface *s : surfaces)
            if (s)
                return true;
        return false;
    }
    // Must follow the construction of the loft surface at once, since the destructor deletes each
    // surface still listed here and would free one the loft surface owns.
    void surfaces_taken() {
        for (surface *&s : surfaces)
            s = nullptr;
    }
};

// The take-off surface of the stripe coedge c of a section with a tangency condition: a copy
// of the source coedge's face surface, turned to the side asked and placed like the source;
// null when the source is not on a face with geometry.
surface *take_off_surface(COEDGE *c, int orientation) {
    COEDGE *src = source_of(c);
    LOOP *loop = src->loop();
    FACE *face = loop ? loop->face() : nullptr;
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    surface *s = face->geometry()->equation().copy_surf();
    // Each of the three conditions reverses the side, so two of them cancel: a copy with the
    // source's sense, on a reversed face with orientation 1, gives 0 ^ 1 ^ 1 = 0 and the surface
    // stays as it is.
    int const turn = (src->sense() != c->sense()) ^ (face->sense() == 1) ^ (orientation == 1);
    if (turn)
        s->negate();
    transf const &t = zk_get_transform(src);
    if (!is_null_ref(t))
        *s *= t;
    return s;
}

// Whether the section has a corner at the stripe coedge's start.
bool corner_at_start(COEDGE *c) {
    COEDGE *prev = c->previous();
    // A coedge that is its own previous starts an open wire and has no corner, unless its two
    // vertices are the same: then it is a closed wire of one coedge, and its seam is tested.
    if (prev == nullptr || (prev == c && c->start() != c->end()))
        return false;
    vector const a = coedge_start_tangent(c), b = coedge_end_tangent(prev);
    if (a.len() < resabs || b.len() < resabs)
        return false;
    // For unit vectors the cross product's length is the sine of the angle, 0 for a smooth passage
    // and 1 for a right angle.
    return (normalise(a) * normalise(b)).len() > resnor;
}

// The stripe's face through the section curves: the simplifier's, else one on a loft surface,
// which takes the take-off surfaces.
FACE *loft_face(int n, stripe_data &d, double *knots, int arc_length, int perpendicular, int minimize_twist,
                int simplify) {
    FACE *face = nullptr;
    if (simplify && zk_skin_simplify(n, d.curves.data(), face, minimize_twist) && face)
        return face;
    std::unique_ptr<spline> surf;
    auto *def = new skin_spl_sur(arc_length, perpendicular, n, d.curves.data(), knots, nullptr, nullptr,
                                 d.any_surface() ? d.surfaces.data() : nullptr, d.factors.data());
    d.surfaces_taken();
    surf.reset(new spline(def));
    if (check_for_bad_surface_u_v(surf.get()))
        sys_error(BAD_UV_LOFT_DIR);
    return make_face_spline(*surf, *d.curves[0], *d.curves[n - 1], NULL_REF, NULL_REF);
}

// The coedge k steps after the face's loop start.
COEDGE *loop_coedge(FACE *f, int k) {
    COEDGE *c = f->loop()->start();
    for (int i = 0; i < k; ++i)
        c = c->next();
    return c;
}

// A new parameter curve of the boundary kind on the coedge, the old one removed.
void new_pcurve(COEDGE *c, int kind) {
    c->set_geometry(nullptr);
    zk_add_pcurve_to_coedge(c, 1, kind);
}

// Where a face's loop has each of its pieces: first section, end side (none when
// end_collapsed), last section, start side; a section that is a point has none (-1).
struct loop_places {
    int first, end, last, start;
    // With nothing collapsed the places are 0, 1, 2, 3; with the end side collapsed, first is 0,
    // last 1 and start 2.
    loop_places(int end_collapsed, int first_point, int last_point) {
        int i = 0;
        first = first_point ? -1 : i++;
        end = end_collapsed ? -1 : i++;
        last = last_point ? -1 : i++;
        start = i;
    }
};

void new_pcurve_at(FACE *f, int k, int kind) {
    if (k >= 0)
        new_pcurve(loop_coedge(f, k), kind);
}

// The parameter curves of the faces whose surfaces were extended by a join, made again.
void rebuild_pcurves(FACE *prev, int first_pair, FACE *face, int end_collapsed, bool sides, int first_point,
                     int last_point) {
    // Kinds 3 and 4 belong to the first and last section, 1 and 2 to the start and end side. After
    // a successful refit sides is false, as the common sides already carry parameter curves of the
    // new intersection.
    loop_places const at(end_collapsed, first_point, last_point);
    new_pcurve_at(face, at.first, 3);
    new_pcurve_at(face, at.last, 4);
    if (sides) {
        new_pcurve_at(face, at.start, 1);
        new_pcurve_at(face, at.end, 2);
    }
    if (first_pair) {
        loop_places const p(0, first_point, last_point);
        new_pcurve_at(prev, p.first, 3);
        new_pcurve_at(prev, p.last, 4);
        if (sides) {
            new_pcurve_at(prev, p.start, 1);
            new_pcurve_at(prev, p.end, 2);
        }
    }
}

// Entries are set to null as they go, so the cleanup after an error can run over a list already
// emptied.
void delete_bodies(std::vector<BODY *> &bodies) {
    for (BODY *&b : bodies) {
        if (b)
            del_entity(b);
        b = nullptr;
    }
}

}  // namespace

loft_intersector set_loft_intersector(loft_intersector f) {
    loft_intersector const old = intersector;
    intersector = f;
    return old;
}

// The edge's range follows the edge, so for a reversed edge it is turned back to the curve's own
// parameters: [-2, 0] becomes [0, 2]. A coedge whose sense equals the edge's runs with the curve
// and starts at 0; otherwise it starts at 2 and the derivative there is negated. An edge without
// geometry gives the zero vector, which corner_at_start takes for no corner.
vector coedge_start_tangent(COEDGE *c) {
    EDGE *e = c->edge();
    if (e == nullptr || e->geometry() == nullptr)
        return vector(0.0, 0.0, 0.0);
    interval r = e->param_range();
    if (e->sense() == 1)
        r = interval(-r.end_pt(), -r.start_pt());
    curve const &k = e->geometry()->equation();
    return c->sense() == e->sense() ? k.eval_deriv(r.start_pt()) : -k.eval_deriv(r.end_pt());
}

vector coedge_end_tangent(COEDGE *c) {
    EDGE *e = c->edge();
    if (e == nullptr || e->geometry() == nullptr)
        return vector(0.0, 0.0, 0.0);
    interval r = e->param_range();
    if (e->sense() == 1)
        r = interval(-r.end_pt(), -r.start_pt());
    curve const &k = e->geometry()->equation();
    return c->sense() == e->sense() ? k.eval_deriv(r.end_pt()) : -k.eval_deriv(r.start_pt());
}

int wire_on_face(WIRE *w) {
    COEDGE *first = w ? w->coedge() : nullptr;
    if (first == nullptr)
        return 0;
    // The walk begins at the second coedge and ends on coming round to the first, or on a coedge
    // that is its own next, the end of an open wire. An open walk does not come back to the first
    // coedge, so the return line looks at it.
    COEDGE *c = first->next() ? first->next() : first;
    for (int guard = 0; c && guard < 100000; ++guard) {
        LOOP *loop = source_of(c)->loop();
        if (loop)
            return 1;
        if (c == first || c->next() == c)
            break;
        c = c->next();
    }
    return source_of(first)->loop() != nullptr;
}

int sections_on_faces(int n, BODY **bodies, Loft_Connected_Coedge_List *) {
    for (int i = 0; i < n; ++i)
        if (bodies[i] && wire_on_face(zk_wire_of_body(bodies[i])))
            return 1;
    return 0;
}

// The surfaces change in place before the intersection is known, so they stay extended even when
// the answer is 0; a face that was extended needs new parameter curves either way.
int refit_common_edge(FACE *f1, COEDGE *c1, int extend1, FACE *f2, COEDGE *c2, int extend2) {
    surface &s1 = f1->geometry()->equation_for_update();
    surface &s2 = f2->geometry()->equation_for_update();
    EDGE *e1 = c1->edge(), *e2 = c2->edge();
    if (e1->geometry() == nullptr || e2->geometry() == nullptr)
        return 0;
    box region = e1->geometry()->equation().bound(e1->param_range());
    region |= e2->geometry()->equation().bound(e2->param_range());
    region = enlarge_box(region, 100.0);
    par_box const wider(interval(-0.5, 1.5), interval(0.0, 1.0));
    if (extend1)
        extend_surface(s1, wider);
    if (extend2)
        extend_surface(s2, wider);
    // Read before any edge changes: set_start and set_end below alter what the coedges answer for
    // their vertices.
    position const start = coedge_start_pos(c1);
    VERTEX *const v1s = c1->start(), *const v1e = c1->end();
    VERTEX *const v2s = c2->start(), *const v2e = c2->end();
    surf_surf_list_owner found{nullptr};
    int done = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        found.list = intersector ? intersector(s2, s1, region)
                                 : d3_sf_sf_int(s2, s1, region, resfit, nullptr, 5, 0, 0.0, 0.0);
        surf_surf_int const *one = found.list;
        if (one && one->next == nullptr && one->int_curve) {
            std::unique_ptr<curve> k(one->int_curve->make_copy());
            // The curve may come in either direction and must start near c1's start. If its start
            // is 3 away and its end 0, then 3 > 0 and it is negated.
            interval const r = k->param_range();
            if ((k->eval_position(r.start_pt()) - start).len() > (k->eval_position(r.end_pt()) - start).len())
                k->negate();
            CURVE *ce = make_curve(*k);
            // Each coedge keeps the vertices it ran between: c1 forward along the curve, c2
            // reversed.
            e1->set_sense(0);
            e1->set_start(v1s);
            e1->set_end(v1e);
            e1->set_geometry(ce);
            c1->set_sense(0);
            // The surface of f1 went second into the intersector, so c1 takes the curve's second
            // parameter curve and c2 the first; swapping those arguments would mean swapping these
            // numbers.
            c1->set_geometry(new PCURVE(ce, 2, 0));
            // e2 takes its vertices swapped, so c2, reversed on it, still starts at v2s.
            e2->set_sense(0);
            e2->set_start(v2e);
            e2->set_end(v2s);
            e2->set_geometry(ce);
            c2->set_sense(1);
            c2->set_geometry(new PCURVE(ce, 1, 1));
            done = 1;
        }
    // Runs on success too, so the intersection list is freed either way; the edges hold a curve
    // made from a copy.
    EXCEPTION_CATCH(true)
        delete_surf_surf_list(found.release());
    EXCEPTION_END
    return done;
}

// The stripe loop walks the compatible copies, whose coedges need their source relation: without
// it take_off_surface finds no face and the section gets no take-off surface.
BODY *zk_loft_coedges(int num_sections, Loft_Connected_Coedge_List *sections, int arc_length, int minimize_twist,
                      int align, int perpendicular, int simplify) {
    if (skin_tracing(DEBUG_FLOW))
        obri_fprintf(debug_file_ptr, "zk_loft_coedges is called(%d).\n", num_sections);
    if (num_sections < 1 || sections == nullptr)
        sys_error(NULL_COEDGE);
    // Every section is checked before anything is copied.
    for (int i = 0; i < num_sections; ++i) {
        if (sections[i].count < 1 || sections[i].coedges == nullptr)
            sys_error(NULL_COEDGE);
        for (int j = 0; j < sections[i].count; ++j)
            if (sections[i].coedges[j] == nullptr || sections[i].coedges[j]->edge() == nullptr)
                sys_error(NULL_COEDGE);
    }
    BODY *result = nullptr;
    int simplified = 0;
    std::vector<BODY *> wires(num_sections, nullptr), copies(num_sections, nullptr);
    std::vector<double> knots(num_sections, 0.0);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (int i = 0; i < num_sections; ++i)
            wires[i] = zk_make_wire_from_coedlist(sections[i].count, sections[i].coedges);
        // Planar simplification is given neither faces nor tangent factors, so it is tried only
        // when no section lies on a face. The test needs the wires, which are deleted a few lines
        // down.
        int const on_faces = sections_on_faces(num_sections, wires.data(), sections);
        if (simplify && !on_faces && zk_skin_simplify_planar(num_sections, wires.data(), result, align) && result)
            simplified = 1;
        else
            zk_make_wires_compatible(num_sections, wires.data(), copies.data(), 0, minimize_twist, align);
        delete_bodies(wires);
        if (!simplified) {
            // One set of knots serves all stripes, so that neighbouring loft surfaces give a
            // section the same parameter along their common side.
            zk_compute_avg_knots(num_sections, copies.data(), knots.data());
            // The first copy sets the number of stripes; a wire with no coedge at some position
            // raises BAD_UV_VALUE below.
            int const n = zk_no_coedges_in_wire(copies[0]);
            FACE *prev = nullptr, *first_face = nullptr;
            int first_start_collapsed = 0, first_smooth = 1, prev_first_point = 0;
            for (int pos = 0; pos < n; ++pos) {
                int start_collapsed = 1, end_collapsed = 1, smooth = 1, first_point = 0, last_point = 0;
                FACE *face = nullptr;
                {
                    stripe_data d(num_sections);
                    COEDGE *before = nullptr;
                    for (int j = 0; j < num_sections; ++j) {
                        COEDGE *c = stripe_coedge_at(zk_wire_of_body(copies[j]), pos);
                        if (c == nullptr)
                            sys_error(BAD_UV_VALUE);
                        d.curves[j] = stripe_section_curve(copies[j], c, before, start_collapsed, end_collapsed);
                        before = c;
                        if (stripe_point_section(c)) {
                            first_point |= j == 0;
                            last_point |= j == num_sections - 1;
                        }
                        // A corner matters only where a take-off surface applies: with factors 0
                        // and 1 the first section cannot clear smooth, the second can, and one
                        // such section is enough for the stripe.
                        if (fabs(sections[j].tangent_factor) > resabs) {
                            d.factors[j] = sections[j].tangent_factor;
                            d.surfaces[j] = take_off_surface(c, sections[j].orientation);
                            if (d.surfaces[j] && corner_at_start(c))
                                smooth = 0;
                        }
                        OBRIExceptionCheck("zk_loft_coedges");
                    }
                    stripe_check_sections(num_sections, d.curves.data());
                    int perp = perpendicular;
                    // Poor take-off directions switch this stripe alone to perpendicular; the next
                    // stripe begins again with the caller's choice.
                    if (!perp && d.any_surface() && bad_take_off(num_sections, d.curves.data(), d.surfaces.data())) {
                        sys_warning(BAD_LOFT_DIR);
                        perp = 1;
                    }
                    face = loft_face(num_sections, d, knots.data(), arc_length, perp, minimize_twist,
                                     simplify && !on_faces);
                }
                OBRIExceptionCheck("zk_loft_coedges");
                if (face == nullptr)
                    sys_error(BAD_UV_LOFT_DIR);
                if (prev == nullptr) {
                    // From here the body is held in result, so a later error can delete the sheet
                    // begun.
                    result = new BODY(new LUMP(new SHELL(face, nullptr, nullptr), nullptr));
                    first_face = face;
                    first_start_collapsed = start_collapsed;
                    first_smooth = smooth;
                } else if (start_collapsed) {
                    // A collapsed side has no edge to share, so the two faces meet in one vertex.
                    stripe_chain_face(prev, face);
                    COEDGE *ls = face->loop()->start();
                    stripe_merge_vertex(ls, ls->previous(), ls->start(), prev->loop()->start()->end());
                } else {
                    stripe_chain_face(prev, face);
                    COEDGE *side = stripe_start_side(face, end_collapsed, first_point || last_point);
                    COEDGE *prev_side = stripe_end_side(prev, prev_first_point);
                    stripe_trace_g1(side, prev_side);
                    // Without a corner the two sides become partners as they are. With one, the
                    // common edge is computed anew from the two surfaces; if that gives no single
                    // curve, only the end vertices are shared and a warning is given.
                    if (smooth) {
                        zk_make_partners(side, prev_side, result, 1);
                    } else {
                        int const first_pair = prev == first_face;
                        if (refit_common_edge(prev, prev_side, first_pair, face, side, 1)) {
                            zk_make_partners(side, prev_side, result, 1);
                            rebuild_pcurves(prev, first_pair, face, end_collapsed, false, first_point, last_point);
                        } else {
                            stripe_share_vertices(prev_side, side);
                            rebuild_pcurves(prev, first_pair, face, end_collapsed, true, first_point, last_point);
                            sys_warning(G1_DISCONT_LOFT);
                        }
                    }
                }
                prev = face;
                prev_first_point = first_point;
            }
            int all_closed = 1;
            for (int j = 0; j < num_sections; ++j)
                if (!closed_wire(zk_wire_of_body(copies[j])))
                    all_closed = 0;
            // The loop above joins each stripe to the one before, three joins for four stripes;
            // closed sections need a fourth, from the last face to the first. A single stripe has
            // no neighbour to join.
            if (n > 1 && all_closed && prev && first_face) {
                COEDGE *last_ls = prev->loop()->start();
                COEDGE *first_ls = first_face->loop()->start();
                if (!first_start_collapsed) {
                    COEDGE *last_side = stripe_end_side(prev, prev_first_point), *first_side = first_ls->previous();
                    stripe_trace_g1(last_side, first_side);
                    // first_smooth covers this join because the corner test at position 0 compares
                    // the first coedge with its previous one, on a closed wire the last. No
                    // surface is extended here, so no parameter curves are rebuilt.
                    if (first_smooth || refit_common_edge(prev, last_side, 0, first_face, first_side, 0)) {
                        zk_make_partners(last_side, first_side, result, 1);
                    } else {
                        stripe_share_vertices(first_side, last_side);
                        sys_warning(G1_DISCONT_LOFT);
                    }
                } else {
                    stripe_merge_vertex(last_ls, last_ls->next(), last_ls->end(), first_ls->start());
                }
            }
        }
        delete_bodies(copies);
    EXCEPTION_CATCH(true)
        // A failure leaves nothing made: the sections, the copies and a sheet begun go.
        if (error_no != 0) {
            delete_bodies(wires);
            delete_bodies(copies);
            if (result)
                del_entity(result);
            result = nullptr;
        }
    EXCEPTION_END
    OBRIExceptionCheck("zk_loft_coedges");
    if (result && !simplified)
        zk_reverse_body(result);
    return result;
}
