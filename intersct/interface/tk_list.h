#pragma once
// tk_list: an intrusive doubly linked list with a cursor, for the display code's items, views
// and lights. Objects join by deriving from tk_list_object. The list owns nothing: removing an
// object never frees it. An object is in one list at a time and is added with both links null;
// a removed object keeps its old links until they are cleared.
//
// reference_list adds a reference count per object and a sweep that frees the objects nobody
// references.

class tk_list_object {
public:
    tk_list_object *next;  // null at the tail
    tk_list_object *prev;  // null at the head

    tk_list_object() : next(nullptr), prev(nullptr) {}
    tk_list_object(tk_list_object const &) = default;
    tk_list_object &operator=(tk_list_object const &) = default;
};

class reference_list_object : public tk_list_object {
public:
    int references;

    reference_list_object() : references(0) {}

    int get_references() const { return references; }
    int inc_references() { return ++references; }
    // Stays at 0.
    int dec_references();
    int add_references(int n) { return references += n; }
    // A negative result becomes 0.
    int sub_references(int n);
};

class tk_list {
protected:
    tk_list_object *head_obj;
    tk_list_object *tail_obj;
    tk_list_object *current;  // null when unset or moved off an end
    int object_count;

public:
    tk_list() : head_obj(nullptr), tail_obj(nullptr), current(nullptr), object_count(0) {}
    // A copy shares the objects.
    tk_list(tk_list const &) = default;
    tk_list &operator=(tk_list const &) = default;
    ~tk_list() {}

    int count() const { return object_count; }
    tk_list_object *get_current() const { return current; }
    void set_current(tk_list_object *obj) { current = obj; }

    // Put the cursor on the first (last) object and answer it.
    tk_list_object *head();
    tk_list_object *tail();
    // Move the cursor on (back) and answer where it lands; without a cursor null, and it stays
    // unset.
    tk_list_object *next();
    tk_list_object *prev();

    void add_head(tk_list_object *obj);
    void add_tail(tk_list_object *obj);
    // Next to the cursor, which does not move; nothing without a cursor.
    void add_after(tk_list_object *obj);
    void add_before(tk_list_object *obj);

    // Unlink and answer the first (last) object, or null for an empty list.
    tk_list_object *del_head();
    tk_list_object *del_tail();
    // Unlink and answer the object at the cursor, which moves to a neighbour; null without one.
    tk_list_object *del();

    // The tail is the top of the stack.
    void push(tk_list_object *obj) { add_tail(obj); }
    tk_list_object *pop() { return del_tail(); }
};

class reference_list : public tk_list {
public:
    // Removes every object without references and frees its memory with the general heap's
    // release (no destructor runs); the cursor is left where the sweep ends.
    void del_unreferenced_objects();
};
