#pragma once
// A stage holds the caller's interrupt hook only while it runs: a part of the stage called on
// its own afterwards must not reach a hook whose owner may be gone.

class phl_hook_in_use {
public:
    typedef int (*hook_fn)(void);
    phl_hook_in_use(hook_fn &slot, hook_fn hook) : slot_(slot), previous_(slot) { slot = hook; }
    ~phl_hook_in_use() { slot_ = previous_; }
    phl_hook_in_use(phl_hook_in_use const &) = delete;
    phl_hook_in_use &operator=(phl_hook_in_use const &) = delete;

private:
    hook_fn &slot_;
    hook_fn previous_;
};
