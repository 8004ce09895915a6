/*
 * Walks a source tree and lists the jobs that turn it into runtime files. scan starts folder at
 * the root; folder calls itself for subfolders and hands plain files to file and .sheet folders to
 * sheet, and both pass finished jobs to add, which refuses a second job for the same output. Fonts
 * given by the caller are added after the tree, and the jobs are sorted last. Faults go to the
 * report and the walk continues, so a plan can come back incomplete, together with errors.
 */
#include "AssetScanner.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "FrameTemplate.h"

namespace assetc {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.ends_with(tail);
}

std::string chopped(const std::string& s, const std::string& tail) {
    return s.substr(0, s.size() - tail.size());
}

bool isNote(const std::string& name) {
    return endsWith(name, ".md") || endsWith(name, ".txt");
}

// A folder's entries sorted by name, so that every run sees the same order.
std::vector<fs::directory_entry> sortedEntries(const fs::path& dir, std::error_code& ec) {
    std::vector<fs::directory_entry> entries;
    // An error ends the loop and stays in ec, so the caller has to test it before using a list
    // that may be partial.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return entries;
}

std::string join(const std::string& rel, const std::string& name) {
    return rel.empty() ? name : rel + "/" + name;
}

}  // namespace

AssetScanner::AssetScanner(const fs::path& r, Report& rep) : root(r), report(rep) {}

std::string AssetScanner::shown(const std::string& rel) const {
    return rel.empty() ? root.generic_string() : (root / rel).generic_string();
}

AssetPlan AssetScanner::scan(const fs::path& root, const std::vector<fs::path>& fonts,
                             Report& report) {
    AssetScanner scanner(root, report);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        report.error(root.generic_string() + ": not a folder of asset sources");
        return {};
    }
    scanner.folder(root, "");
    for (const fs::path& font : fonts) {
        AssetJob job;
        job.kind = AssetKind::Font;
        // Only the file name is kept, so two fonts with the same name from different folders clash
        // in add.
        job.output = "fonts/" + font.filename().string();
        job.outputs = {job.output};
        job.source = font;
        job.display = font.generic_string();
        job.inputs = {font};
        if (!fs::is_regular_file(font, ec)) {
            report.error(job.display + ": font not found (install fonts-dejavu-core)");
            continue;
        }
        scanner.add(std::move(job));
    }
    std::sort(scanner.plan.jobs.begin(), scanner.plan.jobs.end(),
              [](const AssetJob& a, const AssetJob& b) { return a.output < b.output; });
    // A plain return would copy a member of a local object, so std::move is needed to move the
    // plan out.
    return std::move(scanner.plan);
}

void AssetScanner::add(AssetJob job) {
    for (const std::string& out : job.outputs) {
        // The first job to claim a path keeps it. With hud.png.svg and hud.sheet in one folder,
        // both make hud.png; the picture sorts first, so the sheet is refused and does not reach
        // plan.jobs.
        if (!plan.outputs.insert(out).second) {
            auto other = std::find_if(plan.jobs.begin(), plan.jobs.end(), [&](const AssetJob& j) {
                return std::find(j.outputs.begin(), j.outputs.end(), out) != j.outputs.end();
            });
            report.error(job.display + ": makes " + out + ", which " +
                         (other != plan.jobs.end() ? other->display : std::string("another")) +
                         " makes too");
            return;
        }
    }
    plan.jobs.push_back(std::move(job));
}

void AssetScanner::folder(const fs::path& dir, const std::string& rel) {
    std::error_code ec;
    auto entries = sortedEntries(dir, ec);
    if (ec) {
        report.error(shown(rel) + ": cannot list (" + ec.message() + ")");
        return;
    }
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        std::string childRel = join(rel, name);
        if (name.starts_with(".")) {
            continue;
        }
        // Links are tested first because is_directory and is_regular_file follow them, and a link
        // to a parent folder would send the walk round in circles.
        if (entry.is_symlink(ec)) {
            report.error(shown(childRel) + ": symbolic links are not followed; copy the file in");
        } else if (entry.is_directory(ec)) {
            if (endsWith(name, ".sheet")) {
                sheet(entry.path(), childRel);
            } else {
                folder(entry.path(), childRel);
            }
        } else if (entry.is_regular_file(ec)) {
            file(entry.path(), childRel, rel.empty());
        } else {
            report.error(shown(childRel) + ": not a regular file");
        }
    }
}

void AssetScanner::file(const fs::path& path, const std::string& rel, bool topLevel) {
    std::string name = path.filename().string();
    AssetJob job;
    job.source = path;
    job.display = shown(rel);
    job.inputs = {path};
    if (endsWith(name, ".svg")) {
        std::string out = chopped(rel, ".svg");
        if (!endsWith(out, ".png") && !endsWith(out, ".jpg") && !endsWith(out, ".jpeg")) {
            report.error(job.display +
                         ": a picture is named for what it becomes: x.png.svg or x.jpg.svg");
            return;
        }
        job.kind = AssetKind::Picture;
        job.output = out;
    } else if (endsWith(name, ".ExportJson")) {
        job.kind = AssetKind::Layout;
        job.output = rel;
    } else if (endsWith(name, ".score")) {
        std::string out = chopped(rel, ".score");
        if (!endsWith(out, ".mp3") && !endsWith(out, ".ogg")) {
            report.error(job.display +
                         ": a score is named for what it becomes: x.mp3.score or x.ogg.score");
            return;
        }
        job.kind = AssetKind::Score;
        job.output = out;
    } else if (endsWith(name, ".svgt") || endsWith(name, ".frames.json")) {
        report.error(job.display + ": frame templates belong inside a .sheet folder");
        return;
    } else if (isNote(name) || topLevel) {
        // Notes make nothing at any depth; other unknown files are passed over only at the top
        // level. Deeper down they are an error, so a misspelt ending does not go unnoticed.
        return;
    } else {
        report.error(job.display +
                     ": unknown kind of asset (expected .png.svg, .jpg.svg, "
                     ".ExportJson, .score or a .sheet folder)");
        return;
    }
    job.outputs = {job.output};
    add(std::move(job));
}

void AssetScanner::sheet(const fs::path& dir, const std::string& rel) {
    std::string base = chopped(rel, ".sheet");
    AssetJob job;
    job.kind = AssetKind::Sheet;
    job.output = base + ".plist";
    // AssetCompiler::sheet reads these by position, .plist first and .png second.
    job.outputs = {base + ".plist", base + ".png"};
    job.source = dir;
    job.display = shown(rel);
    std::error_code ec;
    auto entries = sortedEntries(dir, ec);
    if (ec) {
        report.error(job.display + ": cannot list (" + ec.message() + ")");
        return;
    }
    std::map<std::string, std::string> frameFrom;  // frame name -> the source that makes it
    std::set<std::string> templates;
    std::set<std::string> usedTemplates;
    // Remembers how many errors came before this sheet, so the tests below react to its own faults
    // and not to those of earlier files.
    std::size_t errorsBefore = report.errors().size();
    auto addFrame = [&](const std::string& frame, const std::string& from) {
        // emplace leaves an existing entry alone, so at->second still names the first source, for
        // example coin.svg when a later .frames.json also lists a frame coin.
        auto [at, added] = frameFrom.emplace(frame, from);
        if (!added) {
            report.error(from + ": frame '" + frame + "' is made by " + at->second + " too");
        }
    };
    for (const fs::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        std::string shownName = shown(join(rel, name));
        if (name.starts_with(".") || (isNote(name) && entry.is_regular_file(ec))) {
            continue;
        }
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) {
            report.error(shownName + ": a sheet folder holds only frame files");
            continue;
        }
        if (endsWith(name, ".svg")) {
            addFrame(chopped(name, ".svg"), shownName);
            job.inputs.push_back(entry.path());
        } else if (endsWith(name, ".svgt")) {
            templates.insert(name);
            job.inputs.push_back(entry.path());
        } else if (endsWith(name, ".frames.json")) {
            std::string error;
            // Loaded here for the names of its frames and template; AssetCompiler::sheet loads it
            // again to expand them.
            auto frames = FrameTemplate::load(entry.path(), shownName, error);
            if (!frames) {
                report.error(error);
                continue;
            }
            usedTemplates.insert(frames->templateFile().filename().string());
            for (const FrameTemplate::Frame& f : frames->frames()) {
                addFrame(f.name, shownName);
            }
            job.inputs.push_back(entry.path());
        } else {
            report.error(shownName +
                         ": unknown kind of frame (expected .svg, .svgt or "
                         ".frames.json)");
        }
    }
    // Compared after the loop because a .frames.json and its template can come in either order. A
    // missing template is an error; an unused one is only a warning and still counts towards the
    // sheet's signature.
    for (const std::string& t : usedTemplates) {
        if (templates.count(t) == 0) {
            report.error(shown(join(rel, t)) + ": template not found");
        }
    }
    for (const std::string& t : templates) {
        if (usedTemplates.count(t) == 0) {
            report.warning(shown(join(rel, t)) + ": no .frames.json uses this template");
        }
    }
    // Said only when nothing else went wrong, since a frame file that failed to load already
    // explains the empty sheet.
    if (frameFrom.empty() && report.errors().size() == errorsBefore) {
        report.error(job.display + ": a sheet needs at least one frame");
    }
    // Known even when broken, so its layouts are not blamed for its faults.
    std::set<std::string>& names = plan.sheets[job.output];
    for (const auto& [frame, from] : frameFrom) {
        names.insert(frame);
    }
    // Only errors keep the sheet from becoming a job; a warning, such as one for an unused
    // template, does not.
    if (report.errors().size() == errorsBefore) {
        add(std::move(job));
    }
}

}  // namespace assetc
