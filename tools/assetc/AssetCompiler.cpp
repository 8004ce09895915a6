/*
 * Turns a source tree into runtime files, or goes through the sources without keeping any output
 * when only checking. run asks AssetScanner for a plan and sends each job to the method for its
 * kind; a build first compares the job's signature with the last manifest, and at the end removes
 * stale outputs and saves the new manifest. Problems are collected in findings, so one bad job
 * does not stop the others. findings, written and deleted are reset by every run and describe the
 * latest one.
 */
#include "AssetCompiler.h"

#include <algorithm>
#include <random>
#include <system_error>

#include "AssetScanner.h"
#include "BuildManifest.h"
#include "FileUtil.h"
#include "FrameTemplate.h"
#include "ImageEncoder.h"
#include "SheetPlist.h"
#include "SvgPicture.h"
#ifdef ASSETC_HAVE_SCORES
#include "audio/ScoreCompiler.h"
#endif

namespace assetc {

namespace fs = std::filesystem;

namespace {

// Part of every signature: bump it when the compiler's output for the same sources changes.
constexpr const char* kCompilerVersion = "assetc-1";

const char* kindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Picture:
            return "picture";
        case AssetKind::Sheet:
            return "sheet";
        case AssetKind::Layout:
            return "layout";
        case AssetKind::Score:
            return "score";
        case AssetKind::Font:
            return "font";
    }
    return "?";
}

// Compares whole path components: outer must be used up before the first difference, so /a/out2 is
// not inside /a/out, while a folder counts as inside itself. weakly_canonical resolves links and
// dots and accepts a path whose end does not exist yet, such as a first build's output folder.
bool isInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    fs::path a = fs::weakly_canonical(inner, ec);
    fs::path b = fs::weakly_canonical(outer, ec);
    auto [end, at] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

struct Piece {
    std::string name;
    SvgPicture picture;
};

}  // namespace

std::vector<fs::path> AssetCompiler::defaultFonts() {
    const fs::path dir = "/usr/share/fonts/truetype/dejavu";
    return {dir / "DejaVuSans.ttf", dir / "DejaVuSans-Bold.ttf"};
}

AssetCompiler::AssetCompiler(fs::path source, fs::path output, Options o)
    : sourceRoot(std::move(source)), outputRoot(std::move(output)), options(std::move(o)) {}

bool AssetCompiler::check() {
    return run(false);
}

bool AssetCompiler::build() {
    return run(true);
}

bool AssetCompiler::run(bool write) {
    findings = Report();
    written.clear();
    deleted.clear();
    // Outputs inside the source tree would be scanned as sources on the next run, where a .png in
    // a subfolder is an unknown kind of asset.
    if (write && isInside(outputRoot, sourceRoot)) {
        findings.error(outputRoot.generic_string() +
                       ": the output folder must lie outside the source tree");
        return false;
    }
    AssetPlan plan = AssetScanner::scan(sourceRoot, options.fonts, findings);
    const fs::path manifestFile = outputRoot / BuildManifest::kFileName;
    // A check starts from an empty manifest and never counts a job as up to date, so it goes
    // through every job.
    BuildManifest old = write ? BuildManifest::load(manifestFile) : BuildManifest();
    // Only jobs that succeeded are entered, so a failed one has no signature to match and is tried
    // again next time even if nothing changed.
    BuildManifest next;
    LayoutValidator validator(plan.sheets, plan.outputs);

    for (const AssetJob& job : plan.jobs) {
        std::string sig = write ? signature(job) : std::string();
        if (write && sig.empty()) {
            continue;  // a source could not be read; already reported
        }
        const BuildManifest::Entry* before = old.find(job.output);
        bool upToDate = write && before != nullptr && before->signature == sig &&
                        std::all_of(job.outputs.begin(), job.outputs.end(), [&](const auto& out) {
                            std::error_code ec;
                            return fs::exists(outputRoot / out, ec);
                        });
        bool ok = true;
        if (job.kind == AssetKind::Layout) {
            // Checked every time: a sheet it names may have lost a frame since.
            std::string text;
            std::string error;
            if (!readFile(job.source, text, error, 16u << 20)) {
                findings.error(error);
                ok = false;
            } else {
                // The order of the tests matters: a layout that fails validation is not written,
                // and one that passes is written only by a build that finds it out of date.
                ok = validator.validate(text, job.display, findings) &&
                     (!write || upToDate || put(job.output, text));
            }
        } else if (!upToDate) {
            ok = compile(job, write);
        }
        if (ok && write) {
            next.set(job.output, {sig, job.outputs});
        }
    }
    if (write) {
        removeStale(old, plan);
        std::string error;
        // Saved last: a build cut short leaves the old manifest, whose signatures do not match the
        // changed sources, so those jobs are made again.
        if (!next.save(manifestFile, error)) {
            findings.error(error);
        }
    }
    return findings.ok();
}

// Hashes the compiler version, the kind, and each input's file name and content hash. Names count
// because a sheet's frames can be named after their files; folders do not, so moving the whole
// tree keeps the signatures. An empty result means an input could not be read, and run then skips
// the job.
std::string AssetCompiler::signature(const AssetJob& job) {
    std::string text = std::string(kCompilerVersion) + "\n" + kindName(job.kind) + "\n";
    for (const fs::path& input : job.inputs) {
        std::string bytes;
        std::string error;
        if (!readFile(input, bytes, error)) {
            findings.error(error);
            return std::string();
        }
        text += input.filename().string() + " " + contentHash(bytes) + "\n";
    }
    return contentHash(text);
}

bool AssetCompiler::compile(const AssetJob& job, bool write) {
    switch (job.kind) {
        case AssetKind::Picture:
            return picture(job, write);
        case AssetKind::Sheet:
            return sheet(job, write);
        case AssetKind::Score:
            return score(job, write);
        case AssetKind::Font:
        case AssetKind::Layout: {
            std::string bytes;
            std::string error;
            if (!readFile(job.source, bytes, error)) {
                findings.error(error);
                return false;
            }
            return !write || put(job.output, bytes);
        }
    }
    return false;
}

bool AssetCompiler::picture(const AssetJob& job, bool write) {
    std::string text;
    std::string error;
    if (!readFile(job.source, text, error)) {
        findings.error(error);
        return false;
    }
    auto svg = SvgPicture::parse(text, job.display, job.source, error);
    if (!svg) {
        findings.error(error);
        return false;
    }
    if (!write) {
        return true;
    }
    auto image = svg->render(error);
    if (!image) {
        findings.error(error);
        return false;
    }
    bool png = job.output.ends_with(".png");
    return put(job.output, png ? ImageEncoder::png(*image) : ImageEncoder::jpeg(*image));
}

bool AssetCompiler::sheet(const AssetJob& job, bool write) {
    std::vector<Piece> pieces;
    bool ok = true;
    std::string error;
    // Records the fault and lets the loop go on, so one run reports every broken frame of the
    // sheet.
    auto fail = [&](const std::string& message) {
        findings.error(message);
        ok = false;
    };
    for (const fs::path& input : job.inputs) {
        std::string name = input.filename().string();
        std::string shown = job.display + "/" + name;
        std::string text;
        if (name.ends_with(".svgt")) {
            continue;  // read through its .frames.json
        }
        if (name.ends_with(".svg")) {
            if (!readFile(input, text, error)) {
                fail(error);
                continue;
            }
            auto svg = SvgPicture::parse(text, shown, input, error);
            if (!svg) {
                fail(error);
                continue;
            }
            pieces.push_back({name.substr(0, name.size() - 4), std::move(*svg)});
            continue;
        }
        auto frames = FrameTemplate::load(input, shown, error);
        if (!frames || !readFile(frames->templateFile(), text, error)) {
            fail(error);
            continue;
        }
        std::string templateShown = job.display + "/" + frames->templateFile().filename().string();
        for (const FrameTemplate::Frame& frame : frames->frames()) {
            auto expanded = frames->expand(text, frame, error);
            if (!expanded) {
                fail(error);
                continue;
            }
            auto svg = SvgPicture::parse(*expanded, templateShown + " (frame " + frame.name + ")",
                                         frames->templateFile(), error);
            if (!svg) {
                fail(error);
                continue;
            }
            pieces.push_back({frame.name, std::move(*svg)});
        }
    }
    if (!ok) {
        return false;
    }
    // Sorting by frame name makes the packing independent of which file a frame came from. From
    // here on sizes and images are filled in the order of pieces and must stay in step with it.
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.name < b.name; });
    std::vector<SheetFrame> sizes;
    for (const Piece& p : pieces) {
        sizes.push_back({p.name, 0, 0, p.picture.width(), p.picture.height()});
    }
    auto layout = SheetPacker::pack(sizes, error);
    if (!layout) {
        findings.error(job.display + ": " + error);
        return false;
    }
    if (!write) {
        return true;
    }
    std::vector<RgbaImage> images;
    for (const Piece& p : pieces) {
        auto image = p.picture.render(error);
        if (!image) {
            findings.error(error);
            return false;
        }
        images.push_back(std::move(*image));
    }
    // AssetScanner::sheet fixes this order, .plist before .png. The image is written first, and a
    // failure there keeps the plist from being written.
    const std::string& plist = job.outputs[0];
    const std::string& png = job.outputs[1];
    return put(png, ImageEncoder::png(SheetPacker::compose(*layout, images))) &&
           put(plist, SheetPlist::write(*layout, fs::path(png).filename().string()));
}

bool AssetCompiler::score(const AssetJob& job, bool write) {
#ifdef ASSETC_HAVE_SCORES
    std::error_code ec;
    fs::path target = outputRoot / job.output;
    fs::path scratch;
    if (!write) {
        // The encoders are the check: compile into a scratch folder and throw it away.
        std::random_device random;
        // The random part keeps checks running side by side out of each other's folders; the file
        // name below is kept because its ending selects the format.
        scratch = fs::temp_directory_path(ec) / ("assetc-check-" + std::to_string(random()));
        fs::create_directories(scratch, ec);
        target = scratch / fs::path(job.output).filename();
    }
    std::string error;
    bool ok = compileScore(job.source, target, error);
    if (!ok) {
        findings.error(error);
    } else if (write) {
        written.push_back(job.output);
    }
    if (!scratch.empty()) {
        fs::remove_all(scratch, ec);
    }
    return ok;
#else
    (void)write;
    // Counts as success so that the rest can be built without the sound. While the output does not
    // exist, the job is not up to date, and the warning returns on the next build.
    findings.warning(job.display + ": skipped; this assetc was built without the score compiler");
    return true;
#endif
}

bool AssetCompiler::put(const std::string& runtimePath, const std::string& bytes) {
    std::string error;
    if (!writeFileAtomically(outputRoot / runtimePath, bytes, error)) {
        findings.error(error);
        return false;
    }
    written.push_back(runtimePath);
    return true;
}

void AssetCompiler::removeStale(const BuildManifest& old, const AssetPlan& plan) {
    std::error_code ec;
    for (const auto& [job, entry] : old.all()) {
        for (const std::string& out : entry.outputs) {
            // An output still planned stays, even if another job makes it now. The path comes from
            // a file on disk, and an absolute one would replace outputRoot when joined, so it is
            // tested before anything is deleted.
            if (plan.outputs.count(out) != 0 || !isSafeRelativePath(out)) {
                continue;
            }
            fs::path file = outputRoot / out;
            if (fs::remove(file, ec)) {
                deleted.push_back(out);
            }
            // Folders the removal emptied go too; fs::remove leaves a non-empty one alone.
            for (fs::path dir = file.parent_path(); dir != outputRoot && isInside(dir, outputRoot);
                 dir = dir.parent_path()) {
                // Climbs from the deleted file: losing ui/icons/a.png can remove ui/icons and then
                // ui. The first folder that stays ends the climb, since its parents still hold it.
                if (!fs::is_empty(dir, ec) || !fs::remove(dir, ec)) {
                    break;
                }
            }
        }
    }
}

}  // namespace assetc
