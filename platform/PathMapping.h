#pragma once
// Inside the OS seam: a path written with '\' as the OS spells it ('/' on
// POSIX, unchanged on Windows). out holds kPathCapacity bytes. Any thread.

namespace platform {

void toNativePath(const char* path, char* out);

}  // namespace platform
