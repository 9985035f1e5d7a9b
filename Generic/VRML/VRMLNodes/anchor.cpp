// The Anchor's stored lists: description, properties and copies.
#include "VRMLNodes/anchor.h"

#include "VRMLNodes/nodeparts.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

// Binds the Anchor's two string lists to numbered, array-valued properties and builds the
// attribute's description table from those rows, so that generic property code reaches the lists
// by name or number; registering and removing that description is left to the routines of the
// attribute kind.
template <>
struct TvxPropertyRows<CvxAttrVRMLAnchor>
{
    using C = CvxAttrVRMLAnchor;
    // The URL and Parameter rows bind private members, which compiles only because the class
    // declares this struct its friend.
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"URL", C::kPropURL, evxPropString | evxPropArray, evxUsageAll, 0,
         Bind<C, CvxNodeListElements, &C::m_astrURL>()},
        {"Parameter", C::kPropParameter, evxPropString | evxPropArray, evxUsageAll, 0,
         Bind<C, CvxNodeListElements, &C::m_astrParameter>()},
    };
};

const SvxAttributeTable CvxAttrVRMLAnchor::kTable = AttributeTable<TvxPropertyRows<CvxAttrVRMLAnchor>::kRows>(
    RegistryPaths::Narrow::kAttrStorageAnchorVRML, "VRML Anchor", "VRMLAnchor");

void CvxAttrVRMLAnchor::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrVRMLAnchor::RemoveDescription()
{
    RemoveKind();
}

CvxAttrVRMLAnchor::CvxAttrVRMLAnchor(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

} // namespace Quillomere
