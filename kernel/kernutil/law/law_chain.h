#pragma once
// Chains of one associative operator: flattening, rebuilding, comparing in any order.

class law;
class binary_law;

// TRUE when the two lists of n laws hold the same laws (==) in any order.
int same_law_list(law **a, law **b, int n);
// New array (delete[] by the caller) of the operands of l's chain, left to right; empty
// (null, n = 0) when l's class is not associative.
law **get_asso_list(binary_law *l, int *n);
// A new left-nested chain of the n laws (n at least 1) joined by proto's operator, one use
// for the caller; a single law comes back with a use added.
law *make_list_law(law **laws, int n, binary_law *proto);
