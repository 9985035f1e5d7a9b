// What page scripts and applets call on a plug-in instance, and the observer the page registers to hear
// the player's events. The calls are those of the plug-in's script class (names and argument types as the
// page sees them); a script array is a span, of which only element 0 is read or written, and only when the
// array has one. Each call turns into a protocol message to the instance's player.
#pragma once

#include "Bus/bus.h"
#include "Protocol/protocol.h"

#include <cstdint>
#include <span>
#include <string>

namespace Quillomere
{

// The version every instance reports.
inline constexpr int32_t kScriptVersionMajor = 5, kScriptVersionMinor = 51, kScriptVersionBuild = 4076;
// The longest text a string property answers with.
inline constexpr size_t kStringPropertyMax = 255;

// How the calls of one instance reach its player.
class IvxPagePlayer
{
public:
    virtual ~IvxPagePlayer() = default;
    // The player's frame; 0 until it reported ready.
    virtual uint32_t Frame() const = 0;
    // Sends and waits for the player's answer (0 when it could not be delivered).
    virtual uint32_t Send(uint32_t message, uint32_t wParam, uint32_t lParam) = 0;
    virtual bool Post(uint32_t message, uint32_t wParam, uint32_t lParam) = 0;
    // A WM_COPYDATA from the instance's adapter window.
    virtual uint32_t SendCopyData(uint32_t uKind, const uint8_t* pb, uint32_t cb) = 0;
    virtual IvxAtomTable& Atoms() = 0;
    // The EntityPosition record the player last sent to the adapter window.
    virtual SvxEntityPositionRecord& EntityPositionReply() = 0;
};

// The page's observer. Every method has a default that does nothing, as a page may leave any out.
class IvxTembraxObserver
{
public:
    virtual ~IvxTembraxObserver() = default;
    virtual void OnActivateEntity(int32_t /*hEntity*/, int32_t /*iTriggerBit*/) {}
    virtual void OnCreateEntityComplete(int32_t /*hEntity*/, int32_t /*iSuccess*/) {}
    virtual void OnRXLEvent(int32_t /*wParam*/, int32_t /*lParam*/) {}
    virtual void OnAfterLastFrame() {}
    virtual void OnMouseLeave() {}
    virtual void OnBeforeFirstFrame() {}
    virtual void OnMouseEnter() {}
    // Six arrays to fill: x, y, z, pitch, yaw and roll.
    virtual void OnGetMovementValues(std::span<int16_t> /*x*/, std::span<int16_t> /*y*/,
                                     std::span<int16_t> /*z*/, std::span<int16_t> /*pitch*/,
                                     std::span<int16_t> /*yaw*/, std::span<int16_t> /*roll*/)
    {
    }
    virtual void OnViewpointMove(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, float /*rx*/, float /*ry*/,
                                 float /*rz*/)
    {
    }
};

// How the calls that only tell the player something (DeleteEntity, SetEntityShowState, EnableOnViewpointMove,
// EnableOnActivateEntity) reach it: the plug-in posts them, the control sends them and waits.
enum class EvxPageNotices
{
    kPosted,
    kSent
};

// The calls of one instance and its observer.
class CvxPageScript
{
public:
    explicit CvxPageScript(IvxPagePlayer& player, EvxPageNotices eNotices = EvxPageNotices::kPosted)
        : m_player(player), m_eNotices(eNotices)
    {
    }

    void GetVersion(std::span<int32_t> major, std::span<int32_t> minor, std::span<int32_t> build) const;
    void SetTrigger(const std::string& strObject, int16_t iBit);
    void SetCounter(int16_t iCounter, int32_t iValue);
    void ModCounter(int16_t iCounter, int32_t iAmount);
    void SetMarker(int16_t iMarker, int16_t iValue);
    void ModMarker(int16_t iMarker, int16_t iAmount);
    void SetViewpoint(int16_t iViewpoint);
    int16_t GetTrigger(const std::string& strObject);
    int16_t GetMarker(int16_t iMarker);
    int32_t GetCounter(int16_t iCounter);
    void EnableOnActivateEntity(int16_t iMask);
    void EnableOnViewpointMove(uint8_t fEnable);
    int32_t CreateEntity(const std::string& strUrl);
    void DeleteEntity(int32_t hEntity);
    void SetEntityShowState(int32_t hEntity, uint8_t fShow);
    bool GetEntityShowState(int32_t hEntity);
    void GetEntityPosition(int32_t hEntity, std::span<int32_t> x, std::span<int32_t> y, std::span<int32_t> z,
                           std::span<float> rx, std::span<float> ry, std::span<float> rz);
    void SetEntityName(int32_t hEntity, const std::string& strName);
    void DoEntityGesture(int32_t hEntity, int32_t iGesture);
    int32_t GetLongProperty(const std::string& strObject, const std::string& strProperty);
    void SetLongProperty(const std::string& strObject, const std::string& strProperty, int32_t iValue);
    float GetFloatProperty(const std::string& strObject, const std::string& strProperty);
    void SetFloatProperty(const std::string& strObject, const std::string& strProperty, float fValue);
    std::string GetStringProperty(const std::string& strObject, const std::string& strProperty);
    void SetStringProperty(const std::string& strObject, const std::string& strProperty,
                           const std::string& strValue);
    bool GetBoolProperty(const std::string& strObject, const std::string& strProperty);
    void SetBoolProperty(const std::string& strObject, const std::string& strProperty, uint8_t fValue);
    void EnableGetMovementValues(uint8_t fEnable);
    void EnableMouse(uint8_t fEnable);
    void SetEntityPosition(int32_t hEntity, int32_t x, int32_t y, int32_t z, float rx, float ry, float rz);
    void SetViewpointPosition(int32_t x, int32_t y, int32_t z, float rx, float ry, float rz);
    // Stores the observer (null takes it away); a player already ready whose first frame was not yet
    // reported reports it now.
    void Advise(IvxTembraxObserver* pObserver);

    // From the adapter window. The player is ready: the first frame is reported once per instance.
    void OnPlayerReady();
    bool PlayerReady() const { return m_fReady; }
    // A notification the player sent or posted to the adapter window (ActivateEntity, CreateEntityComplete,
    // RXLEvent, MouseEnter, MouseLeave): true when it was one of them.
    bool OnPlayerNotification(uint32_t message, uint32_t wParam, uint32_t lParam);
    // A ViewpointMove record.
    void OnViewpointMove(const SvxViewpointRecord& r);
    // The movement values for the player: the observer's, or zeros without one.
    SvxMovementRecord MovementValues();
    // The instance is destroyed.
    void OnDestroyed();

private:
    // The atom pair of an object and a property: the object's atom low, the property's high; both are
    // deleted by the caller once the send returned. 0 when either could not be made.
    uint32_t AtomPair(const std::string& strObject, const std::string& strProperty, uint16_t& a, uint16_t& b);
    void DeleteAtoms(uint16_t a, uint16_t b = 0);
    bool HasPlayer() const { return m_player.Frame() != 0; }
    void Notify(uint32_t message, uint32_t wParam, uint32_t lParam);

    IvxPagePlayer& m_player;
    EvxPageNotices m_eNotices;
    IvxTembraxObserver* m_pObserver = nullptr;
    bool m_fReady = false;
    bool m_fBeforeFirstFrame = false;
};

} // namespace Quillomere
