#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

enum class LogLevel { Debug, Info, Warning, Error };

// The debug log. Lines go to stderr unless a sink is installed (tests and the trace capture them).
namespace log {

using Sink = std::function<void(LogLevel, std::string_view tag, std::string_view line)>;

void write(LogLevel level, std::string_view tag, std::string_view line);
inline void debug(std::string_view line) {
    write(LogLevel::Debug, "game", line);
}
inline void info(std::string_view line) {
    write(LogLevel::Info, "game", line);
}
inline void warn(std::string_view line) {
    write(LogLevel::Warning, "engine", line);
}
inline void error(std::string_view line) {
    write(LogLevel::Error, "engine", line);
}

// Replaces the sink; returns the previous one so a scope can restore it.
Sink setSink(Sink sink);
// Whether lines also reach stderr while a sink is installed.
void setEcho(bool echo);
// The least level that reaches stderr (sinks get every line). Debug lines are shown only when a
// host is asked for them (--verbose).
void setStderrLevel(LogLevel level);
LogLevel stderrLevel();

}  // namespace log

// Captures every log line for the lifetime of the object, instead of the sink before it (tests,
// and code that reports another's lines as part of its own).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string tag, text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line as "tag: text\n".
    const std::string& text() const { return text_; }
    bool contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const std::vector<Line>& lines() const { return lines_; }
    void clear() {
        text_.clear();
        lines_.clear();
    }

private:
    log::Sink previous_;
    std::string text_;
    std::vector<Line> lines_;
};

}  // namespace qb
