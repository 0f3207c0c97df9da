#pragma once
// One puzzle: the board with its silhouettes, the side panel with the waiting pieces, the back
// button and the Next button that comes to life once the celebration is over. Every level is
// this one class; the row of the level table is the only difference between them.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/screen_layer.h"
#include "content/level_table.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"

namespace game {

inline constexpr int kNextButtonTag = 900;

class LevelScene : public ScreenLayer {
public:
    // `record` is a row of the level table, which lives for the whole process.
    explicit LevelScene(const content::LevelRecord& record);
    ~LevelScene() override;

    bool init();

    void touchesBegan(core::TouchSet touches) override;
    void touchesMoved(core::TouchSet touches) override;
    void touchesEnded(core::TouchSet touches) override;
    void touchesCancelled(core::TouchSet touches) override;
    void backKeyPressed() override;
    bool settled() const override;
    // Play without dragging: the waiting pieces, then, with one picked, the free silhouettes,
    // and once the level is done the Next button when it is usable.
    std::vector<FocusSpot> focusSpots() const override;
    // The piece picked by a key and carried over the silhouettes, or 0.
    int carriedRank() const { return carried_; }

    // Idle wiggle: restart it on every piece resting exactly at home; stop it on selectedPiece.
    void startShapesRotation();
    void stopShapesRotation();
    void goToLevelScreen();
    // Burst on the piece just placed; the last one also stores the level and starts the finale.
    void showRightShapeParticles();

    // The celebration, run by the scene on itself.
    void showLevelCompleteParticles();
    void stopBalloons();
    void setupSchedule();
    void createNewBalloon();
    void balloonMoveFinished(core::Node& balloon);
    void balloonTouched(core::Node& balloon);

    const content::LevelRecord& record() const { return record_; }
    // Rank (1 … pieceCount) of `piece`, or 0 when it is none of this level's pieces.
    int rankOf(const core::Node* piece) const;
    // Placed exactly when the piece stands on its drop zone's x.
    bool isPlaced(int rank) const;
    // selectedPiece while the finger that picked it is down; nullptr otherwise.
    core::Sprite* heldPiece() const;

    // windowSize, scaleX, scaleY and touchPoint come from ScreenLayer.
    std::vector<float> panelScales;
    core::Sprite* sidePanel = nullptr;
    core::Sprite* selectedPiece = nullptr;
    std::array<core::Vec2, content::kMaxPieces> homePositions{};
    core::Sprite* backButton = nullptr;
    core::Sprite* nextButton = nullptr;
    core::ParticleSystem* lastBurst = nullptr;
    int pieceCount = 0;
    int placedCount = 0;
    std::array<core::Sprite*, content::kMaxPieces> targets{};
    std::array<core::Sprite*, content::kMaxPieces> pieces{};
    std::array<core::Sprite*, content::kMaxPieces> dropZones{};

private:
    int pieceZ() const { return sidePanel->z() + 1; }
    core::Sprite& piece(int rank) const { return *pieces[size_t(rank - 1)]; }
    // The finger that picked selectedPiece, if it is still down and `touches` holds it: its
    // place goes to touchPoint and its piece's rank comes back. 0 for any other touch.
    int reduceToPickingFinger(core::TouchSet touches);
    // The holding finger lifted (`drop`) or was cancelled or lost. A piece it moved is
    // dropped, or sent home for anything but a lift; one it never moved stays as it is.
    void letGo(bool drop);
    void snap(int rank);
    // Back to the panel at rest size, wiggling again with the others. A wrong drop and a
    // cancelled touch both end here.
    void sendHome(int rank);
    void popBalloonAt(core::Vec2 point);
    void landed(int rank);
    // The unplaced piece a touch at `point` picks, or 0. Under gentle drops a waiting piece
    // also answers near its centre, and the nearest wins.
    int pieceAt(core::Vec2 point) const;
    // Whether a piece let go with its centre at `centre` lands on its silhouette.
    bool reachesSilhouette(int rank, core::Vec2 centre) const;
    // Moves the piece to `to` in `seconds` and then runs `then`; with no time it is there at once.
    void glide(int rank, core::Vec2 to, double seconds, std::function<void()> then);
    void landOnSilhouette(int rank);
    // The ranks the highlight's spots stand for, in the same order (none once every piece is placed).
    std::vector<int> focusRanks() const;
    int indexOfRank(int rank) const;
    void pressFocus(int index) override;
    void focusShown(int index) override;
    // A design x, mirrored across the board's middle for the left hand.
    float sideX(float x) const { return rules.leftHand ? 1024 - x : x; }
    // Hints: after rules.hintDelay without a touch the next waiting piece's silhouette pulses
    // and the piece hops now and then; any touch ends it.
    void update(double dt) override;
    void noteTouch();
    void startHint();
    void stopHint();
    void clearHint();

    const content::LevelRecord& record_;
    // The finger whose touch sequence picked selectedPiece, while it is down: a drag and a
    // drop belong to that sequence, never to a later one or to another finger.
    std::optional<int> pickingFinger_;
    bool dragged_ = false;  // the picking finger has moved the piece in this sequence
    std::array<bool, content::kMaxPieces> falling_{};  // entry fall not over yet, per rank
    bool wiggling_ = false;  // the idle wiggle has started once
    // A glide runs to its end: a wiggle restart must not leave a piece halfway.
    std::array<bool, content::kMaxPieces> gliding_{};
    bool arriving_ = false;  // a piece glides onto its silhouette; nothing is picked meanwhile
    double idle_ = 0;        // seconds since the last touch
    int hinted_ = 0;         // rank whose hint is showing, or 0
    int carried_ = 0;        // rank picked by a key, carried over the silhouettes

public:
    bool isGliding(int rank) const { return gliding_[size_t(rank - 1)]; }
    int hintedRank() const { return hinted_; }
};

// Level1 … Level17: the same scene over their own row of the table.
template <int N>
class Level final : public LevelScene {
    static_assert(N >= 1 && N <= content::kLevelCount);

public:
    Level() : LevelScene(content::level(N)) {}
    std::string_view screenName() const override { return kName; }

private:
    inline static const std::string kName = "Level" + std::to_string(N);
};

using Level1 = Level<1>;
using Level2 = Level<2>;
using Level3 = Level<3>;
using Level4 = Level<4>;
using Level5 = Level<5>;
using Level6 = Level<6>;
using Level7 = Level<7>;
using Level8 = Level<8>;
using Level9 = Level<9>;
using Level10 = Level<10>;
using Level11 = Level<11>;
using Level12 = Level<12>;
using Level13 = Level<13>;
using Level14 = Level<14>;
using Level15 = Level<15>;
using Level16 = Level<16>;
using Level17 = Level<17>;

}  // namespace game
