#include "tests/kernel/kerndata/geometry/geometry_owners.h"

ENTITY_DEF(TEST_CURVE_OWNER, ENTITY, "tcowner")

TEST_CURVE_OWNER::TEST_CURVE_OWNER(CURVE *g) : geometry_(nullptr) { set_geometry(g); }

void TEST_CURVE_OWNER::set_geometry(CURVE *g) {
    if (g == geometry_)
        return;
    backup();
    if (geometry_)
        geometry_->remove(1);
    geometry_ = g;
    if (geometry_)
        geometry_->add();
}

void TEST_CURVE_OWNER::lose() {
    if (geometry_)
        geometry_->remove(1);
    ENTITY::lose();
}

void TEST_CURVE_OWNER::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type == CREATE_BULLETIN) {
        if (geometry_)
            geometry_->remove(0);
    } else if (type == DELETE_BULLETIN) {
        if (geometry_)
            geometry_->add();
    } else if (type == CHANGE_BULLETIN && other) {
        CURVE *restored = static_cast<TEST_CURVE_OWNER *>(other)->geometry_;
        if (restored != geometry_) {
            if (restored)
                restored->add();
            if (geometry_)
                geometry_->remove(0);
        }
    }
}

void TEST_CURVE_OWNER::save_common(ENTITY_LIST &list) const {
    write_id_level("tcowner", TEST_CURVE_OWNER_LEVEL);
    ENTITY::save_common(list);
    write_ptr(geometry_, list);
}

void TEST_CURVE_OWNER::restore_common() {
    ENTITY::restore_common();
    geometry_ = reinterpret_cast<CURVE *>(read_ptr());
}

void TEST_CURVE_OWNER::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    CURVE *g = static_cast<CURVE *>(read_array(array, pointer_index(geometry_)));
    geometry_ = nullptr;
    set_geometry(g);
}

void TEST_CURVE_OWNER::copy_common(ENTITY_LIST &list, TEST_CURVE_OWNER const *from) {
    ENTITY::copy_common(list, from);
    geometry_ = reinterpret_cast<CURVE *>(index_pointer(from->geometry_ ? list.lookup(from->geometry_) : -1));
}

void TEST_CURVE_OWNER::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(geometry_);
}

void TEST_CURVE_OWNER::debug_ent(FILE *fp) const { ENTITY::debug_ent(fp); }

ENTITY_DEF(TEST_POINT_OWNER, ENTITY, "tpowner")

TEST_POINT_OWNER::TEST_POINT_OWNER(APOINT *g) : geometry_(nullptr) { set_geometry(g); }

void TEST_POINT_OWNER::set_geometry(APOINT *g) {
    if (g == geometry_)
        return;
    backup();
    if (geometry_)
        geometry_->remove(1);
    geometry_ = g;
    if (geometry_)
        geometry_->add();
}

void TEST_POINT_OWNER::lose() {
    if (geometry_)
        geometry_->remove(1);
    ENTITY::lose();
}

void TEST_POINT_OWNER::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type == CREATE_BULLETIN) {
        if (geometry_)
            geometry_->remove(0);
    } else if (type == DELETE_BULLETIN) {
        if (geometry_)
            geometry_->add();
    } else if (type == CHANGE_BULLETIN && other) {
        APOINT *restored = static_cast<TEST_POINT_OWNER *>(other)->geometry_;
        if (restored != geometry_) {
            if (restored)
                restored->add();
            if (geometry_)
                geometry_->remove(0);
        }
    }
}

void TEST_POINT_OWNER::save_common(ENTITY_LIST &list) const {
    write_id_level("tpowner", TEST_POINT_OWNER_LEVEL);
    ENTITY::save_common(list);
    write_ptr(geometry_, list);
}

void TEST_POINT_OWNER::restore_common() {
    ENTITY::restore_common();
    geometry_ = reinterpret_cast<APOINT *>(read_ptr());
}

void TEST_POINT_OWNER::fix_common(ENTITY **array) {
    ENTITY::fix_common(array);
    APOINT *g = static_cast<APOINT *>(read_array(array, pointer_index(geometry_)));
    geometry_ = nullptr;
    set_geometry(g);
}

void TEST_POINT_OWNER::copy_common(ENTITY_LIST &list, TEST_POINT_OWNER const *from) {
    ENTITY::copy_common(list, from);
    geometry_ = reinterpret_cast<APOINT *>(index_pointer(from->geometry_ ? list.lookup(from->geometry_) : -1));
}

void TEST_POINT_OWNER::copy_scan(ENTITY_LIST &list) const {
    ENTITY::copy_scan(list);
    list.add(geometry_);
}

void TEST_POINT_OWNER::debug_ent(FILE *fp) const { ENTITY::debug_ent(fp); }
