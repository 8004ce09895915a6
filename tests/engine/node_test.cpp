/*
 * Builds small trees of nodes and checks where their points land, in what order and colour they
 * draw, which one is found in front, and that dropped trees are freed. For the drawing tests,
 * boxes carry their id as their width, and a recording renderer turns each fill back into an id
 * and a colour, so a drawing can be compared as plain lists. Conversion, order and colour run from
 * tables through parameterised fixtures, where a new case is one more row. The last test runs a
 * tree under a ticking stage, so timers and actions are involved when it goes.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/actions/MoveBy.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "tests/support/TableCase.h"

namespace qb {
namespace {

using qb::test::PrintTo;

// Keeps what every box drew: its id (the box's width) and the cascaded colour.
class RecordingRenderer : public NullRenderer {
public:
    RecordingRenderer() : NullRenderer({960, 540}) {}
    void fillQuad(Size size, const Affine&, Color4 color) override {
        // The size arrives untransformed from the box's draw, so scale or rotation cannot change
        // the id.
        ids.push_back(static_cast<int>(size.width));
        colors.push_back(color);
    }
    // Filled together with colors, one entry per fill, so the same index in both means the same
    // box.
    std::vector<int> ids;
    std::vector<Color4> colors;
};

class Box : public Node {
public:
    static RefPtr<Box> create(int id) {
        RefPtr<Box> b(new Box());
        b->setContentSize({static_cast<float>(id), 1});
        return b;
    }
    void draw(Renderer& r, const Affine& toWorld, Color4 color) override {
        r.fillQuad(contentSize(), toWorld, color);
    }
};

void drawTree(Node& root, RecordingRenderer& r) {
    // White at full opacity is the neutral start: multiplying by 255/255 leaves the root's own
    // tint and opacity as they are.
    root.visit(r, Affine::identity(), Color4{255, 255, 255, 255});
}

struct Placement {
    Vec2 position;
    Vec2 anchor;
    Size size;
    // Defaults to 1 so that a row may stop after the size and still get an unscaled, unturned
    // node.
    Vec2 scale{1, 1};
    float rotation = 0;

    void applyTo(Node& n) const {
        n.setPosition(position);
        n.setAnchor(anchor);
        n.setContentSize(size);
        n.setScale(scale.x, scale.y);
        n.setRotation(rotation);
    }
};

struct ConversionCase {
    const char* what;
    Placement parent;
    Placement child;
    Vec2 local;  // in the child
    Vec2 world;
};

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, NodeToWorldAndBack) {
    const auto& c = GetParam();
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    // Placed after the child has joined its parent, so the conversion must follow values set
    // later.
    c.parent.applyTo(*parent);
    c.child.applyTo(*child);
    Vec2 w = child->toWorldSpace(c.local);
    EXPECT_NEAR(w.x, c.world.x, 1e-3f) << c.what;
    EXPECT_NEAR(w.y, c.world.y, 1e-3f) << c.what;
    // Starts from the table's world point and not from w, so a mistake in one direction cannot be
    // cancelled by the same mistake in the other.
    Vec2 back = child->toNodeSpace(c.world);
    EXPECT_NEAR(back.x, c.local.x, 1e-3f) << c.what;
    EXPECT_NEAR(back.y, c.local.y, 1e-3f) << c.what;
}

const Placement kAtOrigin{};

// A point is taken relative to the anchor, scaled, turned, then moved to the position; y points up
// and positive angles turn clockwise. In the anchor, scale and rotation row, (40, 10) less the
// anchor point (20, 10) is (20, 0), doubled (40, 0), turned (0, -40), and from (100, 50) gives
// (100, 10). Under the scaled parent, (5, 0) becomes (15, 0) in the parent, then (30, 0), (0, -30)
// and (100, 70).
INSTANTIATE_TEST_SUITE_P(
    Node, Conversion,
    ::testing::Values(
        ConversionCase{"position", kAtOrigin, {{100, 50}, {}, {}}, {1, 2}, {101, 52}},
        ConversionCase{
            "centre anchor", kAtOrigin, {{100, 50}, {0.5f, 0.5f}, {40, 20}}, {0, 0}, {80, 40}},
        ConversionCase{"clockwise 90: x turns down",
                       kAtOrigin,
                       {{100, 50}, {}, {}, {1, 1}, 90},
                       {10, 0},
                       {100, 40}},
        ConversionCase{"anticlockwise 90: x turns up",
                       kAtOrigin,
                       {{100, 50}, {}, {}, {1, 1}, -90},
                       {10, 0},
                       {100, 60}},
        ConversionCase{"scale x and y", kAtOrigin, {{100, 50}, {}, {}, {2, 3}}, {1, 1}, {102, 53}},
        ConversionCase{"mirrored", kAtOrigin, {{100, 50}, {}, {}, {-1, 1}}, {10, 0}, {90, 50}},
        ConversionCase{"anchor, scale and rotation about the anchor",
                       kAtOrigin,
                       {{100, 50}, {0.5f, 0.5f}, {40, 20}, {2, 2}, 90},
                       {40, 10},
                       {100, 10}},
        ConversionCase{"inside a turned, scaled parent",
                       {{100, 100}, {}, {}, {2, 2}, 90},
                       {{10, 0}, {}, {}},
                       {5, 0},
                       {100, 70}},
        ConversionCase{"both turned, anchors inside",
                       {{100, 100}, {0.5f, 0.5f}, {20, 20}, {1, 1}, 180},
                       {{0, 0}, {0.5f, 0.5f}, {10, 10}, {1, 1}, 90},
                       {5, 10},
                       {105, 110}}));

struct ZCase {
    const char* what;
    std::vector<int> zs;  // children 1, 2, 3, ... in order of arrival
    int changed;          // child whose z is then set (0: none)
    // Read only when changed is not 0.
    int newZ;
    std::vector<int> order;  // drawing order; 100 is the parent itself
};

class ZOrder : public ::testing::TestWithParam<ZCase> {};

TEST_P(ZOrder, NegativeZFirstThenTheNodeThenTheRestTiesByArrival) {
    const auto& c = GetParam();
    auto parent = Box::create(100);
    std::vector<RefPtr<Box>> kids;
    for (size_t i = 0; i < c.zs.size(); ++i) {
        kids.push_back(Box::create(static_cast<int>(i) + 1));
        parent->addChild(kids.back(), c.zs[i]);
    }
    RecordingRenderer r;
    drawTree(*parent, r);  // sorts once before the change, as a running game would
    if (c.changed) {
        // The ids count from 1 and the vector from 0.
        kids[c.changed - 1]->setLocalZOrder(c.newZ);
    }
    // Drops the first drawing's ids; otherwise the list would hold both passes.
    r.ids.clear();
    drawTree(*parent, r);
    EXPECT_EQ(r.ids, c.order) << c.what;
}

// In the mixed row, children 2 and 5 have z -1 and go before the parent, 1 and 4 tie at 0 and keep
// their arrival order, and 3 with z 2 ends the list. The last row sets child 1 to the z it already
// has: that still counts as a new arrival, so a shortcut for an unchanged z would break it.
INSTANTIATE_TEST_SUITE_P(
    Node, ZOrder,
    ::testing::Values(ZCase{"all equal", {0, 0, 0}, 0, 0, {100, 1, 2, 3}},
                      ZCase{"mixed with ties", {0, -1, 2, 0, -1}, 0, 0, {2, 5, 100, 1, 4, 3}},
                      ZCase{"raised above all", {0, 0, 0}, 1, 5, {100, 2, 3, 1}},
                      ZCase{"sent behind the parent", {0, 0, 0}, 3, -1, {3, 100, 1, 2}},
                      ZCase{"same z again: last among equals", {0, 0, 0}, 1, 0, {100, 2, 3, 1}}));

struct Look {
    uint8_t opacity;
    Color3 color;
};

struct CascadeCase {
    const char* what;
    std::vector<Look> chain;  // root first; each node the child of the one before
    Color4 leaf;
};

class Cascade : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(Cascade, OpacityAndTintMultiplyDownTheTree) {
    const auto& c = GetParam();
    std::vector<RefPtr<Box>> chain;
    for (size_t i = 0; i < c.chain.size(); ++i) {
        chain.push_back(Box::create(static_cast<int>(i) + 1));
        chain.back()->setOpacity(c.chain[i].opacity);
        chain.back()->setColor(c.chain[i].color);
        if (i > 0) {
            chain[i - 1]->addChild(chain.back());
        }
    }
    RecordingRenderer r;
    drawTree(*chain.front(), r);
    // Each box must draw even at opacity 0. The deepest one draws last, since children at z 0
    // follow their parent, so back() is the leaf.
    ASSERT_EQ(r.colors.size(), c.chain.size());
    EXPECT_EQ(r.colors.back(), c.leaf) << c.what;
}

// Channels multiply as a * b / 255: in the second row the alpha is 128 * 128 / 255, about 64.
// Opacity touches alpha alone, so under a transparent parent the leaf keeps its colour 10, 20, 30.
INSTANTIATE_TEST_SUITE_P(
    Node, Cascade,
    ::testing::Values(CascadeCase{"defaults", {{255, {}}, {255, {}}}, {255, 255, 255, 255}},
                      CascadeCase{"half of half",
                                  {{128, {255, 128, 0}}, {128, {128, 255, 255}}},
                                  {128, 128, 0, 64}},
                      CascadeCase{"transparent parent hides the subtree's alpha",
                                  {{0, {}}, {255, {}}, {255, {10, 20, 30}}},
                                  {10, 20, 30, 0}},
                      CascadeCase{"grey overlay tint",
                                  {{255, Color3::grey()}, {255, {}}},
                                  {166, 166, 166, 255}}));

TEST(Node, InvisibleNodesDrawNothingBelowThem) {
    auto root = Box::create(1);
    auto hidden = Box::create(2);
    hidden->addChild(Box::create(3));
    root->addChild(hidden);
    root->addChild(Box::create(4));
    hidden->setVisible(false);
    RecordingRenderer r;
    drawTree(*root, r);
    // Box 3 is itself visible but goes with its hidden parent, while the later sibling 4 still
    // draws.
    EXPECT_EQ(r.ids, (std::vector<int>{1, 4}));
}

// The one a finger meets first: drawn last among the visible ones of that name.
TEST(Node, FrontMostVisibleIsTheOneDrawnLast) {
    auto root = Node::create();
    auto named = [](const char* name, int id) {
        auto n = Node::create();
        n->setName(name);
        n->setTag(id);
        return n;
    };
    auto behind = named("a", 1), front = named("a", 2), hiddenParent = named("p", 3);
    // Added before the one it covers, so a search by arrival instead of z would find the wrong
    // node.
    root->addChild(front, 2);
    root->addChild(behind, -1);
    hiddenParent->addChild(named("a", 4));
    hiddenParent->addChild(named("b", 5));
    // The highest z here: if hidden parents were not skipped, its child with tag 4 would be found
    // for "a".
    root->addChild(hiddenParent, 5);
    hiddenParent->setVisible(false);
    ASSERT_NE(root->frontMostVisible("a"), nullptr);
    EXPECT_EQ(root->frontMostVisible("a")->tag(), 2);  // not the one under a hidden parent
    front->setVisible(false);
    EXPECT_EQ(root->frontMostVisible("a")->tag(), 1);
    EXPECT_EQ(root->frontMostVisible("b"), nullptr);
    hiddenParent->setVisible(true);
    EXPECT_EQ(root->frontMostVisible("b")->tag(), 5);
    EXPECT_EQ(root->frontMostVisible("p"), hiddenParent.get());
}

TEST(Node, LiveCountReturnsToItsStartWhenATreeIsDropped) {
    Stage stage({960, 540});
    auto scene = Scene::create();
    stage.run(scene);
    stage.tick(0);
    // Taken once the scene is running and ticked, so nodes that exist by then belong to the
    // starting count.
    long before = Node::liveCount();
    {
        auto root = Node::create();
        for (int i = 0; i < 3; ++i) {
            auto mid = Node::create();
            for (int j = 0; j < 3; ++j) {
                auto leaf = Node::create();
                // The timer needs 0.1 s and the move a full second, so after the single 1/60 s
                // tick both are still unfinished when the tree is removed, and neither may keep
                // its leaf alive.
                leaf->schedule("t", 0.1f, [](float) {});
                leaf->runAction(MoveBy::create(1, {1, 0}));
                mid->addChild(leaf);
            }
            root->addChild(mid, i);
        }
        scene->addChild(root);
        // One root, 3 middle nodes and 9 leaves.
        EXPECT_EQ(Node::liveCount(), before + 13);
        stage.tick(1.0f / 60);
        root->removeFromParent();
    }
    // Leaving the block dropped the last local reference to the root. No tick comes between, so
    // the nodes must be gone at once.
    EXPECT_EQ(Node::liveCount(), before);
}

}  // namespace
}  // namespace qb
