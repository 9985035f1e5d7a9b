// Object handles, strings and lists through the stack: the handle operations every object type shares, the
// string functions, and arrays and lists with the scene graph's lists.
#include "Hxl/Library/tests/librarystack.h"

#include "Hxl/Library/execobject.h"

namespace Quillomere::Test
{

namespace
{

// Wraps a fresh string object in a handle that counts one reference for whoever keeps it. The cast
// to CvxObject* settles which pointer type the handle is built from, whatever the concrete class
// is.
CvxObjectHandleBase NewString(const char16_t* pszText)
{
    return CvxObjectHandleBase(static_cast<CvxObject*>(new CvxObjectString(pszText)));
}

std::string TextOf(const CvxObjectHandleBase& h)
{
    const auto* p = dynamic_cast<const CvxObjectString*>(h.GetPointer());
    return p != nullptr ? p->Latin1() : "<none>";
}

// The element type E decides the class of the list object, and with it which lists Elements<E> can
// read back. Duplicates and order are kept as written, because the set operators are judged by
// both.
template <class E>
CvxObjectHandleBase NewList(std::initializer_list<E> elements)
{
    auto* pList = new CvxObjectDynArray<E>();
    // The handle takes the object before it is filled. pList remains a plain pointer beside it and
    // is good for as long as h, or a copy of it, holds the object.
    CvxObjectHandleBase h(static_cast<CvxObject*>(pList));
    // The count has to be set before the loop below, since the writes through Data() go to
    // elements that must already exist.
    pList->SetCount(static_cast<int32_t>(elements.size()));
    int32_t i = 0;
    for (const E& e : elements)
        pList->Data()[i++] = e;
    return h;
}

// Copies the elements out, so a result stays comparable after later calls change the list. The
// cast asks for a list of exactly E; an object of another type comes back as an empty vector.
template <class E>
std::vector<E> Elements(const CvxObjectHandleBase& h)
{
    const auto* p = dynamic_cast<const CvxObjectDynArray<E>*>(h.GetPointer());
    return p != nullptr ? std::vector<E>(p->Data(), p->Data() + p->Count()) : std::vector<E>();
}

} // namespace

using Objects = LibraryWorld;

// Counts references through load, assignment, drop and destroy. Two holders exist at first, hText
// and the variable, so 2 is the balance after each completed step, until destroying the variable
// leaves 1.
TEST_F(Objects, HandleOperationsKeepOneReferencePerHolder)
{
    const CvxObjectHandleBase hText = NewString(u"abc");
    const uint32_t uVariable = S().HandleVariable(hText);
    // Load, then assign to itself: the variable still holds the object, with one reference of its own.
    S().Reference(uVariable).Call(u"reinterpret_cast<S>", u"(&S)s");
    const int32_t iLoaded = S().Result<int32_t>();
    // The loaded number goes back in as an owned handle: the reference that came with the load is
    // handed on to the assignment and not counted a second time. If the assignment failed to
    // release one, the count below would be 3.
    S().Reference(uVariable).OwnedHandle(iLoaded).Call(u"operator=", u"(&s,s)&s");
    // The signature ends in "&s", so the result is the variable's own reference and not a handle
    // to the string.
    EXPECT_EQ(S().Result<uint32_t>(), uVariable);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hText.Get()), 2);
    // A load dropped again leaves the count and the number of objects as they were.
    const int32_t cObjects = CvxObject::NumAllocated();
    S().Reference(uVariable).Call(u"reinterpret_cast<S>", u"(&S)s");
    S().OwnedHandle(S().Result<int32_t>()).Call(u"@drop", u"(#)v");
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hText.Get()), 2);
    // The object count is compared as well as the reference count, since a load that copied the
    // string would leave hText's count alone but add an object.
    EXPECT_EQ(CvxObject::NumAllocated(), cObjects);
    // Destroyed twice: the second time is harmless.
    S().Reference(uVariable).Call(u"@destroy", u"(&#)v");
    S().Reference(uVariable).Call(u"@destroy", u"(&#)v");
    // The first destroy sets the variable to 0. That is what lets the second one find nothing to
    // release; without it hText's own reference would be taken away and the count below could not
    // be 1.
    EXPECT_EQ(S().State().ReferencedHandle(uVariable), 0);
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hText.Get()), 1);
    // Assigning through a null reference is error 8 of the object family.
    S().Reference(0).Handle(hText);
    const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(u"operator=", u"(&s,s)&s"); });
    EXPECT_EQ(error.iCode, evxExecArrayBounds);
    EXPECT_EQ(error.strFile, "execobject");
    // The error is raised with a handle still among the arguments. The count is back at 1, so no
    // reference from the abandoned call is left on the string.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hText.Get()), 1);
}

TEST_F(Objects, ConstructedArraysAndStructsStartEmpty)
{
    const uint32_t uArray = S().HandleVariable();
    S().Reference(uArray).Int(40).Call(u"@construct_array_object", u"(&#,I)v");
    const CvxObjectHandleBase hArray = S().State().GetReferencedHandle(uArray);
    // Null handles are expected in each of the 40 slots: an element that was not cleared would
    // later be released as if it were an object number.
    const std::vector<CvxObjectHandleBase> aElements = Elements<CvxObjectHandleBase>(hArray);
    ASSERT_EQ(aElements.size(), 40u);
    for (const CvxObjectHandleBase& h : aElements)
        EXPECT_EQ(h.Get(), 0);

    const uint32_t uStruct = S().HandleVariable();
    S().Reference(uStruct).Int(12).Call(u"@construct_struct_object", u"(&#,I)v");
    const CvxObjectHandleBase hStruct = S().State().GetReferencedHandle(uStruct);
    const auto* pStruct = dynamic_cast<const CvxObjectStructBase*>(hStruct.GetPointer());
    ASSERT_NE(pStruct, nullptr);
    // The size is in bytes, so 12 makes room for three 4-byte members, and the loop checks each
    // byte for zero.
    ASSERT_EQ(pStruct->Size(), 12);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(static_cast<const unsigned char*>(pStruct->Data())[i], 0);
    // Its members are reachable through references into it.
    const uint32_t uMember = S().State().MakeObjectReference(hStruct, 8, 4);
    S().State().WriteInt(uMember, 77);
    EXPECT_EQ(static_cast<const int32_t*>(pStruct->Data())[2], 77);

    // Takes one value just below 0 and one just above kMaxElements. Both must be refused with the
    // bounds error.
    for (const int32_t cBad : {-1, HxlLibrary::kMaxElements + 1})
    {
        S().Reference(uArray).Int(cBad);
        EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"@construct_array_object", u"(&#,I)v"); }).iCode,
                  evxExecArrayBounds);
    }
}

// Covers the text functions on temporaries: each call gets newly made string objects, so no case
// depends on what an earlier one left behind.
TEST_F(Objects, StringsSearchCutCompareAndConvert)
{
    // Pushes text, sought text and start in the order of the signature "(S,S,i)i". The handler is
    // picked by name, which lets one helper serve both search directions.
    const auto find =
        [&](const char16_t* pszName, const char16_t* pszText, const char16_t* pszSought, int32_t iStart)
    {
        S().New(new CvxObjectString(pszText)).New(new CvxObjectString(pszSought)).Int(iStart);
        S().Call(pszName, u"(S,S,i)i");
        return S().Result<int32_t>();
    };
    // In "hello world" the pair "lo" stands at index 3, so a start of 0 finds it and a start of 4
    // is already past it and gives -1.
    EXPECT_EQ(find(u"findfirst", u"hello world", u"lo", 0), 3);
    EXPECT_EQ(find(u"findfirst", u"hello world", u"lo", 4), -1);
    // The letter o occurs at 4 and 7. With a start of 0 the backward search still reaches the
    // later one.
    EXPECT_EQ(find(u"findlast", u"hello world", u"o", 0), 7);
    // An empty sought text matches at the start position itself as long as that lies within the
    // text. Index 11 equals the length of "hello world", so the next case gives -1.
    EXPECT_EQ(find(u"findfirst", u"hello world", u"", 2), 2);
    EXPECT_EQ(find(u"findfirst", u"hello world", u"", 11), -1);

    const auto extract = [&](int32_t iFrom, int32_t iTo)
    {
        S().New(new CvxObjectString(u"hello")).Int(iFrom).Int(iTo).Call(u"extract", u"(S,i,i)s");
        return TextOf(S().ResultHandle());
    };
    // Both ends are inclusive: 1 to 3 of "hello" is e, l, l. Ends in the wrong order give an empty
    // text, and a negative start counts as 0, so -2 to 1 yields the two characters at 0 and 1.
    EXPECT_EQ(extract(1, 3), "ell");
    EXPECT_EQ(extract(3, 1), "");
    EXPECT_EQ(extract(-2, 1), "he");
    S().New(new CvxObjectString(u"hello")).Int(2).Call(u"right", u"(S,i)s");
    EXPECT_EQ(TextOf(S().ResultHandle()), "lo");
    S().New(new CvxObjectString(u"hello")).Int(0).Call(u"left", u"(S,i)s");
    EXPECT_EQ(TextOf(S().ResultHandle()), "");

    const auto less = [&](const char16_t* a, const char16_t* b)
    {
        S().New(new CvxObjectString(a)).New(new CvxObjectString(b)).Call(u"operator<", u"(S,S)i");
        return S().Result<int32_t>();
    };
    EXPECT_EQ(less(u"abc", u"abd"), 1);
    // A text that is the beginning of a longer one sorts before it, and the empty text sorts
    // before "a". The comparison answers with the int 1 or 0.
    EXPECT_EQ(less(u"ab", u"abc"), 1);
    EXPECT_EQ(less(u"", u"a"), 1);
    EXPECT_EQ(less(u"abd", u"abc"), 0);

    // The conversion keeps six significant digits and writes a three-digit exponent. Standard
    // printf formatting would give "1.23457e+06", so the platform's own output cannot be used
    // unchanged everywhere.
    S().Double(1234567.0).Call(u"reinterpret_cast<S>", u"(D)s");
    EXPECT_EQ(TextOf(S().ResultHandle()), "1.23457e+006");
    S().Float(0.1f).Call(u"reinterpret_cast<S>", u"(F)s");
    EXPECT_EQ(TextOf(S().ResultHandle()), "0.1");
    S().Reference(S().Variable<int32_t>(-12)).Call(u"reinterpret_cast<S>", u"(&I)s");
    EXPECT_EQ(TextOf(S().ResultHandle()), "-12");

    // The character 0x263A lies outside Latin-1 and is printed as a dot; the letters around it
    // pass through, followed by a line end.
    const char16_t acSmile[] = {u'a', 0x263A, u'b', 0};
    S().New(new CvxObjectString(acSmile));
    EXPECT_EQ(OutputOf([&] { S().Call(u"print", u"(S)v"); }), "a.b\n");

    // "abc" has the indices 0 to 2. Index 3 is where a terminator would stand, and reading it is
    // an error, not a zero character.
    S().New(new CvxObjectString(u"abc")).Int(3);
    const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(u"operator[]", u"(S,i)c"); });
    EXPECT_EQ(error.iCode, evxExecArrayBounds);
    EXPECT_EQ(error.strFile, "execstring");
}

// uA and uB hold the same string object, so a change made through one variable must be seen
// through the other and through hShared. An append that replaced the object behind uB would leave
// uA at "ab".
TEST_F(Objects, StringVariablesChangeInPlaceForEveryHolder)
{
    const CvxObjectHandleBase hShared = NewString(u"ab");
    const uint32_t uA = S().HandleVariable(hShared);
    const uint32_t uB = S().HandleVariable(hShared);
    S().Reference(uB).New(new CvxObjectString(u"cd")).Call(u"operator+=", u"(&s,S)&s");
    EXPECT_EQ(S().Result<uint32_t>(), uB);
    EXPECT_EQ(TextOf(S().State().GetReferencedHandle(uA)), "abcd");
    // A character reference writes into the object; it holds the object while it lives.
    S().Reference(uA).Int(1).Call(u"operator[]", u"(&s,i)&c");
    const uint32_t uChar = S().Result<uint32_t>();
    // Index 1 of "abcd" is the b, so the write turns the shared text into "aXcd".
    S().State().WriteChar(uChar, u'X');
    EXPECT_EQ(TextOf(hShared), "aXcd");
    // The string property every attribute has: its name.
    const CvxAttributeID id = m_pHolder->AttributeID();
    // A property operand takes two pushes, the owner's ID and a reference to the property's path;
    // the value to assign follows. The handler finds the owner by its ID, and the change is then
    // checked on the attribute itself.
    S().ID(id).Reference(S().Path(kPropIDName)).New(new CvxObjectString(u"Renamed"));
    S().Call(u"operator=", u"(@s,s)s");
    EXPECT_EQ(TextOf(S().ResultHandle()), "Renamed");
    EXPECT_EQ(m_pHolder->strName().Latin1(), "Renamed");
    S().ID(CvxAttributeID(m_pWorld->ID(), 999999)).Reference(S().Path(kPropIDName));
    S().Call(u"reinterpret_cast<S>", u"(@S)s");
    EXPECT_EQ(TextOf(S().ResultHandle()), "");
}

// The operators change the list behind the variable in place, so each case builds its own pair of
// lists.
TEST_F(Objects, ListsCombineAsSetsAndSequences)
{
    struct SvxCase
    {
        std::initializer_list<int32_t> list;
        std::initializer_list<int32_t> other;
        const char16_t* pszName;
        std::vector<int32_t> result;
    };
    // For the union, 4 is appended once, because the second 4 already finds it, and 1 is present.
    // In the first intersection the result comes in the right operand's order and keeps the left
    // one's duplicates: both 2s, then the 1. An empty left list stays empty.
    const SvxCase cases[] = {
        {{1, 3}, {4, 4, 1}, u"operator|=", {1, 3, 4}},
        {{1, 2, 2}, {2, 1}, u"operator&=", {2, 2, 1}},
        {{}, {2, 1}, u"operator&=", {}},
        {{1, 2}, {5}, u"operator+=", {1, 2, 5}},
    };
    for (const SvxCase& c : cases)
    {
        const uint32_t uList = S().HandleVariable(NewList<int32_t>(c.list));
        S().Reference(uList).Handle(NewList<int32_t>(c.other)).Call(c.pszName, u"(&!I,!I)&!i");
        S().Result<uint32_t>();
        EXPECT_EQ(Elements<int32_t>(S().State().GetReferencedHandle(uList)), c.result)
            << CvxString(c.pszName).Latin1();
    }
    // The union with a single value adds it if it is missing. It does not tidy what is there, so
    // the two 3s remain.
    const uint32_t uSet = S().HandleVariable(NewList<int32_t>({1, 3, 3}));
    S().Reference(uSet).Int(3).Call(u"operator|=", u"(&!I,I)&!i");
    EXPECT_EQ(Elements<int32_t>(S().State().GetReferencedHandle(uSet)), (std::vector<int32_t>{1, 3, 3}));
    // Appended to itself, a list doubles.
    const CvxObjectHandleBase hSelf = NewList<int32_t>({1, 2});
    const uint32_t uSelf = S().HandleVariable(hSelf);
    // Source and target are one object. An append that looked at the growing count again and again
    // would not end, and one that held on to the old buffer could read it after the list had
    // moved.
    S().Reference(uSelf).Handle(hSelf).Call(u"operator+=", u"(&!I,!I)&!i");
    EXPECT_EQ(Elements<int32_t>(hSelf), (std::vector<int32_t>{1, 2, 1, 2}));
    // Handles compare by number: an equal text in another object is another element.
    const CvxObjectHandleBase hA = NewString(u"same");
    const uint32_t uStrings = S().HandleVariable(NewList<CvxObjectHandleBase>({hA}));
    S().Reference(uStrings).New(new CvxObjectString(u"same")).Call(u"operator|=", u"(&!#,#)&!#");
    EXPECT_EQ(Elements<CvxObjectHandleBase>(S().State().GetReferencedHandle(uStrings)).size(), 2u);
    S().Reference(0).Int(1);
    const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(u"operator+=", u"(&!I,I)&!i"); });
    EXPECT_EQ(error.iCode, evxExecArrayBounds);
    EXPECT_EQ(error.strFile, "execlist");
}

// Follows one list through growth by index and by append, keeping pList as a direct view of the
// object so that its buffer and capacity can be watched.
TEST_F(Objects, IndexingGrowsZeroFilledInStepsOf32)
{
    const CvxObjectHandleBase hList = NewList<int32_t>({7, 8, 9});
    // Index 10 is past the three elements, so the list grows to 11 and the eight new ones are
    // zero. The result refers to the last of them, which the write of 5 confirms.
    S().Handle(hList).Int(10).Call(u"operator[]", u"(!I,i)&i");
    const uint32_t uElement = S().Result<uint32_t>();
    EXPECT_EQ(Elements<int32_t>(hList), (std::vector<int32_t>{7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
    S().State().WriteInt(uElement, 5);
    EXPECT_EQ(Elements<int32_t>(hList).back(), 5);

    auto* pList = dynamic_cast<CvxObjectDynArray<int32_t>*>(hList.GetPointer());
    pList->SetCount(31);
    // Taken after SetCount, which may itself move the buffer. The append of the 32nd element must
    // then stay in place, and the 33rd must move it to the next multiple of 32, a capacity of 64.
    const int32_t* pBuffer = pList->Data();
    const uint32_t uList = S().HandleVariable(hList);
    S().Reference(uList).Int(1).Call(u"operator+=", u"(&!I,I)&!i");
    EXPECT_EQ(pList->Data(), pBuffer);
    S().Reference(uList).Int(2).Call(u"operator+=", u"(&!I,I)&!i");
    EXPECT_NE(pList->Data(), pBuffer);
    EXPECT_EQ(pList->Capacity(), 64);

    // The element reference holds its list: indexing a temporary cannot leave it dangling.
    S().New(new CvxObjectDynArray<int32_t>()).Int(0).Call(u"operator[]", u"(!I,i)&i");
    const uint32_t uOfTemporary = S().Result<uint32_t>();
    S().State().WriteInt(uOfTemporary, 3);
    EXPECT_EQ(S().State().ReadInt(uOfTemporary), 3);

    // Growth works upwards only: a negative index is a bounds error.
    S().Handle(hList).Int(-1);
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"operator[]", u"(!I,i)&i"); }).iCode, evxExecArrayBounds);
    // A null handle counts as a list of length 0 and raises no error.
    S().Handle(CvxObjectHandleBase()).Call(u"length", u"(!*)i");
    EXPECT_EQ(S().Result<int32_t>(), 0);
    S().Reference(uList).Call(u"empty", u"(&!F)v");
    EXPECT_EQ(pList->Count(), 0);
}

// Builds a chain of m_pEntity, Child and GrandChild and asks for relatives from several places in
// it. The order of the results matters as much as their contents.
TEST_F(Objects, SceneGraphListsFollowTheLinks)
{
    CvxEntity* pChild = new CvxEntity(m_pEntity, CvxString(u"Child"));
    CvxEntity* pGrandChild = new CvxEntity(pChild, CvxString(u"GrandChild"));
    const auto relatives = [&](const char16_t* pszName, const CvxEntity* pEntity)
    {
        S().ID(pEntity->EntityID()).Call(pszName, u"(E)!e");
        return Elements<CvxEntityID>(S().ResultHandle());
    };
    EXPECT_EQ(relatives(u"Children", m_pEntity), (std::vector<CvxEntityID>{pChild->EntityID()}));
    EXPECT_EQ(relatives(u"Descendants", m_pEntity),
              (std::vector<CvxEntityID>{pChild->EntityID(), pGrandChild->EntityID()}));
    // An entity is listed among its own siblings, so an only child gets a list of one. An entity
    // without a parent gets an empty list instead, as pRoot shows below.
    EXPECT_EQ(relatives(u"Siblings", pChild), (std::vector<CvxEntityID>{pChild->EntityID()}));
    EXPECT_TRUE(relatives(u"Descendants", pGrandChild).empty());
    CvxEntity* pRoot = new CvxEntity(m_pWorld, CvxString(u"Unlinked"));
    EXPECT_TRUE(relatives(u"Siblings", pRoot).empty());
    EXPECT_TRUE(relatives(u"Ancestors", pRoot).empty());
    const std::vector<CvxEntityID> aAncestors = relatives(u"Ancestors", pGrandChild);
    // Ancestors come nearest first. m_pEntity may have ancestors of its own, so the length is
    // checked only from below, which also guards the two index reads.
    ASSERT_GE(aAncestors.size(), 2u);
    EXPECT_EQ(aAncestors[0], pChild->EntityID());
    EXPECT_EQ(aAncestors[1], m_pEntity->EntityID());

    auto* pSecond = new CvxTestHolder(m_pEntity);
    m_pEntity->FillIndexInfo();
    // The second entity ID names nothing in the world. It contributes no attributes and does not
    // stop the call, so the result is just the two holders on m_pEntity.
    S().Handle(NewList<CvxEntityID>({m_pEntity->EntityID(), CvxEntityID(m_pWorld->ID(), 999999)}));
    S().Int(m_pHolder->Type()).Call(u"Attributes", u"(!e,Y)!t");
    EXPECT_EQ(Elements<CvxAttributeID>(S().ResultHandle()),
              (std::vector<CvxAttributeID>{m_pHolder->AttributeID(), pSecond->AttributeID()}));
    delete pRoot;
}

} // namespace Quillomere::Test
