#include "persistid/attrib_pid.h"

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"

ENTITY_DEF(ATTRIB_PID, ATTRIB_ZK, "pid_name")

ATTRIB_PID::ATTRIB_PID(ENTITY *owner) : ATTRIB_ZK(owner), pid_(nullptr, 0, 0, 1) {
    if (owner != nullptr)
        pid_.set_pid_base(get_next_current_pid());
}

ATTRIB_PID::ATTRIB_PID(ENTITY *owner, pid_base const &pid) : ATTRIB_ZK(owner), pid_(&pid) {}

ATTRIB_PID::~ATTRIB_PID() { check_destroy(); }

void ATTRIB_PID::lose() { ATTRIB_ZK::lose(); }

void ATTRIB_PID::split_owner(ENTITY *) {}

void ATTRIB_PID::merge_owner(ENTITY *, int) {}

void ATTRIB_PID::save_common(ENTITY_LIST &list) const {
    write_id_level("pid_name", ATTRIB_PID_LEVEL);
    ATTRIB_ZK::save_common(list);
    pid_.save();
}

void ATTRIB_PID::restore_common() {
    ATTRIB_ZK::restore_common();
    pid_.restore();
}

void ATTRIB_PID::fix_common(ENTITY **array) { ATTRIB_ZK::fix_common(array); }

void ATTRIB_PID::copy_common(ENTITY_LIST &list, ATTRIB_PID const *from) {
    ATTRIB_ZK::copy_common(list, from);
    pid_attrib_copy(from, this);
}

void ATTRIB_PID::copy_scan(ENTITY_LIST &list) const { ATTRIB_ZK::copy_scan(list); }

void ATTRIB_PID::debug_ent(FILE *fp) const {
    ATTRIB_ZK::debug_ent(fp);
    if (fp == nullptr)
        return;
    debug_string("Base Name", pid_.get_base_name(), fp);
    debug_title("Time Value", fp);
    obri_fprintf(fp, "%d\n", (int)pid_.get_time_val());
    debug_int("Index", pid_.get_index(), fp);
    debug_int("Copy Number", pid_.get_copy_num(), fp);
}

int pid_attrib_save(ATTRIB_PID const *attrib, pid_base &pid) {
    if (attrib != nullptr)
        pid.set_pid_base(&attrib->pid_);
    return 0;
}

int pid_attrib_restore(pid_base const *pid, ATTRIB_PID *attrib) {
    if (attrib != nullptr)
        attrib->pid_.set_pid_base(pid);
    return 0;
}

int pid_attrib_copy(ATTRIB_PID const *, ATTRIB_PID *to) {
    if (to != nullptr)
        to->pid_.set_pid_base(get_next_current_pid());
    return 1;
}

ATTRIB_PID *get_pid_attrib(ENTITY const *e) {
    return static_cast<ATTRIB_PID *>(find_attrib(e, ATTRIB_ZK_TYPE, ATTRIB_PID_TYPE));
}

int got_pid_attrib(ENTITY const *e) { return get_pid_attrib(e) != nullptr; }

pid_base const *get_pid(ENTITY const *e) {
    ATTRIB_PID const *a = get_pid_attrib(e);
    return a ? a->get_pid() : nullptr;
}

char const *get_base_name(ENTITY const *e) {
    ATTRIB_PID const *a = get_pid_attrib(e);
    return a ? a->get_base_name() : nullptr;
}

long get_time_val(ENTITY const *e) {
    ATTRIB_PID const *a = get_pid_attrib(e);
    return a ? a->get_time_val() : 0;
}

int get_index(ENTITY const *e) {
    ATTRIB_PID const *a = get_pid_attrib(e);
    return a ? a->get_index() : 0;
}

int get_copy_num(ENTITY const *e) {
    ATTRIB_PID const *a = get_pid_attrib(e);
    return a ? a->get_copy_num() : 0;
}

int set_next_current_pid(ENTITY *e) {
    // Nothing to attach to: an attribute without owner would be held by nothing.
    if (e == nullptr || got_pid_attrib(e))
        return 0;
    API_BEGIN
        new ATTRIB_PID(e);
    API_END
    return 1;
}

void remove_pid(ENTITY *e) {
    ATTRIB *a = e ? e->attrib() : nullptr;
    while (a != nullptr) {
        ATTRIB *next = a->next();
        if (a->identity() == ATTRIB_PID_TYPE) {
            API_BEGIN
                a->lose();
            API_END
        }
        a = next;
    }
}
