/*
 * Checks what becomes of a named message once it is sent: DesktopBridge writes it to the log as
 * one line, while RecordingBridge stores it and answers queries by order, by count and by latest
 * of a name. The recorder works without a stage, but when one exists it stamps that stage's frame
 * and time on the message. Reads, further sends and a clear are mixed on one recorder, since its
 * answers must stay right across them.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/bridge/DesktopBridge.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"

namespace qb {
namespace {

const Value kStandard = Value::Map{{"test_message", "Hello from your game!"}};

TEST(DesktopBridge, WritesOneLogLinePerMessage) {
    struct Case {
        std::string name;
        Value value;
        std::string line;
    };
    const Case cases[] = {
        {"loading", kStandard,
         "bridge: message loading {\"test_message\":\"Hello from your game!\"}"},
        {"pause", 0, "bridge: message pause 0"},
        {"exitNo", Value::Map{{"message", 1}}, "bridge: message exitNo {\"message\":1}"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps earlier lines out, so the count is of this send
        // alone.
        LogCapture log;
        DesktopBridge().send(c.name, c.value);
        EXPECT_EQ(log.lineCount(), 1) << c.name;
        EXPECT_EQ(log.text(), c.line + "\n");
    }
}

TEST(RecordingBridge, KeepsMessagesInOrderWithTheirValues) {
    RecordingBridge bridge;
    std::vector<std::string> heard;
    bridge.setListener([&](const BridgeMessage& m) { heard.push_back(m.name); });
    bridge.send("loading", kStandard);
    bridge.send("pause", 0);
    bridge.send("pause", 0);

    ASSERT_EQ(bridge.messages().size(), 3u);
    EXPECT_EQ(bridge.messages()[0].value, kStandard);
    EXPECT_EQ(bridge.count("pause"), 2);
    EXPECT_EQ(bridge.count("more"), 0);
    // A name that was not sent gives null, so a caller must test the pointer before using it.
    EXPECT_EQ(bridge.last("more"), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"loading", "pause", "pause"}));
    EXPECT_EQ(bridge.messages()[0].frame, 0u);  // no stage yet
}

TEST(RecordingBridge, ReadsBackEveryShapeOfValueBeyondItsRoom) {
    // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
    // minus sign applies.
    const Value shapes[] = {
        0,
        -2147483647 - 1,
        "",
        std::string(300, 'q'),
        Value::Map{},
        Value::Map{{"message", 1}, {"", "empty key"}, {"nested", Value::Map{{"deep", -5}}}},
        kStandard,
    };
    RecordingBridge bridge;
    // Past the room kept for messages and for their bytes, so the recorder has to grow.
    const size_t sent = RecordingBridge::kRoomMessages + 40;
    // The seven shapes repeat, so m7 carries the value of m0 under its own name.
    for (size_t i = 0; i < sent; ++i) {
        bridge.send("m" + std::to_string(i), shapes[i % std::size(shapes)]);
    }
    const auto& all = bridge.messages();
    ASSERT_EQ(all.size(), sent);
    for (size_t i = 0; i < sent; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].name, "m" + std::to_string(i));
        EXPECT_EQ(all[i].value, shapes[i % std::size(shapes)]);
    }
    bridge.send("after", 7);
    EXPECT_EQ(bridge.messages().size(), sent + 1) << "read again after more were sent";
    EXPECT_EQ(bridge.last("after")->value, Value(7));
    bridge.clear();
    EXPECT_TRUE(bridge.messages().empty());
    bridge.send("pause", 0);
    ASSERT_EQ(bridge.messages().size(), 1u);
    EXPECT_EQ(bridge.messages()[0].name, "pause");
}

TEST(RecordingBridge, StampsTheStageFrameAndTime) {
    Stage stage({960, 540});
    RecordingBridge bridge;
    // Both steps are exact in binary, so they sum to exactly 0.75. The bridge is not handed the
    // stage, yet reports its two ticks.
    stage.tick(0.5f);
    stage.tick(0.25f);
    bridge.send("level", kStandard);
    const BridgeMessage* m = bridge.last("level");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->frame, 2u);
    EXPECT_DOUBLE_EQ(m->time, 0.75);
}

}  // namespace
}  // namespace qb
