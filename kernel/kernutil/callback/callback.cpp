/*
 * Keeps the linked lists through which an application hooks into exit, text input and text output,
 * and through which plain functions run on stop and restart. The toolkit lists own their
 * callbacks: add and append take ownership, while remove, clear and the list's destructor delete.
 * The stream lists match callbacks by their FILE pointer and turn to the C runtime when no
 * callback serves the request. Plain function nodes work the other way round: a node is owned
 * elsewhere, links itself in when built and unlinks itself when destroyed.
 */
#include "kernel/kernutil/callback/callback.h"

#include <stdlib.h>
#include <string.h>

// ---------------------------------------------------------------- toolkit callbacks and lists

toolkit_callback::~toolkit_callback() {}

// clear is not virtual and touches only the chain, so it still works here, after the derived
// list's own destructor has run.
toolkit_callback_list::~toolkit_callback_list() { clear(); }

// A callback has a single next_ link, so it can sit in one list at a time. A null or already held
// callback leaves the list as it was.
void toolkit_callback_list::add(toolkit_callback *cb) {
    if (!cb)
        return;
    // Adding a callback the list already holds would close the chain into a ring.
    for (toolkit_callback *c = first_; c; c = c->next_)
        if (c == cb)
            return;
    cb->next_ = first_;
    first_ = cb;
}

void toolkit_callback_list::append(toolkit_callback *cb) {
    if (!cb)
        return;
    // One walk both looks for a duplicate and finds the end: link finishes on the null next_ of
    // the last node, or on first_ when the list is empty, so one store covers both cases.
    toolkit_callback **link = &first_;
    for (; *link; link = &(*link)->next_)
        if (*link == cb)
            return;
    cb->next_ = nullptr;
    *link = cb;
}

void toolkit_callback_list::remove(toolkit_callback *cb) {
    if (!cb)
        return;
    // link addresses the pointer that leads to the current node, so unlinking the first node needs
    // no separate case.
    for (toolkit_callback **link = &first_; *link; link = &(*link)->next_) {
        if (*link == cb) {
            *link = cb->next_;
            break;
        }
    }
    cb->next_ = nullptr;
    // The list took ownership when it was handed the callback, whether or not it was added.
    delete cb;
}

void toolkit_callback_list::clear() {
    // Detach the chain first, so that a callback's destructor finds a consistent (empty) list.
    toolkit_callback *c = first_;
    first_ = nullptr;
    while (c) {
        // Read before the delete, which takes the node and its link away.
        toolkit_callback *n = c->next_;
        c->next_ = nullptr;
        delete c;
        c = n;
    }
}

// ---------------------------------------------------------------- plain function lists

callback::callback(void (*f)(), callback *&head) : func(f), next(head), prev(nullptr), head_ref(&head) {
    if (head)
        head->prev = this;
    // head is the caller's own pointer, taken by reference, so this store changes the list itself;
    // head_ref keeps its address for the destructor.
    head = this;
}

// Joins the two neighbours. A node without prev should be the first, and the head moves on only if
// it still points at this node.
callback::~callback() {
    if (prev)
        prev->next = next;
    else if (head_ref && *head_ref == this)
        *head_ref = next;
    if (next)
        next->prev = prev;
    next = prev = nullptr;
}

void callback::execute() const {
    if (func)
        func();
}

void call_callbacks(callback *head) {
    for (callback *c = head; c;) {
        callback *n = c->next;  // a function may destroy its own node
        c->execute();
        c = n;
    }
}

namespace {
// Registry heads: constant-initialised plain data, ready before any static registration runs.
callback *stop_list_head = nullptr;
callback *restart_list_head = nullptr;
}  // namespace

// The node is a member, so the function leaves its list when the stop_callback or restart_callback
// object is destroyed.
stop_callback::stop_callback(void (*f)()) : node_(f, stop_list_head) {}
restart_callback::restart_callback(void (*f)()) : node_(f, restart_list_head) {}

void call_stop_callbacks() { call_callbacks(stop_list_head); }
void call_restart_callbacks() { call_callbacks(restart_list_head); }

// ---------------------------------------------------------------- exit callbacks

exit_callback::~exit_callback() {}
int exit_callback::execute(int) { return 1; }

exit_callback_list::~exit_callback_list() {}

// An empty list allows the exit. The next node is read before the call, so a callback may remove
// itself while it runs.
int exit_callback_list::execute(int status) {
    for (toolkit_callback *c = first_; c;) {
        toolkit_callback *n = c->next();
        if (!static_cast<exit_callback *>(c)->execute(status))
            return 0;
        c = n;
    }
    return 1;
}

// ---------------------------------------------------------------- input callbacks

input_callback::~input_callback() {}
int input_callback::do_getc() { return -1; }
int input_callback::do_ungetc(int) { return -1; }
int input_callback::do_feof() { return 0; }
int input_callback::do_ferror() { return 0; }
void input_callback::do_clearerr() {}

input_callback_list::~input_callback_list() {}

// Since add puts new callbacks at the head, a later one hides an older one for the same stream.
// Input is answered by this one callback alone, whereas output goes to every match.
input_callback *input_callback_list::find(FILE *fp) const {
    for (toolkit_callback *c = first_; c; c = c->next()) {
        input_callback *ic = static_cast<input_callback *>(c);
        if (ic->stream == fp)
            return ic;
    }
    return nullptr;
}

// A null stream has no runtime fallback: it answers end of file and no error.
int input_callback_list::do_getc(FILE *fp) {
    if (input_callback *ic = find(fp))
        return ic->do_getc();
    return fp ? getc(fp) : EOF;
}

int input_callback_list::do_ungetc(int c, FILE *fp) {
    if (input_callback *ic = find(fp))
        return ic->do_ungetc(c);
    return fp ? ungetc(c, fp) : EOF;
}

int input_callback_list::do_feof(FILE *fp) {
    if (input_callback *ic = find(fp))
        return ic->do_feof();
    return fp ? feof(fp) : 0;
}

int input_callback_list::do_ferror(FILE *fp) {
    if (input_callback *ic = find(fp))
        return ic->do_ferror();
    return fp ? ferror(fp) : 0;
}

void input_callback_list::do_clearerr(FILE *fp) {
    if (input_callback *ic = find(fp))
        ic->do_clearerr();
    else if (fp)
        clearerr(fp);
}

// ---------------------------------------------------------------- output callbacks

output_callback::~output_callback() {}

// print_string and write_data are each written in terms of the other, so a derived class must
// override at least one of them; with neither overridden the calls would recurse without end.
int output_callback::print_string(char const *s) { return write_data(s, 1, (int)strlen(s)); }

// Makes a zero-terminated copy, because print_string takes a C string and data need not end in
// zero. Size 4 and count 3 take a 13-byte block; a size or count of 0 or less gives the empty
// text. The answer is count whatever print_string returns, or 0 when memory runs out, which the
// list does not accept as an answer.
int output_callback::write_data(void const *data, int size, int count) {
    size_t n = (size > 0 && count > 0) ? (size_t)size * (size_t)count : 0;
    char *text = (char *)malloc(n + 1);
    if (!text)
        return 0;
    if (n)
        memcpy(text, data, n);
    text[n] = 0;
    print_string(text);
    free(text);
    return count;
}

int output_callback::flush() { return 0; }

output_callback_list::~output_callback_list() {}

// A null stream has no runtime fallback: unanswered output to it is dropped (-1).
int output_callback_list::print_string(FILE *fp, char const *s) {
    bool served = false;
    int best = 0;
    for (toolkit_callback *c = first_; c;) {
        toolkit_callback *n = c->next();
        output_callback *oc = static_cast<output_callback *>(c);
        if (oc->stream == fp) {
            int r = oc->print_string(s);
            if (!served || r > best)
                best = r;
            served = true;
        }
        c = n;
    }
    // Answers of 5 and 2 return 5. Answers of 0 and -1 leave best at 0, so the runtime prints the
    // text as if no callback had been there.
    if (served && best > 0)
        return best;
    return fp ? fprintf(fp, "%s", s) : -1;
}

int output_callback_list::write_data(FILE *fp, void const *data, int size, int count) {
    bool served = false;
    int best = 0;
    for (toolkit_callback *c = first_; c;) {
        toolkit_callback *n = c->next();
        output_callback *oc = static_cast<output_callback *>(c);
        if (oc->stream == fp) {
            int r = oc->write_data(data, size, count);
            if (!served || r > best)
                best = r;
            served = true;
        }
        c = n;
    }
    if (served && best > 0)
        return best;
    if (!fp || size <= 0 || count <= 0)
        return fp ? 0 : -1;
    // fwrite counts whole items, not bytes, so a full write answers count, just as the base
    // write_data does.
    return (int)fwrite(data, (size_t)size, (size_t)count, fp);
}

int output_callback_list::flush(FILE *fp) {
    bool served = false;
    for (toolkit_callback *c = first_; c;) {
        toolkit_callback *n = c->next();
        output_callback *oc = static_cast<output_callback *>(c);
        if (oc->stream == fp) {
            oc->flush();
            served = true;
        }
        c = n;
    }
    // With no callback served, a null fp makes fflush flush all open output streams.
    return served ? 0 : fflush(fp);
}

// ---------------------------------------------------------------- the process-wide lists

exit_callback_list &get_exit_callback_list() {
    // A function-local static is built at the first call, so a static initialiser elsewhere can
    // register a callback whatever the load order.
    static exit_callback_list list;
    return list;
}

input_callback_list &get_input_callback_list() {
    static input_callback_list list;
    return list;
}

output_callback_list &get_output_callback_list() {
    static output_callback_list list;
    return list;
}

void add_obri_exit_cb(exit_callback *cb) { get_exit_callback_list().add(cb); }
// This also deletes cb, so the caller must not use it afterwards.
void remove_obri_exit_cb(exit_callback *cb) { get_exit_callback_list().remove(cb); }
void add_obri_input_cb(input_callback *cb) { get_input_callback_list().add(cb); }
void remove_obri_input_cb(input_callback *cb) { get_input_callback_list().remove(cb); }
void add_obri_output_cb(output_callback *cb) { get_output_callback_list().add(cb); }
void remove_obri_output_cb(output_callback *cb) { get_output_callback_list().remove(cb); }
