#pragma once
// Whether the four-lane (AVX) forms of the render loops run here. They give
// the bits of the two-lane forms; a file built with AVX is only entered
// once this said yes. Any thread.

namespace widelanes {

// AVX on the processor and kept by its system, and not switched off.
bool available();

namespace testing {
// Tests: false runs every loop on its two-lane form.
void allow(bool allowed);
}  // namespace testing

}  // namespace widelanes
