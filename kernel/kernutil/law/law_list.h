#pragma once
// The registry of parser prototypes: one law per parser-visible class, newest first, so that
// among equal keywords the class registered last wins.

class law;

class law_list {
public:
    law *prototype;
    law_list *next;
    explicit law_list(law *l);  // puts the node at the head
    // Withdraws the node from the registry (the prototype stays with its owner).
    ~law_list();
    law_list(law_list const &) = delete;
    law_list &operator=(law_list const &) = delete;
};

law_list *law_list_head();
// Takes every node off the registry and gives back its prototype (at unload).
void clear_law_list();
