/*
 * Replaces the surfaces of a set of faces in two layers. The API function checks its arguments
 * when checking is on, then turns the driver's 1 or 0 into an outcome. The driver brackets the
 * work between lop_init and lop_term, converts pipes first and only then builds and computes a
 * TWEAK on local copies of both arrays. A failure at either step, or a pending error, gives 0.
 */
#include "facemover/api/tweak_faces.h"

#include <memory>

#include "facemover/api/facemover_errmod.h"
#include "facemover/api/lop_api_frame.h"
#include "facemover/api/lop_error.h"
#include "facemover/api/lop_pipes.h"
#include "facemover/api/lop_topology.h"
#include "facemover/api/tweak.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/topology_check.h"
#include "kernel/kerndata/geometry/surface_ent.h"

outcome api_tweak_faces(int n, FACE *const *faces, SURFACE *const *tools, int *reverse, position low,
                        position high) {
    LOP_API_BEGIN("api_tweak_faces")
        if (api_check_on()) {
            if (n < 1)
                lop_error(LOP_TWK_NO_FACE, 1);
            for (int i = 0; i < n; ++i)
                check_face(faces[i]);
            // With a null tools array, a null surface is passed to the check for every face.
            for (int i = 0; i < n; ++i)
                check_entity_type(tools ? tools[i] : nullptr, 1, SURFACE_TYPE);
            lop_check_box(low, high);
        }
        result = api_result(tweak_faces(n, faces, tools, reverse, low, high));
    LOP_API_END
    return result;
}

int tweak_faces(int n, FACE *const *faces, SURFACE *const *tools, int *reverse, position low, position high) {
    lop_init();
    int done = 0;
    EXCEPTION_BEGIN
        std::unique_ptr<TWEAK> op;
    EXCEPTION_TRY
        // The conversion works on the caller's faces in place; our copy of the array is what
        // the operation is given.
        std::unique_ptr<FACE *[]> array(new FACE *[n > 0 ? n : 1]);
        // At least one slot is allocated, so n of 0 or less still gives a valid array.
        std::unique_ptr<SURFACE *[]> given(new SURFACE *[n > 0 ? n : 1]);
        for (int i = 0; i < n; ++i) {
            array[i] = faces[i];
            given[i] = tools ? tools[i] : nullptr;
        }
        done = replace_pipes(n, array.get(), 1);
        if (done) {
            int ok = 0;
            op.reset(new TWEAK(n, array.get(), given.get(), 1, reverse, low, high, ok));
            done = ok ? op->compute() : 0;
        }
    EXCEPTION_CATCH(true)
        op.reset();
        if (error_no != 0)
            done = 0;
    EXCEPTION_END
    lop_term();
    return done;
}
