#pragma once
// ATTRIB_PID: the attribute that gives its owner a persistent identifier. The identifier goes
// with saves and restores and with backups for roll back; a copied entity gets a new one, and
// neither a split nor a merge of the owner hands it on.

#include "kernel/geomhusk/attrib_zk.h"
#include "persistid/pid_base.h"

ENTITY_DECLARATIONS(ATTRIB_PID, 3)

class ATTRIB_PID : public ATTRIB_ZK {
    pid_base pid_;

    ENTITY_FUNCTIONS(ATTRIB_PID)

    friend int pid_attrib_save(ATTRIB_PID const *attrib, pid_base &pid);
    friend int pid_attrib_restore(pid_base const *pid, ATTRIB_PID *attrib);
    friend int pid_attrib_copy(ATTRIB_PID const *from, ATTRIB_PID *to);

public:
    // With an owner, a copy of the next current identifier; without one, an empty identifier.
    explicit ATTRIB_PID(ENTITY *owner = nullptr);
    ATTRIB_PID(ENTITY *owner, pid_base const &pid);
    ATTRIB_PID(ATTRIB_PID const &other) = default;
    ATTRIB_PID &operator=(ATTRIB_PID const &other) = default;

    pid_base const *get_pid() const { return &pid_; }
    char const *get_base_name() const { return pid_.get_base_name(); }
    long get_time_val() const { return pid_.get_time_val(); }
    int get_index() const { return pid_.get_index(); }
    int get_copy_num() const { return pid_.get_copy_num(); }

    void lose() override;
    // The new piece of a split gets no identifier; a merge leaves this one as it is.
    void split_owner(ENTITY *new_part) override;
    void merge_owner(ENTITY *other, int deleting_owner) override;

protected:
    ~ATTRIB_PID() override;
};

// Copies the attribute's identifier out; 0.
int pid_attrib_save(ATTRIB_PID const *attrib, pid_base &pid);
// Copies an identifier in; 0.
int pid_attrib_restore(pid_base const *pid, ATTRIB_PID *attrib);
// Gives to a new identifier (the source's is not used); 1.
int pid_attrib_copy(ATTRIB_PID const *from, ATTRIB_PID *to);

// The entity's first persistent identifier attribute, or null.
ATTRIB_PID *get_pid_attrib(ENTITY const *e);
int got_pid_attrib(ENTITY const *e);
// The identifier and its fields; null or 0 without an attribute.
pid_base const *get_pid(ENTITY const *e);
char const *get_base_name(ENTITY const *e);
long get_time_val(ENTITY const *e);
int get_index(ENTITY const *e);
int get_copy_num(ENTITY const *e);

// FALSE when the entity has an identifier already; otherwise attaches a new one and answers
// TRUE (an error while attaching is dropped).
int set_next_current_pid(ENTITY *e);
// Loses every attribute of the entity whose most derived type is ATTRIB_PID (errors dropped).
void remove_pid(ENTITY *e);
