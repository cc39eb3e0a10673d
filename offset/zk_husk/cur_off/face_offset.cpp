/*
 * Offsets a face by copying it and then moving the copy's surface, edge curves and vertices. The
 * copy is made by gathering what belongs to the face, duplicating the list and rebuilding the
 * links that would lead to neighbouring faces. The order afterwards matters: the new surface is
 * computed first, the boundary is moved while the face still carries its old surface, and only
 * then is the new surface attached. Cones need special care, as their apex has no normal and may
 * open into a circle. A surface kind without an offset gives null rather than an error.
 */
#include "offset/zk_husk/cur_off/face_offset.h"

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "kernel/bounded/bounded_vbl_surface.h"
#include "kernel/bounded/surface_predicates.h"
#include "kernel/derived/off_spl_sur.h"
#include "kernel/geomhusk/zk_entity_lists.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/make_curve.h"
#include "kernel/kerndata/geometry/make_surface.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/topology_delete.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/splsur/spline.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kerngeom/surface/plane.h"
#include "kernel/kerngeom/surface/sphere.h"
#include "kernel/kerngeom/surface/torus.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/spline/bs3_surface_make_sur.h"
#include "kernel/kernutil/spline/bs_owners.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "offset/zk_husk/cur_off/offset_debug.h"
#include "offset/zk_husk/cur_off/surface_curve_offset.h"
#include "outside/buildkit/coedge_pcurve.h"
#include "outside/nurbkit/bs3_surface.h"

// While not 0, vertex blends are offset by SUR_offset_vertex_blend; otherwise they take the same
// way as other splines.
option_header smart_off_vertex_blend_option("smart_off#set_vertex_blend", 1);

namespace {

constexpr int plane_kind = 1;
constexpr int cone_kind = 2;
constexpr int sphere_kind = 3;
constexpr int torus_kind = 4;
constexpr int spline_kind = 10;

void trace(char const *text) {
    if (zk_offset_module_header.level >= 20)
        obri_fprintf(debug_file_ptr, "%s", text);
}

// A circular cone with an apex.
cone const *apex_cone(surface const *sf) {
    if (sf == nullptr || sf->type() != cone_kind)
        return nullptr;
    cone const *cn = static_cast<cone const *>(sf);
    return cn->circular() && !cn->cylinder() ? cn : nullptr;
}

// The distance from centre to apex is the radius times cosine over sine: radius 3, cosine 0.8 and
// sine 0.6 put the apex 4 behind the centre along the axis. The sine must not be 0, which
// apex_cone ensures by refusing cylinders.
position apex_of(cone const &cn) {
    return cn.base.centre + cn.base.normal * (-cn.base.major_axis.len() * cn.cosine_angle / cn.sine_angle);
}

surface *offset_cone(cone const &cn, box const &b, double d) {
    // The offset of an elliptical cone is not a cone, so it is approximated by a spline surface
    // over the box b and that is offset. The box therefore matters in this branch alone.
    if (!cn.circular()) {
        bs3_surface_owner approx(bs3_surface_make_sur(cn, b, 0.0, NULL_REF));
        if (approx.get() == nullptr)
            return nullptr;
        bs3_surface_owner moved(bs3_surface_offset(approx.get(), d, resfit));
        approx.reset(nullptr);
        if (moved.get() == nullptr)
            return nullptr;
        return new spline(moved.release());
    }
    position const &B = cn.base.centre;
    vector const &M = cn.base.major_axis;
    unit_vector const &A = cn.base.normal;
    // Moves one point of the base circle along its normal and splits the result into a part along
    // the axis and one across it. With radius 3, sine 0.6, cosine 0.8, an outward normal and d =
    // 1, the point goes 0.8 outwards and 0.6 back. The centre then moves 0.6 back, the radius
    // becomes 3.8 and the angle stays.
    vector const v = M + cn.point_normal(B + M) * d;
    double const h = v % A;
    position const centre = B + A * h;
    cone *made = new cone(centre, A, (B + v) - centre, 1.0, cn.sine_angle, cn.cosine_angle);
    // Keeps the u direction of the new cone the same as that of the old one.
    made->reverse_u = cn.reverse_u;
    return made;
}

surface *offset_spline(surface const &sf, double d) {
    if (smart_off_vertex_blend_option.count() != 0 && SUR_is_vertex_blend(sf))
        return SUR_offset_vertex_blend(sf, d);
    spline const &sp = static_cast<spline const &>(sf);
    // After an offset by 2, one by -2 returns a copy of the original surface. One by 3 instead
    // wraps the offset surface in a further offset.
    if (strcmp(sf.type_name(), "offsur-spline") == 0 && sp.get_spl_sur() != nullptr) {
        off_spl_sur const *def = static_cast<off_spl_sur const *>(sp.get_spl_sur());
        // Offsetting back cancels: the original, not an offset of an offset.
        if (fabs(def->get_offset_distance() + d) < resabs && def->get_progenitor() != nullptr)
            return def->get_progenitor()->make_copy();
    }
    return new spline(new off_spl_sur(sf, d, nullptr));
}

int entity_kind(ENTITY *e) { return e ? e->identity(1) : -1; }

// The edge curves and vertices of the working face moved onto the offset surface.
void offset_face_boundary(FACE *face, SURFACE *new_surface, double d) {
    // Must run while the face still has its old surface, since the old curves, the apex test and
    // the vertex offsets all refer to it. Coedges and vertices are collected first, so that
    // replacing geometry does not disturb the scan.
    EXCEPTION_BEGIN
        ENTITY_LIST reached;
        ENTITY_LIST edges_done;
        std::vector<COEDGE *> coedges;
        std::vector<VERTEX *> vertices;
    EXCEPTION_TRY
        zk_seed_list(face, reached);
        for (int i = 0; i < reached.count(); ++i) {
            ENTITY *e = reached[i];
            if (e == LIST_ENTRY_DELETED || e == nullptr)
                continue;
            int const kind = entity_kind(e);
            if (kind == COEDGE_TYPE)
                coedges.push_back(static_cast<COEDGE *>(e));
            else if (kind == VERTEX_TYPE)
                vertices.push_back(static_cast<VERTEX *>(e));
        }
        surface const &face_sf = face->geometry()->equation();
        surface const &new_sf = new_surface->equation();
        for (COEDGE *c : coedges) {
            EDGE *edge = c->edge();
            // An edge used by two coedges of the face, such as a seam, is moved once, through the
            // coedge met first.
            if (edge == nullptr || edges_done.lookup(edge) >= 0)
                continue;
            edges_done.add(edge);
            std::unique_ptr<pcurve> pc;
            std::unique_ptr<curve> made;
            if (c->geometry() != nullptr) {
                pc.reset(new pcurve(c->geometry()->equation()));
                // The edge's curve and the coedge differ in direction when just one of the two
                // senses is set; two reversals cancel. The copy of the pcurve is turned to run
                // along the edge's curve.
                if (c->sense() != edge->sense())
                    pc->negate();
            }
            double t0 = edge->start_param(), t1 = edge->end_param();
            // The edge's range is given in its own direction. On a reversed edge the range 2 to 5
            // is -5 to -2 on the underlying curve.
            if (edge->sense() != 0) {
                double const s = t0;
                t0 = -t1;
                t1 = -s;
            }
            curve const *old_curve = edge->geometry() ? &edge->geometry()->equation() : nullptr;
            made.reset(zk_offset_surface_curve(old_curve, pc.get(), &face_sf, &new_sf, t0, t1, d));
            if (old_curve == nullptr) {
                // A degenerate edge: only the one at a cone's apex opens into a circle.
                if (edge->start() == nullptr || !zk_at_apex(edge->start()->geometry()->coords(), &face_sf))
                    made.reset();
                else if (made && edge->sense() != c->sense())
                    made->negate();
            }
            // A degenerate edge away from an apex arrives here with nothing made and so stays
            // without geometry.
            edge->set_geometry(made ? make_curve(*made) : nullptr);
        }
        // Vertices move after the edges, because the apex test above reads the old position of an
        // edge's start vertex.
        for (VERTEX *v : vertices) {
            APOINT *p = v->geometry();
            if (p != nullptr)
                p->set_coords(zk_offset_pos(p->coords(), &face_sf, d));
        }
        // The old pcurves are in the parameters of the old surface. They are dropped here, and
        // zk_offset_face has new ones made once the spline surface is attached.
        if (is_SPLINE(new_surface))
            for (COEDGE *c : coedges)
                c->set_geometry(nullptr);
    EXCEPTION_CATCH(false)
    EXCEPTION_END
}

}  // namespace

outcome api_offset_face(FACE *face, double distance, FACE *&offset_face) {
    API_BEGIN
        offset_face = nullptr;
        if (api_check_on())
            check_face(face);
        offset_face = zk_offset_face(face, distance);
        // A null result without an error, as for a face that has no surface, is turned into an
        // outcome here.
        result = api_result(offset_face != nullptr);
    API_END
    return result;
}

FACE *zk_offset_face(FACE const *face, double d) {
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    FACE *work = zk_extract_face(const_cast<FACE *>(face));
    if (work == nullptr)
        return nullptr;
    // The distance is meant along the face normal, which on a reversed face is opposite to the
    // surface normal: 2 for the face is -2 for its surface.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (work->sense() != 0)
            d = -d;
        SURFACE *old_entity = work->geometry();
        box region;
        // The box is worked out just for elliptical cones, the one kind whose offset needs a
        // bounded region.
        if (is_CONE(old_entity) && static_cast<CONE *>(old_entity)->radius_ratio() != 1.0)
            region = get_face_box(work);
        std::unique_ptr<surface> moved(zk_offset_surface(&old_entity->equation(), region, d));
        if (moved == nullptr) {
            // No offset of this kind of surface: nothing is made.
            delete_face(work);
            work = nullptr;
        } else {
            SURFACE *new_entity = make_surface(*moved);
            moved.reset();
            // Comes before set_geometry, because the old surface is read from the face itself.
            offset_face_boundary(work, new_entity, d);
            work->set_geometry(new_entity);
            if (is_SPLINE(new_entity))
                zk_add_pcurves_to_entity(work);
        }
    EXCEPTION_CATCH(false)
        // The copy goes with the failure; the board that made it rolls it back too.
        if (work != nullptr)
            delete_face(work);
        work = nullptr;
    EXCEPTION_END
    return work;
}

// Copies a face with its loops, coedges, edges, vertices and geometry, detached from its
// neighbours. Entities are gathered in list, copies[i] is the copy of list[i], and the links
// between copies are set once all exist.
FACE *zk_extract_face(FACE *face) {
    if (face == nullptr)
        return nullptr;
    FACE *result = nullptr;
    EXCEPTION_BEGIN
        ENTITY_LIST list;
        ENTITY **copies = nullptr;
        int n = 0;
    EXCEPTION_TRY
        list.add(face);
        // The face was added first and so has index 0, where its copy is picked up at the end.
        if (face->loop())
            list.add(face->loop());
        if (face->geometry())
            list.add(face->geometry());
        // The base class scan takes in what hangs on any entity, such as attributes; the links
        // particular to a face are chosen by hand above.
        face->ENTITY::copy_scan(list);
        auto add = [&list](ENTITY *e) {
            if (e != nullptr)
                list.add(e);
        };
        // Starts after the face, which is dealt with already, and goes on over the entities that
        // the loop itself adds.
        for (int i = 1; i < list.count(); ++i) {
            ENTITY *e = list[i];
            if (e == nullptr || e == LIST_ENTRY_DELETED)
                continue;
            int const kind = entity_kind(e);
            if (kind == COEDGE_TYPE) {
                // The partner is left out on purpose: following it would pull in the adjoining
                // faces.
                COEDGE *c = static_cast<COEDGE *>(e);
                add(c->next());
                add(c->previous());
                add(c->edge());
                c->ENTITY::copy_scan(list);
            } else if (kind == EDGE_TYPE) {
                EDGE *ed = static_cast<EDGE *>(e);
                add(ed->start());
                add(ed->end());
                add(ed->geometry());
                ed->ENTITY::copy_scan(list);
            } else if (kind == VERTEX_TYPE) {
                VERTEX *v = static_cast<VERTEX *>(e);
                add(v->geometry());
                v->ENTITY::copy_scan(list);
            } else {
                e->copy_scan(list);
            }
        }
        n = list.count();
        // The empty brackets set the array to null, so the error branch can tell which copies were
        // made.
        copies = new ENTITY *[n]();
        zk_copy_list(list, copies);
        // Turns the list indices held by the copies into pointers; the links below can be followed
        // only after this.
        zk_fix_list(copies, n);
        // Partners within the face become a ring of copies; those in other faces stay behind.
        for (int i = 0; i < n; ++i) {
            if (copies[i] == nullptr || entity_kind(list[i]) != COEDGE_TYPE)
                continue;
            COEDGE *copy = static_cast<COEDGE *>(copies[i]);
            // A partner is already set when an earlier coedge of the same ring was handled.
            if (copy->partner() != nullptr)
                continue;
            COEDGE *orig = static_cast<COEDGE *>(list[i]);
            std::vector<COEDGE *> ring;
            COEDGE *p = orig;
            // If a and b lie in this face and c in another, the ring a, b, c yields the copies of
            // a and b, which become each other's partner. The guard stops a chain that never
            // returns to orig.
            for (int guard = 0; p != nullptr && guard <= n; ++guard) {
                int const j = list.lookup(p);
                if (j >= 0 && copies[j] != nullptr)
                    ring.push_back(static_cast<COEDGE *>(copies[j]));
                p = p->partner();
                if (p == orig)
                    break;
            }
            // An edge used once in this face keeps a null partner.
            if (ring.size() < 2)
                continue;
            for (size_t k = 0; k < ring.size(); ++k)
                ring[k]->set_partner(ring[(k + 1) % ring.size()]);
        }
        // An original edge may refer to a coedge of another face, and a vertex to an edge outside,
        // neither of which was copied. The back links are therefore set anew from the copied
        // coedges.
        for (int i = 0; i < n; ++i) {
            if (copies[i] == nullptr || entity_kind(list[i]) != COEDGE_TYPE)
                continue;
            COEDGE *c = static_cast<COEDGE *>(copies[i]);
            EDGE *ed = c->edge();
            if (ed == nullptr)
                continue;
            ed->set_coedge(c);
            if (c->start())
                c->start()->set_edge(ed);
            // At the end of an open chain the last vertex is not the start of a following coedge,
            // so it is served here.
            if (c->next() == nullptr && c->end())
                c->end()->set_edge(ed);
        }
        result = static_cast<FACE *>(copies[0]);
    EXCEPTION_CATCH(true)
        if (error_no != 0 && copies) {
            // The copies may still hold list indices: freed without following them.
            for (int i = 0; i < n; ++i)
                if (copies[i])
                    copies[i]->lose_restored();
            result = nullptr;
        }
        // Frees the array only; the copied entities stay.
        delete[] copies;
    EXCEPTION_END
    return result;
}

surface *zk_offset_surface(surface const *sf, box const &b, double d) {
    if (sf == nullptr)
        return nullptr;
    if (zk_offset_module_header.level >= 20)
        obri_fprintf(debug_file_ptr, "Offset distance: %f\n", d);
    // A copy even for no distance, so the caller owns the result in every case.
    if (d == 0.0)
        return sf->make_copy();
    switch (sf->type()) {
    case plane_kind: {
        trace("Plane Offset\n");
        plane *p = static_cast<plane *>(sf->make_copy());
        p->root_point = p->root_point + p->normal * d;
        return p;
    }
    case cone_kind:
        trace("Cone Offset\n");
        return offset_cone(*static_cast<cone const *>(sf), b, d);
    case sphere_kind: {
        trace("Sphere Offset\n");
        sphere *s = static_cast<sphere *>(sf->make_copy());
        // The radius is signed: for a radius of -5, whose normal points to the centre, d = 1 gives
        // -4, which is again a move of 1 along the normal.
        s->radius += d;
        return s;
    }
    case torus_kind: {
        trace("Torus Offset\n");
        torus *t = static_cast<torus *>(sf->make_copy());
        // The tube grows or shrinks about the same centre circle, so the major radius is
        // unchanged.
        t->minor_radius += d;
        return t;
    }
    case spline_kind:
        trace("Spline Offset\n");
        return offset_spline(*sf, d);
    default:
        trace("Unknown surface type\n");
        return nullptr;
    }
}

position zk_offset_pos(position const &p, surface const *sf, double d) {
    if (fabs(d) < resabs || sf == nullptr)
        return p;
    // An apex has no single normal, so it is moved by a rule of its own.
    if (cone const *cn = apex_cone(sf); cn != nullptr && zk_at_apex(p, sf)) {
        position const X = apex_of(*cn);
        unit_vector const n = cn->point_normal(cn->base.centre + cn->base.major_axis);
        // Here the offset opens the apex into a circle, as on a solid cone with positive d. The
        // answer is the point of that circle on the side of the major axis.
        if ((cn->hollow() != 0) == (d < 0.0))
            return X + n * d;
        // In the other direction the apex slides along the axis: with sine 0.6 and d = -1.5 it
        // moves 2.5 along the base normal.
        return X - cn->base.normal * (d / cn->sine_angle);
    }
    return p + sf->point_normal(p) * d;
}

// The cross product with the unit axis gives the distance of p from the axis. This finds the apex
// only for a p on the cone, where no other point lies on the axis; a point such as the base centre
// would also answer 1.
int zk_at_apex(position const &p, surface const *sf) {
    cone const *cn = apex_cone(sf);
    if (cn == nullptr)
        return 0;
    return ((p - cn->base.centre) * cn->base.normal).len() < resabs ? 1 : 0;
}
