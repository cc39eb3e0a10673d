/*
 * Keeps drawing attributes as plain values, apart from the font name, a heap string that each
 * context owns, copies on construction and assignment, and frees in its destructor.
 */
#include "viewkit/view/view_context.h"

#include <string.h>

#include "kernel/kernutil/heap/text_copy.h"

view_context::view_context()
    : foreground_(7), background_(0), drawing_mode_(DRAW_COPY), line_style_(LINE_SOLID), line_width_(1),
      point_style_(POINT_DEFAULT), point_size_(10), text_font_(nullptr), text_size_(12), rubberband_mode_(0) {}

view_context::view_context(view_context const &o)
    : foreground_(o.foreground_), background_(o.background_), drawing_mode_(o.drawing_mode_),
      line_style_(o.line_style_), line_width_(o.line_width_), point_style_(o.point_style_),
      point_size_(o.point_size_), text_font_(copy_text(o.text_font_)), text_size_(o.text_size_),
      rubberband_mode_(o.rubberband_mode_) {}

view_context &view_context::operator=(view_context const &o) {
    if (this == &o)
        return *this;
    // The self-assignment test matters here: without it the old and the new text would be the same
    // buffer.
    replace_text(text_font_, o.text_font_);
    foreground_ = o.foreground_;
    background_ = o.background_;
    drawing_mode_ = o.drawing_mode_;
    line_style_ = o.line_style_;
    line_width_ = o.line_width_;
    point_style_ = o.point_style_;
    point_size_ = o.point_size_;
    text_size_ = o.text_size_;
    rubberband_mode_ = o.rubberband_mode_;
    return *this;
}

view_context::~view_context() { delete[] text_font_; }

void view_context::set_text_font(char const *font) {
    // Passing back the pointer from get_text_font() changes nothing, since it would be both the
    // source and the string being replaced.
    if (font == text_font_)
        return;
    replace_text(text_font_, font);
}
