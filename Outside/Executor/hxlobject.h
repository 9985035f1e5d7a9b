// CvxAttrHXLObject, the compiled-object attribute "Attributes/Updatable/HXLObject": the program a compile
// writes through its executable interface or a scene file brings in its properties, held once verified.
#pragma once

#include "Executor/codeimage.h"

#include "Core/base/list.h"
#include "Core/base/ustring.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quillomere
{

class CvxAttributeDescription;
class CvxAttributeInterfaceBase;
class CvxEntity;
class CvxHXLCall;
class CvxHXLProgram;
class CvxPropertyValue;
class CvxRenumber;
struct SvxExecutorCall;
struct SvxProgramOwner;

// An object holds code only once verification accepted it. Code arrives in one of two ways:
// - a compile: Rewind, then SetSection (1), (2) and (3) with the values of each section written little-endian
//   through the five writers, then SetSection (5), which ends the stream and verifies it;
// - properties ("Code", "Data", "DataSize", "Publics"), as a scene file sets them: the content waits, holding
//   no code, until Renumber has mapped the file's numbers to this run's (a file) or Initialize runs (anything
//   else), and is verified then.
// Rejected content is dropped; the rejection writes one entry to the core's error list, code 30010, 'Compiled
// code of entity "<name>" rejected: <reason>.'.
//
// Code runs only through public functions: Execute runs one, Initialize the public "@construct" "()v",
// ShutDown "@destroy", Reset both around a fresh copy of the initial static data. Statements outside every
// function never run (the stream does not mark where a function's body ends). A call that a native function
// puts to sleep waits, with its stack, for an Update at or after its wake-up time; the calls due resume in
// the order they went to sleep. Every verified content has its own static block, which references keep alive,
// and running or sleeping calls keep the code they run, so recompiling or deleting an object never pulls
// either from under them.
class CvxAttrHXLObject : public CvxAttribute, public CvxExecutableInterface, public CvxUpdatableInterface
{
public:
    static constexpr int32_t kPropCode = 1;
    static constexpr int32_t kPropData = 2;
    static constexpr int32_t kPropDataSize = 3;
    static constexpr int32_t kPropPublics = 4;
    static constexpr int32_t kRejectedError = 30010;

    enum EvxState : int32_t
    {
        evxStateEmpty,    // nothing written or set yet
        evxStateWriting,  // a compile's stream is open
        evxStatePending,  // content waits for verification
        evxStateVerified, // the object holds code
        evxStateRejected, // verification refused the content
    };

    // The attribute type ID: 0 until RegisterDescription.
    static int32_t m_Type;

    // On the entity and linked below it (unlinked without an entity).
    explicit CvxAttrHXLObject(CvxEntity* pEntity);
    // The same content and state, with a new ID; an open stream is not copied (the copy is then empty).
    CvxAttrHXLObject(const CvxAttrHXLObject& a);
    CvxAttrHXLObject& operator=(const CvxAttrHXLObject&) = delete;
    ~CvxAttrHXLObject() override;

    // The description with its properties and the executable and updatable implementor entries, owned by
    // the executor module; RemoveDescription deletes them.
    static void RegisterDescription();
    static void RemoveDescription();

    // --- the compiler's presence checks --------------------------------------------------------------------
    // The code of the public function / the data of the public variable with that public-symbol ID, or null
    // when the object holds none. Pointers into the object's own buffers, valid until its content changes.
    const int32_t* pCS(int32_t idSymbol) const;
    const unsigned char* pDS(int32_t idSymbol) const;

    // --- content -------------------------------------------------------------------------------------------
    EvxState State() const noexcept { return m_eState; }
    bool HoldsCode() const noexcept { return m_eState == evxStateVerified; }
    // The content (verified or waiting) and, once verified, what verification learnt.
    const SvxCodeImage& Image() const noexcept { return m_image; }
    const SvxCodeLayout& Layout() const noexcept { return m_layout; }
    // Verifies waiting content; whether the object holds code afterwards.
    bool Verify();
    // What calls run while the object holds code, else null.
    const std::shared_ptr<CvxHXLProgram>& Program() const noexcept { return m_pProgram; }

    // --- running -------------------------------------------------------------------------------------------
    // The instructions one run may take (Execute, a hook, each resumed call in Update) before it stops with
    // run-time error 2 "User break"; 0, the default, sets no limit.
    int64_t StepBudget() const noexcept { return m_cStepBudget; }
    void SetStepBudget(int64_t cSteps) noexcept { m_cStepBudget = cSteps; }
    // The calls asleep, waiting for Update.
    int32_t cSleepingCalls() const noexcept;
    // The earliest wake-up time of those calls, lowering *pdTime to it; false when none sleeps.
    bool NextWakeUp(double* pdTime) const noexcept;

    // --- the attribute -------------------------------------------------------------------------------------
    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override;
    // Waiting content is verified, then "@construct" runs.
    void Initialize() override;
    // "@destroy" runs; sleeping calls are dropped.
    void ShutDown() override;
    // "Code", "Data", "DataSize" and "Publics" ([id, -1] is an array's count), then the attribute's own. An
    // element index outside an array throws XvxPropertyValueIndex, and so does a count above the limits.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    // Setting any of the four makes the content wait for verification.
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;
    // Maps the numbers the code holds: opcodes (the adjustment kept), public symbols (operands and the public
    // table), attribute and entity IDs ("push_T"), attribute types ("push_Y", "attrtype", "checkattrtype"),
    // interfaces ("push_y", "findinterface", "findinterface0") and component types ("comptype"). A scene
    // writer learns from it what the code uses; a reader maps the file's numbers. Waiting content, and code
    // whose numbers changed, is verified afterwards.
    void Renumber(const CvxRenumber& renumber) override;

    // --- the executable interface --------------------------------------------------------------------------
    // The public function of that public-symbol ID runs with the argument bytes (missing ones 0) and dTime as
    // the current time; its result is dropped. A public variable of that ID takes the bytes instead (missing
    // ones 0; a variable that holds a handle takes another reference of the handle they name). Nothing
    // happens when the object holds no code or nothing of that ID.
    void Execute(int32_t iSelector, void* pArguments, int32_t cArguments, double dTime,
                 CvxContextInterface* pContext) override;
    // The public function of the record's symbol runs as Execute runs it; the record receives its result
    // bytes, or why there are none ("HXL/Executor/Call").
    void Call(SvxExecutorCall& call);
    // 1 when the object holds code with a public function of that public-symbol ID.
    int32_t Exists(int32_t iSelector, CvxContextInterface* pContext) override;
    // Sleeping calls are dropped, "@destroy" runs, the static data becomes its initial image again and
    // "@construct" runs.
    void Reset(CvxContextInterface* pContext) override;
    // Drops the content and opens a new stream.
    void Rewind(CvxContextInterface* pContext) override;
    // 1, 2, 3: later values go to that section (a stream is opened when none is); 5: ends the stream and
    // verifies it. Any other number spoils the stream. Without an open stream, section 5 does nothing.
    void SetSection(int32_t iSection, CvxContextInterface* pContext) override;
    CvxExecutableInterface& operator<<(double d) override;
    CvxExecutableInterface& operator<<(float f) override;
    CvxExecutableInterface& operator<<(int32_t i) override;
    CvxExecutableInterface& operator<<(uint16_t u) override;
    CvxExecutableInterface& operator<<(uint8_t u) override;

    // --- the updatable interface ---------------------------------------------------------------------------
    // The sleeping calls whose wake-up time has come resume, each once, with dTime as the current time.
    void Update(double dTime, CvxContextInterface* pContext) override;

private:
    struct SvxStream;

    static CvxAttribute* Create(CvxEntity* pEntity);

    // The content is about to change through a property: a stream is abandoned, the object waits.
    void BeginEdit();
    void Write(uint64_t uBits, int32_t cBytes);
    void EndStream();
    void Reject(const CvxConstantString& strReason);
    // The content is no longer verified code: calls to come find no program.
    void DropProgram() noexcept;
    // Runs a call of the function; one that goes to sleep waits in the list, unless the object went while it
    // ran, and one that ends is kept to begin the next. A call record given learns how it went.
    void Start(int32_t iFunction, const void* pArguments, int32_t cArguments, double dTime,
               SvxExecutorCall* pCallRecord);
    // A resumed call that ended (outcome from CvxHXLCall) tells its end handler how it went, when it has one.
    void ReportEnd(CvxHXLCall& call, int32_t iOutcome);
    // Runs the public function with that name and the signature "()v", when there is one.
    void RunHook(const char16_t* pszName);
    void StoreVariable(const SvxPublicLayout& variable, const void* pBytes, int32_t cBytes);
    // The public entry of that symbol and kind, or null.
    const SvxPublicLayout* FindPublic(int32_t idSymbol, SvxPublicLayout::EvxKind kind) const;

    static CvxAttributeDescription* s_pDescription;
    static CvxAttributeInterfaceBase* s_apImplementors[2];

    EvxState m_eState;
    SvxCodeImage m_image;
    SvxCodeLayout m_layout;
    std::unique_ptr<SvxStream> m_pStream;
    std::shared_ptr<SvxProgramOwner> m_pOwner;
    std::shared_ptr<CvxHXLProgram> m_pProgram;
    CvxList<CvxHXLCall> m_lstSleeping;
    // Where the sleeping calls started with an end handler report their end.
    struct SvxEndedSink
    {
        const CvxHXLCall* pCall;
        void (*pfnEnded)(void*, SvxExecutorCall&);
        void* pContext;
        bool fHandleResult;
    };
    std::vector<SvxEndedSink> m_aEndedSinks;
    // The last call that ended: the next one begins on its stack rather than on a new one.
    std::unique_ptr<CvxHXLCall> m_pEnded;
    int64_t m_cStepBudget = 0;
    // The time of the last Execute or Update: the current time of the hooks.
    double m_dTime = 0.0;
};

} // namespace Quillomere
