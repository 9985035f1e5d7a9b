// The control's type library TembraxLib: the dispatch interface ITembrax with its properties and methods,
// the event interface ITembraxEvents, the coclass Tembrax, and the identifiers they are known by.
#pragma once

#include "Automation/dispatch.h"

#include <cstdint>
#include <string_view>

namespace Quillomere
{

inline constexpr std::string_view kTembraxProgId = "Zaridid_Uzizuz";
inline constexpr std::string_view kTembraxClassId = "{5E0B7C21-3D94-4F6A-9B1E-6C2A8D40F317}";
inline constexpr std::string_view kTembraxTypeLibraryId = "{5E0B7C20-3D94-4F6A-9B1E-6C2A8D40F317}";
inline constexpr std::string_view kTembraxTypeName = "Quillomere Tembrax";

// ITembrax, by dispid.
enum EvxTembraxDispId : int32_t
{
    evxTxReadyState = -525,
    evxTxWorld = 1,
    evxTxSetTrigger = 2,
    evxTxSetCounter = 3,
    evxTxModCounter = 4,
    evxTxSetMarker = 5,
    evxTxModMarker = 6,
    evxTxSetViewpoint = 7,
    evxTxCreateEntity = 8,
    evxTxDeleteEntity = 9,
    evxTxSetEntityShowState = 10,
    evxTxGetEntityShowState = 11,
    evxTxSetEntityPosition = 12,
    evxTxGetEntityPosition = 13,
    evxTxGetVersion = 14,
    evxTxSetEntityName = 15,
    evxTxEnableOnViewpointMove = 16,
    evxTxEnableOnActivateEntity = 17,
    evxTxSetViewpointPosition = 18,
    evxTxHideMovementBar = 19,
    evxTxHideFrame = 20,
    evxTxSRC = 21,
    evxTxDoEntityGesture = 22,
    evxTxGetTrigger = 23,
    evxTxGetCounter = 24,
    evxTxGetMarker = 25,
    evxTxGetLongProperty = 28,
    evxTxSetLongProperty = 29,
    evxTxGetFloatProperty = 30,
    evxTxSetFloatProperty = 31,
    evxTxGetStringProperty = 32,
    evxTxSetStringProperty = 33,
    evxTxGetBoolProperty = 34,
    evxTxSetBoolProperty = 35,
    evxTxEnableGetMovementValues = 36,
    evxTxEnableMouse = 37,
    evxTxBarSize = 39,
    evxTxBarBackgroundHue = 40,
    evxTxBarBackgroundSat = 41,
    evxTxBarBackgroundVal = 42,
    evxTxBarForegroundHue = 43,
    evxTxBarForegroundSat = 44,
    evxTxBarForegroundVal = 45,
};

// ITembraxEvents, by dispid.
enum EvxTembraxEventId : int32_t
{
    evxTxEvReadyStateChange = -609,
    evxTxEvCreateEntityComplete = 1,
    evxTxEvActivateEntity = 2,
    evxTxEvBeforeFirstFrame = 3,
    evxTxEvAfterLastFrame = 4,
    evxTxEvViewpointMove = 5,
    evxTxEvRXLEvent = 6,
    evxTxEvGetMovementValues = 7,
    evxTxEvMouseEnter = 8,
    evxTxEvMouseLeave = 9,
};

const SvxDispInterface& TembraxInterface() noexcept;
const SvxDispInterface& TembraxEventInterface() noexcept;
const SvxTypeLibrary& TembraxTypeLibrary() noexcept;
SvxClassId TembraxClassId() noexcept;
SvxClassId TembraxTypeLibraryId() noexcept;

} // namespace Quillomere
