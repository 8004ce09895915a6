#pragma once

// Emscripten's libc++ parses whole numbers with std::from_chars but has no floating-point
// overloads; the browser build includes this header first in every file so that the same code
// builds. The C locale is the only one there, so strtod reads what from_chars would.
#include <charconv>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000

#include <cerrno>
#include <cstdlib>
#include <string>

_LIBCPP_BEGIN_NAMESPACE_STD

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    // from_chars takes no leading space or plus sign, and no hexadecimal in the general format.
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n') {
        return {first, errc::invalid_argument};
    }
    std::string text(first, last);
    if (text.find_first_of("xX") != std::string::npos) {
        text = text.substr(0, text.find_first_of("xX"));
    }
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(begin, &end);
    if (end == begin) {
        return {first, errc::invalid_argument};
    }
    const char* stop = first + (end - begin);
    if (errno == ERANGE) {
        return {stop, errc::result_out_of_range};
    }
    value = v;
    return {stop, errc{}};
}

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
    double v = 0;
    from_chars_result r = from_chars(first, last, v, format);
    if (r.ec == errc{}) {
        value = static_cast<float>(v);
    }
    return r;
}

_LIBCPP_END_NAMESPACE_STD

#endif
