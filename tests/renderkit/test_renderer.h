#pragma once
// A renderer for the tests: records what it is asked, in one log shared by every test
// renderer and application callback, answers what it is told to, and can deliver a small
// image through the application list. A destructor count shows what the lists delete.

#include <string>
#include <vector>

#include "renderkit/intrface/rbase_callback.h"

namespace renderkit_test {

inline std::vector<std::string> &call_log() {
    static std::vector<std::string> log;
    return log;
}
inline int &renderers_deleted() {
    static int n = 0;
    return n;
}

class test_renderer : public rbase_callback {
public:
    std::string name;
    int answer = 1;          // of the int operations
    int list_answer = 0;     // of set_entity_list
    void *environment = nullptr;

    explicit test_renderer(std::string n, int a = 1) : name(std::move(n)), answer(a) {}
    ~test_renderer() override { ++renderers_deleted(); }

    int note(char const *what) {
        call_log().push_back(name + " " + what);
        return answer;
    }
    int initialise() override { return note("initialise"); }
    int render_entities(ENTITY_LIST const &, int) override { return note("render_entities"); }
    int get_render_mode(Render_Mode &mode) override {
        mode = (Render_Mode)7;
        return note("get_render_mode");
    }
    int set_entity_list(ENTITY_LIST const &, int &count, void **&, int) override {
        note("set_entity_list");
        if (list_answer)
            count = 3;
        return list_answer;
    }
    void update_active_light_list() override { note("update_active_light_list"); }
    void *render_cube_env(int, double *) override {
        note("render_cube_env");
        return environment;
    }
    void *create_cube_env(unsigned char **, int, int *, int *, cube_image_fn) override {
        note("create_cube_env");
        return environment;
    }

    // A two-by-one image, red then blue, through the application's callbacks.
    void deliver_image() {
        unsigned char line[6] = {255, 0, 0, 0, 0, 255};
        rh_image_start(0, 10, 20, 2, 1, 1.0f, 1);
        rh_image_scanline(0, line);
        rh_image_end(0);
    }
};

class test_app_callback : public rbase_app_callback {
public:
    std::string name;
    int interrupt = 0;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;

    explicit test_app_callback(std::string n, int i = 0) : name(std::move(n)), interrupt(i) {}
    void image_start(int, int, int, int w, int h, float, int) override {
        call_log().push_back(name + " image_start");
        width = w;
        height = h;
    }
    void image_scanline(int, void *line) override {
        call_log().push_back(name + " image_scanline");
        auto *bytes = static_cast<unsigned char *>(line);
        pixels.insert(pixels.end(), bytes, bytes + 3 * width);
    }
    void image_end(int) override { call_log().push_back(name + " image_end"); }
    int check_interrupt() override {
        call_log().push_back(name + " check_interrupt");
        return interrupt;
    }
};

}  // namespace renderkit_test
