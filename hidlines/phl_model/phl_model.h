#pragma once
// The developers' console dialog, run during a computation while "phl_dialog" is on, and the
// test driver that reads models from text save files and lists their faces, edges and points.
// Questions are read from standard input through the input callbacks; prompts and dumps go to
// the debug file.

#include "kernel/kernutil/option/option.h"

class ENTITY_LIST;

// "phl_model_dir", a string, empty at load: the directory of model files new_model tries after
// the current one.
extern option_header phl_model_dir_option;

// Non-zero when the last "face" command chose faces (added to chosen).
int get_dialog(ENTITY_LIST &faces, ENTITY_LIST &chosen);

// The test driver.
int new_model();
int from_entities_to_faces(ENTITY_LIST &faces);
int from_entities_to_bodies(ENTITY_LIST &bodies);
int list_entities(ENTITY_LIST &faces);
int list_faces(ENTITY_LIST &faces);
int list_edges(ENTITY_LIST &faces);
int list_points(ENTITY_LIST &faces);
int get_edges_of_faces(ENTITY_LIST &faces, ENTITY_LIST &edges);
int get_points_of_edges(ENTITY_LIST &edges, ENTITY_LIST &points);
// The bodies new_model holds, and forgetting them without deleting (for tests that lose them).
int number_of_model_bodies();
void forget_model_bodies();

// The abort value of the number readers.
constexpr int phl_dialog_abort = -29891;
