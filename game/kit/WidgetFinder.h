#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Widget.h"

namespace game::kit {

// Finds a layout's widgets by name and remembers every one it could not find, so that a level
// reports all of them in one line naming the layout:
//
//   WidgetFinder find(*levelRoot, params().layout);
//   flower = find.as<qb::ImageView>("Image_hua1");
//   pot = find("Image_huapen2");
//   if (!find.complete()) return false;   // logged: "<layout>: no widget Image_hua1, Image_sun"
class WidgetFinder {
public:
    WidgetFinder(qb::Widget& root, std::string_view layout) : root_(root), layout_(layout) {}

    qb::Widget* operator()(std::string_view name) { return as<qb::Widget>(name); }
    // A widget of that class; one of another class counts as missing.
    template <class T>
    T* as(std::string_view name) {
        T* found = root_.findAs<T>(name);
        if (!found) {
            missing_ += (missing_.empty() ? "" : ", ") + std::string(name);
        }
        return found;
    }

    // True when everything asked for was found; otherwise logs the one line and returns false.
    bool complete() const;
    const std::string& missing() const { return missing_; }

private:
    qb::Widget& root_;
    std::string layout_;
    std::string missing_;
};

}  // namespace game::kit
