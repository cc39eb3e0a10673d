#pragma once
// The table of the subtype objects written (during a save) or read (during a restore), in the
// order in which their writing or reading began; its index is the number after "ref". Every
// entry holds one use count, so objects read during a restore live until it ends.

class subtype_object;

// Both release every entry's use count and empty the table.
void init_subtype_io_table();
void empty_subtype_io_table();
// The entry's index, or -1.
int lookup_subtype_io_table(subtype_object const *obj);
// Appends the object (null reserves a slot), taking a use count of a non-null one; answers
// its index.
int add_to_subtype_io_table(subtype_object *obj);

// The entry at an index, null outside the table.
subtype_object *subtype_io_table_entry(int index);
// An index equal to the count appends; one inside replaces the entry (the old entry's use
// released, the new one's taken); any other does nothing.
void set_subtype_io_table_entry(int index, subtype_object *obj);
int subtype_io_table_count();
