// The ProximitySensor: its description, the shared viewer, the instances of its entity and the clipping of
// the viewer's movement against its box.
#include "VRMLNodes/proximitysensor.h"

#include "VRMLNodes/nodedescription.h"
#include "VRMLNodes/nodeparts.h"
#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/vrmlvalues.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

constexpr const char16_t* kRotationSignature = u"(ovrmlSFRotation{&f,&f,&f,&f})v";
// How deep the paths from a sensor to its roots are followed; a deeper graph is cut there.
constexpr int32_t kMaxDepth = 1024;
constexpr int32_t kInstanceWarning = 10000;

CvxOwnedSymbol s_isActive(u"isActive", u"(i)v");
CvxOwnedSymbol s_positionChanged(u"position_changed", u"(j)v");
CvxOwnedSymbol s_orientationChanged(u"orientation_changed", kRotationSignature);
CvxOwnedSymbol s_enterTime(u"enterTime", u"(d)v");
CvxOwnedSymbol s_exitTime(u"exitTime", u"(d)v");

// The viewer every proximity sensor follows: advanced once per new time stamp by whichever sensor sees it
// first. Sensors run on the world-update thread only.
struct SvxViewer
{
    double dTime = -1.0;
    double dPreviousTime = -1.0;
    CvxVector3D vecEye;
    CvxVector3D vecPreviousEye;
    CvxMatrix mCameraToWorld;
};
SvxViewer s_viewer;

void AdvanceViewer(double dNow)
{
    if (!(dNow > s_viewer.dTime))
        return;
    s_viewer.dPreviousTime = s_viewer.dTime;
    s_viewer.vecPreviousEye = s_viewer.vecEye;
    s_viewer.dTime = dNow;
    CvxMatrix m;
    if (ViewerToWorld(evxViewerFirstCamera, m))
    {
        s_viewer.mCameraToWorld = m;
        s_viewer.vecEye = m * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (s_viewer.dPreviousTime <= 0.0)
    {
        s_viewer.dPreviousTime = s_viewer.dTime;
        s_viewer.vecPreviousEye = s_viewer.vecEye;
    }
}

float Component(const CvxVector3D& v, int32_t iAxis)
{
    return iAxis == 0 ? v.x() : iAxis == 1 ? v.y() : v.z();
}

// The outcode of p against the box of half sizes h: bits 2i (below -h) and 2i + 1 (above h) per axis i.
int32_t Outcode(const CvxVector3D& p, const CvxVector3D& h)
{
    int32_t code = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        if (Component(p, i) < -Component(h, i))
            code |= 1 << (2 * i);
        if (Component(p, i) > Component(h, i))
            code |= 2 << (2 * i);
    }
    return code;
}

// The parameter along a -> b at which axis i meets the face of the box that its outcode bits name, in double
// precision, since it places a time stamp between two frames.
double FaceParameter(const CvxVector3D& a, const CvxVector3D& b, const CvxVector3D& h, int32_t iAxis,
                     int32_t code)
{
    const float fFace = (code & (1 << (2 * iAxis))) != 0 ? -Component(h, iAxis) : Component(h, iAxis);
    return (double(fFace) - Component(a, iAxis)) / (double(Component(b, iAxis)) - Component(a, iAxis));
}

float SignOf(float f)
{
    return f < 0.0f ? -1.0f : 1.0f;
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrVRMLProximitySensor>
{
    using C = CvxAttrVRMLProximitySensor;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Enabled", C::kPropEnabled, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_fEnabled>()},
        {"Center", C::kPropCenter, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vecCenter>()},
        {"Size", C::kPropSize, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vecSize>()},
    };
};

const SvxAttributeTable CvxAttrVRMLProximitySensor::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrVRMLProximitySensor>::kRows>(
        RegistryPaths::Narrow::kAttrUpdatableProximitySensorVRML, "VRML ProximitySensor",
        "VRMLProximitySensor");
const SvxImplementorEntry CvxAttrVRMLProximitySensor::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplUpdatableProximitySensorVRML}};

void CvxAttrVRMLProximitySensor::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
    for (CvxOwnedSymbol* pSymbol :
         {&s_isActive, &s_positionChanged, &s_orientationChanged, &s_enterTime, &s_exitTime})
        pSymbol->Acquire(pModule);
}

void CvxAttrVRMLProximitySensor::RemoveDescription()
{
    for (CvxOwnedSymbol* pSymbol :
         {&s_isActive, &s_positionChanged, &s_orientationChanged, &s_enterTime, &s_exitTime})
        pSymbol->Release();
    RemoveKind();
}

void CvxAttrVRMLProximitySensor::ResetViewer()
{
    s_viewer = SvxViewer();
}

CvxAttrVRMLProximitySensor::CvxAttrVRMLProximitySensor(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

CvxAttrVRMLProximitySensor::CvxAttrVRMLProximitySensor(const CvxAttrVRMLProximitySensor& a)
    : TvxAttributeKind(a), m_vecCenter(a.m_vecCenter), m_vecSize(a.m_vecSize), m_fEnabled(a.m_fEnabled),
      m_fActive(a.m_fActive), m_vecLastAxis(a.m_vecLastAxis), m_fLastAngle(a.m_fLastAngle)
{
}

bool CvxAttrVRMLProximitySensor::CollectInstances(const CvxEntity* pEntity,
                                                  std::vector<SvxInstance>& aInstances, int32_t iDepth)
{
    const CvxMatrix mOwn = pEntity->TransformParentToEntity(nullptr);
    const std::string strID = std::to_string(pEntity->ID());
    bool fWhole = true;
    bool fHasParent = false;
    if (iDepth < kMaxDepth)
        for (const CvxDAGParentLink* pLink = pEntity->ParentLinks().First(); pLink != nullptr;
             pLink = pLink->NextLink())
        {
            const auto* pParent = NodeCast<const CvxEntity>(pLink->Parent());
            if (pParent == nullptr)
                continue;
            fHasParent = true;
            std::vector<SvxInstance> aParent;
            fWhole = CollectInstances(pParent, aParent, iDepth + 1) && fWhole;
            for (const SvxInstance& parent : aParent)
            {
                if (static_cast<int32_t>(aInstances.size()) >= kMaxInstances)
                    return false;
                aInstances.push_back({mOwn * parent.mWorldToSensor, strID + "/" + parent.strKey});
            }
        }
    else
        fWhole = false;
    if (!fHasParent)
    {
        if (static_cast<int32_t>(aInstances.size()) >= kMaxInstances)
            return false;
        aInstances.push_back({mOwn, strID});
    }
    return fWhole;
}

void CvxAttrVRMLProximitySensor::Update(double dNow, CvxContextInterface*)
{
    CvxEntity* pEntity = Entity();
    if (pEntity == nullptr || m_fEnabled == 0 || !(m_vecSize.x() > 0.0f) || !(m_vecSize.y() > 0.0f) ||
        !(m_vecSize.z() > 0.0f))
        return;
    AdvanceViewer(dNow);

    std::vector<SvxInstance> aInstances;
    if (!CollectInstances(pEntity, aInstances, 0) && !m_fWarnedInstances)
    {
        m_fWarnedInstances = true;
        if (CvxErrorInterface* pErrors = CvxCore::parcError())
            pErrors->WriteError(
                0, kInstanceWarning,
                CvxString(u"ProximitySensor: the node is used at more places than are followed; "
                          u"only the first ") +
                    Decimal(kMaxInstances) + CvxString(u" are."));
    }

    std::unordered_map<std::string, CvxVector3D> current;
    const SvxInstance* pInside = nullptr;
    for (auto it = aInstances.rbegin(); it != aInstances.rend(); ++it)
    {
        const CvxVector3D b = CvxVector3D(it->mWorldToSensor * CvxVector4D(s_viewer.vecEye)) - m_vecCenter;
        current[it->strKey] = b;
        if (FollowInstance(*it, b, dNow))
            pInside = &*it;
    }
    m_previous = std::move(current);

    if (m_fActive == 1)
    {
        // The viewer's orientation in the sensor's coordinates: through an instance the viewer is inside.
        CvxMatrix mCameraToSensor = s_viewer.mCameraToWorld;
        if (pInside != nullptr)
            mCameraToSensor.PreMultiply(pInside->mWorldToSensor);
        RaiseOrientation(mCameraToSensor, dNow);
    }
}

bool CvxAttrVRMLProximitySensor::FollowInstance(const SvxInstance& instance, const CvxVector3D& b,
                                                double dNow)
{
    const CvxVector3D h = m_vecSize * 0.5f;
    const auto itPrevious = m_previous.find(instance.strKey);
    // A viewer met for the first time comes from outside the box on its own side, so that one found inside
    // at the first update enters.
    const CvxVector3D a = itPrevious != m_previous.end()
                              ? itPrevious->second
                              : CvxVector3D(SignOf(b.x()) * m_vecSize.x(), SignOf(b.y()) * m_vecSize.y(),
                                            SignOf(b.z()) * m_vecSize.z());
    const int32_t codeA = Outcode(a, h);
    const int32_t codeB = Outcode(b, h);
    if (a == b)
        return codeB == 0;
    if ((codeA & codeB) != 0)
        return false;
    double t1 = 0.0, t2 = 1.0;
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t bitsA = codeA & (3 << (2 * i));
        const int32_t bitsB = codeB & (3 << (2 * i));
        if (bitsA != 0)
            t1 = std::max(t1, FaceParameter(a, b, h, i, codeA));
        if (bitsB != 0)
            t2 = std::min(t2, FaceParameter(a, b, h, i, codeB));
    }
    if (t2 < t1)
        return false;
    const double dSpan = s_viewer.dTime - s_viewer.dPreviousTime;
    if (codeA != 0)
    {
        const double dEnter = s_viewer.dPreviousTime + t1 * dSpan;
        m_fActive = 1;
        Raise(s_isActive.ID(), &m_fActive, sizeof(m_fActive), dEnter);
        Raise(s_enterTime.ID(), &dEnter, sizeof(dEnter), dEnter);
    }
    if (codeB != 0)
    {
        const double dExit = s_viewer.dPreviousTime + t2 * dSpan;
        Raise(s_exitTime.ID(), &dExit, sizeof(dExit), dExit);
        m_fActive = 0;
        Raise(s_isActive.ID(), &m_fActive, sizeof(m_fActive), dExit);
        return false;
    }
    // Inside: the viewer's position in the sensor's coordinates, in a value of its own that the receivers
    // take their references of.
    const SvxVRMLSFVec3F position(new CvxObjectVector(b + m_vecCenter));
    Raise(s_positionChanged.ID(), &position, sizeof(position), dNow);
    return true;
}

void CvxAttrVRMLProximitySensor::RaiseOrientation(const CvxMatrix& mCameraToSensor, double dNow)
{
    const CvxVector3D o = mCameraToSensor * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    CvxVector3D z, x;
    if (!UnitOf(CvxVector3D(mCameraToSensor * CvxVector4D(0.0f, 0.0f, 1.0f, 1.0f)) - o, z))
        return;
    const CvxVector3D y0 = CvxVector3D(mCameraToSensor * CvxVector4D(0.0f, 1.0f, 0.0f, 1.0f)) - o;
    if (!UnitOf(y0 % z, x))
        return;
    const CvxVector3D y = z % x;
    CvxMatrix mRotation(evxMatrixIdent);
    const CvxVector3D aRows[3] = {x, y, z};
    for (int32_t r = 0; r < 3; ++r)
    {
        mRotation.SetElement(r, 0, aRows[r].x());
        mRotation.SetElement(r, 1, aRows[r].y());
        mRotation.SetElement(r, 2, aRows[r].z());
    }
    mRotation.SetType(evxMatrixLinear);
    CvxVector3D vecAxis;
    const float fAngle = CvxQuaternion(mRotation).AxisAngle(vecAxis);
    if (fAngle == m_fLastAngle && vecAxis == m_vecLastAxis)
        return;
    m_fLastAngle = fAngle;
    m_vecLastAxis = vecAxis;
    const SvxVRMLSFRotation rotation(new CvxObjectStruct<SvxVRMLSFRotationStruct>(
        SvxVRMLSFRotationStruct{vecAxis.x(), vecAxis.y(), vecAxis.z(), fAngle}));
    Raise(s_orientationChanged.ID(), &rotation, sizeof(rotation), dNow);
}

void CvxAttrVRMLProximitySensor::Raise(int32_t idSymbol, const void* pData, int32_t cSize, double dTime)
{
    if (CvxEntity* pEntity = Entity())
        pEntity->ExecuteAll(idSymbol, const_cast<void*>(pData), cSize, dTime);
}

} // namespace Quillomere
