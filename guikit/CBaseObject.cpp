/*
 * Reports each object's creation and deletion to the kit's counters.
 */
#include "guikit/CBaseObject.h"

#include "guikit/KitCounters.h"

namespace VSTGUI {

CBaseObject::CBaseObject()
{
    countCreated(KitResource::object);
}

// Delegates so that a copy is counted as created too.
CBaseObject::CBaseObject(const CBaseObject&) : CBaseObject() {}

CBaseObject::~CBaseObject()
{
    countDeleted(KitResource::object);
}

void CBaseObject::forget()
{
    if (--nbReference <= 0)
        delete this;
}

}  // namespace VSTGUI
