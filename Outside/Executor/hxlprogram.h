// What calls run: one verified content of a compiled object (its code with what verification learnt of it)
// and the static block the calls read and write, shared by the object and every call running it.
#pragma once

#include "Executor/codeimage.h"
#include "Executor/symbols.h"

#include "Core/base/handles.h"
#include "Core/script/executor.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Quillomere
{

class CvxAttrHXLObject;
class CvxFastCode;
class CvxWorld;

// The static data of one verified content as the calls see it: a shared value, so that a reference into it
// keeps it alive after its object has been recompiled or deleted.
class CvxExecutorStatics : public CvxObject, public CvxExecutorRegionObject
{
public:
    // The first cBytes bytes of the image.
    CvxExecutorStatics(const uint8_t* pbImage, int32_t cBytes);
    CvxExecutorStatics(const CvxExecutorStatics&) = delete;
    CvxExecutorStatics& operator=(const CvxExecutorStatics&) = delete;
    ~CvxExecutorStatics() override;

    unsigned char* RegionBytes() override { return m_ab.data(); }
    uint32_t RegionSize() const override { return static_cast<uint32_t>(m_ab.size()); }

private:
    std::vector<unsigned char> m_ab;
};

// The compiled object a content belongs to, for as long as that object lives: its destructor clears it, so
// that calls which outlive the object see that it is gone.
struct SvxProgramOwner
{
    CvxAttrHXLObject* pObject = nullptr;
};

class CvxHXLProgram
{
public:
    // A copy of verified code and its layout, with a new static block holding the initial image.
    CvxHXLProgram(const SvxCodeImage& image, const SvxCodeLayout& layout,
                  std::shared_ptr<SvxProgramOwner> pOwner);
    CvxHXLProgram(const CvxHXLProgram&) = delete;
    CvxHXLProgram& operator=(const CvxHXLProgram&) = delete;
    ~CvxHXLProgram();

    const int32_t* Code() const noexcept { return m_aiCode.data(); }
    int32_t cWords() const noexcept { return static_cast<int32_t>(m_aiCode.size()); }
    const SvxCodeLayout& Layout() const noexcept { return m_layout; }
    const SvxFunctionLayout& Function(int32_t iFunction) const noexcept
    {
        return m_layout.aFunctions.Data()[iFunction];
    }
    // The index of the function a public function's entry names, or -1 when the symbol names no public
    // function here.
    int32_t PublicFunction(int32_t idSymbol) const noexcept;

    const CvxObjectHandleBase& hStatics() const noexcept { return m_hStatics; }
    CvxExecutorStatics& Statics() const noexcept { return *m_pStatics; }
    unsigned char* StaticBytes() const noexcept { return m_pStatics->RegionBytes(); }
    uint32_t cStaticBytes() const noexcept { return m_pStatics->RegionSize(); }
    // The static block as verification accepted it, holding no handles.
    void RestoreStatics() noexcept;

    // Where the function's signature holds handles, when it is published (none otherwise): a host's
    // argument block gives the call references of its handle arguments, and its handle result is handed on.
    const SvxHandleSlots& HandleSlots(int32_t iFunction) const noexcept;

    // The object that holds this content, or null once that object is gone.
    CvxAttrHXLObject* pObject() const noexcept { return m_pOwner->pObject; }
    // The world of the object's entity, whose IDs the code names ("push_T"), or null; its ID, 0 for none.
    CvxWorld* pWorld() const noexcept;
    int32_t WorldID() const noexcept;

    // The result bytes of the public symbol that a "call_public_t" of the code names, by its signature; 0
    // for a symbol no such call names.
    int32_t CallResultBytes(int32_t idSymbol) const noexcept;

    // The code as the fast loop runs it: decoded on first use and kept while the natives it was decoded
    // against stay registered, decoded again otherwise. Calls on other threads may ask at the same time.
    std::shared_ptr<const CvxFastCode> FastCode() const;

private:
    struct SvxCallResult
    {
        int32_t idSymbol;
        int32_t cBytes;
    };

    std::vector<int32_t> m_aiCode;
    SvxCodeLayout m_layout;
    std::vector<uint8_t> m_abInitial;
    CvxObjectHandleBase m_hStatics;
    CvxExecutorStatics* m_pStatics;
    std::vector<SvxCallResult> m_aCallResults;
    // By function index.
    std::vector<SvxHandleSlots> m_aHandleSlots;
    std::shared_ptr<SvxProgramOwner> m_pOwner;
    mutable std::mutex m_fastLock;
    mutable std::shared_ptr<const CvxFastCode> m_pFast;
};

} // namespace Quillomere
