#pragma once
// Counted start and stop of the core library (logical results).

// The first call (use count 0) starts nurbkit (initialize_spline) and ANDs its result into the
// remembered result, which starts TRUE; every call answers the remembered result.
int initialize_kernel();
// FALSE when not started; otherwise the last call (use count back to 0) answers nurbkit's
// terminate_spline result, earlier calls TRUE.
int terminate_kernel();
