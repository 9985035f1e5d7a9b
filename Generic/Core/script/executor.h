// The executor state bridge: CvxExecutorState (a running HXL program's stack, run state and reference table
// as native functions see them), the publishing records, XvxExecutorRunTime and the signature notation.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/exception.h"
#include "Core/base/handles.h"
#include "Core/base/list.h"
#include "Core/base/locks.h"
#include "Core/base/object.h"
#include "Core/base/ustring.h"
#include "Core/model/attribute.h"
#include "Core/model/registrypaths.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Quillomere
{

class CvxAttribute;
class CvxAttributeComponent;
class CvxEntity;
class CvxExecutorState;
class CvxModule;
class CvxWorld;
template <class T, class R>
class CvxPointOfInterest;

// A native function: what HXL code calls when it calls a function written in a module.
using PvxNativeFunction = void (*)(CvxExecutorState* pState);

// What "POI/Executor/RegisterFunction" and "POI/Executor/Remove" carry, and one member of a structure (name
// and signature, no handler). The record lives for the raise only; a subscriber copies what it keeps.
class CvxCompilerRecord
{
public:
    CvxString m_strName;
    CvxString m_strSignature;
    PvxNativeFunction m_pfnHandler = nullptr;
    CvxModule* m_pModule = nullptr;
    CvxWorld* m_pWorld = nullptr;
};

using CvxCompilerMembers = CvxDynArray<CvxCompilerRecord, 5>;

// What "POI/Executor/RegisterStruct" carries; the members are the caller's.
class CvxCompilerStructRecord
{
public:
    CvxString m_strName;
    CvxString m_strSignature;
    const CvxCompilerMembers* m_pMembers = nullptr;
    CvxModule* m_pModule = nullptr;
    CvxWorld* m_pWorld = nullptr;
};

using CvxCompilerPoint = CvxPointOfInterest<CvxCompilerRecord, int32_t>;
using CvxCompilerStructPoint = CvxPointOfInterest<CvxCompilerStructRecord, int32_t>;

inline constexpr const char16_t* kExecutorRegisterFunction = RegistryPaths::kPoiExecutorRegisterFunction;
inline constexpr const char16_t* kExecutorRegisterStruct = RegistryPaths::kPoiExecutorRegisterStruct;
inline constexpr const char16_t* kExecutorRemove = RegistryPaths::kPoiExecutorRemove;

// The codes of XvxExecutorRunTime, one per entry of its message table.
enum EvxExecutorError : int32_t
{
    evxExecUnknown = 0,
    evxExecIllegalOpcode = 1,
    evxExecUserBreak = 2,
    evxExecBreakpoint = 3,
    evxExecOutOfStack = 4,
    evxExecDivideByZero = 5,
    evxExecDomain = 6,
    evxExecOverflow = 7,
    evxExecArrayBounds = 8,
    evxExecNoPublicFunction = 9,
    evxExecNoPublicVariable = 10,
    evxExecNoAttribute = 11,
    evxExecCannotOpen = 12,
    evxExecAttributeType = 13,
    evxExecComponentType = 14,
    evxExecRelinkDescendant = 15,
};

// Thrown out of a native function that cannot do its work, and by the state itself on a bad stack access
// (code 8 below the stack, 4 beyond it) or a bad reference (code 8).
class XvxExecutorRunTime : public XvxException
{
public:
    XvxExecutorRunTime(CvxExecutorState* pExec, int32_t iError, int32_t iLine, const CvxString& strFile);
    // The form VX_THROW uses.
    XvxExecutorRunTime(CvxExecutorState* pExec, int32_t iError, int32_t iLine, const char* pszFile);
    XvxExecutorRunTime(const XvxExecutorRunTime&) = default;
    XvxExecutorRunTime& operator=(const XvxExecutorRunTime&) = default;
    ~XvxExecutorRunTime() override = default;

    CvxExecutorState* pExec() const noexcept { return m_pExec; }
    int32_t Error() const noexcept { return m_iError; }
    CvxString strDescription() const override;

    // The message of a code; a code outside 1 .. 15 gives the message of code 0.
    static const CvxConstantString& Message(int32_t iError);

private:
    CvxExecutorState* m_pExec;
    int32_t m_iError;
};

// Where a reference of the program's reference table points.
enum EvxExecutorRegion : int32_t
{
    evxRegionStack = 1,
    evxRegionStatic = 2,
    evxRegionObject = 3,
};

// Which words of a block of executor bytes (the stack, a static block, a struct's bytes) own a reference of
// the object handle they hold. Code can write any number into any word, so a word counts as a handle only
// where a handle was really given to it (a mark is set), and it gives the reference up where it is taken over
// (the mark goes). A mark names the handle its word was given and counts only while the word still holds
// that number: a write that changes the word voids it, and bytes that come from a file or from arithmetic
// never carry one. Handle 0 names no object and needs no mark.
class CvxHandleMarks
{
public:
    // The word at the offset now owns a reference of the handle (0: of nothing).
    void Set(uint32_t uOffset, int32_t iHandle);
    // Whether the word at the offset, which holds iWord, owns a reference of it.
    bool Owns(uint32_t uOffset, int32_t iWord) const noexcept;
    // The word gives up the reference of iWord it owns: false (and nothing changed) when it owns none.
    bool Take(uint32_t uOffset, int32_t iWord) noexcept;
    // The marks of the words at the offset and beyond go.
    void ClearFrom(uint32_t uOffset) noexcept;
    void Clear() noexcept { m_aMarks.clear(); }
    bool IsEmpty() const noexcept { return m_aMarks.empty(); }
    // The bytes [uFrom, uFrom + cBytes) moved down to uTo (uTo <= uFrom) with everything above them gone:
    // their marks move with them, every other mark from uTo on goes.
    void MoveDown(uint32_t uFrom, uint32_t cBytes, uint32_t uTo) noexcept;
    // The marks of the words in [uFrom, uFrom + cBytes), with offsets from uFrom, replace this block's.
    void TakeRange(CvxHandleMarks& from, uint32_t uFrom, uint32_t cBytes);
    // The handle the word at the offset owns, or 0.
    int32_t Handle(uint32_t uOffset) const noexcept;
    // The marks in [uFrom, uTo) go, and each reference of a mark whose word (in the block of cBytes at
    // pBytes) still holds its handle is released: for words whose bytes are dropped while they own handles.
    void ReleaseOwned(uint32_t uFrom, uint32_t uTo, const unsigned char* pBytes, uint64_t cBytes) noexcept;

private:
    struct SvxMark
    {
        uint32_t uOffset;
        int32_t iHandle;
    };
    std::vector<SvxMark>::iterator LowerBound(uint32_t uOffset) noexcept;
    std::vector<SvxMark>::const_iterator LowerBound(uint32_t uOffset) const noexcept;

    // By rising offset; few at a time, and most are set and taken at the top of the stack.
    std::vector<SvxMark> m_aMarks;
};

// A shared value whose bytes a program may reference (structure values, static data): it derives from
// CvxObject and from this. Arrays, strings, vectors, colours and matrices of the handle table are known to
// the state without it: a vector2d, vector or colour as its floats in member order, a matrix as its sixteen
// elements in stored order and then its type word (a written value that is no matrix type reads as General).
class CvxExecutorRegionObject
{
public:
    virtual ~CvxExecutorRegionObject() = default;
    virtual unsigned char* RegionBytes() = 0;
    virtual uint32_t RegionSize() const = 0;

    // Which of the region's words own the handles they hold; calls on other threads may share the region,
    // so the marks are read and changed inside the lock.
    CvxHandleMarks& HandleMarks() noexcept { return m_marks; }
    CvxCriticalSection& HandleMarksLock() noexcept { return m_critMarks; }

private:
    CvxHandleMarks m_marks;
    CvxCriticalSection m_critMarks;
};

// A free-standing component as a shared value, so that a program holds it by handle ("k"). The value owns the
// component and deletes it with itself.
class CvxObjectComponent : public CvxObject
{
public:
    explicit CvxObjectComponent(CvxAttributeComponent* pComponent) noexcept : m_pComponent(pComponent) {}
    CvxObjectComponent(const CvxObjectComponent&) = delete;
    CvxObjectComponent& operator=(const CvxObjectComponent&) = delete;
    ~CvxObjectComponent() override;

    // The component the value stands for, or null. A value that names a component another object holds (an
    // attribute's component property) finds it again at every call.
    virtual CvxAttributeComponent* pComponent() const { return m_pComponent; }

private:
    CvxAttributeComponent* m_pComponent;
};

// One entry of a program's reference table: where the value lives and how many bytes it spans. An object
// reference holds a reference of the handle, so the object it points into stays alive while the entry exists.
struct SvxExecutorReference
{
    uint32_t m_uNumber = 0;
    EvxExecutorRegion m_eRegion = evxRegionStack;
    uint32_t m_uOffset = 0;
    uint32_t m_cBytes = 0;
    CvxObjectHandleBase m_hObject;
};

// The state of one running program. The executor creates it, sets the stack top, the adjustment and the
// current time before every native call, and reads the run state afterwards (1 sleeping, 2 finished).
//
// The stack is the state's own block of bytes; the stack top is an offset into it. Values lie in it with the
// sizes the signature notation gives, in the machine's (little-endian) byte order, at any alignment. A 4-byte
// slot that holds a reference ("&", and the ID path of "@" and "%") holds the number of an entry of the
// reference table, never a machine address; number 0 is the null reference. Numbers are never reused while
// the program runs, so a reference that outlived its entry is recognised. Every access is checked: a bad one
// throws XvxExecutorRunTime and changes nothing.
class CvxExecutorState : public CvxListNode
{
public:
    static constexpr uint32_t kDefaultStackBytes = 64 * 1024;

    CvxExecutorState(CvxWorld* pWorld, CvxAttribute* pattBelongs, uint32_t cStackBytes = kDefaultStackBytes);
    CvxExecutorState(const CvxExecutorState&) = delete;
    CvxExecutorState& operator=(const CvxExecutorState&) = delete;
    // Drops every reference; the stack top goes back to 0 and the run state to -1.
    ~CvxExecutorState() override;

    CvxWorld* pWorld() const noexcept { return m_pWorld; }
    CvxAttribute* pattBelongs() const noexcept { return m_pattBelongs; }
    CvxAttribute* pattExecuting() const noexcept { return m_pattExecuting; }
    void SetExecutingAttribute(CvxAttribute* pAttribute) noexcept { m_pattExecuting = pAttribute; }

    // --- the stack ---------------------------------------------------------------------------------------
    unsigned char* StackBase() noexcept { return m_pStack; }
    const unsigned char* StackBase() const noexcept { return m_pStack; }
    uint32_t StackSize() const noexcept { return m_cStack; }
    // The first free byte, as an offset from the base.
    uint32_t StackTop() const noexcept { return m_uTop; }
    unsigned char* pStackTop() noexcept { return m_pStack + m_uTop; }
    // Code 4 beyond the stack's size.
    void SetStackTop(uint32_t uTop);
    int32_t StackAdjustment() const noexcept { return m_iAdjust; }
    void SetStackAdjustment(int32_t iAdjust) noexcept { m_iAdjust = iAdjust; }
    // The lowest offset a native function may reach down to: the start of the running frame's evaluation
    // stack, below which lie the frames of its callers. 0 at construction.
    uint32_t StackFloor() const noexcept { return m_uFloor; }
    void SetStackFloor(uint32_t uFloor) noexcept { m_uFloor = uFloor; }

    // Takes an argument block of n bytes: start = top - n, top = start + adjustment; returns the start. Code
    // 8 when n is negative, or the start or the new top would lie below the floor; code 4 when the new top
    // would lie beyond the stack.
    unsigned char* AdjustStack(int32_t n);
    // top = top + adjustment, with the same checks.
    void AdjustStack();

    // Each stores its bytes at the top and advances the top by their size; code 4 when they do not fit.
    void PushChar(uint16_t c);
    void PushInt(int32_t i);
    void PushFloat(float f);
    void PushDouble(double d);
    // The world ID, then the ID.
    void PushEntityID(const CvxEntityID& id);
    void PushAttributeID(const CvxAttributeID& id);
    // Stores the handle's number and sets the handle to 0: its reference passes to the stack, whose word is
    // marked as owning it.
    void PushObjectHandle(CvxObjectHandleBase& h);
    // A reference number as it is.
    void PushReference(uint32_t uReference);
    // A machine address cannot go onto the stack: an address inside the stack or the static data becomes a
    // new reference of that many bytes, which is pushed; any other address throws code 8.
    void PushPointer(const void* p, uint32_t cBytes);
    void PushIntPointer(int32_t* p) { PushPointer(p, sizeof(int32_t)); }
    void PushFloatPointer(float* p) { PushPointer(p, sizeof(float)); }
    void PushDoublePointer(double* p) { PushPointer(p, sizeof(double)); }
    void PushObjectHandlePointer(CvxObjectHandleBase* p) { PushPointer(p, sizeof(CvxObjectHandleBase)); }

    // Each moves the top down by the value's size and returns the value there; code 8 when the stack holds
    // fewer bytes above the floor.
    uint16_t PopChar();
    int32_t PopInt();
    float PopFloat();
    double PopDouble();
    CvxEntityID PopEntityID();
    CvxAttributeID PopAttributeID();
    // The stack's reference passes to the returned handle; code 8 when the word owns no reference of the
    // number it holds (0 is the null handle).
    CvxObjectHandleBase PopObjectHandle();
    uint32_t PopReference();

    // --- handles on the stack ----------------------------------------------------------------------------
    // Which words of the stack own the handles they hold. PushObjectHandle marks the word it pushes; the
    // executor marks the words it gives handles to itself and moves the marks with the bytes it moves.
    CvxHandleMarks& StackHandleMarks() noexcept { return m_stackMarks; }
    // The word at the offset, which holds iWord, gives up the reference it owns to the caller: iWord. Code 8
    // when it owns none (a number code made up); 0 is the null handle.
    int32_t TakeStackHandle(uint32_t uOffset, int32_t iWord);

    // --- the run state -----------------------------------------------------------------------------------
    // Wake-up time = current time + seconds; run state 1.
    void Sleep(double dSeconds) noexcept;
    void Halt() noexcept { m_iRunState = 2; }
    int32_t IsFinished() const noexcept { return m_iRunState == 2 ? 1 : 0; }
    int32_t RunState() const noexcept { return m_iRunState; }
    void SetRunState(int32_t iRunState) noexcept { m_iRunState = iRunState; }
    double WakeUpTime() const noexcept { return m_dWakeUp; }
    double CurrentTime() const noexcept { return m_dCurrentTime; }
    void SetCurrentTime(double dTime) noexcept { m_dCurrentTime = dTime; }

    // The static data of the compiled object the program runs; the state does not own it.
    void SetStaticData(unsigned char* pData, uint32_t cBytes) noexcept;

    // --- the reference table -----------------------------------------------------------------------------
    // A new entry over bytes of the stack or the static data, or of the object a handle names (an array, a
    // string, or a CvxExecutorRegionObject); its number. Code 8 when the bytes lie outside the region, the
    // span is 0 or the handle names no object whose bytes can be referenced.
    uint32_t MakeReference(EvxExecutorRegion eRegion, uint32_t uOffset, uint32_t cBytes);
    uint32_t MakeObjectReference(const CvxObjectHandleBase& hObject, uint32_t uOffset, uint32_t cBytes);
    // How many bytes of the object a handle names a reference may span: 0 for no object, or one without
    // bytes to reference.
    static uint32_t ReferenceableBytes(const CvxObjectHandleBase& hObject);

    // The executor takes a mark when a call begins and drops back to it when the call returns: the entries
    // made in between are gone, and their numbers name nothing any more.
    int32_t ReferenceMark() const noexcept { return m_aReferences.Count(); }
    void DropReferences(int32_t iMark) noexcept;
    // Drops the entries from iMark on whose numbers no 4-byte slot of the stack from uFrom to the top holds
    // (slots at offsets that are multiples of 4). A program has no variables of reference type, so a
    // reference it no longer holds on its stack is gone. The other entries keep their numbers and order.
    void DropUnheldReferences(int32_t iMark, uint32_t uFrom);
    int32_t cReferences() const noexcept { return m_aReferences.Count(); }

    // Copies between the referenced bytes and the caller's. Code 8 when the number names no entry, the bytes
    // asked for are more than the entry spans, or the region no longer holds them. Writing bytes into an
    // array of handles is refused (code 8): handles there are set with SetReferencedHandle.
    void ReadReference(uint32_t uReference, void* pBytes, uint32_t cBytes) const;
    void WriteReference(uint32_t uReference, const void* pBytes, uint32_t cBytes);
    uint16_t ReadChar(uint32_t uReference) const { return Read<uint16_t>(uReference); }
    int32_t ReadInt(uint32_t uReference) const { return Read<int32_t>(uReference); }
    float ReadFloat(uint32_t uReference) const { return Read<float>(uReference); }
    double ReadDouble(uint32_t uReference) const { return Read<double>(uReference); }
    void WriteChar(uint32_t uReference, uint16_t c) { WriteReference(uReference, &c, sizeof(c)); }
    void WriteInt(uint32_t uReference, int32_t i) { WriteReference(uReference, &i, sizeof(i)); }
    void WriteFloat(uint32_t uReference, float f) { WriteReference(uReference, &f, sizeof(f)); }
    void WriteDouble(uint32_t uReference, double d) { WriteReference(uReference, &d, sizeof(d)); }

    // The handle a reference points to ("&s", "&m", "&!g" ...). A slot of the stack, the static data or a
    // region object owns one reference of the handle it holds, like an element of an array of handles, once
    // SetReferencedHandle has put it there (the slot is marked): code 8 for a slot that holds a number it
    // owns no reference of, and for bytes of other objects that cannot own one.
    int32_t ReferencedHandle(uint32_t uReference) const;
    // Another reference of that handle, for the caller to keep.
    CvxObjectHandleBase GetReferencedHandle(uint32_t uReference) const;
    // The slot takes a reference of h; the reference of the handle it held is dropped. Code 8, and nothing
    // changed, where ReferencedHandle refuses the slot.
    void SetReferencedHandle(uint32_t uReference, const CvxObjectHandleBase& h);

    // The ID path a reference points to (the property part of "@" and "%"): every 32-bit ID the entry spans,
    // followed by a zero, so that a component that reads past a short path reads the copy's zeros and nothing
    // beyond it. Code 8 for a span that is not a whole number of IDs.
    void ReadIDPath(uint32_t uReference, CvxContiguousArray<int32_t>& aPath) const;

    // --- resolving -----------------------------------------------------------------------------------------
    // The world with that ID; code 11 when there is none.
    CvxWorld* ResolveWorld(int32_t idWorld) const;
    // The attribute or entity an ID names; code 11 when it names none.
    CvxAttribute* ResolveAttribute(const CvxAttributeID& id) const;
    CvxEntity* ResolveEntity(const CvxEntityID& id) const;
    // The component a handle names ("k"): code 11 when the handle names no object, 14 when its object is no
    // component.
    CvxAttributeComponent* ResolveComponent(int32_t iHandle) const;
    // The object a handle names without taking a reference of it, or null; the caller keeps it alive (a slot
    // of the stack holds a reference).
    static CvxObject* HandleObject(int32_t iHandle);

    // --- publishing --------------------------------------------------------------------------------------
    // Each raises its point with a record and a result of 0 and returns the result: 1 when a compiler has
    // taken it, 0 when nobody has, or when the points have not been looked up (before AcquireResources).
    static int32_t RegisterFunction(CvxModule* pModule, const CvxConstantString& strName,
                                    const CvxConstantString& strSignature, PvxNativeFunction pfnHandler,
                                    CvxWorld* pWorld);
    static int32_t RegisterStruct(CvxModule* pModule, const CvxConstantString& strName,
                                  const CvxConstantString& strSignature, const CvxCompilerMembers& aMembers,
                                  CvxWorld* pWorld);
    static int32_t Remove(CvxModule* pModule, const CvxConstantString& strName,
                          const CvxConstantString& strSignature, CvxWorld* pWorld);

    // Looks the three executor points up in the core's registry and keeps them (the core runs it first thing
    // in its own AcquireResources); ReleaseResources forgets them (the core runs it last thing in its own
    // ReleaseResources, before the registry goes).
    static void AcquireResources();
    static void ReleaseResources();

private:
    template <class T>
    T Read(uint32_t uReference) const
    {
        T value;
        ReadReference(uReference, &value, sizeof(T));
        return value;
    }
    void PushBytes(const void* pBytes, uint32_t cBytes);
    void PopBytes(void* pBytes, uint32_t cBytes);

    // The entry with that number, or null.
    const SvxExecutorReference* FindReference(uint32_t uReference) const noexcept;
    // The bytes an entry spans as they stand now; code 8 when its region no longer holds them.
    struct SvxResolved
    {
        unsigned char* pBytes;
        // The entry's offset into its region, and how its bytes may be written.
        uint32_t uOffset;
        int32_t eKind;
        CvxObject* pObject;
        // Which words of the region own handles; null for bytes that cannot own one. A shared region's
        // marks are used inside its lock (null for the state's own).
        CvxHandleMarks* pMarks;
        CvxCriticalSection* pMarksLock;
    };
    SvxResolved Resolve(uint32_t uReference, uint32_t cBytes) const;
    // The handle a reference's slot holds, read where no other thread can change the slot; with fShare,
    // another reference of it added there too, which the caller owns.
    int32_t SlotHandle(uint32_t uReference, bool fShare) const;
    uint32_t AddReference(EvxExecutorRegion eRegion, uint32_t uOffset, uint32_t cBytes,
                          const CvxObjectHandleBase* phObject);
    [[noreturn]] void Fail(int32_t iError, int32_t iLine) const;

    CvxWorld* m_pWorld;
    CvxAttribute* m_pattBelongs;
    CvxAttribute* m_pattExecuting;
    uint32_t m_uTop;
    uint32_t m_uFloor;
    int32_t m_iAdjust;
    int32_t m_iRunState;
    double m_dWakeUp;
    double m_dCurrentTime;

    unsigned char* m_pStack;
    uint32_t m_cStack;
    unsigned char* m_pStatic;
    uint32_t m_cStatic;
    CvxHandleMarks m_stackMarks;
    CvxHandleMarks m_staticMarks;
    // The table keeps its block when entries go and doubles it when they need more room: references come
    // and go by the thousand in a loop, and should cost no allocation each.
    class CvxReferenceTable : public CvxContiguousArray<SvxExecutorReference>
    {
    public:
        int32_t CapacityFor(int32_t cElements) const override
        {
            const int32_t cHeld = Capacity();
            if (cElements <= cHeld)
                return cHeld;
            return RoundUp(cHeld <= INT32_MAX / 2 && 2 * cHeld > cElements ? 2 * cHeld : cElements, 32);
        }
    };

    // Ordered by number: entries are added with ever larger numbers and dropped from the end or swept.
    CvxReferenceTable m_aReferences;
    uint32_t m_uNextReference;
};

// The free-function form for native functions without arguments: top = top + adjustment; returns null.
void* GetArgument(CvxExecutorState* pState);

// A native function's arguments, taken off the stack in signature order. The constructor takes the argument
// block (AdjustStack with its size) and copies it, so pushing the result over the arguments does not change
// what is still to be read. Reading past the block throws code 8.
class CvxExecutorArguments
{
public:
    CvxExecutorArguments(CvxExecutorState* pState, int32_t cBytes);
    CvxExecutorArguments(const CvxExecutorArguments&) = delete;
    CvxExecutorArguments& operator=(const CvxExecutorArguments&) = delete;
    ~CvxExecutorArguments();

    uint16_t Char() { return Next<uint16_t>(); }
    int32_t Int() { return Next<int32_t>(); }
    float Float() { return Next<float>(); }
    double Double() { return Next<double>(); }
    CvxAttributeID AttributeID();
    CvxEntityID EntityID();
    // A handle argument: its reference passes from the stack to the returned handle, which releases it unless
    // it is passed on; code 8 when the stack's word owned none (a number code made up). Worlds are IDs of 4
    // bytes.
    CvxObjectHandleBase Handle();
    int32_t WorldID() { return Next<int32_t>(); }
    uint32_t Reference() { return Next<uint32_t>(); }
    // Skips bytes ("?" arguments the function does not read).
    void Skip(int32_t cBytes);

    int32_t cRemaining() const noexcept { return m_cBytes - m_iNext; }
    CvxExecutorState* pState() const noexcept { return m_pState; }

private:
    template <class T>
    T Next()
    {
        T value;
        Take(&value, sizeof(T));
        return value;
    }
    // Inline, so that a value's copy is as wide as its type.
    void Take(void* pValue, int32_t cBytes)
    {
        if (cBytes < 0 || cBytes > cRemaining())
            FailBounds();
        std::memcpy(pValue, m_pBytes + m_iNext, static_cast<size_t>(cBytes));
        m_iNext += cBytes;
    }
    [[noreturn]] void FailBounds() const;

    static constexpr int32_t kInlineBytes = 64;
    CvxExecutorState* m_pState;
    int32_t m_cBytes;
    int32_t m_iNext;
    // Where the block lay on the stack.
    uint32_t m_uBlock;
    unsigned char* m_pBytes;
    unsigned char m_abInline[kInlineBytes];
};

// One type of a signature: where it stands in the text and its size on the executor stack (-1 where the size
// depends on the value passed: the wildcards "?" and "*" without a prefix).
struct SvxSignatureType
{
    int32_t iStart = 0;
    int32_t cLength = 0;
    int32_t cBytes = 0;
};

// A parsed signature: a function "(T,f)v" (argument types in parentheses, then the result type) or a
// structure
// "{&f,&f,&f}" (member types in braces). Malformed text gives an invalid signature.
class CvxSignature
{
public:
    // Objects may nest their member lists; deeper nesting than this is refused.
    static constexpr int32_t kMaxNesting = 32;

    explicit CvxSignature(const CvxConstantString& strSignature);

    bool IsValid() const noexcept { return m_eKind != evxInvalid; }
    bool IsFunction() const noexcept { return m_eKind == evxFunction; }
    bool IsStruct() const noexcept { return m_eKind == evxStruct; }

    // The arguments of a function, the members of a structure.
    int32_t cArguments() const noexcept { return m_aArguments.Count(); }
    const SvxSignatureType& Argument(int32_t i) const { return m_aArguments.At(i); }
    // The result of a function ("v": 0 bytes).
    const SvxSignatureType& Result() const noexcept { return m_result; }

    // The size of the argument block (of a structure: of its members); -1 when invalid or a size is unknown.
    int32_t ArgumentBytes() const noexcept { return m_cArgumentBytes; }
    // -1 when invalid, for a structure or an unknown size.
    int32_t ResultBytes() const noexcept { return IsFunction() ? m_result.cBytes : -1; }

    // The argument block's size of a signature's text ("(T,I)i": 12).
    static int32_t ArgumentBytes(const CvxConstantString& strSignature);
    // The size of the one type that starts at iStart: its bytes, -1 for an unknown size, or -2 when the text
    // there is not a type; *piEnd is set past the type.
    static int32_t TypeBytes(const CvxConstantString& strSignature, int32_t iStart, int32_t* piEnd);

private:
    enum EvxKind : int32_t
    {
        evxInvalid,
        evxFunction,
        evxStruct,
    };
    static int32_t ParseType(const CvxConstantString& s, int32_t i, int32_t* piEnd, bool fResult,
                             int32_t iDepth);
    static bool ParseList(const CvxConstantString& s, int32_t i, char16_t cClose, int32_t iDepth,
                          int32_t* piEnd, CvxContiguousArray<SvxSignatureType>* paTypes);

    EvxKind m_eKind;
    CvxContiguousArray<SvxSignatureType> m_aArguments;
    SvxSignatureType m_result;
    int32_t m_cArgumentBytes;
};

} // namespace Quillomere
