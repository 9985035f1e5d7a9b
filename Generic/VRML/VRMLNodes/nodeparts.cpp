// The registration steps, entity lists, attribute look-ups by path and viewer look-up that the grouping and
// viewer-dependent nodes share.
#include "VRMLNodes/nodeparts.h"

#include "VRMLNodes/browser.h"

#include "Core/base/locks.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <cmath>

namespace Quillomere
{

// Small helpers for the node attributes: guarded vector maths, upkeep of the entity lists,
// registry look-ups and the viewer's matrix. Look-ups that fail answer with null, -1 or false and
// leave the caller to cope. RelinkShown keeps the tree and idShown in step, so a caller must hand
// back the same idShown each time. The viewer path runs from the browser's bound viewpoint ID to
// its entity, then to a camera found by description path or by interface, and ends in
// ViewerToWorld, which multiplies the two matrices.
CvxMatrix AxisRotation(float fAngle, const CvxVector3D& vAxis)
{
    if (vAxis.Magnitude2() == 0.0f)
        return CvxMatrix(evxMatrixIdent);
    return CvxMatrix(fAngle, vAxis);
}

bool UnitOf(const CvxVector3D& v, CvxVector3D& vUnit)
{
    const float f = std::sqrt(v.Magnitude2());
    // The negated comparison also catches NaN, and an infinite length, as when the squares
    // overflow, fails the second test. For v = (3, 0, 4), f is 5 and the unit vector is (0.6, 0,
    // 0.8).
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
    // An owner outside any world gives the lock a null pointer. Otherwise it is held to the end of
    // the function, so readers under the same lock see the detaching and the linking as one
    // change.
    CvxWriteLock lock(pWorld != nullptr ? &pWorld->Lock() : nullptr);
    const auto detach = [pOwner](const CvxEntityID& id)
    {
        // The parent link is looked up first, so an entity that is gone, or that hangs elsewhere
        // only, is left as it is.
        CvxEntity* pEntity = id.pEntity();
        if (pEntity != nullptr && pEntity->FindParentLink(pOwner) != nullptr)
            pEntity->UnLink(pOwner);
    };
    for (int32_t i = 0; i < aid.Count(); ++i)
        detach(aid.At(i));
    detach(idShown);
    // Cleared before the index is tested, so that an index naming no entry, such as -1, leaves
    // nothing linked and nothing remembered.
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

// ---- registry look-ups ------------------------------------------------------------------------------------

int32_t AttributeDescriptionID(const char16_t* pszPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return -1;
    // Only the ID leaves this scope, so no pointer to a description is used after the lock is
    // released.
    CvxRegistryReadLock lock(pRegistry);
    const auto* pDescription =
        dynamic_cast<const CvxAttributeDescription*>(pRegistry->Find(CvxString(pszPath)));
    return pDescription != nullptr ? pDescription->ID() : -1;
}

CvxAttribute* AttributeOfPath(const CvxEntity* pEntity, const char16_t* pszPath)
{
    const int32_t idType = AttributeDescriptionID(pszPath);
    return pEntity != nullptr && idType >= 0 ? pEntity->FindAttributeType(idType) : nullptr;
}

// ---- the viewer -------------------------------------------------------------------------------------------

namespace
{

// The camera-to-entity matrix of the viewpoint entity's camera of that kind; false when it has none.
bool CameraToEntity(const CvxEntity& viewpoint, EvxViewerCamera camera, CvxMatrix& m)
{
    if (camera == evxViewerFirstCamera)
    {
        const SvxInterfaceIndexCount* pCameras = viewpoint.FindInterfaceType(CvxCameraInterface::Type());
        if (pCameras == nullptr || pCameras->n < 1)
            return false;
        m = pCameras->Interface<CvxCameraInterface>(0)->InverseViewLeft(nullptr);
        return true;
    }
    CvxAttribute* pCamera = AttributeOfPath(&viewpoint, kStandardCameraPath);
    if (pCamera == nullptr)
        return false;
    CvxPropertyValueMatrix cameraToEntity;
    try
    {
        // Read into a local value, so a camera that refuses the property leaves m unchanged.
        pCamera->GetNamedPropertyValue(CvxString(u"InverseViewLeft"), &cameraToEntity);
    }
    catch (const XvxPropertyValue&)
    {
        return false;
    }
    m = cameraToEntity.Matrix();
    return true;
}

} // namespace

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

bool ViewerToWorld(EvxViewerCamera camera, CvxMatrix& m)
{
    CvxEntity* pViewpoint = BoundViewpointEntity();
    CvxMatrix mCameraToEntity;
    if (pViewpoint == nullptr || !CameraToEntity(*pViewpoint, camera, mCameraToEntity))
        return false;
    m = pViewpoint->TransformEntityToWorld(nullptr) * mCameraToEntity;
    return true;
}

} // namespace Quillomere
