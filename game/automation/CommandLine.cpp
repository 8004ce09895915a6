/*
 * Turns command-line options into automation runs: scripts played headless, a windowed demo, or a
 * recorded session. The options are first checked against each other and collected into one plan,
 * then every script is loaded, and only then is the asset root set and control handed to the
 * headless loop or the demo player. Recording branches off earlier, since it needs no scripts. An
 * empty result hands control back to the caller, while a number is the finished run's exit code.
 */
#include "game/automation/CommandLine.h"

#include "game/app/ProgramInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AssetRoot.h"
#include "engine/platform/sdl/DesktopMain.h"
#include "engine/platform/sdl/SdlHost.h"
#include "game/automation/Demo.h"
#include "game/automation/Driver.h"
#include "game/automation/Script.h"
#include "game/automation/ScriptRunner.h"

namespace game::automation {

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = qb::CommandLine::kExitUsage;
// Returns the exit code as well as printing, so a caller can reject the command line in one return
// statement.
int usageError(const std::string& why) {
    std::fprintf(stderr, "%s: %s (try --help)\n", programInfo().name.c_str(), why.c_str());
    return kExitUsage;
}

// The walkthroughs in a folder, in name order so runs are the same every time.
std::vector<std::string> walkthroughsIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code overload a missing or unreadable folder gives an empty loop instead of
    // an exception. The caller then reports that no walkthroughs were found.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".qbs") {
            out.push_back(entry.path().string());
        }
    }
    // The order is by characters, not by number: "10.qbs" plays before "2.qbs".
    std::sort(out.begin(), out.end());
    return out;
}

void pointAssetRoot() {
    const char* env = std::getenv(programInfo().assetsVariable.c_str());
    // A variable that is set but empty counts as unset, so the assets next to the executable are
    // used.
    qb::assets::setRoot(env && *env ? env : qb::SdlHost::executableFolder() + "assets");
}

// Everything the options decided, gathered before anything runs. The headless loop uses all of it,
// and the demo takes the scripts and both option sets.
struct Plan {
    std::vector<Script> scripts;
    ScriptRunner::Options run;
    DriverOptions driver;
    std::string traceFile;
};

int runHeadless(Plan& plan) {
    int failed = 0;
    for (const Script& script : plan.scripts) {
        // Each script gets its own Driver built from a copy of the options, so game state, trace
        // and frame count start afresh. The plan's own options must stay intact for the next
        // script.
        DriverOptions options = plan.driver;
        Driver driver(std::move(options));
        std::string error;
        // The trace is set up before the run so that it covers the script from its start. A trace
        // that cannot be written ends the whole run, not just this script.
        if (!plan.traceFile.empty() && !driver.trace().writeTo(plan.traceFile, error)) {
            std::fprintf(stderr, "%s: %s\n", programInfo().name.c_str(), error.c_str());
            return kExitFailed;
        }
        ScriptRunner runner(driver, plan.run);
        ScriptRunner::Report report = runner.run(script);
        // A skipped script counts neither as passed nor as failed, so a run in which all are
        // skipped still exits with 0.
        if (report.skipped) {
            std::printf("%s", report.message.c_str());
            continue;
        }
        if (!report.ok) {
            std::fprintf(stderr, "%s", report.message.c_str());
            // A failure doesn't stop the loop. The remaining scripts still run, and the exit code
            // reports the failure at the end.
            ++failed;
            continue;
        }
        // With 120 frames and 3 shots this prints "(120 frames, 3 shots)", and with no shots just
        // "(120 frames)".
        std::printf("%s: passed (%llu frames%s)\n", script.file().c_str(),
                    static_cast<unsigned long long>(driver.frame()),
                    report.shots ? (", " + std::to_string(report.shots) + " shots").c_str() : "");
    }
    return failed ? kExitFailed : 0;
}

}  // namespace

qb::CommandLine automationCommandLine() {
    qb::CommandLine cli = qb::hostCommandLine();
    cli.add("--script", {"FILE"}, "play a script (headless unless --demo)");
    cli.add("--trace", {"FILE"}, "write the script's events to FILE as JSON lines");
    cli.add("--shots", {"DIR"}, "save screenshots in DIR (all walkthroughs without --script)");
    cli.add("--renderer", {"KIND"}, "null or software (software with --shots)");
    cli.add("--walkthroughs", {"DIR"}, "where --shots and --demo find walkthroughs");
    cli.add("--demo", {}, "play the walkthroughs in a window at real speed");
    cli.add("--record", {"FILE"}, "play in a window and save the input as a script");
    return cli;
}

std::optional<int> runAutomationFromArgs(int argc, const char* const* argv) {
    qb::CommandLine cli = automationCommandLine();
    if (!cli.parse(argc, argv) || cli.has("--help") || cli.has("--version")) {
        return std::nullopt;
    }
    bool wanted =
        cli.has("--script") || cli.has("--shots") || cli.has("--demo") || cli.has("--record");
    // These options only modify a run, so alone they are a mistake. Without them the command line
    // is not for automation, and the game starts as usual.
    if (!wanted) {
        for (const char* o : {"--trace", "--renderer", "--walkthroughs"}) {
            if (cli.has(o)) {
                return usageError(std::string(o) + " goes with --script, --shots or --demo");
            }
        }
        return std::nullopt;
    }

    Plan plan;
    plan.driver.dataDir = cli.value("--data-dir");
    // The size goes to two places: the runner's options, where it overrides a script's own size,
    // and the driver's frame, which is the size the host starts with.
    if (cli.has("--size")) {
        plan.run.size = qb::CommandLine::parseSize(cli.value("--size"));
        if (!plan.run.size) {
            return usageError("--size is written WxH (16 to 8192 each), not \"" +
                              cli.value("--size") + "\"");
        }
        plan.driver.framePixels = *plan.run.size;
    }
    // The default follows --shots, so the check below only fires when null was asked for
    // explicitly.
    std::string renderer = cli.value("--renderer", cli.has("--shots") ? "software" : "null");
    if (renderer != "null" && renderer != "software") {
        return usageError("--renderer is null or software, not \"" + renderer + "\"");
    }
    if (cli.has("--shots") && renderer == "null") {
        return usageError("--shots needs the software renderer");
    }
    // The demo shows pixels read back from the renderer, so it draws in software whatever
    // --renderer says.
    plan.driver.softwareRenderer = renderer == "software" || cli.has("--demo");
    plan.run.shotsDir = cli.value("--shots");
    if (!plan.run.shotsDir.empty()) {
        std::error_code ec;
        fs::create_directories(plan.run.shotsDir, ec);
        // The test is whether the folder exists now, not whether it was created, so an existing
        // folder is accepted and a plain file of that name is refused.
        if (!fs::is_directory(plan.run.shotsDir)) {
            std::fprintf(stderr, "%s: cannot make the folder %s for the shots\n",
                         programInfo().name.c_str(), plan.run.shotsDir.c_str());
            return kExitFailed;
        }
    }

    if (cli.has("--record")) {
        if (cli.has("--script") || cli.has("--demo") || cli.has("--shots")) {
            return usageError("--record goes alone (with --size and --data-dir)");
        }
        pointAssetRoot();
        return recordSession(plan.driver, cli.value("--record"));
    }

    std::vector<std::string> files;
    if (cli.has("--script")) {
        files.push_back(cli.value("--script"));
    } else {
        const char* env = std::getenv("QB_WALKTHROUGHS");
        // The option wins over QB_WALKTHROUGHS, which wins over the "walkthroughs" folder. An
        // empty variable counts as unset.
        std::string folder = cli.value("--walkthroughs", env && *env ? env : "walkthroughs");
        files = walkthroughsIn(folder);
        if (files.empty()) {
            std::fprintf(stderr, "%s: no walkthroughs (*.qbs) in %s\n", programInfo().name.c_str(),
                         folder.c_str());
            return kExitFailed;
        }
    }
    if (cli.has("--trace")) {
        // The count is of files found, so a walkthrough folder holding exactly one script passes
        // too. With more, each script's Driver would open the same trace file.
        if (files.size() != 1) {
            return usageError("--trace goes with one --script");
        }
        plan.traceFile = cli.value("--trace");
    }
    // Every line of every script is checked before anything runs.
    for (const auto& f : files) {
        std::string error;
        auto script = Script::load(f, error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kExitUsage;
        }
        plan.scripts.push_back(std::move(*script));
    }

    pointAssetRoot();
    if (cli.has("--demo")) {
        return playDemo(plan.scripts, plan.driver, plan.run);
    }
    return runHeadless(plan);
}

}  // namespace game::automation
