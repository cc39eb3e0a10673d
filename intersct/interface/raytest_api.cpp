/*
 * Gives ray tests and the face distance a callable form with outcomes, beside two helpers for
 * faces in model space. The four ray functions share one path: optional argument checks, a ray
 * built on the stack, the ray test, and then either the raw hit list or, through hits_to_list, an
 * entity list with a parameter array. The checks run only while api_check_on() holds. The two
 * helpers have no api frame, so an error raised in them goes on to their caller.
 */
#include "intersct/interface/raytest_api.h"

#include <memory>

#include "intersct/kerndata/raytest/ray.h"
#include "intersct/kerndata/raytest/raytest.h"
#include "intersct/zk_husk/query/face_distance.h"
#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/matrix.h"

namespace {

void check_ray(unit_vector const &dir, double radius) {
    check_pos_length(dir.len(), "direction");
    check_pos_length(radius, "radius");
}

void check_ents(int n, ENTITY *const ents[]) {
    // The array is tested before an element is read, and also for n = 0, where the loop does
    // nothing.
    check_array_exists(const_cast<ENTITY **>(ents));
    for (int i = 0; i < n; ++i)
        check_entity(ents[i]);
}

// Consumes the hits: entities to the list, parameters to the array.
void hits_to_list(hit *hits, ENTITY_LIST &list, double *&params) {
    // Frees what is still chained if the allocation or list.add raises. The loop moves h.l forward
    // before it deletes a node, so no node is freed twice.
    struct held {
        hit *l;
        ~held() { delete_hit_list(l); }
    } h{hits};
    int const n = enquire_hit_list(hits);
    if (n == 0)
        return;
    if (params == nullptr)
        params = static_cast<double *>(obri_malloc((unsigned)(n * sizeof(double))));
    int i = 0;
    while (h.l) {
        hit *one = h.l;
        h.l = one->next;
        // The list keeps an entity once while params gets a value for every hit: hits on F, G, F
        // give two entities and three parameters, so equal indices need not belong together.
        list.add(one->entity_hit);
        params[i++] = one->ray_param;
        // Cut from the chain first, so that the deletion concerns this node alone.
        one->next = nullptr;
        delete one;
    }
}

}  // namespace

outcome api_raytest_body(position const &root, unit_vector const &dir, double radius, int hits_wanted, BODY *body,
                         hit *&hits) {
    API_BEGIN
        if (api_check_on()) {
            check_body(body);
            check_ray(dir, radius);
        }
        ray r(root, dir, radius, hits_wanted);
        hits = raytest_body(r, body);
    API_END
    return result;
}

outcome api_raytest_ents(position const &root, unit_vector const &dir, double radius, int hits_wanted, int n,
                         ENTITY *const ents[], hit *&hits) {
    API_BEGIN
        if (api_check_on()) {
            check_ray(dir, radius);
            check_ents(n, ents);
        }
        ray r(root, dir, radius, hits_wanted);
        hits = raytest(r, n, ents);
    API_END
    return result;
}

outcome api_ray_test_body(position const &root, unit_vector const &dir, double radius, int hits_wanted, BODY *body,
                          ENTITY_LIST &list, double *&params) {
    API_BEGIN
        if (api_check_on()) {
            check_body(body);
            check_ray(dir, radius);
        }
        ray r(root, dir, radius, hits_wanted);
        hits_to_list(raytest_body(r, body), list, params);
    API_END
    return result;
}

outcome api_ray_test_ents(position const &root, unit_vector const &dir, double radius, int hits_wanted, int n,
                          ENTITY *const ents[], ENTITY_LIST &list, double *&params) {
    API_BEGIN
        if (api_check_on()) {
            check_ray(dir, radius);
            check_ents(n, ents);
        }
        ray r(root, dir, radius, hits_wanted);
        hits_to_list(raytest(r, n, ents), list, params);
    API_END
    return result;
}

outcome api_face_face_distance(FACE *f1, FACE *f2, position &p1, position &p2, double &distance) {
    // Unlike the ray functions, this one checks no argument, whatever api_check_on() says.
    api_trace_entry(__func__);
    error_begin();
    api_bb_begin(1);
    API_FRAME_TRY_(1)
        distance = face_face_distance(f1, f2, p1, p2);
    API_FRAME_CATCH_(1)
    api_bb_end(result, 1);
    error_end();
    if (api_module_header.level >= DEBUG_FLOW && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "leaving api_face_face_distance\n");
    return result;
}

int get_face_normal(FACE *face, position const &pos, position &foot, unit_vector &normal) {
    transf const tr = get_owner_transf(face);
    position nearest;
    check_outcome(api_find_cls_ptto_face(pos, face, nearest));
    // The nearest point is in model space, so the surface is brought there with the owner's
    // transform. The face's sense reverses the surface where needed, which makes the normal point
    // outward.
    std::unique_ptr<surface> sf(face->geometry()->trans_surface(tr, face->sense()));
    sf->point_perp(nearest, foot, normal);
    return 1;
}

void face_prop_glob_space(int all, FACE *face, double &area, position &centroid, double &moment_a, double &moment_b,
                          unit_vector &axis_a, unit_vector &axis_b) {
    ENTITY *top = get_owner(face);
    // A face whose topmost owner is not a body keeps its values as they are.
    if (top == nullptr || !is_BODY(top))
        return;
    TRANSFORM *placed = static_cast<BODY *>(top)->transform();
    if (placed == nullptr)
        return;
    transf const &t = placed->transform();
    // An area grows by s² and a second moment by s⁴: with s = 2 an area of 3 becomes 12 and a
    // moment of 5 becomes 80.
    double const s = t.scaling();
    area *= s * s;
    // With all at 0 the remaining arguments are neither read nor written.
    if (all == 0)
        return;
    centroid = centroid * t;
    moment_a *= s * s * s * s;
    moment_b *= s * s * s * s;
    // The cross product as third row completes a frame, so that both axes turn in one matrix
    // product; its rows 0 and 1 are the turned axes.
    matrix const axes(axis_a, axis_b, normalise(axis_a * axis_b));
    matrix const turned = axes * t.affine();
    axis_a = normalise(turned.row(0));
    axis_b = normalise(turned.row(1));
}
