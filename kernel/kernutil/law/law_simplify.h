#pragma once
// The law simplifier's entry: the argument itself (its use count as on entry) when no rule
// applies, else a new law with one use for the caller.

class law;

law *law_simplify(law *in, int expand, int trace);
