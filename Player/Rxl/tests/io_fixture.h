// What the tests of the I/O functions share: a test world that gives programs an I/O context, one program
// run at a time on it, and the whole text of a file.
#pragma once

#include "Rxl/tests/assembler/rxlassembler.h"

#include "Rxl/interpreter.h"
#include "Rxl/iocontext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace Quillomere::Test
{

class RxlIoWorld : public RxlTestWorld
{
public:
    using RxlTestWorld::RxlTestWorld;
    RxlIoContext* Io() override { return &io; }
    RxlIoContext io;
};

class RxlIoTest : public ::testing::Test
{
protected:
    RxlIoTest() : world(arena), rxl(arena, world) { world.Add(0); }

    // Runs the program built (an end added) as object 1's main program; its status.
    int16_t Run(const std::function<void(RxlAssembler&)>& build)
    {
        RxlAssembler a;
        build(a);
        a.Op("end");
        const EAddr chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        rxl.Machine().currentObject = 1;
        return rxl.RunProgram(chunk, 4);
    }
    // The payload a program that ends normally leaves on top.
    int32_t Value(const std::function<void(RxlAssembler&)>& build)
    {
        EXPECT_EQ(Run(build), RxlStatus::kEnded);
        return rxl.Get(0).payload;
    }

public:
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

protected:
    EngineArena arena{64ull * 1024 * 1024};
    RxlIoWorld world;
    RxlInterpreter rxl;
};

} // namespace Quillomere::Test
