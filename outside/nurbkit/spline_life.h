#pragma once
// Start and stop of nurbkit.

// Counted start: answers TRUE (non-zero). Every initialize_spline needs its terminate_spline.
int initialize_spline();
// Counted stop: FALSE when the library is not started, else TRUE.
int terminate_spline();
// Releases the library's remaining storage (every registered spline_cleanup runs, newest
// first). The library stays usable: storage is made again when needed. Never raises.
void final_cleanup();

// The use count (0 when not started).
int spline_use_count();

// Storage of nurbkit that final_cleanup releases: a static object of the file that owns the
// storage registers its release function at load.
class spline_cleanup {
    void (*release_)();
    spline_cleanup *next_;
    spline_cleanup *prev_;
public:
    explicit spline_cleanup(void (*release)());
    ~spline_cleanup();
    spline_cleanup(spline_cleanup const &) = delete;
    spline_cleanup &operator=(spline_cleanup const &) = delete;
    friend void final_cleanup();
};
