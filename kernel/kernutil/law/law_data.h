#pragma once
// law_data: a use-counted item that a law refers to but that is not a law (a curve, a
// surface, a wire, a transform, a law handed in whole). Its text is its symbol, followed by
// its index while a law's text is being listed (EDGE1, SURF2).

class law_data {
    int use_count_;

    law_data(law_data const &) = delete;
    law_data &operator=(law_data const &) = delete;

protected:
    virtual ~law_data();

public:
    law_data();
    void add() { ++use_count_; }
    void remove();
    int use_count() const { return use_count_; }

    // Virtual operations, in order (after the destructor).
    virtual void save();
    virtual char const *symbol(int form) = 0;
    virtual char *string(int form);
    virtual int date();
};

// A node of the listing and of other chains of items.
class law_data_node {
public:
    law_data *item;
    law_data_node *next;
    law_data_node(law_data *d, law_data_node *n) : item(d), next(n) {}
};

// The listing state behind law::string_and_data: begun by the constructor, ended (the items
// handed out, or given back when an error unwinds) by finish() or the destructor.
// A listing begun while another is under way lists into the outer one and hands out nothing.
class law_data_listing {
    int active_;
    int nested_;

public:
    law_data_listing();
    ~law_data_listing();
    law_data_listing(law_data_listing const &) = delete;
    law_data_listing &operator=(law_data_listing const &) = delete;
    // The listed items in listing order (new array, delete[] by the caller; null when none),
    // each with the use the listing took.
    void finish(law_data ***items, int *count);
};

// The registry of data prototypes whose symbols the parser reads (newest first).
class law_data_list {
public:
    law_data *item;
    law_data_list *next;
    explicit law_data_list(law_data *d);  // puts the node at the head
};

law_data_list *law_data_list_head();
// Takes every node off the registry and gives back its prototype (at unload).
void clear_law_data_list();
