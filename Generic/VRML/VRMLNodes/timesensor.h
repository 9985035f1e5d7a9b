// CvxAttrVRMLTimeSensor: the TimeSensor node's attribute, a state machine that each Update moves on to the
// time given and that raises the node's isActive, cycleTime, fraction_changed and time at the times they
// happened.
#pragma once

#include "VRMLNodes/vrmlevent.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"

#include <cstdint>

namespace Quillomere
{

class CvxRenumber;

// "Attributes/Updatable/TimeSensor/VRML", implementing "Interfaces/Updatable". Property writes raise nothing:
// the sensor looks at its values at the next Update. It never reads a clock, except to stamp a duplicate.
class CvxAttrVRMLTimeSensor : public TvxAttributeKind<CvxAttrVRMLTimeSensor, CvxUpdatableInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];

    static constexpr int32_t kPropIDInterval = 1;
    static constexpr int32_t kPropIDStartTime = 2;
    static constexpr int32_t kPropIDStopTime = 3;
    static constexpr int32_t kPropIDEnabled = 4;
    static constexpr int32_t kPropIDLoop = 5;

    // Interval 1, start and stop 0, enabled, not looping, inactive; LastTime -1, so the first Update starts
    // the sensor without playing out a cycle that ended before it.
    explicit CvxAttrVRMLTimeSensor(CvxEntity* pOwner);
    // The same settings, inactive, LastTime the system time.
    CvxAttrVRMLTimeSensor(const CvxAttrVRMLTimeSensor& a);
    CvxAttrVRMLTimeSensor& operator=(const CvxAttrVRMLTimeSensor&) = delete;
    ~CvxAttrVRMLTimeSensor() override = default;

    // The description with its properties and implementor entry, owned by the module, then the four
    // eventOut symbols (found, or made with the module as owner) / the symbols it made and both entries.
    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    // Moves the state machine on to dNow (seconds on the browser's time line).
    void Update(double dNow, CvxContextInterface* pContext) override;

    bool IsActiveNow() const noexcept { return m_fActive != 0; }
    double LastTime() const noexcept { return m_dLastTime; }

private:
    friend struct TvxPropertyRows<CvxAttrVRMLTimeSensor>;

    // The cycle number, cycle start and fraction of a time.
    double Cycles(double dTime) const;
    double CycleStart(double dTime) const;
    float Fraction(double dTime) const;
    // The eventOut of the symbol, with the data, at the time.
    void Raise(int32_t iSymbol, const void* pData, int32_t cSize, double dTime);
    void RaiseTimeAndFraction(double dNow, float fFraction, double dAt);
    void RaiseActive(int32_t fActive, double dAt);
    void RaiseCycleTime(double dNow);
    // Step 3 of Update: whether the sensor started, and dNow replaced by its end when its span is over.
    bool Start(double& dNow);

    double m_dInterval = 1.0;
    double m_dStartTime = 0.0;
    double m_dStopTime = 0.0;
    int32_t m_fEnabled = 1;
    int32_t m_fLoop = 0;
    double m_dLastTime = -1.0;
    int32_t m_fActive = 0;
    // Whether LastTime is the time of an update (or of the copy), rather than the mark of a new sensor.
    bool m_fUpdated = false;
};

} // namespace Quillomere
