// The compliance checks of the node parse classes: the walk over a node's fields, the single-value rule
// table, and the tests that relate several fields of one node.
#include "VRMLReader/compliance.h"
#include "VRMLReader/nodeparse.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/nodetable.h"

#include "Core/base/color.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Core/model/entity.h"
#include "Core/model/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace Quillomere
{

namespace
{

// The single-precision values of the angles the standard bounds fields by.
constexpr float kTwoPi = 6.2831855f;
// As a float this value lies slightly above the true PI, and a file's 3.14159265 converted to the
// nearest float gives the same number. That value passes the skyAngle bound, which rejects only
// larger ones, but fails the fieldOfView test, which excludes the bound itself. The common
// shortening 3.1416 fails both.
constexpr float kPi = 3.1415927f;
// Both users of this bound reject only values above it, so 1.570796 passes and the rounded-up
// 1.5708 fails.
constexpr float kHalfPi = 1.5707964f;

// Gives the node's event table, or null for a null entity and for an entity without such an
// attribute. Callers test this one result and need no separate test of the entity.
CvxAttrEventInfo* EventTable(const CvxEntity* pEntity)
{
    if (pEntity == nullptr)
        return nullptr;
    return dynamic_cast<CvxAttrEventInfo*>(pEntity->FindAttributeType(CvxAttrEventInfo::TypeID()));
}

// A PROTO instance's table carries the number of its body's first node, so it has that node's kind; a number
// outside the node types has no kind. An instance whose type is not known yet (0: an EXTERNPROTO's before its
// definition arrives) passes here and is checked when it binds.
bool IsKind(const CvxEntityID& id, uint32_t uKind)
{
    const CvxAttrEventInfo* pTable = EventTable(id.pEntity());
    // Both halves of the test count. Number 0 with a type name is an instance still waiting for
    // its definition, while number 0 without a name goes on to the kind test below.
    if (pTable != nullptr && pTable->NodeType() == 0 && pTable->strNodeType().Length() != 0)
        return true;
    // The kind word is a set of bits and one shared bit is enough, so a node type can belong to
    // several kinds and a rule can accept several.
    return pTable != nullptr && (VRMLNodeKindWord(pTable->NodeType()) & uKind) != 0;
}

// A null value and a value of another type both give null, so each check can ask for the type it
// expects and pass over anything else without a message. The pointer leads into the parse value
// and must not outlive it.
template <class T>
const T* ValueOf(CvxParseValue* pValue)
{
    const auto* p = dynamic_cast<const TvxParseValue<T>*>(pValue);
    return p != nullptr ? &p->Value() : nullptr;
}

// The elements of an MF value of element S, or null when the value is of another type or has no array.
template <class S>
const CvxObjectDynArray<S>* ArrayOf(CvxParseValue* pValue)
{
    const CvxVRMLMFValue<S>* p = ValueOf<CvxVRMLMFValue<S>>(pValue);
    return p != nullptr ? p->pObject() : nullptr;
}

// A wrong type, a missing array and an empty array all count as 0. A check that must tell an
// absent field from an empty one therefore sets its counter to -1 before the walk.
template <class S>
int32_t CountOf(CvxParseValue* pValue)
{
    const CvxObjectDynArray<S>* p = ArrayOf<S>(pValue);
    return p != nullptr ? p->Count() : 0;
}

// The current array of an exposed field of the node a value holds, once its kind test has passed; an empty
// array when the node has no such field of that type.
template <class S>
CvxVRMLMFValue<S> ReferencedArray(const CvxEntityID& id, const char16_t* pszField)
{
    CvxVRMLMFValue<S> value;
    CvxAttrEventInfo* pTable = EventTable(id.pEntity());
    CvxVRMLEvent* pEvent =
        pTable != nullptr ? pTable->FindExposedField(CvxConstantString(pszField)) : nullptr;
    // GetValue is handed only an address and a size, so the event's type has to be compared first.
    // Without that test, a field of another type would be written into this array object.
    if (pEvent != nullptr && pEvent->EventType() == TvxVRMLType<CvxVRMLMFValue<S>>::kType)
        pEvent->GetValue(&value, VRMLValueSize(pEvent->EventType()));
    return value;
}

// The node an SFNode field holds when it is of the kind, else null after writing iEntry.
const CvxEntityID* NodeOfKind(CvxParseValue* pValue, uint32_t uKind, CvxErrorInterface* pErrors,
                              int32_t iLine, int32_t iEntry)
{
    // There are two ways to get null here. A value that is not an SFNode gives null silently,
    // while a node of the wrong kind also writes the entry. Callers then leave their counters
    // unset, so one wrong node does not cause a count message as well.
    const CvxEntityID* pID = ValueOf<SvxVRMLSFNode>(pValue);
    if (pID == nullptr)
        return nullptr;
    if (IsKind(*pID, uKind))
        return pID;
    WriteCompliance(pErrors, iLine, iEntry);
    return nullptr;
}

// Allows one percent either way, since files give normals with few digits. (0.58, 0.58, 0.58) has
// a length of about 1.005 and passes; (0.6, 0.6, 0.6) has about 1.039 and fails.
bool IsUnitLength(const CvxVector3D& v)
{
    const double dLength = v.Magnitude();
    return dLength >= 0.99 && dLength <= 1.01;
}

// ---- the single-value rules
// ---------------------------------------------------------------------------------

enum class EvxFieldTest
{
    // The notes on these values give what fails a test, not what is allowed.
    UnitFloat,        // SFFloat below 0 or above 1
    PositiveFloat,    // SFFloat 0 or less
    NonNegativeFloat, // SFFloat below 0
    TwoPiFloat,       // SFFloat beyond -2*PI or 2*PI
    OpenPiFloat,      // SFFloat 0 or less, or PI or more
    HalfPiFloat,      // SFFloat 0 or less, or above PI/2
    PositiveTime,     // SFTime 0 or less
    MinusOneInt,      // SFInt32 below -1
    PositiveVec3,     // each of x, y, z 0 or less: entries iEntry, +1, +2
    NonNegativeVec3,  // each of x, y, z below 0
    UnitColor,        // each of red, green, blue below 0 or above 1
    NodeKind,         // SFNode not of uKind
    NodeKindEach,     // each node of an MFNode not of uKind
    NonNegativeEach,  // each value of an MFFloat below 0
    UnitVectors,      // the first vector of an MFVec3f whose length is not about 1; then the field is left
    TextIn,           // SFString none of the texts
    JustifyTexts, // MFString of more than two values (iEntry), then each value none of the texts (iEntry + 1)
};

// One row of the rule table. It holds plain pointers to literals so that the whole table can be
// constexpr; RulesOf makes the string objects used for comparing.
struct SvxFieldRule
{
    const char16_t* pszNode;
    const char16_t* pszField;
    EvxFieldTest test;
    // The first entry the test can write. The Vec3 and colour tests add 0, 1 or 2 for the
    // component and JustifyTexts adds 1 for a wrong text, so the message table must hold those
    // entries in a row.
    int32_t iEntry;
    // Read by NodeKind and NodeKindEach; 0 for the other tests.
    uint32_t uKind = 0;
    // Must be set for TextIn and JustifyTexts, because IsOneOf reads through it without testing it
    // for null.
    const char16_t* const* ppszTexts = nullptr; // null-terminated
};

// The closing null is what stops IsOneOf; a list without it would be read past its end.
constexpr const char16_t* kFogTypes[] = {u"EXPONENTIAL", u"LINEAR", nullptr};
// The empty text is listed because an empty justify value is allowed. IsOneOf compares that one by
// length.
constexpr const char16_t* kJustifyTexts[] = {u"", u"FIRST", u"BEGIN", u"MIDDLE", u"END", nullptr};
constexpr const char16_t* kStyleTexts[] = {u"", u"PLAIN", u"BOLD", u"ITALIC", u"BOLDITALIC", nullptr};

using enum EvxFieldTest;
// Every single-value test of every node type, grouped by node; a node's first rule naming a field is the one
// applied to it.
constexpr SvxFieldRule kFieldRules[] = {
    {u"Appearance", u"material", NodeKind, 59, evxVRMLKindMaterial},
    {u"Appearance", u"texture", NodeKind, 60, evxVRMLKindTexture},
    {u"Appearance", u"textureTransform", NodeKind, 61, evxVRMLKindTextureTransform},
    {u"AudioClip", u"pitch", NonNegativeFloat, 129},
    {u"Box", u"size", PositiveVec3, 74},
    {u"Cone", u"bottomRadius", PositiveFloat, 77},
    {u"Cone", u"height", PositiveFloat, 78},
    {u"Cylinder", u"radius", PositiveFloat, 79},
    {u"Cylinder", u"height", PositiveFloat, 80},
    {u"CylinderSensor", u"maxAngle", TwoPiFloat, 1},
    {u"CylinderSensor", u"minAngle", TwoPiFloat, 2},
    {u"DirectionalLight", u"ambientIntensity", UnitFloat, 41},
    {u"DirectionalLight", u"intensity", UnitFloat, 42},
    {u"ElevationGrid", u"creaseAngle", NonNegativeFloat, 107},
    {u"ElevationGrid", u"xSpacing", PositiveFloat, 111},
    {u"ElevationGrid", u"zSpacing", PositiveFloat, 115},
    {u"Extrusion", u"creaseAngle", NonNegativeFloat, 118},
    {u"Fog", u"fogType", TextIn, 34, 0, kFogTypes},
    {u"Fog", u"visibilityRange", NonNegativeFloat, 35},
    {u"FontStyle", u"justify", JustifyTexts, 133, 0, kJustifyTexts},
    {u"FontStyle", u"size", PositiveFloat, 135},
    {u"FontStyle", u"spacing", NonNegativeFloat, 136},
    {u"FontStyle", u"style", TextIn, 137, 0, kStyleTexts},
    {u"LOD", u"level", NodeKindEach, 21, evxVRMLKindChild},
    {u"Material", u"ambientIntensity", UnitFloat, 62},
    {u"Material", u"diffuseColor", UnitColor, 63},
    {u"Material", u"emissiveColor", UnitColor, 66},
    {u"Material", u"shininess", UnitFloat, 69},
    {u"Material", u"specularColor", UnitColor, 70},
    {u"Material", u"transparency", UnitFloat, 73},
    {u"NavigationInfo", u"speed", NonNegativeFloat, 39},
    {u"NavigationInfo", u"visibilityLimit", NonNegativeFloat, 40},
    {u"Normal", u"vector", UnitVectors, 121},
    {u"NormalInterpolator", u"keyValue", UnitVectors, 14},
    {u"PointLight", u"ambientIntensity", UnitFloat, 43},
    {u"PointLight", u"attenuation", NonNegativeVec3, 44},
    {u"PointLight", u"intensity", UnitFloat, 47},
    {u"PointLight", u"radius", NonNegativeFloat, 48},
    {u"ProximitySensor", u"size", PositiveVec3, 3},
    {u"Shape", u"appearance", NodeKind, 57, evxVRMLKindAppearance},
    {u"Shape", u"geometry", NodeKind, 58, evxVRMLKindGeometry},
    {u"Sound", u"intensity", UnitFloat, 122},
    {u"Sound", u"maxBack", NonNegativeFloat, 123},
    {u"Sound", u"maxFront", NonNegativeFloat, 124},
    {u"Sound", u"minBack", NonNegativeFloat, 125},
    {u"Sound", u"minFront", NonNegativeFloat, 126},
    {u"Sound", u"priority", UnitFloat, 127},
    {u"Sound", u"source", NodeKind, 128, evxVRMLKindSoundSource},
    {u"Sphere", u"radius", PositiveFloat, 81},
    {u"SpotLight", u"ambientIntensity", UnitFloat, 49},
    {u"SpotLight", u"attenuation", NonNegativeVec3, 50},
    {u"SpotLight", u"beamWidth", HalfPiFloat, 53},
    {u"SpotLight", u"cutOffAngle", HalfPiFloat, 54},
    {u"SpotLight", u"intensity", UnitFloat, 55},
    {u"SpotLight", u"radius", NonNegativeFloat, 56},
    {u"Switch", u"choice", NodeKindEach, 23, evxVRMLKindChild},
    {u"Switch", u"whichChoice", MinusOneInt, 24},
    {u"Text", u"fontStyle", NodeKind, 130, evxVRMLKindFontStyle},
    {u"Text", u"length", NonNegativeEach, 131},
    {u"Text", u"maxExtent", NonNegativeFloat, 132},
    {u"TimeSensor", u"cycleInterval", PositiveTime, 9},
    {u"Viewpoint", u"fieldOfView", OpenPiFloat, 25},
    {u"VisibilitySensor", u"size", PositiveVec3, 6},
};

// Pairs a ready-made field name with its row. The row is not owned: it lies in kFieldRules, which
// lives as long as the program, so the pointer stays good.
struct SvxNamedRule
{
    CvxConstantString strField;
    const SvxFieldRule* pRule;
};

// The rules of every node type with their field names' strings made once; indexed by node type number.
const std::vector<SvxNamedRule>& RulesOf(int32_t iNodeType)
{
    // Built on first use and then shared. The slot of a type receives its rows in table order,
    // which is what lets the first row for a field win in CheckFieldRules.
    static const std::vector<std::vector<SvxNamedRule>> byType = []
    {
        std::vector<std::vector<SvxNamedRule>> table(kVRMLNodeTypeCount);
        // The loop takes the rows by reference because their addresses are stored; a copy would
        // leave each pRule pointing at a dead loop variable. A row whose node name is not found is
        // dropped without a sign, so a misspelled name in the table switches that rule off.
        for (const SvxFieldRule& rule : kFieldRules)
            if (const SvxVRMLNodeEntry* pEntry = FindVRMLNodeEntry(CvxConstantString(rule.pszNode)))
                table[static_cast<size_t>(pEntry->iNumber)].push_back(
                    {CvxConstantString(rule.pszField), &rule});
        return table;
    }();
    // The number can come from a node's event table, so it is tested before it is used as an
    // index. Anything outside the range is treated like type 0.
    const bool fInside = iNodeType >= 0 && iNodeType < kVRMLNodeTypeCount;
    return byType[fInside ? static_cast<size_t>(iNodeType) : 0];
}

// The node type number of a node parse class, looked up once.
template <class C>
int32_t NumberOf()
{
    // Each class C gets its own static, so the lookup by name happens one time for each class and
    // not for each field checked.
    static const int32_t iNumber = []
    {
        const SvxVRMLNodeEntry* pEntry = FindVRMLNodeEntry(CvxConstantString(C::kTypeName));
        // A class whose name is not in the node table gets 0, the number an instance of unknown
        // type also carries.
        return pEntry != nullptr ? pEntry->iNumber : 0;
    }();
    return iNumber;
}

// True when the text equals one of the list. The caller passes a list that ends in null.
bool IsOneOf(const CvxConstantString& strText, const char16_t* const* ppszTexts)
{
    for (; *ppszTexts != nullptr; ++ppszTexts)
    {
        // The empty text may be held without characters at all, which no comparison of characters finds.
        const CvxConstantString strAllowed(*ppszTexts);
        if (strAllowed.Length() == 0 ? strText.Length() == 0 : strText == strAllowed)
            return true;
    }
    return false;
}

// Returns true for a value that breaks the rule. The bounds themselves differ from case to case: 0
// fails PositiveFloat but passes NonNegativeFloat.
bool FloatFails(EvxFieldTest test, float f)
{
    switch (test)
    {
    case UnitFloat:
        return f < 0.0f || f > 1.0f;
    case PositiveFloat:
        return f <= 0.0f;
    case NonNegativeFloat:
        return f < 0.0f;
    // Closed at both ends, so exactly kTwoPi passes, while 6.2832 is above 6.2831855 and fails.
    case TwoPiFloat:
        return f < -kTwoPi || f > kTwoPi;
    // Open at both ends: 0 and kPi themselves fail, unlike in the case above.
    case OpenPiFloat:
        return f <= 0.0f || f >= kPi;
    // Open at 0 and closed at the top, so a cutOffAngle of kHalfPi passes.
    case HalfPiFloat:
        return f <= 0.0f || f > kHalfPi;
    // Reached only by a test that is not about a single float; such a test reports nothing here.
    default:
        return false;
    }
}

// Tests all three components without stopping at the first failure, so one value can write up to
// three entries. A diffuseColor of 1.2 0.5 -1 with iEntry 63 writes 63 for red and 65 for blue.
void WriteComponents(const float (&af)[3], bool (*pfnFails)(float), CvxErrorInterface* pErrors, int32_t iLine,
                     int32_t iEntry)
{
    for (int32_t i = 0; i < 3; ++i)
        if (pfnFails(af[i]))
            WriteCompliance(pErrors, iLine, iEntry + i);
}

// Runs one rule on one field value. Each case asks for the value type its test needs and does
// nothing when the value is of another type, so a mismatch between field and rule passes silently.
void ApplyRule(const SvxFieldRule& rule, CvxParseValue* pValue, CvxErrorInterface* pErrors, int32_t iLine)
{
    const int32_t iEntry = rule.iEntry;
    switch (rule.test)
    {
    // The time and integer cases read their own value types and so cannot share the float path in
    // the default case.
    case PositiveTime:
        if (const SvxVRMLSFTime* p = ValueOf<SvxVRMLSFTime>(pValue); p != nullptr && p->m_value <= 0.0)
            WriteCompliance(pErrors, iLine, iEntry);
        return;
    case MinusOneInt:
        if (const SvxVRMLSFInt32* p = ValueOf<SvxVRMLSFInt32>(pValue); p != nullptr && p->m_value < -1)
            WriteCompliance(pErrors, iLine, iEntry);
        return;
    // The two vector tests differ only in whether 0 fails. A Box size of 2 0 1 writes entry 75,
    // while an attenuation of 1 0 0 is accepted.
    case PositiveVec3:
    case NonNegativeVec3:
        if (const SvxVRMLSFVec3F* p = ValueOf<SvxVRMLSFVec3F>(pValue);
            p != nullptr && p->pObject() != nullptr)
        {
            const CvxVector3D& v = *p->pObject();
            // The plus signs turn the two lambdas into plain function pointers. Each lambda has a
            // type of its own, and without the conversion the conditional would have no common
            // type.
            WriteComponents(
                {v.x(), v.y(), v.z()},
                rule.test == PositiveVec3 ? +[](float f) { return f <= 0.0f; }
                                          : +[](float f) { return f < 0.0f; },
                pErrors, iLine, iEntry);
        }
        return;
    case UnitColor:
        if (const SvxVRMLSFColor* p = ValueOf<SvxVRMLSFColor>(pValue);
            p != nullptr && p->pObject() != nullptr)
        {
            const CvxObjectColor& c = *p->pObject();
            WriteComponents(
                {c.Red(), c.Green(), c.Blue()}, +[](float f) { return f < 0.0f || f > 1.0f; }, pErrors, iLine,
                iEntry);
        }
        return;
    case NodeKind:
        // NodeOfKind writes the message itself; the node it returns is of no use here.
        NodeOfKind(pValue, rule.uKind, pErrors, iLine, iEntry);
        return;
    case NodeKindEach:
        // Each unsuitable node writes the entry again, so a level field with two wrong nodes gives
        // entry 21 twice at the same line.
        if (const auto* pArray = ArrayOf<SvxVRMLSFNode>(pValue))
            for (int32_t i = 0; i < pArray->Count(); ++i)
                if (!IsKind((*pArray)[i], rule.uKind))
                    WriteCompliance(pErrors, iLine, iEntry);
        return;
    case NonNegativeEach:
        if (const auto* pArray = ArrayOf<SvxVRMLSFFloat>(pValue))
            for (int32_t i = 0; i < pArray->Count(); ++i)
                if ((*pArray)[i].m_value < 0.0f)
                    WriteCompliance(pErrors, iLine, iEntry);
        return;
    case UnitVectors:
        // The field can hold its vectors as plain values, which are read directly. The array of
        // element objects is asked for only when there are none.
        if (const auto* pVectors = ValueOf<CvxVRMLMFValue<SvxVRMLSFVec3F>>(pValue);
            pVectors != nullptr && pVectors->pPlain() != nullptr)
        {
            const auto& values = pVectors->pPlain()->Values();
            for (int32_t i = 0; i < values.Count(); ++i)
                if (!IsUnitLength(values.Data()[i]))
                {
                    WriteCompliance(pErrors, iLine, iEntry);
                    // One entry is enough for the field: a file with wrongly scaled normals would
                    // otherwise write a message for each of them.
                    return;
                }
        }
        else if (const auto* pArray = ArrayOf<SvxVRMLSFVec3F>(pValue))
            for (int32_t i = 0; i < pArray->Count(); ++i)
            {
                const CvxObjectVector* pVector = (*pArray)[i].pObject();
                // An element without a vector object is skipped, not reported.
                if (pVector != nullptr && !IsUnitLength(*pVector))
                {
                    WriteCompliance(pErrors, iLine, iEntry);
                    return;
                }
            }
        return;
    case TextIn:
        // A string value without an object has no text to compare and passes.
        if (const SvxVRMLSFString* p = ValueOf<SvxVRMLSFString>(pValue);
            p != nullptr && p->pObject() != nullptr && !IsOneOf(*p->pObject(), rule.ppszTexts))
            WriteCompliance(pErrors, iLine, iEntry);
        return;
    case JustifyTexts:
        if (const auto* pArray = ArrayOf<SvxVRMLSFString>(pValue))
        {
            // The count and the texts are judged separately. The values "LEFT", "END", "END" write
            // 133 for the third value and 134 for "LEFT".
            if (pArray->Count() > 2)
                WriteCompliance(pErrors, iLine, iEntry);
            for (int32_t i = 0; i < pArray->Count(); ++i)
            {
                const CvxObjectString* pText = (*pArray)[i].pObject();
                if (pText != nullptr && !IsOneOf(*pText, rule.ppszTexts))
                    WriteCompliance(pErrors, iLine, iEntry + 1);
            }
        }
        return;
    // The remaining tests all look at one SFFloat, and FloatFails tells them apart.
    default:
        if (const SvxVRMLSFFloat* p = ValueOf<SvxVRMLSFFloat>(pValue);
            p != nullptr && FloatFails(rule.test, p->m_value))
            WriteCompliance(pErrors, iLine, iEntry);
        return;
    }
}

// Values in order must not decrease, nor leave 0 to fBound; each value can write both entries.
int32_t CheckAngles(CvxParseValue* pValue, float fBound, int32_t iBoundEntry, CvxErrorInterface* pErrors,
                    int32_t iLine)
{
    // Returns the number of angles so that Background can compare it with its colours later; a
    // value of another type counts as no angles.
    const auto* pArray = ArrayOf<SvxVRMLSFFloat>(pValue);
    if (pArray == nullptr)
        return 0;
    // Starting at 0 means that a negative first angle writes both entries, since it is out of
    // range and also below the start.
    float fPrevious = 0.0f;
    for (int32_t i = 0; i < pArray->Count(); ++i)
    {
        const float f = (*pArray)[i].m_value;
        if (f < 0.0f || f > fBound)
            WriteCompliance(pErrors, iLine, iBoundEntry);
        // The entry for decreasing angles must follow the bound entry in the table, as 31 follows
        // 30 and 33 follows 32. With a bound of PI/2, the angles 0.5, 2.0, 1.0 write 30 for 2.0
        // and 31 for 1.0.
        if (f < fPrevious)
            WriteCompliance(pErrors, iLine, iBoundEntry + 1);
        // A value that failed still becomes the one to compare with, so each angle is judged
        // against its direct neighbour.
        fPrevious = f;
    }
    return pArray->Count();
}

// Looks names up by the address of the literal, not by its characters. Pass string literals only:
// the address is kept, and a buffer reused for another name would find the old one. The same text
// at two addresses merely takes two entries.
const CvxConstantString& Name(const char16_t* psz)
{
    // The field names the cross-field checks know; compared often, so their hashes are kept.
    static thread_local std::vector<std::pair<const char16_t*, CvxConstantString>> names;
    for (const auto& entry : names)
        if (entry.first == psz)
            return entry.second;
    names.emplace_back(psz, CvxConstantString(psz));
    // Adding a name can move the vector's elements, so a returned reference holds only until the
    // next name is added. Is uses it at once.
    return names.back().second;
}

// The comparison the cross-field checks use to pick out a field by name.
bool Is(const CvxConstantString& strField, const char16_t* pszName)
{
    return strField == Name(pszName);
}

} // namespace

// ---- the walk
// -------------------------------------------------------------------------------------------------

bool CvxParseVRMLNode::WalkFields(CvxDAGNode* pFields, CvxErrorInterface* pErrors)
{
    // False means that nothing was looked at, because the node has no event table or there is no
    // list to write to. The cross-field test is then skipped, as its counters would still hold
    // their starting values. True is returned even when the node has no fields.
    CvxAttrEventInfo* pTable = EventTable(pEntity());
    if (pTable == nullptr || pErrors == nullptr)
        return false;
    for (IvxChildren it(pFields); it.This() != nullptr; it.Next())
    {
        const auto* pIndex = dynamic_cast<const CvxParseVRMLFieldIndex*>(it.This());
        // The index is tested against the table's size before it selects an event. Children that
        // are not field indices are passed over, and the walk goes on.
        if (pIndex == nullptr || pIndex->Index() < 0 || pIndex->Index() >= pTable->cElements())
            continue;
        CvxVRMLEvent* pEvent = (*pTable)[pIndex->Index()];
        auto* pValue = dynamic_cast<CvxParseValue*>(pIndex->Child());
        // The virtual call reaches the check of the node's own class, with the field's name from
        // the event table and the field's own position. Messages about one field therefore point
        // at that field, while those from TestNode point at the node.
        if (pEvent != nullptr && pValue != nullptr)
            CheckCompliance(pEvent->strName(), pValue, pErrors, pIndex->Position());
    }
    return true;
}

// The version for nodes without a cross-field test, which is why the result of the walk is
// ignored. Classes with such a test override it to reset their counters first and run TestNode
// afterwards.
void CvxParseVRMLNode::CheckNodeCompliance(CvxDAGNode* pFields, CvxErrorInterface* pErrors)
{
    WalkFields(pFields, pErrors);
}

// A class that does not override this has no field checks; the walk still visits its fields.
void CvxParseVRMLNode::CheckCompliance(const CvxConstantString&, CvxParseValue*, CvxErrorInterface*, int32_t)
{
}

// Stops at the first row that names the field, so a second row for the same field of a node would
// have no effect. A field without a row passes.
void CvxParseVRMLNode::CheckFieldRules(int32_t iNodeType, const CvxConstantString& strField,
                                       CvxParseValue* pValue, CvxErrorInterface* pErrors, int32_t iLine) const
{
    for (const SvxNamedRule& rule : RulesOf(iNodeType))
        if (strField == rule.strField)
        {
            ApplyRule(*rule.pRule, pValue, pErrors, iLine);
            return;
        }
}

// Defines the field check of a node that needs nothing but the rule table. The type of this names
// the class inside the macro body, so each class looks up its own node number through NumberOf.
#define VX_DEFINE_FIELD_CHECK(Type)                                                                          \
    void CvxParseVRML##Type##Node::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue, \
                                                   CvxErrorInterface* pErrors, int32_t iLine)                \
    {                                                                                                        \
        CheckFieldRules(NumberOf<std::remove_pointer_t<decltype(this)>>(), strField, pValue, pErrors,        \
                        iLine);                                                                              \
    }
// Expands the macro for each node in the list. A node that also needs a check of its own must stay
// out of this list, or its method would be defined twice.
VX_PARSE_NODES_FIELD_CHECKED(VX_DEFINE_FIELD_CHECK)
#undef VX_DEFINE_FIELD_CHECK

void CvxParseVRMLNavigationInfoNode::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                                     CvxErrorInterface* pErrors, int32_t iLine)
{
    // Only avatarSize needs code of its own, because it combines a count with a test of each
    // value. The other fields go to the rule table.
    if (!Is(strField, u"avatarSize"))
    {
        CheckFieldRules(NumberOf<std::remove_pointer_t<decltype(this)>>(), strField, pValue, pErrors, iLine);
        return;
    }
    const auto* pArray = ArrayOf<SvxVRMLSFFloat>(pValue);
    if (pArray == nullptr)
        return;
    // A wrong count does not end the check: the two values 0.25 and -1 write 37 for the count and
    // 38 for the negative one.
    if (pArray->Count() != 3)
        WriteCompliance(pErrors, iLine, 37);
    for (int32_t i = 0; i < pArray->Count(); ++i)
        if ((*pArray)[i].m_value < 0.0f)
            WriteCompliance(pErrors, iLine, 38);
}

// Tests whether the node's transform to world space scales all directions alike, by looking at
// what it does to the three unit axes. This depends on the node's place in the world and not on
// its fields, so it stands apart from the walk.
void CvxParseVRMLNavigationInfoNode::CheckPlacedNode(const CvxEntity& node, CvxErrorInterface* pErrors,
                                                     int32_t iLine)
{
    const CvxMatrix m = node.TransformEntityToWorld(nullptr);
    // The image of the origin carries the translation. The lambda below subtracts it, so a node
    // that is only moved gives the plain unit axes.
    const CvxVector4D o = m * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    const auto axis = [&m, &o](float x, float y, float z)
    {
        const CvxVector4D p = m * CvxVector4D(x, y, z, 1.0f);
        return CvxVector3D(p.x() - o.x(), p.y() - o.y(), p.z() - o.z());
    };
    const CvxVector3D X = axis(1.0f, 0.0f, 0.0f), Y = axis(0.0f, 1.0f, 0.0f), Z = axis(0.0f, 0.0f, 1.0f);
    constexpr float kTolerance = 5e-6f;
    // Uniform scaling with rotation keeps the three axes equally long and at right angles, so the
    // length differences and the dot products are all about 0. A scale of 2 2 2 gives lengths 2,
    // 2, 2 and passes; 1 1 2 gives a difference of 1 and fails. The dot products catch a shear
    // that leaves the lengths alike.
    const float afDeviations[] = {std::fabs(X.Magnitude() - Y.Magnitude()),
                                  std::fabs(X.Magnitude() - Z.Magnitude()), std::fabs(X * Y),
                                  std::fabs(Y * Z), std::fabs(Z * X)};
    for (const float f : afDeviations)
        if (f > kTolerance)
        {
            WriteCompliance(pErrors, iLine, 36);
            // One entry for the node is enough, however many of the five deviations are too large.
            return;
        }
}

// ---- the checks across fields
// -------------------------------------------------------------------------------

#define VX_DEFINE_NODE_CHECK(Type, Reset)                                                                    \
    void CvxParseVRML##Type##Node::CheckNodeCompliance(CvxDAGNode* pFields, CvxErrorInterface* pErrors)      \
    {                                                                                                        \
        Reset;                                                                                               \
        if (WalkFields(pFields, pErrors))                                                                    \
            TestNode(pErrors);                                                                               \
    }

// The interpolators record their two counts; the test after the walk compares them.
#define VX_DEFINE_INTERPOLATOR_CHECKS(Type, Element, KeyValues, TestCounts)                                  \
    VX_DEFINE_NODE_CHECK(Type, (m_cKeys = -1, m_cKeyValues = -1))                                            \
    void CvxParseVRML##Type##Node::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue, \
                                                   CvxErrorInterface* pErrors, int32_t iLine)                \
    {                                                                                                        \
        if (Is(strField, u"key"))                                                                            \
            m_cKeys = CountOf<SvxVRMLSFFloat>(pValue);                                                       \
        else if (Is(strField, u"keyValue"))                                                                  \
        {                                                                                                    \
            m_cKeyValues = CountOf<Element>(pValue);                                                         \
            KeyValues(pValue, pErrors, iLine);                                                               \
        }                                                                                                    \
        CheckFieldRules(NumberOf<std::remove_pointer_t<decltype(this)>>(), strField, pValue, pErrors,        \
                        iLine);                                                                              \
    }                                                                                                        \
    void CvxParseVRML##Type##Node::TestNode(CvxErrorInterface* pErrors)                                      \
    {                                                                                                        \
        TestCounts;                                                                                          \
    }

namespace
{

// Fills the KeyValues place of the macro for interpolators whose values need no test among
// themselves.
void NoKeyValueTests(CvxParseValue*, CvxErrorInterface*, int32_t) {}

// Consecutive colours of opposite hues make the interpolation pass through grey.
void OppositeHueTest(CvxParseValue* pValue, CvxErrorInterface* pErrors, int32_t iLine)
{
    const auto* pArray = ArrayOf<SvxVRMLSFColor>(pValue);
    if (pArray == nullptr)
        return;
    // Starts at the second colour and looks back, so a field of no colours or one colour writes
    // nothing.
    for (int32_t i = 1; i < pArray->Count(); ++i)
    {
        const CvxObjectColor* pA = (*pArray)[i - 1].pObject();
        const CvxObjectColor* pB = (*pArray)[i].pObject();
        if (pA == nullptr || pB == nullptr)
            continue;
        // The converted colour carries its hue in the component read through Red.
        const float fHueA = CvxColor(pA->Red(), pA->Green(), pA->Blue()).ToHSV().Red();
        const float fHueB = CvxColor(pB->Red(), pB->Green(), pB->Blue()).ToHSV().Red();
        // Red at hue 0 followed by cyan at hue 180 writes the entry. A hue of -1 is kept out of
        // the comparison; otherwise -1 and 179 would count as opposite. The difference must be
        // exactly 180, so nearly opposite colours pass.
        if (fHueA != -1.0f && fHueB != -1.0f && std::fabs(fHueA - fHueB) == 180.0f)
            WriteCompliance(pErrors, iLine, 11);
    }
}

// Lets a rule be written as one expression, which the interpolator macro needs for its TestCounts
// argument.
void WriteIf(bool fFails, CvxErrorInterface* pErrors, int32_t iLine, int32_t iEntry)
{
    if (fFails)
        WriteCompliance(pErrors, iLine, iEntry);
}

// A keyValue count must be a multiple of the key count; with no keys, any keyValue is too many. An absent
// key never fails.
bool IsNotMultiple(int32_t cKeys, int32_t cKeyValues)
{
    // The counter stays at -1 when the walk met no key field.
    if (cKeys < 0)
        return false;
    // Handled apart because a remainder by 0 is undefined.
    if (cKeys == 0)
        return cKeyValues > 0;
    // With 3 keys, 12 values pass and 10 leave a remainder of 1 and fail. An absent keyValue is
    // -1, whose remainder by 3 is -1, so that is reported too.
    return cKeyValues % cKeys != 0;
}

} // namespace

// Both counters start at -1, so an interpolator with neither field has equal counts and writes
// nothing, while 3 keys with 2 values write the entry. The comparison waits for the end of the
// walk because the two fields may come in either order. Coordinate and normal interpolators hold
// several values for each key and so test for a multiple instead.
VX_DEFINE_INTERPOLATOR_CHECKS(ColorInterpolator, SvxVRMLSFColor, OppositeHueTest,
                              WriteIf(m_cKeys != m_cKeyValues, pErrors, Position(), 10))
VX_DEFINE_INTERPOLATOR_CHECKS(OrientationInterpolator, SvxVRMLSFRotation, NoKeyValueTests,
                              WriteIf(m_cKeys != m_cKeyValues, pErrors, Position(), 17))
VX_DEFINE_INTERPOLATOR_CHECKS(PositionInterpolator, SvxVRMLSFVec3F, NoKeyValueTests,
                              WriteIf(m_cKeys != m_cKeyValues, pErrors, Position(), 18))
VX_DEFINE_INTERPOLATOR_CHECKS(ScalarInterpolator, SvxVRMLSFFloat, NoKeyValueTests,
                              WriteIf(m_cKeys != m_cKeyValues, pErrors, Position(), 19))
VX_DEFINE_INTERPOLATOR_CHECKS(CoordinateInterpolator, SvxVRMLSFVec3F, NoKeyValueTests,
                              WriteIf(IsNotMultiple(m_cKeys, m_cKeyValues), pErrors, Position(), 12))
VX_DEFINE_INTERPOLATOR_CHECKS(NormalInterpolator, SvxVRMLSFVec3F, NoKeyValueTests,
                              WriteIf(IsNotMultiple(m_cKeys, m_cKeyValues), pErrors, Position(), 13))
#undef VX_DEFINE_INTERPOLATOR_CHECKS

// ---- LOD: one more level than ranges, ranges increasing from above 0

VX_DEFINE_NODE_CHECK(LOD, (m_cLevels = -1, m_cRanges = 0))

void CvxParseVRMLLODNode::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                          CvxErrorInterface* pErrors, int32_t iLine)
{
    if (Is(strField, u"level"))
        m_cLevels = CountOf<SvxVRMLSFNode>(pValue);
    else if (Is(strField, u"range"))
    {
        // With a value of another type the count becomes 0, so the loop below does not touch the
        // null array.
        const auto* pArray = ArrayOf<SvxVRMLSFFloat>(pValue);
        m_cRanges = pArray != nullptr ? pArray->Count() : 0;
        float fPrevious = 0.0f;
        for (int32_t i = 0; i < m_cRanges; ++i)
        {
            const float f = (*pArray)[i].m_value;
            // Equal neighbours fail as well, and the start at 0 makes a first range of 0 fail. The
            // ranges 10, 20, 20 write the entry for the third value.
            WriteIf(fPrevious >= f, pErrors, iLine, 22);
            fPrevious = f;
        }
    }
    // This runs after both branches and not as an else, because level also has a row in the rule
    // table for the kind of its nodes.
    CheckFieldRules(NumberOf<std::remove_pointer_t<decltype(this)>>(), strField, pValue, pErrors, iLine);
}

void CvxParseVRMLLODNode::TestNode(CvxErrorInterface* pErrors)
{
    // Without ranges any number of levels is accepted. Two ranges need three levels; if level is
    // missing, its counter is -1 and the entry is written.
    WriteIf(m_cRanges != 0 && m_cLevels != m_cRanges + 1, pErrors, Position(), 20);
}

// ---- Background: one more colour than angles, angles in range and not decreasing

// The colour counts start at the fields' defaults: no ground colour, one sky colour (black).
VX_DEFINE_NODE_CHECK(Background,
                     (m_cGroundAngles = 0, m_cGroundColors = 0, m_cSkyAngles = 0, m_cSkyColors = 1))

void CvxParseVRMLBackgroundNode::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                                 CvxErrorInterface* pErrors, int32_t iLine)
{
    // The angle fields are tested for range and order here and leave their counts behind; the
    // colour fields leave only counts. The rule table has no rows for Background, so there is no
    // call to it.
    if (Is(strField, u"groundAngle"))
        m_cGroundAngles = CheckAngles(pValue, kHalfPi, 30, pErrors, iLine);
    else if (Is(strField, u"groundColor"))
        m_cGroundColors = CountOf<SvxVRMLSFColor>(pValue);
    else if (Is(strField, u"skyAngle"))
        m_cSkyAngles = CheckAngles(pValue, kPi, 32, pErrors, iLine);
    else if (Is(strField, u"skyColor"))
        m_cSkyColors = CountOf<SvxVRMLSFColor>(pValue);
}

// No colours and no angles is a valid Background (an empty ground is not drawn, the default has no ground):
// the count rule binds only a field that has colours, or angles that need them.
void CvxParseVRMLBackgroundNode::TestNode(CvxErrorInterface* pErrors)
{
    // Ground and sky follow the same rule and differ only in their entries and in the starting
    // count of colours.
    TestColourCount(m_cGroundColors, m_cGroundAngles, 26, 27, pErrors);
    TestColourCount(m_cSkyColors, m_cSkyAngles, 28, 29, pErrors);
}

void CvxParseVRMLBackgroundNode::TestColourCount(int32_t cColors, int32_t cAngles, int32_t iNoColour,
                                                 int32_t iWrongCount, CvxErrorInterface* pErrors)
{
    // A single skyAngle with an explicitly empty skyColor writes 28. Two angles with the default
    // single colour write 29, as 1 is not 3. No angles with the default colour pass, as 1 is 0 +
    // 1.
    if (cColors == 0)
        WriteIf(cAngles > 0, pErrors, Position(), iNoColour);
    else
        WriteIf(cColors != cAngles + 1, pErrors, Position(), iWrongCount);
}

// ---- PointSet: no colours, or at least one per point

VX_DEFINE_NODE_CHECK(PointSet, (m_cCoords = -1, m_cColors = -1))

void CvxParseVRMLPointSetNode::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                               CvxErrorInterface* pErrors, int32_t iLine)
{
    // The counts come from the Color and Coordinate nodes the fields refer to, not from the
    // PointSet itself. A node of the wrong kind leaves its counter at -1, which switches off the
    // comparison in TestNode.
    if (Is(strField, u"color"))
    {
        if (const CvxEntityID* pNode = NodeOfKind(pValue, evxVRMLKindColor, pErrors, iLine, 82))
            m_cColors = ReferencedArray<SvxVRMLSFColor>(*pNode, u"color").Count();
    }
    else if (Is(strField, u"coord"))
    {
        if (const CvxEntityID* pNode = NodeOfKind(pValue, evxVRMLKindCoordinate, pErrors, iLine, 83))
            m_cCoords = ReferencedArray<SvxVRMLSFVec3F>(*pNode, u"point").Count();
    }
}

void CvxParseVRMLPointSetNode::TestNode(CvxErrorInterface* pErrors)
{
    // Runs only when both nodes were found. Five points with four colours write the entry, while
    // surplus colours are accepted.
    WriteIf(m_cColors != -1 && m_cCoords != -1 && m_cColors < m_cCoords, pErrors, Position(), 84);
}

// ---- IndexedLineSet: polylines of two points or more, indices in range, colour indices matching

VX_DEFINE_NODE_CHECK(IndexedLineSet, (m_cColors = -1, m_fColorPerVertex = 1))

void CvxParseVRMLIndexedLineSetNode::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                                     CvxErrorInterface* pErrors, int32_t iLine)
{
    // The walk only collects the fields here. The rules need coordinates, indices and colours
    // together, and the fields can come in any order, so the testing waits for TestNode.
    if (Is(strField, u"color"))
    {
        if (const CvxEntityID* pNode = NodeOfKind(pValue, evxVRMLKindColor, pErrors, iLine, 96))
        {
            m_aColors = ReferencedArray<SvxVRMLSFColor>(*pNode, u"color");
            // A count other than -1 tells TestNode that a usable Color node was found.
            m_cColors = m_aColors.Count();
        }
    }
    else if (Is(strField, u"coord"))
    {
        if (const CvxEntityID* pNode = NodeOfKind(pValue, evxVRMLKindCoordinate, pErrors, iLine, 97))
            m_aPoints = ReferencedArray<SvxVRMLSFVec3F>(*pNode, u"point");
    }
    else if (Is(strField, u"colorIndex") || Is(strField, u"coordIndex"))
    {
        // The indices are kept in the node for the test after the walk; the target is chosen by
        // the field's name.
        if (const auto* p = ValueOf<CvxVRMLMFValue<SvxVRMLSFInt32>>(pValue))
            (Is(strField, u"colorIndex") ? m_aColorIndex : m_aCoordIndex) = *p;
    }
    else if (Is(strField, u"colorPerVertex"))
    {
        if (const SvxVRMLSFBool* p = ValueOf<SvxVRMLSFBool>(pValue))
            m_fColorPerVertex = p->m_value;
    }
}

void CvxParseVRMLIndexedLineSetNode::TestNode(CvxErrorInterface* pErrors)
{
    const int32_t iLine = Position();
    const int32_t cPoints = m_aPoints.Count();
    const int32_t cCoordIndex = m_aCoordIndex.Count();
    // Does not test the array or the index, so it may be called only with i below the Count of the
    // same array. The loops below keep to that.
    const auto IndexAt = [](const CvxVRMLMFValue<SvxVRMLSFInt32>& a, int32_t i)
    { return (*a.pObject())[i].m_value; };
    // Counts the valid points since the last -1. An index that is out of range writes its own
    // entry and does not count, so with 10 points the run 0, 99, -1 writes 86 and then 85, because
    // only one valid point is left.
    int32_t cRun = 0;
    int32_t cPolylines = 0;
    for (int32_t i = 0; i < cCoordIndex; ++i)
    {
        const int32_t v = IndexAt(m_aCoordIndex, i);
        if (v == -1)
        {
            // Only polylines with at least two valid points are counted, and the colour rules
            // below work with that number.
            if (cRun < 2)
                WriteCompliance(pErrors, iLine, 85);
            else
                ++cPolylines;
            cRun = 0;
        }
        else if (v >= cPoints)
            WriteCompliance(pErrors, iLine, 86);
        else if (v < -1)
            WriteCompliance(pErrors, iLine, 87);
        else
            ++cRun;
    }
    // The last polyline need not end in -1. Two or more points left over still make a polyline,
    // while a single one is too short and is reported below; after a closing -1 the run is 0 and
    // neither applies.
    if (cRun >= 2)
        ++cPolylines;
    WriteIf(cRun == 1, pErrors, iLine, 85);

    // Without a usable Color node the colour rules have nothing to compare with.
    if (m_cColors == -1)
        return;
    const int32_t cColorIndex = m_aColorIndex.Count();
    // One colour for each polyline. Without colour indices the colours are taken in order, so 3
    // polylines with 2 colours write 92.
    if (m_fColorPerVertex == 0)
    {
        if (cColorIndex == 0)
        {
            WriteIf(cPolylines > m_cColors, pErrors, iLine, 92);
            return;
        }
        WriteIf(cColorIndex < cPolylines, pErrors, iLine, 91);
        for (int32_t i = 0; i < cColorIndex; ++i)
        {
            const int32_t v = IndexAt(m_aColorIndex, i);
            // In this mode the colour indices are one for each polyline and have no end markers,
            // so even -1 is wrong.
            if (v < 0)
                WriteCompliance(pErrors, iLine, 93);
            else
                WriteIf(v >= m_cColors, pErrors, iLine, 95);
        }
        return;
    }
    if (cColorIndex == 0)
    {
        // The coordinate indices choose the colours as well: index 5 needs at least 6 colours. The
        // -1 markers pass by themselves, since the number of colours is at least 0 here.
        for (int32_t i = 0; i < cCoordIndex; ++i)
            WriteIf(IndexAt(m_aCoordIndex, i) >= m_cColors, pErrors, iLine, 90);
        return;
    }
    if (cColorIndex < cCoordIndex)
    {
        WriteCompliance(pErrors, iLine, 88);
        // Has to leave here, because the loop below reads both arrays at the same position and
        // would run past the shorter colour indices.
        return;
    }
    for (int32_t i = 0; i < cCoordIndex; ++i)
    {
        const int32_t iCoord = IndexAt(m_aCoordIndex, i);
        const int32_t iColor = IndexAt(m_aColorIndex, i);
        // The end markers must stand at the same places. For coordinates 0 1 -1, the colours 3 4
        // -1 fit, while 3 -1 4 write 89 twice, at the second and the third place.
        if ((iCoord == -1) != (iColor == -1))
            WriteCompliance(pErrors, iLine, 89);
        else
            WriteIf(iColor < -1, pErrors, iLine, 94);
    }
}

// ---- ElevationGrid: heights, colours, normals and texture coordinates against the grid

VX_DEFINE_NODE_CHECK(ElevationGrid,
                     (m_cColors = 0, m_cHeights = 0, m_cNormals = 0, m_cTexCoords = 0, m_fColorPerVertex = 1,
                      m_fNormalPerVertex = 1, m_xDimension = 0, m_zDimension = 0))

void CvxParseVRMLElevationGridNode::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                                    CvxErrorInterface* pErrors, int32_t iLine)
{
    // The three node fields leave the length of the array in the node they refer to; a wrong kind
    // leaves the count at 0, which TestNode takes as not given.
    if (Is(strField, u"color"))
    {
        if (const CvxEntityID* pNode = NodeOfKind(pValue, evxVRMLKindColor, pErrors, iLine, 104))
            m_cColors = ReferencedArray<SvxVRMLSFColor>(*pNode, u"color").Count();
    }
    else if (Is(strField, u"normal"))
    {
        if (const CvxEntityID* pNode = NodeOfKind(pValue, evxVRMLKindNormal, pErrors, iLine, 105))
            m_cNormals = ReferencedArray<SvxVRMLSFVec3F>(*pNode, u"vector").Count();
    }
    else if (Is(strField, u"texCoord"))
    {
        if (const CvxEntityID* pNode = NodeOfKind(pValue, evxVRMLKindTexCoord, pErrors, iLine, 106))
            m_cTexCoords = ReferencedArray<SvxVRMLSFVec2F>(*pNode, u"point").Count();
    }
    else if (Is(strField, u"height"))
        m_cHeights = CountOf<SvxVRMLSFFloat>(pValue);
    else if (Is(strField, u"colorPerVertex") || Is(strField, u"normalPerVertex"))
    {
        if (const SvxVRMLSFBool* p = ValueOf<SvxVRMLSFBool>(pValue))
            (Is(strField, u"colorPerVertex") ? m_fColorPerVertex : m_fNormalPerVertex) = p->m_value;
    }
    else if (Is(strField, u"xDimension") || Is(strField, u"zDimension"))
    {
        const SvxVRMLSFInt32* p = ValueOf<SvxVRMLSFInt32>(pValue);
        if (p == nullptr)
            return;
        const bool fX = Is(strField, u"xDimension");
        (fX ? m_xDimension : m_zDimension) = p->m_value;
        // Each dimension has three entries in a row, for a negative value, 0 and 1. xDimension 1
        // writes 110 and zDimension 1 writes 114; from 2 upwards nothing is written.
        const int32_t iFirst = fX ? 108 : 112;
        WriteIf(p->m_value < 0, pErrors, iLine, iFirst);
        WriteIf(p->m_value == 0, pErrors, iLine, iFirst + 1);
        WriteIf(p->m_value == 1, pErrors, iLine, iFirst + 2);
    }
    else
        CheckFieldRules(NumberOf<std::remove_pointer_t<decltype(this)>>(), strField, pValue, pErrors, iLine);
}

void CvxParseVRMLElevationGridNode::TestNode(CvxErrorInterface* pErrors)
{
    // In 64 bits: a 32-bit product of two large dimensions can wrap to a count a field has.
    const int64_t cGrid = int64_t(m_xDimension) * m_zDimension;
    // A grid of 3 by 4 points has 12 heights and 2 * 3 = 6 faces. Values given per vertex are
    // compared with the first number and values per face with the second.
    const int64_t cFaces = (int64_t(m_zDimension) - 1) * (int64_t(m_xDimension) - 1);
    const int32_t iLine = Position();
    // The heights must match exactly, while colours, normals and texture coordinates only have to
    // be enough. With none of these fields given, 0 equals 0 and nothing is written.
    WriteIf(m_cHeights != cGrid, pErrors, iLine, 98);
    // A count of 0 means that no colours were given, which is allowed. On the 3 by 4 grid, 8
    // colours write 99 per vertex but are enough for the 6 faces.
    if (m_cColors != 0)
        WriteIf(m_fColorPerVertex != 0 ? m_cColors < cGrid : m_cColors < cFaces, pErrors, iLine,
                m_fColorPerVertex != 0 ? 99 : 100);
    if (m_cNormals != 0)
        WriteIf(m_fNormalPerVertex != 0 ? m_cNormals < cGrid : m_cNormals < cFaces, pErrors, iLine,
                m_fNormalPerVertex != 0 ? 101 : 102);
    WriteIf(m_cTexCoords != 0 && m_cTexCoords < cGrid, pErrors, iLine, 103);
}

// ---- Extrusion: one orientation and scale, or one per spine point

VX_DEFINE_NODE_CHECK(Extrusion, (m_cOrientations = 0, m_cScales = 0, m_cSpines = 0))

void CvxParseVRMLExtrusionNode::CheckCompliance(const CvxConstantString& strField, CvxParseValue* pValue,
                                                CvxErrorInterface* pErrors, int32_t iLine)
{
    // Tested on the spot, since no other field depends on its count. An Extrusion that does not
    // write crossSection never gets here, so leaving it out is not reported.
    if (Is(strField, u"crossSection"))
        WriteIf(CountOf<SvxVRMLSFVec2F>(pValue) == 0, pErrors, iLine, 119);
    else if (Is(strField, u"orientation"))
        m_cOrientations = CountOf<SvxVRMLSFRotation>(pValue);
    else if (Is(strField, u"scale"))
        m_cScales = CountOf<SvxVRMLSFVec2F>(pValue);
    else if (Is(strField, u"spine"))
    {
        // Kept for TestNode as well, which measures the orientations and scales against it.
        m_cSpines = CountOf<SvxVRMLSFVec3F>(pValue);
        WriteIf(m_cSpines == 0, pErrors, iLine, 120);
    }
    else
        CheckFieldRules(NumberOf<std::remove_pointer_t<decltype(this)>>(), strField, pValue, pErrors, iLine);
}

void CvxParseVRMLExtrusionNode::TestNode(CvxErrorInterface* pErrors)
{
    // 0 stands for a field that was not given, and 1 for a single value shared by all spine
    // points. With 5 spine points, 0, 1 or 5 scales pass and 3 write 117.
    const auto IsSpineCount = [this](int32_t c) { return c == m_cSpines || c == 0 || c == 1; };
    WriteIf(!IsSpineCount(m_cOrientations), pErrors, Position(), 116);
    WriteIf(!IsSpineCount(m_cScales), pErrors, Position(), 117);
}

#undef VX_DEFINE_NODE_CHECK

// Works on the nodes in the world and not on parse nodes, so it reads the current field values
// from the event tables. It uses the rule table but applies only the two node-kind tests.
void CheckFieldsNaming(CvxWorld& world, const std::vector<int32_t>& aidNodes, CvxErrorInterface* pErrors)
{
    if (aidNodes.empty())
        return;
    // Entity numbers count within one world, so the world is compared too; the same number in
    // another world is a different node.
    auto fNamed = [&](const CvxEntityID& id)
    {
        return id.WorldID() == world.ID() &&
               std::find(aidNodes.begin(), aidNodes.end(), id.ID()) != aidNodes.end();
    };
    for (int32_t id = 1; id < world.cAttributeSlots(); ++id)
    {
        CvxAttrEventInfo* pTable = EventTable(world.FindEntity(id));
        // Entities without an event table and PROTO instances have no rules to apply and are
        // passed over.
        if (pTable == nullptr || pTable->NodeIsProto() != 0)
            continue;
        for (const SvxNamedRule& named : RulesOf(pTable->NodeType()))
        {
            const SvxFieldRule& rule = *named.pRule;
            CvxVRMLEvent* pEvent = pTable->FindEvent(named.strField);
            if (pEvent == nullptr)
                continue;
            // The type is compared before GetValue for the same reason as in ReferencedArray: the
            // target and its size must match what the field holds.
            if (rule.test == NodeKind && pEvent->EventType() == evxSFNode)
            {
                SvxVRMLSFNode node;
                pEvent->GetValue(&node, VRMLValueSize(evxSFNode));
                // Only references to the nodes in question are judged, so a field that was already
                // reported for another node is not reported again.
                if (fNamed(node) && !IsKind(node, rule.uKind))
                    WriteCompliance(pErrors, 0, rule.iEntry);
            }
            else if (rule.test == NodeKindEach && pEvent->EventType() == evxMFNode)
            {
                CvxVRMLMFValue<SvxVRMLSFNode> nodes(kVRMLNoValue);
                pEvent->GetValue(&nodes, VRMLValueSize(evxMFNode));
                // Each matching element is judged by itself, so a Switch that lists the same
                // unsuitable node twice writes the entry twice.
                for (int32_t i = 0; i < nodes.Count(); ++i)
                    if (fNamed(nodes.pObject()->At(i)) && !IsKind(nodes.pObject()->At(i), rule.uKind))
                        WriteCompliance(pErrors, 0, rule.iEntry);
            }
        }
    }
}

} // namespace Quillomere
