#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"

namespace game {

// The bus and the collapsing road. A bus drives in from the left edge towards the last piece of
// a cliff road, which is cracked off the cliff: left alone, the bus tips over the piece's far
// edge and falls into the gorge. Dropping the whole stone on the piece only makes it give way
// sooner. Tapped four times where it lies, the stone breaks in two, and a half laid on the piece
// before the bus reaches it stops the bus. The warning sign on the piece can be flicked away
// with a long drag; it changes nothing. All speeds are per frame of the fixed step.
class Level13 : public LevelShell {
public:
    static qb::RefPtr<Level13> create() { return make<Level13>(); }
    ~Level13() override;

    // callbackTo's data: the thrown sign has arrived; the stone, the left or the right half is
    // back at its place.
    static constexpr int kSignLanded = 1;
    static constexpr int kStoneBack = 2;
    static constexpr int kLeftHalfBack = 3;
    static constexpr int kRightHalfBack = 4;

    // dragTarget: what the current touch acts on.
    enum Target { kNothing = 0, kStone = 1, kSign = 2, kLeftHalf = 3, kRightHalf = 4 };
    // roadState: the road is open, the whole stone lies on the piece, a half lies on it.
    enum Road { kRoadOpen = 1, kStoneOnPiece = 2, kHalfOnPiece = 3 };

    static constexpr int kTapsToBreak = 4;
    // A tap counts while the stone lies closer than this to its place, on both axes.
    static constexpr float kPlaceTolerance = 20.0f;
    static constexpr float kThrowDistance = 100.0f;  // a sign drag must go further than this
    static constexpr float kThrowReach = 250.0f;
    static constexpr float kThrowSpeed = 500.0f;  // units per second
    static constexpr float kGlideSeconds = 0.8f;

    // The bus's x past which nothing dropped on the piece counts: the piece's left edge.
    float pointOfNoReturn() const;

    int road() const { return roadState; }
    int clicksNeeded() const { return needClickCount; }
    int target() const { return dragTarget; }
    bool isCarPassed() const { return carPassed; }
    bool isFinished() const { return finished; }

    void levelCallback(qb::Node* node, int code) override;

private:
    friend class LevelShell;
    Level13() : LevelShell(13) {}

    // The stone or a half, with what the touch handlers need of it.
    struct Movable {
        qb::ImageView* view;
        qb::Vec2* home;
        bool* draggable;
        int backCode;
    };
    Movable movable(int target);

    bool buildLevel() override;
    void onLevelMessage() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    void onHintOpened() override;

    void tapStone();
    void throwSign(qb::Vec2 drag);
    void letGo(int target);
    // The touch ends: an object held is let go, a sign drag that threw nothing is over.
    void endDrag();
    void dropStone();

    // The boxes: the halves' boxes lie beside their position, the left half's to the left, the
    // right half's to the right, so together they cover the stone's place.
    qb::Rect boxOfTarget(int target) const;
    bool stoneAtPlace() const;

    void update(float dt) override;
    void car(float dt);

    qb::ImageView* bus = nullptr;
    qb::ImageView* stone = nullptr;
    qb::ImageView* leftHalf = nullptr;
    qb::ImageView* rightHalf = nullptr;
    qb::ImageView* roadPiece = nullptr;
    qb::ImageView* sign = nullptr;
    int engineSound = 0;

    int dragTarget = kNothing;
    int needClickCount = kTapsToBreak;
    int roadState = kRoadOpen;
    bool carPassed = false;
    float carDrop = 0;
    float carAngle = 0;
    int busFrame = 0;
    bool finished = false;
    bool stoneDraggable = true;
    bool leftHalfDraggable = true;
    bool rightHalfDraggable = true;
    qb::Vec2 touchStart;
    qb::Vec2 stoneHome;
    qb::Vec2 leftHalfHome;
    qb::Vec2 rightHalfHome;
};

}  // namespace game
