#pragma once
// The render entities: materials, lights, backgrounds, foregrounds, texture spaces and
// environment maps. Each holds a handle on its renderer data (a material state or a shader
// instance of the shader database, or the renderer's environment), which its save, restore,
// copy and deletion carry along: every recorded state of history owns its own data.

#include <stdint.h>
#include <stdio.h>

#include "kernel/kerndata/data/entity.h"
#include "renderkit/entities/rh_env_desc.h"

ENTITY_DECLARATIONS(RH_ENTITY, 1)

// Keeps the render entities' registrations in the library.
void rh_entities_anchor();

class RH_ENTITY : public ENTITY {
    void *handle_;
    int32_t id_;

    ENTITY_FUNCTIONS(RH_ENTITY)

public:
    RH_ENTITY();
    RH_ENTITY(RH_ENTITY const &other);
    RH_ENTITY &operator=(RH_ENTITY const &other) = default;

    // Whether e is a render entity that still exists (one freed with its history is not):
    // what refers to a render entity without owning it asks before reading it.
    static bool exists(RH_ENTITY const *e);

    void *handle() const { return handle_; }
    int id() const { return id_; }
    int check_handle() const { return handle_ != nullptr; }

    // With both set, render entities save their id only and restore their data through them.
    typedef int (*external_save_fn)(RH_ENTITY *);
    typedef RH_ENTITY *(*external_restore_fn)(RH_ENTITY *);
    static external_save_fn external_save_func;
    static external_restore_fn external_restore_func;
    static void set_external_funcs(external_save_fn save, external_restore_fn restore);
    static int saveres_external();

    // The kind's render data in a record and its debug lines; the base has none (it warns).
    virtual void save_internal() const;
    virtual void restore_internal(int n);
    virtual void debug_details(FILE *fp) const;

protected:
    ~RH_ENTITY() override;
    // Backs the entity up, then stores.
    void set_handle(void *handle);
    // Stores without recording.
    void set_id(int id) { id_ = id; }
    void take_handle(void *handle) { handle_ = handle; }
    void debug_kind(FILE *fp) const;
};

class RH_MATERIAL;
class RH_LIGHT;
class RH_BACKGROUND;
class RH_FOREGROUND;
class RH_TEXTURE_SPACE;
class RH_ENVIRONMENT_MAP;

ENTITY_DECLARATIONS(RH_MATERIAL, 2)

class RH_MATERIAL : public RH_ENTITY {
    ENTITY_FUNCTIONS(RH_MATERIAL)

public:
    RH_MATERIAL();
    // Takes the state as its own.
    explicit RH_MATERIAL(void *state);
    // The source's id and a copy of its data.
    explicit RH_MATERIAL(RH_MATERIAL *source);
    RH_MATERIAL(RH_MATERIAL const &other) = default;
    RH_MATERIAL &operator=(RH_MATERIAL const &other) = default;
    void save_internal() const override;
    void restore_internal(int n) override;
    void debug_details(FILE *fp) const override;

protected:
    ~RH_MATERIAL() override;
    void fixup_copy(ENTITY *copy) const;
};

ENTITY_DECLARATIONS(RH_TEXTURE_SPACE, 2)

class RH_TEXTURE_SPACE : public RH_ENTITY {
    ENTITY_FUNCTIONS(RH_TEXTURE_SPACE)

public:
    RH_TEXTURE_SPACE();
    explicit RH_TEXTURE_SPACE(char const *shader);
    explicit RH_TEXTURE_SPACE(RH_TEXTURE_SPACE *source);
    RH_TEXTURE_SPACE(RH_TEXTURE_SPACE const &other) = default;
    RH_TEXTURE_SPACE &operator=(RH_TEXTURE_SPACE const &other) = default;
    void save_internal() const override;
    void restore_internal(int n) override;
    void debug_details(FILE *fp) const override;

protected:
    ~RH_TEXTURE_SPACE() override;
    void fixup_copy(ENTITY *copy) const;
};

// The three kinds with an active flag, part of the recorded state: a roll that changes it
// tells the scene selections.
#define RH_ACTIVE_KIND(X)                                                                         \
    ENTITY_DECLARATIONS(X, 2)                                                                     \
    class X : public RH_ENTITY {                                                                  \
        int32_t active_;                                                                          \
        ENTITY_FUNCTIONS(X)                                                                       \
                                                                                                  \
    public:                                                                                       \
        X();                                                                                      \
        explicit X(char const *shader);                                                           \
        explicit X(X *source);                                                                    \
        X(X const &other) = default;                                                              \
        X &operator=(X const &other) = default;                                                   \
        /* Stores flag != 0 without recording. */                                                 \
        void active(int flag) { active_ = flag != 0; }                                            \
        int active_state() const { return active_; }                                              \
        void lose() override;                                                                     \
        void save_internal() const override;                                                      \
        void restore_internal(int n) override;                                                    \
        void debug_details(FILE *fp) const override;                                              \
                                                                                                  \
    private:                                                                                      \
        void roll_notify(BULLETIN_TYPE type, ENTITY *other) override;                             \
                                                                                                  \
    protected:                                                                                    \
        ~X() override;                                                                            \
        void fixup_copy(ENTITY *copy) const;                                                      \
    };

RH_ACTIVE_KIND(RH_LIGHT)
RH_ACTIVE_KIND(RH_BACKGROUND)
RH_ACTIVE_KIND(RH_FOREGROUND)

#undef RH_ACTIVE_KIND

ENTITY_DECLARATIONS(RH_ENVIRONMENT_MAP, 2)

class RH_ENVIRONMENT_MAP : public RH_ENTITY {
    RH_ENV_DESC *descriptor_;

    ENTITY_FUNCTIONS(RH_ENVIRONMENT_MAP)

public:
    RH_ENVIRONMENT_MAP();
    // Takes the descriptor; evaluates it at once when asked.
    RH_ENVIRONMENT_MAP(RH_ENV_DESC *descriptor, int evaluate);
    RH_ENVIRONMENT_MAP(RH_ENVIRONMENT_MAP const &other) = default;
    RH_ENVIRONMENT_MAP &operator=(RH_ENVIRONMENT_MAP const &other) = default;

    RH_ENV_DESC *descriptor() const { return descriptor_; }
    // With a descriptor and no handle, the handle becomes the descriptor's environment.
    void evaluate();
    void save_internal() const override;
    void restore_internal(int n) override;
    void debug_details(FILE *fp) const override;

protected:
    ~RH_ENVIRONMENT_MAP() override;
    void fixup_copy(ENTITY *copy) const;
};
