// The player's document template text and the file types it registers with the desktop's classes root.
#pragma once

#include "Controls/settings.h"

#include <string>
#include <string_view>

namespace Quillomere
{

// Window title, document name, new-file name, filter name, filter extension, type id and type name, one per
// line.
inline constexpr std::string_view kDocumentTemplate =
    "Tembrax\n\nTembrax\nZEM Files (*.zem)\n.ZEM\nZaridid_Uzizuz\nVirtual World";
enum EvxTemplateField : uint8_t
{
    TemplateWindowTitle,
    TemplateDocumentName,
    TemplateNewFileName,
    TemplateFilterName,
    TemplateFilterExtension,
    TemplateTypeId,
    TemplateTypeName,
};
// The field of the template text; empty when it has fewer lines.
std::string_view DocumentTemplateField(std::string_view strTemplate, EvxTemplateField eField);

inline constexpr std::string_view kWorldTypeId = "Zaridid_Uzizuz";
inline constexpr std::string_view kPieceTypeId = "Kitbox_Piece";
inline constexpr std::string_view kDefaultIconValue = "DefaultIcon";
inline constexpr std::string_view kDefaultIconSuffix = ",1";

// Registers the template's file type unless it is registered already: its extension's key names the type
// id, and the type id's key holds the type name.
void RegisterDocumentType(CvxSettingsStore& classes, std::string_view strTemplate);
// The player's extensions (".ZEM", ".KVW", ".JKW" worlds, ".PXO", ".KPC" pieces) and the icons of their two
// types, the program file's path followed by ",1"; a key that cannot be made is skipped. The number of keys
// written.
int RegisterShellTypes(CvxSettingsStore& classes, std::string_view strProgramPath);

} // namespace Quillomere
