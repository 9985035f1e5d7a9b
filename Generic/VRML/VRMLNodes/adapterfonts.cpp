// The adapter's font rules (FontStyle, FontFile): a Text's font style held as its child or made of VRML's
// defaults, a FontStyle's family and style into the font file they name, a missing file reported.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"
#include "VRMLNodes/eventinfo.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

// The font files of the families (SERIF, SANS, TYPEWRITER) in their four styles (PLAIN, BOLD, ITALIC,
// BOLDITALIC), found in the "FontPath" folder.
constexpr const char16_t* kFontFamilies[] = {u"SERIF", u"SANS", u"TYPEWRITER"};
constexpr const char16_t* kFontStyles[] = {u"PLAIN", u"BOLD", u"ITALIC", u"BOLDITALIC"};
constexpr const char16_t* kFontFiles[3][4] = {
    {u"DejaVuSerif.ttf", u"DejaVuSerif-Bold.ttf", u"DejaVuSerif-Italic.ttf", u"DejaVuSerif-BoldItalic.ttf"},
    {u"DejaVuSans.ttf", u"DejaVuSans-Bold.ttf", u"DejaVuSans-Oblique.ttf", u"DejaVuSans-BoldOblique.ttf"},
    {u"DejaVuSansMono.ttf", u"DejaVuSansMono-Bold.ttf", u"DejaVuSansMono-Oblique.ttf",
     u"DejaVuSansMono-BoldOblique.ttf"},
};
constexpr const char* kFontStylePath = RegistryPaths::Narrow::kAttrGeometryFontStyle;
constexpr const char* kTextPath = RegistryPaths::Narrow::kAttrGeometryText;
// The error list's code of a warning.
constexpr int32_t kFontWarningCode = 10000;

// A warning in the core's error list, once per world and font file, when the file a text is set in cannot be
// found (a bare name is looked for in the "FontPath" folder): its text would show nothing, and silently.
void ReportMissingFont(const CvxWorld& world, const CvxConstantString& strFile)
{
    if (strFile.Length() == 0)
        return;
    std::string strName = CvxString(strFile).UTF8();
    std::replace(strName.begin(), strName.end(), '\\', '/');
    const std::string strFolder = CvxString(u"%FontPath%").ExpandMacros().UTF8();
    const std::string strPath = strName.find('/') != std::string::npos ? strName : strFolder + "/" + strName;
    std::error_code error;
    if (std::filesystem::is_regular_file(strPath, error))
        return;
    static std::mutex s_lock;
    static std::set<std::pair<int32_t, std::string>> s_reported;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        if (!s_reported.emplace(world.ID(), strName).second)
            return;
    }
    if (CvxErrorInterface* pErrors = CvxCore::parcError())
        pErrors->WriteError(0, kFontWarningCode,
                            CvxString::FromUTF8("Font file \"" + strName + "\" not found (font folder \"" +
                                                strFolder + "\"): text set in it shows nothing"));
}

} // namespace

// The font file of a FontStyle's family and style as its events hold them now (SERIF and PLAIN where
// nothing is recognised).
CvxString FontFileOf(CvxAttrEventInfo* pTable)
{
    const auto families = EventValue<CvxVRMLMFValue<SvxVRMLSFString>>(pTable, u"family");
    const int32_t iFamily = std::max(FirstKnownCode(StringsOf(evxMFString, &families), kFontFamilies), 0);
    const auto style = EventValue<SvxVRMLSFString>(pTable, u"style");
    const int32_t iStyle = std::max(FirstKnownCode(StringsOf(evxSFString, &style), kFontStyles), 0);
    return CvxString(kFontFiles[iFamily][iStyle]);
}

} // namespace AdapterRules

using namespace AdapterRules;

void CvxAttrVRMLAdapter::ApplyFontStyle(const SvxVRMLNodeEntry& node, bool fMakeDefault)
{
    CvxEntity* pOwner = Entity();
    CvxWorld* pWorld = pOwner != nullptr ? pOwner->World() : nullptr;
    const CvxAttributeDescription* pTextDescription = nullptr;
    CvxAttribute* pText = pOwner != nullptr ? NodeAttribute(node, 0, *pOwner, pTextDescription) : nullptr;
    if (pWorld == nullptr || pText == nullptr)
        return;
    CvxEntity* pStyleNode = EventValue<SvxVRMLSFNode>(NodeTable(), u"fontStyle").pEntity();
    if (NodeEntryOf(pStyleNode, evxVRMLKindFontStyle) == nullptr)
        pStyleNode = nullptr;
    // Held as the text's child, the style goes wherever the text's tree goes.
    std::vector<CvxEntity*> apStyle;
    if (pStyleNode != nullptr)
        apStyle.push_back(pStyleNode);
    ApplyChildren(EvxAdapterRule::ChildSlot, *pOwner, apStyle);
    CvxEntity* pStyleEntity = pStyleNode != nullptr ? pStyleNode : pOwner;
    const CvxAttributeDescription* pStyleDescription = DescriptionAt(kFontStylePath);
    const bool fMade =
        pStyleDescription != nullptr && pStyleEntity->FindAttributeType(pStyleDescription->ID()) == nullptr;
    if (fMade && pStyleNode == nullptr && !fMakeDefault)
    {
        WriteAt(*pText, kTextPath, u"FontStyle", CvxPropertyValueEntityID(CvxEntityID()));
        return;
    }
    CvxAttribute* pStyle = AttachmentOf(*pStyleEntity, kFontStylePath);
    if (pStyle == nullptr)
        return;
    // VRML's default FontStyle is SERIF and PLAIN; the attribute's own defaults are the rest of it.
    if (fMade && pStyleNode == nullptr)
        WriteAt(*pStyle, kFontStylePath, u"FontFileName",
                CvxPropertyValueString(CvxString(kFontFiles[0][0])));
    WriteAt(*pText, kTextPath, u"FontStyle", CvxPropertyValueEntityID(pStyleEntity->EntityID()));
    const CvxContiguousArray<int32_t> path = PathAt(kFontStylePath, u"FontFileName", -1);
    if (path.Count() == 0)
        return;
    CvxPropertyValueString file;
    pStyle->GetPropertyValue(path.Data(), &file);
    ReportMissingFont(*pWorld, file.String());
}

} // namespace Quillomere
