#pragma once
// The api_ functions that save and restore entity lists and choose the save version.

#include <stdio.h>

#include "kernel/kernapi/api/outcome.h"

class ENTITY_LIST;
class FileInterface;

outcome api_save_entity_list(FILE *fp, int text, ENTITY_LIST const &list);
outcome api_restore_entity_list(FILE *fp, int text, ENTITY_LIST &list);
outcome api_save_entity_list_file(FileInterface *file, ENTITY_LIST const &list);
outcome api_restore_entity_list_file(FileInterface *file, ENTITY_LIST &list);
// BAD_SAVE_VERSION for a version this release cannot write.
outcome api_save_version(int major, int minor);
