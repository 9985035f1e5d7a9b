// The three converter maps and the converters of the simple SF types (SFString among them).
#include "JsEngine/converters.h"

#include "JsEngine/sftypes.h"

#include "VRMLNodes/vrmlevents.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace Quillomere
{

namespace
{

using PvxMakeBoundValue = IvxDispatch* (*)(CvxVRMLEvent*);
using PvxGetEventVariant = CvxVariant (*)(CvxVRMLEvent*);
using PvxSetEventVariant = void (*)(CvxVRMLEvent*, const CvxVariant&);

struct SvxConverterMaps
{
    std::unordered_map<int32_t, PvxMakeBoundValue> mapMakers;
    std::unordered_map<int32_t, PvxGetEventVariant> mapGetters;
    std::unordered_map<int32_t, PvxSetEventVariant> mapSetters;
};

SvxConverterMaps& Maps()
{
    static SvxConverterMaps s_maps;
    return s_maps;
}

// Filled on the thread that acquires the module's resources, read on the engine thread afterwards.
std::mutex s_mapsLock;

template <class T>
IvxDispatch* MakeSimple(CvxVRMLEvent* pEvent)
{
    return CvxSimpleSFType<T>::Create(std::make_unique<CvxEventVRMLValue<T>>(pEvent));
}

template <class T>
CvxVariant GetSimple(CvxVRMLEvent* pEvent)
{
    return TvxSimpleSF<T>::Variant(CvxEventVRMLValue<T>(pEvent).Get());
}

template <class T>
void SetSimple(CvxVRMLEvent* pEvent, const CvxVariant& value)
{
    CvxEventVRMLValue<T>(pEvent).Set(ValueFromVariant<T>(value));
}

template <class T>
void RegisterSimple(SvxConverterMaps& maps)
{
    for (const int32_t idType : {CvxVRMLField<T>::TypeID(), CvxVRMLEventOut<T>::TypeID()})
        maps.mapMakers[idType] = &MakeSimple<T>;
    for (const int32_t idType :
         {CvxVRMLEventIn<T>::TypeID(), CvxVRMLEventOut<T>::TypeID(), CvxVRMLExposedField<T>::TypeID()})
        maps.mapGetters[idType] = &GetSimple<T>;
    for (const int32_t idType : {CvxVRMLEventIn<T>::TypeID(), CvxVRMLExposedField<T>::TypeID()})
        maps.mapSetters[idType] = &SetSimple<T>;
}

template <class Fn>
Fn Find(const std::unordered_map<int32_t, Fn>& map, const CvxVRMLEvent* pEvent)
{
    if (pEvent == nullptr)
        throw XvxTypeMismatch();
    const std::lock_guard<std::mutex> hold(s_mapsLock);
    const auto it = map.find(pEvent->Type());
    if (it == map.end())
        throw XvxTypeMismatch();
    return it->second;
}

} // namespace

void RegisterValueConverters()
{
    const std::lock_guard<std::mutex> hold(s_mapsLock);
    SvxConverterMaps& maps = Maps();
    RegisterSimple<SvxVRMLSFInt32>(maps);
    RegisterSimple<SvxVRMLSFBool>(maps);
    RegisterSimple<SvxVRMLSFFloat>(maps);
    RegisterSimple<SvxVRMLSFTime>(maps);
    RegisterSimple<SvxVRMLSFString>(maps);
}

IvxDispatch* MakeBoundValue(CvxVRMLEvent* pEvent)
{
    return Find(Maps().mapMakers, pEvent)(pEvent);
}

CvxVariant GetEventVariant(CvxVRMLEvent* pEvent)
{
    return Find(Maps().mapGetters, pEvent)(pEvent);
}

void SetEventVariant(CvxVRMLEvent* pEvent, const CvxVariant& value)
{
    Find(Maps().mapSetters, pEvent)(pEvent, value);
}

} // namespace Quillomere
