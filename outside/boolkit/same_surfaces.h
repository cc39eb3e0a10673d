#pragma once
// Whether two surface entities, each taken with the sense of its face (non-zero: reversed),
// describe one surface with one outward side: each one's points lie within resabs of the other
// and the normals there agree. The comparison is by the point sets, not by the
// parameterisations, so two planes with different u directions are the same.

class SURFACE;

int same_surfaces(SURFACE *a, int a_reversed, SURFACE *b, int b_reversed);
