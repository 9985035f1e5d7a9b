// Readers on several threads copy nodes out of one prototype world at once, each into a world of its own, as
// VRML readers do: every copy is whole and points at itself, and the prototype world does not change. Run it
// under ThreadSanitizer as well as AddressSanitizer.
#include "VRMLProtos/tests/protos_fixture.h"

#include "Core/model/renumber.h"

#include <thread>
#include <vector>

namespace Quillomere::Test
{
namespace
{

constexpr int32_t kReaders = 4;
constexpr int32_t kRounds = 5;

TEST(PrototypeCopies, ReadersCopyFromOnePrototypeWorldAtOnce)
{
    SvxProtoWorld protos;
    CvxEntity* pRoot = protos.pWorld->pentRoot(CvxString(kVRMLPrototypesRoot));
    ASSERT_NE(pRoot, nullptr);
    std::vector<CvxEntity*> apPrototypes;
    for (CvxChildIterator<CvxEntity> it(pRoot); it.This() != nullptr; it.Next())
        apPrototypes.push_back(it.This());
    const int32_t cSlots = protos.pWorld->cAttributeSlots();
    std::vector<CvxWorldPtr> apScenes;
    for (int32_t i = 0; i < kReaders; ++i)
        apScenes.push_back(NewWorld());

    std::vector<int32_t> acWhole(kReaders, 0);
    std::vector<std::thread> readers;
    for (int32_t i = 0; i < kReaders; ++i)
        readers.emplace_back(
            [&, i]
            {
                CvxWorld* pScene = apScenes[i].get();
                for (int32_t k = 0; k < kRounds; ++k)
                    for (const CvxEntity* pPrototype : apPrototypes)
                    {
                        CvxReadLock source(&protos.pWorld->Lock());
                        CvxWriteLock target(&pScene->Lock());
                        CvxRenumber renumber;
                        CvxEntity* pCopy = pPrototype->DuplicateEntity(renumber, pScene);
                        pCopy->RenumberAll(renumber);
                        pScene->AddRoot(pCopy);
                        CvxAttrEventInfo* pTable = EventTable(pCopy);
                        bool fWhole =
                            pTable != nullptr && pTable->cElements() == EventTable(pPrototype)->cElements();
                        for (int32_t e = 0; fWhole && e < pTable->cElements(); ++e)
                            if (auto* pMirrored = dynamic_cast<CvxVRMLMirroredEvent*>((*pTable)[e]))
                                if (pMirrored->NativeAttrID() != 0)
                                {
                                    const CvxAttribute* pNative =
                                        pScene->FindAttribute(pMirrored->NativeAttrID());
                                    fWhole = pNative != nullptr && pNative->Entity() == pCopy;
                                }
                        acWhole[i] += fWhole ? 1 : 0;
                    }
            });
    for (std::thread& reader : readers)
        reader.join();

    const int32_t cCopies = kRounds * static_cast<int32_t>(apPrototypes.size());
    for (int32_t i = 0; i < kReaders; ++i)
    {
        EXPECT_EQ(acWhole[i], cCopies) << "reader " << i;
        EXPECT_EQ(apScenes[i]->pentRoot()->cChildren(), cCopies);
    }
    EXPECT_EQ(protos.pWorld->cAttributeSlots(), cSlots);
    EXPECT_EQ(pRoot->cChildren(), kVRMLNodeTypeCount);
}

} // namespace
} // namespace Quillomere::Test
