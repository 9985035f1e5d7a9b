// "Attributes/Storage/Anchor/VRML": the URL and parameter lists of a VRML Anchor.
#pragma once

#include "VRMLNodes/nodeparts.h"

#include "Core/base/ustring.h"
#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

// Stores the two string lists and nothing else: the pointing-device code recognises an Anchor by its node
// type and reads the lists through the properties. Both lists are empty when new, as VRML97's defaults are
// (a list that starts with one empty string cannot come back from a scene file as it was, since an empty
// list is not written, and an anchor to "" would open its own file again); reading or writing an element at
// or past the end grows the list to it with empty strings.
class CvxAttrVRMLAnchor : public CvxAttribute
{
public:
    static constexpr int32_t kPropURL = 1, kPropParameter = 2;

    static inline int32_t m_Type = 0;
    static void RegisterDescription();
    static void RemoveDescription();
    static CvxAttribute* Create(CvxEntity* pEntity);

    explicit CvxAttrVRMLAnchor(CvxEntity* pEntity);
    CvxAttrVRMLAnchor(const CvxAttrVRMLAnchor&) = default;

    const TvxNodeList<CvxString>& astrURL() const noexcept { return m_astrURL; }
    const TvxNodeList<CvxString>& astrParameter() const noexcept { return m_astrParameter; }

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override;
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

private:
    TvxNodeList<CvxString>* pList(int32_t idProperty) noexcept;

    TvxNodeList<CvxString> m_astrURL;
    TvxNodeList<CvxString> m_astrParameter;
};

} // namespace Quillomere
