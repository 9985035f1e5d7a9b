// The document template's fields and the classes root's entries of the player's file types.
#include "Shell/shelltypes.h"

namespace Quillomere
{

// Cuts single lines out of a template text and uses them, with a fixed table, to fill the classes
// root. RegisterDocumentType adds only the entries that are missing, whereas RegisterShellTypes
// writes its entries over whatever is there.
std::string_view DocumentTemplateField(std::string_view strTemplate, EvxTemplateField eField)
{
    // Each turn drops one line. For TemplateFilterExtension (4) in kDocumentTemplate, "Tembrax",
    // an empty line, "Tembrax" and the filter name go, leaving ".ZEM" in front.
    for (int i = 0; i < eField; ++i)
    {
        const size_t iEnd = strTemplate.find('\n');
        if (iEnd == std::string_view::npos)
            return {};
        strTemplate.remove_prefix(iEnd + 1);
    }
    // The last line has no newline; find then gives npos, and substr takes the rest.
    return strTemplate.substr(0, strTemplate.find('\n'));
}

void RegisterDocumentType(CvxSettingsStore& classes, std::string_view strTemplate)
{
    const std::string_view strExtension = DocumentTemplateField(strTemplate, TemplateFilterExtension);
    const std::string_view strTypeId = DocumentTemplateField(strTemplate, TemplateTypeId);
    if (strExtension.empty() || strTypeId.empty())
        return;
    // The two keys are checked separately, so an extension already claimed by another type keeps
    // its owner while the type id still gets its name.
    if (!classes.GetValue(strExtension, kSettingsDefault))
        classes.SetValue(strExtension, kSettingsDefault, strTypeId);
    if (!classes.GetValue(strTypeId, kSettingsDefault))
        classes.SetValue(strTypeId, kSettingsDefault, DocumentTemplateField(strTemplate, TemplateTypeName));
}

int RegisterShellTypes(CvxSettingsStore& classes, std::string_view strProgramPath)
{
    struct SvxType
    {
        std::string_view strKey;
        std::string_view strValueName;
        bool fIcon;
        std::string_view strTypeId;
    };
    constexpr SvxType kTypes[] = {
        {".ZEM", kSettingsDefault, false, kWorldTypeId}, {".KVW", kSettingsDefault, false, kWorldTypeId},
        {".JKW", kSettingsDefault, false, kWorldTypeId}, {".PXO", kSettingsDefault, false, kPieceTypeId},
        {".KPC", kSettingsDefault, false, kPieceTypeId}, {kWorldTypeId, kDefaultIconValue, true, {}},
        {kPieceTypeId, kDefaultIconValue, true, {}},
    };
    // Kept in a local because the loop hands out views of it.
    const std::string strIcon = std::string(strProgramPath) + std::string(kDefaultIconSuffix);
    int cWritten = 0;
    for (const SvxType& type : kTypes)
        if (classes.SetValue(type.strKey, type.strValueName,
                             type.fIcon ? std::string_view(strIcon) : type.strTypeId))
            ++cWritten;
    return cWritten;
}

} // namespace Quillomere
