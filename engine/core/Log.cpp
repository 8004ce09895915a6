/*
 * Hands each line to the installed sink, and to stderr when there is none or echo is on. The
 * settings are process-wide and held in function-local statics, so they are ready on first use,
 * even during static initialisation. LogCapture swaps in its own sink and puts the earlier one
 * back when destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace qb {

namespace {
log::Sink& sink() {
    static log::Sink s;
    return s;
}
bool& echo() {
    static bool e = false;
    return e;
}
LogLevel& leastOnStderr() {
    static LogLevel least = LogLevel::Debug;
    return least;
}
const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}
}  // namespace

namespace log {

void write(LogLevel level, std::string_view tag, std::string_view line) {
    if (sink()) {
        sink()(level, tag, line);
        if (!echo()) {
            return;
        }
    }
    if (level < leastOnStderr()) {
        return;
    }
    // The precision bounds each view, which need not end in a null byte.
    std::fprintf(stderr, "%s/%.*s: %.*s\n", levelName(level), static_cast<int>(tag.size()),
                 tag.data(), static_cast<int>(line.size()), line.data());
}

Sink setSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

void setEcho(bool e) {
    echo() = e;
}

void setStderrLevel(LogLevel level) {
    leastOnStderr() = level;
}

LogLevel stderrLevel() {
    return leastOnStderr();
}

}  // namespace log

LogCapture::LogCapture() {
    // The sink holds this object's address; nested captures must end in reverse order, or the sink
    // of an ended one could be put back.
    previous_ = log::setSink([this](LogLevel level, std::string_view tag, std::string_view line) {
        text_.append(tag);
        text_ += ": ";
        text_.append(line);
        text_ += '\n';
        lines_.push_back({level, std::string(tag), std::string(line)});
    });
}

LogCapture::~LogCapture() {
    log::setSink(std::move(previous_));
}

}  // namespace qb
