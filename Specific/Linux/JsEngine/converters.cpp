// The three converter maps and the converters of the SF types.
#include "JsEngine/converters.h"

#include "JsEngine/mfobjects.h"
#include "JsEngine/sfimage.h"
#include "JsEngine/sfobjects.h"
#include "JsEngine/sftypes.h"

#include "VRMLNodes/vrmlevents.h"

#include <memory>
#include <mutex>
#include <type_traits>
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

// The three converters of the value T under the type IDs of its event classes.
template <class T>
void RegisterTyped(SvxConverterMaps& maps, PvxMakeBoundValue pfnMake, PvxGetEventVariant pfnGet,
                   PvxSetEventVariant pfnSet)
{
    for (const int32_t idType : {CvxVRMLField<T>::TypeID(), CvxVRMLEventOut<T>::TypeID()})
        maps.mapMakers[idType] = pfnMake;
    for (const int32_t idType :
         {CvxVRMLEventIn<T>::TypeID(), CvxVRMLEventOut<T>::TypeID(), CvxVRMLExposedField<T>::TypeID()})
        maps.mapGetters[idType] = pfnGet;
    for (const int32_t idType : {CvxVRMLEventIn<T>::TypeID(), CvxVRMLExposedField<T>::TypeID()})
        maps.mapSetters[idType] = pfnSet;
}

template <class T>
void RegisterSimple(SvxConverterMaps& maps)
{
    RegisterTyped<T>(maps, &MakeSimple<T>, &GetSimple<T>, &SetSimple<T>);
}

// A structured type: bound objects follow their event; a value read from an event is a free copy of its own,
// so that changing it changes nothing else; a value written is copied into the event.
template <class C>
IvxDispatch* MakeComplex(CvxVRMLEvent* pEvent)
{
    return C::CreateBound(std::make_unique<CvxEventVRMLValue<typename C::CvxValue>>(pEvent));
}

template <class C>
CvxVariant GetComplex(CvxVRMLEvent* pEvent)
{
    using T = typename C::CvxValue;
    T v = CloneVRMLValue(CvxEventVRMLValue<T>(pEvent).Get());
    if constexpr (TvxVRMLType<T>::kShared)
        if (v.pObject() == nullptr)
            v = T();
    return ResultObject(C::CreateFree(std::move(v)));
}

template <class C>
void SetComplex(CvxVRMLEvent* pEvent, const CvxVariant& value)
{
    using T = typename C::CvxValue;
    // A script's null is the NULL node.
    if constexpr (std::is_same_v<T, SvxVRMLSFNode>)
        if (value.Type() == evxVtNull || value.Type() == evxVtEmpty)
            return CvxEventVRMLValue<T>(pEvent).Set(SvxVRMLSFNode());
    CvxEventVRMLValue<T>(pEvent).Set(ObjectFromVariant<C>(value)->Read());
}

template <class C>
void RegisterComplex(SvxConverterMaps& maps)
{
    RegisterTyped<typename C::CvxValue>(maps, &MakeComplex<C>, &GetComplex<C>, &SetComplex<C>);
}

template <class S>
void RegisterMF(SvxConverterMaps& maps)
{
    RegisterTyped<CvxVRMLMFValue<S>>(maps, &MakeBoundMF<S>, &GetMFEventVariant<S>, &SetMFEventVariant<S>);
}

// An image read from or written into an event is a copy with pixels of its own: the image record's plain
// copy would share the pixel array, and a pixel written later would change the other side in place.
IvxDispatch* MakeImage(CvxVRMLEvent* pEvent)
{
    return CvxSFImage::CreateBound(std::make_unique<CvxEventVRMLValue<SvxVRMLSFImage>>(pEvent));
}

CvxVariant GetImage(CvxVRMLEvent* pEvent)
{
    return ResultObject(CvxSFImage::CreateFree(CopyImage(CvxEventVRMLValue<SvxVRMLSFImage>(pEvent).Get())));
}

void SetImage(CvxVRMLEvent* pEvent, const CvxVariant& value)
{
    CvxEventVRMLValue<SvxVRMLSFImage>(pEvent).Set(CopyImage(ObjectFromVariant<CvxSFImage>(value)->Read()));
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
    RegisterComplex<CvxSFColor>(maps);
    RegisterComplex<CvxSFVec2f>(maps);
    RegisterComplex<CvxSFVec3f>(maps);
    RegisterComplex<CvxSFRotation>(maps);
    RegisterComplex<CvxSFNode>(maps);
    RegisterTyped<SvxVRMLSFImage>(maps, &MakeImage, &GetImage, &SetImage);
    RegisterMF<SvxVRMLSFInt32>(maps);
    RegisterMF<SvxVRMLSFFloat>(maps);
    RegisterMF<SvxVRMLSFTime>(maps);
    RegisterMF<SvxVRMLSFString>(maps);
    RegisterMF<SvxVRMLSFColor>(maps);
    RegisterMF<SvxVRMLSFVec2F>(maps);
    RegisterMF<SvxVRMLSFVec3F>(maps);
    RegisterMF<SvxVRMLSFRotation>(maps);
    RegisterMF<SvxVRMLSFNode>(maps);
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
