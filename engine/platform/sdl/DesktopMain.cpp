/*
 * Turns a command line into a running game. runDesktop parses the options, has planOf check the
 * shared ones into a Plan, settles the asset root, lets the factory make the application and then
 * passes it to runHeadless or to an SdlHost. The order matters: a bad option ends the program
 * before any application exists, and the factory can already rely on the asset root. Both kinds of
 * host take their frame limit, screenshot and size from the same Plan.
 */
#include "engine/platform/sdl/DesktopMain.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/bridge/PlatformBridge.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/platform/sdl/SdlHost.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Stage.h"
#include "engine/storage/FileStore.h"

namespace qb {

namespace {

// The host options, or a message for the command line.
struct Plan {
    // Zero in either count means the option was not given; toCount refuses a typed 0, so the two
    // cases cannot be confused.
    uint64_t maxFrames = 0;
    uint64_t screenshotAfter = 0;
    std::string screenshotFile;
    std::optional<Size> size;
    std::string error;
};

bool toCount(const std::string& text, uint64_t& out) {
    // The whole text must be digits: "12x" stops the parse at the x, short of the end, and is
    // refused, as are an empty text, a sign and a number too big for 64 bits. A refused text may
    // still have changed `out`, so only the result tells whether to use it.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

Plan planOf(const CommandLine& cli) {
    Plan p;
    if (cli.has("--frames") && !toCount(cli.value("--frames"), p.maxFrames)) {
        p.error = "--frames needs a whole number above 0, not \"" + cli.value("--frames") + "\"";
    }
    if (cli.has("--screenshot-after")) {
        auto v = cli.values("--screenshot-after");
        if (!toCount(v[0], p.screenshotAfter)) {
            p.error = "--screenshot-after needs a frame number above 0, not \"" + v[0] + "\"";
        }
        p.screenshotFile = v[1];
    }
    if (cli.has("--size")) {
        p.size = CommandLine::parseSize(cli.value("--size"));
        if (!p.size) {
            p.error =
                "--size is written WxH (16 to 8192 each), not \"" + cli.value("--size") + "\"";
        }
    }
    return p;
}

int runHeadless(Application& app, const CommandLine& cli, const Plan& plan) {
    HeadlessOptions options;
    if (plan.size) {
        options.framePixels = *plan.size;
    }
    // Only a run that saves a picture pays for drawing; otherwise the renderer stays null and the
    // host puts in its null renderer.
    if (plan.screenshotAfter) {
        options.renderer =
            SdlRenderer::createSoftware(static_cast<int>(options.framePixels.width),
                                        static_cast<int>(options.framePixels.height));
    }
    if (cli.has("--data-dir")) {
        options.store = std::make_unique<FileStore>(cli.value("--data-dir"));
    }
    // Taken before the options are moved away: the stage owns the renderer from then on, and this
    // pointer serves only to read the pixels back.
    Renderer* renderer = options.renderer.get();
    HeadlessHost host(std::move(options));
    if (!host.launch(app)) {
        return 1;
    }
    // Without a limit a headless run would never end on its own; ten seconds of game time.
    uint64_t limit = plan.maxFrames ? plan.maxFrames : 600;
    for (uint64_t frame = 1; frame <= limit && !host.hasEnded(); ++frame) {
        host.step();
        // Frames count from 1 and the check follows the step, so N = 1 saves the picture left by
        // the first tick.
        if (frame == plan.screenshotAfter && renderer) {
            if (!renderer->readPixels().savePng(plan.screenshotFile)) {
                log::error("cannot save the screenshot " + plan.screenshotFile);
                return 1;
            }
        }
    }
    host.stage().store().flush();
    return 0;
}

}  // namespace

CommandLine hostCommandLine() {
    CommandLine cli = CommandLine::standard();
    cli.add("--frames", {"N"}, "stop after N frames");
    cli.add("--screenshot-after", {"N", "FILE"}, "save frame N as a PNG picture");
    return cli;
}

int runDesktop(int argc, const char* const* argv, const ProgramInfo& program, CommandLine cli,
               const ApplicationFactory& makeApp) {
    bool ok = cli.parse(argc, argv);
    if (auto code = cli.handleStandard(program.name, program.version, ok)) {
        return *code;
    }
    Plan plan = planOf(cli);
    if (!plan.error.empty()) {
        std::fprintf(stderr, "%s: %s (try --help)\n", program.name.c_str(), plan.error.c_str());
        return CommandLine::kExitUsage;
    }
    // A variable that is set but empty counts as unset. The plain join with "assets" works because
    // SDL's base path ends in a separator.
    const char* env =
        program.assetsVariable.empty() ? nullptr : std::getenv(program.assetsVariable.c_str());
    assets::setRoot(env && *env ? env : SdlHost::executableFolder() + "assets");

    std::unique_ptr<Application> app = makeApp(cli);
    if (!app) {
        log::error("the game could not be made");
        return 1;
    }
    if (cli.has("--headless")) {
        return runHeadless(*app, cli, plan);
    }
    SdlHostOptions options;
    options.title = program.title;
    options.organisation = program.organisation;
    options.saveFolder = program.saveFolder;
    if (plan.size) {
        options.windowSize = *plan.size;
    }
    options.dataDir = cli.value("--data-dir");
    options.maxFrames = plan.maxFrames;
    options.screenshotAfter = plan.screenshotAfter;
    options.screenshotFile = plan.screenshotFile;
    SdlHost host(std::move(options));
    if (!host.open()) {
        return 1;
    }
    return host.run(*app);
}

}  // namespace qb
