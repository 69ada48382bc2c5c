#pragma once
// The settled drive four lanes at a time, on processors with AVX: built on
// its own with AVX allowed (plugin/CMakeLists.txt), entered only when
// widelanes::available(). Audio thread.

namespace drivewide {

// drivemath::pair::settledDriveOf's bits over count frames of q (even, at
// most kSineStretch), in place.
void settledDrive(double curve, double curveAtan, double gain, double* q, int count);

}  // namespace drivewide
