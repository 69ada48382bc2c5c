#pragma once
// Test controls of the native platform: a clock that tests move by hand and
// a samples folder that tests choose. Only the POSIX build has them.

#include <cstdint>

namespace platform::testing {

// From now on tickCount() returns ms until releaseTicks().
void holdTicks(uint32_t ms);
void advanceTicks(uint32_t ms);
void releaseTicks();

// What readSamplesFolder() answers; null means "no setting".
void setSamplesFolder(const char* folder);

}  // namespace platform::testing
