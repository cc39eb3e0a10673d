/*
 * Runs saving and restoring inside the full frame, so each call has its own board level and an
 * error raised below becomes the outcome. The save and restore routines answer a logical value,
 * which api_result turns into 0 or API_FAILED. The argument checks made here depend on
 * api_checking.
 */
#include "kernel/kernapi/api/api_savres.h"

#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/list/entity_list.h"

namespace {

void check_members(ENTITY_LIST const &list) {
    int index = -1;
    // index and entry keep the walk's place between calls to next_from. A negative index
    // afterwards ends the loop before the returned pointer is checked.
    void *entry = nullptr;
    for (int i = 0; i < list.count(); ++i) {
        ENTITY *e = list.next_from(index, entry);
        if (index < 0)
            break;
        check_entity(e);
    }
}

}  // namespace

outcome api_save_entity_list(FILE *fp, int text, ENTITY_LIST const &list) {
    API_BEGIN
        if (api_check_on()) {
            check_members(list);
            check_file(fp, "save file");
        }
        result = api_result(save_entity_list_on_file(fp, text, list));
    API_END
    return result;
}

outcome api_restore_entity_list(FILE *fp, int text, ENTITY_LIST &list) {
    API_BEGIN
        if (api_check_on())
            check_file(fp, "restore file");
        result = api_result(restore_entity_list_from_file(fp, text, list));
    API_END
    return result;
}

outcome api_save_entity_list_file(FileInterface *file, ENTITY_LIST const &list) {
    API_BEGIN
        if (api_check_on())
            check_members(list);
        result = api_result(save_entity_list_on_file(file, list));
    API_END
    return result;
}

outcome api_restore_entity_list_file(FileInterface *file, ENTITY_LIST &list) {
    API_BEGIN
        result = api_result(restore_entity_list_from_file(file, list));
    API_END
    return result;
}

outcome api_save_version(int major, int minor) {
    // The setter's answer is not looked at: result stays 0 unless an error is raised.
    API_BEGIN
        set_save_file_version(major, minor);
    API_END
    return result;
}
