/*
 * Composes finished PNGs into larger pictures that a person can check by eye. The four writers
 * take the same path: each image is loaded through a Picture, painted on a Canvas with cairo, and
 * the Canvas is saved once everything on it has loaded. The menu and level previews go through
 * place(), which works in design points with y up, while the contact sheet and the tiles lay out
 * their cells directly in cairo's y-down pixels. An image that cannot be read ends the writer with
 * false before that canvas is saved.
 */
#include "sheet.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "canvas.h"
#include "content/level_table.h"
#include "layout.h"

namespace assetgen {
namespace {

namespace fs = std::filesystem;

// Owns one cairo surface for as long as it is in scope. When loading fails cairo hands back an
// error surface, not null, so destroying it is still fine, but ok() has to be asked before the
// width and height mean anything.
struct Picture {
    cairo_surface_t* s = nullptr;
    explicit Picture(const fs::path& p) : s(cairo_image_surface_create_from_png(p.c_str())) {}
    ~Picture() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int w() const { return cairo_image_surface_get_width(s); }
    int h() const { return cairo_image_surface_get_height(s); }
};

// Draws a picture centred on design point (x, y) (y up), as the game would.
bool place(cairo_t* cr, const fs::path& file, double x, double y, double scale = 1, double degrees = 0) {
    Picture p(file);
    if (!p.ok()) {
        std::fprintf(stderr, "assetgen: cannot read %s\n", file.c_str());
        return false;
    }
    cairo_save(cr);
    // Cairo counts y downwards, so the design height of 768 is used to flip it: the title at y =
    // 540 lands 228 pixels below the top. Moving first, then turning, then scaling makes the
    // picture turn and grow about its own centre.
    cairo_translate(cr, x, 768 - y);
    cairo_rotate(cr, degrees * std::numbers::pi / 180);
    cairo_scale(cr, scale, scale);
    // Shifting by half the picture's own size puts its middle on the origin, which is now the
    // design point.
    cairo_set_source_surface(cr, p.s, -p.w() / 2.0, -p.h() / 2.0);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace

// Gives a cell to each .png directly inside the folder, without going into subfolders. The first
// unreadable one abandons the whole sheet.
bool writeContactSheet(const fs::path& assets, const fs::path& out) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(assets))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    // A directory is listed in no particular order; sorting keeps the cells in the same place from
    // run to run.
    std::sort(files.begin(), files.end());
    const int cell = 130, label = 26, columns = 15;
    // Division rounded up, so a part-filled last row still gets its space: 31 files give (31 + 14)
    // / 15 = 3 rows, 30 files give 2.
    const int rows = int(files.size() + columns - 1) / columns;
    Canvas sheet(columns * cell, rows * (cell + label));
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
    cairo_paint(cr);
    for (size_t i = 0; i < files.size(); ++i) {
        // Integer division picks the row before the cast to double. File index 17 is column 2 of
        // row 1, so its cell starts at (260, 156).
        const double x = double(i % columns) * cell, y = double(i / columns) * (cell + label);
        // A checkerboard shows what is transparent.
        for (int cy = 0; cy < cell; cy += 10)
            for (int cx = 0; cx < cell; cx += 10) {
                const double g = (cx / 10 + cy / 10) % 2 ? 0.8 : 0.9;
                cairo_set_source_rgb(cr, g, g, g);
                cairo_rectangle(cr, x + cx + 2, y + cy + 2, 10, 10);
                cairo_fill(cr);
            }
        Picture p(files[i]);
        if (!p.ok()) return false;
        // Shrinks only, never enlarges: the longer side may take 124 pixels, so an image 248 wide
        // is halved while a 60 pixel one keeps its true size.
        const double scale = std::min(1.0, (cell - 6.0) / std::max(p.w(), p.h()));
        cairo_save(cr);
        // The clip lasts until the cairo_restore below, so the labels, drawn after it, are not cut
        // off.
        cairo_rectangle(cr, x + 2, y + 2, cell - 4, cell - 4);
        cairo_clip(cr);
        cairo_translate(cr, x + cell / 2.0, y + cell / 2.0);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, p.s, -p.w() / 2.0, -p.h() / 2.0);
        cairo_paint(cr);
        cairo_restore(cr);
        const std::string name = files[i].filename().string();
        // The file's real pixel size, not the size it was shrunk to in the cell.
        const std::string size = std::to_string(p.w()) + "x" + std::to_string(p.h());
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
        cairo_move_to(cr, x + 3, y + cell + 9);
        cairo_show_text(cr, name.c_str());
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.45);
        cairo_move_to(cr, x + 3, y + cell + 21);
        cairo_show_text(cr, size.c_str());
    }
    sheet.save(out);
    return true;
}

bool writeMenuPreviews(const fs::path& assets, const fs::path& outDir) {
    Canvas main(1024, 768);
    // The && chain stops at the first picture that fails, and ok carries that through the rest, so
    // either both previews are written or neither is.
    bool ok = place(main.cr(), assets / "bg_mainscreen.png", 512, 384) &&
              place(main.cr(), assets / "title.png", 512, 540) && place(main.cr(), assets / "btnPlay.png", 730, 195);
    // Level select, with every other level shown as completed.
    const content::Point grid[] = {{200, 565}, {410, 565}, {620, 565}, {830, 565}, {110, 405}, {310, 405},
                                   {510, 405}, {710, 405}, {915, 405}, {110, 245}, {310, 245}, {510, 245},
                                   {710, 245}, {915, 245}, {140, 90},  {365, 90},  {590, 90}};
    Canvas select(1024, 768);
    ok = ok && place(select.cr(), assets / "bg_levelscreen.png", 512, 384) &&
         place(select.cr(), assets / "btnBack.png", 50, 620);
    // Levels count from 1 and the grid from 0. The grid holds 17 points, so kLevelCount must not
    // grow past that without new ones.
    for (int n = 1; n <= content::kLevelCount; ++n) {
        const content::Point p = grid[n - 1];
        ok = ok && place(select.cr(), assets / ("level" + std::to_string(n) + ".png"), p.x, p.y) &&
             place(select.cr(), assets / (n % 2 ? "star_light.png" : "star_dark.png"), p.x, p.y);
    }
    if (!ok) return false;
    main.save(outDir / "preview_mainscreen.png");
    select.save(outDir / "preview_levelselect.png");
    return true;
}

bool writeLevelPreview(const fs::path& assets, const fs::path& outDir, int number) {
    const content::LevelRecord& level = content::level(number);
    for (bool solved : {false, true}) {
        Canvas c(1024, 768);
        cairo_t* cr = c.cr();
        bool ok = place(cr, assets / level.background(), 512, 384) &&
                  place(cr, assets / "sidepanel.png", layout::kPanelX, layout::kPanelY) &&
                  place(cr, assets / "btnBack.png", layout::kBackX, layout::kBackY) &&
                  place(cr, assets / "btnNext.png", layout::kNextX, layout::kNextY, 1, layout::kNextSwing);
        // Silhouettes go down before any piece, so that in the solved picture the pieces lie on
        // top of them.
        for (int k = 1; k <= level.pieceCount; ++k) {
            const content::Point t = level.targetPositions[size_t(k - 1)];
            ok = ok && place(cr, assets / level.targetImage(k), t.x, t.y);
        }
        for (int rank = 1; rank <= level.pieceCount; ++rank) {
            const content::Rank& r = level.ranks[size_t(rank - 1)];
            if (solved) {
                // A rank is a slot in the panel and r.shape is the number of the piece waiting
                // there. The target belongs to the shape, not to the slot: if rank 1 holds shape
                // 4, the piece goes to targetPositions[3].
                const content::Point t = level.targetPositions[size_t(r.shape - 1)];
                ok = ok && place(cr, assets / level.pieceImage(r.shape), t.x, t.y);
            } else {
                const content::Point home = content::homePosition(level.pieceCount, rank);
                const double tilt = content::wiggleFirstSign(rank) * level.wiggleAngle;
                // Drawn at the larger of its two scales: 0.6 and 0.7 would give 0.7.
                ok = ok && place(cr, assets / level.pieceImage(r.shape), home.x, home.y,
                                 std::max(r.panelScale, r.entryScale), tilt);
            }
        }
        if (!ok) return false;
        const std::string name = "preview_level" + std::to_string(number) + (solved ? "_solved" : "") + ".png";
        c.save(outDir / name);
    }
    return true;
}

bool writeTiles(const fs::path& out, int columns, const std::vector<fs::path>& shots) {
    // Zero columns would divide by zero below, and no shots would leave nothing to lay out.
    if (shots.empty() || columns < 1) return false;
    const int tileW = 256, tileH = 192, gap = 6, label = 24;
    const int rows = int(shots.size() + size_t(columns) - 1) / columns;
    // One gap before the first tile and one after each: 4 columns make 6 + 4 * 262 = 1054 pixels.
    Canvas sheet(gap + columns * (tileW + gap), gap + rows * (tileH + label + gap));
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.97, 0.95, 0.9);
    cairo_paint(cr);
    for (size_t i = 0; i < shots.size(); ++i) {
        Picture p(shots[i]);
        if (!p.ok()) {
            std::fprintf(stderr, "assetgen: cannot read %s\n", shots[i].c_str());
            return false;
        }
        const double x = gap + double(i % size_t(columns)) * (tileW + gap);
        const double y = gap + double(i / size_t(columns)) * (tileH + label + gap);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Width and height are scaled separately, so a shot always fills its 256 by 192 tile. 1024
        // by 768 shrinks evenly to a quarter; other proportions are stretched.
        cairo_scale(cr, double(tileW) / p.w(), double(tileH) / p.h());
        cairo_set_source_surface(cr, p.s, 0, 0);
        // The filter belongs to the current source pattern, so it must be set after the source and
        // again for each shot.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        std::string name = shots[i].stem().string();
        if (name.starts_with("level")) name = "Level " + name.substr(5);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 14);
        cairo_text_extents_t e;
        cairo_text_extents(cr, name.c_str(), &e);
        cairo_set_source_rgb(cr, 0.17, 0.13, 0.25);
        // The ink of a text starts x_bearing away from the pen, so that is taken off to centre
        // what is seen.
        cairo_move_to(cr, x + (tileW - e.width) / 2 - e.x_bearing, y + tileH + 17);
        cairo_show_text(cr, name.c_str());
    }
    sheet.save(out);
    return true;
}

}  // namespace assetgen
