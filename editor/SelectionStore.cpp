#include "editor/SelectionStore.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace editor {

namespace {

// Nodes of a set never move, and neither do the texts inside them: every
// pointer handed out stays valid. Made once and never destroyed, so that
// an audio thread still holding a name at process exit reads it whole.
struct Store {
    std::mutex lock;  // two editors on two GUI threads may publish at once
    std::unordered_set<std::string> texts;
};

Store& store()
{
    static Store* const s = new Store;
    return *s;
}

}  // namespace

const char* SelectionStore::keep(const char* text)
{
    if (text == nullptr)
        text = "";
    const std::string name(text, strnlen(text, kMaxNameLength));
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.texts.insert(name).first->c_str();
}

std::size_t SelectionStore::size()
{
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.texts.size();
}

}  // namespace editor
