// Plain, grown-up pictures: flat panels, dark text, no sparkle, so a child finds little to
// look at here and a parent reads every line at a glance.

#include "parents_art.h"

#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "app/save_problem_picture.h"
#include "content/gate_questions.h"
#include "content/parents_words.h"
#include "content/voice_lines.h"
#include "menus/parents_rows.h"
#include "engine/core/settings_store.h"

namespace assetgen {
namespace {

constexpr double kPi = std::numbers::pi;
const Rgb kText = hex(0x22303c);
const Rgb kPanel = hex(0xf4f6f8);
const Rgb kEdge = hex(0x7d8a96);
const Rgb kOn = hex(0x3f9b5a);
const Rgb kOff = hex(0xb4bcc4);
const Rgb kChoice = hex(0x4f7ea8);

constexpr int kRowWidth = 860, kRowHeight = 74;
constexpr int kNoteHeight = 50, kNoteMargin = 14;  // a save-problem sentence and the air beside it
constexpr int kRingSide = 140, kRingFrames = 12, kRestRingSide = 116;
constexpr int kPageWidth = 150, kPageHeight = 84;
constexpr int kQuestionWidth = 800, kQuestionHeight = 130;
constexpr int kKeySide = 126, kSlotWidth = 100, kSlotHeight = 110;

void text(cairo_t* cr, std::string_view s, double x, double cy, double size, Rgb color, bool bold, bool centred) {
    const std::string t(s);
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t e;
    cairo_text_extents(cr, t.c_str(), &e);
    const double left = centred ? x - e.x_advance / 2 : x;
    cairo_move_to(cr, left, cy + (fe.ascent - fe.descent) / 2);
    setColor(cr, color);
    cairo_show_text(cr, t.c_str());
    cairo_restore(cr);
}

double textWidth(cairo_t* cr, const std::string& s, double size, bool bold = true) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    return e.x_advance;
}

// Bold, centred text that stays inside a box of maxWidth × maxHeight around (cx, cy): at
// `size` if it fits on one line, else a little smaller, else on two lines split near the
// middle, smaller again until both fit. Sentences differ in length from language to language.
void fittedText(cairo_t* cr, std::string_view s, double cx, double cy, double maxWidth, double maxHeight, double size,
                Rgb color) {
    const std::string t(s);
    for (double one = size; one >= size * 0.8; one -= 0.5)
        if (textWidth(cr, t, one) <= maxWidth) return text(cr, t, cx, cy, one, color, true, true);
    // Two lines: the space nearest the middle.
    size_t cut = std::string::npos;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == ' ' && (cut == std::string::npos || std::abs(double(i) - t.size() / 2.0) < std::abs(double(cut) - t.size() / 2.0)))
            cut = i;
    const std::string first = cut == std::string::npos ? t : t.substr(0, cut);
    const std::string second = cut == std::string::npos ? "" : t.substr(cut + 1);
    double two = std::min(size, maxHeight / 2 / 1.17);
    while (two > 6 && std::max(textWidth(cr, first, two), textWidth(cr, second, two)) > maxWidth) two -= 0.5;
    const double gap = two * 1.17 / 2;
    text(cr, first, cx, cy - gap, two, color, true, true);
    text(cr, second, cx, cy + gap, two, color, true, true);
}

// One line at `size` if it fits in maxWidth, else a little smaller; a line that would need to
// shrink further stops the build, so a translation that is too long is shortened, never cut.
void lineText(cairo_t* cr, std::string_view s, double x, double cy, double size, double maxWidth, Rgb color, bool bold,
              bool centred) {
    const std::string t(s);
    for (double at = size; at >= size * 0.84; at -= 0.5)
        if (textWidth(cr, t, at, bold) <= maxWidth) return text(cr, t, x, cy, at, color, bold, centred);
    throw std::runtime_error("\"" + t + "\" is too long for its picture: shorten it in content/parents_words.cpp");
}

// The words of `key` in `language`, from the translation table; a missing key stops the build.
std::string words(std::string_view key, int language) {
    const std::string_view* w = content::findParentsWords(key, language);
    if (!w) throw std::runtime_error("no words for \"" + std::string(key) + "\" in content/parents_words.cpp");
    return std::string(*w);
}

// A sum such as "seven plus eight", word by word in `language`.
std::string sum(std::string_view english, int language) {
    std::istringstream in{std::string(english)};
    std::string out, w;
    while (in >> w) out += (out.empty() ? "" : " ") + words("sum." + w, language);
    return out;
}

void panel(cairo_t* cr, double w, double h, Rgb fill, Rgb edge) {
    roundedRect(cr, 2, 2, w - 4, h - 4, std::min(w, h) * 0.22);
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, edge);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void padlock(cairo_t* cr, double cx, double cy, double s, Rgb color) {
    cairo_save(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, s * 0.14);
    cairo_arc(cr, cx, cy - s * 0.12, s * 0.26, kPi, 2 * kPi);
    cairo_line_to(cr, cx + s * 0.26, cy + s * 0.02);
    cairo_move_to(cr, cx - s * 0.26, cy + s * 0.02);
    cairo_line_to(cr, cx - s * 0.26, cy - s * 0.12);
    cairo_stroke(cr);
    roundedRect(cr, cx - s * 0.4, cy, s * 0.8, s * 0.55, s * 0.08);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Small line icons, one per option, drawn in a square of side `s` centred on (cx, cy).
void icon(cairo_t* cr, std::string_view name, double cx, double cy, double s) {
    cairo_save(cr);
    setColor(cr, kText);
    cairo_set_line_width(cr, s * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (name == "gentle") {  // a magnet
        cairo_arc(cr, cx, cy, s * 0.28, 0, kPi);
        cairo_move_to(cr, cx - s * 0.28, cy);
        cairo_line_to(cr, cx - s * 0.28, cy - s * 0.3);
        cairo_move_to(cr, cx + s * 0.28, cy);
        cairo_line_to(cr, cx + s * 0.28, cy - s * 0.3);
        cairo_stroke(cr);
    } else if (name == "hints") {  // a light bulb
        cairo_arc(cr, cx, cy - s * 0.08, s * 0.25, 0, 2 * kPi);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - s * 0.12, cy + s * 0.27);
        cairo_line_to(cr, cx + s * 0.12, cy + s * 0.27);
        cairo_move_to(cr, cx - s * 0.08, cy + s * 0.38);
        cairo_line_to(cr, cx + s * 0.08, cy + s * 0.38);
        cairo_stroke(cr);
    } else if (name == "shape") {  // a circle kept round inside a wide frame
        cairo_rectangle(cr, cx - s * 0.45, cy - s * 0.28, s * 0.9, s * 0.56);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, s * 0.18, 0, 2 * kPi);
        cairo_fill(cr);
    } else if (name == "lock") {
        padlock(cr, cx, cy, s * 0.8, kText);
    } else if (name == "short") {  // a clock
        cairo_arc(cr, cx, cy, s * 0.34, 0, 2 * kPi);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy - s * 0.22);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + s * 0.16, cy);
        cairo_stroke(cr);
    } else if (name == "voice") {  // a speech bubble
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy - s * 0.06, s * 0.3, 0, 2 * kPi);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - s * 0.16, cy + s * 0.2);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.38);
        cairo_line_to(cr, cx - s * 0.02, cy + s * 0.24);
        cairo_stroke(cr);
    } else if (name == "language") {  // a globe
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, s * 0.36, 0, 2 * kPi);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 0.45, 1);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, s * 0.36, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - s * 0.36, cy);
        cairo_line_to(cr, cx + s * 0.36, cy);
        cairo_stroke(cr);
    } else if (name == "switch") {  // a big round switch on its base
        cairo_arc(cr, cx, cy - s * 0.04, s * 0.26, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_move_to(cr, cx - s * 0.4, cy + s * 0.32);
        cairo_line_to(cr, cx + s * 0.4, cy + s * 0.32);
        cairo_stroke(cr);
    } else if (name == "speed") {  // two chevrons, stepping on
        for (double dx : {-0.18, 0.12}) {
            cairo_move_to(cr, cx + s * (dx - 0.1), cy - s * 0.26);
            cairo_line_to(cr, cx + s * (dx + 0.12), cy);
            cairo_line_to(cr, cx + s * (dx - 0.1), cy + s * 0.26);
        }
        cairo_stroke(cr);
    } else if (name == "lefthand") {  // an open hand, thumb to the right as a left hand's
        cairo_rectangle(cr, cx - s * 0.2, cy - s * 0.02, s * 0.36, s * 0.34);
        cairo_fill(cr);
        for (int f = 0; f < 4; ++f) {
            const double x = cx - s * 0.16 + s * 0.1 * f;
            cairo_move_to(cr, x, cy);
            cairo_line_to(cr, x, cy - s * 0.36);
        }
        cairo_move_to(cr, cx + s * 0.14, cy + s * 0.1);
        cairo_line_to(cr, cx + s * 0.38, cy - s * 0.08);
        cairo_stroke(cr);
    } else if (name == "calm") {  // a crescent moon
        cairo_push_group(cr);  // the bite is cut from the moon alone, not the row under it
        setColor(cr, kText);
        cairo_arc(cr, cx, cy, s * 0.32, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_arc(cr, cx + s * 0.16, cy - s * 0.1, s * 0.27, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        setColor(cr, kText);
    } else if (name == "rest") {  // a closed eye
        cairo_arc_negative(cr, cx, cy - s * 0.2, s * 0.36, kPi * 0.85, kPi * 0.15);
        cairo_stroke(cr);
        for (double dx : {-0.22, 0.0, 0.22}) {
            cairo_move_to(cr, cx + s * dx, cy + s * 0.14);
            cairo_line_to(cr, cx + s * dx * 1.2, cy + s * 0.3);
        }
        cairo_stroke(cr);
    } else if (name == "volume") {  // a loudspeaker
        cairo_move_to(cr, cx - s * 0.38, cy - s * 0.12);
        cairo_line_to(cr, cx - s * 0.22, cy - s * 0.12);
        cairo_line_to(cr, cx, cy - s * 0.32);
        cairo_line_to(cr, cx, cy + s * 0.32);
        cairo_line_to(cr, cx - s * 0.22, cy + s * 0.12);
        cairo_line_to(cr, cx - s * 0.38, cy + s * 0.12);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_arc(cr, cx + s * 0.02, cy, s * 0.2, -kPi / 4, kPi / 4);
        cairo_stroke(cr);
        cairo_arc(cr, cx + s * 0.02, cy, s * 0.36, -kPi / 4, kPi / 4);
        cairo_stroke(cr);
    } else if (name == "afresh") {  // a star with a turning arrow
        starPath(cr, cx, cy, s * 0.2, s * 0.09);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, s * 0.38, -kPi * 0.3, kPi * 1.4);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + s * 0.38 * std::cos(-kPi * 0.3) - s * 0.1, cy + s * 0.38 * std::sin(-kPi * 0.3));
        cairo_line_to(cr, cx + s * 0.38 * std::cos(-kPi * 0.3), cy + s * 0.38 * std::sin(-kPi * 0.3));
        cairo_line_to(cr, cx + s * 0.38 * std::cos(-kPi * 0.3), cy + s * 0.38 * std::sin(-kPi * 0.3) + s * 0.12);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A switch at the row's right end: the knob right and green when on, left and grey when off.
void toggle(cairo_t* cr, double cx, double cy, bool on) {
    const double w = 96, h = 46;
    roundedRect(cr, cx - w / 2, cy - h / 2, w, h, h / 2);
    setColor(cr, on ? kOn : kOff);
    cairo_fill(cr);
    cairo_arc(cr, on ? cx + w / 2 - h / 2 : cx - w / 2 + h / 2, cy, h / 2 - 5, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// Where a row is held: an empty ring at its right end, which the hold ring fills.
void holdMark(cairo_t* cr, double cx, double cy) {
    cairo_new_path(cr);  // the line's text leaves a current point behind
    cairo_arc(cr, cx, cy, 26, 0, 2 * kPi);
    setColor(cr, kOff);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

// The word of a three-way choice in a pill at the row's right end.
// Wide enough for a language's own name ("Nederlands"), growing leftwards from the end.
double pillWidth(std::string_view word) { return std::max(130.0, 15.0 * double(word.size()) + 24); }

void choice(cairo_t* cr, double cx, double cy, std::string_view word, Rgb fill) {
    const double w = pillWidth(word), h = 46;
    cx -= (w - 130) / 2;
    roundedRect(cr, cx - w / 2, cy - h / 2, w, h, h / 2);
    setColor(cr, fill);
    cairo_fill(cr);
    lineText(cr, word, cx, cy, 24, w - 18, hex(0xffffff), true, true);
}

// Where a row's words must end: before the switch, the pill or the hold mark at its right.
constexpr double kToggleLeft = kRowWidth - 70 - 48, kHoldLeft = kRowWidth - 70 - 30;
double pillLeft(std::string_view word) {
    const double w = pillWidth(word);
    return kRowWidth - 85 - (w - 130) / 2 - w / 2;
}

NamedPicture row(std::string file, std::string_view iconName, std::string line, double endLeft,
                 std::function<void(cairo_t*)> end) {
    return {std::move(file), kRowWidth, kRowHeight, [iconName, line, endLeft, end](Canvas& c) {
                cairo_t* cr = c.cr();
                panel(cr, kRowWidth, kRowHeight, kPanel, kEdge);
                icon(cr, iconName, 46, kRowHeight / 2.0, 52);
                lineText(cr, line, 90, kRowHeight / 2.0, 25, endLeft - 12 - 90, kText, false, false);
                if (end) end(cr);
            }};
}

// A ring that fills a twelfth of a turn a frame from the top, clockwise, over a pale track;
// frame 12 is full.
struct RingStyle {
    int side;
    double width, inset, trackAlpha;
    Rgb fill;
    bool roundEnds;
};

void progressRing(Canvas& c, int frame, const RingStyle& s) {
    cairo_t* cr = c.cr();
    const double r = s.side / 2.0;
    cairo_set_line_width(cr, s.width);
    cairo_arc(cr, r, r, r - s.inset, 0, 2 * kPi);
    setColor(cr, hex(0xffffff), s.trackAlpha);
    cairo_stroke(cr);
    if (s.roundEnds) cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, r, r, r - s.inset, -kPi / 2, -kPi / 2 + 2 * kPi * frame / kRingFrames);
    setColor(cr, s.fill);
    cairo_stroke(cr);
}

// The held padlock's ring, gold; and its rest, a grey ring that empties a twelfth at a time.
const RingStyle kHoldRing{kRingSide, 11, 8, 0.45, hex(0xffc83d), true};
const RingStyle kRestRing{kRestRingSide, 8, 6, 0.35, hex(0x8a949e), false};

// An answer box of the gate: white, a line where the digit goes.
void slot(cairo_t* cr) {
    panel(cr, kSlotWidth, kSlotHeight, hex(0xffffff), kEdge);
    setColor(cr, kEdge);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, 22, kSlotHeight - 20);
    cairo_line_to(cr, kSlotWidth - 22, kSlotHeight - 20);
    cairo_stroke(cr);
}

// The take-back key: a key cap pointing left with a cross in it, as keyboards draw it.
void takeBackKey(cairo_t* cr) {
    const double s = kSlotHeight;
    panel(cr, s, s, kPanel, kEdge);
    cairo_move_to(cr, s * 0.18, s * 0.5);
    cairo_line_to(cr, s * 0.38, s * 0.3);
    cairo_line_to(cr, s * 0.8, s * 0.3);
    cairo_line_to(cr, s * 0.8, s * 0.7);
    cairo_line_to(cr, s * 0.38, s * 0.7);
    cairo_close_path(cr);
    setColor(cr, kText);
    cairo_set_line_width(cr, 5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, s * 0.48, s * 0.4);
    cairo_line_to(cr, s * 0.66, s * 0.6);
    cairo_move_to(cr, s * 0.66, s * 0.4);
    cairo_line_to(cr, s * 0.48, s * 0.6);
    cairo_stroke(cr);
}

// The page arrow: a plain panel with an arrow towards the page it opens and one dot per
// page, the shown page's filled. No words, so it reads the same in every language.
void pageArrow(Canvas& c, size_t page, size_t pages) {
    cairo_t* cr = c.cr();
    panel(cr, kPageWidth, kPageHeight, kPanel, kEdge);
    const bool last = page + 1 == pages;
    const double ax = kPageWidth / 2.0, ay = 32, d = last ? -1 : 1;
    cairo_move_to(cr, ax - d * 26, ay - 16);
    cairo_line_to(cr, ax + d * 4, ay - 16);
    cairo_line_to(cr, ax + d * 4, ay - 26);
    cairo_line_to(cr, ax + d * 30, ay);
    cairo_line_to(cr, ax + d * 4, ay + 26);
    cairo_line_to(cr, ax + d * 4, ay + 16);
    cairo_line_to(cr, ax - d * 26, ay + 16);
    cairo_close_path(cr);
    setColor(cr, kText);
    cairo_fill(cr);
    const double gap = 20, x0 = kPageWidth / 2.0 - gap * double(pages - 1) / 2;
    for (size_t k = 0; k < pages; ++k) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x0 + gap * double(k), 68, 6, 0, 2 * kPi);
        if (k == page) {
            setColor(cr, kText);
            cairo_fill(cr);
        } else {
            setColor(cr, kEdge);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
}

// The pictures with words, in `language`: the title, each row in each state and each sentence
// of a failed save. English keeps the plain names.
void parentsWordsPictures(std::vector<NamedPicture>& out, int language) {
    const auto named = [language](const std::string& file) { return content::localizedPicture(file, language); };
    const std::string title = words("title", language);
    out.push_back({named("parentsTitle.png"), 700, 90, [title](Canvas& c) {
                       lineText(c.cr(), title, 350, 45, 52, 680, kText, true, true);
                   }});

    // One picture per row and state, from the screen's own table.
    for (const game::ParentsRowDef& r : game::kParentsRows) {
        const std::string line = words("row." + std::string(r.name), language);
        // The rows table's own line is the English one: the two must not drift apart.
        if (words("row." + std::string(r.name), 0) != r.line)
            throw std::runtime_error("row \"" + std::string(r.name) + "\": its line differs from content/parents_words.cpp");
        if (r.kind == game::RowKind::Toggle) {
            for (int on : {1, 0})
                out.push_back(row(named(game::parentsRowPicture(r, on)), r.icon, line, kToggleLeft,
                                  [on](cairo_t* cr) { toggle(cr, kRowWidth - 70, kRowHeight / 2.0, on); }));
        } else if (r.kind == game::RowKind::Choice) {
            const size_t n = r.choiceCount();
            for (size_t v = 0; v < n; ++v) {
                // The language row's values are codes; each language is shown by its own name.
                const bool ownName = r.key == game::option_key::kLanguage && v > 0;
                const std::string word = ownName ? std::string(content::kLanguages[v - 1].ownName)
                                                 : words("choice." + std::string(r.choices[v]), language);
                const Rgb fill = !r.graded ? kChoice : v == 0 ? kOn : v + 1 == n ? kOff : hex(0xc08a2e);
                out.push_back(row(named(game::parentsRowPicture(r, int(v))), r.icon, line, pillLeft(word),
                                  [word, fill](cairo_t* cr) { choice(cr, kRowWidth - 85, kRowHeight / 2.0, word, fill); }));
            }
        }
    }
    out.push_back(row(named("parentsRow_afresh.png"), "afresh", words("row.afresh", language), kHoldLeft,
                      [](cairo_t* cr) { holdMark(cr, kRowWidth - 70, kRowHeight / 2.0); }));
    const std::string undo = words("choice.undo", language);
    out.push_back(row(named("parentsRow_afresh_back.png"), "afresh", words("row.afresh_back", language), pillLeft(undo),
                      [undo](cairo_t* cr) { choice(cr, kRowWidth - 85, kRowHeight / 2.0, undo, kChoice); }));

    // Every sentence the settings store gives for a failed save, each as a line of its own.
    std::set<std::string> sentences;
    for (int err = 0; err < 256; ++err) sentences.insert(core::saveProblemFor(err));
    for (const std::string& s : core::otherSaveProblems()) sentences.insert(s);
    auto note = [](std::string sentence) {
        return [sentence](Canvas& c) {
            panel(c.cr(), kRowWidth, kNoteHeight, hex(0xfbe9e6), hex(0xc0493a));
            fittedText(c.cr(), sentence, kRowWidth / 2.0, kNoteHeight / 2.0, kRowWidth - 2 * kNoteMargin,
                       kNoteHeight - 8, 23, hex(0x8a2a1e));
        };
    };
    const auto inLanguage = [language](const std::string& english) {
        const std::string_view* w = content::translateEnglish(english, language);
        if (!w) throw std::runtime_error("no words for the sentence \"" + english + "\" in content/parents_words.cpp");
        return std::string(*w);
    };
    for (const std::string& s : sentences)
        out.push_back({named(game::saveProblemPicture(s)), kRowWidth, kNoteHeight, note(inLanguage(s))});
    out.push_back({named(game::kSaveProblemFallback), kRowWidth, kNoteHeight,
                   note(inLanguage(game::kSaveProblemFallbackSentence))});
}

}  // namespace

std::vector<NamedPicture> parentsPictures() {
    std::vector<NamedPicture> out;
    out.push_back({"btnParents.png", 84, 84, [](Canvas& c) {
                       panel(c.cr(), 84, 84, hex(0x5f6b77), hex(0x39424b));
                       padlock(c.cr(), 42, 40, 46, hex(0xf4f6f8));
                   }});
    out.push_back({"bg_parents.png", 1024, 768, [](Canvas& c) {
                       cairo_t* cr = c.cr();
                       cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 768);
                       cairo_pattern_add_color_stop_rgb(g, 0, 0.86, 0.89, 0.92);
                       cairo_pattern_add_color_stop_rgb(g, 1, 0.74, 0.79, 0.84);
                       cairo_set_source(cr, g);
                       cairo_paint(cr);
                       cairo_pattern_destroy(g);
                   }});
    out.push_back({"btnParents_resting.png", 84, 84, [](Canvas& c) {
                       panel(c.cr(), 84, 84, hex(0xc3c9cf), hex(0xa3abb3));
                       padlock(c.cr(), 42, 40, 46, hex(0xe9ecef));
                   }});
    for (int lang = 0; lang < content::kLanguageCount; ++lang)
        for (size_t k = 0; k < content::kGateQuestions.size(); ++k) {
            const std::string prompt = words("gate.prompt", lang), asks = sum(content::kGateQuestions[k].words, lang);
            out.push_back({content::localizedPicture("gateQuestion" + std::to_string(k + 1) + ".png", lang), kQuestionWidth,
                           kQuestionHeight, [prompt, asks](Canvas& c) {
                               cairo_t* cr = c.cr();
                               panel(cr, kQuestionWidth, kQuestionHeight, kPanel, kEdge);
                               lineText(cr, prompt, kQuestionWidth / 2.0, 40, 28, kQuestionWidth - 40, kText, false, true);
                               lineText(cr, asks, kQuestionWidth / 2.0, 90, 40, kQuestionWidth - 40, kText, true, true);
                           }});
        }
    for (int d = 0; d <= 9; ++d) {
        out.push_back({"gateKey" + std::to_string(d) + ".png", kKeySide, kKeySide, [d](Canvas& c) {
                           panel(c.cr(), kKeySide, kKeySide, hex(0xffffff), kEdge);
                           text(c.cr(), std::to_string(d), kKeySide / 2.0, kKeySide / 2.0, 64, kText, true, true);
                       }});
        out.push_back({"gateSlot" + std::to_string(d) + ".png", kSlotWidth, kSlotHeight, [d](Canvas& c) {
                           slot(c.cr());
                           text(c.cr(), std::to_string(d), kSlotWidth / 2.0, kSlotHeight / 2.0 - 4, 60, kText, true, true);
                       }});
    }
    out.push_back({"gateSlot.png", kSlotWidth, kSlotHeight, [](Canvas& c) { slot(c.cr()); }});
    out.push_back({"gateKeyBack.png", kSlotHeight, kSlotHeight, [](Canvas& c) { takeBackKey(c.cr()); }});
    for (size_t p = 0; p < game::kParentsPages; ++p)
        out.push_back({game::parentsPagePicture(p), kPageWidth, kPageHeight,
                       [p](Canvas& c) { pageArrow(c, p, game::kParentsPages); }});
    for (int lang = 0; lang < content::kLanguageCount; ++lang) parentsWordsPictures(out, lang);
    for (int f = 1; f <= kRingFrames; ++f)
        out.push_back({"holdRing" + std::to_string(f) + ".png", kRingSide, kRingSide, [f](Canvas& c) { progressRing(c, f, kHoldRing); }});
    for (int f = 1; f <= kRingFrames; ++f)
        out.push_back({"restRing" + std::to_string(f) + ".png", kRestRingSide, kRestRingSide, [f](Canvas& c) { progressRing(c, f, kRestRing); }});
    return out;
}

}  // namespace assetgen
