#pragma once
// Extension of procedural curve definitions beyond their ends, in place. The intersection of
// two surfaces is extended by extending both surfaces and tracing their intersection on from
// the old ends; the traced pieces join the definition, so the old part keeps its approximation
// and parameters and the new parts continue them (a curve whose pieces meet becomes periodic).
// A parameter line follows its extended surface; an exact B-spline extends itself.
//
// Every function returns the definition's whole new range and writes the record's statuses
// (0: the requested end is reached, 1: it is not) unless the record is NULL_REF. Errors
// raised while marching free what the extension made and are raised again; the definition
// keeps the pieces joined before.

#include "kernel/kerngeom/intcur/extension_info.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"

class int_cur;

// The intersection of the definition's two surfaces, offset by o1 and o2 along their normals.
// A nonzero flag runs one pass and reports an end that was not blocked as reached.
interval extend_as_intersection(int_cur &ic, interval const &request, int flag, extension_info &ext, double o1,
                                double o2);

// The registered extenders of the kinds.
interval int_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext);
// First cut back to where the curve lies over both surfaces, then as an offset intersection.
interval off_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext);
// A parameter line of a spline surface follows the extended surface; any other parameter
// curve is carried as far as its extended surface reaches.
interval par_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext);
// The constant-u line of a blend surface after extending the blend along v.
interval blend_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext);
// The B-spline itself; the range before the first extension is kept in the definition.
interval exact_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext);

// Called from the intersectors' start so that the registrations are loaded.
void int_int_cur_extend_anchor();
void off_int_cur_extend_anchor();
void par_int_cur_extend_anchor();
void blend_int_cur_extend_anchor();
void exact_int_cur_extend_anchor();
