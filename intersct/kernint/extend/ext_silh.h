#pragma once
// Extension of silhouette curves: the surface is extended and the silhouette function traced on
// from the old ends, the pieces joined as for intersections (see ext_int_cur.h).

#include "kernel/kerngeom/intcur/extension_info.h"
#include "kernel/kernutil/vector/interval.h"
#include "kernel/kernutil/vector/null_ref.h"

class int_cur;

// For a para_silh_int_cur or a persp_silh_int_cur; any other kind keeps its range, status 1.
interval extend_as_silhouette(int_cur &ic, interval const &request, int flag, extension_info &ext);

interval para_silh_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext);
interval persp_silh_int_cur_extender(int_cur &ic, interval const &request, int flag, extension_info &ext);

void para_silh_int_cur_extend_anchor();
void persp_silh_int_cur_extend_anchor();
