#include "outside/topokit/apex_coedge.h"

#include <math.h>

#include "kernel/kernapi/api/kind_predicates.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/top/coedge.h"
#include "kernel/kerndata/top/face.h"
#include "kernel/kerndata/top/loop.h"
#include "kernel/kerndata/top/vertex.h"
#include "kernel/kerngeom/surface/cone.h"
#include "kernel/kernutil/vector/tolerance.h"

int coedge_start_at_apex(COEDGE *coedge) {
    if (coedge == nullptr)
        return 0;
    LOOP *loop = coedge->loop();
    FACE *face = loop ? loop->face() : nullptr;
    SURFACE *surf = face ? face->geometry() : nullptr;
    if (surf == nullptr || !is_cone(&surf->equation()))
        return 0;
    cone const &con = static_cast<cone const &>(surf->equation());
    // A cylinder has no apex; the division below needs the sine away from 0.
    if (con.cylinder())
        return 0;
    VERTEX *v = coedge->start();
    APOINT *p = v ? v->geometry() : nullptr;
    if (p == nullptr)
        return 0;
    // The radius along the major axis shrinks by the sine over the cosine per unit of height
    // along the axis (whatever the hollow and reversed flags, which negate in pairs): it is 0
    // at the apex.
    double const L = con.base.major_axis.len();
    position const apex = con.base.centre - (L * con.cosine_angle / con.sine_angle) * con.base.normal;
    return (p->coords() - apex).len() <= resabs ? 1 : 0;
}
