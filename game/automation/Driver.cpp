/*
 * Runs the game without a real device, in fixed ticks, and gives scripts a way to touch it and to
 * question it. Starting builds a headless host with its store and renderer and attaches listeners,
 * which turn sounds, messages, store changes and log lines into trace events stamped with the
 * frame. Input goes through one sending function and is normally followed by a tick, which steps
 * the host, notes scene and outcome changes and calls the tick listener. Expectations look either
 * at the live stage or through the trace from a cursor kept per name, which moves on only when an
 * expectation is met.
 */
#include "game/automation/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "engine/audio/AudioEvent.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/platform/Application.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/storage/FileStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"

namespace game::automation {

namespace fs = std::filesystem;

namespace {

// The game's clock starts from a fixed value rather than the machine's, so a script sees the same
// times on every run.
constexpr double kWallClockAtStart = 1'700'000'000;

std::string freshTempFolder() {
    std::random_device rd;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    // Without a usable temp folder the run's folder is made in the current directory.
    if (ec) {
        base = ".";
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = base / ("quibbleton-run-" + std::to_string(rd()));
        // Creation returns false when the name is already taken, so another random name is tried
        // and an existing folder is never shared.
        if (fs::create_directory(p, ec)) {
            return p.string();
        }
    }
    // An empty name makes start() fall back to a store kept in memory.
    return {};
}

const char* levelName(qb::LogLevel level) {
    switch (level) {
        case qb::LogLevel::Debug:
            return "debug";
        case qb::LogLevel::Info:
            return "info";
        case qb::LogLevel::Warning:
            return "warning";
        case qb::LogLevel::Error:
            return "error";
    }
    return "?";
}

// The first cast that fits decides. An empty result means either that no frame is shown or that
// the node is of none of these kinds.
std::string shownFrameName(qb::Node* n) {
    if (auto* b = dynamic_cast<qb::Button*>(n)) {
        return b->shownFrame() ? b->shownFrame()->name() : "";
    }
    if (auto* iv = dynamic_cast<qb::ImageView*>(n)) {
        return iv->pictureName();
    }
    if (auto* s = dynamic_cast<qb::Sprite*>(n)) {
        return s->spriteFrame() ? s->spriteFrame()->name() : "";
    }
    return {};
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// Replaces the process-wide log sink for the driver's whole life and keeps the old one to put
// back. Drivers whose lives overlap must therefore be destroyed in reverse order.
Driver::Driver(DriverOptions options) : options_(std::move(options)) {
    dataDir_ = options_.dataDir;
    if (dataDir_.empty()) {
        dataDir_ = freshTempFolder();
        // Only a folder made here is deleted at the end. One named in the options belongs to the
        // user and stays.
        ownsDataDir_ = !dataDir_.empty();
    }
    previousSink_ =
        qb::log::setSink([this](qb::LogLevel level, std::string_view tag, std::string_view line) {
            record("log", {{"level", levelName(level)}, {"tag", tag}, {"line", line}});
            // Trouble still reaches the person running the script.
            if (level >= qb::LogLevel::Warning) {
                // A string_view need not end in a null character, so its length is passed along
                // with it.
                std::fprintf(stderr, "%s: %.*s\n", levelName(level), static_cast<int>(line.size()),
                             line.data());
            }
        });
}

Driver::~Driver() {
    // The order matters: stopping flushes the store, which needs the folder, and may still log,
    // which needs the sink. Only then is the sink restored and the folder removed.
    stop();
    qb::log::setSink(std::move(previousSink_));
    if (ownsDataDir_) {
        std::error_code ec;
        fs::remove_all(dataDir_, ec);
    }
}

void Driver::setFramePixels(qb::Size pixels) {
    // Read when a host is made, so a change while one is running shows only after the next start.
    options_.framePixels = pixels;
}

void Driver::presetString(const std::string& key, const std::string& value) {
    // Queued until the next start(), as there may be no store yet to write to.
    presetStrings_.emplace_back(key, value);
}

void Driver::presetBool(const std::string& key, bool value) {
    presetBools_.emplace_back(key, value);
}

bool Driver::ended() const {
    return host_ && host_->hasEnded();
}

void Driver::record(std::string type, nlohmann::json fields) {
    trace_.add(frame_, time(), std::move(type), std::move(fields));
}

Check Driver::start() {
    // boot() and level() both come through here, so a second call keeps the running host, and a
    // level can be entered in a game already booted.
    if (host_) {
        return Check::pass();
    }
    if (options_.hooks.freshProcess) {
        options_.hooks.freshProcess();
    }
    qb::HeadlessOptions ho;
    ho.framePixels = options_.framePixels;
    // The frame count is not reset by stop(), so after a restart the clock goes on from where the
    // last run ended instead of jumping back.
    ho.wallClock = kWallClockAtStart + time();
    if (options_.softwareRenderer) {
        ho.renderer = qb::SdlRenderer::createSoftware(static_cast<int>(ho.framePixels.width),
                                                      static_cast<int>(ho.framePixels.height));
        if (!ho.renderer) {
            return Check::fail("the software renderer", "it could not be made");
        }
    }
    if (dataDir_.empty()) {
        ho.store = std::make_unique<qb::KeyValueStore>();
    } else {
        ho.store = std::make_unique<qb::FileStore>(dataDir_);
    }
    // Presets are written before the store listener is attached, so they don't appear in the trace
    // as if the game had stored them.
    for (const auto& [k, v] : presetStrings_) {
        ho.store->setString(k, v);
    }
    for (const auto& [k, v] : presetBools_) {
        ho.store->setBool(k, v);
    }
    if (!presetStrings_.empty() || !presetBools_.empty()) {
        ho.store->flush();
    }
    // Used once. Otherwise a restart would write them again over what the game has saved since.
    presetStrings_.clear();
    presetBools_.clear();
    host_ = std::make_unique<qb::HeadlessHost>(std::move(ho));

    host_->recordingAudio()->setListener([this](const qb::AudioEvent& e) {
        using K = qb::AudioEvent::Kind;
        nlohmann::json f;
        switch (e.kind) {
            case K::MusicPreload:
            case K::EffectPreload:
                return;  // the loading scene preloads everything; that says nothing
            case K::MusicPlay:
            case K::EffectPlay:
                f = {{"event", "play"}, {"path", e.path}, {"loop", e.loop}};
                break;
            case K::MusicStop:
                f = {{"event", "stop"}};
                break;
            case K::EffectStop:
                f = {{"event", "stop"}, {"handle", e.handle}};
                break;
            case K::EffectStopAll:
                f = {{"event", "stopAll"}};
                break;
            case K::MusicVolume:
            case K::EffectVolume:
                f = {{"event", "volume"}, {"volume", e.volume}};
                break;
        }
        // Anything that is not one of these three is traced as "sound". Sound expectations look
        // only at that type, so starting music never meets one.
        bool music = e.kind == K::MusicPlay || e.kind == K::MusicStop || e.kind == K::MusicVolume;
        record(music ? "music" : "sound", std::move(f));
    });
    host_->recordingBridge()->setListener([this](const qb::BridgeMessage& m) {
        // Parsing without exceptions: a value that is not valid JSON gives a discarded value
        // instead of throwing out of the game's call.
        record("message", {{"name", m.name},
                           {"value", nlohmann::json::parse(m.value.toJson(), nullptr, false)}});
    });
    host_->stage().store().setListener([this](const qb::StoreEvent& e) {
        using K = qb::StoreEvent::Kind;
        switch (e.kind) {
            // Strings and booleans are traced alike, as a "set" event.
            case K::SetString:
            case K::SetBool:
                record("store", {{"event", "set"}, {"key", e.key}, {"value", e.value}});
                break;
            case K::Remove:
                record("store", {{"event", "remove"}, {"key", e.key}});
                break;
            case K::Flush:
                record("store", {{"event", "flush"}, {"ok", e.ok}});
                break;
        }
    });
    return Check::pass();
}

void Driver::stop() {
    if (!host_) {
        return;
    }
    // Flushed while the listener is still attached, so this last flush is in the trace. Detaching
    // it then keeps the teardown out.
    host_->stage().store().flush();
    host_->stage().store().setListener(nullptr);
    // The host goes first: its stage releases the scenes while the application still exists.
    host_.reset();
    app_.reset();
    // Forgetting the last screen and outcome makes the next run record its first scene even if it
    // has the same name. Trace, frame count and cursors carry on.
    lastScreen_.clear();
    lastOutcome_ = 0;
}

// Starts the host if needed, launches the application, then runs one tick.
Check Driver::boot() {
    if (Check c = start(); !c.ok) {
        return c;
    }
    if (!options_.hooks.makeApp) {
        return Check::fail("the game to boot", "this build has no application to launch");
    }
    app_ = options_.hooks.makeApp();
    if (!app_ || !host_->launch(*app_)) {
        return Check::fail("the game to boot", "it did not finish launching");
    }
    // The first scene reaches the stage at the first tick.
    tick();
    return Check::pass();
}

// Enters a level directly through the hooks, without launching the application, so it works with
// or without a boot before it.
Check Driver::level(int n) {
    if (Check c = start(); !c.ok) {
        return c;
    }
    // Runs before the scene is made, so whatever it prepares is in place when makeLevel builds the
    // level.
    if (options_.hooks.enterLevel) {
        options_.hooks.enterLevel(n);
    }
    qb::RefPtr<qb::Scene> scene = options_.hooks.makeLevel ? options_.hooks.makeLevel(n) : nullptr;
    if (!scene) {
        return Check::fail("level " + std::to_string(n), "this build has no such level");
    }
    qb::Stage& stage = host_->stage();
    // A stage that already runs a scene has its whole stack replaced. An empty one has to be given
    // its first scene.
    if (stage.runningScene()) {
        stage.replaceAll(std::move(scene));
    } else {
        stage.run(std::move(scene));
    }
    tick();
    return Check::pass();
}

Check Driver::restart() {
    // The data folder outlives the host, so the new run finds what the old one saved. With the
    // in-memory store it starts empty.
    stop();
    return boot();
}

int Driver::ticksFor(double seconds) const {
    // Rounds to the nearest tick: 2.4 steps make 2 ticks, 2.5 make 3, and less than half a step
    // makes none.
    return static_cast<int>(std::lround(seconds / kStep));
}

void Driver::tick() {
    // Counted before the step, so events raised during the step carry this tick's number. The
    // listener comes last and sees the finished tick.
    ++frame_;
    if (host_) {
        host_->step(1);
    }
    observe();
    if (tickListener_) {
        tickListener_();
    }
}

void Driver::frames(int n) {
    for (int i = 0; i < n; ++i) {
        tick();
    }
}

void Driver::wait(double seconds) {
    frames(ticksFor(seconds));
}

void Driver::observe() {
    if (!host_) {
        return;
    }
    std::string screen = screenName();
    // Only changes are recorded, so a screen that stays for many ticks gives one event.
    if (screen != lastScreen_) {
        lastScreen_ = screen;
        record("scene",
               {{"name", screen}, {"depth", static_cast<int>(host_->stage().scenes().size())}});
    }
    int outcome = overlayOutcome();
    if (outcome != lastOutcome_) {
        // A return to 0 is remembered but not recorded. Outcomes 0, 1, 0, 1 therefore give two
        // events, where forgetting the 0 would give one.
        lastOutcome_ = outcome;
        if (outcome != 0) {
            record("outcome", {{"outcome", outcome}});
        }
    }
}

// Checks before the first tick and after each one, so n ticks allow n + 1 checks, and 0 seconds
// means a single look now.
Check Driver::until(const Expectation& e, double seconds) {
    int n = ticksFor(seconds);
    Check last;
    for (int i = 0;; ++i) {
        last = check(e);
        if (last.ok) {
            // check() leaves the cursors alone, so the match is confirmed through expect(), which
            // consumes it.
            return expect(e);
        }
        if (i >= n || ended()) {
            break;
        }
        tick();
    }
    // A stream writes 2 seconds as "2", where std::to_string would give "2.000000".
    std::ostringstream s;
    s << seconds;
    return Check::fail(e.describe() + " within " + s.str() + " s", last.actual);
}

// --- input ---

Check Driver::locateAll(std::initializer_list<const Target*> targets, std::vector<qb::Vec2>& out) {
    // All targets are found before a touch is sent, so a missing second node cannot leave a finger
    // down from the first.
    for (const Target* t : targets) {
        std::string why;
        auto p = locate(*t, &why);
        if (!p) {
            // Only a named target can fail to be located, so the name is there to quote.
            return Check::fail("a visible node named " + quoted(*t->node), why);
        }
        out.push_back(*p);
    }
    return Check::pass();
}

// The single way for input to reach the host. It updates the finger marks, passes the input on,
// then tells the listener. It doesn't tick: the caller decides what falls into the same tick.
void Driver::send(const InputNote& note) {
    using K = InputNote::Kind;
    std::vector<qb::HeadlessHost::Finger> fingers;
    for (const auto& [id, at] : note.fingers) {
        fingers.push_back({id, at});
        FingerState& f = fingers_[id];
        f.at = at;
        f.down = note.kind != K::Up;
        // Refreshed on every phase, but read only once the finger is up, when it holds the frame
        // of the lift.
        f.liftedAt = frame_;
    }
    switch (note.kind) {
        case K::Down:
            host_->touchesDown(fingers);
            break;
        case K::Move:
            host_->touchesMove(fingers);
            break;
        case K::Up:
            host_->touchesUp(fingers);
            break;
        case K::Key:
            host_->keyTap(note.key);
            break;
        case K::Accel:
            host_->accelerate(note.accel[0], note.accel[1], note.accel[2]);
            break;
    }
    if (inputListener_) {
        inputListener_(note);
    }
}

std::vector<Driver::FingerMark> Driver::fingerMarks() const {
    // A lifted finger stays in sight a little, or a tap would never show.
    constexpr uint64_t kAfterglow = 12;
    std::vector<FingerMark> out;
    for (const auto& [id, f] : fingers_) {
        // A finger lifted at frame 100 is shown through frame 111 and gone at 112.
        if (f.down || frame_ - f.liftedAt < kAfterglow) {
            out.push_back({f.at, f.down});
        }
    }
    return out;
}

namespace {
Driver::InputNote fingersNote(Driver::InputNote::Kind kind,
                              std::vector<std::pair<int, qb::Vec2>> fingers) {
    Driver::InputNote n;
    n.kind = kind;
    n.fingers = std::move(fingers);
    return n;
}
}  // namespace

Check Driver::tap(const Target& t) {
    std::vector<qb::Vec2> p;
    if (Check c = locateAll({&t}, p); !c.ok) {
        return c;
    }
    // Down and up go out before a single tick, so a tap takes one tick in all.
    send(fingersNote(InputNote::Kind::Down, {{0, p[0]}}));
    send(fingersNote(InputNote::Kind::Up, {{0, p[0]}}));
    tick();
    return Check::pass();
}

// Fingers given together go out in one note and share a tick. If any target is missing, nothing is
// sent.
Check Driver::touch(InputNote::Kind phase, const std::vector<FingerAt>& fingers) {
    std::vector<std::pair<int, qb::Vec2>> at;
    for (const FingerAt& f : fingers) {
        std::vector<qb::Vec2> p;
        if (Check c = locateAll({&f.at}, p); !c.ok) {
            return c;
        }
        at.emplace_back(f.id, p[0]);
    }
    send(fingersNote(phase, std::move(at)));
    tick();
    return Check::pass();
}

Check Driver::down(int id, const Target& t) {
    return touch(InputNote::Kind::Down, {{id, t}});
}

Check Driver::move(int id, const Target& t) {
    return touch(InputNote::Kind::Move, {{id, t}});
}

Check Driver::up(int id, const Target& t) {
    return touch(InputNote::Kind::Up, {{id, t}});
}

// Takes one tick for the press, at least one for moving and one for the release. Both ends are
// fixed at the start, so a node that follows the finger doesn't shift the path.
Check Driver::drag(const Target& from, const Target& to, double seconds) {
    std::vector<qb::Vec2> p;
    if (Check c = locateAll({&from, &to}, p); !c.ok) {
        return c;
    }
    send(fingersNote(InputNote::Kind::Down, {{0, p[0]}}));
    tick();
    // At least one move is sent, even for 0 seconds, which also keeps the division below from
    // dividing by zero.
    int n = std::max(1, ticksFor(seconds));
    for (int i = 1; i <= n; ++i) {
        // With n = 4 the finger is at 0.25, 0.5, 0.75 and then 1 of the way, so the last move
        // already reaches the end.
        float f = static_cast<float>(i) / static_cast<float>(n);
        send(fingersNote(InputNote::Kind::Move, {{0, p[0] + (p[1] - p[0]) * f}}));
        tick();
    }
    send(fingersNote(InputNote::Kind::Up, {{0, p[1]}}));
    tick();
    return Check::pass();
}

Check Driver::swipe(const Target& from, qb::Vec2 by, double seconds) {
    std::vector<qb::Vec2> p;
    if (Check c = locateAll({&from}, p); !c.ok) {
        return c;
    }
    // The node is turned into a plain point first, so start and end are both measured from where
    // it was when the swipe began.
    return drag(point(p[0].x, p[0].y), point(p[0].x + by.x, p[0].y + by.y), seconds);
}

Check Driver::hold(const Target& t, double seconds) {
    std::vector<qb::Vec2> p;
    if (Check c = locateAll({&t}, p); !c.ok) {
        return c;
    }
    send(fingersNote(InputNote::Kind::Down, {{0, p[0]}}));
    tick();
    // The finger stays down without further events while the game ticks, so a hold takes two ticks
    // more than its seconds.
    wait(seconds);
    send(fingersNote(InputNote::Kind::Up, {{0, p[0]}}));
    tick();
    return Check::pass();
}

Check Driver::twoFinger(const Target& a, const Target& b, qb::Vec2 by, double seconds) {
    std::vector<qb::Vec2> p;
    if (Check c = locateAll({&a, &b}, p); !c.ok) {
        return c;
    }
    send(fingersNote(InputNote::Kind::Down, {{0, p[0]}, {1, p[1]}}));
    tick();
    int n = std::max(1, ticksFor(seconds));
    for (int i = 1; i <= n; ++i) {
        // Both fingers get the same shift, so their distance stays constant: this is a two-finger
        // drag, not a pinch.
        qb::Vec2 d = by * (static_cast<float>(i) / static_cast<float>(n));
        send(fingersNote(InputNote::Kind::Move, {{0, p[0] + d}, {1, p[1] + d}}));
        tick();
    }
    send(fingersNote(InputNote::Kind::Up, {{0, p[0] + by}, {1, p[1] + by}}));
    tick();
    return Check::pass();
}

void Driver::key(qb::KeyCode k) {
    InputNote n;
    n.kind = InputNote::Kind::Key;
    n.key = k;
    send(n);
    tick();
}

void Driver::accel(double x, double y, double z, double seconds) {
    InputNote n;
    n.kind = InputNote::Kind::Accel;
    n.accel[0] = x;
    n.accel[1] = y;
    n.accel[2] = z;
    // The reading is sent afresh before every tick. A time that rounds to no ticks sends nothing.
    int count = ticksFor(seconds);
    for (int i = 0; i < count; ++i) {
        send(n);
        tick();
    }
}

// --- looking ---

qb::Scene* Driver::topScene() const {
    return host_ ? host_->stage().runningScene() : nullptr;
}

// Names what the player is looking at. A scene with a class of its own gives that name; a plain
// "Scene" is only a wrapper, so its direct children are searched for a more telling one.
std::string Driver::screenName() const {
    qb::Scene* top = topScene();
    if (!top) {
        return {};
    }
    std::string name(top->className());
    if (name != "Scene") {
        return name;
    }
    const auto& kids = top->sortedChildren();
    // Goes from the last sorted child back, so of two named layers the later one wins. Children of
    // the bare Scene or Layer class say nothing and are passed over.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        qb::Node* k = it->get();
        bool screen = dynamic_cast<qb::Scene*>(k) || dynamic_cast<qb::Layer*>(k);
        if (screen && k->className() != "Scene" && k->className() != "Layer") {
            return std::string(k->className());
        }
    }
    return name;
}

int Driver::overlayOutcome() const {
    // The panels are looked for only while this layer is the current screen, which also guarantees
    // that there is a top scene to search.
    if (screenName() != "SucFaiPauLayer") {
        return 0;
    }
    static const char* const kPanels[] = {"Panel_suc", "Panel_fai", "Panel_pause"};
    for (int i = 0; i < 3; ++i) {
        qb::Node* panel = topScene()->findByName(kPanels[i]);
        if (panel && panel->isVisibleInTree()) {
            // The outcome is the panel's place in the list plus one: 1 for Panel_suc, 2 for
            // Panel_fai, 3 for Panel_pause. Reordering the list would change what scripts expect.
            return i + 1;
        }
    }
    return 0;
}

qb::Node* Driver::findNode(const std::string& name) const {
    qb::Scene* top = topScene();
    if (!top || name.empty()) {
        return nullptr;
    }
    // Prefers a visible node but falls back to a hidden one, so that an expectation that something
    // is hidden can find it. locate() has no such fallback, since a hidden node cannot be touched.
    qb::Node* found = top->frontMostVisible(name);
    return found ? found : top->findByName(name);
}

std::optional<qb::Vec2> Driver::locate(const Target& t, std::string* why) const {
    // Without a name the point is already a stage position, and no scene is needed.
    if (!t.node) {
        return t.point;
    }
    qb::Scene* top = topScene();
    qb::Node* found = top ? top->frontMostVisible(*t.node) : nullptr;
    if (!found) {
        if (why) {
            std::string screen = top ? screenName() : "no scene";
            *why = (top && top->findByName(*t.node) ? "it is hidden in " : "there is none in ") +
                   screen;
        }
        return std::nullopt;
    }
    qb::Rect box = found->worldBox();
    // For a named node the point is an offset from the middle of its box: a middle of (200, 100)
    // with an offset of (10, -5) gives (210, 95).
    return qb::Vec2{box.midX() + t.point.x, box.midY() + t.point.y};
}

Check Driver::shot(const std::string& path) {
    // Refused up front, as without the software renderer there are no pixels to save.
    if (!options_.softwareRenderer) {
        return Check::fail("a screenshot", "the null renderer draws nothing");
    }
    if (!host_->stage().renderer().readPixels().savePng(path)) {
        return Check::fail("a screenshot saved to " + path, "it could not be written");
    }
    return Check::pass();
}

// --- expectations ---

namespace {
// Messages (expected sent or not), sounds and log lines each keep their own cursor per name.
std::string cursorKey(const Expectation& e) {
    using K = Expectation::Kind;
    // The prefix keeps a sound and a message of the same name apart. Message and NoMessage share a
    // key, so each goes on from where the other left off.
    std::string prefix = e.kind == K::Sound ? "sound:" : e.kind == K::Log ? "log:" : "message:";
    return prefix + e.name;
}
}  // namespace

size_t& Driver::cursor(const Expectation& e) {
    // A first use creates the cursor at 0, the start of the trace.
    return cursors_[cursorKey(e)];
}

std::optional<size_t> Driver::findSince(const Expectation& e) const {
    using K = Expectation::Kind;
    auto it = cursors_.find(cursorKey(e));
    // Looks the cursor up without creating it, as this function is const. A name not expected
    // before is searched from the start of the trace.
    size_t from = it == cursors_.end() ? 0 : it->second;
    const auto& ev = trace_.events();
    for (size_t i = from; i < ev.size(); ++i) {
        const TraceEvent& t = ev[i];
        bool match = false;
        switch (e.kind) {
            case K::Message:
            case K::NoMessage:
                // Values are compared as dumped JSON text, so the expected value must be in that
                // same compact form. An empty one accepts any value.
                match = t.type == "message" && t.fields.value("name", "") == e.name &&
                        (e.value.empty() || t.fields["value"].dump() == e.value);
                break;
            case K::Sound:
                match = t.type == "sound" && t.fields.value("event", "") == "play" &&
                        t.fields.value("path", "") == e.name;
                break;
            case K::Log:
                match =
                    t.type == "log" && t.fields.value("line", "").find(e.name) != std::string::npos;
                break;
            default:
                break;
        }
        if (match) {
            return i;
        }
    }
    return std::nullopt;
}

// Only looks and never moves a cursor, so until() can call it on every tick. Each failure carries
// what was wanted and what was found instead.
Check Driver::check(const Expectation& e) const {
    using K = Expectation::Kind;
    std::string want = e.describe();
    if (!host_) {
        return Check::fail(want, "the game is not running");
    }
    qb::Stage& stage = host_->stage();
    switch (e.kind) {
        case K::Scene: {
            std::string screen = screenName();
            // The new scene may already be on top while its transition runs, so the name alone is
            // not enough.
            if (screen == e.name && !stage.inTransition()) {
                return Check::pass();
            }
            if (screen.empty()) {
                return Check::fail(want, "no scene runs");
            }
            return Check::fail(
                want,
                "scene " + screen + (stage.inTransition() ? " (still in its transition)" : ""));
        }
        case K::Outcome: {
            int o = overlayOutcome();
            if (o == e.outcome) {
                return Check::pass();
            }
            return Check::fail(want, o ? "outcome " + std::to_string(o)
                                       : "no overlay (scene " + screenName() + ")");
        }
        case K::Message:
        case K::Sound:
        case K::Log: {
            if (findSince(e)) {
                return Check::pass();
            }
            // What came instead: the same name with other values, or nothing at all.
            std::string seen;
            if (e.kind == K::Message) {
                Expectation any = e;
                // Searching again without the value tells "sent with another value" apart from
                // "not sent at all", which makes the failure easier to understand.
                any.value.clear();
                if (auto i = findSince(any)) {
                    seen = "message " + e.name + " " + trace_.events()[*i].fields["value"].dump();
                }
            }
            const char* what = e.kind == K::Message ? "message "
                               : e.kind == K::Sound ? "sound "
                                                    : "log line ";
            return Check::fail(want, seen.empty() ? "no " + std::string(what) + quoted(e.name) +
                                                        " since the last expectation of it"
                                                  : seen);
        }
        case K::NoMessage: {
            if (auto i = findSince(e)) {
                return Check::fail(
                    want, "message " + e.name + " " + trace_.events()[*i].fields["value"].dump() +
                              " at frame " + std::to_string(trace_.events()[*i].frame));
            }
            return Check::pass();
        }
        case K::Music:
        case K::NoMusic: {
            qb::Audio& audio = stage.audio();
            // A track that is loaded but not playing counts as no music.
            std::string playing = audio.isMusicPlaying() ? audio.currentMusic() : "";
            bool ok = e.kind == K::Music ? playing == e.name : playing.empty();
            if (ok) {
                return Check::pass();
            }
            return Check::fail(want, playing.empty() ? "no music" : "music " + playing);
        }
        case K::Store: {
            qb::KeyValueStore& store = stage.store();
            // Asked first, so a missing key is not mistaken for a stored empty string.
            if (!store.has(e.name)) {
                return Check::fail(want, e.name + " is not stored");
            }
            std::string v = store.getString(e.name);
            if (v == e.value) {
                return Check::pass();
            }
            return Check::fail(want, "store " + e.name + " " + v);
        }
        case K::Visible:
        case K::Hidden:
        case K::Frame: {
            qb::Node* n = findNode(e.name);
            if (!n) {
                return Check::fail(want, "no node named " + quoted(e.name) + " in " + screenName());
            }
            // The frame is compared whether or not the node is visible.
            if (e.kind == K::Frame) {
                std::string shown = shownFrameName(n);
                if (shown == e.value) {
                    return Check::pass();
                }
                return Check::fail(want, shown.empty() ? e.name + " shows no sheet frame"
                                                       : "frame " + e.name + " " + shown);
            }
            bool visible = n->isVisibleInTree();
            // One test serves both kinds: a hidden node meets Hidden because both sides are false.
            // A node that doesn't exist meets neither and has already failed above.
            if (visible == (e.kind == K::Visible)) {
                return Check::pass();
            }
            return Check::fail(want, (visible ? "visible " : "hidden ") + e.name);
        }
        case K::Ended:
            if (host_->hasEnded()) {
                return Check::pass();
            }
            return Check::fail(want, "the game runs on (scene " + screenName() + ")");
    }
    return Check::fail(want, "an unknown expectation");
}

Check Driver::expect(const Expectation& e) {
    using K = Expectation::Kind;
    Check c = check(e);
    if (!c.ok) {
        return c;
    }
    if (e.kind == K::Message || e.kind == K::Sound || e.kind == K::Log) {
        // Moves just past the match, so a match at event 5 makes the next search start at 6.
        // Expecting the same message twice therefore needs it to be sent twice.
        cursor(e) = *findSince(e) + 1;
    } else if (e.kind == K::NoMessage) {
        // Everything up to now has been covered, so the next expectation of this name looks only
        // at later events. That also passes over earlier messages of this name with other values.
        cursor(e) = trace_.events().size();
    }
    return c;
}

// --- shorthands ---

Expectation sceneIs(std::string name) {
    Expectation e;
    e.kind = Expectation::Kind::Scene;
    e.name = std::move(name);
    return e;
}

Expectation outcomeIs(int outcome) {
    Expectation e;
    e.kind = Expectation::Kind::Outcome;
    e.outcome = outcome;
    return e;
}

Expectation messageSent(std::string name, std::string json) {
    Expectation e;
    e.kind = Expectation::Kind::Message;
    e.name = std::move(name);
    if (!json.empty()) {
        // Parsing and dumping brings the text into the form findSince() compares: { "b": 1, "a": 2
        // } becomes {"a":2,"b":1}. With no text the value stays empty and any value matches.
        e.value = nlohmann::json::parse(json, nullptr, false).dump();
    }
    return e;
}

Expectation storeHas(std::string key, std::string value) {
    Expectation e;
    e.kind = Expectation::Kind::Store;
    e.name = std::move(key);
    e.value = std::move(value);
    return e;
}

// The offset counts from the middle of the node's box, so a zero offset touches its centre.
Target node(std::string name, qb::Vec2 offset) {
    return Target{std::move(name), offset};
}

Target point(float x, float y) {
    // Having no name is what marks the coordinates as a stage position rather than an offset.
    return Target{std::nullopt, {x, y}};
}

}  // namespace game::automation
