#pragma once
// The pending error of local operations: a phase that fails records its error and returns 0, so
// the operation object is deleted before the driver raises the error from lop_term.

// Clears the pending error. Drivers call it first.
void lop_init();
// With raise non-zero raises err at once; with 0 records it as the pending error, replacing any
// earlier one.
void lop_error(int err, int raise);
// 1 when an error is pending.
int lop_error_set();
// The pending error number, -1 for none.
int lop_pending_error();
// Raises the pending error, if any. Drivers call it last, after deleting their object.
void lop_term();
