/*
 * Puts the working coordinate system calls into frames: reading or setting the active one opens no
 * board, while creating one makes an entity and so needs the full frame.
 */
#include "kernel/kernapi/api/api_wcs.h"

#include "kernel/geomhusk/wcs.h"
#include "kernel/kernapi/api/api_frame.h"

outcome api_wcs_get_active(WCS *&wcs) {
    API_NOP_BEGIN
        wcs = wcs_get_active();
    API_NOP_END
    return result;
}

outcome api_wcs_set_active(WCS *wcs) {
    API_NOP_BEGIN
        wcs_set_active(wcs);
    API_NOP_END
    return result;
}

outcome api_wcs_create(position const &origin, position const &x_point, position const &y_point, WCS *&wcs) {
    API_BEGIN
        result = wcs_create(origin, x_point, y_point, wcs);
    API_END
    return result;
}
