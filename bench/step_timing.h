// The time of one command run as the key loop runs it: inside one step frame
// of the undo history.
#pragma once

#include <chrono>

#include "undo_history.h"

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename F>
double timed(F f) {
    auto start = std::chrono::steady_clock::now();
    undo_step_begin();
    f();
    undo_step_end();
    return seconds_since(start);
}
