// The member table of the MF objects and the check of the lengths scripts ask for.
#include "JsEngine/mfobjects.h"

namespace Quillomere
{

namespace
{
constexpr SvxDispMember kMFValueMembers[] = {
    {1, u"length", EvxDispMemberKind::Property, evxVtI4, {}},
    {2, u"toString", EvxDispMemberKind::Method, evxVtBstr, {}},
};
constexpr SvxClassId kIidMFValue{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01}};
} // namespace

const SvxDispInterface kMFValueInterface{kIidMFValue, u"IMFValue", u"", false, kMFValueMembers};

int32_t CheckedMFLength(int64_t n)
{
    if (n < 0)
        throw XvxBadIndex();
    if (n > kMaxMFLength)
        throw std::bad_alloc();
    return int32_t(n);
}

} // namespace Quillomere
