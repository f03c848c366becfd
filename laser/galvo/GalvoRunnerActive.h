#pragma once

#include <atomic>

// Set while a galvo tool runs its own series of jobs (the rotary and repeat-marking runners,
// the advanced frame dialog): the board thread then posts no job-completed event.
extern std::atomic<bool> GalvoRunnerActive;
