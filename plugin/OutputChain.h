#pragma once
// The output chain after the voice mix: a 3-band equaliser, a drive stage
// and a feedback echo. Audio thread, once per rendered frame.

#include <cstdint>

struct EqHolder;
class cwaveguide;

// Drive is off up to this amount (parameter Gain). Compared as the float the
// parameter is, so that a Gain of exactly 0.001 leaves the drive off.
constexpr float kDriveThreshold = 0.001f;
// Echo: the delay is this many frames at parameter 1; each repeat is
// kEchoFeedback of the one before.
constexpr float kEchoMaxDelayFrames = 2800.0f;
constexpr double kEchoFeedback = 0.32;

// Splits s at 1000 Hz and 2600 Hz and mixes the bands by their gains.
double equalise(EqHolder& eq, double s);
// Soft saturation by amount gain (0..1); the caller skips it for gain at or
// below kDriveThreshold and for q == 0.
double drive(EqHolder& eq, double gain, double q);
// Adds the echo read amount (0..1, clamped) of the ring back, and feeds it.
double echo(cwaveguide& line, double amount, double q);
// Once per rendered block, after its last frame: a stage whose state is no
// longer finite starts again from silence. echoedFrames is how many frames
// the echo ran in the block (0 when it was off).
void restartNonFiniteStages(EqHolder& eq, cwaveguide& line, int32_t echoedFrames);
