// The VRML adapter's rules, shared by the files of its rule families: a field row's properties resolved on
// its attribute, and the helpers the families share (a node's attribute, property paths, event values,
// attachments). Private to the adapter; the rules themselves are the node table's rows.
#pragma once

#include "VRMLNodes/nodetable.h"
#include "VRMLNodes/vrmladapter.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/matrix.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/sibling.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

namespace Quillomere
{

class CvxAttrEventInfo;
class CvxVRMLEvent;

namespace AdapterRules
{

using CvxNodeList = CvxVRMLMFValue<SvxVRMLSFNode>;

// A Justify row's codes when the text names none of them.
inline constexpr int32_t kJustifyBegin = 1;
inline constexpr int32_t kJustifyFirst = 0;

// One of an adapter row's properties as an ID path on its attribute's description, with the place of its
// element index in the path (-1 for none); an empty path for a property the description lacks.
struct SvxRowPath
{
    CvxContiguousArray<int32_t> ids;
    int32_t iElement = -1;
};

// A field's adapter row with its properties resolved on the description of its attribute, in the row's
// order: made once per field and description, then shared by every node of the type.
struct SvxResolvedRow
{
    const CvxAttributeDescription* pDescription = nullptr;
    int32_t idDescription = 0;
    std::vector<SvxRowPath> paths;
};

// What a field's rule writes on one node: the node's attribute of the row (null when the entity lacks it)
// and the row's resolved property paths.
struct SvxRuleTarget
{
    CvxAttribute* pAttribute = nullptr;
    const CvxAttributeDescription* pDescription = nullptr;
    std::shared_ptr<const SvxResolvedRow> pRow;

    size_t Count() const noexcept { return pRow != nullptr ? pRow->paths.size() : 0; }
    // The path of the row's property i; an empty one when the row has fewer.
    const SvxRowPath& Path(size_t i) const noexcept;
};

// The factor by which the attributes turn radians into the degrees their angle properties take.
inline constexpr float kDegreesPerRadian = 57.295776f;
// The specular exponent of a shininess of 1.
inline constexpr float kFullShininessExponent = 128.0f;

inline constexpr const char* kColorsPath = RegistryPaths::Narrow::kAttrGeometryColorsStandard;
// What an appearance attaches to its material: the maps naming its texture's colour map, and a copy of its
// texture transform's values.
inline constexpr const char* kMapsPath = RegistryPaths::Narrow::kAttrMaterialMapsStandard;
inline constexpr const char* kMaterialTablePath = RegistryPaths::Narrow::kAttrMaterialMaterialRefStandard;
inline constexpr const char* kSurfacePath = RegistryPaths::Narrow::kAttrMaterialSurfaceStandard;

// ---- the resolved rows and the shared helpers (adapterrules.cpp) -----------------------------------------

// The index of the first of the names the text equals, or -1.
int32_t CodeOf(const CvxConstantString& str, std::span<const char16_t* const> names);
// The row's two properties as paths to set element indices in (copies), when the attribute is there and both
// name an element of an array; false otherwise.
bool ElementPaths(const SvxRuleTarget& target, SvxRowPath& first, SvxRowPath& second);
// The rule of a field: its adapter row's, None for a field that does not go to the adapter.
EvxAdapterRule RuleOf(const SvxVRMLFieldEntry& field) noexcept;
// The attribute the field's row names on the node's entity, with the row's properties resolved (once per
// field and description).
SvxRuleTarget TargetOf(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field, CvxEntity& owner);
// Resolves the rows of the node type's adapter fields on the descriptions of its attributes; each property a
// registered description lacks is added to the list ("Node.field: <description> has no property <name>").
void ResolveRows(const SvxVRMLNodeEntry& node, CvxContiguousArray<CvxString>& astrFaults);
// Forgets the resolved rows, whose descriptions go with the module.
void ForgetRows();
// The node's attribute of the index in its type's attribute list, with its description; null when the
// description is not registered or the entity lacks the attribute.
CvxAttribute* NodeAttribute(const SvxVRMLNodeEntry& node, int32_t iAttribute, CvxEntity& owner,
                            const CvxAttributeDescription*& pDescription);
// The ID path of the description's property; empty when it has none.
CvxContiguousArray<int32_t> PropertyPath(const CvxDescription& description,
                                         const CvxConstantString& strProperty, int32_t* piElement = nullptr);
// Writes the value at the path; a property the attribute refuses is left as it is.
void WriteProperty(CvxAttributeComponent& attribute, const CvxContiguousArray<int32_t>& path,
                   const CvxPropertyValue& value);
// The strings of an SFString or MFString value, in order (null elements left out).
std::vector<CvxString> StringsOf(EvxEventType type, const void* pValue);
// The code of the first of the strings that is one of the names, or -1.
int32_t FirstKnownCode(const std::vector<CvxString>& astr, std::span<const char16_t* const> names);
// The attribute description at the registry path, or null.
const CvxAttributeDescription* DescriptionAt(const char* pszPath);
// The sibling of the description on the entity, given one when it has none; null when there can be none.
CvxAttribute* AttachmentOf(CvxEntity& entity, const char* pszPath);
// Deletes the entity's sibling of the description when it is the one the record says was made.
void DeleteAttachment(CvxEntity* pEntity, const char* pszPath, SvxGeneratedSibling& made);
// The ID path of the property of the description at the registry path, with its element index (when it has
// one) i; empty when there is no such property.
CvxContiguousArray<int32_t> PathAt(const char* pszDescription, const char16_t* pszProperty, int32_t i);
// The integer at the description's property (element i when the path has one), 0 when there is none.
int32_t ReadInt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty,
                int32_t i = -1);
// Writes the value at the description's property (element i when the path has one).
void WriteAt(CvxAttribute& attribute, const char* pszDescription, const char16_t* pszProperty,
             const CvxPropertyValue& value, int32_t i = -1);
// A geometry node's geometry built again from what its attributes hold now.
void Evaluate(const SvxVRMLNodeEntry& node, CvxEntity& owner);
// The node entry of a type number, or null.
const SvxVRMLNodeEntry* NodeEntry(int32_t iKind);
CvxAttrEventInfo* EventsOf(CvxEntity* pEntity);
// The node's event of the name and type, or null.
CvxVRMLEvent* NodeEvent(CvxEntity* pNode, const char16_t* pszEvent, EvxEventType type);
// The node whose fields a PROTO instance's are where a sibling reads them: the first node of its body (in
// turn the first node of that one's body when it is an instance too); any other node stands for itself.
CvxEntity* StandIn(CvxEntity* pNode);
// The event sends to the entity's symbol, once.
void SendsTo(CvxVRMLEvent& event, int32_t idEntity, int32_t idSymbol);
// The node table's entry of an adapted node when the node is of the kind, or null.
const SvxVRMLNodeEntry* NodeEntryOf(const CvxEntity* pNode, uint32_t uKind);

// Writes the values in turn into the row's properties, starting again with the first value when the
// properties outnumber them; a property the attribute lacks or refuses is left as it is.
template <class V, class N>
void WriteProperties(const SvxRuleTarget& target, std::span<const N> values)
{
    if (target.pAttribute == nullptr || values.empty())
        return;
    for (size_t i = 0; i < target.Count(); ++i)
        WriteProperty(*target.pAttribute, target.Path(i).ids, V(values[i % values.size()]));
}

// The current value of the node's event of that name, when it is one of type T; else a null handle (shared
// kinds) or T's default.
template <class T>
T EventValue(CvxAttrEventInfo* pTable, const char16_t* pszName)
{
    T value = []
    {
        if constexpr (TvxVRMLType<T>::kShared)
            return T(kVRMLNoValue);
        else
            return T{};
    }();
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxConstantString(pszName)) : nullptr;
    if (pEvent != nullptr && pEvent->EventType() == TvxVRMLType<T>::kType)
        pEvent->GetValue(&value, VRMLValueSize(TvxVRMLType<T>::kType));
    return value;
}

// ---- the families ----------------------------------------------------------------------------------------

// Children (adapterchildren.cpp).
// The nodes a list names, in order (the null ones left out).
std::vector<CvxEntity*> NodesOf(const CvxNodeList& list);
// Children and ChildSlot replace the children with the nodes; AddChildren and RemoveChildren link or unlink
// only those. A node is linked as the owner's last child unless it is one already or the link would close a
// cycle (it is the owner or an ancestor of it).
void ApplyChildren(EvxAdapterRule rule, CvxEntity& owner, const std::vector<CvxEntity*>& apNodes);

// Rotations and angles (adapterrotations.cpp).
SvxVRMLSFRotationStruct RotationOf(const SvxVRMLSFRotation& value);
CvxVector3D VectorOf(const SvxVRMLSFVec3F& value, const CvxVector3D& vDefault);
// A Transform's position from all its transform fields as the node's events hold them now.
void PlaceTransform(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable);
// An MFRotation into the attribute's array of axis and angle groups.
void WriteRotationArray(const SvxRuleTarget& target, const void* pValue);
// An MFFloat of angles in radians into the count and the elements, in degrees, of the attribute's list.
void WriteAngleList(const SvxRuleTarget& target, const void* pValue);

// Colours (adaptercolours.cpp).
// Writes the colour into slot i of the colour list (grown to hold it, the new slots black).
void WriteColor(CvxSiblingAttribute& colors, int32_t i, const CvxColor& color);
// The colours become the list's, in order.
void WriteColorList(CvxSiblingAttribute& colors, const CvxVRMLMFValue<SvxVRMLSFColor>& value);
// A material's colour into its entry of the node's colour list (made on first use).
void WriteMaterialColor(const SvxVRMLFieldEntry& field, const SvxRuleTarget& target, CvxEntity& owner,
                        const void* pValue);

// Extrusion (adapterextrusion.cpp).
void WriteExtrusion(const SvxRuleTarget& target, CvxAttrEventInfo* pTable);

// Images (adapterimages.cpp).
void WriteImage(const SvxRuleTarget& target, const void* pValue);
// The Background's panorama as its URL fields hold them now; made on completion only (fMake).
void BuildPanorama(const SvxVRMLNodeEntry& node, CvxEntity& owner, CvxAttrEventInfo* pTable, bool fMake);

// Mirrors (adaptermirrors.cpp).
// The private symbol by which the watched event of a sub-node reaches the adapter, found or made; -1 when it
// cannot be.
int32_t SubNodeSymbolID(const char16_t* pszField, const char16_t* pszEvent, EvxEventType type);
// The private symbol of a mirrored kind's watched event, found or made; -1 when it cannot be.
int32_t MirrorSymbolID(int32_t iMirror);
// The mirrored kind the symbol stands for, or -1.
int32_t MirrorOfSymbol(int32_t idPrivate);
// The mirrored kind of a node's field, or -1.
int32_t MirrorOfField(const SvxVRMLFieldEntry& field);
void ForgetMirrorSymbols();

// Textures (adaptertextures.cpp).
void AcquireTextureTransformSymbols();
void ForgetTextureTransformSymbols();
// Whether the symbol is one by which an appearance's texture transform's events reach the adapter.
bool IsTextureTransformEvent(int32_t idPrivate);

// Fonts (adapterfonts.cpp).
// The font file of a FontStyle's family and style as its events hold them now.
CvxString FontFileOf(CvxAttrEventInfo* pTable);

// Conversions (adapterconversions.cpp).
// The rule's value conversions: each value the node's attributes take, from the field's transferred value
// (and, where the rule reads other fields too, from the node's events).
void ApplyConversion(const SvxVRMLNodeEntry& node, const SvxVRMLFieldEntry& field, CvxEntity& owner,
                     const void* pValue, CvxAttrEventInfo* pTable);

} // namespace AdapterRules

} // namespace Quillomere
