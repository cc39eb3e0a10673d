/*
 * Implements the curve entity around an undefc value, which is described by a point, a direction
 * and a curvature vector at each end. Each setter replaces one of these six values through
 * backed_up_set and leaves the other five alone. The shared entity work comes from the macros.
 */
#include "kernel/kerndata/geometry/undefc_ent.h"

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF_LISTS(UNDEFC, CURVE, "undefc", "undefc", "CURVE")
CURVE_ENTITY_DEF(UNDEFC, undefc)
GEOMETRY_ENTITY_RECORD(UNDEFC, CURVE, "undefc")

UNDEFC::UNDEFC(position const &start, unit_vector const &start_dir, vector const &start_curv, position const &end,
               unit_vector const &end_dir, vector const &end_curv)
    : def_(start, start_dir, start_curv, end, end_dir, end_curv) {}

void UNDEFC::set_start_point(position const &v) { backed_up_set(this, def_.start_point, v); }

void UNDEFC::set_start_dir(unit_vector const &v) { backed_up_set(this, def_.start_dir, v); }

// Nothing here relates the curvature to the direction at the same end; a caller changing one must
// set the other itself if they belong together.
void UNDEFC::set_start_curv(vector const &v) { backed_up_set(this, def_.start_curv, v); }

void UNDEFC::set_end_point(position const &v) { backed_up_set(this, def_.end_point, v); }

void UNDEFC::set_end_dir(unit_vector const &v) { backed_up_set(this, def_.end_dir, v); }

void UNDEFC::set_end_curv(vector const &v) { backed_up_set(this, def_.end_curv, v); }

// The base part runs even without a stream; only the curve's own fields need one.
void UNDEFC::debug_ent(FILE *fp) const {
    CURVE::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Curve type", "undefc", fp);
    debug_field("Start point", def_.start_point, fp);
    debug_field("Start direction", def_.start_dir, fp);
    debug_field("Start curvature", def_.start_curv, fp);
    debug_field("End point", def_.end_point, fp);
    debug_field("End direction", def_.end_dir, fp);
    debug_field("End curvature", def_.end_curv, fp);
}
