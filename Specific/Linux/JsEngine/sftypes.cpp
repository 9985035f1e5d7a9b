// The conversions of the SF objects and the member table of ISimpleSFValue.
#include "JsEngine/sftypes.h"

namespace Quillomere
{

namespace
{
// Holds the one-entry member table shared by the simple types and SFNode, the variant conversion
// the script objects rely on, and two lookups on the current browser.
constexpr SvxDispMember kSimpleSFValueMembers[] = {
    {1, u"toString", EvxDispMemberKind::Method, evxVtBstr, {}},
};
} // namespace

const SvxDispInterface kSimpleSFValueInterface{kIidSimpleSFValue, u"ISimpleSFValue", u"", false,
                                               kSimpleSFValueMembers};

CvxVariant ConvertedVariant(const CvxVariant& value, EvxVarType eType)
{
    // A matching type is returned directly, without calling VariantChangeType.
    if (value.Type() == eType)
        return value;
    CvxVariant converted;
    if (VariantChangeType(converted, value, eType) != evxDispOk)
        throw XvxTypeMismatch();
    return converted;
}

double ScriptEventTime() noexcept
{
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    // Without a browser the time falls back to 0.0, and the world below to null.
    return pBrowser != nullptr ? pBrowser->CurrentEventTime() : 0.0;
}

CvxWorld* ScriptEventWorld() noexcept
{
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    return pBrowser != nullptr ? pBrowser->pwldBrowsing() : nullptr;
}

} // namespace Quillomere
