#include "viewkit/input/input_events.h"

// The rubberband drivers are not part of the library yet: cursor motion and the end of a drag
// reach nobody.
void rb_update_notify(pick_event const &) {}

void rb_stop_notify() {}
