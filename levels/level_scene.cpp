#include "level_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "app/screens.h"
#include "app/tuning.h"
#include "celebration.h"
#include "engine/core/sound_engine.h"
#include "content/voice_lines.h"
#include "engine/core/format.h"

namespace game {
namespace {

constexpr const Tuning& kT = kTuning;
constexpr int kPopFrames = 5;  // pop1.png … pop5.png of each colour
constexpr int kKeyFinger = -2;  // the "finger" of a key pick; hosts number theirs from 0

// Four rotate-to steps forever: to `first`, back to 0, to -`first`, back to 0. Slow enough to
// show at half rate.
core::ActionPtr swing(float first, double stepSeconds) {
    return core::idleMotion(core::repeatForever(core::sequence(core::rotateTo(stepSeconds, first), core::rotateTo(stepSeconds, 0),
                                              core::rotateTo(stepSeconds, -first), core::rotateTo(stepSeconds, 0))));
}

template <int... N>
constexpr auto levelFactories(std::integer_sequence<int, N...>) {
    return std::array{&sceneWith<Level<N + 1>>...};
}

}  // namespace

std::unique_ptr<core::Scene> levelScene(int number) {
    static constexpr auto factories = levelFactories(std::make_integer_sequence<int, content::kLevelCount>{});
    if (number < 1 || number > content::kLevelCount) return nullptr;
    return factories[size_t(number - 1)]();
}

LevelScene::LevelScene(const content::LevelRecord& record) : record_(record) {}
LevelScene::~LevelScene() = default;

bool LevelScene::init() {
    initLayout();
    panelScales = record_.panelScaleSet();
    pieceCount = record_.pieceCount;
    placedCount = 0;
    engine().sound().playEffect("levelButtonClick.wav");

    core::Sprite& background = addSprite(record_.background(), windowCentre(), 0);
    const int boardZ = background.z() + 1;
    sidePanel = &addSprite("sidepanel.png", place(sideX(76), 340), boardZ);
    if (rules.leftHand) sidePanel->setScaleX(-scaleX);  // its shaded edge faces the board

    for (int shape = 1; shape <= pieceCount; ++shape) {
        const content::Point at = record_.targetPositions[size_t(shape - 1)];
        targets[size_t(shape - 1)] = &addSprite(record_.targetImage(shape), place(sideX(at.x), at.y), pieceZ());
    }

    for (int rank = 1; rank <= pieceCount; ++rank) {
        const content::Point home = content::homePosition(pieceCount, rank);
        homePositions[size_t(rank - 1)] = place(sideX(home.x), home.y);
    }

    const float entryY = std::trunc(kT.entryStartY * scaleY);
    for (int rank = 1; rank <= pieceCount; ++rank) {
        const content::Rank& r = record_.ranks[size_t(rank - 1)];
        core::Sprite& p = addSprite(record_.pieceImage(r.shape), {homePositions[size_t(rank - 1)].x, entryY}, pieceZ());
        p.setScale(r.entryScale * scaleX, r.entryScale * scaleY);
        pieces[size_t(rank - 1)] = &p;
    }
    for (int rank = 1; rank <= pieceCount; ++rank) {
        falling_[size_t(rank - 1)] = true;
        piece(rank).run(core::sequence(core::delay(kT.entryDelay), core::moveTo(kT.entryFall, homePositions[size_t(rank - 1)]),
                                       core::call([this, rank] { landed(rank); })));
    }
    run(core::sequence(core::delay(kT.wiggleStart), core::call([this] { startShapesRotation(); })));

    for (int rank = 1; rank <= pieceCount; ++rank) {
        auto zone = core::Sprite::withRect({0, 0, kT.dropZoneSide, kT.dropZoneSide});
        zone->setPosition(targets[size_t(record_.ranks[size_t(rank - 1)].shape - 1)]->position());
        core::Sprite& z = addChild(std::move(zone), 0);
        z.setOpacity(0);
        dropZones[size_t(rank - 1)] = &z;
    }
    if (rules.voiceLanguage >= 0 && !std::exchange(speechMemory().toldHowToPlay, true))
        sayAfter(kT.howToPlayAfter, content::kHowToPlayLine);

    // Mirrored with the panel: at the right edge it would cover Next.
    backButton = &addSprite("btnBack.png", place(sideX(950), 630), boardZ);
    nextButton = &addSprite("btnNext.png", place(sideX(950), 65), boardZ);
    nextButton->setTag(kNextButtonTag);
    nextButton->setOpacity(0);
    startFocus();
    return true;
}

int LevelScene::rankOf(const core::Node* p) const {
    if (!p) return 0;
    for (int rank = 1; rank <= pieceCount; ++rank)
        if (pieces[size_t(rank - 1)] == p) return rank;
    return 0;
}

bool LevelScene::isPlaced(int rank) const { return piece(rank).x() == dropZones[size_t(rank - 1)]->x(); }

// Touch began never picks a placed piece and only letting go snaps, so the piece in hand is
// unplaced all through its sequence. Asking the placed test again mid-drag would be wrong: a
// drag that crosses the silhouette's exact x would freeze the piece there, never to be snapped.
int LevelScene::reduceToPickingFinger(core::TouchSet touches) {
    reduceTouch(touches);
    if (!pickingFinger_) return 0;
    for (const core::Touch& touch : touches)
        if (touch.id == *pickingFinger_) {
            reduceTouch({&touch, 1});
            return rankOf(selectedPiece);
        }
    return 0;
}

core::Sprite* LevelScene::heldPiece() const { return pickingFinger_ ? selectedPiece : nullptr; }

// ---- touches ----

void LevelScene::touchesBegan(core::TouchSet touches) {
    if (touches.empty()) return;
    noteTouch();
    reduceTouch(touches);
    // The holding finger down again: the host lost the end of its last sequence.
    for (const core::Touch& touch : touches)
        if (pickingFinger_ == touch.id) letGo(false);
    if (backButton->boundingBox().contains(touchPoint)) {
        pressBack(*backButton, [this] { goToLevelScreen(); });
        return;
    }
    if (nextButton->opacity() == 255 && nextButton->boundingBox().contains(touchPoint)) {
        engine().sound().stopAllEffects();
        // After the last level the way on is the level select, where the stars show what was done.
        engine().replaceScene(record_.nextLevel ? levelScene(record_.nextLevel) : levelSelectScene());
        return;
    }
    // One piece in hand at a time: while one is held, other fingers pick nothing.
    if (heldPiece() || arriving_) return;
    if (const int rank = pieceAt(touchPoint)) {
        engine().sound().playEffect("pickShape.mp3");
        say(content::pieceVoiceKey(record_.number, record_.ranks[size_t(rank - 1)].shape));
        selectedPiece = &piece(rank);
        pickingFinger_ = touches.front().id;
        dragged_ = false;
        return;
    }
    popBalloonAt(touchPoint);
}

void LevelScene::touchesMoved(core::TouchSet touches) {
    noteTouch();
    const int rank = reduceToPickingFinger(touches);
    moveDuringBack(touches);
    if (!rank) return;
    core::Sprite& p = piece(rank);
    // Tested where the piece is now, so a finger faster than the piece leaves it behind.
    if (!rules.followAtAnySpeed && !p.boundingBox().contains(touchPoint)) return;
    stopShapesRotation();
    dragged_ = true;
    p.setZ(sidePanel->z() + 2);
    p.setPosition({touchPoint.x + rules.dragOffset.x * scaleX, touchPoint.y + rules.dragOffset.y * scaleY});
    p.setScale(scaleX, scaleY);
}

void LevelScene::touchesEnded(core::TouchSet touches) {
    noteTouch();
    releaseBack(touches);
    if (reduceToPickingFinger(touches)) letGo(true);
}

void LevelScene::touchesCancelled(core::TouchSet touches) {
    noteTouch();
    releaseBack(touches);
    if (reduceToPickingFinger(touches)) letGo(false);
}

void LevelScene::letGo(bool drop) {
    const int rank = rankOf(selectedPiece);
    pickingFinger_.reset();
    carried_ = 0;
    // A piece the finger never moved was not dropped anywhere: it rests and rocks as it did.
    if (!std::exchange(dragged_, false)) return;
    core::Sprite& p = piece(rank);
    p.setZ(pieceZ());
    if (drop && reachesSilhouette(rank, p.position())) {
        snap(rank);
        return;
    }
    // A lost or cancelled touch goes home too, without the sound: a piece left at full size
    // on the board would look placed.
    if (drop) engine().sound().playEffect(rules.missSound);
    sendHome(rank);
}

void LevelScene::backKeyPressed() {
    // Back with a piece picked by a key puts it back, quietly, as a cancelled touch does.
    if (carried_) {
        const int rank = carried_;
        letGo(false);
        refreshFocus(indexOfRank(rank));
        return;
    }
    backKeyThen(*backButton, [] {
        engine().sound().stopAllEffects();
        engine().replaceScene(levelSelectScene());
    });
}

void LevelScene::goToLevelScreen() {
    silenceThenClick("nextPreviousBtnClick.mp3");
    engine().replaceScene(levelSelectScene());
}

void LevelScene::snap(int rank) {
    engine().sound().playEffect("rightShape.mp3");
    arriving_ = rules.snapGlide > 0;
    glide(rank, dropZones[size_t(rank - 1)]->position(), rules.snapGlide, [this, rank] { landOnSilhouette(rank); });
}

void LevelScene::landOnSilhouette(int rank) {
    arriving_ = false;
    piece(rank).setScale(scaleX, scaleY);
    ++placedCount;
    if (placedCount != pieceCount && rules.voiceLanguage >= 0)
        sayAfter(kT.praiseAfterSnap, content::praiseVoiceKey(speechMemory().praiseTurn++));
    showRightShapeParticles();
    refreshFocus(0);
}

void LevelScene::sendHome(int rank) {
    core::Sprite& p = piece(rank);
    const float rest = record_.ranks[size_t(rank - 1)].panelScale;
    p.setZ(pieceZ());
    p.setScale(scaleX * rest, scaleY * rest);
    glide(rank, homePositions[size_t(rank - 1)], rules.missGlide, [this] { startShapesRotation(); });
}

void LevelScene::glide(int rank, core::Vec2 to, double seconds, std::function<void()> then) {
    core::Sprite& p = piece(rank);
    if (seconds <= 0) {
        p.setPosition(to);
        then();
        return;
    }
    gliding_[size_t(rank - 1)] = true;
    p.stopAllActions();
    p.run(core::sequence(core::moveTo(seconds, to), core::call([this, rank, then = std::move(then)] {
                             gliding_[size_t(rank - 1)] = false;
                             then();
                         })));
}

int LevelScene::pieceAt(core::Vec2 point) const {
    int best = 0;
    float bestDistance = 0;
    for (int rank = 1; rank <= pieceCount; ++rank) {
        if (isPlaced(rank)) continue;
        const core::Sprite& p = piece(rank);
        const bool onIt = p.boundingBox().contains(point);
        if (rules.pickHalfSide <= 0) {
            if (onIt) return rank;  // the first in rank order wins
            continue;
        }
        const core::Vec2 d = point - p.position();
        const bool near = std::abs(d.x) <= rules.pickHalfSide && std::abs(d.y) <= rules.pickHalfSide;
        if (!onIt && !near) continue;
        const float distance = std::hypot(d.x, d.y);
        if (!best || distance < bestDistance) best = rank, bestDistance = distance;
    }
    return best;
}

bool LevelScene::reachesSilhouette(int rank, core::Vec2 centre) const {
    if (dropZones[size_t(rank - 1)]->boundingBox().contains(centre)) return true;
    const core::Sprite& target = *targets[size_t(record_.ranks[size_t(rank - 1)].shape - 1)];
    if (rules.snapInsideSilhouette && target.boundingBox().contains(centre)) return true;
    const core::Vec2 d = centre - target.position();
    return rules.snapRadius > 0 && std::hypot(d.x, d.y) <= rules.snapRadius;
}

// ---- hints ----

void LevelScene::update(double dt) {
    if (rules.hintDelay <= 0 || hinted_) return;
    idle_ += dt;
    if (idle_ >= rules.hintDelay) startHint();
}

void LevelScene::noteTouch() {
    idle_ = 0;
    stopHint();
}

void LevelScene::startHint() {
    if (heldPiece() || arriving_) return;
    int rank = 1;
    while (rank <= pieceCount && (isPlaced(rank) || piece(rank).position() != homePositions[size_t(rank - 1)])) ++rank;
    if (rank > pieceCount) return;
    hinted_ = rank;
    say(content::hintVoiceKey(record_.number, record_.ranks[size_t(rank - 1)].shape));
    core::Sprite& target = *targets[size_t(record_.ranks[size_t(rank - 1)].shape - 1)];
    target.run(core::repeatForever(core::sequence(core::scaleTo(0.6, scaleX * 1.12f, scaleY * 1.12f),
                                                  core::scaleTo(0.6, scaleX, scaleY))));
    // The hop runs beside the wiggle and always comes down exactly at home.
    const core::Vec2 home = homePositions[size_t(rank - 1)];
    piece(rank).run(core::repeatForever(core::sequence(core::moveTo(0.18, {home.x, home.y + 24 * scaleY}),
                                                       core::moveTo(0.18, home),
                                                       core::delay(rules.hintBounceEvery - 0.36))));
}

void LevelScene::stopHint() {
    if (!hinted_) return;
    clearHint();
    startShapesRotation();
}

// Silhouette at rest size and the piece back at home, wherever the hop had got to.
void LevelScene::clearHint() {
    const int rank = std::exchange(hinted_, 0);
    core::Sprite& target = *targets[size_t(record_.ranks[size_t(rank - 1)].shape - 1)];
    target.stopAllActions();
    target.setScale(scaleX, scaleY);
    piece(rank).setPosition(homePositions[size_t(rank - 1)]);
}

// ---- wiggle ----

// Every piece at home starts its swing afresh, so all of them rock in step. A piece still
// falling in keeps falling: stopped on the way it could hang above the board out of reach.
void LevelScene::startShapesRotation() {
    wiggling_ = true;
    if (hinted_) clearHint();
    for (int rank = 1; rank <= pieceCount; ++rank) {
        if (falling_[size_t(rank - 1)] || gliding_[size_t(rank - 1)]) continue;
        core::Sprite& p = piece(rank);
        p.stopAllActions();
        if (p.position() != homePositions[size_t(rank - 1)] || rules.calm) continue;
        p.run(swing(content::wiggleFirstSign(rank) * record_.wiggleAngle, kT.wiggleStep));
    }
}

void LevelScene::stopShapesRotation() {
    const int rank = rankOf(selectedPiece);
    if (!rank) return;
    piece(rank).setRotation(0);
    piece(rank).stopAllActions();
    falling_[size_t(rank - 1)] = false;  // caught on its way in: the finger has it now
    gliding_[size_t(rank - 1)] = false;  // or on its way home
}

// Home from the entry fall: once the others rock, it joins them in step.
void LevelScene::landed(int rank) {
    falling_[size_t(rank - 1)] = false;
    if (wiggling_) startShapesRotation();
}

// ---- placement and completion ----

void LevelScene::showRightShapeParticles() {
    if (rules.calm) {
        core::Sprite& glow = addSprite("softGlow.png", selectedPiece->position(), targets[0]->z() + 1);
        glow.setOpacity(0);
        glow.run(core::sequence(core::fadeIn(kT.glowIn), core::fadeOut(kT.glowOut),
                                core::callWithNode([](core::Node& n) { n.removeFromParent(); })));
    } else {
        auto burst = core::ParticleSystem::fromFile("fruit.plist");
        burst->setPosition(selectedPiece->position());
        burst->setDuration(0.3f);
        lastBurst = &addChild(std::move(burst), targets[0]->z() + 1);
    }
    if (placedCount != pieceCount) return;

    auto& settings = engine().settings();
    settings.setInt(record_.completionKey(), 1);
    settings.flush();
    // Both count from this placement.
    run(core::sequence(core::delay(kT.celebrationStart), core::call([this] { showLevelCompleteParticles(); })));
    run(core::sequence(core::delay(rules.celebrationEnd), core::call([this] { stopBalloons(); })));
}

void LevelScene::showLevelCompleteParticles() {
    auto& sound = engine().sound();
    sound.stopAllEffects();
    sound.playEffect("level_comp.mp3");
    sayAfter(kT.finishedAfterFanfare, content::kFinishedLine);
    selectedBalloon = 0;
    timers().every("setupSchedule", rules.balloonInterval, [this](double) { setupSchedule(); });
}

void LevelScene::stopBalloons() {
    timers().cancelAll();
    core::Node* next = childByTag(kNextButtonTag);
    if (!next) return;
    next->setOpacity(255);
    next->run(swing(kT.nextSwingAngle, kT.nextSwingStep));
    refreshFocus(0);
}

// ---- balloons ----

void LevelScene::setupSchedule() { createNewBalloon(); }

void LevelScene::createNewBalloon() {
    auto& random = engine().random();
    ++balloonCounter;
    if (selectedBalloon == 0) selectedBalloon = int(random.next() & 3u) + 1;

    auto balloon = core::Sprite::fromImage(core::numbered("balloon", selectedBalloon) + ".png");
    balloon->setTag(kBalloonTagBase + balloonCounter);
    balloon->setScale(scaleX, scaleY);

    const float windowWidth = engine().windowSize().width;
    const float halfPicture = balloon->contentSize().width * 0.5f;
    const int lo = int(halfPicture);
    const int hi = int(windowWidth - halfPicture);
    const int span = hi - lo;
    const uint32_t r2 = random.next();
    // A window no wider than the picture leaves no range to pick from: rise up the middle.
    const float x = span >= 1 ? float(r2 % uint32_t(span) + uint32_t(lo)) : windowWidth * 0.5f;
    balloon->setPosition({x, -balloon->boundingBox().height()});

    core::Sprite& b = addChild(std::move(balloon), 5);
    const double rise = double((random.next() & 7u) + 5) * rules.balloonRiseScale;
    b.run(core::sequence(core::moveTo(rise, {x, windowWidth}),
                         core::callWithNode([this](core::Node& n) { balloonMoveFinished(n); })));
}

void LevelScene::balloonMoveFinished(core::Node& balloon) { balloon.removeFromParent(); }

void LevelScene::balloonTouched(core::Node& balloon) { balloon.removeFromParent(); }

void LevelScene::popBalloonAt(core::Vec2 point) {
    if (placedCount != pieceCount || balloonCounter <= 0) return;
    // The earliest balloon under the finger wins. Only live balloons are children, so this
    // walks the scene's few children instead of every tag handed out since start.
    core::Node* hit = nullptr;
    int hitTag = 0;
    const int lastTag = kBalloonTagBase + balloonCounter;
    for (const auto& child : children()) {
        const auto tag = child->tag();
        if (!tag || *tag <= kBalloonTagBase || *tag > lastTag) continue;
        if (hit && *tag >= hitTag) continue;
        if (!child->boundingBox().contains(point)) continue;
        hit = child.get();
        hitTag = *tag;
    }
    if (!hit) return;

    const std::string colour = core::numbered("balloon", selectedBalloon);
    std::vector<std::string> frames;
    for (int frame = 1; frame <= kPopFrames; ++frame) frames.push_back(core::framePng(colour, frame));
    hit->run(core::sequence(core::animateFrames(std::move(frames), kT.popFrameTime),
                            core::callWithNode([this](core::Node& n) { balloonTouched(n); })));
    engine().sound().playEffect("pop.mp3");
}

// ---- play without dragging ----

std::vector<int> LevelScene::focusRanks() const {
    std::vector<int> ranks;
    if (placedCount == pieceCount) return ranks;
    for (int rank = 1; rank <= pieceCount; ++rank)
        if (!isPlaced(rank)) ranks.push_back(rank);
    return ranks;
}

int LevelScene::indexOfRank(int rank) const {
    const std::vector<int> ranks = focusRanks();
    const auto it = std::find(ranks.begin(), ranks.end(), rank);
    return it == ranks.end() ? 0 : int(it - ranks.begin());
}

std::vector<FocusSpot> LevelScene::focusSpots() const {
    std::vector<FocusSpot> spots;
    if (placedCount == pieceCount) {
        if (nextButton->opacity() == 255) spots.push_back(spotOf(*nextButton, nextButton->position()));
        return spots;
    }
    for (int rank : focusRanks()) {
        if (carried_) {
            // The silhouettes still free, each where its piece would snap.
            const core::Sprite& target = *targets[size_t(record_.ranks[size_t(rank - 1)].shape - 1)];
            spots.push_back(spotOf(target, target.position()));
        } else {
            const float rest = record_.ranks[size_t(rank - 1)].panelScale;
            FocusSpot spot = spotOf(piece(rank), homePositions[size_t(rank - 1)]);
            spot.size = {spot.size.width * rest, spot.size.height * rest};
            spots.push_back(spot);
        }
    }
    return spots;
}

void LevelScene::pressFocus(int index) {
    if (placedCount == pieceCount) {
        ScreenLayer::pressFocus(index);  // Next, as a touch on it
        return;
    }
    const std::vector<int> ranks = focusRanks();
    if (index < 0 || index >= int(ranks.size())) return;
    if (carried_) {
        // Dropped where it floats: its own silhouette snaps, any other sends it home.
        const int rank = carried_;
        noteTouch();
        letGo(true);
        // A miss leaves the highlight on the same piece, to try again.
        refreshFocus(isPlaced(rank) ? 0 : indexOfRank(rank));
        return;
    }
    // One piece in hand at a time, and none while one glides onto its silhouette.
    if (heldPiece() || arriving_) return;
    noteTouch();
    const int rank = ranks[size_t(index)];
    engine().sound().playEffect("pickShape.mp3");
    selectedPiece = &piece(rank);
    pickingFinger_ = kKeyFinger;
    stopShapesRotation();
    dragged_ = true;
    carried_ = rank;
    refreshFocus(0);
}

void LevelScene::focusShown(int index) {
    if (!carried_) return;
    const std::vector<FocusSpot> spots = focusSpots();
    if (index >= int(spots.size())) return;
    core::Sprite& p = piece(carried_);
    p.setZ(sidePanel->z() + 2);
    p.setScale(scaleX, scaleY);
    p.setPosition({spots[size_t(index)].at.x - kT.carryLift * scaleX, spots[size_t(index)].at.y + kT.carryLift * scaleY});
}

bool LevelScene::settled() const {
    if (!ScreenLayer::settled() || arriving_) return false;
    for (int rank = 1; rank <= pieceCount; ++rank)
        if (falling_[size_t(rank - 1)] || gliding_[size_t(rank - 1)]) return false;
    // The celebration runs until Next is usable.
    return placedCount != pieceCount || nextButton->opacity() == 255;
}

}  // namespace game
