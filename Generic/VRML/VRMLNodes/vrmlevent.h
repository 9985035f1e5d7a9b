// VRML event objects: the common base CvxVRMLEvent (public ID, last time, name), the four kind bases with
// their alternate names, and the registration of the kinds' component descriptions.
#pragma once

#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/model/attribute.h"
#include "Core/model/description.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxModule;
class CvxVRMLDestinationBase;
class CvxWorld;

// The library's module object: the owner named by every description the library registers. Null until the
// module object exists; it sets itself.
CvxModule* pVRMLNodesModule() noexcept;
void SetpVRMLNodesModule(CvxModule* pModule) noexcept;

// Deletes the registry entry at the path when it is a K (a description or an implementor entry of the
// library); nothing for another entry, no entry or no registry.
template <class K>
void RemoveRegistryEntry(const CvxConstantString& strPath);

// Adds the "Value" property of a value type to an event description.
using PvxDescribeValue = void (*)(CvxDescription* pDescription);

// What a kind's component description holds: its path prefix (followed by the type name), its short name and
// the IDs of its lists. Every kind has "EventID" (1) and "Value" (2); the kinds that mirror a native property
// have "NativeAttribute" (3) and "NativeProperty" (4).
struct SvxVRMLEventKind
{
    const char16_t* pszPathPrefix;
    const char16_t* pszTag;
    bool fMirrorsNative;
    int32_t idDestination;
    int32_t idRoute; // 0: the kind has no routes
};

inline constexpr int32_t kPropIDEventID = 1;
inline constexpr int32_t kPropIDNativeAttribute = 3;
inline constexpr int32_t kPropIDNativeProperty = 4;
// The members of every element of "Destination" and "Route".
inline constexpr int32_t kPropIDTargetEventID = 1;
inline constexpr int32_t kPropIDTargetEntity = 2;

// One field, eventIn, eventOut or exposedField of a node. The name is not stored: the public ID is the ID of
// a registry symbol below "PublicSymbols" whose parent entry is named after the event, and the name is found
// through it once. Values are accepted by their time and sent to the targets (Parts of the class templates).
class CvxVRMLEvent : public CvxAttributeComponent
{
public:
    // A new object's last time, so that a first value at time 0 is accepted.
    static constexpr double kNewLastTime = -0.00001;
    // What ForceSetValue adds to the last time.
    static constexpr double kForceStep = 0.000001;

    ~CvxVRMLEvent() override = default;

    virtual int32_t HasPublicID(int32_t id) const { return id == m_idPublic ? 1 : 0; }
    // A new copy (null when memory cannot be had).
    virtual CvxVRMLEvent* Duplicate() const = 0;
    virtual const CvxConstantString& strTypeName() const = 0;
    virtual EvxEventType EventType() const = 0;
    virtual int32_t cDestinations() const = 0;
    virtual void SetcDestinations(int32_t cDestinations) = 0;
    // Entry i, the list grown to i + 1 entries first when i is at or past its end (i must not be negative).
    virtual CvxVRMLDestinationBase& Destination(int32_t i) = 0;
    // Appends, also when an equal entry is listed.
    virtual void AddDestination(int32_t idEntity, int32_t idPublic) = 0;
    // Removes the first entry with both IDs; 1, or 0 when there is none.
    virtual int32_t DeleteDestination(int32_t idEntity, int32_t idPublic) = 0;
    // Accepts or ignores a value (a plain value, or a handle of the shared kinds; the size is not examined):
    // with fForScript it is listed for the browser's flush, else sent at once or queued.
    virtual void SetValue(void* pValue, int32_t cSize, double dTime, CvxWorld* pWorld, int32_t fQueued,
                          int32_t fForScript) = 0;
    // The value of a source of exactly this class; any other source is ignored.
    virtual void SetValue(CvxVRMLEvent* pSource, double dTime, CvxWorld* pWorld, int32_t fQueued,
                          int32_t fForScript) = 0;
    // Sends the current value again at once, at the last time + kForceStep.
    virtual void ReSetValue(CvxWorld* pWorld) = 0;
    // The SetValue forms at the last time + kForceStep, not for a script: the value always passes the test.
    virtual void ForceSetValue(CvxVRMLEvent* pSource, CvxWorld* pWorld, int32_t fQueued);
    virtual void ForceSetValue(void* pValue, int32_t cSize, CvxWorld* pWorld, int32_t fQueued);
    // The current value copied out (the shared kinds: the handle there made to share the object).
    virtual void GetValue(void* pValue, int32_t cSize) = 0;
    // Releases a value handed in (the shared kinds: the handle there reset to 0); never the own value.
    virtual void DestroyValue(void* pValue, int32_t cSize) = 0;
    virtual void SendValue(double dTime, CvxWorld* pWorld, int32_t fQueued) = 0;
    // The name of the symbol of the public ID's parent entry, looked up once; empty when there is none.
    virtual CvxString strName();
    // The other names by which the event tables find an event ("set_" and "_changed" forms); empty when the
    // kind has none.
    virtual CvxString GetAlternateInName(const CvxConstantString& strName) const;
    virtual CvxString GetAlternateOutName(const CvxConstantString& strName) const;

    int32_t PublicID() const noexcept { return m_idPublic; }
    // Also forgets the name found for the old ID.
    void SetPublicID(int32_t id) noexcept;
    double LastTime() const noexcept { return m_dLastTime; }

    // "EventID"; other IDs are the kinds' and the templates' (an ID no one has is ignored).
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // "set_" and "_changed", one constant each.
    static const CvxConstantString& strSetPrefix() noexcept;
    static const CvxConstantString& strChangedSuffix() noexcept;

protected:
    CvxVRMLEvent() noexcept = default;
    // The public ID, the last time and the name found; the time-0 pass mark starts afresh.
    CvxVRMLEvent(const CvxVRMLEvent& e);
    CvxVRMLEvent& operator=(const CvxVRMLEvent&) = delete;

    // The time test: a time later than the last (with fEqualAccepted, not earlier), or time 0, which inside a
    // delivery pass each event takes only once.
    bool Accepts(double dTime, bool fEqualAccepted) noexcept;
    void SetLastTime(double dTime) noexcept { m_dLastTime = dTime; }
    // The public ID as a public-symbol ID; the name is looked up again.
    void RenumberIDs(const CvxRenumber& renumber);

    // Registers the kind's description for one value type and returns its type ID / removes it.
    static int32_t RegisterKind(const SvxVRMLEventKind& kind, const CvxConstantString& strTypeName,
                                PvxComponentFactory pfnFactory, PvxDescribeValue pfnDescribeValue);
    static void RemoveKind(const SvxVRMLEventKind& kind, const CvxConstantString& strTypeName);

private:
    int32_t m_idPublic = 0;
    double m_dLastTime = kNewLastTime;
    // The name found for the public ID. The text is kept rather than the symbol, which its module may delete;
    // it never changes once found, so the copies of an event (every node made from a prototype copies all of
    // its events) share it rather than each copying it.
    std::shared_ptr<const CvxString> m_pName;
    bool m_fNameFound = false;
    // The delivery pass in which the event last took a time-0 value.
    uint32_t m_uZeroPass = 0;
};

// The kinds whose value a native attribute's property mirrors: field, eventIn and exposedField.
class CvxVRMLMirroredEvent : public CvxVRMLEvent
{
public:
    static constexpr bool kMirrorsNative = true;

    // The ID, in the node's world, of the attribute whose property mirrors the value; 0 for none.
    int32_t NativeAttrID() const noexcept { return m_idNative; }
    // The property-ID path into that attribute (at most kVRMLMaxNativePath IDs through the property).
    CvxContiguousArray<int32_t>& aPropertyID() noexcept { return m_aidPath; }
    const CvxContiguousArray<int32_t>& aPropertyID() const noexcept { return m_aidPath; }

    // "NativeAttribute" and "NativeProperty" (index -1 its length; another index an element, the path
    // growing to hold it), then "EventID".
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

protected:
    CvxVRMLMirroredEvent() noexcept = default;
    CvxVRMLMirroredEvent(const CvxVRMLMirroredEvent&) = default;

    // The native attribute in the world, or null.
    CvxAttributeComponent* pNativeAttribute(CvxWorld* pWorld) const;
    // The public ID, then the native attribute ID as an attribute ID.
    void RenumberIDs(const CvxRenumber& renumber);

private:
    int32_t m_idNative = 0;
    CvxContiguousArray<int32_t> m_aidPath;
};

// The operations of the kinds that send to routes as well as to IS destinations (named as the destination
// operations; AddRoute leaves the list unchanged when the pair is already listed).
#define VX_VRML_ROUTE_OPERATIONS                                                                             \
    virtual int32_t cRoutes() const = 0;                                                                     \
    virtual void SetcRoutes(int32_t cRoutes) = 0;                                                            \
    virtual CvxVRMLDestinationBase& Route(int32_t i) = 0;                                                    \
    virtual void AddRoute(int32_t idEntity, int32_t idPublic) = 0;                                           \
    virtual int32_t DeleteRoute(int32_t idEntity, int32_t idPublic) = 0;

// The kind statics: the policy the class templates follow, and the registration of the kind's description
// for one value type.
#define VX_VRML_EVENT_KIND(Class, fEqualTime, destination, route)                                            \
public:                                                                                                      \
    static constexpr bool kAcceptsEqualTime = fEqualTime;                                                    \
    static constexpr bool kHasRoutes = (route) != 0;                                                         \
    static constexpr int32_t kPropIDDestination = destination;                                               \
    static constexpr int32_t kPropIDRoute = route;                                                           \
    static const SvxVRMLEventKind kKind;                                                                     \
    static int32_t RegisterDescription(const CvxConstantString& strTypeName, PvxComponentFactory pfnFactory, \
                                       PvxDescribeValue pfnDescribeValue)                                    \
    {                                                                                                        \
        return RegisterKind(kKind, strTypeName, pfnFactory, pfnDescribeValue);                               \
    }                                                                                                        \
    static void RemoveDescription(const CvxConstantString& strTypeName)                                      \
    {                                                                                                        \
        RemoveKind(kKind, strTypeName);                                                                      \
    }                                                                                                        \
                                                                                                             \
protected:                                                                                                   \
    Class() noexcept = default;                                                                              \
    Class(const Class&) = default;

// A field: accepts a value at its last time too; IS destinations only. No alternate names.
class CvxVRMLFieldBase : public CvxVRMLMirroredEvent
{
    VX_VRML_EVENT_KIND(CvxVRMLFieldBase, true, 5, 0)
};

// An eventIn: IS destinations only; "set_x" is also found as "x".
class CvxVRMLEventInBase : public CvxVRMLMirroredEvent
{
    VX_VRML_EVENT_KIND(CvxVRMLEventInBase, false, 5, 0)

public:
    // The name without "set_" when it begins with it, else empty.
    CvxString GetAlternateInName(const CvxConstantString& strName) const override;
};

// An eventOut: mirrors nothing; IS destinations and routes; "x_changed" is also found as "x".
class CvxVRMLEventOutBase : public CvxVRMLEvent
{
    VX_VRML_EVENT_KIND(CvxVRMLEventOutBase, false, 3, 4)

public:
    static constexpr bool kMirrorsNative = false;

    // The name without "_changed" when it is longer than that and ends with it, else empty.
    CvxString GetAlternateOutName(const CvxConstantString& strName) const override;

    VX_VRML_ROUTE_OPERATIONS
};

// An exposedField: one object that is field, eventIn and eventOut at once (not an eventIn or an eventOut by
// its class); "x" is also found as "set_x" and "x_changed".
class CvxVRMLExposedFieldBase : public CvxVRMLMirroredEvent
{
    VX_VRML_EVENT_KIND(CvxVRMLExposedFieldBase, false, 5, 6)

public:
    CvxString GetAlternateInName(const CvxConstantString& strName) const override;
    CvxString GetAlternateOutName(const CvxConstantString& strName) const override;

    VX_VRML_ROUTE_OPERATIONS
};

#undef VX_VRML_EVENT_KIND
#undef VX_VRML_ROUTE_OPERATIONS

} // namespace Quillomere
