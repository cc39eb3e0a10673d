/*
 * Wraps skinning, lofting and netting as calls that return an outcome and a body. Each builds
 * inside the API frame, turns a missing body into API_FAILED and hands back null in body when the
 * outcome is not ok. The two calls on wire bodies can also check their input and try a planar face
 * first.
 */
#include "lofter/lofter_api.h"

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/topology_check.h"
#include "lofter/loft_coedges.h"
#include "lofter/net_wires.h"
#include "lofter/skin_simplify.h"
#include "lofter/skin_wires.h"

outcome api_skin_wires(int num_wires, BODY *wires[], BODY *&body, int arc_length, int minimize_twist, int align,
                       int simplify) {
    API_BEGIN
        if (api_check_on())
            for (int i = 0; i < num_wires; ++i)
                check_wire_body(wires ? wires[i] : nullptr);
        body = nullptr;
        // The general builder runs when simplify is off or the planar attempt answers 0.
        if (!(simplify && zk_skin_simplify_planar(num_wires, wires, body, align)))
            zk_skin_wires(num_wires, wires, body, arc_length, minimize_twist, align, simplify);
        if (body == nullptr)
            sys_error(API_FAILED);
    API_END
    if (!result.ok())
        body = nullptr;
    return result;
}

outcome api_loft_coedges(int num_sections, Loft_Connected_Coedge_List *sections, BODY *&body, int arc_length,
                         int minimize_twist, int align, int perpendicular, int simplify) {
    API_BEGIN
        body = zk_loft_coedges(num_sections, sections, arc_length, minimize_twist, align, perpendicular, simplify);
        if (body == nullptr)
            sys_error(API_FAILED);
    API_END
    if (!result.ok())
        body = nullptr;
    return result;
}

outcome api_net_wires(int num_v_wires, BODY *v_wires[], int num_u_wires, BODY *u_wires[], BODY *&body, int align,
                      int simplify, double tol) {
    API_BEGIN
        if (api_check_on()) {
            for (int j = 0; j < num_v_wires; ++j)
                check_wire_body(v_wires ? v_wires[j] : nullptr);
            for (int i = 0; i < num_u_wires; ++i)
                check_wire_body(u_wires ? u_wires[i] : nullptr);
        }
        body = nullptr;
        // The planar attempt works without tol; only the general net builder gets it.
        if (!(simplify && zk_net_simplify_planar(num_v_wires, v_wires, num_u_wires, u_wires, body, align)))
            zk_net_wires(num_v_wires, v_wires, num_u_wires, u_wires, body, align, tol);
        if (body == nullptr)
            sys_error(API_FAILED);
    API_END
    if (!result.ok())
        body = nullptr;
    return result;
}
