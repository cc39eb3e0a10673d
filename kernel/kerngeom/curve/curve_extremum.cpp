/*
 * Frees a whole list, reading each next pointer before its element is deleted.
 */
#include "kernel/kerngeom/curve/curve_extremum.h"

void delete_curve_extrema(curve_extremum *list) {
    while (list) {
        curve_extremum *next = list->next;
        delete list;
        list = next;
    }
}
