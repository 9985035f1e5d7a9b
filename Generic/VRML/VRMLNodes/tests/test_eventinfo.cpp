// The per-node event table: its description and implementor entry, the look-ups by name, kind and public ID,
// the delivery of values through its executable interface, its properties, copies and renumbering.
#include "VRMLNodes/tests/vrml_fixture.h"

#include "Core/model/renumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Builds event tables, fills them, and checks what comes out when they are asked by name, by kind
// and by public ID, written through their properties, copied and renumbered. A look-up by name
// goes from the name to the symbols below PublicSymbols in the registry, and from their IDs to the
// event that holds one of them, so several tests change the registry between two look-ups of the
// same name. Those tests delete the folders they made before they end. Ownership is observed
// through handles and through CvxObject::NumAllocated(), read before and after the step in
// question.
class VRMLEventInfo : public VRMLTest
{
};

TEST_F(VRMLEventInfo, TheDescriptionHasItsPropertiesAndAnExecutableImplementorEntry)
{
    // The cast gives null both when the path is missing and when the entry there is of another
    // class, so the assertion below covers both before the pointer is used.
    auto* pDescription = dynamic_cast<CvxAttributeDescription*>(
        CvxCore::Registry().Find(CvxString(u"Attributes/VRML/EventInfo")));
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->ID(), CvxAttrEventInfo::TypeID());
    EXPECT_EQ(pDescription->strTag().Latin1(), "EventInfo");
    EXPECT_EQ(pDescription->strUserName().Latin1(), "EventInfo");
    std::vector<std::string> properties;
    // Each line reads name, type, usage, ID, index, in the order of the description's children.
    // "Event 43 -1 2 0" is thus type 43, usage -1, ID 2 and index 0.
    for (CvxChildIterator<CvxAttributeProperty> it = pDescription->Properties(); it.This() != nullptr;
         it.Next())
        properties.push_back(it.This()->Name().Latin1() + " " + std::to_string(it.This()->Type()) + " " +
                             std::to_string(it.This()->Usage()) + " " + std::to_string(it.This()->ID()) +
                             " " + std::to_string(it.This()->Index()));
    // The order is checked along with the contents, and it is not that of the IDs, which run -29,
    // -20, 3, 4, 1, 2.
    EXPECT_EQ(properties,
              (std::vector<std::string>{"Name 5 1 -29 1", "Entity 77 1 -20 1", "NodeType 5 -1 3 1",
                                        "NodeTypeID 1 -1 4 1", "NumEvents 65 1 1 1", "Event 43 -1 2 0"}));

    auto* pEntry = dynamic_cast<CvxAttributeInterface<CvxExecutableInterface>*>(
        CvxCore::Registry().Find(CvxString(u"AttrInterfaces/Executable/VRML/EventInfo")));
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->AttributeType(), CvxAttrEventInfo::TypeID());
    // The entry must be the same object whether it is reached by its registry path or from the
    // description by interface type.
    EXPECT_EQ(pDescription->FindInterface(CvxExecutableInterface::Type()), pEntry);
    CvxAttrEventInfo* pTable = NewNode();
    // A table has more than one base, so its executable part may lie at another address than the
    // table itself; the static_cast makes the same adjustment for the comparison.
    EXPECT_EQ(pEntry->CastInterface(pTable), static_cast<CvxExecutableInterface*>(pTable));
    EXPECT_EQ(CvxAttrEventInfo::CastToExecutable(nullptr), nullptr);
    EXPECT_EQ(pTable->Entity()->FindAttributeType(CvxAttrEventInfo::TypeID()), pTable);

    // The functor hands the callback the table's executable part.
    static CvxExecutableInterface* s_pSeen = nullptr;
    // The callback reaches s_pSeen without a capture because that variable is static. The functor
    // belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CvxFunctorTyped> pFunctor(pEntry->CreateFunctor(
        [](CvxExecutableInterface* p, CvxProcessor*)
        {
            s_pSeen = p;
            return evxFunctorStop;
        },
        nullptr));
    ASSERT_NE(pFunctor, nullptr);
    EXPECT_EQ(pFunctor->Type(), CvxAttrEventInfo::TypeID());
    // The functor takes the attribute, converts it to the interface for the callback, and passes
    // the callback's result back unchanged.
    EXPECT_EQ((*pFunctor)(pTable), evxFunctorStop);
    EXPECT_EQ(s_pSeen, static_cast<CvxExecutableInterface*>(pTable));
}

TEST_F(VRMLEventInfo, TheLookUpsByKindFindEventsUnderTheirOwnAndTheirAlternateNames)
{
    CvxAttrEventInfo* pTable = NewNode();
    // One event of each kind, with names chosen so that the prefix "set_" and the suffix
    // "_changed" occur both as part of a stored name and as an alternate form of "x".
    CvxVRMLEvent* const pField = Add<CvxVRMLField<SvxVRMLSFFloat>>(pTable, u"a");
    CvxVRMLEvent* const pExposed = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pTable, u"x");
    CvxVRMLEvent* const pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"set_fraction");
    CvxVRMLEvent* const pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pTable, u"fraction_changed");
    using PvxFind = CvxVRMLEvent* (CvxAttrEventInfo::*)(const CvxConstantString&);
    const PvxFind in = &CvxAttrEventInfo::FindEventIn;
    const PvxFind out = &CvxAttrEventInfo::FindEventOut;
    const PvxFind field = &CvxAttrEventInfo::FindField;
    const PvxFind exposed = &CvxAttrEventInfo::FindExposedField;
    struct SvxRow
    {
        PvxFind pfnFind;
        const char16_t* pszName;
        CvxVRMLEvent* pExpected;
    };
    // An exposedField stored as "x" answers as an input to "x" and "set_x" and as an output to "x"
    // and "x_changed". "fraction" is stored nowhere, yet the input look-up strips "set_" and the
    // output look-up strips "_changed", so the kind asked for decides which of the two events is
    // found. The field look-ups need the exact name and the exact kind: "x" is not found as a
    // field, nor "a" as an exposedField.
    const SvxRow kRows[] = {
        {in, u"x", pExposed},
        {in, u"set_x", pExposed},
        {out, u"x", pExposed},
        {out, u"x_changed", pExposed},
        {in, u"set_fraction", pIn},
        {in, u"fraction", pIn},
        {out, u"fraction_changed", pOut},
        {out, u"fraction", pOut},
        {out, u"set_fraction", nullptr},
        {in, u"fraction_changed", nullptr},
        {in, u"a", nullptr},
        {out, u"a", nullptr},
        {field, u"a", pField},
        {exposed, u"a", nullptr},
        {field, u"x", nullptr},
        {exposed, u"x", pExposed},
        {in, u"", nullptr},
        {out, u"", nullptr},
    };
    for (const SvxRow& row : kRows)
        EXPECT_EQ((pTable->*row.pfnFind)(CvxString(row.pszName)), row.pExpected)
            << CvxString(row.pszName).Latin1();
}

TEST_F(VRMLEventInfo, TheLookUpByNameGoesThroughEverySignatureOfTheName)
{
    CvxAttrEventInfo* pTable = NewNode();
    Add<CvxVRMLField<SvxVRMLSFFloat>>(pTable, u"a");
    auto* pInt = new CvxVRMLField<SvxVRMLSFInt32>();
    // The name "x" stands for several symbols, one for each signature, and each has its own ID.
    // This event carries the ID of the (i)v one, so a look-up that stopped at another signature
    // would miss it. Assigning at index cElements() appends, which puts the event at index 1.
    pInt->SetPublicID(PublicID(u"x", u"(i)v"));
    (*pTable)[pTable->cElements()] = pInt;
    EXPECT_EQ(pTable->FindEvent(CvxString(u"x")), pInt);
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"x")), 1);
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"a")), 0);
    // A miss is -1 from the look-up of the index and null from the look-up of the event.
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"value")), -1);
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"no such name")), -1);
    EXPECT_EQ(pTable->FindEvent(CvxString(u"value")), nullptr);
}

// Callers ask with text at the same address again and again (their tables' names), and with buffers they
// reuse for other names: each look-up answers for the text it is given now, whatever was at that address.
TEST_F(VRMLEventInfo, TheLookUpByNameAnswersForTheTextNowAtAReusedAddress)
{
    CvxAttrEventInfo* pTable = NewNode();
    // Makes a symbol for the name with the signature (f)v and appends a field that carries its ID,
    // so the names get the indices 0, 1 and 2 in the order of the loop below.
    auto addNamed = [pTable](const char16_t* pszName)
    {
        auto* pEvent = new CvxVRMLField<SvxVRMLSFFloat>();
        pEvent->SetPublicID(
            CvxRegistrySymbol::CreateOrFind(CvxString(pszName), CvxString(u"(f)v"), nullptr, nullptr)->ID());
        (*pTable)[pTable->cElements()] = pEvent;
    };
    for (const char16_t* pszName : {u"reusedAb", u"reusedXy", u"reusedAbc"})
        addNamed(pszName);
    // One buffer serves the whole test, so its address says nothing about the name it holds at the
    // moment.
    char16_t buffer[16] = {};
    struct SvxRow
    {
        const char16_t* pszText;
        int32_t cLength;
        int32_t iExpected;
    };
    // The rows change one thing at a time: the letters at the same length (reusedAb, reusedXy),
    // the length over the same letters (reusedAbc with 9 gives index 2, with 8 it is reusedAb and
    // gives 0), and the order of the last two letters (reusedYx, which no event has).
    const SvxRow kRows[] = {
        {u"reusedAb", 8, 0}, {u"reusedXy", 8, 1},     {u"reusedAbc", 9, 2}, {u"reusedAbc", 8, 0},
        {u"reusedAb", 8, 0}, {u"reusedYx", 8, -1},    {u"reusedXy", 8, 1},  {u"reusedA", 7, -1},
        {u"reusedAb", 8, 0}, {u"reusedAbcd", 10, -1},
    };
    for (const SvxRow& row : kRows)
    {
        // The copy writes no terminating null, so the tail of a longer name stays behind it: after
        // "reusedAbc" the next "reusedAb" leaves the c in place. The look-up has to stop at the
        // length it is given.
        std::char_traits<char16_t>::copy(buffer, row.pszText,
                                         std::char_traits<char16_t>::length(row.pszText));
        EXPECT_EQ(pTable->FindEventIndex(CvxConstantString(buffer, row.cLength)), row.iExpected)
            << CvxString(row.pszText).Latin1() << " " << row.cLength;
    }

    // The same text at the same address sees a symbol made after it was last asked for, and one removed.
    std::char_traits<char16_t>::copy(buffer, u"reusedLate", 10);
    const CvxConstantString late(buffer, 10);
    // This miss comes first on purpose. If it were remembered past the creation of the symbol, the
    // next look-up would still give -1 and not 3, the index after the three earlier events.
    EXPECT_EQ(pTable->FindEventIndex(late), -1);
    addNamed(u"reusedLate");
    EXPECT_EQ(pTable->FindEventIndex(late), 3);
    // The table keeps its four events, but with the folders gone their names lead to no symbol, so
    // the last look-up must miss.
    for (const char* pszFolder : {"PublicSymbols/reusedLate", "PublicSymbols/reusedAb",
                                  "PublicSymbols/reusedXy", "PublicSymbols/reusedAbc"})
    {
        CvxRegistryEntry* pFolder = CvxCore::Registry().Find(CvxString(pszFolder));
        ASSERT_NE(pFolder, nullptr);
        pFolder->Destroy();
        delete pFolder;
    }
    EXPECT_EQ(pTable->FindEventIndex(late), -1);
}

// Names are looked up again and again while a world is read: a name asked for before it had any public
// symbol, and a signature added below a name already found, are found as soon as they are there.
TEST_F(VRMLEventInfo, TheLookUpByNameSeesSymbolsMadeAfterEarlierLookUps)
{
    // Returns the ID of the symbol for this name and signature, which is made if it is not there
    // yet.
    auto newSymbol = [](const char16_t* pszName, const char16_t* pszSignature)
    {
        return CvxRegistrySymbol::CreateOrFind(CvxString(pszName), CvxString(pszSignature), nullptr, nullptr)
            ->ID();
    };
    CvxAttrEventInfo* pTable = NewNode();
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"lateName")), -1);
    auto* pFloat = new CvxVRMLField<SvxVRMLSFFloat>();
    pFloat->SetPublicID(newSymbol(u"lateName", u"(f)v"));
    (*pTable)[pTable->cElements()] = pFloat;
    EXPECT_EQ(pTable->FindEvent(CvxString(u"lateName")), pFloat);

    // The event goes into the table before it has the public ID this test gives it; that comes a
    // few lines below, once its symbol exists.
    auto* pInt = new CvxVRMLField<SvxVRMLSFInt32>();
    (*pTable)[pTable->cElements()] = pInt;
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"lateSignature")), -1);
    // Gives the name a symbol that no event in the table uses. The look-up after it still misses,
    // but by then the name is known with (f)v as its one signature.
    newSymbol(u"lateSignature", u"(f)v");
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"lateSignature")), -1);
    // Adds (i)v below the name just looked up. A list of symbols kept from that look-up would hold
    // (f)v alone and miss pInt.
    pInt->SetPublicID(newSymbol(u"lateSignature", u"(i)v"));
    EXPECT_EQ(pTable->FindEvent(CvxString(u"lateSignature")), pInt);

    // Once the names' symbols are gone, so are their events: nothing found earlier is used again.
    for (const char* pszFolder : {"PublicSymbols/lateName", "PublicSymbols/lateSignature"})
    {
        CvxRegistryEntry* pFolder = CvxCore::Registry().Find(CvxString(pszFolder));
        ASSERT_NE(pFolder, nullptr);
        pFolder->Destroy();
        delete pFolder;
    }
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"lateName")), -1);
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"lateSignature")), -1);
}

// The symbols found for a name are kept between look-ups: a symbol renumbered, a subtree of symbols linked
// below the name from elsewhere, and a name's folder renamed away are each seen by the next look-up.
TEST_F(VRMLEventInfo, TheLookUpByNameFollowsSymbolsChangedAfterEarlierLookUps)
{
    CvxAttrEventInfo* pTable = NewNode();
    CvxRegistrySymbol* pSymbol =
        CvxRegistrySymbol::CreateOrFind(CvxString(u"movedName"), CvxString(u"(f)v"), nullptr, nullptr);
    auto* pFloat = new CvxVRMLField<SvxVRMLSFFloat>();
    (*pTable)[pTable->cElements()] = pFloat;
    // The event gets an ID that its symbol does not have yet, so the name leads to the symbol but
    // the symbol's ID to no event.
    pFloat->SetPublicID(pSymbol->ID() + 100000);
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"movedName")), -1);
    // Nothing is created or linked here, just renumbered, and the next look-up must still use the
    // new ID.
    pSymbol->SetID(pSymbol->ID() + 100000);
    EXPECT_EQ(pTable->FindEvent(CvxString(u"movedName")), pFloat);

    // Symbols of a plain entry elsewhere, linked below the name's folder as a second parent.
    auto* pElsewhere = new CvxRegistryEntry(CvxString(u"Elsewhere/Signatures"));
    auto* pInt = new CvxVRMLField<SvxVRMLSFInt32>();
    (*pTable)[pTable->cElements()] = pInt;
    // The symbol that pInt uses is made below Elsewhere/Signatures, where no look-up of
    // "linkedName" can come across it yet.
    pInt->SetPublicID(CvxRegistrySymbol::Create(CvxString(u"Signatures"), CvxString(u"(i)v"), nullptr,
                                                CvxCore::Registry().Find(CvxString(u"Elsewhere")))
                          ->ID());
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"linkedName")), -1);
    // Makes the folder "linkedName", which the link below needs as a parent. Its own symbol (s)v
    // belongs to no event in the table, so the name still misses.
    CvxRegistrySymbol::CreateOrFind(CvxString(u"linkedName"), CvxString(u"(s)v"), nullptr, nullptr);
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"linkedName")), -1);
    CvxRegistryEntry* pLinked = CvxCore::Registry().Find(CvxString(u"PublicSymbols/linkedName"));
    ASSERT_NE(pLinked, nullptr);
    // The argument is the new parent. The symbol now lies two levels below the name's folder, so
    // the look-up has to walk the whole subtree and not just the direct children.
    pElsewhere->LinkLastChild(pLinked);
    EXPECT_EQ(pTable->FindEvent(CvxString(u"linkedName")), pInt);
    // Takes away this one parent; the entry stays below Elsewhere and is removed with it at the
    // end.
    pElsewhere->UnLink(pLinked);
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"linkedName")), -1);

    CvxRegistryEntry* pMoved = CvxCore::Registry().Find(CvxString(u"PublicSymbols/movedName"));
    ASSERT_NE(pMoved, nullptr);
    // The symbol and its ID stay as they are and only the folder's name changes, so the event must
    // be lost under the old name and found under the new one.
    pMoved->SetstrName(CvxString(u"renamedName"));
    EXPECT_EQ(pTable->FindEventIndex(CvxString(u"movedName")), -1);
    EXPECT_EQ(pTable->FindEvent(CvxString(u"renamedName")), pFloat);

    // The folder made as "movedName" is looked for under its new name. The link between the other
    // two subtrees was undone above, so they are taken down separately.
    for (const char* pszTop : {"PublicSymbols/renamedName", "PublicSymbols/linkedName", "Elsewhere"})
    {
        CvxRegistryEntry* pEntry = CvxCore::Registry().Find(CvxString(pszTop));
        ASSERT_NE(pEntry, nullptr);
        pEntry->Destroy();
        pEntry->UnLink();
        delete pEntry;
    }
}

TEST_F(VRMLEventInfo, ExecuteWritesTheEventOfTheHigherIndexWhileFindEventReturnsTheLower)
{
    CvxAttrEventInfo* pTable = NewNode();
    CvxAttrTestProbe* pProbe = NewProbe(pTable);
    auto* pLow = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"a");
    auto* pHigh = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"a");
    // The two events write to different property paths of the probe, {1} and {2}, so the recorded
    // path tells which of them took the value.
    Mirror(pLow, pProbe, {1});
    Mirror(pHigh, pProbe, {2});
    SvxVRMLSFFloat value{0.25f};
    pTable->Execute(PublicID(u"a"), &value, 4, 3.0, nullptr);
    // The one entry begins with 2, the path of pHigh: the value went to the event of index 1, and
    // it was not passed on to index 0 as well.
    EXPECT_EQ(pProbe->m_astrWrites, std::vector<std::string>{"2,0: float 0.25 @3"});
    EXPECT_EQ(pTable->FindEvent(PublicID(u"a")), pLow);
    EXPECT_EQ(pTable->Exists(PublicID(u"a"), nullptr), 1);
    EXPECT_EQ(pTable->Exists(PublicID(u"b"), nullptr), 0);
    EXPECT_EQ(pTable->FindEvent(PublicID(u"b")), nullptr);
}

TEST_F(VRMLEventInfo, ExecuteTakesTheValueOverOnlyWhenAnEventOfItsSizeHasTheID)
{
    CvxAttrEventInfo* pTable = NewNode();
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFString>>(pTable, u"a");
    SvxVRMLSFString text(new CvxObjectString("handed"));
    // Keeps the bare number of the handle, so that it can still be compared after the value that
    // held it has been released.
    const int32_t hText = text.Get();

    // A second handle on the same string, so Execute can take this one over while text keeps the
    // object alive for the checks below.
    SvxVRMLSFString unknown(text);
    pTable->Execute(PublicID(u"b"), &unknown, 4, 1.0, nullptr);
    EXPECT_EQ(unknown.Get(), hText) << "a value no event takes is not released";
    // The ID matches here, but the event's value has 4 bytes and not 8. The caller still owns the
    // value afterwards.
    pTable->Execute(PublicID(u"a"), &unknown, 8, 1.0, nullptr);
    EXPECT_EQ(unknown.Get(), hText) << "a value of another size is not read";
    // A null value is accepted and leaves the event as it was; the valid call below is then free
    // to set it.
    pTable->Execute(PublicID(u"a"), nullptr, 4, 1.0, nullptr);

    // Matching ID and size: the event now holds the object and the caller's handle is cleared, so
    // the caller has nothing left to release.
    pTable->Execute(PublicID(u"a"), &unknown, 4, 1.0, nullptr);
    EXPECT_EQ(unknown.Get(), 0) << "the value handed over is released";
    SvxVRMLSFString held(kVRMLNoValue);
    pIn->GetValue(&held, 4);
    // The same handle, not an equal string: the value was passed on without copying its text.
    EXPECT_EQ(held.Get(), hText);
    EXPECT_EQ(pIn->LastTime(), 1.0);
}

TEST_F(VRMLEventInfo, TheCountAndTheEntriesDeleteWhatTheyReplace)
{
    CvxAttrEventInfo* pTable = NewNode();
    Add<CvxVRMLField<SvxVRMLSFString>>(pTable, u"a");
    Add<CvxVRMLField<SvxVRMLSFString>>(pTable, u"b");
    // The base line for the count, taken while both fields still hold their string.
    const int32_t cWithTwo = CvxObject::NumAllocated();

    // A new entry deletes the one it replaces; the pointer goes in and out whole.
    auto* pNew = new CvxVRMLEventIn<SvxVRMLSFFloat>();
    // The path is the property followed by the index of the entry; an index of -1 stands for the
    // count, as used further down.
    const int32_t entry[] = {CvxAttrEventInfo::kPropIDEvent, 1};
    // The pointer travels as void*, so it must go in as the CvxAttributeComponent* it is read back
    // as; the address of a derived object can differ from that of its base. The new event's float
    // adds nothing to the count, which therefore falls by exactly one.
    pTable->SetPropertyValue(entry, CvxPropertyValuePointer(static_cast<CvxAttributeComponent*>(pNew)));
    EXPECT_EQ(CvxObject::NumAllocated(), cWithTwo - 1) << "the replaced event's string is still alive";
    CvxPropertyValuePointer pointer(nullptr);
    pTable->GetPropertyValue(entry, &pointer);
    EXPECT_EQ(pointer.Pointer(), static_cast<void*>(static_cast<CvxAttributeComponent*>(pNew)));
    EXPECT_EQ((*pTable)[1], pNew);
    // Setting the same entry again keeps it.
    pTable->SetPropertyValue(entry, CvxPropertyValuePointer(static_cast<CvxAttributeComponent*>(pNew)));
    EXPECT_EQ((*pTable)[1], pNew);

    // An entry past the end grows the table, the new entries empty.
    const int32_t far[] = {CvxAttrEventInfo::kPropIDEvent, 3};
    // Index 3 in a table of two entries makes it four long: entry 2 is filled with null on the way
    // and entry 3 takes the null given.
    pTable->SetPropertyValue(far, CvxPropertyValuePointer(nullptr));
    EXPECT_EQ(pTable->cElements(), 4);
    EXPECT_EQ((*pTable)[2], nullptr);

    // A negative index is refused before anything is taken over.
    const int32_t bad[] = {CvxAttrEventInfo::kPropIDEvent, -2};
    // Since the call throws before it takes the pointer, the event still belongs to the test,
    // which deletes it below.
    auto* pKept = new CvxVRMLField<SvxVRMLSFFloat>();
    EXPECT_THROW(
        pTable->SetPropertyValue(bad, CvxPropertyValuePointer(static_cast<CvxAttributeComponent*>(pKept))),
        XvxPropertyValueIndex);
    delete pKept;

    const int32_t count[] = {CvxAttrEventInfo::kPropIDEvent, -1};
    CvxPropertyValueInt n(0);
    pTable->GetPropertyValue(count, &n);
    EXPECT_EQ(n.Int(), 4);
    // NumEvents is a second way to the same count as the index -1. Setting 0 removes the entries,
    // and raising the count to 2 afterwards gives two empty ones, not the old events.
    const int32_t numEvents[] = {CvxAttrEventInfo::kPropIDNumEvents, 0};
    pTable->SetPropertyValue(numEvents, CvxPropertyValueInt(0));
    EXPECT_EQ(pTable->cElements(), 0);
    pTable->SetPropertyValue(count, CvxPropertyValueInt(2));
    EXPECT_EQ((*pTable)[0], nullptr);
    EXPECT_EQ((*pTable)[1], nullptr);
    // One above the largest count is refused with the same exception as a bad index.
    EXPECT_THROW(pTable->SetPropertyValue(count, CvxPropertyValueInt(CvxAttrEventInfo::kMaxEvents + 1)),
                 XvxPropertyValueIndex);
}

TEST_F(VRMLEventInfo, AComponentOfAnotherKindIsKeptUnusedWhileTheTableLives)
{
    CvxAttrEventInfo* pTable = NewNode();
    // Any component but an event: an event table's own description makes none, so a bare component stands in.
    class CvxNotAnEvent : public CvxAttributeComponent
    {
    public:
        int32_t Type() const override { return 0; }
        void GetPropertyValue(const int32_t*, CvxPropertyValue*) override {}
        void SetPropertyValue(const int32_t*, const CvxPropertyValue&) override {}
        // A counted object inside the component, so that NumAllocated() shows whether the
        // component is still alive.
        CvxObjectString m_text{"counted"};
    };
    const int32_t cBefore = CvxObject::NumAllocated();
    const int32_t entry[] = {CvxAttrEventInfo::kPropIDEvent, 0};
    pTable->SetPropertyValue(entry,
                             CvxPropertyValuePointer(static_cast<CvxAttributeComponent*>(new CvxNotAnEvent)));
    // The slot reads as empty because the component is no event, while the count, one higher than
    // before, shows that the table holds on to it. The test must not delete it.
    EXPECT_EQ((*pTable)[0], nullptr);
    EXPECT_EQ(CvxObject::NumAllocated(), cBefore + 1);
}

TEST_F(VRMLEventInfo, TheNodeTypeKeepsItsSignAndItsName)
{
    CvxAttrEventInfo* pTable = NewNode();
    // The sign marks a prototype and is split off: -7 reads back as type 7 with NodeIsProto() 1.
    pTable->SetNodeType(-7);
    EXPECT_EQ(pTable->NodeType(), 7);
    EXPECT_EQ(pTable->NodeIsProto(), 1);
    pTable->SetNodeType(12);
    EXPECT_EQ(pTable->NodeIsProto(), 0);
    const uint32_t uBefore = pTable->LastChange();
    const int32_t typeName[] = {CvxAttrEventInfo::kPropIDNodeType};
    const int32_t typeID[] = {CvxAttrEventInfo::kPropIDNodeTypeID};
    pTable->SetPropertyValue(typeName, CvxPropertyValueString(CvxString(u"Transform")));
    // The property follows the same rule as SetNodeType, so -3 reads back as 3. Both writes count
    // as a change of the table.
    pTable->SetPropertyValue(typeID, CvxPropertyValueInt(-3));
    EXPECT_GT(pTable->LastChange(), uBefore);
    EXPECT_EQ(pTable->strNodeType().Latin1(), "Transform");
    EXPECT_EQ(pTable->NodeType(), 3);
    CvxPropertyValueString name;
    pTable->GetPropertyValue(typeName, &name);
    EXPECT_EQ(name.String().Latin1(), "Transform");
}

TEST_F(VRMLEventInfo, ACopyDuplicatesEveryEventAndRecordsTheTablesIDs)
{
    CvxAttrEventInfo* pTable = NewNode();
    pTable->SetNodeType(-4);
    pTable->SetstrNodeType(CvxString(u"Proto"));
    auto* pText = Add<CvxVRMLExposedField<SvxVRMLSFString>>(pTable, u"a");
    SvxVRMLSFString text(new CvxObjectString("copied"));
    // Without a world the value is just stored, which is all the copy needs. The route is added
    // afterwards.
    pText->SetValue(&text, 4, 1.0, nullptr, 0, 0);
    pText->AddRoute(77, PublicID(u"b"));
    Add<CvxVRMLEventOut<SvxVRMLSFNode>>(pTable, u"c");

    CvxRenumber renumber;
    // Duplicate also enters the pair of old and new table ID in renumber, so that references to
    // the table can be translated later.
    std::unique_ptr<CvxAttribute> pCopy(pTable->Duplicate(renumber));
    auto* pTableCopy = dynamic_cast<CvxAttrEventInfo*>(pCopy.get());
    ASSERT_NE(pTableCopy, nullptr);
    int32_t idMapped = 0;
    EXPECT_EQ(renumber.RenumberAttributeID(pTable->ID(), idMapped), 1);
    EXPECT_EQ(idMapped, pTableCopy->ID());
    EXPECT_NE(pTableCopy->ID(), pTable->ID());
    EXPECT_EQ(pTableCopy->NodeType(), 4);
    EXPECT_EQ(pTableCopy->NodeIsProto(), 1);
    EXPECT_EQ(pTableCopy->strNodeType().Latin1(), "Proto");
    ASSERT_EQ(pTableCopy->cElements(), 2);
    CvxVRMLEvent* pTextCopy = (*pTableCopy)[0];
    ASSERT_NE(pTextCopy, pText);
    EXPECT_EQ(pTextCopy->PublicID(), PublicID(u"a"));
    SvxVRMLSFString copied(kVRMLNoValue);
    pTextCopy->GetValue(&copied, 4);
    // Another handle with equal text: the copy has a string of its own and does not share that of
    // the source.
    EXPECT_NE(copied.Get(), text.Get());
    EXPECT_EQ(copied.pObject()->Latin1(), "copied");
    EXPECT_EQ(dynamic_cast<CvxVRMLExposedFieldBase*>(pTextCopy)->Route(0).EntityID(), 77);
    EXPECT_NE(dynamic_cast<CvxVRMLEventOut<SvxVRMLSFNode>*>((*pTableCopy)[1]), nullptr);

    // Renumbering the copy reaches its events.
    CvxRenumber moved;
    // A second, separate renumbering, so that only the mapping 77 to 770 is in play. The route of
    // the copy moves, and that of the source must stay at 77.
    moved.AddAttributeID(77, 770);
    pTableCopy->Renumber(moved);
    EXPECT_EQ(dynamic_cast<CvxVRMLExposedFieldBase*>(pTextCopy)->Route(0).EntityID(), 770);
    EXPECT_EQ(pText->Route(0).EntityID(), 77);
}

} // namespace
} // namespace Quillomere::Test
