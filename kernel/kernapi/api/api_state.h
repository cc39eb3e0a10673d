#pragma once
// The api functions of the default stream's history states, in the plain frame (they are not
// themselves recorded). Their argument checks run only while "api_checking", the internal
// logging flag and the option "logging" are all on.

#include "kernel/kernapi/api/outcome.h"

class DELTA_STATE;

// Ends the current delta state and hands it out; null when nothing was recorded since the last
// noted state or with "logging" off, which is API_FAILED while the internal flag is set.
outcome api_note_state(DELTA_STATE *&ds);
// Rolls the model to ds.
outcome api_change_state(DELTA_STATE *ds);
// Deletes ds; a null state is nothing to delete and succeeds.
outcome api_delete_ds(DELTA_STATE *ds);
