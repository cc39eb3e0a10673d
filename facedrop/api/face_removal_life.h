#pragma once
// Counted start and stop of the face-removal library. The first start starts boolkit, topokit,
// crossings and solidcore in that order and ANDs their answers; later starts call nothing and
// answer what the first answered. A stop at count 0 answers 0; the last stop stops the same
// four in the same order, every one even after another fails, and answers 1 ANDed with theirs.

int initialize_face_removal();
int terminate_face_removal();

// Test hooks: the current start count, and the four libraries' start and stop calls, in
// order. Setting a table (null: the real calls) answers the table in force before.
int face_removal_use_count();
struct face_removal_dependency {
    int (*start)();
    int (*stop)();
};
face_removal_dependency const *set_face_removal_dependencies(face_removal_dependency const *table);
