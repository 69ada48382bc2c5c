// Bitmaps of the headless backend: a test's substitute for the id, else the
// committed file named in resources/BitmapIds.h, else (while the art is not
// there) a plain picture of the table's size. Files are read once and shared.

#include "guikit/BitmapStore.h"
#include "guikit/KitCounters.h"
#include "guikit/headless/BmpFile.h"
#include "guikit/headless/HeadlessTesting.h"
#include "resources/BitmapIds.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#ifndef ZEN_RESOURCE_FOLDER
#define ZEN_RESOURCE_FOLDER "resources"
#endif

namespace VSTGUI {

namespace backend {
// Shares the image, so a loaded bitmap keeps its picture after the library drops or replaces its
// entry.
struct BitmapStore {
    std::shared_ptr<const headless::Image> image;
};
}  // namespace backend

namespace {

struct Library {
    std::mutex lock;  // any thread may load or substitute
    std::string folder = ZEN_RESOURCE_FOLDER;
    std::map<int, std::shared_ptr<const headless::Image>> substitutes;
    std::map<int, std::shared_ptr<const headless::Image>> files;
};

// Made at the first call, which the language keeps to one thread at a time.
Library& library()
{
    static Library instance;
    return instance;
}

std::shared_ptr<const headless::Image> plainImage(int width, int height, const CColor& color)
{
    auto image = std::make_shared<headless::Image>();
    image->width = width;
    image->height = height;
    image->pixels.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        image->pixels[i + 0] = color.blue;
        image->pixels[i + 1] = color.green;
        image->pixels[i + 2] = color.red;
        image->pixels[i + 3] = 0;
    }
    return image;
}

// Looks in the substitutes, then in the images already read, then in the table; an id in none of
// them gives null. The lock is held during the file read too, so two threads asking for the same
// new id read it once.
std::shared_ptr<const headless::Image> findImage(int id)
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    if (auto it = lib.substitutes.find(id); it != lib.substitutes.end())
        return it->second;
    if (auto it = lib.files.find(id); it != lib.files.end())
        return it->second;
    for (const resources::BitmapFile& entry : resources::kBitmapFiles) {
        if (entry.id != id)
            continue;
        auto image = std::make_shared<headless::Image>();
        const std::string path = lib.folder + "/" + entry.file;
        std::shared_ptr<const headless::Image> found;
        if (headless::readBmpFile(path.c_str(), *image))
            found = image;
        else
            found = plainImage(entry.width, entry.height, headless::kFallbackBitmapColor);
        // The plain picture is stored as well, so a file that appears later is not noticed until
        // setResourceFolder empties this map.
        lib.files[id] = found;
        return found;
    }
    return nullptr;
}

}  // namespace

namespace backend {

BitmapStore* loadBitmap(int resourceId)
{
    std::shared_ptr<const headless::Image> image = findImage(resourceId);
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return nullptr;
    countCreated(KitResource::bitmap);
    return new BitmapStore{std::move(image)};
}

// The surface points into the image, which other bitmaps of the same id may share: it is good only
// while some holder keeps the image, and a write through it would show in all of them. store must
// not be null.
Surface bitmapSurface(const BitmapStore* store)
{
    Surface s;
    const headless::Image& image = *store->image;
    s.bits = const_cast<uint8_t*>(image.pixels.data());
    s.width = image.width;
    s.height = image.height;
    s.stride = long(image.width) * 4;
    s.bytesPerPixel = 4;
    return s;
}

// The pixels go only if nothing else holds the image; the library's maps usually still do.
void releaseBitmap(BitmapStore* store)
{
    countDeleted(KitResource::bitmap);
    delete store;
}

}  // namespace backend

namespace headless {

void setBitmapSubstitute(int id, int width, int height, const std::vector<CColor>& pixels)
{
    std::shared_ptr<const Image> image;
    // The sizes must be positive as well, since an empty list matches 0 x 5; that case falls to
    // the plain picture, here 1 x 5.
    if (pixels.size() == size_t(width) * size_t(height) && width > 0 && height > 0) {
        auto made = std::make_shared<Image>();
        made->width = width;
        made->height = height;
        made->pixels.resize(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            made->pixels[4 * i + 0] = pixels[i].blue;
            made->pixels[4 * i + 1] = pixels[i].green;
            made->pixels[4 * i + 2] = pixels[i].red;
        }
        image = made;
    } else {
        image = plainImage(width > 0 ? width : 1, height > 0 ? height : 1, kFallbackBitmapColor);
    }
    // The image is finished before the lock is taken, so the lock covers just the change of the
    // map.
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.substitutes[id] = image;
}

void clearBitmapSubstitutes()
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.substitutes.clear();
}

void setResourceFolder(const char* folder)
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.folder = folder != nullptr ? folder : ZEN_RESOURCE_FOLDER;
    // Images are kept by id, not by path, so those from the old folder must go. Substitutes stay.
    lib.files.clear();
}

std::string resourceFolder()
{
    Library& lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    return lib.folder;
}

}  // namespace headless
}  // namespace VSTGUI
