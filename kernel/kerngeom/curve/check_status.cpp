/*
 * Walks a singly linked list of findings, either to free it or to search it for a code.
 */
#include "kernel/kerngeom/curve/check_status.h"

void delete_check_status_list(check_status_list *list) {
    while (list) {
        // Read before the delete, which ends the node's life.
        check_status_list *n = list->next();
        delete list;
        list = n;
    }
}

int check_status_list_has(check_status_list const *list, check_status code) {
    for (; list; list = list->next())
        if (list->status() == code)
            return 1;
    return 0;
}
