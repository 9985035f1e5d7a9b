// The fixture of the tests that run code: every test native registered, an attribute type of the tests that
// offers the debug and executable interfaces and holds a component, and helpers that run public functions
// and read the core's error list as it prints.
#pragma once

#include "Executor/tests/assembler/hxlprograms.h"
#include "Executor/tests/executor_fixture.h"

#include "Executor/hxlprogram.h"

#include "Core/model/description.h"
#include "Core/model/interface.h"
#include "Core/model/propvalue.h"

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere::Test
{

// The component the test attribute holds in its property 1, of the component type "Components/Test/Part".
class CvxTestPart : public CvxAttributeComponent
{
public:
    static int32_t s_idType;
    int32_t Type() const override { return s_idType; }
    void GetPropertyValue(const int32_t*, CvxPropertyValue*) override {}
    void SetPropertyValue(const int32_t*, const CvxPropertyValue&) override {}
};

// "Attributes/Test/Script": lines for code offsets from its positions (the debug attribute's rule: the line
// of the last position at or before the offset), the calls it is asked to run, and a part.
class CvxTestScript : public CvxAttribute, public CvxExecutableInterface, public CvxDebugInterface
{
public:
    static constexpr int32_t kPropPart = 1;
    static int32_t m_Type;

    explicit CvxTestScript(CvxEntity* pEntity) : CvxAttribute(pEntity) { pEntity->LinkAttribute(this); }

    static void RegisterDescription()
    {
        s_pPartDescription = new CvxAttributeComponentDescription(
            CvxString(u"Components/Test/Part"), CvxString(u"Part"), nullptr, nullptr, nullptr);
        CvxTestPart::s_idType = s_pPartDescription->ID();
        s_pDescription =
            new CvxAttributeDescription(CvxString(u"Attributes/Test/Script"), CvxString(u"Script"),
                                        CvxString(u"Script"), nullptr, nullptr, nullptr);
        m_Type = s_pDescription->ID();
        new CvxAttributeProperty(s_pDescription, CvxString(u"Part"), evxPropComponent, evxUsageAll,
                                 kPropPart);
        s_apImplementors[0] = new CvxAttributeInterface<CvxExecutableInterface>(
            CvxString(u"AttrInterfaces/Executable/TestScript"), nullptr, nullptr, m_Type,
            &CvxFunctorInterface<CvxExecutableInterface, CvxTestScript>::Create,
            &TvxCastToInterface<CvxExecutableInterface, CvxTestScript>);
        s_apImplementors[1] = new CvxAttributeInterface<CvxDebugInterface>(
            CvxString(u"AttrInterfaces/Debug/TestScript"), nullptr, nullptr, m_Type,
            &CvxFunctorInterface<CvxDebugInterface, CvxTestScript>::Create,
            &TvxCastToInterface<CvxDebugInterface, CvxTestScript>);
        for (CvxAttributeInterfaceBase* pEntry : s_apImplementors)
            s_pDescription->AddInterface(pEntry);
    }
    static void RemoveDescription()
    {
        CvxRegistryWriteLock lock(CvxCore::pRegistry());
        for (CvxAttributeInterfaceBase*& pEntry : s_apImplementors)
        {
            s_pDescription->RemoveInterface(pEntry);
            delete pEntry;
            pEntry = nullptr;
        }
        delete s_pDescription;
        delete s_pPartDescription;
    }

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return nullptr; }
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override
    {
        if (pPath[0] == kPropPart)
            pValue->SetPointer(static_cast<CvxAttributeComponent*>(&m_part));
        else
            CvxAttribute::GetPropertyValue(pPath, pValue);
    }

    void Execute(int32_t iSelector, void* pArguments, int32_t cArguments, double,
                 CvxContextInterface*) override
    {
        const auto* pb = static_cast<const uint8_t*>(pArguments);
        m_aCalls.push_back({iSelector, std::vector<uint8_t>(pb, pb + cArguments)});
    }
    int32_t Exists(int32_t, CvxContextInterface*) override { return 1; }
    void Reset(CvxContextInterface*) override {}
    void Rewind(CvxContextInterface*) override {}
    void SetSection(int32_t, CvxContextInterface*) override {}
    CvxExecutableInterface& operator<<(double) override { return *this; }
    CvxExecutableInterface& operator<<(float) override { return *this; }
    CvxExecutableInterface& operator<<(int32_t) override { return *this; }
    CvxExecutableInterface& operator<<(uint16_t) override { return *this; }
    CvxExecutableInterface& operator<<(uint8_t) override { return *this; }

    void AddPosition(SvxDebugPosition&, CvxContextInterface*) override {}
    void AddSymbol(SvxDebugSymbol&, CvxContextInterface*) override {}
    int32_t GetPosition(int32_t iOffset, CvxContextInterface*) override
    {
        int32_t iLine = m_aPositions.empty() ? 0 : m_aPositions.front().second;
        for (const auto& position : m_aPositions)
            if (position.first <= iOffset)
                iLine = position.second;
        return iLine;
    }
    const SvxDebugSymbol* GetpSymbol(int32_t, int32_t, int32_t, CvxContextInterface*) override
    {
        return nullptr;
    }

    // (offset, line) in rising offsets.
    std::vector<std::pair<int32_t, int32_t>> m_aPositions;
    // The selector and the argument bytes of every Execute.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> m_aCalls;
    CvxTestPart m_part;

private:
    static CvxAttributeDescription* s_pDescription;
    static CvxAttributeComponentDescription* s_pPartDescription;
    static CvxAttributeInterfaceBase* s_apImplementors[2];
};

inline int32_t CvxTestPart::s_idType = 0;
inline int32_t CvxTestScript::m_Type = 0;
inline CvxAttributeDescription* CvxTestScript::s_pDescription = nullptr;
inline CvxAttributeComponentDescription* CvxTestScript::s_pPartDescription = nullptr;
inline CvxAttributeInterfaceBase* CvxTestScript::s_apImplementors[2] = {nullptr, nullptr};

// An object with every test native registered and the recordings cleared.
class Running : public ExecutorObject
{
protected:
    static void SetUpTestSuite() { CvxTestScript::RegisterDescription(); }
    static void TearDownTestSuite() { CvxTestScript::RemoveDescription(); }

    void SetUp() override
    {
        ExecutorObject::SetUp();
        Recorded().Clear();
        for (const std::string& strNative : NativeNames())
            Native(strNative);
    }
    void TearDown() override
    {
        m_pWorld.reset();
        Recorded().Clear();
        ExecutorObject::TearDown();
    }

    static int32_t Symbol(const std::string& strName, const std::string& strType)
    {
        return CvxRegistrySymbol::CreateOrFind(CvxString(strName.c_str()), CvxString(strType.c_str()),
                                               nullptr, nullptr)
            ->ID();
    }
    // Runs a public function of the object with int arguments.
    static void Call(CvxAttrHXLObject& object, const std::string& strName, const std::string& strType,
                     std::vector<int32_t> aiArguments = {}, double dTime = 0.0)
    {
        object.Execute(Symbol(strName, strType), aiArguments.data(),
                       static_cast<int32_t>(4 * aiArguments.size()), dTime, nullptr);
    }
    void Call(const std::string& strName, const std::string& strType, std::vector<int32_t> aiArguments = {},
              double dTime = 0.0)
    {
        Call(*m_pObject, strName, strType, std::move(aiArguments), dTime);
    }
    // The source compiled into the object; a failed compile fails the test.
    void Load(const std::string& strSource) { ASSERT_TRUE(Compile(strSource)) << Errors().front(); }
    // The code wrapped as the function "public void f ()" (stack depth 32, no automatic variables) with the
    // static data items after the leading int, then run.
    void RunBody(const std::string& strBody, const std::string& strData = "")
    {
        Load("f: function 32 0\n" + strBody + "\nreturn_v 0\n.data .int 0\n" + strData + "\n.public f ()v f");
        Call("f", "()v");
    }

    // The core's error list as it prints, without its summary line.
    static std::string ErrorText()
    {
        std::ostringstream out;
        CvxCore::arcError().Print(out);
        const std::string s = out.str();
        return s.substr(s.find('\n') + 1);
    }
    static std::string EntityOf(const CvxAttrHXLObject& object)
    {
        return std::to_string(object.Entity()->EntityID().ID());
    }
    static std::string IDOf(const CvxAttribute& attribute)
    {
        return std::to_string(attribute.AttributeID().ID());
    }
};

} // namespace Quillomere::Test
