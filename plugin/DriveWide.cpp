// Built with AVX allowed: the drive's formulas here live in a namespace of
// that instruction set (plugin/DriveMath.h), so none of their copies stand
// in for those the rest of the program runs without it.

#include "plugin/DriveWide.h"

#include "plugin/DriveMathLanes.h"

void drivewide::settledDrive(double curve, double curveAtan, double gain, double* q, int count)
{
    drivemath::pair::settledDriveOf<__m256d>(curve, curveAtan, gain, q, count);
}
