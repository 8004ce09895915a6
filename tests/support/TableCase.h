#pragma once

#include <ostream>

namespace qb::test {

// Table cases with a `what` field print as their description in test names and failures. A test
// file brings it in with `using qb::test::PrintTo;` in the namespace of its cases.
template <typename Case>
requires requires(const Case& c) {
    c.what;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

}  // namespace qb::test
