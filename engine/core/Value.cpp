/*
 * Writes a Value as JSON by one recursive walk that appends to a single string, and reads its text
 * or map without failing on the wrong kind. The walk asks for the kind first and then uses those
 * same accessors.
 */
#include "engine/core/Value.h"

#include <cstdio>

namespace qb {

namespace {
// The accessors return references, so their fallbacks must outlive the call.
const std::string kEmptyText;
const Value::Map kEmptyMap;

void appendQuoted(std::string& out, const std::string& s) {
    out += '"';
    for (char ch : s) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test
        // below 0x20; unsigned, it is copied through unchanged.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void appendJson(std::string& out, const Value& v) {
    if (v.isInt()) {
        out += std::to_string(v.asInt());
    } else if (v.isText()) {
        appendQuoted(out, v.asText());
    } else {
        // Neither integer nor text leaves only the map. An empty one gives {}, and nested maps
        // recurse, one call per level.
        out += '{';
        bool first = true;
        for (const auto& [k, e] : v.asMap()) {
            if (!first) {
                out += ',';
            }
            first = false;
            appendQuoted(out, k);
            out += ':';
            appendJson(out, e);
        }
        out += '}';
    }
}
}  // namespace

const std::string& Value::asText() const {
    return isText() ? std::get<std::string>(v_) : kEmptyText;
}

const Value::Map& Value::asMap() const {
    return isMap() ? std::get<Map>(v_) : kEmptyMap;
}

std::string Value::toJson() const {
    std::string out;
    appendJson(out, *this);
    return out;
}

}  // namespace qb
