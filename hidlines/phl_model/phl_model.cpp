#include "hidlines/phl_model/phl_model.h"

int get_dialog(ENTITY_LIST &, ENTITY_LIST &) { return 0; }
