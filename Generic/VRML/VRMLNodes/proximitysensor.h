// "Attributes/Updatable/ProximitySensor/VRML": a VRML ProximitySensor, which follows the viewer through its
// box at every update.
#pragma once

#include "VRMLNodes/vrmlevent.h"

#include "Core/base/matrix.h"
#include "Core/base/ustring.h"
#include "Core/base/vector.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

class CvxModule;

// At each Update the viewer's movement since the previous time stamp is clipped against the box at every
// place the sensor's entity occurs in the graph (each path up to a root is one instance, with a key of entity
// IDs such as "12/7"); entering and leaving raise isActive, enterTime and exitTime at the interpolated times,
// a viewer inside raises position_changed and, when it turned, orientation_changed, all on the sensor's
// entity. The viewer advances once per time stamp for every sensor together.
class CvxAttrVRMLProximitySensor : public TvxAttributeKind<CvxAttrVRMLProximitySensor, CvxUpdatableInterface>
{
public:
    static constexpr int32_t kPropCenter = 1, kPropSize = 2, kPropEnabled = 3;
    // Instances a sensor follows per update at most: a node used again and again below other reused nodes
    // multiplies its paths, and past this many the rest are left out (with one warning per sensor).
    static constexpr int32_t kMaxInstances = 1024;

    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    // The description, and the public symbols of the five eventOuts (found, or made owned by pModule).
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();
    // Forgets the shared viewer (the time stamps and eye positions), as at load.
    static void ResetViewer();

    explicit CvxAttrVRMLProximitySensor(CvxEntity* pEntity);
    // A copy with the box, the switch, the state and the last orientation; it follows no viewer yet.
    CvxAttrVRMLProximitySensor(const CvxAttrVRMLProximitySensor& a);

    int32_t IsActiveState() const noexcept { return m_fActive; }

    void Update(double dNow, CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrVRMLProximitySensor>;

    struct SvxInstance
    {
        CvxMatrix mWorldToSensor;
        std::string strKey;
    };

    // The instances of pEntity (world-to-entity matrices and keys), appended to aInstances, at most
    // kMaxInstances; false when some were left out.
    static bool CollectInstances(const CvxEntity* pEntity, std::vector<SvxInstance>& aInstances,
                                 int32_t iDepth);
    // Enters, leaves or moves inside the box for one instance; true when the viewer ends inside.
    bool FollowInstance(const SvxInstance& instance, const CvxVector3D& b, double dNow);
    void RaiseOrientation(const CvxMatrix& mCameraToSensor, double dNow);
    void Raise(int32_t idSymbol, const void* pData, int32_t cSize, double dTime);

    CvxVector3D m_vecCenter;
    CvxVector3D m_vecSize;
    int32_t m_fEnabled = 1;
    int32_t m_fActive = 0;
    CvxVector3D m_vecLastAxis;
    float m_fLastAngle = 0.0f;
    bool m_fWarnedInstances = false;
    // The viewer's position relative to Center at the previous update, by instance key.
    std::unordered_map<std::string, CvxVector3D> m_previous;
};

} // namespace Quillomere
