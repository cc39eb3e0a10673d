#pragma once
// Callback lists: the bases of every application callback list, and the stop and restart lists.

#include <stdio.h>

class toolkit_callback {
    friend class toolkit_callback_list;
    toolkit_callback *next_ = nullptr;
public:
    toolkit_callback() = default;
    virtual ~toolkit_callback();
    toolkit_callback *next() const { return next_; }
};

// Owns its callbacks. Not copyable: two lists sharing one chain would both delete it.
class toolkit_callback_list {
protected:
    toolkit_callback *first_ = nullptr;
public:
    constexpr toolkit_callback_list() {}
    virtual ~toolkit_callback_list();
    toolkit_callback_list(toolkit_callback_list const &) = delete;
    toolkit_callback_list &operator=(toolkit_callback_list const &) = delete;
    void add(toolkit_callback *cb);     // at the head
    void append(toolkit_callback *cb);  // at the tail
    void remove(toolkit_callback *cb);  // unlinks when present, then deletes it in any case
    void clear();
    toolkit_callback *first() const { return first_; }
};

// A node of a plain function list; links itself in at the head of the list given.
class callback {
public:
    void (*func)();
    callback *next;
    callback *prev;
    callback(void (*f)(), callback *&head);
    ~callback();
    // A copied node would share the neighbours' links and unlink them wrongly when destroyed.
    callback(callback const &) = delete;
    callback &operator=(callback const &) = delete;
    void execute() const;
    callback **head_ref;  // the list head, moved when this node is first
};

void call_callbacks(callback *head);

// Functions run when the modeller stops and when it restarts (newest first).
class stop_callback {
    callback node_;
public:
    explicit stop_callback(void (*f)());
};
class restart_callback {
    callback node_;
public:
    explicit restart_callback(void (*f)());
};
void call_stop_callbacks();
void call_restart_callbacks();

class exit_callback : public toolkit_callback {
public:
    ~exit_callback() override;
    virtual int execute(int status);  // TRUE allows the exit
};

class input_callback : public toolkit_callback {
public:
    FILE *stream;
    explicit input_callback(FILE *fp) : stream(fp) {}
    ~input_callback() override;
    virtual int do_getc();
    virtual int do_ungetc(int c);
    virtual int do_feof();
    virtual int do_ferror();
    virtual void do_clearerr();
};

class output_callback : public toolkit_callback {
public:
    FILE *stream;
    explicit output_callback(FILE *fp) : stream(fp) {}
    ~output_callback() override;
    virtual int print_string(char const *s);
    virtual int write_data(void const *data, int size, int count);
    virtual int flush();
};

// The process-wide lists (one object each, made on first use, deleting what they hold at unload).
class exit_callback_list : public toolkit_callback_list {
public:
    constexpr exit_callback_list() {}
    ~exit_callback_list() override;
    // Asks the callbacks from the head; FALSE at the first that vetoes (the rest are not asked).
    int execute(int status);
};

class input_callback_list : public toolkit_callback_list {
public:
    constexpr input_callback_list() {}
    ~input_callback_list() override;
    input_callback *find(FILE *fp) const;  // the newest callback serving fp, or null
    int do_getc(FILE *fp);
    int do_ungetc(int c, FILE *fp);
    int do_feof(FILE *fp);
    int do_ferror(FILE *fp);
    void do_clearerr(FILE *fp);
};

class output_callback_list : public toolkit_callback_list {
public:
    constexpr output_callback_list() {}
    ~output_callback_list() override;
    // Every callback of the stream gets the output; the largest answer wins; when none answered
    // above 0 the runtime writes it and its result is returned.
    int print_string(FILE *fp, char const *s);
    int write_data(FILE *fp, void const *data, int size, int count);
    // Flushes every callback of the stream and answers 0; with none, fflush(fp).
    int flush(FILE *fp);
};

exit_callback_list &get_exit_callback_list();
input_callback_list &get_input_callback_list();
output_callback_list &get_output_callback_list();

void add_obri_exit_cb(exit_callback *cb);
void remove_obri_exit_cb(exit_callback *cb);
void add_obri_input_cb(input_callback *cb);
void remove_obri_input_cb(input_callback *cb);
void add_obri_output_cb(output_callback *cb);
void remove_obri_output_cb(output_callback *cb);
