#pragma once

#include <functional>
#include <string>
#include <string_view>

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

}  // namespace log

// Captures every log line for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return text_; }
    bool contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
    int lineCount() const { return lines_; }
    void clear() {
        text_.clear();
        lines_ = 0;
    }

private:
    log::Sink previous_;
    std::string text_;
    int lines_ = 0;
};

}  // namespace qb
