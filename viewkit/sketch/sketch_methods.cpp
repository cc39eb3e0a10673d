// The sketch methods, attached at load.

#include "viewkit/sketch/sketch_methods.h"

#include <string.h>

#include <vector>

#include "kernel/geomhusk/text_ent.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/geomhusk/wcs.h"
#include "intersct/meshsupport/mesh_face_trim.h"
#include "intersct/zk_husk/utils/isolines.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/edge_enquiry.h"
#include "kernel/kerndata/top/topology_box.h"
#include "kernel/kerndata/top/wire_query.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/meshhusk/entity/meshsurf_ent.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "viewkit/display/rendering_context.h"
#include "viewkit/view/view3d.h"
#include "viewkit/view/viewport_manager.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/data/method.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/cone_ent.h"
#include "kernel/kerndata/geometry/plane_ent.h"
#include "kernel/kerndata/geometry/sphere_ent.h"
#include "kernel/kerndata/geometry/spline_ent.h"
#include "kernel/kerndata/geometry/torus_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/edge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/lump.h"
#include "kernel/kerndata/top/shell.h"
#include "kernel/kerndata/top/subshell.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerndata/top/wire.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "outside/tesskit/face_mesh_attrib.h"
#include "outside/tesskit/indexed_mesh.h"
#include "viewkit/color/attrib_rgb.h"
#include "viewkit/display/attrib_col.h"
#include "viewkit/dlist/dl_item.h"
#include "viewkit/sketch/sketch_edge.h"
#include "viewkit/sketch/sketch_sampling.h"

// Builds a display-list tree from a topology tree. A static registrar attaches one function per
// entity class under a single method id; sketch_entity calls that method on the root, and the
// functions of containers call it again on what they hold. Each hands its item back through the
// result in SKETCH_ARGS, and colour and transform travel downwards in the same arguments. While a
// shell is sketched, a file-wide list gathers odd-wire coedges for it, and mesh outlines pass
// through a shared part list. The temp_ functions skip the tree and draw straight into a view.
DL_polyline *construct_facet(indexed_polygon *polygon, transf const &t);
DL_arrow *construct_facet_norm(indexed_polygon *polygon, transf const &t);

namespace {

METHOD_ID const sketch_method("sketch", "sketch");

// The cast is unchecked: whoever calls the sketch method must pass a SKETCH_ARGS, as child and
// sketch_entity do.
SKETCH_ARGS const &pack(METHOD_ARGS const &a) { return static_cast<SKETCH_ARGS const &>(a); }

// The coedges of odd wires met while a shell is sketched; null outside the shell method.
ENTITY_LIST *odd_wires = nullptr;

// The float buffer of direct drawing, freed by every sketch_entity.
float *temp_floats = nullptr;
// Counted in floats, not points, so a polyline of n points needs 3 * n. It must be 0 whenever
// temp_floats is null, because temp_sketch_curve decides by this number alone whether to allocate.
int temp_capacity = 0;

void free_temp_floats() {
    delete[] temp_floats;
    temp_floats = nullptr;
    temp_capacity = 0;
}

// Runs for each coedge that reaches sketch_coedge, and does nothing unless a shell has set
// odd_wires. Only end vertices whose edge() is null are searched. The finds go into the very list
// that sketch_shell walks, so those added during the walk still get their turn.
void add_odd_wires(COEDGE *x) {
    if (odd_wires == nullptr || x == nullptr || x->edge() == nullptr)
        return;
    VERTEX *ends[2] = {x->start(), x->end()};
    for (VERTEX *v : ends)
        if (v != nullptr && v->edge() == nullptr)
            get_odd_wires_at_vertex(v, *odd_wires);
}

// The mesh outlines drawn by the mesh library gathered into polylines of the part display list.
std::vector<position> *mesh_points = nullptr;

// Ends the current outline. A single point makes no line and is dropped; the buffer is emptied in
// either case, ready for the next outline.
void flush_mesh_points() {
    if (mesh_points != nullptr && mesh_points->size() > 1)
        get_part_display_list().add(new DL_polyline((int)mesh_points->size(), mesh_points->data(), 0));
    if (mesh_points != nullptr)
        mesh_points->clear();
}
// A move starts a new polyline: move, line, line, move gives one polyline of three points and
// opens the next. Both hooks need mesh_points set, which holds while sketch_mesh_face has them
// installed.
void mesh_moveto(double x, double y, double z) {
    flush_mesh_points();
    mesh_points->push_back(position(x, y, z));
}
void mesh_lineto(double x, double y, double z) { mesh_points->push_back(position(x, y, z)); }

// Sketches the mesh of a face on a mesh surface into the part display list, hooks put back.
void sketch_mesh_face(FACE *face, rgb_color c, transf const *t, DL_entity *item) {
    // The two hooks receive coordinates only, so the colour is set beforehand as the foreground of
    // the views of each rendering context. This happens even when the option below leaves nothing
    // to draw.
    if (RENDERING_MANAGER *m = active_rendering_manager())
        for (rendering_context *r = m->first_rendering_context(); r != nullptr; r = r->next()) {
            viewport_iterator views(r->views());
            while (view3d *v = views.next())
                v->set_foreground_rgb(c);
        }
    // "face" passes the face as the trim and "all" passes null. Any other string, or none, returns
    // before the hooks are touched.
    char const *which = sketch_mesh_option.string();
    FACE *trim = nullptr;
    if (which != nullptr && strcmp(which, "face") == 0)
        trim = face;
    else if (which == nullptr || strcmp(which, "all") != 0)
        return;
    auto const &surf = static_cast<meshsurf const &>(face->geometry()->equation());
    std::vector<position> points;
    // The hooks and mesh_points are globals, so their old values are kept and put back even when
    // sketch_mesh raises an error. Otherwise mesh_points would be left pointing at the local
    // vector after it is gone.
    auto *const saved_move = graphics_moveto_func;
    auto *const saved_line = graphics_lineto_func;
    std::vector<position> *const saved_points = mesh_points;
    mesh_points = &points;
    graphics_moveto_func = mesh_moveto;
    graphics_lineto_func = mesh_lineto;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        sketch_mesh(surf, trim, t != nullptr ? *t : transf());
        // No further move follows the last outline, so without this flush it would never reach the
        // part list.
        flush_mesh_points();
    EXCEPTION_CATCH(true)
        graphics_moveto_func = saved_move;
        graphics_lineto_func = saved_line;
        mesh_points = saved_points;
    EXCEPTION_END
    DL_parent &part = get_part_display_list();
    // The part list is shared by all mesh faces. Its content is copied under this face's item
    // before the flush, so that the next face does not pick up these outlines again.
    if (part.first() != nullptr)
        if (DL_item *copy = part.deep_copy())
            item->add(copy);
    part.flush();
}

// Says whether a surface kind gets isolines at all; how many comes from the u and v options read
// in sketch_face. A surface of none of the five kinds answers 0.
int isolines_for(SURFACE const *s) {
    if (s == nullptr)
        return 0;
    if (is_PLANE(s))
        return plane_param_lines_option.on();
    if (is_CONE(s))
        return cone_param_lines_option.on();
    if (is_SPHERE(s))
        return sphere_param_lines_option.on();
    if (is_TORUS(s))
        return torus_param_lines_option.on();
    if (is_SPLINE(s))
        return spline_param_lines_option.on();
    return 0;
}

// Loses the isoline edges of a list with their vertices.
void lose_isolines(ENTITY_LIST &list) {
    list.init();
    while (ENTITY *e = list.next()) {
        auto *edge = static_cast<EDGE *>(e);
        // Both vertices are read before the edge is lost. A closed isoline can have the same
        // vertex at both ends, and the comparison below keeps it from being lost twice.
        VERTEX *v0 = edge->start(), *v1 = edge->end();
        if (v0 != nullptr)
            v0->lose();
        if (v1 != nullptr && v1 != v0)
            v1->lose();
        edge->lose();
    }
}

// A DL_entity for the entity coloured as its attributes say; c and the flag for its children.
DL_entity *start(ENTITY *e, SKETCH_ARGS const &args, rgb_color &c, int &inherited) {
    // Example: a face without a colour attribute under a red body gets red with the flag 1. With a
    // blue attribute of its own it gets blue with the flag 0, and its loops then start from blue.
    c = find_colour(e, args.color, inherited);
    auto *item = new DL_entity(e);
    item->set_color(c, inherited);
    return item;
}

// Runs the sketch method on e and hangs the result under parent. A null e, a method that returns 0
// and a null result are skipped silently, so a part that cannot be drawn does not stop its
// siblings. The argument all arrives as all_edges in the called function.
void child(ENTITY *e, DL_entity *parent, rgb_color c, int all, transf const *t) {
    if (e == nullptr)
        return;
    DL_entity *made = nullptr;
    if (e->call_method(sketch_method, SKETCH_ARGS(made, c, all, t)) && made != nullptr)
        parent->add(made);
}

// The arguments are const, but result refers to the caller's own variable, so this assignment is
// what carries the item up. The 1 tells the caller that something was made.
int finish(SKETCH_ARGS const &args, DL_entity *item) {
    args.result = item;
    return 1;
}

// Each edge of the wire once, through its first coedge.
void wire_edges(COEDGE *first, DL_entity *item, rgb_color c, transf const *t) {
    // Serves as both visited set and work queue: note appends coedges not met before while the
    // loop below walks forward, so the walk ends once each reachable coedge has had its turn. The
    // loop uses an index because push_back may move the storage. The search is linear, so the cost
    // grows with the square of the number of coedges.
    std::vector<COEDGE *> seen;
    auto note = [&seen](COEDGE *x) {
        if (x == nullptr)
            return;
        for (COEDGE *s : seen)
            if (s == x)
                return;
        seen.push_back(x);
    };
    note(first);
    for (size_t i = 0; i < seen.size(); ++i) {
        COEDGE *x = seen[i];
        note(x->next());
        note(x->previous());
        note(x->partner());
        // The edge is sketched directly and not through sketch_coedge, so the coedges of a wire
        // add nothing to odd_wires.
        if (x->edge() != nullptr && x->edge()->coedge() == x)
            child(x->edge(), item, c, 0, t);
    }
}

int sketch_body(void *e, METHOD_ARGS const &a) {
    auto *body = (BODY *)e;
    if (body == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(body, pack(a), c, inh);
    // Below a body the transform in force is the body's own, or null when it has none; the
    // functions further down hand it on unchanged.
    transf const *t = body->transform() != nullptr ? &body->transform()->transform() : nullptr;
    for (LUMP *l = body->lump(); l != nullptr; l = l->next())
        child(l, item, c, 0, t);
    for (WIRE *w = body->wire(); w != nullptr; w = w->next_in_list())
        child(w, item, c, 0, t);
    return finish(pack(a), item);
}

int sketch_wire(void *e, METHOD_ARGS const &a) {
    auto *wire = (WIRE *)e;
    if (wire == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(wire, pack(a), c, inh);
    wire_edges(wire->coedge(), item, c, pack(a).transform);
    return finish(pack(a), item);
}

int sketch_lump(void *e, METHOD_ARGS const &a) {
    auto *lump = (LUMP *)e;
    if (lump == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(lump, pack(a), c, inh);
    for (SHELL *s = lump->shell(); s != nullptr; s = s->next())
        child(s, item, c, 0, pack(a).transform);
    return finish(pack(a), item);
}

int sketch_shell(void *e, METHOD_ARGS const &a) {
    auto *shell = (SHELL *)e;
    if (shell == nullptr)
        return 0;
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(shell, pack(a), c, inh);
    transf const *t = pack(a).transform;
    // The global points at this call's list only while the block below runs. The outer value is
    // put back even after an error, since add_odd_wires would otherwise write into a list that no
    // longer exists.
    ENTITY_LIST *const outer = odd_wires;
    ENTITY_LIST list;
    odd_wires = &list;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (FACE *f = shell->face(); f != nullptr; f = f->next())
            child(f, item, c, 0, t);
        // Faces have to come before the odd wires: sketching their loops reaches sketch_coedge,
        // which fills the list that is walked next.
        for (WIRE *w = shell->wire(); w != nullptr; w = w->next_in_list())
            child(w, item, c, 0, t);
        // The odd wires, by index while the list grows.
        for (int i = 0; i < list.count(); ++i) {
            auto *x = static_cast<COEDGE *>(list[i]);
            if (x == nullptr)
                continue;
            if (sketchvmr_module_header.level >= 20 && debug_file_ptr != nullptr)
                obri_fprintf(debug_file_ptr, "sketch odd wire %p\n", (void *)x);
            // all_edges is 1 here, so the edge is drawn even when it points to another coedge as
            // its first. The call also runs add_odd_wires again and may lengthen the list from the
            // far end of the edge.
            DL_entity *made = nullptr;
            if (x->call_method(sketch_method, SKETCH_ARGS(made, c, 1, t)) && made != nullptr)
                item->add(made);
            // Follows the wire to its neighbours. Only coedges without a partner and owned
            // directly by a shell or subshell are taken, so those of face loops are left out. Two
            // neighbours name each other, so the walk ends only because the list takes an entity
            // once.
            COEDGE *around[2] = {x->previous(), x->next()};
            for (COEDGE *y : around)
                if (y != nullptr && y->partner() == nullptr && y->owner() != nullptr &&
                    (is_SHELL(y->owner()) || is_SUBSHELL(y->owner())))
                    list.add(y);
        }
    EXCEPTION_CATCH(true)
        odd_wires = outer;
    EXCEPTION_END
    return finish(pack(a), item);
}

// Two switches must both be on: the general one and that of the surface's kind. With the default
// settings a cone gets silhouettes and a plane does not.
int silhouettes_for(SURFACE const *s) {
    if (!silhouettes_option.on() || s == nullptr)
        return 0;
    if (is_PLANE(s))
        return plane_silhouettes_option.on();
    if (is_CONE(s))
        return cone_silhouettes_option.on();
    if (is_SPHERE(s))
        return sphere_silhouettes_option.on();
    if (is_TORUS(s))
        return torus_silhouettes_option.on();
    if (is_SPLINE(s))
        return spline_silhouettes_option.on();
    return 0;
}

// A face without geometry returns 0, so its loops and edges are not drawn through it either.
// Everything added below goes under the one item of the face, and the extras take the face's
// colour with the inherited flag set to 1.
int sketch_face(void *e, METHOD_ARGS const &a) {
    auto *face = (FACE *)e;
    if (face == nullptr || face->geometry() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(face, args, c, inh);
    if (is_MESHSURF(face->geometry()))
        sketch_mesh_face(face, c, args.transform, item);
    for (LOOP *l = face->loop(); l != nullptr; l = l->next())
        child(l, item, c, args.all_edges, args.transform);
    // Silhouettes depend on the direction of view, so no curve is computed here; the item is given
    // the face and the transform instead of points.
    if (silhouettes_for(face->geometry())) {
        auto *sil = new DL_silhouette(face, args.transform);
        sil->set_color(c, 1);
        item->add(sil);
    }
    // The helpers below take a reference, so a null transform becomes the identity.
    transf const t = args.transform != nullptr ? *args.transform : transf();
    if (face_normals_option.on())
        if (DL_arrow *n = construct_face_norm(face, t)) {
            n->set_color(c, 1);
            item->add(n);
        }
    if (INDEXED_MESH *mesh = GetMesh(face)) {
        // Forward facing for a default camera: a positive z component of the facet normal.
        auto forward = [](indexed_polygon *p) {
            if (p->num_vertex() < 3)
                return false;
            // The first three vertices give the normal: (0,0,0), (1,0,0), (0,1,0) yield (0,0,1),
            // which counts as forward. A facet seen edge-on has z 0 and does not. The positions
            // are used as stored, before the transform.
            position const q0 = p->get_vertex(0)->get_position();
            vector const n = (p->get_vertex(1)->get_position() - q0) * (p->get_vertex(2)->get_position() - q0);
            return n.z() > 0.0;
        };
        // The facet builders return null for a polygon with too few vertices, and the normal
        // builder also for a degenerate one; such results are passed over.
        auto add = [&](DL_item *x) {
            if (x != nullptr) {
                x->set_color(c, 1);
                item->add(x);
            }
        };
        int const n = mesh->get_num_polygon();
        // The four switches that follow are independent of each other and off by default.
        if (display_facets_option.on())
            for (int i = 0; i < n; ++i)
                add(construct_facet(mesh->get_polygon(i), t));
        if (display_fwd_facets_option.on())
            for (int i = 0; i < n; ++i)
                if (forward(mesh->get_polygon(i)))
                    add(construct_facet(mesh->get_polygon(i), t));
        if (facet_normals_option.on())
            for (int i = 0; i < n; ++i)
                add(construct_facet_norm(mesh->get_polygon(i), t));
        if (fwd_facet_normals_option.on())
            for (int i = 0; i < n; ++i)
                if (forward(mesh->get_polygon(i)))
                    add(construct_facet_norm(mesh->get_polygon(i), t));
    }
    // Both counts default to -1, so no isolines appear until one of them is set above 0, not even
    // on splines, whose own switch is on by default.
    int const nu = u_param_lines_option.count(), nv = v_param_lines_option.count();
    if ((nu > 0 || nv > 0) && isolines_for(face->geometry()))
        sketch_face_isolines(face, t, nu, nv, item);
    return finish(args, item);
}

int sketch_loop(void *e, METHOD_ARGS const &a) {
    auto *loop = (LOOP *)e;
    if (loop == nullptr || loop->start() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(loop, args, c, inh);
    COEDGE *x = loop->start();
    // The walk ends on coming back to the start or at a null next, so an open loop is handled too.
    // A coedge that returns 0 because its edge is drawn elsewhere simply adds nothing.
    do {
        DL_entity *made = nullptr;
        if (x->call_method(sketch_method, SKETCH_ARGS(made, c, args.all_edges, args.transform)) && made)
            item->add(made);
        x = x->next();
    } while (x != nullptr && x != loop->start());
    return finish(args, item);
}

// A coedge makes no item of its own. It passes its caller's result straight on to the edge, so the
// edge's item lands directly under the loop or shell.
int sketch_coedge(void *e, METHOD_ARGS const &a) {
    auto *x = (COEDGE *)e;
    if (x == nullptr || x->edge() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    // This must stay ahead of the return below, so that odd wires are noted even at coedges whose
    // edge is drawn elsewhere.
    add_odd_wires(x);
    // With all_edges 0, an edge shared by two faces is drawn only under the face whose coedge the
    // edge points to. With 1, as for a face sketched by itself, it is drawn from whichever coedge
    // is met.
    if (x->edge()->coedge() != x && !args.all_edges)
        return 0;
    return x->edge()->call_method(sketch_method, SKETCH_ARGS(args.result, args.color, 0, args.transform));
}

int sketch_edge(void *e, METHOD_ARGS const &a) {
    auto *edge = (EDGE *)e;
    if (edge == nullptr || edge->geometry() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(edge, args, c, inh);
    // The item is returned even if the curve gives no points, so an edge's item can be without
    // children.
    sketch_edge_curve(edge, args.transform, item);
    return finish(args, item);
}

int point_item(ENTITY *e, position const &p, SKETCH_ARGS const &args) {
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(e, args, c, inh);
    item->add(new DL_point(args.transform != nullptr ? p * *args.transform : p));
    return finish(args, item);
}

int sketch_vertex(void *e, METHOD_ARGS const &a) {
    auto *v = (VERTEX *)e;
    if (v == nullptr || v->geometry() == nullptr)
        return 0;
    return point_item(v, v->geometry()->coords(), pack(a));
}

int sketch_apoint(void *e, METHOD_ARGS const &a) {
    auto *p = (APOINT *)e;
    if (p == nullptr)
        return 0;
    return point_item(p, p->coords(), pack(a));
}

// The DL_wcs is itself the result, with no DL_entity around it, so the colour and the result are
// set here instead of by start and finish.
int sketch_wcs(void *e, METHOD_ARGS const &a) {
    auto *w = (WCS *)e;
    if (w == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    int inh = 0;
    rgb_color const c = find_colour(w, args.color, inh);
    auto *item = new DL_wcs(w);
    item->set_color(c, inh);
    args.result = item;
    return 1;
}

int sketch_text(void *e, METHOD_ARGS const &a) {
    auto *text = (TEXT_ENT *)e;
    if (text == nullptr || text->string() == nullptr)
        return 0;
    SKETCH_ARGS const &args = pack(a);
    rgb_color c;
    int inh = 0;
    DL_entity *item = start(text, args, c, inh);
    // Only the location is transformed; the font size is passed on as stored.
    position const at = args.transform != nullptr ? text->location() * *args.transform : text->location();
    item->add(new DL_text(at, text->string(), text->font_name(), text->font_size()));
    return finish(args, item);
}

// The constructor runs during static initialisation. Objects of one source file are built in the
// order of their definition, so sketch_method has to stay above this one, or the functions would
// be attached under an id not yet built. A further entity class needs its own line here to be
// sketched.
struct registrar {
    registrar() {
        BODY::add_method(sketch_method, sketch_body);
        WIRE::add_method(sketch_method, sketch_wire);
        LUMP::add_method(sketch_method, sketch_lump);
        SHELL::add_method(sketch_method, sketch_shell);
        FACE::add_method(sketch_method, sketch_face);
        LOOP::add_method(sketch_method, sketch_loop);
        COEDGE::add_method(sketch_method, sketch_coedge);
        EDGE::add_method(sketch_method, sketch_edge);
        VERTEX::add_method(sketch_method, sketch_vertex);
        APOINT::add_method(sketch_method, sketch_apoint);
        WCS::add_method(sketch_method, sketch_wcs);
        TEXT_ENT::add_method(sketch_method, sketch_text);
    }
} const registered;

}  // namespace

rgb_color find_colour(ENTITY *entity, rgb_color fallback, int &inherited) {
    inherited = 0;
    if (entity != nullptr) {
        // Two passes, so that an ATTRIB_RGB wins wherever it stands in the chain; a single pass
        // would take whichever kind came first.
        for (ATTRIB *a = entity->attrib(); a != nullptr; a = a->next())
            if (is_ATTRIB_RGB(a))
                return static_cast<ATTRIB_RGB *>(a)->color();
        for (ATTRIB *a = entity->attrib(); a != nullptr; a = a->next())
            if (is_ATTRIB_COL(a))
                return rgb_color(static_cast<ATTRIB_COL *>(a)->colour());
    }
    inherited = 1;
    return fallback;
}

// The root is called with all_edges 1, so a lone loop or face shows all its drawable edges. Body,
// lump and shell pass 0 to their children, which is what keeps shared edges single there.
DL_entity *sketch_entity(ENTITY *entity, rgb_color color, transf const *t) {
    DL_entity *made = nullptr;
    if (entity == nullptr)
        return nullptr;
    // The outcome is dropped: a failed sketch gives no item, and whatever it made is freed.
    API_NOP_BEGIN_AS("sketch_entity")
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            entity->call_method(sketch_method, SKETCH_ARGS(made, color, 1, t));
        EXCEPTION_CATCH(true)
            free_temp_floats();
            // The block runs after success too, so the tree may be deleted only when an error is
            // set.
            if (error_no != 0) {
                delete made;
                made = nullptr;
            }
        EXCEPTION_END
    API_NOP_END_AS("sketch_entity")
    return made;
}

DL_polyline *construct_facet(indexed_polygon *polygon, transf const &t) {
    if (polygon == nullptr || polygon->num_vertex() < 1)
        return nullptr;
    int const n = polygon->num_vertex();
    std::vector<position> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back(polygon->get_vertex(i)->get_position() * t);
    // A triangle thus gives four points, hence the n + 1 below.
    pts.push_back(pts.front());
    return new DL_polyline(n + 1, pts.data(), 0);
}

DL_arrow *construct_facet_norm(indexed_polygon *polygon, transf const &t) {
    if (polygon == nullptr || polygon->num_vertex() < 3)
        return nullptr;
    int const n = polygon->num_vertex();
    double sx = 0, sy = 0, sz = 0;
    position const p0 = polygon->get_vertex(0)->get_position();
    // The extents start from the first vertex and not from 0, so a facet far from the origin still
    // gets its own size.
    double lo[3] = {p0.x(), p0.y(), p0.z()}, hi[3] = {p0.x(), p0.y(), p0.z()};
    for (int i = 0; i < n; ++i) {
        position const p = polygon->get_vertex(i)->get_position();
        double const c[3] = {p.x(), p.y(), p.z()};
        for (int k = 0; k < 3; ++k) {
            lo[k] = c[k] < lo[k] ? c[k] : lo[k];
            hi[k] = c[k] > hi[k] ? c[k] : hi[k];
        }
        sx += p.x(), sy += p.y(), sz += p.z();
    }
    position const centre(sx / n, sy / n, sz / n);
    // Extents of 10, 7.3205 and 0 give a length of 1.
    double const length = ((hi[0] - lo[0]) + (hi[1] - lo[1]) + (hi[2] - lo[2])) / 17.3205;
    // For the square (0,0), (2,0), (2,2), (0,2) the centre is (1,1), and (-1,-1,0) x (1,-1,0)
    // gives (0,0,2), so a counter-clockwise polygon points towards the viewer. The length of the
    // product is an area and is therefore compared with resabs squared, before normalise would
    // have to divide by it.
    vector const cross = (p0 - centre) * (polygon->get_vertex(1)->get_position() - centre);
    // In line with the centre there is no normal to draw.
    if (cross.len() < resabs * resabs)
        return nullptr;
    vector v = length * normalise(cross);
    v *= t;
    return new DL_arrow(centre * t, v, length, ARROW_NO_HEAD, ARROW_SIZE_NORMAL);
}

DL_parent &get_part_display_list() {
    // Made on first use and shared by all callers. It is held by pointer, so no destructor runs
    // for it at exit.
    static DL_parent *list = new DL_parent();
    return *list;
}

// The transform goes into the making of the isolines, so their edges are then drawn with a null
// one; passing t again would apply it twice. The edges are temporary and are lost after drawing,
// whether or not an error occurred.
void sketch_face_isolines(FACE *face, transf const &t, int nu, int nv, DL_parent *parent) {
    if (sketchvmr_module_header.level >= 30 && debug_file_ptr != nullptr)
        obri_fprintf(debug_file_ptr, "sketch_face_isolines(face=%p, ftrans=%p, nu=%d, nv=%d)\n", (void *)face,
                     (void const *)&t, nu, nv);
    if (face == nullptr)
        return;
    ENTITY_LIST list;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        zk_face_nu_nv_isolines(nu, nv, face, t, &list);
        list.init();
        while (ENTITY *e = list.next())
            sketch_edge_curve(static_cast<EDGE *>(e), nullptr, parent);
    EXCEPTION_CATCH(true)
        lose_isolines(list);
    EXCEPTION_END
}

DL_arrow *construct_face_norm(FACE *face, transf const &t) {
    if (face == nullptr || face->geometry() == nullptr)
        return nullptr;
    DL_arrow *made = nullptr;
    // A copy, because it is transformed and perhaps negated below and the face's own surface must
    // not change.
    surface *s = face->geometry()->equation().make_copy();
    ENTITY_LIST list;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        *s *= t;
        // The normal of a reversed face is opposite to that of its surface.
        if (face->sense() != 0)
            s->negate();
        box const b = get_face_box(face, &t);
        // A box of 1 by 2 by 2 has a diagonal of 3 and gives an arrow of length 1.
        double const length = (b.high() - b.low()).len() / 3.0;
        // One isoline each way is asked for, but only the first in the list is used: the arrow
        // stands at its middle parameter and takes its direction there.
        zk_face_nu_nv_isolines(1, 1, face, t, &list);
        position p;
        unit_vector n, d;
        EDGE *iso = list.count() > 0 ? static_cast<EDGE *>(list[0]) : nullptr;
        if (iso != nullptr && iso->geometry() != nullptr) {
            double t0 = iso->start_param(), t1 = iso->end_param();
            // Only the middle is needed, so the ends are negated without being swapped: 2 and 5
            // give -3.5 either way.
            if (iso->sense() != 0) {
                t0 = -t0;
                t1 = -t1;
            }
            curve const &c = iso->geometry()->equation();
            p = c.eval_position(0.5 * (t0 + t1));
            n = s->point_normal(p);
            d = c.point_direction(p);
        } else {
            // Without a usable isoline the arrow goes to the middle of the first edge that has
            // geometry, or failing that to the middle of the surface's parameter range. The inner
            // walk stops at a null next or on coming back to the start.
            EDGE *first = nullptr;
            for (LOOP *l = face->loop(); l != nullptr && first == nullptr; l = l->next()) {
                COEDGE *x = l->start();
                while (x != nullptr) {
                    if (x->edge() != nullptr && x->edge()->geometry() != nullptr) {
                        first = x->edge();
                        break;
                    }
                    x = x->next();
                    if (x == l->start())
                        break;
                }
            }
            par_pos const uv = first != nullptr ? s->param(edge_mid_pos(first, t)) : s->param_range().mid();
            vector du[2];
            s->eval(uv, p, du);
            n = s->eval_normal(uv);
            // Where the u derivative vanishes, as at a pole, it has no direction to normalise, so
            // the v derivative is used.
            d = du[0].len() > resabs ? normalise(du[0]) : normalise(du[1]);
        }
        arrow_head_type const head =
            face->sides() == 1 ? (face->cont() == 1 ? ARROW_BACK_MIDDLE : ARROW_FORWARD_MIDDLE) : (arrow_head_type)0;
        made = new DL_arrow(p, length * n, d, length, head, ARROW_SIZE_NORMAL);
    EXCEPTION_CATCH(true)
        delete s;
        lose_isolines(list);
        if (error_no != 0) {
            delete made;
            made = nullptr;
        }
    EXCEPTION_END
    return made;
}

void temp_sketch_curve(CURVE *c, double t0, double t1, transf const *t, view3d *view) {
    if (c == nullptr || view == nullptr)
        return;
    curve *copy = c->equation().make_copy();
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        if (t != nullptr)
            *copy *= *t;
        // A curve of another type is left undrawn, without an error.
        int const kind = copy->type();
        // Only lines, ellipses and intersection curves are drawn directly.
        if (kind == 1 || kind == 2 || kind == 11) {
            position points[sketch_max_points];
            int const n = sample_curve(*copy, t0, t1, points);
            if (n > 0) {
                if (temp_capacity < 3 * n) {
                    delete[] temp_floats;
                    // Pointer and capacity are cleared before the new allocation, so that if it
                    // fails the globals do not go on describing a freed buffer. The buffer is kept
                    // for later calls and only ever grows here.
                    temp_floats = nullptr;
                    temp_capacity = 0;
                    temp_floats = new float[3 * n];
                    temp_capacity = 3 * n;
                }
                for (int i = 0; i < n; ++i) {
                    temp_floats[3 * i] = (float)points[i].x();
                    temp_floats[3 * i + 1] = (float)points[i].y();
                    temp_floats[3 * i + 2] = (float)points[i].z();
                }
                view->draw_polyline_3d(n, temp_floats, 0);
                flush_graphics();
            }
        }
    EXCEPTION_CATCH(true)
        delete copy;
    EXCEPTION_END
}

void temp_sketch_edge(EDGE *edge, rgb_color const &color, view3d *view) {
    if (edge == nullptr || edge->geometry() == nullptr)
        return;
    API_NOP_BEGIN_AS("temp_sketch_edge")
        double t0 = edge->start_param(), t1 = edge->end_param();
        // temp_sketch_curve is given the curve and not the edge, so the sense has to be worked
        // into the range first.
        if (edge->sense() != 0) {
            double const s = -t1;
            t1 = -t0;
            t0 = s;
        }
        // No transform comes in with the arguments, so that of the edge's owner is looked up. It
        // is a local copy and lives until the drawing below is done.
        transf const owner = get_owner_transf(edge);
        if (view != nullptr)
            view->set_foreground_rgb(color);
        temp_sketch_curve(edge->geometry(), t0, t1, &owner, view);
    API_NOP_END_AS("temp_sketch_edge")
}
