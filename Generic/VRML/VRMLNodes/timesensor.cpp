// The TimeSensor node's attribute: its description and symbols, its properties and its state machine.
#include "VRMLNodes/timesensor.h"

#include "VRMLNodes/ownedsymbol.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <cmath>

namespace Quillomere
{

namespace
{

// The eventOuts, in the order their symbols are registered.
enum EvxSensorEvent : int32_t
{
    evxCycleTime = 0,
    evxFractionChanged = 1,
    evxIsActive = 2,
    evxTime = 3,
};
CvxOwnedSymbol s_aSymbols[] = {
    {u"cycleTime", u"(d)v"},
    {u"fraction_changed", u"(f)v"},
    {u"isActive", u"(i)v"},
    {u"time", u"(d)v"},
};

} // namespace

template <>
struct TvxPropertyRows<CvxAttrVRMLTimeSensor>
{
    using C = CvxAttrVRMLTimeSensor;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Interval", C::kPropIDInterval, evxPropDouble, evxUsageAll, 1, Bind<C, &C::m_dInterval>()},
        {"StartTime", C::kPropIDStartTime, evxPropDouble, evxUsageAll, 1, Bind<C, &C::m_dStartTime>()},
        {"StopTime", C::kPropIDStopTime, evxPropDouble, evxUsageAll, 1, Bind<C, &C::m_dStopTime>()},
        {"Enabled", C::kPropIDEnabled, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_fEnabled>()},
        {"Loop", C::kPropIDLoop, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_fLoop>()},
    };
};

const SvxAttributeTable CvxAttrVRMLTimeSensor::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrVRMLTimeSensor>::kRows>(
        RegistryPaths::Narrow::kAttrUpdatableTimeSensorVRML, "VRML TimeSensor", "VRMLTimeSensor");
const SvxImplementorEntry CvxAttrVRMLTimeSensor::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplUpdatableTimeSensorVRML}};

CvxAttrVRMLTimeSensor::CvxAttrVRMLTimeSensor(CvxEntity* pOwner) : TvxAttributeKind(pOwner)
{
    LinkToEntity();
}

CvxAttrVRMLTimeSensor::CvxAttrVRMLTimeSensor(const CvxAttrVRMLTimeSensor& a)
    : TvxAttributeKind(a), m_dInterval(a.m_dInterval), m_dStartTime(a.m_dStartTime),
      m_dStopTime(a.m_dStopTime), m_fEnabled(a.m_fEnabled), m_fLoop(a.m_fLoop),
      m_dLastTime(CvxCore::GetSystemTime()), m_fUpdated(true)
{
}

void CvxAttrVRMLTimeSensor::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
    for (CvxOwnedSymbol& symbol : s_aSymbols)
        symbol.Acquire(pModule);
}

void CvxAttrVRMLTimeSensor::RemoveDescription()
{
    for (CvxOwnedSymbol& symbol : s_aSymbols)
        symbol.Release();
    RemoveKind();
}

// ---- the state machine ------------------------------------------------------------------------------------

double CvxAttrVRMLTimeSensor::Cycles(double dTime) const
{
    return std::floor((dTime - m_dStartTime) / m_dInterval);
}

double CvxAttrVRMLTimeSensor::CycleStart(double dTime) const
{
    return Cycles(dTime) * m_dInterval + m_dStartTime;
}

float CvxAttrVRMLTimeSensor::Fraction(double dTime) const
{
    const double q = (dTime - m_dStartTime) / m_dInterval;
    const float f = static_cast<float>(q - std::floor(q));
    // The end of a cycle is its last moment, not the first of the next.
    return f == 0.0f && dTime - m_dStartTime > 0.0 ? 1.0f : f;
}

void CvxAttrVRMLTimeSensor::Raise(int32_t iSymbol, const void* pData, int32_t cSize, double dTime)
{
    const CvxOwnedSymbol& symbol = s_aSymbols[iSymbol];
    CvxEntity* pOwner = Entity();
    if (pOwner != nullptr && symbol.IsKnown())
        pOwner->ExecuteAll(symbol.ID(), const_cast<void*>(pData), cSize, dTime);
}

void CvxAttrVRMLTimeSensor::RaiseTimeAndFraction(double dNow, float fFraction, double dAt)
{
    Raise(evxTime, &dNow, sizeof(dNow), dAt);
    Raise(evxFractionChanged, &fFraction, sizeof(fFraction), dAt);
}

void CvxAttrVRMLTimeSensor::RaiseActive(int32_t fActive, double dAt)
{
    m_fActive = fActive;
    Raise(evxIsActive, &fActive, sizeof(fActive), dAt);
}

void CvxAttrVRMLTimeSensor::RaiseCycleTime(double dNow)
{
    const double dCycle = CycleStart(dNow);
    Raise(evxCycleTime, &dCycle, sizeof(dCycle), dCycle);
}

bool CvxAttrVRMLTimeSensor::Start(double& dNow)
{
    const double dEnd = m_dStopTime > m_dStartTime ? m_dStopTime : m_dStartTime + m_dInterval;
    const bool fForever = m_dStopTime <= m_dStartTime && m_fLoop != 0;
    // A sensor whose first update this is has stepped over nothing: a span that ended before it is not
    // played out in the past.
    const bool fSteppedOver = m_fUpdated && m_dLastTime <= m_dStartTime;
    if (!fForever && dNow > dEnd && !fSteppedOver)
        return false;
    RaiseActive(1, m_dStartTime);
    m_dLastTime = dNow;
    if (!fForever && dNow >= dEnd)
    {
        // The whole span lies behind: it is played from its start to its end, so that the end of a cycle
        // that closes it is seen below.
        dNow = dEnd;
        m_dLastTime = m_dStartTime;
    }
    else
        RaiseCycleTime(dNow);
    return true;
}

void CvxAttrVRMLTimeSensor::Update(double dNow, CvxContextInterface*)
{
    const bool fUsable = m_fEnabled != 0 && m_dInterval > 0.0;
    if (!fUsable)
    {
        // An interval of 0 or less has no fraction to report; the sensor only stops.
        if (m_fActive != 0 && m_dInterval > 0.0)
            RaiseTimeAndFraction(dNow, Fraction(dNow), dNow);
        if (m_fActive != 0)
            RaiseActive(0, dNow);
    }
    else if (dNow >= m_dStartTime && (m_fActive != 0 || Start(dNow)))
    {
        if (Cycles(m_dLastTime) != Cycles(dNow))
        {
            RaiseCycleTime(dNow);
            if (m_fLoop == 0)
            {
                const double dCycle = CycleStart(dNow);
                RaiseTimeAndFraction(dNow, 1.0f, dCycle);
                RaiseActive(0, dCycle);
                m_dLastTime = dNow;
                m_fUpdated = true;
                return;
            }
        }
        if (dNow >= m_dStopTime && m_dStopTime > m_dStartTime)
        {
            // The sensor stops at its stop time, and says so with that time and the fraction there.
            RaiseTimeAndFraction(m_dStopTime, Fraction(m_dStopTime), m_dStopTime);
            RaiseActive(0, m_dStopTime);
        }
        else
            RaiseTimeAndFraction(dNow, Fraction(dNow), dNow);
    }
    m_dLastTime = dNow;
    m_fUpdated = true;
}

} // namespace Quillomere
