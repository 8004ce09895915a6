#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/ImageView.h"
#include "game/frame/LevelShell.h"
#include "game/kit/Frames.h"

namespace game {

// The living room. The television on the wall cabinet is unplugged, and the socket is behind the
// grandma at the right edge: push her half out of the window, tap the socket, tap the set's right
// half once for channel 2 and drag it down onto the child's raised hands; it settles there and
// the level is won. The door behind the young man at the left, or a second channel up, shows a
// ghost: the friends on the sofa take fright and the level is lost.
class Level15 : public LevelShell {
public:
    static qb::RefPtr<Level15> create() { return make<Level15>(); }

    // What the current touch acts on.
    enum DragTarget {
        kNothing = 0,
        kLeftPerson = 1,
        kRightPerson = 2,
        kDoorOpened = 3,  // lost: stays so until the level ends
        kTelevision = 4,
    };
    enum TvSide { kNoSide = 0, kLeftHalf = 1, kRightHalf = 2 };

    static constexpr float kBreathEvery = 0.15f;
    static constexpr float kFirstBreath = 1.0f;
    static constexpr int kBreathFrames = 4;
    static constexpr float kFailDelay = 1.2f;
    static constexpr float kGlideSeconds = 0.5f;
    static constexpr float kSettleSeconds = 1.0f;
    // A touch on the television that strays further than this is a drag, not a tap.
    static constexpr float kTapSlack = 20.0f;
    // Grandpa calling: the channel the child wants to hold up.
    static constexpr int kChildsChannel = 2;
    static constexpr int kLastChannel = 3;  // the ghost's: it loses

    int currentChannel() const { return channel; }
    bool isTvOn() const { return tvOn; }
    bool isTvPlaced() const { return tvPlaced; }
    int dragged() const { return dragTarget; }

    // The boxes the touches are tested against, in window coordinates, edges included.
    qb::Rect doorBox() const;
    qb::Rect leftPersonBox() const;
    qb::Rect rightPersonBox() const;
    qb::Rect socketBox() const;
    qb::Rect tvBox() const;
    // Its upper half and a band below its middle: what reaches the child.
    qb::Rect tvContactBox() const;
    qb::Rect childBox() const;
    // Where the set comes to rest on the child's hands.
    qb::Vec2 tvRestingPlace() const;

private:
    friend class LevelShell;
    Level15() : LevelShell(15) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;
    void touchMove(const qb::Touch& touch) override;
    void touchUp(const qb::Touch& touch) override;
    // A touch taken away from the level (a cover, the platform) was never lifted on the set.
    void touchCancel(const qb::Touch& touch) override;
    void levelCallback(qb::Node* node, int code) override;
    void onHintOpened() override;

    void place();
    void ren(float dt);
    void plugIn();
    void openDoor();
    void pressChannel();
    // The ghost has been seen: the friends take fright and the level is lost a moment later.
    void scare();
    void settleOnChild();
    // Ends the touch as a lifted finger does, keeping the pictures where they are.
    void letGo();

    qb::ImageView* door = nullptr;
    qb::ImageView* leftPerson = nullptr;
    qb::ImageView* rightPerson = nullptr;
    qb::ImageView* table = nullptr;
    qb::ImageView* cabinet = nullptr;
    qb::ImageView* child = nullptr;
    qb::ImageView* tv = nullptr;
    qb::ImageView* socket = nullptr;
    qb::ImageView* line = nullptr;
    qb::ImageView* fat = nullptr;
    qb::ImageView* thin = nullptr;
    kit::FrameList fatBreath;
    kit::FrameList thinBreath;
    kit::FrameList channels;

    int dragTarget = kNothing;
    int channel = 1;
    int tvSide = kNoSide;
    bool tvOn = false;
    bool socketFree = false;
    bool tvPlaced = false;
    int breathFrame = 0;
    // The finger the level is following; -1 when none.
    int finger = -1;
    qb::Vec2 touchStart;
    qb::Vec2 tvHome;
    qb::Vec2 leftPersonHome;
    qb::Vec2 rightPersonHome;
};

}  // namespace game
