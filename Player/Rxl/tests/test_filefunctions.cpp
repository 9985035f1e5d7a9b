// The file functions: the eight slots, files kept from one run to the next, URL streams through the shell,
// transfers cut to their buffers, and the data root that confines every path a program names.
#include "Rxl/tests/io_fixture.h"

#include "Engine/shellservices.h"
#include "Rxl/interpreter.h"
#include "Rxl/iocontext.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace Quillomere;
using Quillomere::Test::CvxTempFolder;

namespace
{

// A shell whose URL streams serve one text and whose close fails while `failClose` is set.
class UrlShell : public HeadlessShellServices
{
public:
    // The handle is 5 while the program's slot is 0, so code that passed the slot number to the
    // shell would read nothing. The address is recorded before the refusal, so a refused open
    // shows up in the list too.
    int32_t UrlStreamOpen(const std::string& url, const std::string&) override
    {
        opened.push_back(url);
        if (url == "http://example.invalid/none")
            return -1;
        at = 0;
        return 5;
    }
    int32_t UrlStreamGetc(int32_t handle) override
    {
        // The cast through unsigned char keeps bytes from 0x80 up positive; as plain signed chars,
        // 0xFF would look like the -1 that marks the end.
        return handle == 5 && at < text.size() ? static_cast<unsigned char>(text[at++]) : -1;
    }
    int32_t UrlStreamClose(int32_t) override
    {
        // Failed attempts count as well, which lets a test tell a retried close from one that was
        // skipped.
        ++closes;
        return failClose ? -1 : 0;
    }

    std::string text = "hi";
    size_t at = 0;
    bool failClose = false;
    int closes = 0;
    std::vector<std::string> opened;
};

class RxlFiles : public Test::RxlIoTest
{
protected:
    RxlFiles()
    {
        std::filesystem::create_directory(worldFolder.File("sub"));
        world.io.root.SetFolders(worldFolder.Path(), tempFolder.Path());
        world.io.shell = &shell;
        // A begin adds "(" and an end adds ")", so a finished access leaves "()" and an unfinished
        // one leaves an open bracket.
        world.io.diskAccess = [this](bool begin) { accesses += begin ? "(" : ")"; };
    }

    // Gives what fopen pushed: the slot number, or -1 on refusal. The program ends after the call
    // but the slot stays open, so later runs can use it by number.
    int32_t Open(const std::string& path, const std::string& mode)
    {
        return Value([&](RxlAssembler& a) { a.String(path).String(mode).Op("fopen"); });
    }

    CvxTempFolder worldFolder{"rxl-world"};
    CvxTempFolder tempFolder{"rxl-temp"};
    CvxTempFolder outside{"rxl-outside"};
    UrlShell shell;
    std::string accesses;
};

TEST_F(RxlFiles, EightSlotsAreSharedAndFreedAtWorldStart)
{
    worldFolder.Write("a.txt", "x");
    // Slots are handed out from the lowest free one, so the eight opens give 0 to 7 in order and
    // the ninth gives -1. Closing slot 3 then makes 3 the next answer.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Open("a.txt", "r"), i);
    EXPECT_EQ(Open("a.txt", "r"), -1);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(3).Op("fclose"); }), 0);
    EXPECT_EQ(Open("a.txt", "r"), 3);
    // Slots out of range and free slots refuse every operation.
    for (int n : {-1, 8, 100})
        EXPECT_EQ(Value([&](RxlAssembler& a) { a.Int(n).Op("fgetc"); }), -1) << n;
    // After CloseFiles slot 0 refuses reads, and the full run of 0 to 7 can be opened again, which
    // would fail if even one slot had stayed taken.
    world.io.CloseFiles();
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fgetc"); }), -1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Open("a.txt", "r"), i);
}

TEST_F(RxlFiles, AFileWrittenInOneRunIsReadInTheNext)
{
    // The backslash path written here and the slash path opened below name the same file.
    ASSERT_EQ(Open("sub\\notes.txt", "w"), 0);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.String("hello ").Int(0).Op("fputs"); }), 1);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int('!').Int(0).Op("fputc"); }), '!');
    // Six bytes of "hello " plus the "!" put the position at 7.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("ftell"); }), 7);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fclose"); }), 0);
    EXPECT_EQ(Contents(worldFolder.File("sub/notes.txt")), "hello !");
    EXPECT_EQ(accesses.substr(0, 2), "()");

    ASSERT_EQ(Open("sub/notes.txt", "rb"), 0);
    // Two bytes an item and three items take 6 of the 7 bytes. The answer counts items, so it is 3
    // and not 6.
    ASSERT_EQ(Run([](RxlAssembler& a) { a.Alloc(16).Int(2).Int(3).Int(0).Op("fread"); }), RxlStatus::kEnded);
    EXPECT_EQ(rxl.Get(0).payload, 3);
    // Origin 2 is the end of the file, so offset -1 lands on byte 6, the "!". The read after it
    // finds the end and gives -1.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Int(-1).Int(2).Op("fseek"); }), 0);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fgetc"); }), '!');
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fgetc"); }), -1);
    // Origins run from 0 to 2, so 3 is refused.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Int(0).Int(3).Op("fseek"); }), -1);
    // size 65537 is 1 byte an item.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Int(0).Int(0).Op("fseek"); }), 0);
    // 65537 is 65536 + 1, and the low 16 bits leave 1. Four one-byte items fit in the 7-byte file;
    // at 65537 bytes an item not even one could be read whole.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Alloc(16).Int(65537).Int(4).Int(0).Op("fread"); }), 4);
    // A read into storage smaller than asked is cut to the items that fit.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Int(0).Int(0).Op("fseek"); }), 0);
    // The cell is pointed 3 bytes before the end of its block, measured with EngineBlockSize
    // because a block may be larger than the 200 bytes asked for. Five items of 2 bytes are
    // requested, but 3 bytes hold just one whole item, so fread answers 1.
    world.cells[RxlCell::SkyColour] = EngineAlloc(arena, 200) + EngineBlockSize(200) - 3;
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Op("skycol").Int(2).Int(5).Int(0).Op("fread"); }), 1);
}

TEST_F(RxlFiles, UrlStreamsReadThroughTheShellAndRefuseWriting)
{
    ASSERT_EQ(Open("http://example.invalid/a", "ru"), 0);
    EXPECT_EQ(shell.opened.back(), "http://example.invalid/a");
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fgetc"); }), 'h');
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int('x').Int(0).Op("fputc"); }), -1);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("ftell"); }), -1);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.String("x").Int(0).Op("fputs"); }), -1);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Alloc(4).Int(1).Int(1).Int(0).Op("fwrite"); }), -1);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Int(0).Int(0).Op("fseek"); }), -1);
    EXPECT_EQ(Open("http://example.invalid/none", "U"), -1);
    // A failed close keeps the slot; the next close tries again.
    shell.failClose = true;
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fclose"); }), -1);
    // The "h" was read before the failed close, so getting "i" shows that the stream kept its
    // position as well as its slot.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fgetc"); }), 'i');
    shell.failClose = false;
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fclose"); }), 0);
    // One failed close and one that worked: the second fclose must reach the shell again.
    EXPECT_EQ(shell.closes, 2);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fgetc"); }), -1);
}

// Paths that stay inside the world's folder or the temporary folder work; absolute paths elsewhere, ".."
// and links that lead out are refused with -1 by fopen, remove and rename alike, until the world is trusted.
TEST_F(RxlFiles, PathsAreConfinedToTheDataRoot)
{
    outside.Write("secret.txt", "s");
    worldFolder.Write("keep.txt", "k");
    // Both links sit inside the world's folder, so their paths look harmless as text; the refusal
    // has to come from where they lead.
    std::filesystem::create_directory_symlink(outside.Path(), worldFolder.File("out"));
    std::filesystem::create_symlink(outside.File("secret.txt"), worldFolder.File("alias.txt"));
    // "sub\..\keep.txt" would end at a file inside the folder and is still refused, so ".." is
    // turned down wherever it leads. The folder's own path is refused too.
    const std::string refused[] = {outside.File("secret.txt"),
                                   "../" + std::filesystem::path(outside.Path()).filename().string() +
                                       "/secret.txt",
                                   "sub/../../x.txt",
                                   "sub\\..\\keep.txt",
                                   "out/secret.txt",
                                   "alias.txt",
                                   "/etc/passwd",
                                   "c:\\autoexec.bat",
                                   worldFolder.Path()};
    for (const std::string& path : refused)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(Open(path, "r"), -1);
        // Opening with "w" would empty an existing target, which is why the secret's contents are
        // compared after the loop.
        EXPECT_EQ(Open(path, "w"), -1);
        EXPECT_EQ(Value([&](RxlAssembler& a) { a.String(path).Op("remove"); }), -1);
        // The refused path is tried as the new name and then as the old one. keep.txt is the
        // source on every pass, so a rename that went through would show as a missing file below.
        EXPECT_EQ(Value([&](RxlAssembler& a) { a.String("keep.txt").String(path).Op("rename"); }), -1);
        EXPECT_EQ(Value([&](RxlAssembler& a) { a.String(path).String("new.txt").Op("rename"); }), -1);
    }
    EXPECT_EQ(Contents(outside.File("secret.txt")), "s");
    EXPECT_TRUE(std::filesystem::exists(worldFolder.File("keep.txt")));
    // Modes beyond the C library's own letters are refused.
    EXPECT_EQ(Open("keep.txt", "r,ccs=latin1"), -1);

    // Inside: rename and remove work, and the temporary folder is reachable by its absolute path.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.String("keep.txt").String("sub/moved.txt").Op("rename"); }), 0);
    EXPECT_EQ(Contents(worldFolder.File("sub/moved.txt")), "k");
    EXPECT_EQ(Value([](RxlAssembler& a) { a.String("sub/moved.txt").Op("remove"); }), 0);
    EXPECT_FALSE(std::filesystem::exists(worldFolder.File("sub/moved.txt")));
    // The file is already gone, so a second remove reports -1.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.String("sub/moved.txt").Op("remove"); }), -1);
    ASSERT_EQ(Open(tempFolder.File("scratch.bin"), "wb"), 0);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fclose"); }), 0);
    EXPECT_TRUE(std::filesystem::exists(tempFolder.File("scratch.bin")));

    // A trusted world reaches outside.
    world.io.root.SetTrusted(true);
    // This is the linked path refused in the loop above; with trust set it opens, in slot 0
    // because the fclose before freed it.
    EXPECT_EQ(Open("out/secret.txt", "r"), 0);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("fgetc"); }), 's');
}

TEST_F(RxlFiles, FileSelectionGivesTheAnswerOrAnAssignableNull)
{
    std::vector<std::string> asked;
    world.io.selectFileName = [&](const std::string& pattern, const std::string& name,
                                  const std::string& prompt, uint32_t flags) -> std::optional<std::string>
    {
        asked = {pattern, name, prompt, std::to_string(flags)};
        if (name == "cancel")
            return std::nullopt;
        return "chosen.dat";
    };
    ASSERT_EQ(Run([](RxlAssembler& a) { a.String("*.dat").String("x.dat").String("Pick").Op("fsel"); }),
              RxlStatus::kEnded);
    // The program pushes no flags, and the callback receives 4294967295, which is 32 bits all set.
    EXPECT_EQ(asked, (std::vector<std::string>{"*.dat", "x.dat", "Pick", "4294967295"}));
    EXPECT_EQ(rxl.Get(0).type, RxlTypes::kString);
    // The payload is an arena address, so it goes through arena.Host before it can be read as a C
    // string.
    EXPECT_STREQ(reinterpret_cast<const char*>(arena.Host(static_cast<EAddr>(rxl.Get(0).payload))),
                 "chosen.dat");
    ASSERT_EQ(Run([](RxlAssembler& a) { a.String("*.dat").String("cancel").String("Pick").Op("fsel"); }),
              RxlStatus::kEnded);
    EXPECT_EQ(rxl.Get(0).type, 0x60);
    EXPECT_EQ(rxl.Get(0).payload, 0);
    // Emptied so that what the earlier calls recorded cannot hide the point: with a null name the
    // callback is not called, and the program still gets the null value.
    asked.clear();
    ASSERT_EQ(Run([](RxlAssembler& a) { a.String("*.dat").Int(0).String("Pick").Op("fsel"); }),
              RxlStatus::kEnded);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(rxl.Get(0).type, 0x60);
}

} // namespace
