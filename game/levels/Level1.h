#pragma once

#include <array>
#include <random>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "game/frame/LevelShell.h"
#include "game/kit/Frames.h"

namespace game {

// The bridge and the nine persons: swap neighbours until only the middle row is left, then Go.
// Three alike in a column or row vanish; any other crowd on the bridge brings it down.
class Level1 : public LevelShell {
public:
    static qb::RefPtr<Level1> create() { return make<Level1>(); }

    static constexpr int kSize = 3;
    // The sheet of the persons and the Go button, loaded by the level itself.
    static constexpr const char* kSheet = "level/1/level1.plist";

    // Kind of the person in a slot (column, row; row 0 is the top), 0 when it is empty.
    int personKind(int column, int row) const { return personKinds[column][row]; }
    qb::Sprite* personAt(int column, int row) const { return persons[column][row].get(); }
    bool isStarted() const { return started; }
    bool isSwapping() const { return swapping; }

    void levelCallback(qb::Node* node, int code) override;

    template <class T>
    using Grid = std::array<std::array<T, kSize>, kSize>;
    // Empties every column, then every row, of three alike in `kinds` ([column][row], 0 empty);
    // answers which slots it emptied. Columns go first, so a person in both lines leaves with
    // its column and the row is no longer full.
    static Grid<bool> clearLines(Grid<int>& kinds);

private:
    friend class LevelShell;
    Level1() : LevelShell(1) {}

    bool buildLevel() override;
    bool touchDown(const qb::Touch& touch) override;

    // The breathing and walking frames of each kind; false (logged) when a sheet lacks one.
    bool loadKindFrames();
    void initLevelScene();
    void changeRen(int column, int row, int otherColumn, int otherRow);
    void check();
    void goGame(qb::MenuItem* sender);
    void renMove(float dt);
    bool isPass() const;
    void qiaoSchedule(float dt);
    void renDiaoLuoSchedule(float dt);

    void update(float dt) override;
    // Takes the person out of the scene and empties its slot.
    void removePerson(int column, int row);
    // Names the sprite after the slot it stands in, for scripts.
    void namePerson(int column, int row);

    Grid<qb::RefPtr<qb::Sprite>> persons;
    Grid<int> personKinds{};
    qb::RefPtr<qb::Sprite> bridgeSprite;
    qb::RefPtr<qb::MenuItem> goButton;
    bool hasSelection = false;
    int selectedColumn = -1;
    int selectedRow = -1;
    bool swapping = false;
    std::array<int, 2> swapTarget{-1, -1};
    bool started = false;
    std::array<kit::FrameList, 3> breathFrames_;
    std::array<kit::FrameList, 3> walkFrames_;
    // Seeded, so every run breathes alike and screenshots repeat.
    std::minstd_rand breathRandom{1};
};

}  // namespace game
