/*
 * Runs the query for the edges at a vertex inside an api frame, testing the arguments first only
 * when checking is on.
 */
#include "outside/buildkit/vertex_edges.h"

#include "intersct/zk_husk/query/edges_around_vertex.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kernutil/list/entity_list.h"

outcome api_q_edges_around_vertex(VERTEX *vertex, ENTITY_LIST *edges) {
    API_NOP_BEGIN
        if (api_check_on()) {
            // Held as an ENTITY so that is_VERTEX judges the object itself, not its declared type.
            ENTITY const *e = vertex;
            if (e == nullptr)
                sys_error(NULL_VERTEX);
            if (!is_VERTEX(e))
                sys_error(NOT_VERTEX);
            if (edges == nullptr)
                sys_error(NULL_ARRAY);
        }
        zk_q_edges_around_vertex(vertex, edges);
    API_NOP_END
    return result;
}
