// The C library's directory listing, on both systems, for paths written
// with '\'.

#include "platform/PathMapping.h"
#include "platform/Platform.h"

#include <dirent.h>

#include <new>

namespace platform {

// Holds the open stream, so that callers need only the forward declaration and never dirent.h.
struct Folder {
    DIR* dir;
};

Folder* openFolder(const char* path)
{
    char native[kPathCapacity];
    toNativePath(path, native);
    DIR* dir = opendir(native);
    if (dir == nullptr)
        return nullptr;
    // The stream is already open here, so a failed allocation must close it before null is
    // returned.
    auto* folder = new (std::nothrow) Folder{dir};
    if (folder == nullptr)
        closedir(dir);
    return folder;
}

const char* nextFolderEntry(Folder* folder)
{
    // A null folder reads as an empty one.
    const dirent* entry = folder != nullptr ? readdir(folder->dir) : nullptr;
    return entry != nullptr ? entry->d_name : nullptr;
}

void closeFolder(Folder* folder)
{
    if (folder == nullptr)
        return;
    closedir(folder->dir);
    delete folder;
}

}  // namespace platform
