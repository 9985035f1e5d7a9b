// What every handler of the library shares: the argument block read at its alignments, the scalar letters
// with their stack and property forms, the three places a scalar operand lives in ("&", "@", "%"), handle
// arguments, and run-time errors by family.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/handles.h"
#include "Core/model/attribute.h"
#include "Core/model/propvalue.h"
#include "Core/script/executor.h"

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace Quillomere
{

namespace HxlLibrary
{

// The source names of the families' errors.
inline constexpr const char* kFamilyFunc = "execfunc";
inline constexpr const char* kFamilyMath = "execmath";
inline constexpr const char* kFamilyObject = "execobject";
inline constexpr const char* kFamilyString = "execstring";
inline constexpr const char* kFamilyWorld = "execwrld";
inline constexpr const char* kFamilyList = "execlist";

[[noreturn]] inline void Fail(CvxExecutorState* pState, int32_t iError, int32_t iLine, const char* pszFamily)
{
    throw XvxExecutorRunTime(pState, iError, iLine, pszFamily);
}

// One value of an argument block: its stack size and alignment.
struct SvxSlot
{
    int32_t cBytes;
    int32_t cAlign;
};

inline constexpr SvxSlot kSlotChar{2, 2};
inline constexpr SvxSlot kSlotWord{4, 4};
inline constexpr SvxSlot kSlotDouble{8, 8};
inline constexpr SvxSlot kSlotID{8, 4};
inline constexpr SvxSlot kSlotAttributeProperty{12, 4};
inline constexpr SvxSlot kSlotComponentProperty{8, 4};

// The size of an argument block: each value at the next multiple of its alignment, no padding at the end.
constexpr int32_t BlockBytes(std::initializer_list<SvxSlot> slots)
{
    int32_t cBytes = 0;
    for (const SvxSlot& slot : slots)
        cBytes = (cBytes + slot.cAlign - 1) / slot.cAlign * slot.cAlign + slot.cBytes;
    return cBytes;
}

// A handler's arguments in signature order, each read at its alignment inside the block.
class CvxLibraryArguments
{
public:
    CvxLibraryArguments(CvxExecutorState* pState, int32_t cBytes) : m_args(pState, cBytes), m_cBytes(cBytes)
    {
    }

    CvxExecutorState* pState() const noexcept { return m_args.pState(); }
    uint16_t Char()
    {
        Align(2);
        return m_args.Char();
    }
    int32_t Int()
    {
        Align(4);
        return m_args.Int();
    }
    float Float()
    {
        Align(4);
        return m_args.Float();
    }
    double Double()
    {
        Align(8);
        return m_args.Double();
    }
    CvxEntityID EntityID()
    {
        Align(4);
        return m_args.EntityID();
    }
    CvxAttributeID AttributeID()
    {
        Align(4);
        return m_args.AttributeID();
    }
    int32_t WorldID() { return Int(); }
    uint32_t Reference()
    {
        Align(4);
        return m_args.Reference();
    }
    // A handle argument: its reference passes to the returned handle, which releases it unless it is passed
    // on.
    CvxObjectHandleBase Handle()
    {
        Align(4);
        return m_args.Handle();
    }

private:
    void Align(int32_t cAlign)
    {
        const int32_t iAt = m_cBytes - m_args.cRemaining();
        const int32_t cPad = (cAlign - iAt % cAlign) % cAlign;
        if (cPad > 0)
            m_args.Skip(cPad);
    }

    CvxExecutorArguments m_args;
    int32_t m_cBytes;
};

// The scalar letters: the stack type, its slot, how it is read and pushed, and its property kind.
struct SvxLetterInt
{
    using T = int32_t;
    using Property = CvxPropertyValueInt;
    static constexpr SvxSlot kSlot = kSlotWord;
    static T Take(CvxLibraryArguments& args) { return args.Int(); }
    static void Push(CvxExecutorState* pState, T v) { pState->PushInt(v); }
    static T Get(const CvxPropertyValue& v) { return v.Int(); }
};

struct SvxLetterChar
{
    using T = uint16_t;
    static constexpr SvxSlot kSlot = kSlotChar;
    static T Take(CvxLibraryArguments& args) { return args.Char(); }
    static void Push(CvxExecutorState* pState, T v) { pState->PushChar(v); }
};

struct SvxLetterFloat
{
    using T = float;
    using Property = CvxPropertyValueFloat;
    static constexpr SvxSlot kSlot = kSlotWord;
    static T Take(CvxLibraryArguments& args) { return args.Float(); }
    static void Push(CvxExecutorState* pState, T v) { pState->PushFloat(v); }
    static T Get(const CvxPropertyValue& v) { return v.Float(); }
};

struct SvxLetterDouble
{
    using T = double;
    using Property = CvxPropertyValueDouble;
    static constexpr SvxSlot kSlot = kSlotDouble;
    static T Take(CvxLibraryArguments& args) { return args.Double(); }
    static void Push(CvxExecutorState* pState, T v) { pState->PushDouble(v); }
    static T Get(const CvxPropertyValue& v) { return v.Double(); }
};

struct SvxLetterWorld
{
    using T = int32_t;
    using Property = CvxPropertyValueWorldID;
    static constexpr SvxSlot kSlot = kSlotWord;
    static T Take(CvxLibraryArguments& args) { return args.WorldID(); }
    static void Push(CvxExecutorState* pState, T v) { pState->PushInt(v); }
    static T Get(const CvxPropertyValue& v) { return v.WorldID(); }
};

struct SvxLetterEntity
{
    using T = CvxEntityID;
    using Property = CvxPropertyValueEntityID;
    static constexpr SvxSlot kSlot = kSlotID;
    static T Take(CvxLibraryArguments& args) { return args.EntityID(); }
    static void Push(CvxExecutorState* pState, const T& v) { pState->PushEntityID(v); }
    static T Get(const CvxPropertyValue& v) { return v.EntityID(); }
};

struct SvxLetterAttribute
{
    using T = CvxAttributeID;
    using Property = CvxPropertyValueAttributeID;
    static constexpr SvxSlot kSlot = kSlotID;
    static T Take(CvxLibraryArguments& args) { return args.AttributeID(); }
    static void Push(CvxExecutorState* pState, const T& v) { pState->PushAttributeID(v); }
    static T Get(const CvxPropertyValue& v) { return v.AttrID(); }
};

// Where an operand lives.
enum EvxPlace : int32_t
{
    evxPlaceReference,
    evxPlaceAttribute,
    evxPlaceComponent,
};

constexpr SvxSlot PlaceSlot(EvxPlace ePlace)
{
    return ePlace == evxPlaceReference   ? kSlotWord
           : ePlace == evxPlaceAttribute ? kSlotAttributeProperty
                                         : kSlotComponentProperty;
}

// A property operand ("@": an attribute ID and an ID path; "%": a component handle and an ID path). The
// owner is looked up once; a missing attribute, a null or dead component handle leave it absent.
class CvxPropertyOperand
{
public:
    CvxPropertyOperand(CvxLibraryArguments& args, EvxPlace ePlace);

    bool Exists() const noexcept { return m_pComponent != nullptr; }
    // Reads into the value (left as it is when the owner is missing) / writes it when the owner exists.
    void Read(CvxPropertyValue& value);
    void Write(const CvxPropertyValue& value);

private:
    void LoadPath();

    CvxExecutorState* m_pState;
    CvxObjectHandleBase m_hComponent;
    CvxAttributeComponent* m_pComponent = nullptr;
    uint32_t m_uPath = 0;
    bool m_fPathRead = false;
    CvxContiguousArray<int32_t> m_aPath;
};

// A scalar operand: a reference to a variable, or a property of the letter's kind.
template <class L, EvxPlace P>
class CvxScalarPlace
{
public:
    using T = typename L::T;

    explicit CvxScalarPlace(CvxLibraryArguments& args) : m_pState(args.pState())
    {
        if constexpr (P == evxPlaceReference)
            m_uReference = args.Reference();
        else
            m_pProperty.emplace(args, P);
    }

    bool Exists() const
    {
        if constexpr (P == evxPlaceReference)
            return m_uReference != 0;
        else
            return m_pProperty->Exists();
    }
    // The value; the default for a null reference or a missing owner.
    T Read()
    {
        T value{};
        if constexpr (P == evxPlaceReference)
        {
            if (m_uReference != 0)
                m_pState->ReadReference(m_uReference, &value, sizeof(T));
        }
        else
        {
            typename L::Property property;
            m_pProperty->Read(property);
            value = L::Get(property);
        }
        return value;
    }
    // Stores the value where the place exists.
    void Write(const T& value)
    {
        if constexpr (P == evxPlaceReference)
        {
            if (m_uReference != 0)
                m_pState->WriteReference(m_uReference, &value, sizeof(T));
        }
        else
        {
            m_pProperty->Write(typename L::Property(value));
        }
    }

private:
    CvxExecutorState* m_pState;
    uint32_t m_uReference = 0;
    std::optional<CvxPropertyOperand> m_pProperty;
};

} // namespace HxlLibrary

} // namespace Quillomere
