/*
 * Moves single floats through whichever save file is active at the time of each call.
 */
#include "kernel/meshhusk/mesh/mesh_float_io.h"

#include "kernel/kernutil/fileio/savres_io.h"

void write_float(float value) {
    if (FileInterface *f = get_savres_file())
        f->write_float(value);
}

float read_float() {
    if (FileInterface *f = get_savres_file())
        return f->read_float();
    return 0.0f;
}
