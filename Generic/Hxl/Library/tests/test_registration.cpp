// The module object and its registrations: the entry lines, the 549 function records and the four struct
// types in their order, their withdrawal in reverse, and the executor's opcode entries for the rows when a
// subscriber forwards them as the compiler does.
#include "Hxl/Library/tests/librarystack.h"

#include "Hxl/Library/librarymodule.h"

#include "Executor/executorpoints.h"

#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"

#include "support/nivrel.h"

#include <set>
#include <utility>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere::Test
{

namespace
{

// The executor loaded into the system world as the host loads it, after the core has started.
class CvxExecutorLoaded : public ::testing::Environment
{
public:
    // The test framework runs this once before the first test. The registry string with the module
    // folder is made first, so it is in place when the modules are loaded; loading, registering
    // and acquiring then follow in that order for the whole system world.
    void SetUp() override
    {
        new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(NIVREL_MODULE_DIR));
        CvxWorld& system = CvxCore::wldSystem();
        // The load entry takes effect through its place under the system world's module root, so
        // it has to be linked there before LoadModules runs.
        CvxLoadModuleLibrary::Create(CvxString(u"executor"), CvxString(u"executor"))
            ->LinkLastChild(system.pmodLoadModuleRoot());
        system.LoadModules();
        system.RegisterModulesResources();
        system.AcquireModulesResources();
    }
};

::testing::Environment* const g_pExecutorLoaded = ::testing::AddGlobalTestEnvironment(new CvxExecutorLoaded);

// Looks a registration point up by path and checks that it has the type the caller wants. A
// missing or differently typed one is recorded as a test failure and returned as null; the
// expectation does not stop the test by itself.
template <class P>
P* Point(const char16_t* pszPath)
{
    auto* pPoint = dynamic_cast<P*>(CvxCore::Registry().Find(CvxString(pszPath)));
    EXPECT_NE(pPoint, nullptr);
    return pPoint;
}

// What the subscribers saw, in order.
struct SvxSeen
{
    std::vector<std::pair<std::string, std::string>> aFunctions;
    // The first string joins name and signature with a space, as in "vector2d {&f,&f}"; the list
    // holds the members as "name:signature" in the order of the record.
    std::vector<std::pair<std::string, std::vector<std::string>>> aStructs;
    std::vector<std::pair<std::string, std::string>> aRemoved;
    // A set, so rows that share a handler collapse into one entry and its size can be compared
    // with the number of rows.
    std::set<PvxNativeFunction> handlers;
    CvxModule* pModule = nullptr;
};
// The subscribers are plain functions without an object to write to, so they collect here. A test
// that reads it must reset it first, or it would see records of an earlier run.
SvxSeen g_seen;

// Notes the record and returns "continue", so that other subscribers of the point still receive
// it. The result argument is left alone. Each function record is expected to carry a handler and
// no world.
EvxFunctor OnFunction(CvxCompilerRecord& record, int32_t&)
{
    g_seen.aFunctions.emplace_back(record.m_strName.Latin1(), record.m_strSignature.Latin1());
    g_seen.handlers.insert(record.m_pfnHandler);
    g_seen.pModule = record.m_pModule;
    EXPECT_EQ(record.m_pWorld, nullptr);
    EXPECT_NE(record.m_pfnHandler, nullptr);
    return evxFunctorContinue;
}

// Flattens the record into strings while it is being delivered, so the checks afterwards need
// neither the record nor its member array.
EvxFunctor OnStruct(CvxCompilerStructRecord& record, int32_t&)
{
    std::vector<std::string> aMembers;
    for (int32_t i = 0; i < record.m_pMembers->Count(); ++i)
        aMembers.push_back(record.m_pMembers->At(i).m_strName.Latin1() + ":" +
                           record.m_pMembers->At(i).m_strSignature.Latin1());
    g_seen.aStructs.emplace_back(record.m_strName.Latin1() + " " + record.m_strSignature.Latin1(), aMembers);
    return evxFunctorContinue;
}

// Functions and struct types are withdrawn through the same point, so both kinds end up in this
// one list and their relative order can be checked.
EvxFunctor OnRemove(CvxCompilerRecord& record, int32_t&)
{
    g_seen.aRemoved.emplace_back(record.m_strName.Latin1(), record.m_strSignature.Latin1());
    return evxFunctorContinue;
}

// The compiler's part for the executor: every function forwarded as "name@signature", withdrawn by opcode.
EvxFunctor ForwardFunction(CvxCompilerRecord& record, int32_t& iResult)
{
    CvxExecutorRecord forwarded;
    // Joining name and signature makes overloads distinct: the name alone would give all rows of
    // "print" the same entry.
    forwarded.m_strName = record.m_strName + CvxString(u"@") + record.m_strSignature;
    forwarded.m_pfnHandler = record.m_pfnHandler;
    forwarded.m_pModule = record.m_pModule;
    // Stays at -1 if nobody hands out an opcode. The sender is then told 0, and 1 for an opcode of
    // 0 or more.
    int32_t iOpcode = -1;
    Point<CvxExecutorRegisterPoint>(ExecutorPaths::kRegister)->Raise(forwarded, iOpcode);
    iResult = iOpcode >= 0 ? 1 : 0;
    return evxFunctorContinue;
}

// Finds the opcode again through the registry entry that the executor keeps under the forwarded
// name, since the record for a removal carries no opcode. The entry's ID is the opcode to
// withdraw.
EvxFunctor ForwardRemove(CvxCompilerRecord& record, int32_t& iResult)
{
    const auto* pEntry = dynamic_cast<const CvxRegistryName*>(
        CvxCore::Registry().Find(CvxString(ExecutorPaths::kOpcodePrefix) + record.m_strName +
                                 CvxString(u"@") + record.m_strSignature));
    // The struct types are withdrawn through this point too, but were not forwarded as functions.
    // They have no entry and are passed over with the result unchanged.
    if (pEntry == nullptr)
        return evxFunctorContinue;
    int32_t iOpcode = pEntry->ID();
    Point<CvxExecutorRemovePoint>(ExecutorPaths::kRemove)->Raise(iOpcode, iResult);
    return evxFunctorContinue;
}

bool HasEntry(const char16_t* pszPath)
{
    return CvxCore::Registry().Find(CvxString(pszPath)) != nullptr;
}

} // namespace

// Checks the table itself, without a module. The counts pin it down, so adding or removing a row
// means changing the numbers here and in the module test below.
TEST(Registration, TheTableHas549RowsUnder135NamesFromTheFirstToTheLast)
{
    const std::span<const SvxLibraryFunction> rows = LibraryFunctions();
    // Must be a fatal check, since front() and back() further down need at least one row.
    ASSERT_EQ(rows.size(), 549u);
    std::set<std::u16string> names;
    // The names go into the set as strings. Comparing the table's pointers would tell apart equal
    // names stored at different addresses.
    for (const SvxLibraryFunction& row : rows)
        names.insert(row.name);
    EXPECT_EQ(names.size(), 135u);
    EXPECT_EQ(std::u16string(rows.front().name), u"reinterpret_cast<I>");
    EXPECT_EQ(std::u16string(rows.front().signature), u"(&I)i");
    EXPECT_EQ(std::u16string(rows.back().name), u"Attributes");
    EXPECT_EQ(std::u16string(rows.back().signature), u"(!e,Y)!t");
    // Every signature is well formed, but for the casts to a bare list, array or object type, which the
    // signature reader of the core does not take.
    const std::set<std::u16string> bareResults = {u"reinterpret_cast<L>", u"reinterpret_cast<A>",
                                                  u"reinterpret_cast<O>"};
    for (const SvxLibraryFunction& row : rows)
        if (bareResults.count(row.name) == 0)
        {
            EXPECT_TRUE(CvxSignature(CvxString(row.signature)).IsValid())
                << CvxString(row.signature).Latin1();
        }
    // Equal sizes share handlers: a world reference read is the int one, an attribute's the entity one.
    EXPECT_EQ(Handler(u"reinterpret_cast<W>", u"(&W)w"), Handler(u"reinterpret_cast<I>", u"(&I)i"));
    EXPECT_EQ(Handler(u"reinterpret_cast<T>", u"(&T)t"), Handler(u"reinterpret_cast<E>", u"(&E)e"));
    EXPECT_EQ(Handler(u"Exists", u"(E)i"), Handler(u"Exists", u"(T)i"));
    // A string variable and a list variable each store an object handle, so one assignment handler
    // serves both, whatever the handle refers to.
    EXPECT_EQ(Handler(u"operator=", u"(&s,s)&s"), Handler(u"operator=", u"(&!#,!#)&!#"));
}

// Takes the module through its whole life: entered twice, its resources acquired and released
// under three subscribers, and left again. The checks on the collected records come at the end.
TEST(Registration, TheModuleRegistersStructsThenFunctionsAndWithdrawsThemInReverse)
{
    g_seen = SvxSeen();
    std::ostringstream lines;
    // Captures just the two Enter calls. The stream is a local object, so it is detached before
    // the first fatal check could leave the test and destroy it.
    CvxCore::SetDiagnosticStream(&lines);
    CvxModule* pModule = nullptr;
    CvxModule* pAgain = nullptr;
    CvxModuleHXLLibrary::Enter(&CvxCore::wldSystem(), &pModule);
    // Entering again hands out the module that already exists. It repeats the initialising line
    // but does not register a second time.
    CvxModuleHXLLibrary::Enter(&CvxCore::wldSystem(), &pAgain);
    CvxCore::SetDiagnosticStream(nullptr);
    ASSERT_NE(pModule, nullptr);
    EXPECT_EQ(pAgain, pModule);
    const std::string strLines = lines.str();
    // Searching backwards from position 0 amounts to "starts with". The text stops before the
    // address, which differs from run to run.
    EXPECT_EQ(strLines.rfind("-- Initialising HXL Library module.\n-- Module registered at ", 0), 0u)
        << strLines;
    EXPECT_EQ(strLines.find("-- Module registered at "), strLines.rfind("-- Module registered at "));
    // The first line is 36 characters long, so a search from 40 can only meet the line written by
    // the second Enter.
    EXPECT_NE(strLines.find("\n-- Initialising HXL Library module.\n", 40), std::string::npos);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"Modules/HXLLibrary")), pModule);

    {
        // The three subscriptions last until the end of this block. They have to be in place
        // before AcquireResources, and they end before the module is left.
        CvxFunctor<CvxCompilerRecord, int32_t> functions(Point<CvxCompilerPoint>(kExecutorRegisterFunction),
                                                         &OnFunction);
        CvxFunctor<CvxCompilerStructRecord, int32_t> structs(
            Point<CvxCompilerStructPoint>(kExecutorRegisterStruct), &OnStruct);
        CvxFunctor<CvxCompilerRecord, int32_t> removals(Point<CvxCompilerPoint>(kExecutorRemove), &OnRemove);
        pModule->AcquireResources();
        pModule->ReleaseResources();
    }
    // One Exit is enough although Enter was called twice, so the calls are not counted. From here
    // on pModule is compared as an address and not followed.
    CvxModuleHXLLibrary::Exit();
    EXPECT_EQ(CvxModuleHXLLibrary::pInstance(), nullptr);

    ASSERT_EQ(g_seen.aFunctions.size(), 549u);
    EXPECT_EQ(g_seen.aFunctions.front(),
              std::make_pair(std::string("reinterpret_cast<I>"), std::string("(&I)i")));
    EXPECT_EQ(g_seen.aFunctions.back(), std::make_pair(std::string("Attributes"), std::string("(!e,Y)!t")));
    EXPECT_EQ(g_seen.pModule, pModule);
    EXPECT_LT(g_seen.handlers.size(), 549u);

    ASSERT_EQ(g_seen.aStructs.size(), 4u);
    EXPECT_EQ(g_seen.aStructs[0].first, "vector2d {&f,&f}");
    EXPECT_EQ(g_seen.aStructs[0].second, (std::vector<std::string>{"x:f", "y:f"}));
    EXPECT_EQ(g_seen.aStructs[1].first, "vector {&f,&f,&f}");
    EXPECT_EQ(g_seen.aStructs[1].second, (std::vector<std::string>{"x:f", "y:f", "z:f"}));
    EXPECT_EQ(g_seen.aStructs[2].first, "matrix {&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&f,&i}");
    // Sixteen floats and the trailing int make 17 members. Index 4 is "Element10", so the elements
    // run in groups of four by their first digit.
    ASSERT_EQ(g_seen.aStructs[2].second.size(), 17u);
    EXPECT_EQ(g_seen.aStructs[2].second.front(), "Element00:f");
    EXPECT_EQ(g_seen.aStructs[2].second[4], "Element10:f");
    EXPECT_EQ(g_seen.aStructs[2].second.back(), "__Type:i");
    EXPECT_EQ(g_seen.aStructs[3].first, "color {&f,&f,&f,&f}");
    EXPECT_EQ(g_seen.aStructs[3].second, (std::vector<std::string>{"r:f", "g:f", "b:f", "a:f"}));

    // 549 rows last first, then the four types in their order.
    ASSERT_EQ(g_seen.aRemoved.size(), 553u);
    for (size_t i = 0; i < 549; ++i)
        ASSERT_EQ(g_seen.aRemoved[i], g_seen.aFunctions[548 - i]) << i;
    EXPECT_EQ(g_seen.aRemoved[549].first, "vector2d");
    EXPECT_EQ(g_seen.aRemoved[550].first, "vector");
    EXPECT_EQ(g_seen.aRemoved[551].first, "matrix");
    EXPECT_EQ(g_seen.aRemoved[552], std::make_pair(std::string("color"), std::string("{&f,&f,&f,&f}")));
}

// Plays the compiler's part with the two forwarding functions and looks at the entries the
// executor makes. Both have to be subscribed before the resources are acquired, or rows would be
// missed at one end.
TEST(Registration, ForwardedRowsBecomeTheExecutorsOpcodesAndGoAgain)
{
    CvxModule* pModule = nullptr;
    CvxModuleHXLLibrary::Enter(&CvxCore::wldSystem(), &pModule);
    {
        CvxFunctor<CvxCompilerRecord, int32_t> forward(Point<CvxCompilerPoint>(kExecutorRegisterFunction),
                                                       &ForwardFunction);
        CvxFunctor<CvxCompilerRecord, int32_t> withdraw(Point<CvxCompilerPoint>(kExecutorRemove),
                                                        &ForwardRemove);
        pModule->AcquireResources();
        // Three samples stand for the table: a plain function, a cast that reads a property, and
        // the last row.
        EXPECT_TRUE(HasEntry(u"HXL/Executor/OpCodes/sin@(d)d"));
        EXPECT_TRUE(HasEntry(u"HXL/Executor/OpCodes/reinterpret_cast<D>@(@I)d"));
        EXPECT_TRUE(HasEntry(u"HXL/Executor/OpCodes/Attributes@(!e,Y)!t"));
        pModule->ReleaseResources();
        EXPECT_FALSE(HasEntry(u"HXL/Executor/OpCodes/sin@(d)d"));
    }
    CvxModuleHXLLibrary::Exit();
}

// Starts the host as a program of its own, so nothing set up in this test process can help the
// modules to load.
TEST(Registration, TheHostLoadsTheModuleBesideTheExecutor)
{
    const SvxRun run = Nivrel("registry -v --module executor --module library");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    // The line ends on both sides make this match a whole line of the listing and not part of a
    // longer path. The listing is looked for in the standard output, the module's entry lines in
    // the error output.
    EXPECT_NE(run.strOut.find("\nModules/HXLLibrary\n"), std::string::npos);
    EXPECT_NE(run.strErr.find("-- Initialising HXL Library module.\n-- Module registered at "),
              std::string::npos)
        << run.strErr;
}

} // namespace Quillomere::Test
