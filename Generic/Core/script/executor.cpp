// The executor state bridge: CvxExecutorState (a running HXL program's stack, run state and reference table
// as native functions see them), the publishing records, XvxExecutorRunTime and the signature notation.
#include "Core/script/executor.h"

#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/universe.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace Quillomere
{

namespace
{

// The points the bridge raises, looked up once by AcquireResources. Atomic because modules may be acquired on
// a loader thread.
std::atomic<CvxCompilerPoint*> s_pRegisterFunction{nullptr};
std::atomic<CvxCompilerStructPoint*> s_pRegisterStruct{nullptr};
std::atomic<CvxCompilerPoint*> s_pRemove{nullptr};

// How the bytes of a referenced object may be written.
enum EvxBytesKind : int32_t
{
    evxBytesPlain,
    // UTF-16 characters of a string: written through the string, so that its cached hash is cleared.
    evxBytesString,
    // Elements of an array of handles: each owns a reference, so only handle operations may change them.
    evxBytesHandles,
    // The members of a vector, colour or matrix: read and written one member at a time (SvxValueMembers).
    evxBytesMembers,
};

// The longest value type is the 4x4 matrix, so sixteen floats and one type word bound every member
// image: the buffers in ReadReference and WriteReference are 4 * (16 + 1) = 68 bytes.
constexpr int32_t kMaxValueFloats = 16;

// The members of a vector2d, vector, colour or matrix in the order a program sees them as bytes: the floats,
// then a matrix's type word.
struct SvxValueMembers
{
    // These point into the live object rather than at copies, so the structure is usable only
    // while that object exists. Scatter can therefore be const and still change the object.
    float* apFloats[kMaxValueFloats] = {};
    int32_t cFloats = 0;
    EvxMatrixType* pType = nullptr;

    // A vector with three floats gives 12 bytes; a matrix gives 4 * 16 + 4 = 68, the last four
    // being its type word.
    uint32_t Bytes() const noexcept
    {
        return 4 * static_cast<uint32_t>(cFloats) + (pType != nullptr ? 4 : 0);
    }
    // The caller's image must have room for Bytes() bytes. Each float is copied bit for bit at
    // offset 4 * i, so offset 8 of a vector is its third member.
    void Gather(unsigned char* pImage) const noexcept
    {
        for (int32_t i = 0; i < cFloats; ++i)
            std::memcpy(pImage + 4 * i, apFloats[i], sizeof(float));
        if (pType != nullptr)
        {
            const int32_t iType = *pType;
            std::memcpy(pImage + 4 * cFloats, &iType, sizeof(iType));
        }
    }
    // A type word that names no matrix type makes the matrix General: its elements are then taken as they
    // are.
    void Scatter(const unsigned char* pImage) const noexcept
    {
        for (int32_t i = 0; i < cFloats; ++i)
            std::memcpy(apFloats[i], pImage + 4 * i, sizeof(float));
        if (pType == nullptr)
            return;
        // The word goes through a plain integer and is checked first, because a program can write
        // any bit pattern here and the enum must hold only values it names.
        int32_t iType;
        std::memcpy(&iType, pImage + 4 * cFloats, sizeof(iType));
        switch (iType)
        {
        case evxMatrixGeneral:
        case evxMatrixAffine:
        case evxMatrixLinear:
        case evxMatrixScale:
        case evxMatrixTrans:
        case evxMatrixPseudoI:
        case evxMatrixIdent:
            *pType = static_cast<EvxMatrixType>(iType);
            break;
        default:
            *pType = evxMatrixGeneral;
            break;
        }
    }
};

// A word of the executor's bytes, which lie at any alignment.
int32_t LoadWord(const unsigned char* p) noexcept
{
    // Copied rather than read through a cast pointer, because a cast read at an odd offset would
    // be undefined behaviour.
    int32_t i;
    std::memcpy(&i, p, sizeof(i));
    return i;
}

// What ObjectBytes found out about an object. fKnown tells an object that may be referenced but is
// empty, such as a string of no characters, from one that may not be referenced at all; cBytes is
// 0 in both cases. pBytes stays null for evxBytesMembers, whose data is reached through members
// instead.
struct SvxObjectBytes
{
    unsigned char* pBytes = nullptr;
    uint64_t cBytes = 0;
    EvxBytesKind eKind = evxBytesPlain;
    bool fKnown = false;
    SvxValueMembers members;
    // Which words own handles: a region's, with its lock; an array of scalars has none that may.
    CvxHandleMarks* pMarks = nullptr;
    CvxCriticalSection* pMarksLock = nullptr;
};

// Describes the object's elements when it is an array of exactly this element type. On a mismatch
// it returns false and leaves bytes untouched, which lets ObjectBytes try one element type after
// another on the same structure.
template <class T>
bool ArrayBytes(CvxObject* pObject, SvxObjectBytes& bytes)
{
    auto* pArray = dynamic_cast<CvxObjectDynArray<T>*>(pObject);
    if (pArray == nullptr)
        return false;
    bytes.pBytes = reinterpret_cast<unsigned char*>(pArray->Data());
    bytes.cBytes = static_cast<uint64_t>(pArray->Count()) * sizeof(T);
    bytes.fKnown = true;
    return true;
}

// The members of the value types a program reaches into (its "get" instructions); false for other objects.
bool ValueMembers(CvxObject* pObject, SvxValueMembers& members)
{
    // Appends at cFloats, so the order of the calls below is the byte order a program sees.
    // Changing it would change what an offset in an existing reference means.
    auto add = [&members](float& f) { members.apFloats[members.cFloats++] = &f; };
    if (auto* p = dynamic_cast<CvxObjectVector2D*>(pObject))
    {
        add(p->RefX());
        add(p->RefY());
    }
    else if (auto* p = dynamic_cast<CvxObjectVector*>(pObject))
    {
        add(p->RefX());
        add(p->RefY());
        add(p->RefZ());
    }
    else if (auto* p = dynamic_cast<CvxObjectColor*>(pObject))
    {
        add(p->RefR());
        add(p->RefG());
        add(p->RefB());
        add(p->RefA());
    }
    else if (auto* p = dynamic_cast<CvxObjectMatrix*>(pObject))
    {
        // The elements go row index first: i = 6 is RefElement(1, 2) and lies at byte offset 24.
        for (int32_t i = 0; i < kMaxValueFloats; ++i)
            add(p->RefElement(i / 4, i % 4));
        members.pType = &p->RefType();
    }
    return members.cFloats > 0;
}

// The bytes of an object a program may reference: a structure value, a string's characters, the members of
// a value type, an array's elements. Anything else is not known.
SvxObjectBytes ObjectBytes(CvxObject* pObject)
{
    // The defaults already mean "not known", so a null object and an unsupported type both come
    // back with fKnown false and callers turn that into a bounds error or a size of 0.
    SvxObjectBytes bytes;
    if (pObject == nullptr)
        return bytes;
    if (auto* pRegion = dynamic_cast<CvxExecutorRegionObject*>(pObject))
    {
        bytes.pBytes = pRegion->RegionBytes();
        bytes.cBytes = pRegion->RegionSize();
        bytes.fKnown = true;
        bytes.pMarks = &pRegion->HandleMarks();
        bytes.pMarksLock = &pRegion->HandleMarksLock();
        return bytes;
    }
    if (auto* pString = dynamic_cast<CvxObjectString*>(pObject))
    {
        bytes.pBytes = reinterpret_cast<unsigned char*>(const_cast<char16_t*>(pString->String()));
        bytes.cBytes = static_cast<uint64_t>(pString->Length()) * sizeof(char16_t);
        bytes.eKind = evxBytesString;
        bytes.fKnown = true;
        return bytes;
    }
    if (ValueMembers(pObject, bytes.members))
    {
        bytes.cBytes = bytes.members.Bytes();
        bytes.eKind = evxBytesMembers;
        bytes.fKnown = true;
        return bytes;
    }
    // Tried apart from the scalar arrays because the kind must be set: it is what makes
    // WriteReference refuse plain bytes and sends SlotHandle and SetReferencedHandle to the
    // element itself.
    if (ArrayBytes<CvxObjectHandleBase>(pObject, bytes))
    {
        bytes.eKind = evxBytesHandles;
        return bytes;
    }
    // The chain stops at the first element type that matches, and its own result is not needed:
    // when none matches, bytes.fKnown is still false.
    ArrayBytes<int32_t>(pObject, bytes) || ArrayBytes<float>(pObject, bytes) ||
        ArrayBytes<double>(pObject, bytes) || ArrayBytes<char16_t>(pObject, bytes) ||
        ArrayBytes<unsigned char>(pObject, bytes) || ArrayBytes<uint32_t>(pObject, bytes) ||
        ArrayBytes<CvxAttributeID>(pObject, bytes) || ArrayBytes<CvxEntityID>(pObject, bytes);
    return bytes;
}

// A handle variable over a number that owns no reference of it: it lends the number to handle operations
// and gives it back unchanged.
class CvxBorrowedHandle
{
public:
    // Takes the number over without adding a reference. The destructor's Release gives the number
    // up again; without it, destroying m_h would drop a reference that belongs to somebody else.
    explicit CvxBorrowedHandle(int32_t iHandle) noexcept : m_h(iHandle) {}
    CvxBorrowedHandle(const CvxBorrowedHandle&) = delete;
    CvxBorrowedHandle& operator=(const CvxBorrowedHandle&) = delete;
    ~CvxBorrowedHandle() { m_h.Release(); }
    const CvxObjectHandleBase& Get() const noexcept { return m_h; }

private:
    CvxObjectHandleBase m_h;
};

} // namespace

#define VX_EXEC_FAIL(code) Fail((code), __LINE__)

// --- XvxExecutorRunTime ------------------------------------------------------------------------------------

XvxExecutorRunTime::XvxExecutorRunTime(CvxExecutorState* pExec, int32_t iError, int32_t iLine,
                                       const CvxString& strFile)
    : XvxException(iLine, strFile.UTF8().c_str()), m_pExec(pExec), m_iError(iError)
{
}

XvxExecutorRunTime::XvxExecutorRunTime(CvxExecutorState* pExec, int32_t iError, int32_t iLine,
                                       const char* pszFile)
    : XvxException(iLine, pszFile), m_pExec(pExec), m_iError(iError)
{
}

const CvxConstantString& XvxExecutorRunTime::Message(int32_t iError)
{
    // The position in the table is the error code, so entries may be appended but not reordered:
    // code 4 gives "Out of stack space".
    static const CvxConstantString s_aMessages[] = {
        CvxConstantString(u"Unknown execution error"),
        CvxConstantString(u"Illegal opcode"),
        CvxConstantString(u"User break"),
        CvxConstantString(u"Breakpoint"),
        CvxConstantString(u"Out of stack space"),
        CvxConstantString(u"Divide by zero"),
        CvxConstantString(u"Domain error (eg sqrt(-1))"),
        CvxConstantString(u"Math overflow"),
        CvxConstantString(u"Array bounds exceeded"),
        CvxConstantString(u"Public function not found"),
        CvxConstantString(u"Public variable not found"),
        CvxConstantString(u"Attribute or entity doesn't exist"),
        CvxConstantString(u"Cannot open file or data stream"),
        CvxConstantString(u"Attribute type does not match"),
        CvxConstantString(u"Attribute component type does not match"),
        CvxConstantString(u"Cannot relink entity because relink target is a descendant"),
    };
    constexpr int32_t cMessages = static_cast<int32_t>(sizeof(s_aMessages) / sizeof(s_aMessages[0]));
    // The table has 16 entries, so codes 1 to 15 have their own text; 0, negative codes and 16
    // upwards fall back to entry 0.
    return s_aMessages[iError >= 1 && iError < cMessages ? iError : 0];
}

CvxString XvxExecutorRunTime::strDescription() const
{
    return CvxString(Message(m_iError));
}

// --- CvxObjectComponent ------------------------------------------------------------------------------------

CvxObjectComponent::~CvxObjectComponent()
{
    // The wrapper owns its component, so a pointer handed out by ResolveComponent is good only as
    // long as the wrapper object is.
    delete m_pComponent;
}

// --- CvxExecutorState --------------------------------------------------------------------------------------

CvxExecutorState::CvxExecutorState(CvxWorld* pWorld, CvxAttribute* pattBelongs, uint32_t cStackBytes)
    : m_pWorld(pWorld), m_pattBelongs(pattBelongs), m_pattExecuting(nullptr), m_uTop(0), m_uFloor(0),
      m_iAdjust(0), m_iRunState(-1), m_dWakeUp(0.0), m_dCurrentTime(0.0), m_pStack(nullptr),
      m_cStack(cStackBytes), m_pStatic(nullptr), m_cStatic(0), m_uNextReference(1)
{
    // The stack is zero-filled, so an unused word reads as 0, which the handle checks treat as a
    // null handle. With a size of 0 there is no block, and any push of at least one byte fails as
    // out of stack.
    if (cStackBytes > 0)
        m_pStack = new unsigned char[cStackBytes]();
}

// --- handle marks ------------------------------------------------------------------------------------------

std::vector<CvxHandleMarks::SvxMark>::iterator CvxHandleMarks::LowerBound(uint32_t uOffset) noexcept
{
    // The marks are kept sorted by offset with at most one per offset. Set, MoveDown and TakeRange
    // preserve that order, and this binary search depends on it.
    return std::lower_bound(m_aMarks.begin(), m_aMarks.end(), uOffset,
                            [](const SvxMark& mark, uint32_t u) { return mark.uOffset < u; });
}

std::vector<CvxHandleMarks::SvxMark>::const_iterator
CvxHandleMarks::LowerBound(uint32_t uOffset) const noexcept
{
    return std::lower_bound(m_aMarks.begin(), m_aMarks.end(), uOffset,
                            [](const SvxMark& mark, uint32_t u) { return mark.uOffset < u; });
}

// Records that the word at uOffset owns a reference of iHandle; a handle of 0 removes the mark
// instead. Only the record changes: a mark that is replaced or erased has its reference neither
// released nor added to. With marks at 0 and 8, Set(4, 7) inserts between them and Set(8, 0)
// erases the last.
void CvxHandleMarks::Set(uint32_t uOffset, int32_t iHandle)
{
    // Most marks are set at the top of the stack, past every other.
    if (m_aMarks.empty() || m_aMarks.back().uOffset < uOffset)
    {
        if (iHandle != 0)
            m_aMarks.push_back({uOffset, iHandle});
        return;
    }
    const auto it = LowerBound(uOffset);
    if (it != m_aMarks.end() && it->uOffset == uOffset)
    {
        if (iHandle != 0)
            it->iHandle = iHandle;
        else
            m_aMarks.erase(it);
    }
    else if (iHandle != 0)
        m_aMarks.insert(it, {uOffset, iHandle});
}

// Returns 0 for an offset without a mark. That is unambiguous because Set stores no mark for a
// handle of 0.
int32_t CvxHandleMarks::Handle(uint32_t uOffset) const noexcept
{
    const auto it = LowerBound(uOffset);
    return it != m_aMarks.end() && it->uOffset == uOffset ? it->iHandle : 0;
}

// A zero word needs no mark, since a null handle has nothing to own. Any other word must equal the
// marked number, so an integer that merely looks like a handle is not accepted as one.
bool CvxHandleMarks::Owns(uint32_t uOffset, int32_t iWord) const noexcept
{
    return iWord == 0 || Handle(uOffset) == iWord;
}

// Ends the slot's ownership and passes it to the caller, who must then release the reference. The
// mark must match in offset and number; on a mismatch nothing changes. Because the mark is erased,
// a non-zero handle can be taken from a slot only once.
bool CvxHandleMarks::Take(uint32_t uOffset, int32_t iWord) noexcept
{
    if (iWord == 0)
        return true;
    const auto it = LowerBound(uOffset);
    if (it == m_aMarks.end() || it->uOffset != uOffset || it->iHandle != iWord)
        return false;
    m_aMarks.erase(it);
    return true;
}

// Forgets the marks at uOffset and above without releasing anything, so it suits words whose
// references have already been dealt with. Looking at the last mark first avoids a search when
// there is nothing that high.
void CvxHandleMarks::ClearFrom(uint32_t uOffset) noexcept
{
    if (!m_aMarks.empty() && m_aMarks.back().uOffset >= uOffset)
        m_aMarks.erase(LowerBound(uOffset), m_aMarks.end());
}

// Follows a block of words that is moved down from uFrom to uTo, where uTo must not exceed uFrom.
// Marks between uTo and the block, and those past its end, are forgotten without a release. With
// marks at 8, 20 and 24, MoveDown(20, 8, 8) drops the one at 8 and turns the others into 8 and 12.
// The bytes themselves are the caller's to move.
void CvxHandleMarks::MoveDown(uint32_t uFrom, uint32_t cBytes, uint32_t uTo) noexcept
{
    if (m_aMarks.empty() || m_aMarks.back().uOffset < uTo)
        return;
    // Marks at uTo and above that stay lie at or below the moved ones, so the copy runs forward in place.
    auto itOut = LowerBound(uTo);
    // Computed in 64 bits, because an offset plus a size near the 32-bit limit would wrap and end
    // the loop too early.
    const uint64_t uEnd = static_cast<uint64_t>(uFrom) + cBytes;
    for (auto it = LowerBound(uFrom); it != m_aMarks.end() && it->uOffset < uEnd; ++it, ++itOut)
        *itOut = {it->uOffset - uFrom + uTo, it->iHandle};
    m_aMarks.erase(itOut, m_aMarks.end());
}

// Releases the references owned by marked words in [uFrom, uTo) and removes those marks. The word
// is compared with its mark first: if the bytes have been overwritten since, or lie beyond cBytes,
// the mark is dropped without a release, because the number found there is not the one it vouched
// for.
void CvxHandleMarks::ReleaseOwned(uint32_t uFrom, uint32_t uTo, const unsigned char* pBytes,
                                  uint64_t cBytes) noexcept
{
    if (m_aMarks.empty() || m_aMarks.back().uOffset < uFrom)
        return;
    const auto itFirst = LowerBound(uFrom);
    auto itLast = itFirst;
    // Releasing an object never reaches back into these marks, so they go after the loop.
    for (; itLast != m_aMarks.end() && itLast->uOffset < uTo; ++itLast)
    {
        int32_t iWord = 0;
        if (static_cast<uint64_t>(itLast->uOffset) + sizeof(iWord) <= cBytes)
            std::memcpy(&iWord, pBytes + itLast->uOffset, sizeof(iWord));
        // The temporary adopts the number and releases its reference when it goes out of scope at
        // once.
        if (iWord == itLast->iHandle)
            CvxObjectHandleBase hReleased(iWord);
    }
    m_aMarks.erase(itFirst, itLast);
}

// Moves the marks of a byte range from another set into this one, rebased to the start of the
// range: with uFrom 16, a mark at 20 becomes 4. They are erased from the source so that each
// reference keeps one owner. This set is emptied first, without releasing anything, so it should
// hold no live marks and must not be the source itself.
void CvxHandleMarks::TakeRange(CvxHandleMarks& from, uint32_t uFrom, uint32_t cBytes)
{
    m_aMarks.clear();
    const uint64_t uEnd = static_cast<uint64_t>(uFrom) + cBytes;
    const auto itFirst = from.LowerBound(uFrom);
    auto itLast = itFirst;
    for (; itLast != from.m_aMarks.end() && itLast->uOffset < uEnd; ++itLast)
        m_aMarks.push_back({itLast->uOffset - uFrom, itLast->iHandle});
    from.m_aMarks.erase(itFirst, itLast);
}

CvxExecutorState::~CvxExecutorState()
{
    // The reference entries hold objects through handles, so these are let go while the state is
    // still whole. The static block is not deleted here: the state only points at it.
    DropReferences(0);
    m_uTop = 0;
    m_iRunState = -1;
    delete[] m_pStack;
}

// Does not return. Callers rely on that: the code after a failed check, and the switch cases that
// end in VX_EXEC_FAIL, assume the check held. The cast is needed because the exception carries a
// non-const state while const methods can fail too.
void CvxExecutorState::Fail(int32_t iError, int32_t iLine) const
{
    throw XvxExecutorRunTime(const_cast<CvxExecutorState*>(this), iError, iLine, __FILE__);
}

// A top equal to the capacity is allowed and means a full stack. A failure leaves the old top in
// place.
void CvxExecutorState::SetStackTop(uint32_t uTop)
{
    if (uTop > m_cStack)
        VX_EXEC_FAIL(evxExecOutOfStack);
    m_uTop = uTop;
}

// Pops n bytes of arguments, applies m_iAdjust to what is left and returns the start of the popped
// block. With the top at 40, n = 12 and an adjustment of 4, the block starts at 28 and the new top
// is 32. The bytes are still there but may lie above the top, so the next push can overwrite them;
// CvxExecutorArguments copies them for that reason.
unsigned char* CvxExecutorState::AdjustStack(int32_t n)
{
    // Signed 64-bit arithmetic lets a result below zero show up as negative and be refused, where
    // an unsigned one would wrap to a large offset. Both checks come before m_uTop changes, so a
    // failed call leaves the stack as it was.
    const int64_t iStart = static_cast<int64_t>(m_uTop) - n;
    if (n < 0 || iStart < m_uFloor)
        VX_EXEC_FAIL(evxExecArrayBounds);
    const int64_t iTop = iStart + m_iAdjust;
    if (iTop < m_uFloor)
        VX_EXEC_FAIL(evxExecArrayBounds);
    if (iTop > static_cast<int64_t>(m_cStack))
        VX_EXEC_FAIL(evxExecOutOfStack);
    m_uTop = static_cast<uint32_t>(iTop);
    return m_pStack + iStart;
}

// Applies only the adjustment, for a call that takes no argument block. The same two limits hold:
// below the floor is a bounds error, above the capacity is out of stack.
void CvxExecutorState::AdjustStack()
{
    const int64_t iTop = static_cast<int64_t>(m_uTop) + m_iAdjust;
    if (iTop < m_uFloor)
        VX_EXEC_FAIL(evxExecArrayBounds);
    if (iTop > static_cast<int64_t>(m_cStack))
        VX_EXEC_FAIL(evxExecOutOfStack);
    m_uTop = static_cast<uint32_t>(iTop);
}

// Performs the stack adjustment and yields a null pointer in every case, so callers get no
// argument address from it.
void* GetArgument(CvxExecutorState* pState)
{
    pState->AdjustStack();
    return nullptr;
}

// The test subtracts instead of adding: m_uTop does not exceed m_cStack, so the difference cannot
// wrap, whereas m_uTop + cBytes could. Marks are left alone, which is why a number pushed this way
// does not become a handle.
void CvxExecutorState::PushBytes(const void* pBytes, uint32_t cBytes)
{
    if (cBytes > m_cStack - m_uTop)
        VX_EXEC_FAIL(evxExecOutOfStack);
    std::memcpy(m_pStack + m_uTop, pBytes, cBytes);
    m_uTop += cBytes;
}

// The floor protects what lies below the current frame, and reaching under it is reported as a
// bounds error before the top moves. Handle marks are not consulted or removed here;
// PopObjectHandle is the way to take ownership off the stack.
void CvxExecutorState::PopBytes(void* pBytes, uint32_t cBytes)
{
    if (static_cast<int64_t>(m_uTop) - cBytes < m_uFloor)
        VX_EXEC_FAIL(evxExecArrayBounds);
    m_uTop -= cBytes;
    std::memcpy(pBytes, m_pStack + m_uTop, cBytes);
}

void CvxExecutorState::PushChar(uint16_t c)
{
    PushBytes(&c, sizeof(c));
}

void CvxExecutorState::PushInt(int32_t i)
{
    PushBytes(&i, sizeof(i));
}

void CvxExecutorState::PushFloat(float f)
{
    PushBytes(&f, sizeof(f));
}

void CvxExecutorState::PushDouble(double d)
{
    PushBytes(&d, sizeof(d));
}

void CvxExecutorState::PushEntityID(const CvxEntityID& id)
{
    PushAttributeID(id);
}

void CvxExecutorState::PushAttributeID(const CvxAttributeID& id)
{
    // The world ID goes in first and so lies at the lower offset. PopAttributeID and the readers
    // of CvxExecutorArguments expect the same order.
    const int32_t aiID[2] = {id.WorldID(), id.ID()};
    PushBytes(aiID, sizeof(aiID));
}

// Moves the caller's reference onto the stack and leaves h empty. The order matters: the push can
// fail for lack of space, and h is released last so that it still owns its reference then. The
// mark is what later lets PopObjectHandle accept the word.
void CvxExecutorState::PushObjectHandle(CvxObjectHandleBase& h)
{
    const int32_t iHandle = h.Get();
    PushBytes(&iHandle, sizeof(iHandle));
    m_stackMarks.Set(m_uTop - sizeof(iHandle), iHandle);
    h.Release();
}

void CvxExecutorState::PushReference(uint32_t uReference)
{
    PushBytes(&uReference, sizeof(uReference));
}

// Turns a native address inside the stack or the static block into a reference, since programs
// handle numbers from the table and not addresses. An address in neither block, or a range that
// runs past the end of its block, fails as a bounds error.
void CvxExecutorState::PushPointer(const void* p, uint32_t cBytes)
{
    // Room for the result is checked before anything is added, because a push that failed
    // afterwards would leave an entry in the table whose number nobody received.
    if (m_cStack - m_uTop < sizeof(uint32_t))
        VX_EXEC_FAIL(evxExecOutOfStack);
    // Compared as numbers: the address may belong to no block at all.
    const uintptr_t uAddress = reinterpret_cast<uintptr_t>(p);
    auto offsetIn = [uAddress, cBytes](const unsigned char* pBlock, uint32_t cBlock, uint32_t& uOffset)
    {
        // The comparisons run in this order so that no subtraction wraps. For a block of 100
        // bytes, offset 96 and 8 bytes, the last test sees 8 > 4 and refuses. An offset equal to
        // the block size passes only with 0 bytes, which AddReference then rejects.
        const uintptr_t uBase = reinterpret_cast<uintptr_t>(pBlock);
        if (pBlock == nullptr || uAddress < uBase || uAddress - uBase > cBlock ||
            cBytes > cBlock - (uAddress - uBase))
            return false;
        uOffset = static_cast<uint32_t>(uAddress - uBase);
        return true;
    };
    uint32_t uOffset = 0;
    uint32_t uReference = 0;
    if (offsetIn(m_pStack, m_cStack, uOffset))
        uReference = AddReference(evxRegionStack, uOffset, cBytes, nullptr);
    else if (offsetIn(m_pStatic, m_cStatic, uOffset))
        uReference = AddReference(evxRegionStatic, uOffset, cBytes, nullptr);
    else
        VX_EXEC_FAIL(evxExecArrayBounds);
    PushReference(uReference);
}

uint16_t CvxExecutorState::PopChar()
{
    uint16_t c;
    PopBytes(&c, sizeof(c));
    return c;
}

int32_t CvxExecutorState::PopInt()
{
    int32_t i;
    PopBytes(&i, sizeof(i));
    return i;
}

float CvxExecutorState::PopFloat()
{
    float f;
    PopBytes(&f, sizeof(f));
    return f;
}

double CvxExecutorState::PopDouble()
{
    double d;
    PopBytes(&d, sizeof(d));
    return d;
}

CvxEntityID CvxExecutorState::PopEntityID()
{
    const CvxAttributeID id = PopAttributeID();
    return CvxEntityID(id.WorldID(), id.ID());
}

CvxAttributeID CvxExecutorState::PopAttributeID()
{
    int32_t aiID[2];
    PopBytes(aiID, sizeof(aiID));
    return CvxAttributeID(aiID[0], aiID[1]);
}

CvxObjectHandleBase CvxExecutorState::PopObjectHandle()
{
    // The top moves only after the mark has been taken, so a word that is no handle makes the call
    // fail with the stack unchanged. The returned handle adopts the reference the slot owned; no
    // count changes.
    if (static_cast<int64_t>(m_uTop) - static_cast<int64_t>(sizeof(int32_t)) < m_uFloor)
        VX_EXEC_FAIL(evxExecArrayBounds);
    const uint32_t uAt = m_uTop - sizeof(int32_t);
    const int32_t iHandle = TakeStackHandle(uAt, LoadWord(m_pStack + uAt));
    m_uTop = uAt;
    return CvxObjectHandleBase(iHandle);
}

// Checks and ends a stack word's ownership in one step. A zero word passes without a mark; a
// non-zero word without a matching mark is a bounds error, which stops a program from forging a
// handle out of an integer.
int32_t CvxExecutorState::TakeStackHandle(uint32_t uOffset, int32_t iWord)
{
    if (!m_stackMarks.Take(uOffset, iWord))
        VX_EXEC_FAIL(evxExecArrayBounds);
    return iWord;
}

uint32_t CvxExecutorState::PopReference()
{
    uint32_t u;
    PopBytes(&u, sizeof(u));
    return u;
}

// The wake-up time counts from the state's own current time, not from the system clock: at 12.5,
// Sleep(0.5) sets it to 13.0. Only the fields are set; the native function that calls this goes on
// running.
void CvxExecutorState::Sleep(double dSeconds) noexcept
{
    m_dWakeUp = m_dCurrentTime + dSeconds;
    m_iRunState = 1;
}

void CvxExecutorState::SetStaticData(unsigned char* pData, uint32_t cBytes) noexcept
{
    // Marks are offsets into one particular block, so they mean nothing for another. Passing the
    // same address again keeps them, which allows the size to be changed alone. A null block
    // forces the size to 0, whatever cBytes says.
    if (pData != m_pStatic)
        m_staticMarks.Clear();
    m_pStatic = pData;
    m_cStatic = pData != nullptr ? cBytes : 0;
}

// --- the reference table -----------------------------------------------------------------------------------

uint32_t CvxExecutorState::AddReference(EvxExecutorRegion eRegion, uint32_t uOffset, uint32_t cBytes,
                                        const CvxObjectHandleBase* phObject)
{
    // In 64 bits the end cannot wrap: an offset of 0xFFFFFFFC with 8 bytes would otherwise end at
    // 4 and seem to be inside.
    const uint64_t uEnd = static_cast<uint64_t>(uOffset) + cBytes;
    bool fInside = false;
    switch (eRegion)
    {
    case evxRegionStack:
        fInside = uEnd <= m_cStack;
        break;
    case evxRegionStatic:
        fInside = m_pStatic != nullptr && uEnd <= m_cStatic;
        break;
    case evxRegionObject:
    {
        // The object's size is taken as it is now. Resolve measures it again at each use, so this
        // check only keeps out references that are wrong from the start.
        const SvxObjectBytes bytes = ObjectBytes(phObject != nullptr ? phObject->GetPointer() : nullptr);
        fInside = bytes.fKnown && uEnd <= bytes.cBytes;
        break;
    }
    }
    // Empty ranges are refused, so every entry covers at least one byte.
    if (cBytes == 0 || !fInside)
        VX_EXEC_FAIL(evxExecArrayBounds);
    if (m_uNextReference == 0)
    {
        // Every number has been handed out once. Numbers start again only when no entry is left, so that a
        // live number never names two entries.
        if (m_aReferences.Count() != 0)
            VX_EXEC_FAIL(evxExecOutOfStack);
        m_uNextReference = 1;
    }

    const int32_t iEntry = m_aReferences.Count();
    if (iEntry == INT32_MAX)
        VX_EXEC_FAIL(evxExecOutOfStack);
    // Indexing at the count appends an entry. Numbers grow with the position in the table, which
    // FindReference needs for both its shortcut and its binary search.
    SvxExecutorReference& entry = m_aReferences[iEntry];
    entry.m_uNumber = m_uNextReference++;
    entry.m_eRegion = eRegion;
    entry.m_uOffset = uOffset;
    entry.m_cBytes = cBytes;
    // The slot may have been used before, so the handle is set in both cases. For an object the
    // entry holds a reference of its own, and the object lives at least until the entry is
    // dropped.
    if (phObject != nullptr)
        entry.m_hObject = *phObject;
    else
        entry.m_hObject.Reset(0);
    return entry.m_uNumber;
}

uint32_t CvxExecutorState::MakeReference(EvxExecutorRegion eRegion, uint32_t uOffset, uint32_t cBytes)
{
    // An object region is refused here because this call names no object; MakeObjectReference is
    // the way to make one.
    if (eRegion != evxRegionStack && eRegion != evxRegionStatic)
        VX_EXEC_FAIL(evxExecArrayBounds);
    return AddReference(eRegion, uOffset, cBytes, nullptr);
}

uint32_t CvxExecutorState::MakeObjectReference(const CvxObjectHandleBase& hObject, uint32_t uOffset,
                                               uint32_t cBytes)
{
    return AddReference(evxRegionObject, uOffset, cBytes, &hObject);
}

// Gives the largest range that MakeObjectReference would accept from offset 0: 10 for a string of
// five characters, 68 for a matrix. The result is 0 for a null or unsupported object, and also for
// one whose size does not fit in 32 bits.
uint32_t CvxExecutorState::ReferenceableBytes(const CvxObjectHandleBase& hObject)
{
    const SvxObjectBytes bytes = ObjectBytes(hObject.GetPointer());
    return bytes.fKnown && bytes.cBytes <= UINT32_MAX ? static_cast<uint32_t>(bytes.cBytes) : 0;
}

// iMark is a count of entries to keep, not a reference number, so a caller can note the count on
// entering a scope and cut back to it on leaving. A negative mark drops everything, and one at or
// past the count does nothing.
void CvxExecutorState::DropReferences(int32_t iMark) noexcept
{
    if (iMark < 0)
        iMark = 0;
    const int32_t cEntries = m_aReferences.Count();
    if (iMark >= cEntries)
        return;
    // The array keeps elements past its count as they were: the handles are let go here, not left to hold
    // their objects until the slot is used again.
    for (int32_t i = iMark; i < cEntries; ++i)
    {
        SvxExecutorReference* pEntry = m_aReferences.pAt(i);
        pEntry->m_hObject.Reset(0);
        pEntry->m_uNumber = 0;
    }
    m_aReferences.SetCount(iMark);
}

// Drops the entries from position iMark on whose number does not occur in the stack from uFrom to
// the top. The test is by value: an integer that happens to equal a number also keeps its entry,
// which costs only memory. A number stored anywhere else, in static data for instance, does not
// keep its entry.
void CvxExecutorState::DropUnheldReferences(int32_t iMark, uint32_t uFrom)
{
    if (iMark < 0)
        iMark = 0;
    const int32_t cEntries = m_aReferences.Count();
    if (iMark >= cEntries)
        return;
    // The words of the slots, sorted; a frame's evaluation stack is short, so they are usually held inline.
    constexpr uint64_t kInlineWords = 64;
    uint32_t auInline[kInlineWords];
    std::vector<uint32_t> auMore;
    // Only whole, aligned words count. With uFrom 10 and the top at 30, the scan starts at 12 and
    // covers (30 - 12) / 4 = 4 words; bytes 28 and 29 are left out.
    const uint64_t uFirst = (static_cast<uint64_t>(uFrom) + 3) / 4 * 4;
    const uint64_t cWords = m_uTop > uFirst ? (m_uTop - uFirst) / 4 : 0;
    uint32_t* puHeld = auInline;
    if (cWords > kInlineWords)
    {
        auMore.resize(cWords);
        puHeld = auMore.data();
    }
    // The words are copied because they get sorted, and the stack itself must keep its order.
    std::memcpy(puHeld, m_pStack + uFirst, cWords * 4);
    uint32_t* const puHeldEnd = puHeld + cWords;
    std::sort(puHeld, puHeldEnd);
    // Survivors are moved down in place and in their old order, so the numbers stay ascending for
    // FindReference. Moving the handle passes its reference along with the entry, and the slot
    // left behind gets number 0.
    int32_t iKept = iMark;
    for (int32_t i = iMark; i < cEntries; ++i)
    {
        SvxExecutorReference* pEntry = m_aReferences.pAt(i);
        if (!std::binary_search(puHeld, puHeldEnd, pEntry->m_uNumber))
        {
            pEntry->m_hObject.Reset(0);
            pEntry->m_uNumber = 0;
            continue;
        }
        if (iKept != i)
        {
            SvxExecutorReference* pKept = m_aReferences.pAt(iKept);
            pKept->m_uNumber = pEntry->m_uNumber;
            pKept->m_eRegion = pEntry->m_eRegion;
            pKept->m_uOffset = pEntry->m_uOffset;
            pKept->m_cBytes = pEntry->m_cBytes;
            pKept->m_hObject = std::move(pEntry->m_hObject);
            pEntry->m_uNumber = 0;
        }
        ++iKept;
    }
    m_aReferences.SetCount(iKept);
}

// Returns null for 0, which is not handed out as a number, and for numbers that were dropped. The
// pointer leads into the table, so it should not be kept across a call that adds or drops entries.
const SvxExecutorReference* CvxExecutorState::FindReference(uint32_t uReference) const noexcept
{
    if (uReference == 0)
        return nullptr;
    int32_t iHigh = m_aReferences.Count() - 1;
    if (iHigh < 0)
        return nullptr;
    // Numbers are handed out one after another, so the entries at the end, which programs use most, are
    // found by their distance from the last number unless a sweep has left gaps between them.
    const uint32_t uLast = m_aReferences.Data()[iHigh].m_uNumber;
    // With entries 5, 6, 7, 8 the last one is at index 3, so 6 is looked for at 3 - (8 - 6) = 1
    // and found. After a sweep left 5 and 8, the distance 3 exceeds the last index 1 and the
    // binary search takes over. The number is compared in any case, since a gap can make the guess
    // miss.
    if (uReference <= uLast && uLast - uReference <= static_cast<uint32_t>(iHigh))
    {
        const SvxExecutorReference* pGuess = m_aReferences.Data() + (iHigh - (uLast - uReference));
        if (pGuess->m_uNumber == uReference)
            return pGuess;
    }
    int32_t iLow = 0;
    while (iLow <= iHigh)
    {
        const int32_t iMiddle = iLow + (iHigh - iLow) / 2;
        const SvxExecutorReference* pEntry = m_aReferences.pAt(iMiddle);
        if (pEntry->m_uNumber == uReference)
            return pEntry;
        if (pEntry->m_uNumber < uReference)
            iLow = iMiddle + 1;
        else
            iHigh = iMiddle - 1;
    }
    return nullptr;
}

// Turns a number into an address, checking it afresh on each call because blocks and objects may
// have changed since the reference was made. The whole entry must still fit, not only the cBytes
// asked for: once an array has shrunk below the end of an entry, even a short read through it
// fails. The address is for immediate use only.
CvxExecutorState::SvxResolved CvxExecutorState::Resolve(uint32_t uReference, uint32_t cBytes) const
{
    const SvxExecutorReference* pEntry = FindReference(uReference);
    if (pEntry == nullptr || cBytes > pEntry->m_cBytes)
        VX_EXEC_FAIL(evxExecArrayBounds);
    const uint64_t uEnd = static_cast<uint64_t>(pEntry->m_uOffset) + pEntry->m_cBytes;
    SvxResolved resolved{nullptr, pEntry->m_uOffset, evxBytesPlain, nullptr, nullptr, nullptr};
    switch (pEntry->m_eRegion)
    {
    case evxRegionStack:
        if (uEnd > m_cStack)
            VX_EXEC_FAIL(evxExecArrayBounds);
        resolved.pBytes = m_pStack + pEntry->m_uOffset;
        resolved.pMarks = const_cast<CvxHandleMarks*>(&m_stackMarks);
        break;
    case evxRegionStatic:
        // The static data may have been replaced by a smaller block since the entry was made.
        if (m_pStatic == nullptr || uEnd > m_cStatic)
            VX_EXEC_FAIL(evxExecArrayBounds);
        resolved.pBytes = m_pStatic + pEntry->m_uOffset;
        resolved.pMarks = const_cast<CvxHandleMarks*>(&m_staticMarks);
        break;
    case evxRegionObject:
    {
        // The entry holds the object alive, but an array may have shrunk since.
        resolved.pObject = pEntry->m_hObject.GetPointer();
        const SvxObjectBytes bytes = ObjectBytes(resolved.pObject);
        if (!bytes.fKnown || uEnd > bytes.cBytes)
            VX_EXEC_FAIL(evxExecArrayBounds);
        // Members have no bytes of their own to point at.
        resolved.pBytes = bytes.pBytes != nullptr ? bytes.pBytes + pEntry->m_uOffset : nullptr;
        resolved.eKind = bytes.eKind;
        resolved.pMarks = bytes.pMarks;
        resolved.pMarksLock = bytes.pMarksLock;
        break;
    }
    }
    return resolved;
}

void CvxExecutorState::ReadReference(uint32_t uReference, void* pBytes, uint32_t cBytes) const
{
    const SvxResolved resolved = Resolve(uReference, cBytes);
    // Tested after Resolve, so reading nothing through a bad reference still fails.
    if (cBytes == 0)
        return;
    if (resolved.eKind == evxBytesMembers)
    {
        // The members are gathered into one image and the requested part is cut out of it, which
        // lets a reference start or end anywhere. For a vector, offset 4 with 4 bytes yields the
        // second float. Resolve's result does not carry the members, hence the second look at the
        // object.
        unsigned char abImage[4 * (kMaxValueFloats + 1)];
        ObjectBytes(resolved.pObject).members.Gather(abImage);
        std::memcpy(pBytes, abImage + resolved.uOffset, cBytes);
        return;
    }
    std::memcpy(pBytes, resolved.pBytes, cBytes);
}

// Writes bytes by the rules of the object's kind. In plain bytes the handle marks stay as they
// are: if a marked word is overwritten with a different non-zero number, it no longer matches its
// mark, and SlotHandle and SetReferencedHandle then refuse it.
void CvxExecutorState::WriteReference(uint32_t uReference, const void* pBytes, uint32_t cBytes)
{
    const SvxResolved resolved = Resolve(uReference, cBytes);
    switch (resolved.eKind)
    {
    case evxBytesHandles:
        VX_EXEC_FAIL(evxExecArrayBounds);
    case evxBytesString:
    {
        // Whole characters only, each assigned through the string so that its hash is recomputed when asked.
        if (resolved.uOffset % sizeof(char16_t) != 0 || cBytes % sizeof(char16_t) != 0)
            VX_EXEC_FAIL(evxExecArrayBounds);
        auto* pString = static_cast<CvxObjectString*>(resolved.pObject);
        const auto* pIn = static_cast<const unsigned char*>(pBytes);
        // Resolve has limited the range to the string's characters, so the index is valid: byte
        // offset 6 is character 3.
        const int32_t iFirst = static_cast<int32_t>(resolved.uOffset / sizeof(char16_t));
        for (uint32_t i = 0; i < cBytes / sizeof(char16_t); ++i)
        {
            char16_t c;
            std::memcpy(&c, pIn + i * sizeof(char16_t), sizeof(c));
            (*pString)[iFirst + static_cast<int32_t>(i)] = c;
        }
        break;
    }
    case evxBytesMembers:
    {
        // The current members are read first so that a partial write keeps the rest: 4 bytes at
        // offset 4 of a vector change its second float, and the others are written back with the
        // values they had.
        const SvxValueMembers members = ObjectBytes(resolved.pObject).members;
        unsigned char abImage[4 * (kMaxValueFloats + 1)];
        members.Gather(abImage);
        std::memcpy(abImage + resolved.uOffset, pBytes, cBytes);
        members.Scatter(abImage);
        break;
    }
    case evxBytesPlain:
        if (cBytes > 0)
            std::memcpy(resolved.pBytes, pBytes, cBytes);
        break;
    }
}

// Reads the handle number in a slot. With fShare the number comes with a reference of its own that
// the caller must adopt, as GetReferencedHandle does; without it the number is only as good as the
// slot's own reference.
int32_t CvxExecutorState::SlotHandle(uint32_t uReference, bool fShare) const
{
    const SvxResolved resolved = Resolve(uReference, sizeof(int32_t));
    switch (resolved.eKind)
    {
    case evxBytesHandles:
    {
        // An array element can be used as a handle only at its start; an offset into the middle of
        // one would read parts of two.
        if (resolved.uOffset % sizeof(CvxObjectHandleBase) != 0)
            VX_EXEC_FAIL(evxExecArrayBounds);
        const auto* phSlot = reinterpret_cast<const CvxObjectHandleBase*>(resolved.pBytes);
        return fShare ? CvxObjectHandleBase::Share(*phSlot).Release() : phSlot->Get();
    }
    case evxBytesString:
    case evxBytesMembers:
        VX_EXEC_FAIL(evxExecArrayBounds);
    case evxBytesPlain:
        break;
    }
    // Plain bytes hold a handle only where one was given to them. A slot's old handle is released after its
    // lock is left, so one referenced inside it is still live.
    const CvxEnterCriticalSection lock(resolved.pMarksLock);
    const int32_t iHandle = LoadWord(resolved.pBytes);
    // Where no marks exist, as in an array of integers, the only handle that can be read is the
    // null one. Elsewhere a non-zero word must match its mark.
    if (resolved.pMarks == nullptr ? iHandle != 0 : !resolved.pMarks->Owns(resolved.uOffset, iHandle))
        VX_EXEC_FAIL(evxExecArrayBounds);
    if (!fShare)
        return iHandle;
    // Copying from the borrowed handle adds the new reference, and Release hands it out as a bare
    // number. The borrowed one then lets go without touching the slot's own count.
    const CvxBorrowedHandle borrowed(iHandle);
    return CvxObjectHandleBase(borrowed.Get()).Release();
}

int32_t CvxExecutorState::ReferencedHandle(uint32_t uReference) const
{
    return SlotHandle(uReference, false);
}

// The reference is added while the slot cannot change: a release on another thread between reading the
// number and referencing it would leave the copy naming a released (or reused) slot.
CvxObjectHandleBase CvxExecutorState::GetReferencedHandle(uint32_t uReference) const
{
    return CvxObjectHandleBase(SlotHandle(uReference, true));
}

void CvxExecutorState::SetReferencedHandle(uint32_t uReference, const CvxObjectHandleBase& h)
{
    const SvxResolved resolved = Resolve(uReference, sizeof(int32_t));
    switch (resolved.eKind)
    {
    case evxBytesHandles:
        if (resolved.uOffset % sizeof(CvxObjectHandleBase) != 0)
            VX_EXEC_FAIL(evxExecArrayBounds);
        *reinterpret_cast<CvxObjectHandleBase*>(resolved.pBytes) = h;
        return;
    case evxBytesString:
    case evxBytesMembers:
        VX_EXEC_FAIL(evxExecArrayBounds);
    case evxBytesPlain:
        break;
    }
    // The old handle goes only when the slot owns it: a number written there as plain bytes is refused, and
    // bytes that cannot own a handle take none.
    // The new reference is in the slot before the old one goes (outside the lock, since an object that goes
    // may let go of others), so assigning a handle to the slot that holds its only reference keeps the
    // object.
    CvxObjectHandleBase hOld;
    {
        const CvxEnterCriticalSection lock(resolved.pMarksLock);
        const int32_t iOld = LoadWord(resolved.pBytes);
        if (resolved.pMarks == nullptr || !resolved.pMarks->Owns(resolved.uOffset, iOld))
            VX_EXEC_FAIL(evxExecArrayBounds);
        // The copy takes a new reference for the slot, Release turns it into the number to store,
        // and the mark is updated together with the bytes so that both agree when the lock is
        // left. hOld then adopts the number that was there.
        CvxObjectHandleBase hNew(h);
        const int32_t iNew = hNew.Release();
        std::memcpy(resolved.pBytes, &iNew, sizeof(iNew));
        resolved.pMarks->Set(resolved.uOffset, iNew);
        hOld = CvxObjectHandleBase(iOld);
    }
}

// Reads the whole range of a reference as 32-bit IDs and appends a terminating 0. A range of 12
// bytes gives an array of four elements, three IDs and the 0, so the array's count is one more
// than the number of IDs.
void CvxExecutorState::ReadIDPath(uint32_t uReference, CvxContiguousArray<int32_t>& aPath) const
{
    const SvxExecutorReference* pEntry = FindReference(uReference);
    if (pEntry == nullptr || pEntry->m_cBytes % sizeof(int32_t) != 0)
        VX_EXEC_FAIL(evxExecArrayBounds);
    const SvxResolved resolved = Resolve(uReference, pEntry->m_cBytes);
    // Strings, value members and handle arrays have no meaning as a list of IDs and are refused,
    // even when their size is a multiple of 4.
    if (resolved.eKind != evxBytesPlain)
        VX_EXEC_FAIL(evxExecArrayBounds);
    const int32_t cIDs = static_cast<int32_t>(pEntry->m_cBytes / sizeof(int32_t));
    aPath.SetCount(cIDs + 1);
    std::memcpy(aPath.Data(), resolved.pBytes, pEntry->m_cBytes);
    aPath.Data()[cIDs] = 0;
}

// --- resolving ---------------------------------------------------------------------------------------------

CvxWorld* CvxExecutorState::ResolveWorld(int32_t idWorld) const
{
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    // An ID of 0 or less is not looked up at all. That case, an unknown ID and a core without a
    // universe all end in the same error, so callers get a world or an exception.
    CvxWorld* pWorld = pUniverse != nullptr && idWorld > 0 ? pUniverse->FindWorld(idWorld) : nullptr;
    if (pWorld == nullptr)
        VX_EXEC_FAIL(evxExecNoAttribute);
    return pWorld;
}

CvxAttribute* CvxExecutorState::ResolveAttribute(const CvxAttributeID& id) const
{
    CvxAttribute* pAttribute = id.pAttribute();
    if (pAttribute == nullptr)
        VX_EXEC_FAIL(evxExecNoAttribute);
    return pAttribute;
}

CvxEntity* CvxExecutorState::ResolveEntity(const CvxEntityID& id) const
{
    CvxEntity* pEntity = id.pEntity();
    if (pEntity == nullptr)
        VX_EXEC_FAIL(evxExecNoAttribute);
    return pEntity;
}

CvxAttributeComponent* CvxExecutorState::ResolveComponent(int32_t iHandle) const
{
    // The failures are told apart: a null object and a wrapper without a component count as a
    // missing attribute, while an object of another class is a component type error. The wrapper
    // keeps the component, so the result must not be deleted.
    CvxObject* pObject = HandleObject(iHandle);
    if (pObject == nullptr)
        VX_EXEC_FAIL(evxExecNoAttribute);
    auto* pValue = dynamic_cast<CvxObjectComponent*>(pObject);
    if (pValue == nullptr)
        VX_EXEC_FAIL(evxExecComponentType);
    if (pValue->pComponent() == nullptr)
        VX_EXEC_FAIL(evxExecNoAttribute);
    return pValue->pComponent();
}

// Looks up the object without taking a reference. The pointer stays good only while some other
// handle keeps the object alive.
CvxObject* CvxExecutorState::HandleObject(int32_t iHandle)
{
    const CvxBorrowedHandle borrowed(iHandle);
    return borrowed.Get().GetPointer();
}

// --- publishing --------------------------------------------------------------------------------------------

int32_t CvxExecutorState::RegisterFunction(CvxModule* pModule, const CvxConstantString& strName,
                                           const CvxConstantString& strSignature,
                                           PvxNativeFunction pfnHandler, CvxWorld* pWorld)
{
    // Until AcquireResources has stored the point, and again after ReleaseResources, publishing
    // does nothing and returns 0. Otherwise the result is what the raised point left in iResult, 0
    // if nothing set it.
    CvxCompilerPoint* pPoint = s_pRegisterFunction.load(std::memory_order_acquire);
    if (pPoint == nullptr)
        return 0;
    CvxCompilerRecord record;
    record.m_strName = strName;
    record.m_strSignature = strSignature;
    record.m_pfnHandler = pfnHandler;
    record.m_pModule = pModule;
    record.m_pWorld = pWorld;
    int32_t iResult = 0;
    pPoint->Raise(record, iResult);
    return iResult;
}

int32_t CvxExecutorState::RegisterStruct(CvxModule* pModule, const CvxConstantString& strName,
                                         const CvxConstantString& strSignature,
                                         const CvxCompilerMembers& aMembers, CvxWorld* pWorld)
{
    CvxCompilerStructPoint* pPoint = s_pRegisterStruct.load(std::memory_order_acquire);
    if (pPoint == nullptr)
        return 0;
    CvxCompilerStructRecord record;
    record.m_strName = strName;
    record.m_strSignature = strSignature;
    // Points at the caller's array rather than a copy, so a listener has to take what it needs
    // while the point is being raised.
    record.m_pMembers = &aMembers;
    record.m_pModule = pModule;
    record.m_pWorld = pWorld;
    int32_t iResult = 0;
    pPoint->Raise(record, iResult);
    return iResult;
}

int32_t CvxExecutorState::Remove(CvxModule* pModule, const CvxConstantString& strName,
                                 const CvxConstantString& strSignature, CvxWorld* pWorld)
{
    CvxCompilerPoint* pPoint = s_pRemove.load(std::memory_order_acquire);
    if (pPoint == nullptr)
        return 0;
    // The record's handler is not filled in: an entry to remove is described by name, signature,
    // module and world.
    CvxCompilerRecord record;
    record.m_strName = strName;
    record.m_strSignature = strSignature;
    record.m_pModule = pModule;
    record.m_pWorld = pWorld;
    int32_t iResult = 0;
    pPoint->Raise(record, iResult);
    return iResult;
}

void CvxExecutorState::AcquireResources()
{
    // Without a registry the stored points stay as they are. The points themselves belong to the
    // registry, so they must have been created before this runs and must be forgotten through
    // ReleaseResources before the registry is deleted.
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    s_pRegisterFunction.store(
        pRegistry->FindAs<CvxCompilerPoint>(CvxConstantString(kExecutorRegisterFunction)),
        std::memory_order_release);
    s_pRegisterStruct.store(
        pRegistry->FindAs<CvxCompilerStructPoint>(CvxConstantString(kExecutorRegisterStruct)),
        std::memory_order_release);
    s_pRemove.store(pRegistry->FindAs<CvxCompilerPoint>(CvxConstantString(kExecutorRemove)),
                    std::memory_order_release);
}

void CvxExecutorState::ReleaseResources()
{
    s_pRegisterFunction.store(nullptr, std::memory_order_release);
    s_pRegisterStruct.store(nullptr, std::memory_order_release);
    s_pRemove.store(nullptr, std::memory_order_release);
}

// --- CvxExecutorArguments ----------------------------------------------------------------------------------

CvxExecutorArguments::CvxExecutorArguments(CvxExecutorState* pState, int32_t cBytes)
    : m_pState(pState), m_cBytes(0), m_iNext(0), m_uBlock(0), m_pBytes(m_abInline)
{
    if (pState == nullptr)
        VX_THROW(XvxExecutorRunTime, nullptr, evxExecUnknown);
    // This takes the arguments off the stack at once, before any of them is read, and throws for a
    // negative or too large size. They are copied because a native function may push its result
    // over the same bytes before it has read them all.
    const unsigned char* pBlock = pState->AdjustStack(cBytes);
    // Kept as an offset so that Handle can find the marks, which refer to positions on the stack
    // and not in the copy.
    m_uBlock = static_cast<uint32_t>(pBlock - pState->StackBase());
    if (cBytes > kInlineBytes)
        m_pBytes = new unsigned char[cBytes];
    if (cBytes > 0)
        std::memcpy(m_pBytes, pBlock, static_cast<size_t>(cBytes));
    m_cBytes = cBytes;
}

CvxExecutorArguments::~CvxExecutorArguments()
{
    if (m_pBytes != m_abInline)
        delete[] m_pBytes;
}

CvxObjectHandleBase CvxExecutorArguments::Handle()
{
    // The word's mark is looked up where the block lay on the stack; its value is the copy's, so a result
    // pushed over the block before the handle is read changes neither.
    const uint32_t uAt = m_uBlock + static_cast<uint32_t>(m_iNext);
    // Next moves m_iNext on, which is why the stack offset had to be worked out before it. For a
    // block at 28 with 8 bytes already read, the mark is looked up at 36.
    const int32_t iHandle = Next<int32_t>();
    return CvxObjectHandleBase(m_pState->TakeStackHandle(uAt, iHandle));
}

void CvxExecutorArguments::FailBounds() const
{
    VX_THROW(XvxExecutorRunTime, m_pState, evxExecArrayBounds);
}

void CvxExecutorArguments::Skip(int32_t cBytes)
{
    // A negative count is refused as well, so the read position cannot move back and a word cannot
    // be read twice.
    if (cBytes < 0 || cBytes > cRemaining())
        VX_THROW(XvxExecutorRunTime, m_pState, evxExecArrayBounds);
    m_iNext += cBytes;
}

CvxAttributeID CvxExecutorArguments::AttributeID()
{
    int32_t aiID[2];
    Take(aiID, sizeof(aiID));
    return CvxAttributeID(aiID[0], aiID[1]);
}

CvxEntityID CvxExecutorArguments::EntityID()
{
    int32_t aiID[2];
    Take(aiID, sizeof(aiID));
    return CvxEntityID(aiID[0], aiID[1]);
}

// --- CvxSignature ------------------------------------------------------------------------------------------

namespace
{

// The two negative values must stay distinct: kNotAType makes a signature invalid, while
// kUnknownSize belongs to a valid type and only makes the total size unknown.
constexpr int32_t kNotAType = -2;
constexpr int32_t kUnknownSize = -1;

// The stack size of a type letter; kNotAType for anything else ("v" is a type only as a result).
int32_t LetterBytes(char16_t c, bool fResult)
{
    switch (c)
    {
    case u'c':
    case u'C':
        return 2;
    case u'i':
    case u'I':
    case u'f':
    case u'F':
    case u's':
    case u'S':
    case u'g':
    case u'G':
    case u'j':
    case u'J':
    case u'x':
    case u'X':
    case u'm':
    case u'M':
    case u'w':
    case u'W':
    case u'k':
    case u'Y':
    // Type IDs, like the attribute-type ID, are one 32-bit number.
    case u'K':
    case u'y':
    case u'#':
    case u'~':
        return 4;
    case u'd':
    case u'D':
    case u'e':
    case u'E':
    case u't':
    case u'T':
        return 8;
    case u'?':
    case u'*':
        return kUnknownSize;
    case u'v':
        return fResult ? 0 : kNotAType;
    default:
        return kNotAType;
    }
}

bool IsNameChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

} // namespace

// Parses one type at i and returns its stack size, setting *piEnd just past it; on failure *piEnd
// is left alone. Prefixes and structures recurse through iDepth, and the limit keeps a long run of
// prefixes from exhausting the native stack.
int32_t CvxSignature::ParseType(const CvxConstantString& s, int32_t i, int32_t* piEnd, bool fResult,
                                int32_t iDepth)
{
    if (iDepth > kMaxNesting)
        return kNotAType;
    const char16_t c = s[i];
    int32_t iEnd = i;
    int32_t cBytes = kNotAType;
    switch (c)
    {
    case u'&':
    case u'@':
    case u'%':
    case u'!':
    case u'[':
    {
        // A prefix fixes the size, whatever it applies to; what it applies to must still be a type.
        int32_t j = i + 1;
        // An array prefix may carry a count of up to nine digits, so "[12i" is accepted and takes
        // 4 bytes. A tenth digit makes the whole type invalid, which keeps the count below one
        // thousand million.
        if (c == u'[')
        {
            const int32_t jDigits = j;
            while (s[j] >= u'0' && s[j] <= u'9' && j - jDigits < 9)
                ++j;
            if (s[j] >= u'0' && s[j] <= u'9')
                return kNotAType;
        }
        // Parsed as a non-result, so "&v" is refused. The inner size is discarded: "&d" takes 4
        // bytes although "d" alone takes 8, and "@d" takes 12.
        if (ParseType(s, j, &iEnd, false, iDepth + 1) == kNotAType)
            return kNotAType;
        cBytes = c == u'@' ? 12 : c == u'%' ? 8 : 4;
        break;
    }
    case u'o':
    case u'O':
    {
        int32_t j = i + 1;
        while (IsNameChar(s[j]))
            ++j;
        // The name may be empty, but the braces are required. Members are checked for validity and
        // not recorded, since the structure itself takes 4 bytes whatever it contains:
        // "oPair{i,d}" has size 4.
        if (s[j] != u'{' || !ParseList(s, j + 1, u'}', iDepth + 1, &iEnd, nullptr))
            return kNotAType;
        cBytes = 4;
        break;
    }
    default:
        cBytes = i < s.Length() ? LetterBytes(c, fResult) : kNotAType;
        if (cBytes == kNotAType)
            return kNotAType;
        iEnd = i + 1;
        break;
    }
    *piEnd = iEnd;
    return cBytes;
}

// Parses types separated by commas from just after the opening bracket up to cClose. An empty list
// is valid, but a comma must be followed by a type, so "(i,)" fails. On failure paTypes may
// already hold the types read so far; the constructor clears them.
bool CvxSignature::ParseList(const CvxConstantString& s, int32_t i, char16_t cClose, int32_t iDepth,
                             int32_t* piEnd, CvxContiguousArray<SvxSignatureType>* paTypes)
{
    if (s[i] == cClose && i < s.Length())
    {
        *piEnd = i + 1;
        return true;
    }
    for (;;)
    {
        int32_t iEnd = i;
        const int32_t cBytes = ParseType(s, i, &iEnd, false, iDepth);
        if (cBytes == kNotAType)
            return false;
        if (paTypes != nullptr)
        {
            SvxSignatureType& type = (*paTypes)[paTypes->Count()];
            type.iStart = i;
            type.cLength = iEnd - i;
            type.cBytes = cBytes;
        }
        i = iEnd;
        if (i >= s.Length())
            return false;
        if (s[i] == u',')
        {
            ++i;
            continue;
        }
        if (s[i] == cClose)
        {
            *piEnd = i + 1;
            return true;
        }
        return false;
    }
}

CvxSignature::CvxSignature(const CvxConstantString& strSignature) : m_eKind(evxInvalid), m_cArgumentBytes(-1)
{
    const int32_t cLength = strSignature.Length();
    int32_t iEnd = 0;
    EvxKind eKind = evxInvalid;
    // The result type must end exactly at the end of the text: "(i,d)v" is a function with a
    // result of 0 bytes, while "(i)vv" is invalid. A structure has no result, and its closing
    // brace must be the last character.
    if (strSignature[0] == u'(' && ParseList(strSignature, 1, u')', 0, &iEnd, &m_aArguments))
    {
        int32_t iResultEnd = iEnd;
        const int32_t cResult = ParseType(strSignature, iEnd, &iResultEnd, true, 0);
        if (cResult != kNotAType && iResultEnd == cLength)
        {
            m_result.iStart = iEnd;
            m_result.cLength = iResultEnd - iEnd;
            m_result.cBytes = cResult;
            eKind = evxFunction;
        }
    }
    else if (strSignature[0] == u'{' && ParseList(strSignature, 1, u'}', 0, &iEnd, &m_aArguments) &&
             iEnd == cLength)
    {
        eKind = evxStruct;
    }
    if (cLength <= 0 || eKind == evxInvalid)
    {
        m_aArguments.SetCount(0);
        m_result = SvxSignatureType();
        return;
    }
    m_eKind = eKind;
    // For "(i,d)v" this adds 4 + 8 = 12. One argument of unknown size, as in "(i,?)v", makes the
    // whole total -1 while the signature stays valid, and so does a sum too large for 32 bits.
    int64_t cTotal = 0;
    for (int32_t i = 0; i < m_aArguments.Count(); ++i)
    {
        const int32_t cBytes = m_aArguments.At(i).cBytes;
        if (cBytes < 0 || cTotal + cBytes > INT32_MAX)
        {
            cTotal = -1;
            break;
        }
        cTotal += cBytes;
    }
    m_cArgumentBytes = static_cast<int32_t>(cTotal);
}

int32_t CvxSignature::ArgumentBytes(const CvxConstantString& strSignature)
{
    return CvxSignature(strSignature).ArgumentBytes();
}

// Sizes the single type at iStart and accepts "v" with size 0. The return is -1 for a type of
// unknown size and -2 for no type, which includes a negative start. In the -2 case *piEnd is the
// start itself, so a caller that loops must check the return value to make progress.
int32_t CvxSignature::TypeBytes(const CvxConstantString& strSignature, int32_t iStart, int32_t* piEnd)
{
    int32_t iEnd = iStart;
    const int32_t cBytes = iStart >= 0 ? ParseType(strSignature, iStart, &iEnd, true, 0) : kNotAType;
    if (piEnd != nullptr)
        *piEnd = cBytes == kNotAType ? iStart : iEnd;
    return cBytes;
}

} // namespace Quillomere
