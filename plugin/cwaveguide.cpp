/*
 * Starts the echo ring silent, with 10000 zero samples and writing at slot 0.
 */
#include "plugin/cwaveguide.h"

cwaveguide::cwaveguide() : buffer(), writeIndex(0)
{
}

cwaveguide::~cwaveguide() = default;
