/*
 * Plays the game with random input in a forked child and, when something breaks, cuts the input
 * down to a short list that still breaks it. The child plays in segments, each a fresh launch that
 * inherits the settings file and globals of the last. A Generator picks each event from what is on
 * screen; a Session applies it and checks the game's invariants. Start state and events go into
 * shared memory before they are used, so the parent can still read them after a crash and replay
 * them, each trial in its own child.
 */
#include "monkey.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <type_traits>

#include "app/entry_points.h"
#include "engine/core/engine.h"
#include "levels/celebration.h"
#include "levels/level_scene.h"
#include "menus/hello_world.h"
#include "menus/parents_gate.h"
#include "menus/parents_screen.h"
#include "tests/support/game_harness.h"

namespace monkey {
namespace {

namespace fs = std::filesystem;
using Kind = Event::Kind;

// The child writes the events and the parent reads them, possibly after a crash. A member that
// owned heap memory would leave the parent with a pointer into a process that is gone.
static_assert(std::is_trivially_copyable_v<Event>, "events are copied through shared memory");

// A name's position here is also its bit in the screensSeen masks, so the list must have the same
// order in child and parent and no more than 32 entries. HelloWorld is bit 0, LevelScreen bit 1,
// Level1 bit 2.
const std::vector<std::string>& screenNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"HelloWorld", "LevelScreen"};
        for (int i = 1; i <= content::kLevelCount; ++i) n.push_back("Level" + std::to_string(i));
        n.push_back("ParentsGate");
        n.push_back("ParentsScreen");
        return n;
    }();
    return names;
}

// Gives -1 for a name not in the list. check() reports that as a failure before it uses the index
// as a shift.
int screenIndex(std::string_view name) {
    const auto& names = screenNames();
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}

// %g keeps six significant digits and drops trailing zeros, so 12.0 prints as 12 and 100.5 as
// 100.5.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}
std::string point(core::Vec2 p) { return number(p.x) + "," + number(p.y); }

// A missing file reads as an empty string, which a Session in turn takes to mean a start without
// any settings.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of this process's own for the settings file, gone when the object goes.
struct ScratchFolder {
    // The process id keeps the folders of the monkey's child and of every replay child apart, so
    // none reads the settings of another.
    fs::path dir = fs::temp_directory_path() / ("shape-monkey-" + std::to_string(::getpid()));
    ScratchFolder() { fs::create_directories(dir); }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path settings() const { return dir / "settings"; }
};

// One launch of the game and the invariants over it.
class Session {
public:
    // The order matters: the settings file and the globals must be in place before the harness
    // starts the game, and the nodes are counted before it creates any. The launch is checked at
    // once, so a bad start is found before the first event.
    Session(const SegmentStart& start, const fs::path& settingsFile) {
        std::error_code ec;
        // Whatever an earlier launch left is removed first. With an empty settingsText no file is
        // written at all, so the game sees a first start and not an empty file.
        fs::remove(settingsFile, ec);
        if (!start.settingsText.empty()) std::ofstream(settingsFile, std::ios::binary) << start.settingsText;
        // These globals outlive the engine, so each launch sets them from its recorded start.
        // Without that, a replay in a new process could differ from the run it repeats.
        game::balloonCounter = start.balloonCounter;
        game::selectedBalloon = start.selectedBalloon;
        // Nodes alive before this launch are not its doing. check() adds this number to what it
        // expects.
        baseline_ = core::liveNodeCount();

        testing_support::HarnessOptions options;
        options.seed = start.seed;
        options.settingsFile = settingsFile;
        harness_ = std::make_unique<testing_support::GameHarness>(options);

        // Progress survives the restart whole.
        const auto& values = engine().settings().values();
        if (!start.settingsText.empty()) {
            const auto before = core::parseSettings(start.settingsText);
            if (!before || *before != values) startFailure_ = "the settings read back differ from the file left behind";
        }
        // Levels finished in earlier launches must be known before the check below, which rejects
        // any stored completion it did not see earned.
        for (const auto& [key, value] : values)
            if (key.starts_with("Level") && value == 1) completed_.insert(key);
        if (!startFailure_) startFailure_ = check();
    }
    // The harness goes first, because ending the game can retire nodes. Destroying those
    // afterwards lets the next Session start from a settled node count.
    ~Session() {
        harness_.reset();
        core::destroyRetiredNodes();
    }

    const std::optional<std::string>& startFailure() const { return startFailure_; }
    core::Engine& engine() { return harness_->engine(); }
    bool ended() { return engine().ended(); }
    bool inBackground() const { return background_; }

    // Every event is followed by the full set of checks, so a failure is pinned to the event that
    // caused it. The result is empty when all is well, and also once the game has ended.
    std::optional<std::string> apply(const Event& e) {
        if (ended()) return std::nullopt;  // the host is gone: nothing more arrives
        switch (e.kind) {
            case Kind::Down: touch(core::TouchPhase::Began, e); break;
            case Kind::Move: touch(core::TouchPhase::Moved, e); break;
            case Kind::Up: touch(core::TouchPhase::Ended, e); break;
            case Kind::Cancel: touch(core::TouchPhase::Cancelled, e); break;
            case Kind::Back: harness_->back(); break;
            case Kind::Key: {
                const std::string_view name = kMonkeyKeys[e.key];
                // Names that begin with "button " are controller buttons. The prefix is seven
                // characters long, so substr(7) leaves the bare name.
                if (name.starts_with("button ")) harness_->button(name.substr(7));
                else harness_->key(name);
                break;
            }
            case Kind::Background:
                background_ = true;
                engine().enterBackground();
                break;
            case Kind::Foreground:
                background_ = false;
                engine().enterForeground();
                break;
            case Kind::Surface: game::onSurfaceCreated(e.width, e.height); break;
            case Kind::Wait: {
                // The frames are taken from the engine's own counter, so a wait during which it
                // runs fewer than asked is not overstated.
                const uint64_t before = engine().frames();
                harness_->frames(e.frames);
                frames_ += engine().frames() - before;
                break;
            }
        }
        return check();
    }

    uint64_t frames() const { return frames_; }
    uint64_t levelsCompleted() const { return levelsCompleted_; }
    uint64_t sceneChanges() const { return sceneChanges_; }
    uint32_t screensSeen() const { return screensSeen_; }

private:
    // Events hold design coordinates and are turned into pixels only here. After a change of
    // surface size, the same event therefore still lands on the same spot of the design.
    void touch(core::TouchPhase phase, const Event& e) {
        core::TouchInput in[kMaxFingers];
        for (int i = 0; i < e.fingerCount; ++i)
            in[i] = {e.fingers[i].id, engine().designToPixel({e.fingers[i].x, e.fingers[i].y})};
        engine().touches(phase, {in, size_t(e.fingerCount)});
    }

    // Compares the game with what this Session has seen so far, and returns the first thing that
    // does not fit. The order counts: structure comes first, then the level, then stored progress,
    // because a level finished now must be noted before the settings are compared.
    std::optional<std::string> check() {
        if (ended()) return std::nullopt;
        core::Engine& eng = engine();
        core::Scene* scene = eng.runningScene();
        if (!scene) return "no scene is running";
        int layers = 0;
        for (const auto& child : scene->children()) layers += dynamic_cast<core::Layer*>(child.get()) != nullptr;
        if (layers != 1) return "the running scene holds " + std::to_string(layers) + " screens";
        core::Layer* screen = scene->screen();
        const int index = screenIndex(screen->screenName());
        if (index < 0) return "unknown screen " + std::string(screen->screenName());
        screensSeen_ |= 1u << index;

        // The pointer serves only to notice a new scene. What was remembered about the pieces
        // belongs to the old one and would raise false alarms if kept.
        if (scene != lastScene_) {
            lastScene_ = scene;
            // Noticed after the event that swapped it in, so its age is never overstated.
            sceneStartFrame_ = eng.frames();
            ++sceneChanges_;
            placed_.clear();
            lastPlaced_ = 0;
            counted_ = false;
        }
        // Every node alive belongs to the running scene (or waits for its end of step): what a
        // scene left behind is gone once the change has taken place.
        if (!eng.sceneChangePending()) {
            const size_t live = core::liveNodeCount();
            // With 5 nodes before the launch, 40 in the running tree and 2 waiting to be
            // destroyed, exactly 47 must be alive. One more is a leak and one fewer is a node
            // destroyed too early. During a pending change two scenes may exist, so the sum is not
            // checked then.
            const size_t expected = baseline_ + scene->treeSize() + core::retiredNodeCount();
            if (live != expected)
                return std::to_string(live) + " nodes alive, " + std::to_string(expected) + " expected on " +
                       std::string(screen->screenName());
        }

        if (auto* level = dynamic_cast<game::LevelScene*>(screen)) {
            if (level->placedCount < 0 || level->placedCount > level->pieceCount)
                return "placedCount " + std::to_string(level->placedCount) + " of " + std::to_string(level->pieceCount);
            if (level->placedCount < lastPlaced_) return "placedCount went down";
            // No single event, not even a long wait, may place two pieces. Going from 3 to 4 is
            // fine, from 3 to 5 is a failure.
            if (level->placedCount > lastPlaced_ + 1) return "placedCount rose by more than one";
            if (level->placedCount == lastPlaced_ + 1) {
                // Ranks count from 1 and 0 means no piece, hence the `rank - 1` wherever a rank
                // indexes a vector. The piece just placed must still be the selected one.
                const int rank = level->rankOf(level->selectedPiece);
                if (!rank) return "a piece was placed but none is selected";
                if (placed_.count(rank)) return "piece " + std::to_string(rank) + " was placed twice";
                // The landing spot is kept, and from then on every check compares against it
                // exactly. A placed piece must not move at all, so no tolerance is needed.
                placed_[rank] = level->pieces[size_t(rank - 1)]->position();
                lastPlaced_ = level->placedCount;
            }
            for (const auto& [rank, at] : placed_) {
                const core::Vec2 now = level->pieces[size_t(rank - 1)]->position();
                if (now != at)
                    return "placed piece " + std::to_string(rank) + " moved from " + point(at) + " to " + point(now);
            }
            // During the entry fall the pieces may rightly be off the board, so reachability is
            // not judged until the scene is old enough.
            if (eng.frames() - sceneStartFrame_ >= kEntryFallFrames)
                if (auto deadEnd = noDeadEnd(*level)) return deadEnd;
            // The level stays complete for many events afterwards; counted_ makes it add to the
            // total once for each scene.
            if (level->placedCount == level->pieceCount && !counted_) {
                counted_ = true;
                ++levelsCompleted_;
                completed_.insert(level->record().completionKey());
            }
        }

        // Start afresh in the parents' corner is the one thing that may clear progress: to 0.
        // Bringing them back is the one thing that may restore them.
        if (auto* parents = dynamic_cast<game::ParentsScreen*>(screen); parents && parents->clearedAfresh)
            completed_.clear();
        // Takes the restored levels from the settings as they now stand. It runs after the
        // clearing above, so when both flags are set the set ends up filled, not empty.
        if (auto* parents = dynamic_cast<game::ParentsScreen*>(screen); parents && parents->restoredStars)
            for (const auto& [key, value] : eng.settings().values())
                if (core::isCompletionKey(key) && value == 1) completed_.insert(key);
        for (const auto& [key, value] : eng.settings().values()) {
            if (!key.starts_with("Level")) continue;
            // A stored 0 is right for a level that is not finished. For a finished one it falls
            // through to the next line and is reported as a wrong value.
            if (value == 0 && !completed_.count(key)) continue;
            if (value != 1) return "completion key " + key + " holds " + std::to_string(value);
            if (!completed_.count(key)) return "completion key " + key + " stored for a level never finished";
        }
        // The loop above looks for completions that should not be there; this one looks for those
        // that should be and are not, including keys that have vanished altogether.
        for (const auto& key : completed_)
            if (eng.settings().getInt(key) != 1) return "completion key " + key + " was lost";
        return std::nullopt;
    }

    // Once the pieces have had their entry fall, a finger can reach every piece it does not
    // hold, and no piece but one lies about the board unplaced.
    static std::optional<std::string> noDeadEnd(game::LevelScene& level) {
        static constexpr core::Rect kBoard{0, 0, 1024, 768};
        int away = 0;
        for (int rank = 1; rank <= level.pieceCount; ++rank) {
            // A piece gliding home or onto its silhouette (gentle drops) is on its way.
            if (level.isPlaced(rank) || level.isGliding(rank)) continue;
            const core::Sprite& p = *level.pieces[size_t(rank - 1)];
            // A piece in the hand counts as away too, so one away is normal: the held piece, or
            // the one last dropped on the board.
            if (p.position() != level.homePositions[size_t(rank - 1)]) ++away;
            const core::Rect box = p.boundingBox();
            // The piece's box must overlap the board, and touching its edge is enough. A piece
            // with one corner showing can still be caught by a finger.
            const bool reachable = box.minX <= kBoard.maxX && box.maxX >= kBoard.minX && box.minY <= kBoard.maxY &&
                                   box.maxY >= kBoard.minY;
            if (!reachable && &p != level.heldPiece())
                return "piece " + std::to_string(rank) + " lies out of reach at " + point(p.position());
        }
        // Two pieces away from home mean that one was left lying when the next was picked up,
        // which the game's rules do not allow.
        if (away > 1) return std::to_string(away) + " unplaced pieces lie away from home";
        return std::nullopt;
    }

    // The seconds of the entry are turned into frames at 60 a second: an entry of 1.5 seconds
    // would give 90.
    static inline const uint64_t kEntryFallFrames = uint64_t(std::lround(game::kTuning.entryDone() * 60));

    std::unique_ptr<testing_support::GameHarness> harness_;
    std::optional<std::string> startFailure_;
    size_t baseline_ = 0;
    bool background_ = false;
    // Only compared and never followed, since the scene it points to may already have been
    // destroyed.
    core::Scene* lastScene_ = nullptr;
    uint64_t sceneStartFrame_ = 0;
    std::map<int, core::Vec2> placed_;
    int lastPlaced_ = 0;
    bool counted_ = false;
    // The levels this Session knows to be finished, from the settings at launch or from play.
    // Stored completions must match this set in both directions.
    std::set<std::string> completed_;
    uint64_t frames_ = 0, levelsCompleted_ = 0, sceneChanges_ = 0;
    uint32_t screensSeen_ = 0;
};

// Random input that looks enough like a child to get somewhere: most touches land on
// something the screen shows, drags carry pieces towards their silhouettes, and the fingers
// down are tracked so moves and lifts mostly belong to them.
class Generator {
public:
    // The generator is seeded once for the whole run. Given the same seed and a game that behaves
    // the same, it makes the same choices.
    explicit Generator(uint64_t seed) : rng_(seed) {}

    // A new launch has no fingers on the glass and no gesture half done. The random sequence
    // carries on, so the launches differ from one another.
    void newLaunch() {
        plan_.clear();
        down_.clear();
        background_ = false;
    }

    // A planned gesture is played to its end before anything new is chosen. Both kinds of event
    // pass through track(), so the list of fingers down stays right.
    Event next(Session& session) {
        Event e = plan_.empty() ? choose(session) : take();
        track(e);
        return e;
    }

private:
    // Written out by hand because the output of mt19937_64 is fixed by the standard while that of
    // the library's distributions is not. `n` must not be 0.
    uint32_t below(uint32_t n) { return uint32_t(rng_() % n); }
    // The top 53 bits, as many as a double holds exactly, times 2 to the power of -53 give a
    // fraction between 0 and 1.
    float between(float lo, float hi) { return lo + (hi - lo) * float(rng_() >> 11) * 0x1.0p-53f; }

    Event take() {
        Event e = plan_.front();
        plan_.pop_front();
        return e;
    }

    // Follows what was sent, not what the game made of it. A second Down for the same id is not
    // stored twice, and lifting an unknown finger changes nothing.
    void track(const Event& e) {
        for (int i = 0; i < e.fingerCount; ++i) {
            const int id = e.fingers[i].id;
            auto it = std::find(down_.begin(), down_.end(), id);
            if (e.kind == Kind::Down && it == down_.end()) down_.push_back(id);
            if ((e.kind == Kind::Up || e.kind == Kind::Cancel) && it != down_.end()) down_.erase(it);
        }
        if (e.kind == Kind::Background) background_ = true;
        if (e.kind == Kind::Foreground) background_ = false;
    }

    static Event wait(int frames) {
        Event e;
        e.kind = Kind::Wait;
        e.frames = frames;
        return e;
    }
    Event randomWait() {
        // Short waits dominate, so that input arrives close together: 55% are 0 to 2 frames, 27%
        // are 3 to 30, 13% are 31 to 180 and 4% are 181 to 900. The last 1% reaches 2400 frames,
        // 40 seconds at 60 a second, for things that happen only when the game is left alone.
        const uint32_t r = below(100);
        if (r < 55) return wait(int(below(3)));
        if (r < 82) return wait(3 + int(below(28)));
        if (r < 95) return wait(31 + int(below(150)));
        if (r < 99) return wait(181 + int(below(720)));
        return wait(901 + int(below(1500)));
    }
    static Event plain(Kind kind) {
        Event e;
        e.kind = kind;
        return e;
    }
    static Event touch(Kind kind, std::initializer_list<Finger> fingers) {
        Event e;
        e.kind = kind;
        for (const Finger& f : fingers) e.fingers[e.fingerCount++] = f;
        return e;
    }

    // Draws from 0 to 9 until it finds an id that is not down, so at least one of the ten must be
    // free or the loop would not end. Stray fingers use ids from 10 up and never collide with
    // these.
    int freeId() {
        for (;;) {
            const int id = int(below(10));
            if (std::find(down_.begin(), down_.end(), id) == down_.end()) return id;
        }
    }

    // Anywhere (a little past the edges too), or on something the screen shows.
    core::Vec2 point(Session& session) {
        // Aims anywhere about a third of the time, and also when there is no screen or nothing on
        // it to aim at. Otherwise one child of the screen is picked and a point inside its box.
        core::Layer* screen = session.engine().runningScreen();
        if (below(100) < 35 || !screen || screen->children().empty())
            return {between(-40, 1064), between(-40, 808)};
        const auto& children = screen->children();
        const core::Rect box = children[below(uint32_t(children.size()))]->boundingBox();
        // Written as "not greater than zero" so that a box with NaN in it is caught as well. Empty
        // and enormous boxes fall back to a point on the board.
        if (!(box.width() > 0) || !(box.height() > 0) || box.width() > 1e5f || box.height() > 1e5f)
            return {between(0, 1024), between(0, 768)};
        return {between(box.minX, box.maxX), between(box.minY, box.maxY)};
    }

    // Queues a whole drag: down, a row of moves with short waits between them, and a lift. From
    // (0,0) to (300,400) with a step of 20 the length is 500, which gives 26 to 29 moves. The cap
    // of 80 keeps long drags from using up the segment.
    void planDrag(core::Vec2 from, core::Vec2 to, int stepLength) {
        // The id stays free until the drag begins, because a plan is made only when the queue is
        // empty and nothing is chosen while it plays.
        const int id = freeId();
        plan_.push_back(touch(Kind::Down, {{id, from.x, from.y}}));
        const float length = std::hypot(to.x - from.x, to.y - from.y);
        const int steps = std::min(80, 1 + int(length / float(stepLength)) + int(below(4)));
        for (int i = 1; i <= steps; ++i) {
            // `t` ends at exactly 1, so the last move is at the target and the lift follows from
            // there with no jump.
            const float t = float(i) / float(steps);
            plan_.push_back(touch(Kind::Move, {{id, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}}));
            // One move in five has no wait after it, so several moves can reach the game within
            // the same frame.
            if (below(5) != 0) plan_.push_back(wait(int(below(3))));
        }
        plan_.push_back(touch(below(12) == 0 ? Kind::Cancel : Kind::Up, {{id, to.x, to.y}}));
    }

    void planLevelDrag(Session& session, game::LevelScene& level) {
        // Any piece may be picked, including one already placed. Dragging that one must change
        // nothing, which check() verifies.
        const int rank = 1 + int(below(uint32_t(level.pieceCount)));
        const core::Vec2 from = level.pieces[size_t(rank - 1)]->position();
        // Seven drags in ten aim at the piece's own silhouette. Pure chance would hardly ever
        // complete a level.
        const core::Vec2 to = below(100) < 70 ? level.dropZones[size_t(rank - 1)]->position() : point(session);
        planDrag(from, to, 12 + int(below(20)));
    }

    Event choose(Session& session) {
        // In the background no new touches are chosen: mostly it waits, and three times in ten it
        // comes back. Back and a new surface can still arrive there.
        if (background_) {
            const uint32_t r = below(100);
            if (r < 60) return randomWait();
            if (r < 90) return plain(Kind::Foreground);
            if (r < 95) return plain(Kind::Back);
            return surface();
        }
        if (const auto grownUp = grownUpStep(session)) return *grownUp;
        const uint32_t r = below(1000);
        if (r < 150) {  // new fingers: mostly one, sometimes a whole hand
            // With every finger already in use, some are lifted instead, so a Down event never has
            // zero fingers.
            if (down_.size() >= size_t(kMaxFingers)) return lift(Kind::Up);
            Event e;
            e.kind = Kind::Down;
            // One finger in 70% of cases, otherwise 2 to 5, cut to the number still free. With all
            // but two fingers down, a wish for 4 becomes 2.
            const int want = below(100) < 70 ? 1 : 2 + int(below(4));
            const int n = std::min(want, kMaxFingers - int(down_.size()));
            for (int i = 0; i < n; ++i) {
                int id = freeId();
                // track() sees this event only after it is finished, so down_ does not hold the
                // ids given out a moment ago. They have to be compared by hand, or two fingers
                // could share one id.
                while (std::any_of(e.fingers, e.fingers + e.fingerCount, [&](const Finger& f) { return f.id == id; }))
                    id = freeId();
                const core::Vec2 p = point(session);
                e.fingers[e.fingerCount++] = {id, p.x, p.y};
            }
            return e;
        }
        if (r < 280) {  // the fingers down move
            if (down_.empty()) return randomWait();
            Event e;
            e.kind = Kind::Move;
            for (int id : down_) {
                // The first finger always moves, since fingerCount is still 0 for it. Each further
                // one is left out one time in three.
                if (e.fingerCount && below(3) == 0) continue;
                const core::Vec2 p = point(session);
                e.fingers[e.fingerCount++] = {id, p.x, p.y};
            }
            return e;
        }
        if (r < 380) return lift(Kind::Up);
        if (r < 410) return lift(Kind::Cancel);
        if (r < 540) {  // a tap
            const core::Vec2 p = point(session);
            const int id = freeId();
            plan_.push_back(touch(Kind::Down, {{id, p.x, p.y}}));
            // Half of the taps have no wait at all, so down and up arrive in the same frame.
            if (below(2)) plan_.push_back(wait(int(below(4))));
            plan_.push_back(touch(Kind::Up, {{id, p.x, p.y}}));
            return take();
        }
        if (r < 700) {  // a drag
            auto* level = dynamic_cast<game::LevelScene*>(session.engine().runningScreen());
            if (level && below(100) < 80)
                planLevelDrag(session, *level);
            else
                planDrag(point(session), point(session), 10 + int(below(60)));
            return take();
        }
        if (r < 880) return randomWait();
        if (r < 920) {  // keys and buttons: they play once a parent turned keys or a switch on
            Event e;
            e.kind = Kind::Key;
            e.key = uint8_t(below(uint32_t(std::size(kMonkeyKeys))));
            return e;
        }
        if (r < 945) return plain(Kind::Back);
        if (r < 965) {
            plan_.push_back(plain(Kind::Background));
            return take();
        }
        if (r < 975) return plain(Kind::Foreground);  // one with no background before it
        if (r < 990) return surface();
        // A stray: a finger that was never down lifts or moves.
        return touch(below(2) ? Kind::Up : Kind::Move, {{10 + int(below(5)), between(0, 1024), between(0, 768)}});
    }

    // Now and then a grown-up steps in: holds the padlock still, or types the gate's answer,
    // so the parents' corner is played too (no child gets past the gate by chance).
    std::optional<Event> grownUpStep(Session& session) {
        core::Layer* screen = session.engine().runningScreen();
        // The chance is drawn only while this screen is showing, so it takes no random number
        // anywhere else. The same holds for the gate below.
        if (auto* main = dynamic_cast<game::HelloWorld*>(screen); main && below(60) == 0) {
            const core::Vec2 p = main->parentsButton->position();
            const int id = freeId();
            plan_.push_back(touch(Kind::Down, {{id, p.x, p.y}}));
            // Two frames more than the hold needs, so that rounding cannot leave it just short: a
            // hold of 2 seconds would give 122 frames.
            plan_.push_back(wait(int(game::kTuning.padlockHold * 60) + 2));
            plan_.push_back(touch(Kind::Up, {{id, p.x, p.y}}));
            return take();
        }
        // Starts only when nothing has been typed yet. Digits already entered by random taps would
        // make the answer wrong.
        if (auto* gate = dynamic_cast<game::ParentsGate*>(screen); gate && gate->typed.empty() && below(10) == 0) {
            // Types the digits from left to right. The keys are indexed by their digit, so '7' -
            // '0' picks keys[7].
            for (char d : std::to_string(gate->answer)) {
                const core::Vec2 p = gate->keys[size_t(d - '0')]->position();
                const int id = freeId();
                plan_.push_back(touch(Kind::Down, {{id, p.x, p.y}}));
                plan_.push_back(touch(Kind::Up, {{id, p.x, p.y}}));
                // A third of a second between digits keeps them apart as separate presses.
                plan_.push_back(wait(20));
            }
            return take();
        }
        return std::nullopt;
    }

    Event lift(Kind kind) {
        if (down_.empty()) return randomWait();
        Event e;
        e.kind = kind;
        for (int id : down_) {
            // An Up leaves each finger after the first on the glass half of the time, while a
            // Cancel takes them all. The lift position is random, so it need not match the
            // finger's last move.
            if (e.fingerCount && kind == Kind::Up && below(2) == 0) continue;
            e.fingers[e.fingerCount++] = {id, between(0, 1024), between(0, 768)};
        }
        return e;
    }

    Event surface() {
        // Most sizes share the 4:3 shape of the 1024x768 design. 1920x1080 has another shape, and
        // 1x1 is the smallest surface there can be, to try the mapping of touches at its extreme.
        static constexpr int kSizes[][2] = {{1024, 768}, {800, 600}, {1920, 1080}, {2048, 1536}, {640, 480}, {1, 1}};
        const auto& s = kSizes[below(std::size(kSizes))];
        Event e;
        e.kind = Kind::Surface;
        e.width = s[0];
        e.height = s[1];
        return e;
    }

    std::mt19937_64 rng_;
    std::deque<Event> plan_;
    std::vector<int> down_;
    bool background_ = false;
};

// What the running child shares with its parent: counters, the current segment's start and
// its events so far, and the failure, if one was found.
struct Shared {
    // Plain values and fixed arrays only, as both processes use the same bytes. The segment's
    // start is kept here in full, because the child's own variables are lost when it crashes.
    uint64_t events, frames, launches, levelsCompleted, sceneChanges, segment;
    uint32_t screensSeen;
    uint64_t startSeed;
    int balloonCounter, selectedBalloon;
    // The settings text is copied without a closing zero, so this length is what marks its end.
    uint32_t settingsLength;
    char settings[16384];
    uint32_t logCount;
    char failure[1024];
    // segmentEvents of them, right after this header
    Event* log() { return reinterpret_cast<Event*>(this + 1); }
};

// snprintf cuts a long message to 1023 characters and always ends it with a zero.
void copyMessage(char (&to)[1024], const std::string& text) {
    std::snprintf(to, sizeof to, "%s", text.c_str());
}

// Gives each segment a seed of its own that depends only on the run's seed and the segment number.
// The arithmetic wraps at 64 bits by design; seed 0 with segment 2 gives 2 * 7919 + 1 = 15839.
uint64_t segmentSeed(uint64_t seed, uint64_t segment) { return seed * 0x9E3779B97F4A7C15ull + segment * 7919 + 1; }

int runChild(const RunOptions& options, Shared& shared) {
    const ScratchFolder folder;
    Generator generator(options.seed);
    for (uint64_t segment = 0; shared.events < options.events; ++segment) {
        SegmentStart start;
        start.seed = segmentSeed(options.seed, segment);
        // The Session of the last round has been destroyed by now, so the file holds all that the
        // game saved on its way out. The first segment takes its text from the options instead.
        start.settingsText = segment == 0 ? options.startSettings : readFile(folder.settings());
        start.balloonCounter = game::balloonCounter;
        start.selectedBalloon = game::selectedBalloon;
        // The start is recorded before the Session exists, so a crash during launch can be
        // replayed too.
        shared.segment = segment;
        shared.startSeed = start.seed;
        shared.balloonCounter = start.balloonCounter;
        shared.selectedBalloon = start.selectedBalloon;
        // Must come before the copy below, which would otherwise write past the end of the buffer.
        if (start.settingsText.size() > sizeof shared.settings) {
            copyMessage(shared.failure, "the settings file outgrew the monkey's buffer");
            return 1;
        }
        shared.settingsLength = uint32_t(start.settingsText.size());
        std::memcpy(shared.settings, start.settingsText.data(), start.settingsText.size());
        shared.logCount = 0;

        Session session(start, folder.settings());
        ++shared.launches;
        generator.newLaunch();
        if (session.startFailure()) {
            copyMessage(shared.failure, *session.startFailure());
            return 1;
        }
        // The log has room for segmentEvents entries and is emptied for each segment, so this
        // bound also keeps the writes inside the shared memory.
        for (int k = 0; k < options.segmentEvents && shared.events < options.events && !session.ended(); ++k) {
            const Event e = generator.next(session);
            // Logged before it is applied: if the event kills the process, it is already the last
            // one in the list.
            shared.log()[shared.logCount++] = e;
            const auto failure = session.apply(e);
            ++shared.events;
            if (failure) {
                copyMessage(shared.failure, *failure);
                // Returning here skips the additions after the loop, so the failing segment's
                // figures are added first.
                shared.frames += session.frames();
                shared.levelsCompleted += session.levelsCompleted();
                shared.sceneChanges += session.sceneChanges();
                shared.screensSeen |= session.screensSeen();
                return 1;
            }
        }
        shared.frames += session.frames();
        shared.levelsCompleted += session.levelsCompleted();
        shared.sceneChanges += session.sceneChanges();
        shared.screensSeen |= session.screensSeen();
    }
    return 0;
}

std::string statusText(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    return "stopped";
}

// Replays in a child of its own; true when that child fails in any way.
bool failsInChild(const SegmentStart& start, const std::vector<Event>& events) {
    // Output still waiting in the buffers would be copied into the child by fork and could be
    // printed a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);  // the game's warnings, and any sanitizer's report
        // _Exit ends the child without running the static destructors or exit handlers copied from
        // the parent. Should replay() crash, the status is non-zero or a signal, which counts as a
        // failure all the same.
        std::_Exit(replay(start, events) ? 1 : 0);
    }
    int status = 0;
    // A signal to the parent can interrupt the wait. It is then repeated, as the child is still
    // running.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Waits side by side are one wait: the same frames with nothing in between.
std::vector<Event> mergeWaits(const std::vector<Event>& events) {
    // "wait 2, wait 0, wait 3, back" becomes "wait 5, back". A wait of 0 that follows no other
    // wait is dropped.
    std::vector<Event> out;
    for (const Event& e : events) {
        if (e.kind == Kind::Wait && !out.empty() && out.back().kind == Kind::Wait)
            out.back().frames += e.frames;
        else if (!(e.kind == Kind::Wait && e.frames == 0))
            out.push_back(e);
    }
    return out;
}

// Zeller's delta debugging: the smallest list found that still fails, one event at a time at the end.
std::vector<Event> shortestFailing(const SegmentStart& start, std::vector<Event> events) {
    // Merging takes away the checks that ran between the waits, so the shorter list is used only
    // if it still fails.
    if (const auto merged = mergeWaits(events); failsInChild(start, merged)) events = merged;
    int trials = 0;
    // Reports the count from its destructor when the function returns. It is declared after
    // `trials`, so the number it refers to still exists then.
    struct Count {
        int& trials;
        ~Count() { std::fprintf(stderr, "monkey: %d replays to cut the list down\n", trials); }
    } count{trials};
    constexpr int kMaxTrials = 20000;
    // Once the budget is spent, every list counts as passing without being run. The loops then
    // stop shrinking and keep the best list so far.
    auto fails = [&](const std::vector<Event>& list) { return ++trials <= kMaxTrials && failsInChild(start, list); };
    size_t n = 2;
    while (events.size() >= 2 && trials < kMaxTrials) {
        // Rounded up so that `n` parts cover the whole list: 10 events in 4 parts give 3, 3, 3 and
        // 1.
        const size_t chunk = (events.size() + n - 1) / n;
        bool reduced = false;
        for (size_t i = 0; i < n && !reduced; ++i) {
            // Rounding up can use the events before the last part. 5 events in 4 parts make pieces
            // of 2, 2 and 1 and an empty fourth, which is skipped.
            const size_t lo = std::min(events.size(), i * chunk), hi = std::min(events.size(), lo + chunk);
            if (lo == hi) continue;
            std::vector<Event> part(events.begin() + long(lo), events.begin() + long(hi));
            if (fails(part)) {
                events = std::move(part);
                // A part that fails alone becomes the whole list, and the search starts again with
                // halves.
                n = 2;
                reduced = true;
            }
        }
        // No part failed alone, so each is left out in turn. This finds failures that need events
        // from several parts.
        for (size_t i = 0; i < n && !reduced; ++i) {
            const size_t lo = std::min(events.size(), i * chunk), hi = std::min(events.size(), lo + chunk);
            if (lo == hi) continue;
            std::vector<Event> rest(events.begin(), events.begin() + long(lo));
            rest.insert(rest.end(), events.begin() + long(hi), events.end());
            if (fails(rest)) {
                events = std::move(rest);
                // One part is gone, so one fewer keeps the remaining parts about the same size.
                n = std::max<size_t>(n - 1, 2);
                reduced = true;
            }
        }
        if (!reduced) {
            // With as many parts as events, each part is a single event and cannot be split
            // further. Otherwise the parts are halved and the search goes on.
            if (n >= events.size()) break;
            n = std::min(events.size(), n * 2);
        }
    }
    // Then one event at a time, from the end, with what is left of the budget.
    for (size_t i = events.size(); i-- > 0 && trials < kMaxTrials;) {
        // Works on a copy, so an event that turns out to be needed stays. Going from the end, a
        // removal does not shift the events still to be tried.
        std::vector<Event> rest = events;
        rest.erase(rest.begin() + long(i));
        if (fails(rest)) events = std::move(rest);
    }
    if (const auto merged = mergeWaits(events); merged.size() < events.size() && failsInChild(start, merged))
        events = merged;
    return events;
}

}  // namespace

// Writes an event as one readable line, with each finger as id@x,y: finger 3 going down at (100,
// 200.5) gives "down 3@100,200.5".
std::string describe(const Event& e) {
    auto fingers = [&](const char* name) {
        std::string s = name;
        for (int i = 0; i < e.fingerCount; ++i)
            s += " " + std::to_string(e.fingers[i].id) + "@" + number(e.fingers[i].x) + "," + number(e.fingers[i].y);
        return s;
    };
    switch (e.kind) {
        case Kind::Down: return fingers("down");
        case Kind::Move: return fingers("move");
        case Kind::Up: return fingers("up");
        case Kind::Cancel: return fingers("cancel");
        case Kind::Back: return "back";
        case Kind::Key: return std::string("key ") + kMonkeyKeys[e.key];
        case Kind::Background: return "background";
        case Kind::Foreground: return "foreground";
        case Kind::Surface: return "surface " + std::to_string(e.width) + "x" + std::to_string(e.height);
        case Kind::Wait: return "wait " + std::to_string(e.frames);
    }
    return "?";
}

// Goes through the same Session and the same checks as the random run, in a fresh folder, and
// stops at the first failure. It runs in the calling process, so a crash of the game ends the
// caller too; failsInChild() is there for that.
std::optional<std::string> replay(const SegmentStart& start, const std::vector<Event>& events) {
    const ScratchFolder folder;
    Session session(start, folder.settings());
    if (session.startFailure()) return session.startFailure();
    for (const Event& e : events)
        if (auto failure = session.apply(e)) return failure;
    return std::nullopt;
}

RunResult run(const RunOptions& options) {
    const size_t bytes = sizeof(Shared) + sizeof(Event) * size_t(options.segmentEvents);
    // The mapping has to exist before the fork and be shared; with a private one the parent would
    // never see what the child wrote.
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    RunResult result;
    if (memory == MAP_FAILED) {
        result.failure = "no shared memory for the monkey";
        return result;
    }
    auto& shared = *static_cast<Shared*>(memory);
    // Zeroed so that an empty `failure` means the child left no message, and so that the counts
    // read as 0 if it dies at once.
    std::memset(memory, 0, bytes);

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) std::_Exit(runChild(options, shared));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    result.stats = {shared.events, shared.frames, shared.launches, shared.levelsCompleted, shared.sceneChanges, {}};
    for (size_t i = 0; i < screenNames().size(); ++i)
        if (shared.screensSeen & (1u << i)) result.stats.screensSeen.push_back(screenNames()[i]);
    result.clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!result.clean) {
        // A broken invariant leaves a message. A crash leaves none, and the way the process ended
        // is reported instead.
        result.failure = shared.failure[0] ? std::string(shared.failure) : statusText(status);
        result.failingSegment = shared.segment;
        result.start = {shared.startSeed, std::string(shared.settings, shared.settingsLength), shared.balloonCounter,
                        shared.selectedBalloon};
        // The events are copied out of the shared memory, which is unmapped before the function
        // returns.
        const std::vector<Event> events(shared.log(), shared.log() + shared.logCount);
        // Shrinking makes sense only for a failure that repeats. If the full list passes when
        // replayed, it is returned uncut.
        result.shortest = failsInChild(result.start, events) ? shortestFailing(result.start, events) : events;
    }
    ::munmap(memory, bytes);
    return result;
}

}  // namespace monkey
