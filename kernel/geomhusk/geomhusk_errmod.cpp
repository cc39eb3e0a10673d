/*
 * Defines the messages of this module and registers them under its name; the identifiers in the
 * header reach them by position.
 */
#include "kernel/geomhusk/geomhusk_errmod.h"

namespace {
// The row number is the index given to message_code in the header: NOT_VALID_ENTITY is the ninth
// row and uses 8. Inserting, removing or moving a row shifts the meaning of the identifiers after
// it, so add new rows just before the null pair that closes the table.
message_list const geomhusk_messages[] = {
    {"ZERO_PLANE", "Cannot make zero area Plane"},
    {"PLANE_NORMAL_ZERO", "Cannot make Plane with zero length normal"},
    {"NOT_A_CURVE", "ENTITY cannot be converted to a BOUNDED_CURVE"},
    {"NOT_A_LINE", "The ENTITY is not a line"},
    {"NOT_AN_ELLIPSE", "The ENTITY is not an ellipse"},
    {"NOT_TOP_LEVEL", "Cannot modify an ENTITY owned by another ENTITY"},
    {"NO_TRIM_ITEM", "Nothing specified to trim to"},
    {"NO_INTERSECTIONS", "No intersections found between curves"},
    {"NOT_VALID_ENTITY", "Not a valid ENTITY type for this operation"},
    {"COLLINEAR_POINTS", "Collinear points"},
    {"COINCIDENT_POINTS", "Coincident points"},
    {"INSUFFICIENT_DATA", "Not enough input arguments specified"},
    {"NO_SOLUTION_FOUND", "No solution found"},
    {"NOT_SOLID_EDGE", "EDGE is not part of a solid"},
    {"NOT_PLANAR", "Curves are not in the same plane"},
    {"BAD_TORUS_RADII", "Abs value of major radius greater than minor radius and major radius < 0"},
    {"NOT_ON_CURVE", "Point given is not on curve."},
    {"ZERO_LENGTH_EDGE", "Cannot create zero length edge."},
    {"ZERO_LENGTH_AXIS", "Zero length axis."},
    {"FACES_SWEPT_AS_SOL", "Faces always swept as solids."},
    {"INSUFFICIENT_SPLGRID_DATA", "Not enough data in splgrid."},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_geomhusk_errmod("kernel/geomhusk", geomhusk_messages);
