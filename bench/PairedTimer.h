#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace qb::bench {

// Times a subject against its baseline in alternation, so that the noise of a shared machine
// falls on both alike; the figure is the median of the per-pair ratios.
class PairedTimer {
public:
    struct Result {
        double subjectSeconds = 0;   // median
        double baselineSeconds = 0;  // median
        double ratio = 0;            // median of subject / baseline, pair by pair
    };

    template <class Subject, class Baseline>
    static Result run(int pairs, Subject&& subject, Baseline&& baseline) {
        return run(
            pairs, [] {}, subject, baseline);
    }

    // `setup` runs untimed before each run of the subject.
    template <class Setup, class Subject, class Baseline>
    static Result run(int pairs, Setup&& setup, Subject&& subject, Baseline&& baseline) {
        return run(
            pairs, setup, subject, [] {}, baseline);
    }

    // `settle` runs untimed after each run of the subject: work the subject left running in the
    // background (a decoding thread) must not share the machine with the baseline.
    template <class Setup, class Subject, class Settle, class Baseline>
    static Result run(int pairs, Setup&& setup, Subject&& subject, Settle&& settle,
                      Baseline&& baseline) {
        std::vector<double> s, b, r;
        for (int i = 0; i < pairs; ++i) {
            // Alternate which goes first, so a cache warmed by one does not always favour the
            // other.
            double ts, tb;
            if (i % 2 == 0) {
                setup();
                ts = seconds(subject);
                settle();
                tb = seconds(baseline);
            } else {
                tb = seconds(baseline);
                setup();
                ts = seconds(subject);
                settle();
            }
            s.push_back(ts);
            b.push_back(tb);
            r.push_back(tb > 0 ? ts / tb : 0);
        }
        return {median(s), median(b), median(r)};
    }

    template <class F>
    static double seconds(F&& f) {
        auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    static double median(std::vector<double> v) {
        if (v.empty()) {
            return 0;
        }
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
};

}  // namespace qb::bench
