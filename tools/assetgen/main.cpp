// assetgen: draws every picture, sound and particle file of the game into one folder.
//   assetgen OUT_DIR                      the whole pack
//   assetgen --contact-sheet DIR OUT.png  every picture of DIR on one sheet, with names
//   assetgen --preview DIR OUT_DIR N...   the menus and levels N laid out as the game shows them
//   assetgen --icons OUT_DIR NAME         the application icon, OUT_DIR/hicolor/NxN/apps/NAME.png
//   assetgen --tiles OUT.png COLUMNS PNG... screenshots side by side, named below

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "art.h"
#include "content/level_table.h"
#include "icons.h"
#include "layout.h"
#include "parents_art.h"
#include "save_sign.h"
#include "particles.h"
#include "sheet.h"
#include "sounds.h"
#include "voices.h"
#include "content/voice_lines.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

using Job = std::function<void()>;

// Nothing is drawn here: the job is queued with copies of the path, size and drawing function,
// because it runs on another thread after the caller's loop variables are gone. The canvas is made
// inside the job, so its memory is held just while that picture is drawn.
void picture(std::vector<Job>& jobs, const fs::path& file, int w, int h, std::function<void(Canvas&)> draw) {
    jobs.emplace_back([=] {
        Canvas c(w, h);
        draw(c);
        c.save(file);
    });
}

// Jobs start in list order but finish in any order, so none may rely on a file another one writes.
// parentsPictures() looks up its words while the list is built, so a missing translation throws
// before any job starts; a line too long for its picture throws later, inside its own job.
std::vector<Job> packJobs(const fs::path& out) {
    std::vector<Job> jobs;
    // The voices first: each language waits its turn at the synthesiser, then encodes beside the rest.
    for (int language = 0; language < content::kLanguageCount; ++language)
        jobs.emplace_back([language, out] { writeVoices(out, language); });
    // Big pictures first, so the pool ends with the small ones.
    for (int n = 1; n <= content::kLevelCount; ++n)
        picture(jobs, out / content::level(n).background(), 1024, 768, [n](Canvas& c) { drawLevelBackground(c, n); });
    picture(jobs, out / "bg_mainscreen.png", 1024, 768, drawMainBackground);
    picture(jobs, out / "bg_levelscreen.png", 1024, 768, drawLevelSelectBackground);
    // The job keeps a reference to s, so soundDefs() must return a table that outlives the pool.
    for (const SoundDef& s : soundDefs()) jobs.emplace_back([&s, out] { writeSound(s, out); });

    for (const content::LevelRecord& level : content::allLevels()) {
        jobs.emplace_back([&level, out] {
            const auto& art = levelPieces(level.number);
            std::vector<ShapeKind> kinds;
            for (const PieceArt& a : art) kinds.push_back(a.kind);
            // The pieces grow together, so their sizes need all the level's shapes at once, and
            // one job makes the whole level. The loop below indexes art and sizes unchecked (k = 1
            // reads index 0), so both need at least pieceCount entries.
            const std::vector<Size> sizes = layout::pieceSizes(level, kinds);
            for (int k = 1; k <= level.pieceCount; ++k) {
                const Size s = sizes[size_t(k - 1)];
                Canvas piece(s.w, s.h), shadow(s.w, s.h);
                drawPiece(piece, art[size_t(k - 1)].kind, art[size_t(k - 1)].color);
                // The piece has to be painted before this call, which takes its canvas along with
                // the still empty shadow.
                drawSilhouette(piece, shadow, art[size_t(k - 1)].kind);
                piece.save(out / level.pieceImage(k));
                shadow.save(out / level.targetImage(k));
            }
        });
    }

    picture(jobs, out / "title.png", kTitleWidth, kTitleHeight, drawTitle);
    picture(jobs, out / "btnPlay.png", kPlaySide, kPlaySide, drawPlayButton);
    // Buttons and panel take their sizes from the layout, which keeps pieces clear of them; a size
    // typed here instead could let pieces touch them.
    const int corner = layout::kCornerButtonSide;
    picture(jobs, out / "btnBack.png", corner, corner, drawBackButton);
    picture(jobs, out / "btnNext.png", corner, corner, drawNextButton);
    picture(jobs, out / "sidepanel.png", layout::kPanelWidth, layout::kPanelHeight, drawSidePanel);
    for (int n = 1; n <= content::kLevelCount; ++n)
        picture(jobs, out / ("level" + std::to_string(n) + ".png"), kLevelButtonWidth, kLevelButtonHeight,
                [n](Canvas& c) { drawLevelButton(c, n); });
    for (bool lit : {true, false})
        picture(jobs, out / (lit ? "star_light.png" : "star_dark.png"), kStarImageWidth, kStarImageHeight,
                [lit](Canvas& c) { drawCompletionStar(c, lit); });
    for (int k = 1; k <= kBalloonColors; ++k) {
        const std::string base = "balloon" + std::to_string(k);
        picture(jobs, out / (base + ".png"), kBalloonWidth, kBalloonHeight, [k](Canvas& c) { drawBalloon(c, k); });
        // Pop frames share the whole balloon's size, so swapping pictures causes no jump:
        // balloon1.png is followed by balloon1_1.png.
        for (int f = 1; f <= kPopFrames; ++f)
            picture(jobs, out / (base + "_" + std::to_string(f) + ".png"), kBalloonWidth, kBalloonHeight,
                    [k, f](Canvas& c) { drawBalloonPop(c, k, f); });
    }
    picture(jobs, out / kConfettiTexture, 32, 32, drawConfettiParticle);
    picture(jobs, out / kSparkleTexture, 64, 64, drawSparkleParticle);
    picture(jobs, out / "focusRing.png", 128, 128, drawFocusRing);
    picture(jobs, out / "softGlow.png", 128, 128, drawSoftGlow);
    jobs.emplace_back([out] { writeConfetti(out / "fallingConfeti.plist"); });
    jobs.emplace_back([out] { writeFruitBurst(out / "fruit.plist"); });
    picture(jobs, out / kSaveSignFile, kSaveSignSide, kSaveSignSide, drawSaveSign);
    // The loop keeps the returned vector alive to its end, and the non-const reference lets the
    // drawing function be moved out.
    for (NamedPicture& p : parentsPictures()) picture(jobs, out / p.file, p.width, p.height, std::move(p.draw));
    return jobs;
}

// Runs every job; the first failure is reported and makes the whole run fail.
bool runAll(const std::vector<Job>& jobs) {
    // Shared by the workers: next++ is atomic, so no index is handed out twice. Each worker stops
    // at its first index past the end; with 10 jobs and 4 workers, next ends at 14.
    std::atomic<size_t> next{0};
    std::mutex failMutex;
    std::string failure;
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            // An exception leaving a thread would end the program, so it is caught per job and the
            // worker goes on to the next one.
            try {
                jobs[i]();
            } catch (const std::exception& e) {
                std::lock_guard lock(failMutex);
                if (failure.empty()) failure = e.what();
            }
        }
    };
    // hardware_concurrency() may return 0 when the count is unknown: 0 and 1 give two threads, 8
    // gives eight.
    const unsigned count = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < count; ++t) pool.emplace_back(worker);
    // The workers hold references to this function's locals, so they must be joined before it
    // returns; after that, failure can be read without the lock.
    for (std::thread& t : pool) t.join();
    if (!failure.empty()) std::fprintf(stderr, "assetgen: %s\n", failure.c_str());
    return failure.empty();
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen OUT_DIR\n"
                 "       assetgen --contact-sheet ASSET_DIR OUT.png\n"
                 "       assetgen --preview ASSET_DIR OUT_DIR LEVEL...\n"
                 "       assetgen --icons OUT_DIR NAME\n"
                 "       assetgen --tiles OUT.png COLUMNS SCREENSHOT...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "--contact-sheet") return writeContactSheet(args[1], args[2]) ? 0 : 1;
        if (args.size() >= 4 && args[0] == "--tiles") {
            const std::vector<fs::path> shots(args.begin() + 3, args.end());
            return writeTiles(args[1], std::stoi(args[2]), shots) ? 0 : 1;
        }
        // Stops at the first preview that fails; those already written stay. A level that is not a
        // number makes std::stoi throw, which ends in exit code 1.
        if (args.size() >= 4 && args[0] == "--preview") {
            if (!writeMenuPreviews(args[1], args[2])) return 1;
            for (size_t i = 3; i < args.size(); ++i)
                if (!writeLevelPreview(args[1], args[2], std::stoi(args[i]))) return 1;
            return 0;
        }
        if (args.size() == 3 && args[0] == "--icons") {
            writeAppIcons(args[1], args[2]);
            return 0;
        }
        // A mistyped option, or one with the wrong number of arguments, must end here and not be
        // taken for an output folder, whose files are deleted below.
        if (args.size() != 1 || args[0].starts_with("-")) return usage();
        const fs::path out = args[0];
        fs::create_directories(out);
        // Files an older generator wrote but this one does not would linger for ever.
        for (const auto& entry : fs::directory_iterator(out)) {
            const fs::path ext = entry.path().extension();
            // Other file types and subfolders are left alone, and the match is case-sensitive, so
            // a ".PNG" stays.
            if (entry.is_regular_file() && (ext == ".png" || ext == ".mp3" || ext == ".wav" || ext == ".plist"))
                fs::remove(entry.path());
        }
        // The loop above does not enter subfolders, so this one is removed whole; a missing folder
        // is no error.
        fs::remove_all(out / "voice");
        checkPieceVoiceKeys();
        // Font lookup is set up once here rather than raced by the first jobs.
        {
            Canvas warm(8, 8);
            outlinedText(warm.cr(), "1", 4, 4, 8, {1, 1, 1});
        }
        return runAll(packJobs(out)) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
}
