// The member tables of TembraxLib, in the type library's order.
#include "Control/tembraxlib.h"

namespace Quillomere
{

namespace
{
using enum EvxDispMemberKind;

// Each list gives a member's parameters in calling order, by name and type. The lists stand before
// the tables because the rows refer to them.
constexpr SvxDispParam kSetTrigger[] = {{u"strObjectName", evxVtBstr}, {u"nTrigType", evxVtI2}};
// The value is an I4 where a marker's is an I2, and GetCounter and GetMarker return the same two
// types. A value of 40000 fits a counter but is beyond the 32767 of an I2.
constexpr SvxDispParam kSetCounter[] = {{u"nCounterNumber", evxVtI2}, {u"nNewValue", evxVtI4}};
constexpr SvxDispParam kModCounter[] = {{u"nCounterNumber", evxVtI2}, {u"nIncrement", evxVtI4}};
constexpr SvxDispParam kSetMarker[] = {{u"nMarkerNumber", evxVtI2}, {u"nNewValue", evxVtI2}};
constexpr SvxDispParam kModMarker[] = {{u"nMarkerNumber", evxVtI2}, {u"nIncrement", evxVtI2}};
constexpr SvxDispParam kSetViewpoint[] = {{u"nViewpoint", evxVtI2}};
constexpr SvxDispParam kCreateEntity[] = {{u"url", evxVtBstr}};
// Shared by DeleteEntity and GetEntityShowState, so a change here alters both signatures.
constexpr SvxDispParam kEntityHandle[] = {{u"entity_handle", evxVtI4}};
constexpr SvxDispParam kSetEntityShowState[] = {{u"entity_handle", evxVtI4}, {u"state", evxVtBool}};
// Positions are whole numbers and rotations are floats; a caller has to keep the order of three
// positions, then three rotations.
constexpr SvxDispParam kSetEntityPosition[] = {
    {u"entity_handle", evxVtI4}, {u"x_pos", evxVtI4}, {u"y_pos", evxVtI4}, {u"z_pos", evxVtI4},
    {u"x_rot", evxVtR4},         {u"y_rot", evxVtR4}, {u"z_rot", evxVtR4}};
// The same seven names as in kSetEntityPosition, but the six values are references that the call
// fills in. The handle stays a plain value, as it is input.
constexpr SvxDispParam kGetEntityPosition[] = {
    {u"entity_handle", evxVtI4}, {u"x_pos", evxVtI4Ref}, {u"y_pos", evxVtI4Ref}, {u"z_pos", evxVtI4Ref},
    {u"x_rot", evxVtR4Ref},      {u"y_rot", evxVtR4Ref}, {u"z_rot", evxVtR4Ref}};
// Three results come back through references, which is why the GetVersion row has an empty return
// type.
constexpr SvxDispParam kGetVersion[] = {
    {u"vermajor", evxVtI4Ref}, {u"verminor", evxVtI4Ref}, {u"verbuild", evxVtI4Ref}};
constexpr SvxDispParam kSetEntityName[] = {{u"entity_handle", evxVtI4}, {u"name", evxVtBstr}};
// Shared by EnableOnViewpointMove, EnableGetMovementValues and EnableMouse. EnableOnActivateEntity
// takes kMask instead, a number and not a switch.
constexpr SvxDispParam kEnable[] = {{u"enable", evxVtBool}};
constexpr SvxDispParam kMask[] = {{u"mask", evxVtI2}};
// The six values of kSetEntityPosition without the handle, in the same order and types.
constexpr SvxDispParam kSetViewpointPosition[] = {{u"x_pos", evxVtI4}, {u"y_pos", evxVtI4},
                                                  {u"z_pos", evxVtI4}, {u"x_rot", evxVtR4},
                                                  {u"y_rot", evxVtR4}, {u"z_rot", evxVtR4}};
constexpr SvxDispParam kDoEntityGesture[] = {{u"nEntityHandle", evxVtI4}, {u"nGestureID", evxVtI4}};
constexpr SvxDispParam kObjectName[] = {{u"strObjectName", evxVtBstr}};
constexpr SvxDispParam kCounterNumber[] = {{u"nCounterNumber", evxVtI2}};
constexpr SvxDispParam kMarkerNumber[] = {{u"nMarkerNumber", evxVtI2}};
// Serves the four property getters, which differ only in their return type. The setters need a
// list each, because the type of their last parameter differs.
constexpr SvxDispParam kPropertyName[] = {{u"strObjectName", evxVtBstr}, {u"strPropertyName", evxVtBstr}};
// The type of the new value matches what GetLongProperty returns; the float, string and bool
// setters below pair with their getters in the same way.
constexpr SvxDispParam kSetLong[] = {
    {u"strObjectName", evxVtBstr}, {u"strPropertyName", evxVtBstr}, {u"nNewValue", evxVtI4}};
constexpr SvxDispParam kSetFloat[] = {
    {u"strObjectName", evxVtBstr}, {u"strPropertyName", evxVtBstr}, {u"flNewValue", evxVtR4}};
constexpr SvxDispParam kSetString[] = {
    {u"strObjectName", evxVtBstr}, {u"strPropertyName", evxVtBstr}, {u"strNewValue", evxVtBstr}};
constexpr SvxDispParam kSetBool[] = {
    {u"strObjectName", evxVtBstr}, {u"strPropertyName", evxVtBstr}, {u"fNewValue", evxVtBool}};

// A row holds the id, the name, the kind, a type and the parameters. For a property the type is
// that of its value and the parameter list is empty; for a method it is the return type, with
// evxVtEmpty for none. Properties come first, then methods. A new row needs an id of its own and a
// parameter list that matches what the control reads.
constexpr SvxDispMember kMembers[] = {
    {evxTxReadyState, u"ReadyState", Property, evxVtI4, {}},
    {evxTxWorld, u"World", Property, evxVtBstr, {}},
    {evxTxSRC, u"SRC", Property, evxVtBstr, {}},
    {evxTxHideMovementBar, u"HideMovementBar", Property, evxVtBool, {}},
    {evxTxHideFrame, u"HideFrame", Property, evxVtBool, {}},
    {evxTxBarSize, u"BarSize", Property, evxVtI2, {}},
    {evxTxBarBackgroundHue, u"BarBackgroundHue", Property, evxVtR8, {}},
    {evxTxBarBackgroundSat, u"BarBackgroundSat", Property, evxVtR8, {}},
    {evxTxBarBackgroundVal, u"BarBackgroundVal", Property, evxVtR8, {}},
    {evxTxBarForegroundHue, u"BarForegroundHue", Property, evxVtR8, {}},
    {evxTxBarForegroundSat, u"BarForegroundSat", Property, evxVtR8, {}},
    {evxTxBarForegroundVal, u"BarForegroundVal", Property, evxVtR8, {}},
    {evxTxSetTrigger, u"SetTrigger", Method, evxVtEmpty, kSetTrigger},
    {evxTxSetCounter, u"SetCounter", Method, evxVtEmpty, kSetCounter},
    {evxTxModCounter, u"ModCounter", Method, evxVtEmpty, kModCounter},
    {evxTxSetMarker, u"SetMarker", Method, evxVtEmpty, kSetMarker},
    {evxTxModMarker, u"ModMarker", Method, evxVtEmpty, kModMarker},
    {evxTxSetViewpoint, u"SetViewpoint", Method, evxVtEmpty, kSetViewpoint},
    {evxTxCreateEntity, u"CreateEntity", Method, evxVtI4, kCreateEntity},
    {evxTxDeleteEntity, u"DeleteEntity", Method, evxVtEmpty, kEntityHandle},
    {evxTxSetEntityShowState, u"SetEntityShowState", Method, evxVtEmpty, kSetEntityShowState},
    {evxTxGetEntityShowState, u"GetEntityShowState", Method, evxVtBool, kEntityHandle},
    {evxTxSetEntityPosition, u"SetEntityPosition", Method, evxVtEmpty, kSetEntityPosition},
    {evxTxGetEntityPosition, u"GetEntityPosition", Method, evxVtEmpty, kGetEntityPosition},
    {evxTxGetVersion, u"GetVersion", Method, evxVtEmpty, kGetVersion},
    {evxTxSetEntityName, u"SetEntityName", Method, evxVtEmpty, kSetEntityName},
    {evxTxEnableOnViewpointMove, u"EnableOnViewpointMove", Method, evxVtEmpty, kEnable},
    {evxTxEnableOnActivateEntity, u"EnableOnActivateEntity", Method, evxVtEmpty, kMask},
    {evxTxSetViewpointPosition, u"SetViewpointPosition", Method, evxVtEmpty, kSetViewpointPosition},
    {evxTxDoEntityGesture, u"DoEntityGesture", Method, evxVtEmpty, kDoEntityGesture},
    {evxTxGetTrigger, u"GetTrigger", Method, evxVtI2, kObjectName},
    {evxTxGetCounter, u"GetCounter", Method, evxVtI4, kCounterNumber},
    {evxTxGetMarker, u"GetMarker", Method, evxVtI2, kMarkerNumber},
    {evxTxGetLongProperty, u"GetLongProperty", Method, evxVtI4, kPropertyName},
    {evxTxSetLongProperty, u"SetLongProperty", Method, evxVtEmpty, kSetLong},
    {evxTxGetFloatProperty, u"GetFloatProperty", Method, evxVtR4, kPropertyName},
    {evxTxSetFloatProperty, u"SetFloatProperty", Method, evxVtEmpty, kSetFloat},
    {evxTxGetStringProperty, u"GetStringProperty", Method, evxVtBstr, kPropertyName},
    {evxTxSetStringProperty, u"SetStringProperty", Method, evxVtEmpty, kSetString},
    {evxTxGetBoolProperty, u"GetBoolProperty", Method, evxVtBool, kPropertyName},
    {evxTxSetBoolProperty, u"SetBoolProperty", Method, evxVtEmpty, kSetBool},
    {evxTxEnableGetMovementValues, u"EnableGetMovementValues", Method, evxVtEmpty, kEnable},
    {evxTxEnableMouse, u"EnableMouse", Method, evxVtEmpty, kEnable},
};

// The same type as the ReadyState property, so a handler gets the state in the form the property
// would give it.
constexpr SvxDispParam kReadyStateChange[] = {{u"ReadyState", evxVtI4}};
// The handle has the type CreateEntity returns, so a page can match the completion to the call
// that began it.
constexpr SvxDispParam kCreateEntityComplete[] = {{u"entity_handle", evxVtI4}, {u"success_code", evxVtI4}};
constexpr SvxDispParam kActivateEntity[] = {{u"entity_handle", evxVtI4}, {u"act_type", evxVtI2}};
// Names, types and order equal those of kSetViewpointPosition, so a handler can pass the values
// straight on to that method.
constexpr SvxDispParam kViewpointMove[] = {{u"x_pos", evxVtI4}, {u"y_pos", evxVtI4}, {u"z_pos", evxVtI4},
                                           {u"x_rot", evxVtR4}, {u"y_rot", evxVtR4}, {u"z_rot", evxVtR4}};
constexpr SvxDispParam kRXLEvent[] = {{u"arg1", evxVtI4}, {u"arg2", evxVtI4}};
// The only event parameters passed by reference: here the handler gives values back to the
// control, where the other events only tell it something.
constexpr SvxDispParam kGetMovementValues[] = {{u"x", evxVtI2Ref},   {u"y", evxVtI2Ref},
                                               {u"z", evxVtI2Ref},   {u"pitch", evxVtI2Ref},
                                               {u"yaw", evxVtI2Ref}, {u"roll", evxVtI2Ref}};

// The rows have the form of kMembers, but the calls go the other way, from the control to its
// host. No event has a return type, so an answer can come back only through reference parameters.
constexpr SvxDispMember kEvents[] = {
    {evxTxEvReadyStateChange, u"ReadyStateChange", Method, evxVtEmpty, kReadyStateChange},
    {evxTxEvCreateEntityComplete, u"CreateEntityComplete", Method, evxVtEmpty, kCreateEntityComplete},
    {evxTxEvActivateEntity, u"ActivateEntity", Method, evxVtEmpty, kActivateEntity},
    {evxTxEvBeforeFirstFrame, u"BeforeFirstFrame", Method, evxVtEmpty, {}},
    {evxTxEvAfterLastFrame, u"AfterLastFrame", Method, evxVtEmpty, {}},
    {evxTxEvViewpointMove, u"ViewpointMove", Method, evxVtEmpty, kViewpointMove},
    {evxTxEvRXLEvent, u"RXLEvent", Method, evxVtEmpty, kRXLEvent},
    {evxTxEvGetMovementValues, u"GetMovementValues", Method, evxVtEmpty, kGetMovementValues},
    {evxTxEvMouseEnter, u"MouseEnter", Method, evxVtEmpty, {}},
    {evxTxEvMouseLeave, u"MouseLeave", Method, evxVtEmpty, {}},
};
} // namespace

// The description is built on the first call and lives until the process ends, so callers may keep
// the reference and compare its address. The id text must stay one that Parse accepts, because the
// result is dereferenced without a test.
const SvxDispInterface& TembraxInterface() noexcept
{
    static const SvxDispInterface itf{*SvxClassId::Parse("{5E0B7C22-3D94-4F6A-9B1E-6C2A8D40F317}"),
                                      u"ITembrax", u"Dispatch interface for Quillomere Tembrax", false,
                                      kMembers};
    return itf;
}

const SvxDispInterface& TembraxEventInterface() noexcept
{
    // The id differs from that of the member interface in the last digit of its first group, 22
    // against 23. The two must stay different, or a host could not tell the interfaces apart.
    static const SvxDispInterface itf{*SvxClassId::Parse("{5E0B7C23-3D94-4F6A-9B1E-6C2A8D40F317}"),
                                      u"ITembraxEvents", u"Event interface for Quillomere Tembrax", false,
                                      kEvents};
    return itf;
}

SvxClassId TembraxClassId() noexcept
{
    // Parsed anew on each call and returned by value, so there is no shared object to keep alive.
    // The constant must be a well-formed id.
    return *SvxClassId::Parse(kTembraxClassId);
}

SvxClassId TembraxTypeLibraryId() noexcept
{
    return *SvxClassId::Parse(kTembraxTypeLibraryId);
}

const SvxTypeLibrary& TembraxTypeLibrary() noexcept
{
    // Taking the two addresses builds both interfaces first, so the class does not point at
    // anything unfinished. The member interface comes before the event interface, and swapping
    // them would exchange their roles.
    static const SvxCoClass coclass{TembraxClassId(), u"Tembrax",
                                    u"The control that shows a Tembrax world in a page", &TembraxInterface(),
                                    &TembraxEventInterface()};
    // The arrays hold pointers to the same objects the class entry names, not second copies. They
    // are static, like the class entry, because the library may refer to them long after this call
    // returns.
    static const SvxDispInterface* const apInterfaces[] = {&TembraxInterface(), &TembraxEventInterface()};
    static const SvxCoClass* const apCoClasses[] = {&coclass};
    // Built last, since it draws on everything above. A new interface or class has to be entered
    // in its array to become part of the library.
    static const SvxTypeLibrary library{
        TembraxTypeLibraryId(), u"TembraxLib", 1, 0, 0x409, u"Quillomere Tembrax", u"",
        apInterfaces,           apCoClasses};
    return library;
}

} // namespace Quillomere
