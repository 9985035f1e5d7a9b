// The registration steps, entity lists and viewer look-up that the grouping and viewer-dependent nodes share.
#include "VRMLNodes/nodeparts.h"

#include "VRMLNodes/browser.h"

#include "Core/base/locks.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <cmath>

namespace Quillomere
{

CvxMatrix AxisRotation(float fAngle, const CvxVector3D& vAxis)
{
    if (vAxis.Magnitude2() == 0.0f)
        return CvxMatrix(evxMatrixIdent);
    return CvxMatrix(fAngle, vAxis);
}

bool UnitOf(const CvxVector3D& v, CvxVector3D& vUnit)
{
    const float f = std::sqrt(v.Magnitude2());
    if (!(f > 0.0f) || !std::isfinite(f))
        return false;
    vUnit = v / f;
    return true;
}

// ---- lists ------------------------------------------------------------------------------------------------

void RenumberEntities(CvxNodeEntityList& aid, const CvxRenumber& renumber)
{
    for (int32_t i = aid.Count() - 1; i >= 0; --i)
        aid.Data()[i].Renumber(renumber);
}

void RelinkShown(const CvxNodeEntityList& aid, CvxEntity* pOwner, int32_t iShown, CvxEntityID& idShown)
{
    if (pOwner == nullptr)
        return;
    CvxWorld* pWorld = pOwner->World();
    CvxWriteLock lock(pWorld != nullptr ? &pWorld->Lock() : nullptr);
    const auto detach = [pOwner](const CvxEntityID& id)
    {
        CvxEntity* pEntity = id.pEntity();
        if (pEntity != nullptr && pEntity->FindParentLink(pOwner) != nullptr)
            pEntity->UnLink(pOwner);
    };
    for (int32_t i = 0; i < aid.Count(); ++i)
        detach(aid.At(i));
    detach(idShown);
    idShown = CvxEntityID();
    if (iShown < 0 || iShown >= aid.Count())
        return;
    CvxEntity* pShown = aid.At(iShown).pEntity();
    if (pShown != nullptr && !pShown->fIsAncestorOrSelf(pOwner))
    {
        pShown->LinkLastChild(pOwner);
        idShown = aid.At(iShown);
    }
}

// ---- the viewer -------------------------------------------------------------------------------------------

CvxEntity* BoundViewpointEntity()
{
    const CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
    if (pBrowser == nullptr)
        return nullptr;
    const CvxEntityID id = pBrowser->idViewpoint();
    if (id.WorldID() == 0 || id.ID() == 0)
        return nullptr;
    return id.pEntity();
}

bool ViewerToWorld(CvxMatrix& m)
{
    CvxEntity* pViewpoint = BoundViewpointEntity();
    if (pViewpoint == nullptr)
        return false;
    CvxAttribute* pCamera = nullptr;
    if (CvxRegistry* pRegistry = CvxCore::pRegistry())
    {
        CvxRegistryReadLock lock(pRegistry);
        if (const auto* pCameraType = dynamic_cast<const CvxAttributeDescription*>(
                pRegistry->Find(CvxString(u"Attributes/Camera/Standard"))))
            pCamera = pViewpoint->FindAttributeType(pCameraType->ID());
    }
    if (pCamera == nullptr)
        return false;
    CvxPropertyValueMatrix cameraToEntity;
    try
    {
        pCamera->GetNamedPropertyValue(CvxString(u"InverseViewLeft"), &cameraToEntity);
    }
    catch (const XvxPropertyValue&)
    {
        return false;
    }
    m = pViewpoint->TransformEntityToWorld(nullptr) * cameraToEntity.Matrix();
    return true;
}

} // namespace Quillomere
