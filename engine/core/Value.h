#pragma once

#include <map>
#include <string>
#include <variant>

namespace qb {

// A small dynamic value for platform messages: an integer, a text, or a map of text to values.
class Value {
public:
    using Map = std::map<std::string, Value>;

    Value() : v_(0) {}
    Value(int i) : v_(i) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(Map m) : v_(std::move(m)) {}

    bool isInt() const { return std::holds_alternative<int>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isMap() const { return std::holds_alternative<Map>(v_); }

    int asInt() const { return isInt() ? std::get<int>(v_) : 0; }
    const std::string& asText() const;
    const Map& asMap() const;

    // Compact JSON: 0, "text", {"key":1}. Keys come out sorted.
    std::string toJson() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<int, std::string, Map> v_;
};

}  // namespace qb
