// "Attributes/Storage/Anchor/VRML": the URL and parameter lists of a VRML Anchor.
#pragma once

#include "VRMLNodes/nodeparts.h"

#include "Core/base/ustring.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"

#include <cstdint>

namespace Quillomere
{

// Stores the two string lists and nothing else: the pointing-device code recognises an Anchor by its node
// type and reads the lists through the properties. Both lists are empty when new, as VRML97's defaults are
// (a list that starts with one empty string cannot come back from a scene file as it was, since an empty
// list is not written, and an anchor to "" would open its own file again); reading or writing an element at
// or past the end grows the list to it with empty strings.
class CvxAttrVRMLAnchor : public TvxAttributeKind<CvxAttrVRMLAnchor>
{
public:
    static constexpr int32_t kPropURL = 1, kPropParameter = 2;

    static const SvxAttributeTable kTable;
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    explicit CvxAttrVRMLAnchor(CvxEntity* pEntity);
    CvxAttrVRMLAnchor(const CvxAttrVRMLAnchor&) = default;

    const TvxNodeList<CvxString>& astrURL() const noexcept { return m_astrURL; }
    const TvxNodeList<CvxString>& astrParameter() const noexcept { return m_astrParameter; }

private:
    friend struct TvxPropertyRows<CvxAttrVRMLAnchor>;

    TvxNodeList<CvxString> m_astrURL;
    TvxNodeList<CvxString> m_astrParameter;
};

} // namespace Quillomere
