// The twenty VRML value types: names, the single values as property values, the native-property writers and
// the "Value" property of the event descriptions.
#include "VRMLNodes/vrmlvalues.h"

#include "Core/model/propvalue.h"

namespace Quillomere
{

namespace
{

// One table of the type names, in code order.
const CvxConstantString kTypeNames[kVRMLTypeCount] = {
    CvxConstantString(u"SFBool"),     CvxConstantString(u"SFColor"),  CvxConstantString(u"SFFloat"),
    CvxConstantString(u"SFImage"),    CvxConstantString(u"SFInt32"),  CvxConstantString(u"SFNode"),
    CvxConstantString(u"SFRotation"), CvxConstantString(u"SFString"), CvxConstantString(u"SFTime"),
    CvxConstantString(u"SFVec2f"),    CvxConstantString(u"SFVec3f"),  CvxConstantString(u"MFColor"),
    CvxConstantString(u"MFFloat"),    CvxConstantString(u"MFInt32"),  CvxConstantString(u"MFNode"),
    CvxConstantString(u"MFRotation"), CvxConstantString(u"MFString"), CvxConstantString(u"MFTime"),
    CvxConstantString(u"MFVec2f"),    CvxConstantString(u"MFVec3f"),
};
// A named object, because VRMLTypeName returns a reference that must stay valid for codes outside
// the table as well.
const CvxConstantString kNoTypeName(u"");

// The value a shared value's object holds, or D's default for the null handle. (No default object is kept:
// every object counts among the live ones.)
template <class D, class O>
D ValueOrDefault(const TvxVRMLShared<O>& v)
{
    // For types whose object converts straight to D; a rotation is read through Value() instead
    // and handles its null itself.
    const O* p = v.pObject();
    return p != nullptr ? D(*p) : D();
}

// Replaces the object instead of writing into it, so other holders of the old one keep their
// value. The arguments go to O's constructor as they are.
template <class O, class... A>
void Assign(TvxVRMLShared<O>& v, A&&... arguments)
{
    v = TvxVRMLShared<O>(new O(std::forward<A>(arguments)...));
}

} // namespace

const CvxConstantString& VRMLTypeName(EvxEventType type) noexcept
{
    // The lower bound matters as much as the upper one: evxNoEventType is -1 and would index
    // before the table.
    return type >= 0 && type < kVRMLTypeCount ? kTypeNames[type] : kNoTypeName;
}

// ---- single values as property values ---------------------------------------------------------------------

void GetValueProperty(const SvxVRMLSFBool& v, CvxPropertyValue* pValue)
{
    pValue->SetInt(v.m_value);
}

void GetValueProperty(const SvxVRMLSFInt32& v, CvxPropertyValue* pValue)
{
    pValue->SetInt(v.m_value);
}

void GetValueProperty(const SvxVRMLSFFloat& v, CvxPropertyValue* pValue)
{
    pValue->SetFloat(v.m_value);
}

void GetValueProperty(const SvxVRMLSFTime& v, CvxPropertyValue* pValue)
{
    pValue->SetDouble(v.m_value);
}

void GetValueProperty(const SvxVRMLSFNode& v, CvxPropertyValue* pValue)
{
    pValue->SetEntityID(v);
}

void GetValueProperty(const SvxVRMLSFColor& v, CvxPropertyValue* pValue)
{
    pValue->SetColor(ValueOrDefault<CvxTransparentColor>(v));
}

void GetValueProperty(const SvxVRMLSFRotation& v, CvxPropertyValue* pValue)
{
    const CvxObjectStruct<SvxVRMLSFRotationStruct>* p = v.pObject();
    // The null handle reads as the structure's default, axis (0, 1, 0) and angle 0, so a reader
    // still gets a usable axis. The angle travels as the fourth component.
    const SvxVRMLSFRotationStruct r = p != nullptr ? p->Value() : SvxVRMLSFRotationStruct();
    pValue->SetVector4D(CvxVector4D(r.m_x, r.m_y, r.m_z, r.m_fAngle));
}

void GetValueProperty(const SvxVRMLSFString& v, CvxPropertyValue* pValue)
{
    pValue->SetString(ValueOrDefault<CvxString>(v));
}

void GetValueProperty(const SvxVRMLSFVec2F& v, CvxPropertyValue* pValue)
{
    const CvxVector2D vec = ValueOrDefault<CvxVector2D>(v);
    pValue->SetVector3D(CvxVector3D(vec.x(), vec.y(), 0.0f));
}

void GetValueProperty(const SvxVRMLSFVec3F& v, CvxPropertyValue* pValue)
{
    pValue->SetVector3D(ValueOrDefault<CvxVector3D>(v));
}

void SetValueProperty(SvxVRMLSFBool& v, const CvxPropertyValue& value)
{
    // Any non-zero integer is stored as 1, so a written 5 reads back as 1 and two true values
    // compare equal as integers.
    v.m_value = value.Int() != 0 ? 1 : 0;
}

void SetValueProperty(SvxVRMLSFInt32& v, const CvxPropertyValue& value)
{
    v.m_value = value.Int();
}

void SetValueProperty(SvxVRMLSFFloat& v, const CvxPropertyValue& value)
{
    v.m_value = value.Float();
}

void SetValueProperty(SvxVRMLSFTime& v, const CvxPropertyValue& value)
{
    v.m_value = value.Double();
}

void SetValueProperty(SvxVRMLSFNode& v, const CvxPropertyValue& value)
{
    v = value.EntityID();
}

void SetValueProperty(SvxVRMLSFColor& v, const CvxPropertyValue& value)
{
    Assign(v, value.Color());
}

void SetValueProperty(SvxVRMLSFRotation& v, const CvxPropertyValue& value)
{
    const CvxVector4D& vec = value.Vector4D();
    // The fourth component is taken as the angle in radians. The axis is stored as given, without
    // being normalised.
    Assign(v, SvxVRMLSFRotationStruct{vec.x(), vec.y(), vec.z(), vec.h()});
}

void SetValueProperty(SvxVRMLSFString& v, const CvxPropertyValue& value)
{
    Assign(v, value.String());
}

void SetValueProperty(SvxVRMLSFVec2F& v, const CvxPropertyValue& value)
{
    const CvxVector3D& vec = value.Vector3D();
    // The third component is dropped: (1, 2, 3) is stored as (1, 2) and reads back as (1, 2, 0).
    Assign(v, vec.x(), vec.y());
}

void SetValueProperty(SvxVRMLSFVec3F& v, const CvxPropertyValue& value)
{
    Assign(v, value.Vector3D());
}

// ---- native writers ---------------------------------------------------------------------------------------

CvxVRMLNativePath::CvxVRMLNativePath(const CvxContiguousArray<int32_t>& path) noexcept
{
    // A path longer than any a property can have names nothing an attribute could take.
    if (path.Count() > kVRMLMaxNativePath)
        return;
    // Until here the count is 0, which is how a rejected path reports itself as empty. The buffer
    // has 64 + 8 entries, all zero at first, so even a path of 64 IDs is followed by eight zeros.
    m_c = path.Count();
    for (int32_t i = 0; i < m_c; ++i)
        m_a[i] = path.Data()[i];
}

void WriteNativeProperty(CvxAttributeComponent& attribute, const int32_t* pPath,
                         const CvxPropertyValue& value)
{
    // Only XvxPropertyValue is absorbed; other exceptions pass to the caller. Since the refusal
    // ends here, a loop writing array elements goes on with the next element after one is refused.
    try
    {
        attribute.SetPropertyValue(pPath, value);
    }
    catch (const XvxPropertyValue&)
    {
        // A property the attribute does not have, or not of this kind: nothing mirrors the value there.
    }
}

void WriteNativeCount(CvxAttributeComponent& attribute, const int32_t* pPath, int32_t cElements)
{
    // A plain property value, without a time, unlike the element writes that follow it.
    WriteNativeProperty(attribute, pPath, CvxPropertyValueInt(cElements));
}

namespace
{

// The array handed to the attribute's whole-array writer; a refusal counts as taken, as a refused element
// write is skipped.
template <class T>
bool WriteNativeWhole(CvxAttributeComponent& attribute, const int32_t* pPath, const T* p, int32_t c,
                      bool (CvxAttributeComponent::*pfnSet)(const int32_t*, const T*, int32_t))
{
    // False tells the caller to write the count and then each element. Such an array must go that
    // way, so that each write past the limit is refused on its own while the rest is still
    // offered.
    if (c > kMaxElements)
        return false;
    try
    {
        // The attribute itself may answer false, which leads to the same element-by-element
        // writing. A whole-array write carries no time; the element writes do.
        return (attribute.*pfnSet)(pPath, p, c);
    }
    catch (const XvxPropertyValue&)
    {
        // Answering false here would make the caller repeat the refused array as a count and
        // single elements.
        return true;
    }
}

} // namespace

bool WriteNativeInts(CvxAttributeComponent& attribute, const int32_t* pPath, const int32_t* pai, int32_t c)
{
    return WriteNativeWhole(attribute, pPath, pai, c, &CvxAttributeComponent::SetIntArray);
}

bool WriteNativeVectors(CvxAttributeComponent& attribute, const int32_t* pPath, const CvxVector3D* pavec,
                        int32_t c)
{
    // The vectors must already be three-dimensional: callers widen 2D values with z 0 into a
    // temporary array first.
    return WriteNativeWhole(attribute, pPath, pavec, c, &CvxAttributeComponent::SetVectorArray);
}

// ---- the "Value" property ---------------------------------------------------------------------------------

void DescribeValueProperty(CvxDescription* pDescription, int32_t type, int32_t count)
{
    // The count is 1 for a single value and 0 for an MF value, where 0 stands for an open length.
    new CvxAttributeProperty(pDescription, CvxString(u"Value"), type, evxUsageAllButNotSaved, kPropIDValue,
                             count);
}

void TvxVRMLValueProperty<SvxVRMLSFImage>::Describe(CvxDescription* pDescription)
{
    // The group carries the "Value" ID, but its members are addressed by their own IDs at the
    // start of the path: the width is at {7}, not at {2, 7}. Get and Set therefore switch on the
    // first ID alone.
    auto* pGroup = new CvxAttributeProperty(pDescription, CvxString(u"Value"), evxPropGroup,
                                            evxUsageAllButNotSaved, kPropIDValue, 1);
    new CvxAttributeProperty(pGroup, CvxString(u"Width"), evxPropInt, evxUsageAllButNotSaved,
                             kPropIDImageWidth, 1);
    new CvxAttributeProperty(pGroup, CvxString(u"Height"), evxPropInt, evxUsageAllButNotSaved,
                             kPropIDImageHeight, 1);
    new CvxAttributeProperty(pGroup, CvxString(u"Components"), evxPropInt, evxUsageAllButNotSaved,
                             kPropIDImageComponents, 1);
    new CvxAttributeProperty(pGroup, CvxString(u"Pixels"), evxPropInt | evxPropArray, evxUsageAllButNotSaved,
                             kPropIDImagePixels, 0);
}

void TvxVRMLValueProperty<SvxVRMLSFImage>::Get(const SvxVRMLSFImage& v, const int32_t* pPath,
                                               CvxPropertyValue* pValue)
{
    // Reading never creates an object for the null handle, whereas writing does. With no image,
    // {10, -1} answers a count of 0, while {10, 3} leaves pValue as the caller passed it.
    const CvxObjectStruct<SvxVRMLSFImageStruct>* p = v.pObject();
    if (p == nullptr)
    {
        // The empty image: every member 0, no pixels.
        if (pPath[0] != kPropIDImagePixels || pPath[1] == -1)
            pValue->SetInt(0);
        return;
    }
    const SvxVRMLSFImageStruct& image = p->Value();
    switch (pPath[0])
    {
    case kPropIDImageWidth:
        pValue->SetInt(image.m_cWidth);
        break;
    case kPropIDImageHeight:
        pValue->SetInt(image.m_cHeight);
        break;
    case kPropIDImageComponents:
        pValue->SetInt(image.m_cComponents);
        break;
    case kPropIDImagePixels:
        // The second ID selects the count (-1) or one pixel; an index outside the array leaves
        // pValue unchanged.
        GetArrayProperty(image.m_pixels.pObject(), pPath, pValue);
        break;
    default:
        break;
    }
}

void TvxVRMLValueProperty<SvxVRMLSFImage>::Set(SvxVRMLSFImage& v, const int32_t* pPath,
                                               const CvxPropertyValue& value)
{
    switch (pPath[0])
    {
    case kPropIDImageWidth:
        // Mutable comes before the write so that a record shared with other holders is copied and
        // theirs stays as it was. Once this value is the sole holder, the following member writes
        // go into the same record. Each member is stored on its own, so they may arrive in any
        // order.
        v.Mutable().Value().m_cWidth = value.Int();
        break;
    case kPropIDImageHeight:
        v.Mutable().Value().m_cHeight = value.Int();
        break;
    case kPropIDImageComponents:
        v.Mutable().Value().m_cComponents = value.Int();
        break;
    case kPropIDImagePixels:
        // Sharing is undone at two levels. Copying the record still shares its pixel array, so
        // SetArrayProperty makes that array this image's own before changing it. For example, {10,
        // -1} with 6 sets six pixels, then {10, 2} writes the third; a write at {10, 8} would grow
        // the array.
        SetArrayProperty(v.Mutable().Value().m_pixels, pPath, value);
        break;
    // The group's own ID, 2, also ends here: it holds no value apart from its members.
    default:
        break;
    }
}

} // namespace Quillomere
