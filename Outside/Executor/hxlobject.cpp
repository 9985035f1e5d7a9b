// CvxAttrHXLObject, the compiled-object attribute.
#include "Executor/hxlobject.h"

#include "Executor/coderenumber.h"
#include "Executor/executormodule.h"
#include "Executor/executorpoints.h"
#include "Executor/hxlprogram.h"
#include "Executor/interpreter.h"
#include "Executor/verifier.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Quillomere
{

// The sections of an open stream as bytes, and the first fault met (empty while there is none).
struct CvxAttrHXLObject::SvxStream
{
    // Indexed by section number minus 1: code, static data, public table. The first and third
    // limits are kept in words elsewhere, so they are multiplied by 4 to compare with byte counts.
    static constexpr int32_t kSections = 3;
    static constexpr int32_t kLimits[kSections] = {HXLLimits::kMaxCodeWords * 4, HXLLimits::kMaxDataBytes,
                                                   HXLLimits::kMaxPublicWords * 4};
    // 0 means that no section has been chosen yet, and a value written in that state is a fault.
    int32_t iSection = 0;
    std::vector<uint8_t> abSections[kSections];
    std::string strFault;
};

namespace
{

const char16_t* const kExecutablePath = RegistryPaths::kImplExecutableHXLObject;
const char16_t* const kUpdatablePath = RegistryPaths::kImplUpdatableHXLObject;

// An array's new length: negative counts as 0, above the limit it is refused (it would be allocated).
int32_t CheckedLength(int32_t n, int32_t cLimit, int32_t idProperty)
{
    // Callers check before BeginEdit, so a refused length leaves the object's present program and
    // image as they were.
    if (n > cLimit)
        VX_THROW(XvxPropertyValueIndex, n, idProperty, CvxAttrHXLObject::m_Type);
    return n > 0 ? n : 0;
}

// Element i of an array of that length; XvxPropertyValueIndex outside it.
int32_t CheckedIndexBelow(int32_t i, int32_t cLength, int32_t idProperty)
{
    // The unsigned comparison also catches negative indexes: -1 becomes 4294967295, which is above
    // any array length. An index equal to the length is refused too.
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(cLength))
        VX_THROW(XvxPropertyValueIndex, i, idProperty, CvxAttrHXLObject::m_Type);
    return i;
}

// A new length for an int array; elements that come back after a shrink start at 0.
template <class T>
void Resize(CvxContiguousArray<T>& a, int32_t n)
{
    // The old count has to be read before SetCount, since it marks where the elements to be zeroed
    // begin. When the array shrinks, the loop does not run.
    const int32_t cOld = a.Count();
    a.SetCount(n);
    for (int32_t i = cOld; i < n; ++i)
        a.Data()[i] = T();
}

// Words of a section's bytes.
void Words(const std::vector<uint8_t>& ab, CvxContiguousArray<int32_t>& ai)
{
    // The division drops an incomplete last word, so EndStream refuses byte counts that are not
    // multiples of 4 before it calls this.
    ai.SetCount(static_cast<int32_t>(ab.size() / 4));
    for (int32_t i = 0; i < ai.Count(); ++i)
        ai.Data()[i] = ReadLittleEndian32(ab.data() + 4 * i);
}

// How the call went, written into the record of "HXL/Executor/Call". A handle result passes its reference to
// the record; one the result owns no reference of (a number the code made up) fails the call with the code of
// a bad handle.
void Answer(CvxHXLCall& call, CvxHXLCall::EvxOutcome outcome, bool fHandleResult, SvxExecutorCall& record)
{
    switch (outcome)
    {
    // No result exists yet, so the result fields stay as the caller prepared them. If the caller
    // gave a pfnEnded, ReportEnd later answers with a record of its own.
    case CvxHXLCall::evxSuspended:
        record.iError = SvxExecutorCall::kSuspended;
        return;
    case CvxHXLCall::evxFailed:
        record.iError = call.FailureCode();
        return;
    default:
        break;
    }
    // This comes before the bytes are copied, so a handle without a reference behind it never
    // reaches the record as a result.
    if (fHandleResult && !call.TakeResultHandle())
    {
        record.iError = HXLRunTime::kRunTimeErrorBase + evxExecArrayBounds;
        return;
    }
    const std::vector<uint8_t>& abResult = call.Result();
    const auto cBytes = static_cast<int32_t>(abResult.size());
    record.abResult.SetCount(cBytes);
    if (cBytes > 0)
        std::memcpy(record.abResult.Data(), abResult.data(), abResult.size());
    record.cResult = cBytes;
    record.iError = SvxExecutorCall::kFinished;
}

} // namespace

int32_t CvxAttrHXLObject::m_Type = 0;
CvxAttributeDescription* CvxAttrHXLObject::s_pDescription = nullptr;
CvxAttributeInterfaceBase* CvxAttrHXLObject::s_apImplementors[2] = {nullptr, nullptr};

CvxAttrHXLObject::CvxAttrHXLObject(CvxEntity* pEntity)
    : CvxAttribute(pEntity), m_eState(evxStateEmpty), m_pOwner(std::make_shared<SvxProgramOwner>())
{
    // The owner record is shared with the program and can outlive this object. Its pObject is how
    // code holding the record learns whether the object still exists.
    m_pOwner->pObject = this;
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

// The copy runs with static data of its own, from the initial image; sleeping calls stay with the original.
CvxAttrHXLObject::CvxAttrHXLObject(const CvxAttrHXLObject& a)
    : CvxAttribute(a), CvxExecutableInterface(a), CvxUpdatableInterface(a),
      m_eState(a.m_eState == evxStateWriting ? evxStateEmpty : a.m_eState), m_image(a.m_image),
      m_layout(a.m_layout), m_pOwner(std::make_shared<SvxProgramOwner>()), m_cStepBudget(a.m_cStepBudget)
{
    // The copy needs an owner record of its own; with a shared one, deleting either object would
    // make the other look deleted.
    m_pOwner->pObject = this;
    if (a.m_eState == evxStateWriting)
        m_image.Clear();
    // The image and layout were copied from an object whose code had passed, so the program is
    // built without a second verification. A copy in the pending state is verified later, by
    // Initialize or Renumber.
    if (HoldsCode())
        m_pProgram = std::make_shared<CvxHXLProgram>(m_image, m_layout, m_pOwner);
    Change();
}

CvxAttrHXLObject::~CvxAttrHXLObject()
{
    // Start, ShutDown, Reset and Update keep their own shared pointer to this record and test it
    // after running code, because that code may have led here.
    m_pOwner->pObject = nullptr;
}

CvxAttribute* CvxAttrHXLObject::Create(CvxEntity* pEntity)
{
    try
    {
        // Only a failed allocation turns into a null result; other exceptions pass through to the
        // caller.
        return new CvxAttrHXLObject(pEntity);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void CvxAttrHXLObject::RegisterDescription()
{
    CvxModule* pOwner = CvxModuleExecutor::pInstance();
    s_pDescription =
        new CvxAttributeDescription(CvxString(ExecutorPaths::kObjectType), CvxString(u"HXLObject"),
                                    CvxString(u"HXLObject"), &Create, pOwner, nullptr);
    // The interface entries below are created with this ID, so it must be set before them.
    m_Type = s_pDescription->ID();
    struct SvxProperty
    {
        const char16_t* pszName;
        int32_t type;
        int32_t usage;
        int32_t id;
        int32_t count;
    };
    // Data is exposed as whole words, so DataSize carries the exact byte count: 5 bytes of data
    // take 2 words and a DataSize of 5. Name and Entity are left out of saved files.
    const SvxProperty aProperties[] = {
        {u"Name", evxPropString, evxUsageNotSaved, kPropIDName, 1},
        {u"Entity", evxPropEntityRef | evxPropReadOnly, evxUsageNotSaved, kPropIDEntity, 1},
        {u"Code", evxPropInt | evxPropArray, evxUsageAll, kPropCode, 0},
        {u"Data", evxPropInt | evxPropArray, evxUsageAll, kPropData, 0},
        {u"DataSize", evxPropInt, evxUsageAll, kPropDataSize, 1},
        {u"Publics", evxPropInt | evxPropArray, evxUsageAll, kPropPublics, 0},
    };
    for (const SvxProperty& p : aProperties)
        new CvxAttributeProperty(s_pDescription, CvxString(p.pszName), p.type, p.usage, p.id, p.count);

    s_apImplementors[0] = new CvxAttributeInterface<CvxExecutableInterface>(
        CvxString(kExecutablePath), pOwner, nullptr, m_Type,
        &CvxFunctorInterface<CvxExecutableInterface, CvxAttrHXLObject>::Create,
        &TvxCastToInterface<CvxExecutableInterface, CvxAttrHXLObject>);
    s_apImplementors[1] = new CvxAttributeInterface<CvxUpdatableInterface>(
        CvxString(kUpdatablePath), pOwner, nullptr, m_Type,
        &CvxFunctorInterface<CvxUpdatableInterface, CvxAttrHXLObject>::Create,
        &TvxCastToInterface<CvxUpdatableInterface, CvxAttrHXLObject>);
    for (CvxAttributeInterfaceBase* pEntry : s_apImplementors)
        s_pDescription->AddInterface(pEntry);
}

void CvxAttrHXLObject::RemoveDescription()
{
    CvxAttributeDescription::Delete(s_pDescription, s_apImplementors);
}

// --- presence checks
// -----------------------------------------------------------------------------------------

const SvxPublicLayout* CvxAttrHXLObject::FindPublic(int32_t idSymbol, SvxPublicLayout::EvxKind kind) const
{
    // An entry of the other kind counts as missing, so asking for a function by a variable's
    // symbol gives null.
    const SvxPublicLayout* pEntry = HoldsCode() ? m_layout.FindPublic(idSymbol) : nullptr;
    return pEntry != nullptr && pEntry->kind == kind ? pEntry : nullptr;
}

const int32_t* CvxAttrHXLObject::pCS(int32_t idSymbol) const
{
    const SvxPublicLayout* pEntry = FindPublic(idSymbol, SvxPublicLayout::evxFunction);
    // The offset counts words of the code array. The pointer leads into the image itself, so it
    // must not be kept across an edit, a rewind or a rejection.
    return pEntry != nullptr ? m_image.aiCode.Data() + pEntry->iOffset : nullptr;
}

const unsigned char* CvxAttrHXLObject::pDS(int32_t idSymbol) const
{
    const SvxPublicLayout* pEntry = FindPublic(idSymbol, SvxPublicLayout::evxVariable);
    // This points at the initial image, not at the running program's static data, so values stored
    // by Execute do not show here.
    return pEntry != nullptr ? m_image.abData.Data() + pEntry->iOffset : nullptr;
}

// --- verification
// --------------------------------------------------------------------------------------------

bool CvxAttrHXLObject::Verify()
{
    // Only the pending state leads to any work. A repeated call costs nothing, and code once
    // rejected is not tried or reported again until new code is supplied.
    if (m_eState != evxStatePending)
        return HoldsCode();
    CvxString strReason;
    if (!CvxCodeVerifier::Verify(m_image, m_layout, strReason))
    {
        Reject(strReason);
        return false;
    }
    // The bytes past the size are no part of the data: saved files hold zeros there.
    for (int32_t i = m_image.cDataBytes; i < m_image.abData.Count(); ++i)
        m_image.abData.Data()[i] = 0;
    // The program is made from the image and layout, so this has to follow both the verifier and
    // the zeroing of the padding.
    m_pProgram = std::make_shared<CvxHXLProgram>(m_image, m_layout, m_pOwner);
    m_eState = evxStateVerified;
    return true;
}

// This gives up only the object's own reference; the program lives on while another shared pointer
// holds it.
void CvxAttrHXLObject::DropProgram() noexcept
{
    m_pProgram.reset();
}

// Used for a faulty stream as well as for code the verifier refuses. The stream is reset here, so
// the reason must not refer to text inside m_pStream; EndStream moves the stream out first and
// passes a new string.
void CvxAttrHXLObject::Reject(const CvxConstantString& strReason)
{
    DropProgram();
    m_image.Clear();
    m_layout.Clear();
    m_pStream.reset();
    m_eState = evxStateRejected;
    Change();
    // The state is already final here, so without an error list the code is still rejected, only
    // without a message.
    CvxErrorInterface* pErrors = CvxCore::parcError();
    if (pErrors == nullptr)
        return;
    const CvxEntity* pEntity = Entity();
    pErrors->WriteError(0, kRejectedError,
                        CvxString(u"Compiled code of entity \"") +
                            (pEntity != nullptr ? pEntity->strName() : CvxString()) +
                            CvxString(u"\" rejected: ") + strReason + CvxString(u"."));
}

// --- the attribute
// -------------------------------------------------------------------------------------------

CvxAttribute* CvxAttrHXLObject::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrHXLObject(*this);
    // The pair is recorded in the renumbering so that references to the original can be led to the
    // copy.
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

void CvxAttrHXLObject::Initialize()
{
    // Refused code gets no construct hook; Verify has already reported the reason.
    if (Verify())
        RunHook(u"@construct");
}

void CvxAttrHXLObject::ShutDown()
{
    // The destroy hook may delete this object, and the local pointer keeps the owner record
    // readable for the test after it.
    const std::shared_ptr<SvxProgramOwner> pOwner = m_pOwner;
    RunHook(u"@destroy");
    if (pOwner->pObject == nullptr)
        return;
    // The hook has run by now, so a call it left sleeping is deleted with the others. The sinks
    // identify calls by address and must go with them; their callbacks are not called.
    m_lstSleeping.DeleteAll();
    m_aEndedSinks.clear();
    m_pEnded.reset();
}

void CvxAttrHXLObject::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    // In the other states there is no complete code whose numbers could be replaced.
    if (m_eState != evxStatePending && m_eState != evxStateVerified)
        return;
    // RenumberCode runs in both states. Verified code without a changed number keeps its program
    // and static data, while pending code goes on to Verify even when nothing changed.
    if (!RenumberCode(m_image, renumber) && m_eState == evxStateVerified)
        return;
    // Changed numbers are new code as far as verification goes.
    DropProgram();
    m_eState = evxStatePending;
    Change();
    Verify();
}

// For the array properties, pPath[1] is the element index, and -1 asks for the element count
// instead.
void CvxAttrHXLObject::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    const CvxContiguousArray<int32_t>* paiWords = nullptr;
    switch (pPath[0])
    {
    case kPropCode:
        paiWords = &m_image.aiCode;
        break;
    case kPropPublics:
        paiWords = &m_image.aiPublics;
        break;
    case kPropDataSize:
        pValue->SetInt(m_image.cDataBytes);
        return;
    case kPropData:
    {
        // The image holds bytes but the property counts words, so 8 stored bytes read as 2
        // elements, and element 1 starts at byte 4.
        const int32_t cWords = m_image.abData.Count() / 4;
        pValue->SetInt(pPath[1] == -1
                           ? cWords
                           : ReadLittleEndian32(m_image.abData.Data() +
                                                4 * CheckedIndexBelow(pPath[1], cWords, kPropData)));
        return;
    }
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
        return;
    }
    pValue->SetInt(pPath[1] == -1
                       ? paiWords->Count()
                       : paiWords->Data()[CheckedIndexBelow(pPath[1], paiWords->Count(), pPath[0])]);
}

// Called once an array length or index has been accepted, just before the image changes. The code
// becomes pending and is not verified here, since an image set piece by piece would be refused
// halfway through. Initialize or Renumber verifies it later.
void CvxAttrHXLObject::BeginEdit()
{
    DropProgram();
    m_pStream.reset();
    // Setting a property abandons an unfinished stream. In other states the image is kept, so that
    // single words can be replaced.
    if (m_eState == evxStateWriting)
        m_image.Clear();
    m_layout.Clear();
    m_eState = evxStatePending;
    Change();
}

void CvxAttrHXLObject::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    CvxContiguousArray<int32_t>* paiWords = nullptr;
    int32_t cLimit = 0;
    switch (pPath[0])
    {
    case kPropCode:
        paiWords = &m_image.aiCode;
        cLimit = HXLLimits::kMaxCodeWords;
        break;
    case kPropPublics:
        paiWords = &m_image.aiPublics;
        cLimit = HXLLimits::kMaxPublicWords;
        break;
    case kPropDataSize:
        BeginEdit();
        m_image.cDataBytes = value.Int();
        return;
    case kPropData:
    {
        const int32_t cWords = m_image.abData.Count() / 4;
        if (pPath[1] == -1)
        {
            // The limit is converted to words because the new length is given in words; Resize
            // then gets it in bytes.
            const int32_t cNew =
                CheckedLength(value.Int(), SvxCodeImage::DataWords(HXLLimits::kMaxDataBytes), kPropData);
            BeginEdit();
            Resize(m_image.abData, 4 * cNew);
            return;
        }
        // The index is checked before BeginEdit, so a bad one throws while the program is still in
        // place.
        const int32_t i = CheckedIndexBelow(pPath[1], cWords, kPropData);
        BeginEdit();
        WriteLittleEndian32(m_image.abData.Data() + 4 * i, value.Int());
        return;
    }
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
        return;
    }
    if (pPath[1] == -1)
    {
        // As with Data, the check comes first and a refused length changes nothing.
        const int32_t cNew = CheckedLength(value.Int(), cLimit, pPath[0]);
        BeginEdit();
        Resize(*paiWords, cNew);
        return;
    }
    const int32_t i = CheckedIndexBelow(pPath[1], paiWords->Count(), pPath[0]);
    BeginEdit();
    paiWords->Data()[i] = value.Int();
}

// --- the executable interface
// --------------------------------------------------------------------------------

void CvxAttrHXLObject::Execute(int32_t iSelector, void* pArguments, int32_t cArguments, double dTime,
                               CvxContextInterface*)
{
    // Kept for the hooks, which have no time argument of their own and run at the last time seen.
    m_dTime = dTime;
    const SvxPublicLayout* pEntry = m_pProgram != nullptr ? m_layout.FindPublic(iSelector) : nullptr;
    if (pEntry == nullptr)
        return;
    // A selector that names a public variable is an assignment, with the argument bytes as the new
    // value.
    if (pEntry->kind == SvxPublicLayout::evxVariable)
    {
        StoreVariable(*pEntry, pArguments, cArguments);
        return;
    }
    // Without a call record the outcome and any result are dropped. The layout turns the code
    // offset into the function index that Start expects.
    Start(m_layout.FunctionAt(pEntry->iOffset), pArguments, cArguments, dTime, nullptr);
}

void CvxAttrHXLObject::Call(SvxExecutorCall& call)
{
    call.abResult.SetCount(0);
    call.cResult = 0;
    // Set before the lookup, so that a missing program, an unknown symbol and a variable's symbol
    // all give the same answer.
    call.iError = SvxExecutorCall::kNoFunction;
    m_dTime = call.dTime;
    const SvxPublicLayout* pEntry =
        m_pProgram != nullptr ? FindPublic(call.idSymbol, SvxPublicLayout::evxFunction) : nullptr;
    if (pEntry != nullptr)
        Start(m_layout.FunctionAt(pEntry->iOffset), call.pArguments, call.cArguments, call.dTime, &call);
}

void CvxAttrHXLObject::StoreVariable(const SvxPublicLayout& variable, const void* pBytes, int32_t cBytes)
{
    // The store goes to the program's static data and leaves the image alone, so Reset brings back
    // the initial value.
    unsigned char* pSlot = m_pProgram->StaticBytes() + variable.iOffset;
    const int32_t cGiven = pBytes != nullptr && cBytes > 0 ? std::min(cBytes, variable.cBytes) : 0;
    if (!variable.fHandle)
    {
        // Longer input is cut and shorter input is filled with zeros: 2 bytes given for a 4-byte
        // variable set its first 2 bytes and clear the other 2.
        std::memcpy(pSlot, pBytes, static_cast<size_t>(cGiven));
        std::memset(pSlot + cGiven, 0, static_cast<size_t>(variable.cBytes - cGiven));
        return;
    }
    // The slot owns a reference of the handle it holds, taken before the old one goes. The old one goes only
    // when the slot owns it: code may have written any number there.
    int32_t iGiven = 0;
    // Fewer bytes than a whole handle are not used in part; the slot then receives 0.
    if (cGiven == static_cast<int32_t>(sizeof(iGiven)))
        std::memcpy(&iGiven, pBytes, sizeof(iGiven));
    // hGiven only borrows the caller's number. The copy takes the slot's own reference, and
    // Release then keeps hGiven's destructor from dropping the caller's.
    CvxObjectHandleBase hGiven(iGiven);
    CvxObjectHandleBase hSlot(hGiven);
    hGiven.Release();
    // Declared outside the locked block so that the old reference is dropped after the lock is
    // released, not while it is held.
    CvxObjectHandleBase hOld;
    {
        CvxExecutorStatics& statics = m_pProgram->Statics();
        const CvxEnterCriticalSection lock(&statics.HandleMarksLock());
        int32_t iOld;
        std::memcpy(&iOld, pSlot, sizeof(iOld));
        const uint32_t uSlot = static_cast<uint32_t>(variable.iOffset);
        // The mark must match both the slot and the number now in it. A number that code wrote
        // over the handle has no such mark, so no reference is dropped for it.
        const bool fOwned = iOld != 0 && statics.HandleMarks().Take(uSlot, iOld);
        const int32_t iNew = hSlot.Release();
        std::memcpy(pSlot, &iNew, sizeof(iNew));
        // The number and its mark change under the same lock, so whoever takes the lock sees them
        // agree.
        statics.HandleMarks().Set(uSlot, iNew);
        hOld = CvxObjectHandleBase(fOwned ? iOld : 0);
    }
}

int32_t CvxAttrHXLObject::Exists(int32_t iSelector, CvxContextInterface*)
{
    // Only functions count here: a public variable gives 0, although Execute accepts its selector.
    return pCS(iSelector) != nullptr ? 1 : 0;
}

void CvxAttrHXLObject::Start(int32_t iFunction, const void* pArguments, int32_t cArguments, double dTime,
                             SvxExecutorCall* pCallRecord)
{
    // A finished call is reused to save an allocation. Moving it out leaves m_pEnded empty during
    // the run, so a nested Start on this object makes its own call and does not take over the
    // running one.
    std::unique_ptr<CvxHXLCall> pCall = std::move(m_pEnded);
    if (pCall == nullptr || !pCall->Begin(m_pProgram, iFunction, pArguments, cArguments))
        pCall = std::make_unique<CvxHXLCall>(m_pProgram, iFunction, pArguments, cArguments);
    // The object may be deleted by the code it runs.
    const std::shared_ptr<SvxProgramOwner> pOwner = m_pOwner;
    // Read before the run, because afterwards the object or its program may be gone.
    const bool fHandleResult = m_pProgram->HandleSlots(iFunction).fResult;
    if (pCallRecord != nullptr)
        pCall->SetUntil(pCallRecord->dUntil);
    const CvxHXLCall::EvxOutcome outcome = pCall->Run(dTime, m_cStepBudget);
    // The answer comes before ReleaseResultHandles, so the record can take over the result's
    // reference first. Both touch only the call and the record, which makes them possible even if
    // the object has been deleted.
    if (pCallRecord != nullptr)
        Answer(*pCall, outcome, fHandleResult, *pCallRecord);
    pCall->ReleaseResultHandles();
    // From here on members are used, so a deleted object has to return now; the local pointer then
    // frees the call.
    if (pOwner->pObject == nullptr)
        return;
    // This must come before the call is released into the sleeping list, since pCall.get() would
    // be null afterwards.
    if (outcome == CvxHXLCall::evxSuspended && pCallRecord != nullptr && pCallRecord->pfnEnded != nullptr)
        m_aEndedSinks.push_back(
            {pCall.get(), pCallRecord->pfnEnded, pCallRecord->pEndedContext, fHandleResult});
    // The sleeping list takes ownership. An ended call is kept for reuse only if a nested Start
    // has not already left one in m_pEnded.
    if (outcome == CvxHXLCall::evxSuspended)
        m_lstSleeping.LinkLast(pCall.release());
    else if (m_pEnded == nullptr)
        m_pEnded = std::move(pCall);
}

void CvxAttrHXLObject::RunHook(const char16_t* pszName)
{
    // The symbol is only looked up, not created. If no such symbol exists, or the program has no
    // public function for it, the hook is skipped.
    const CvxRegistrySymbol* pSymbol = CvxRegistrySymbol::Find(CvxString(pszName), CvxString(u"()v"));
    const int32_t iFunction =
        m_pProgram != nullptr && pSymbol != nullptr ? m_pProgram->PublicFunction(pSymbol->ID()) : -1;
    if (iFunction >= 0)
        Start(iFunction, nullptr, 0, m_dTime, nullptr);
}

void CvxAttrHXLObject::Reset(CvxContextInterface*)
{
    if (!HoldsCode())
        return;
    const std::shared_ptr<SvxProgramOwner> pOwner = m_pOwner;
    // Sleeping calls go before the static data is restored, so that none of them wakes up on the
    // fresh values.
    m_lstSleeping.DeleteAll();
    m_aEndedSinks.clear();
    RunHook(u"@destroy");
    // The destroy hook may have deleted the object or, by an edit, dropped its program; both rule
    // out the steps below.
    if (pOwner->pObject == nullptr || m_pProgram == nullptr)
        return;
    // Restored between the hooks: the destroy hook still sees the old values and the construct
    // hook starts from the initial ones.
    m_pProgram->RestoreStatics();
    RunHook(u"@construct");
}

int32_t CvxAttrHXLObject::cSleepingCalls() const noexcept
{
    return m_lstSleeping.Length();
}

bool CvxAttrHXLObject::NextWakeUp(double* pdTime) const noexcept
{
    // The value is only ever lowered, so the caller must set it first and can pass it through
    // several objects. With 10 given and calls due at 7 and 12 it becomes 7; with 5 given it stays
    // 5. The result is true in both cases, because it tells only whether calls are sleeping.
    for (const CvxHXLCall* pCall : m_lstSleeping)
        if (pCall->WakeUpTime() < *pdTime)
            *pdTime = pCall->WakeUpTime();
    return m_lstSleeping.Length() > 0;
}

void CvxAttrHXLObject::Update(double dTime, CvxContextInterface*)
{
    m_dTime = dTime;
    // The calls due are taken out first: one that goes to sleep again waits for a later update.
    CvxList<CvxHXLCall> lstDue;
    // The comparison includes equality: a call due at 3.0 runs in the update at 3.0.
    for (CvxHXLCall* pCall : m_lstSleeping)
        if (pCall->WakeUpTime() <= dTime)
            lstDue.LinkLast(pCall);
    const std::shared_ptr<SvxProgramOwner> pOwner = m_pOwner;
    while (CvxHXLCall* pCall = lstDue.First())
    {
        // The running call is in neither list, so a Reset made by its own code, which empties the
        // sleeping list, does not delete it.
        lstDue.UnLink(pCall);
        std::unique_ptr<CvxHXLCall> pRunning(pCall);
        const CvxHXLCall::EvxOutcome outcome = pRunning->Run(dTime, m_cStepBudget);
        // A call may have deleted the object; the calls still due go with the list.
        if (pOwner->pObject == nullptr)
            return;
        // It joins the sleeping list and not lstDue, so a call runs at most once per update even
        // if its new wake-up time has already passed.
        if (outcome == CvxHXLCall::evxSuspended)
            m_lstSleeping.LinkLast(pRunning.release());
        else
            ReportEnd(*pRunning, outcome);
        // The callback made by ReportEnd may delete the object as well, so the test is repeated
        // before the next call runs.
        if (pOwner->pObject == nullptr)
            return;
    }
}

void CvxAttrHXLObject::ReportEnd(CvxHXLCall& call, int32_t iOutcome)
{
    // Calls are matched by address. A call started without a callback has no entry, nor has one
    // whose entry Reset or ShutDown cleared, and its end goes unreported.
    const auto it = std::find_if(m_aEndedSinks.begin(), m_aEndedSinks.end(),
                                 [&call](const SvxEndedSink& sink) { return sink.pCall == &call; });
    if (it == m_aEndedSinks.end())
        return;
    // Copied and erased before the callback, which may start calls that add entries to the vector
    // or delete the object along with it.
    const SvxEndedSink sink = *it;
    m_aEndedSinks.erase(it);
    SvxExecutorCall record;
    record.pObject = this;
    record.dTime = m_dTime;
    Answer(call, static_cast<CvxHXLCall::EvxOutcome>(iOutcome), sink.fHandleResult, record);
    // The record has taken its reference by now; what the call still holds is dropped before the
    // callback runs. After the callback no member is touched.
    call.ReleaseResultHandles();
    sink.pfnEnded(sink.pContext, record);
}

void CvxAttrHXLObject::Rewind(CvxContextInterface*)
{
    // The old code goes at once, not when the new stream ends, so the object has no program while
    // it is being written.
    DropProgram();
    m_image.Clear();
    m_layout.Clear();
    m_pStream = std::make_unique<SvxStream>();
    m_eState = evxStateWriting;
    Change();
}

void CvxAttrHXLObject::SetSection(int32_t iSection, CvxContextInterface* pContext)
{
    if (m_eState != evxStateWriting)
    {
        // Outside a stream, choosing section 1, 2 or 3 starts one by itself. Other numbers,
        // including the closing 5, are ignored, so an end without a stream leaves existing code
        // alone.
        if (iSection < 1 || iSection > SvxStream::kSections)
            return;
        Rewind(pContext);
    }
    if (iSection == 5)
    {
        EndStream();
        return;
    }
    // The fault is only noted, and the rejection waits for EndStream. The first fault is kept
    // because it explains the later ones.
    if ((iSection < 1 || iSection > SvxStream::kSections) && m_pStream->strFault.empty())
        m_pStream->strFault = "section " + std::to_string(iSection) + " is no section of the stream";
    m_pStream->iSection = iSection;
}

void CvxAttrHXLObject::Write(uint64_t uBits, int32_t cBytes)
{
    if (m_eState != evxStateWriting)
        return;
    SvxStream& stream = *m_pStream;
    // After a fault the remaining values are dropped, since the stream will be rejected anyway.
    if (!stream.strFault.empty())
        return;
    if (stream.iSection < 1 || stream.iSection > SvxStream::kSections)
    {
        stream.strFault = "a value was written outside sections 1 to 3";
        return;
    }
    std::vector<uint8_t>& ab = stream.abSections[stream.iSection - 1];
    const int32_t cLimit = SvxStream::kLimits[stream.iSection - 1];
    // The sum is made in 64 bits so that it cannot overflow. A value that does not fit is refused
    // whole: 4 bytes with room for 2 add nothing.
    if (static_cast<int64_t>(ab.size()) + cBytes > cLimit)
    {
        stream.strFault = "section " + std::to_string(stream.iSection) + " holds more than " +
                          std::to_string(cLimit) + " bytes";
        return;
    }
    // Lowest byte first, the order Words reads back: the 2-byte value 0x0102 is stored as 02 01.
    for (int32_t k = 0; k < cBytes; ++k)
        ab.push_back(static_cast<uint8_t>(uBits >> (8 * k)));
}

CvxExecutableInterface& CvxAttrHXLObject::operator<<(double d)
{
    // The bit pattern is written, not a converted number, and fills two code words with the low
    // half first.
    Write(std::bit_cast<uint64_t>(d), 8);
    return *this;
}

CvxExecutableInterface& CvxAttrHXLObject::operator<<(float f)
{
    // As for double, the bits are kept: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
    Write(std::bit_cast<uint32_t>(f), 4);
    return *this;
}

CvxExecutableInterface& CvxAttrHXLObject::operator<<(int32_t i)
{
    Write(static_cast<uint32_t>(i), 4);
    return *this;
}

CvxExecutableInterface& CvxAttrHXLObject::operator<<(uint16_t u)
{
    // Values of 1 or 2 bytes may leave a section in the middle of a word. That is allowed while
    // writing, and EndStream checks the total.
    Write(u, 2);
    return *this;
}

CvxExecutableInterface& CvxAttrHXLObject::operator<<(uint8_t u)
{
    Write(u, 1);
    return *this;
}

void CvxAttrHXLObject::EndStream()
{
    // Moved out so that the stream is freed on every way out and m_pStream is already null when
    // Reject or Verify runs.
    std::unique_ptr<SvxStream> pStream = std::move(m_pStream);
    const std::vector<uint8_t>& abCode = pStream->abSections[0];
    const std::vector<uint8_t>& abData = pStream->abSections[1];
    const std::vector<uint8_t>& abPublics = pStream->abSections[2];
    std::string strFault = pStream->strFault;
    // An earlier fault takes precedence over the length checks. Section 2 has no such check
    // because static data may have any number of bytes.
    if (strFault.empty() && abCode.size() % 4 != 0)
        strFault = "section 1 holds " + std::to_string(abCode.size()) + " bytes, not whole words";
    if (strFault.empty() && abPublics.size() % 4 != 0)
        strFault = "section 3 holds " + std::to_string(abPublics.size()) + " bytes, not whole words";
    if (!strFault.empty())
    {
        Reject(CvxString(strFault.c_str()));
        return;
    }
    Words(abCode, m_image.aiCode);
    Words(abPublics, m_image.aiPublics);
    m_image.cDataBytes = static_cast<int32_t>(abData.size());
    // The array is rounded up to whole words while cDataBytes keeps the exact size: 5 bytes give
    // an array of 8, the last 3 of them zero.
    m_image.abData.SetCount(4 * SvxCodeImage::DataWords(m_image.cDataBytes));
    for (int32_t i = 0; i < m_image.abData.Count(); ++i)
        m_image.abData.Data()[i] = i < m_image.cDataBytes ? abData[i] : 0;
    // Verify does nothing unless the state is pending, so this must be set first. Unlike property
    // edits, a finished stream is complete and is verified at once.
    m_eState = evxStatePending;
    Change();
    Verify();
}

} // namespace Quillomere
