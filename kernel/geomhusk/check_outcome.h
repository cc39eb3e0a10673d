#pragma once
// Passing on the failure of a nested api_ call: raises its error number, nothing on success.

class outcome;

void check_outcome(outcome const &result);
