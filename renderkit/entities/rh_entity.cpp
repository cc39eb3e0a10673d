/*
 * Carries render entities, whose real data sits in the renderer behind an opaque handle, through
 * saving, restoring, copying, rolling and deletion. The base writes a mark telling which form of
 * record follows, then lets the kind write or read its shader names and arguments, unless a pair
 * of external hooks takes over. Copying gives the new entity renderer data of its own or none,
 * because each destructor releases the handle it holds. Lights, backgrounds and foregrounds also
 * have an active flag, and losing one or rolling over a change of that flag updates the scene's
 * selection.
 */
#include "renderkit/entities/rh_entity.h"

#include <stdio.h>
#include <string.h>

#include <unordered_set>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "renderkit/entities/basic_values.h"
#include "renderkit/entities/rh_debug.h"
#include "renderkit/entities/rh_ent_errmod.h"
#include "renderkit/entities/rh_scene.h"
#include "renderkit/entities/shader_database.h"
#include "renderkit/intrface/rh_errors.h"

// These names are the same strings that the save_common methods write with write_id_level, so a
// change to one has to be made in both places.
ENTITY_DEF(RH_ENTITY, ENTITY, "rh_entity")
ENTITY_DEF(RH_MATERIAL, RH_ENTITY, "rh_material")
ENTITY_DEF(RH_LIGHT, RH_ENTITY, "rh_light")
ENTITY_DEF(RH_BACKGROUND, RH_ENTITY, "rh_background")
ENTITY_DEF(RH_FOREGROUND, RH_ENTITY, "rh_foreground")
ENTITY_DEF(RH_TEXTURE_SPACE, RH_ENTITY, "rh_texture_space")
ENTITY_DEF(RH_ENVIRONMENT_MAP, RH_ENTITY, "rh_env_map")

void rh_entities_anchor() {}

// Both hooks start null, and saveres_external asks for the pair, so setting only one leaves the
// ordinary records in use.
RH_ENTITY::external_save_fn RH_ENTITY::external_save_func = nullptr;
RH_ENTITY::external_restore_fn RH_ENTITY::external_restore_func = nullptr;

namespace {

// Saved strings of render data: at most 1023 characters, 255 for an older form's shader name.
constexpr int string_room = 1024;
constexpr int old_name_room = 256;

// The render data's marks: 4 a shader record, 2 an older one, 1 the external hooks', 0 none.
constexpr int shader_record = 4;
// The marks stand in saved records, so renumbering one would make existing data read as another
// form.
constexpr int older_record = 2;
constexpr int external_record = 1;
constexpr int no_record = 0;

// The shader's name, then each argument's name and value, in the table's order.
void save_block(void *handle, Shader_Type kind) {
    // If the query leaves these starting values untouched, the block is just an empty name with no
    // pairs after it.
    char const *name = nullptr, **arg_names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    pi_get_husk_shader_arguments(handle, kind, name, count, arg_names, args);
    write_string(name ? name : "");
    for (int i = 0; i < count; ++i) {
        write_string(arg_names[i]);
        args[i].save();
    }
}

// As many pairs as the instance's shader has arguments; each value stored where its argument's
// type agrees.
void restore_block(void *handle, Shader_Type kind) {
    // The record holds no count: the number of pairs comes from the instance, which must therefore
    // already have its shader chosen. With three arguments, three names and three values are read,
    // and reading stays in step only if as many were saved.
    char const *name = nullptr, **arg_names = nullptr;
    int count = 0;
    Render_Arg *args = nullptr;
    pi_get_husk_shader_arguments(handle, kind, name, count, arg_names, args);
    for (int i = 0; i < count; ++i) {
        char arg_name[string_room];
        read_string(arg_name, string_room);
        Render_Arg value;
        value.restore();
        pi_set_husk_shader_argument(handle, kind, arg_name, &value);
        // The restored string must outlive the call above that passes it on, and value is made
        // anew on each turn, so it is released here once per pair.
        value.free_string();
    }
}

void read_name(char *buffer, int room) { read_string(buffer, room); }

// Narrows to float because the pi_set_standard_ calls that take these numbers are given float
// arrays.
void read_reals(float *to, int n) {
    for (int i = 0; i < n; ++i)
        to[i] = (float)read_real();
}

void *copied_light(void *h) { return pi_copy_light(h); }
void *copied_background(void *h) { return pi_copy_background(h); }
void *copied_foreground(void *h) { return pi_copy_foreground(h); }

}  // namespace

// ---- the base

namespace {
// Never destroyed: an entity may be freed late in the process.
std::unordered_set<RH_ENTITY const *> &existing() {
    // Built on first use, so an entity constructed during static initialisation elsewhere already
    // finds the set ready.
    static auto *set = new std::unordered_set<RH_ENTITY const *>;
    return *set;
}
}  // namespace

// Constructors enter the address and the destructor takes it out; exists() answers from that set
// alone. An id of -1 is the starting value and stays until set_id.
RH_ENTITY::RH_ENTITY() : handle_(nullptr), id_(-1) { existing().insert(this); }

// The handle is copied as it stands, so for the moment both entities name the same renderer data.
// The kind's fixup_copy has to replace it in the copy before either is destroyed, or both would
// release it.
RH_ENTITY::RH_ENTITY(RH_ENTITY const &other) : ENTITY(other), handle_(other.handle_), id_(other.id_) {
    existing().insert(this);
}

RH_ENTITY::~RH_ENTITY() { existing().erase(this); }

// Compares the address only and does not read through e, so it can be asked about an entity
// already freed. A new render entity placed at the same address also answers true.
bool RH_ENTITY::exists(RH_ENTITY const *e) { return e != nullptr && existing().count(e) != 0; }

void RH_ENTITY::set_handle(void *handle) {
    // The backup comes first so that the recorded state keeps the old handle.
    backup();
    handle_ = handle;
}

void RH_ENTITY::set_external_funcs(external_save_fn save, external_restore_fn restore) {
    external_save_func = save;
    external_restore_func = restore;
}

int RH_ENTITY::saveres_external() { return external_save_func != nullptr && external_restore_func != nullptr; }

// The base has nothing to store but still writes mark 0, because restore_common reads a mark in
// every record.
void RH_ENTITY::save_internal() const {
    sys_warning(RH_IE_BCLS_ISAV);
    write_int(no_record);
}

// Reads nothing beyond the mark that restore_common has already taken.
void RH_ENTITY::restore_internal(int) { sys_warning(RH_IE_BCLS_IRES); }

void RH_ENTITY::debug_details(FILE *) const {}

// The record runs: level, the ENTITY part, the mark, then either the external id or the kind's own
// data. With both hooks set, an entity of id 7 writes 1 and then 7, and no shader data.
// restore_common must read in this same order.
void RH_ENTITY::save_common(ENTITY_LIST &list) const {
    write_id_level("rh_entity", RH_ENTITY_LEVEL);
    ENTITY::save_common(list);
    if (saveres_external()) {
        write_int(external_record);
        external_save_func(const_cast<RH_ENTITY *>(this));
        write_int(id_);
        return;
    }
    save_internal();
}

void RH_ENTITY::restore_common() {
    ENTITY::restore_common();
    int const n = read_int();
    if (saveres_external() && n == external_record) {
        int const id = read_int();
        set_id(id);
        // An id of 0 or less, such as the initial -1, names nothing outside, so the restore hook
        // is not called and the handle stays as it was.
        if (id > 0) {
            RH_ENTITY *other = external_restore_func(this);
            handle_ = other ? other->handle_ : nullptr;
            if (other) {
                // The renderer data moves over from the hook's entity. Its handle is cleared
                // before it is lost, otherwise its destructor would release data that now belongs
                // here.
                other->handle_ = nullptr;
                other->lose();
            }
        }
        return;
    }
    restore_internal(n);
}

void RH_ENTITY::fix_common(ENTITY **array) { ENTITY::fix_common(array); }

// Leaves the copy with no handle and id -1 rather than the source's. The kinds with shader data
// then store a duplicate of the source's handle in their own copy_common, while an environment map
// stays without one. The id is not carried over, so the copy does not claim the source's external
// data.
void RH_ENTITY::copy_common(ENTITY_LIST &list, RH_ENTITY const *from) {
    ENTITY::copy_common(list, from);
    handle_ = nullptr;
    id_ = -1;
}

void RH_ENTITY::copy_scan(ENTITY_LIST &list) const { ENTITY::copy_scan(list); }

void RH_ENTITY::debug_ent(FILE *fp) const { ENTITY::debug_ent(fp); }

// Called last by each kind's debug_ent, after the base lines; the virtual debug_details then adds
// what is particular to the kind.
void RH_ENTITY::debug_kind(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_int("External Id", id_, fp);
    debug_details(fp);
}

// ---- the common members of the kinds: X the class, NAME its saved id, COPY and DROP its
// renderer data's copy and release

#define RH_KIND_COMMON(X, NAME, COPY, DROP)                                                       \
    X::~X() { DROP(handle()); }                                                                   \
    void X::fixup_copy(ENTITY *copy) const {                                                      \
        RH_ENTITY::fixup_copy(copy);                                                              \
        static_cast<X *>(copy)->take_handle(handle() ? COPY(handle()) : nullptr);                 \
    }                                                                                             \
    void X::save_common(ENTITY_LIST &list) const {                                                \
        write_id_level(NAME, X##_LEVEL);                                                          \
        RH_ENTITY::save_common(list);                                                             \
    }                                                                                             \
    void X::restore_common() { RH_ENTITY::restore_common(); }                                     \
    void X::fix_common(ENTITY **array) { RH_ENTITY::fix_common(array); }                          \
    void X::copy_common(ENTITY_LIST &list, X const *from) {                                       \
        RH_ENTITY::copy_common(list, from);                                                       \
        take_handle(from->handle() ? COPY(from->handle()) : nullptr);                             \
    }                                                                                             \
    void X::copy_scan(ENTITY_LIST &list) const { RH_ENTITY::copy_scan(list); }                    \
    void X::debug_ent(FILE *fp) const {                                                           \
        RH_ENTITY::debug_ent(fp);                                                                 \
        debug_kind(fp);                                                                           \
    }

// ---- material

RH_KIND_COMMON(RH_MATERIAL, "rh_material", pi_copy_state, pi_delete_state)

RH_MATERIAL::RH_MATERIAL() = default;

RH_MATERIAL::RH_MATERIAL(void *state) { take_handle(state); }

// A null source gives an empty material, with a null handle and id -1. The handle is duplicated,
// not shared, since both destructors release theirs.
RH_MATERIAL::RH_MATERIAL(RH_MATERIAL *source) {
    if (source) {
        set_id(source->id());
        take_handle(source->handle() ? pi_copy_state(source->handle()) : nullptr);
    }
}

void RH_MATERIAL::save_internal() const {
    if (!check_handle()) {
        write_int(no_record);
        return;
    }
    write_int(shader_record);
    // The four blocks carry no tag for their kind, so their order is the format: restore_internal
    // walks its own table in the same order, and the two have to change together.
    for (Shader_Type kind : {COLOR_SHADER, REFLECTANCE_SHADER, DISPLACEMENT_SHADER, TRANSPARENCY_SHADER})
        save_block(handle(), kind);
}

// The mark picks the form: 2 is a flat list of numbers, 4 is four named shader blocks, and
// anything else leaves the material without a state, so it would save as mark 0 again.
void RH_MATERIAL::restore_internal(int n) {
    if (n == older_record) {
        // The older form is seven reals, three for the colour and then four factors, which
        // together set up a fresh standard state.
        float colour[3], factors[4];
        read_reals(colour, 3);
        read_reals(factors, 4);
        take_handle(pi_create_state());
        pi_set_standard_state(handle(), colour, factors[0], factors[1], factors[2], factors[3]);
        return;
    }
    if (n != shader_record)
        return;
    // The material holds the state before any block is read, so a failure on the way leaves it for
    // the destructor to release.
    take_handle(pi_create_state());
    struct component {
        Shader_Type kind;
        int warning;
    } const components[] = {{COLOR_SHADER, UNKNOWN_COLOR_MATERIAL},
                            {REFLECTANCE_SHADER, UNKNOWN_REFLECTANCE_MATERIAL},
                            {DISPLACEMENT_SHADER, UNKNOWN_DISPLACEMENT_MATERIAL},
                            {TRANSPARENCY_SHADER, UNKNOWN_TRANSPARENCY_MATERIAL}};
    // In each turn the name is read, the shader chosen, and only then the arguments, since
    // restore_block takes their number from the chosen shader.
    for (component const &c : components) {
        char name[string_room];
        read_name(name, string_room);
        // A negative result ends the restore, keeping the components already done. With an unknown
        // displacement name, colour and reflectance are as saved, and displacement and
        // transparency keep what pi_create_state gave them.
        if (pi_set_component(handle(), c.kind, name) < 0) {
            // The rest of the record is kept as the entity's unread data, so the next record
            // starts where it should.
            sys_warning(c.warning);
            return;
        }
        restore_block(handle(), c.kind);
    }
}

void RH_MATERIAL::debug_details(FILE *fp) const { rh_debug_material(const_cast<RH_MATERIAL *>(this), fp); }

// ---- texture space

RH_KIND_COMMON(RH_TEXTURE_SPACE, "rh_texture_space", pi_copy_texture_space, pi_delete_texture_space)

RH_TEXTURE_SPACE::RH_TEXTURE_SPACE() = default;

RH_TEXTURE_SPACE::RH_TEXTURE_SPACE(char const *shader) { take_handle(pi_create_texture_space(shader)); }

// As with a material, a null source leaves the entity empty, and otherwise the id is shared but
// the instance duplicated.
RH_TEXTURE_SPACE::RH_TEXTURE_SPACE(RH_TEXTURE_SPACE *source) {
    if (source) {
        set_id(source->id());
        take_handle(source->handle() ? pi_copy_texture_space(source->handle()) : nullptr);
    }
}

void RH_TEXTURE_SPACE::save_internal() const {
    if (!check_handle()) {
        write_int(no_record);
        return;
    }
    write_int(shader_record);
    save_block(handle(), TEXTURE_SPACE_SHADER);
}

// There is no separate older form here: a mark other than 0 is followed by a shader name and then
// its arguments.
void RH_TEXTURE_SPACE::restore_internal(int n) {
    if (n == no_record)
        return;
    char name[string_room];
    read_name(name, string_room);
    // Without an instance the number of arguments is unknown, so they are left unread and the
    // handle stays null.
    if (void *instance = pi_create_texture_space(name)) {
        take_handle(instance);
        restore_block(instance, TEXTURE_SPACE_SHADER);
    }
}

void RH_TEXTURE_SPACE::debug_details(FILE *fp) const {
    rh_debug_texture_space(const_cast<RH_TEXTURE_SPACE *>(this), fp);
}

// ---- lights, backgrounds, foregrounds

#define RH_ACTIVE_COMMON(X, CREATE, COPY)                                                         \
    X::X() : active_(0) {}                                                                        \
    X::X(char const *shader) : active_(0) { take_handle(CREATE(shader)); }                        \
    X::X(X *source) : active_(0) {                                                                \
        if (source) {                                                                             \
            set_id(source->id());                                                                 \
            take_handle(source->handle() ? COPY(source->handle()) : nullptr);                     \
        }                                                                                         \
    }

// The generated fixup_copy and copy_common both store a duplicate of the source's handle, or null
// if it has none, so each entity releases only its own data. The constructors start with active_
// at 0: building from a source pointer carries over the id and the data but not the flag, while
// the defaulted copy constructor does carry it.
RH_KIND_COMMON(RH_LIGHT, "rh_light", copied_light, pi_delete_light)
RH_KIND_COMMON(RH_BACKGROUND, "rh_background", copied_background, pi_delete_background)
RH_KIND_COMMON(RH_FOREGROUND, "rh_foreground", copied_foreground, pi_delete_foreground)
RH_ACTIVE_COMMON(RH_LIGHT, pi_create_light, pi_copy_light)
RH_ACTIVE_COMMON(RH_BACKGROUND, pi_create_background, pi_copy_background)
RH_ACTIVE_COMMON(RH_FOREGROUND, pi_create_foreground, pi_copy_foreground)

#undef RH_ACTIVE_COMMON

namespace {

// The shader named by a light's, background's or foreground's record (4, or the older 2), made
// with its defaults; null for another mark or a name the table lacks.
template <class F>
void *named_instance(int n, F create) {
    // Nothing is read for another mark, as mark 0 has no name behind it.
    if (n != shader_record && n != older_record)
        return nullptr;
    char name[string_room];
    read_name(name, n == shader_record ? string_room : old_name_room);
    return create(name);
}

// Writes a mark in either case, so the matching restore_internal can tell an empty entity from one
// with a shader block.
void save_active(void *handle, Shader_Type kind) {
    if (handle == nullptr) {
        write_int(no_record);
        return;
    }
    write_int(shader_record);
    save_block(handle, kind);
}

}  // namespace

void RH_LIGHT::save_internal() const { save_active(handle(), LIGHT_SHADER); }
void RH_BACKGROUND::save_internal() const { save_active(handle(), BACKGROUND_SHADER); }
void RH_FOREGROUND::save_internal() const { save_active(handle(), FOREGROUND_SHADER); }

void RH_LIGHT::restore_internal(int n) {
    // The entity holds the instance before its arguments are read: an error on the way frees it.
    take_handle(named_instance(n, pi_create_light));
    // Null here means either a mark with no shader or a name that could not be made; in the second
    // case the arguments remain unread.
    if (handle() == nullptr)
        return;
    if (n == shader_record) {
        restore_block(handle(), LIGHT_SHADER);
    } else {
        // The older light follows its name with seven reals: one intensity, three for the colour
        // and three for where. They must be read in this order, then are applied to the instance
        // made above.
        float intensity = 0, colour[3], where[3];
        read_reals(&intensity, 1);
        read_reals(colour, 3);
        read_reals(where, 3);
        pi_set_standard_light(handle(), intensity, colour, where);
    }
}

void RH_BACKGROUND::restore_internal(int n) {
    // The entity holds the instance before its arguments are read: an error on the way frees it.
    take_handle(named_instance(n, pi_create_background));
    if (handle() == nullptr)
        return;
    if (n == shader_record) {
        restore_block(handle(), BACKGROUND_SHADER);
    } else {
        // The older background follows its name with two triples, six reals in all, passed on in
        // the order they were read.
        float a[3], b[3];
        read_reals(a, 3);
        read_reals(b, 3);
        pi_set_standard_background(handle(), a, b);
    }
}

void RH_FOREGROUND::restore_internal(int n) {
    // The entity holds the instance before its arguments are read: an error on the way frees it.
    take_handle(named_instance(n, pi_create_foreground));
    if (handle() == nullptr)
        return;
    if (n == shader_record) {
        restore_block(handle(), FOREGROUND_SHADER);
    } else {
        // The same older layout as a background's: two triples after the name.
        float a[3], b[3];
        read_reals(a, 3);
        read_reals(b, 3);
        pi_set_standard_foreground(handle(), a, b);
    }
}

void RH_LIGHT::debug_details(FILE *fp) const { rh_debug_light(const_cast<RH_LIGHT *>(this), fp); }
void RH_BACKGROUND::debug_details(FILE *fp) const { rh_debug_background(const_cast<RH_BACKGROUND *>(this), fp); }
void RH_FOREGROUND::debug_details(FILE *fp) const { rh_debug_foreground(const_cast<RH_FOREGROUND *>(this), fp); }

// Takes the light out of the scene's list before it is lost, so the list does not go on referring
// to it. The list is fetched, edited and set back only if this light is in it; losing an unlisted
// light leaves the scene untouched.
void RH_LIGHT::lose() {
    ENTITY_LIST lights;
    rh_get_light_list(lights);
    if (lights.lookup(this) >= 0) {
        lights.remove(this);
        rh_set_light_list(lights);
    }
    RH_ENTITY::lose();
}

void RH_BACKGROUND::lose() {
    // There is a single current background, so comparing pointers is enough; losing a different
    // one does not clear the selection.
    if (current_background == this)
        rh_set_background(nullptr);
    RH_ENTITY::lose();
}

void RH_FOREGROUND::lose() {
    // Works as for a background: the selection is emptied first, and only when it is this entity.
    if (current_foreground == this)
        rh_set_foreground(nullptr);
    RH_ENTITY::lose();
}

// A change that switches the flag moves the entity into or out of its selection.
void RH_LIGHT::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type != CHANGE_BULLETIN || other == nullptr)
        return;
    // At this point this entity still has the state being left and other has the one arriving.
    // Going from 1 to 0 takes the light out of the selection and 0 to 1 puts it in; equal flags
    // need no call. active() stores only 0 or 1, which is why these two tests suffice.
    int const incoming = static_cast<RH_LIGHT *>(other)->active_;
    if (active_ == 1 && incoming == 0)
        rh_roll_remove_light(this);
    else if (active_ == 0 && incoming == 1)
        rh_roll_add_light(this);
}

void RH_BACKGROUND::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type != CHANGE_BULLETIN || other == nullptr)
        return;
    // A background is selected alone, not in a list, so switching off passes null and switching on
    // passes this entity.
    int const incoming = static_cast<RH_BACKGROUND *>(other)->active_;
    if (active_ == 1 && incoming == 0)
        rh_roll_background(nullptr);
    else if (active_ == 0 && incoming == 1)
        rh_roll_background(this);
}

void RH_FOREGROUND::roll_notify(BULLETIN_TYPE type, ENTITY *other) {
    if (type != CHANGE_BULLETIN || other == nullptr)
        return;
    // Same rule as the background: 1 to 0 clears the foreground, 0 to 1 selects this one, and
    // equal flags change nothing.
    int const incoming = static_cast<RH_FOREGROUND *>(other)->active_;
    if (active_ == 1 && incoming == 0)
        rh_roll_foreground(nullptr);
    else if (active_ == 0 && incoming == 1)
        rh_roll_foreground(this);
}

// ---- environment map

RH_ENVIRONMENT_MAP::RH_ENVIRONMENT_MAP() : descriptor_(nullptr) {}

// Without evaluate_now the map holds only its descriptor, and the handle stays null until
// evaluate() is called.
RH_ENVIRONMENT_MAP::RH_ENVIRONMENT_MAP(RH_ENV_DESC *descriptor, int evaluate_now) : descriptor_(descriptor) {
    if (evaluate_now)
        evaluate();
}

// The map owns both parts: the environment is released first, then the descriptor it was made
// from.
RH_ENVIRONMENT_MAP::~RH_ENVIRONMENT_MAP() {
    if (handle())
        pi_delete_environment(handle());
    delete descriptor_;
}

// Does nothing once there is a handle, so repeated calls keep the first environment. If
// create_handle returns null, a later call tries again.
void RH_ENVIRONMENT_MAP::evaluate() {
    if (descriptor_ && !handle())
        take_handle(descriptor_->create_handle());
}

void RH_ENVIRONMENT_MAP::fixup_copy(ENTITY *copy) const {
    RH_ENTITY::fixup_copy(copy);
    auto *map = static_cast<RH_ENVIRONMENT_MAP *>(copy);
    // Both destructors delete their descriptor, so the copy needs one of its own.
    map->descriptor_ = descriptor_ ? descriptor_->new_copy() : nullptr;
    // The environment itself is not duplicated; dropping the shared handle keeps the copy from
    // releasing it, and evaluate() can make a new one from the descriptor.
    map->take_handle(nullptr);
}

void RH_ENVIRONMENT_MAP::save_internal() const {
    obri_fprintf(stderr, "<RENDER ENTITY ENVIRONMENT MAP not supported>\n");
    // A mark all the same, so that the record reads back.
    write_int(no_record);
}

// Warns whatever the mark is and reads nothing more, leaving descriptor and handle as they were.
void RH_ENVIRONMENT_MAP::restore_internal(int) { sys_warning(RH_IE_EMAP_SAVRES); }

void RH_ENVIRONMENT_MAP::debug_details(FILE *fp) const {
    rh_debug_environment_map(const_cast<RH_ENVIRONMENT_MAP *>(this), fp);
    // The descriptor supplies the lines here, since the call above prints none.
    if (descriptor_)
        descriptor_->debug_details(fp);
}

void RH_ENVIRONMENT_MAP::save_common(ENTITY_LIST &list) const {
    write_id_level("rh_env_map", RH_ENVIRONMENT_MAP_LEVEL);
    RH_ENTITY::save_common(list);
}
void RH_ENVIRONMENT_MAP::restore_common() { RH_ENTITY::restore_common(); }
void RH_ENVIRONMENT_MAP::fix_common(ENTITY **array) { RH_ENTITY::fix_common(array); }
void RH_ENVIRONMENT_MAP::copy_common(ENTITY_LIST &list, RH_ENVIRONMENT_MAP const *from) {
    RH_ENTITY::copy_common(list, from);
    // The base has already set the handle to null, so the copy starts unevaluated with its own
    // descriptor, just as after fixup_copy.
    descriptor_ = from->descriptor_ ? from->descriptor_->new_copy() : nullptr;
}
void RH_ENVIRONMENT_MAP::copy_scan(ENTITY_LIST &list) const { RH_ENTITY::copy_scan(list); }
void RH_ENVIRONMENT_MAP::debug_ent(FILE *fp) const {
    RH_ENTITY::debug_ent(fp);
    debug_kind(fp);
}
