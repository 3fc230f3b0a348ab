// Screen copies in slots 1 to 5 and the probe that finds the adapter.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "console/ScreenSave.h"
#include "platform/files/Errors.h"

namespace console {
namespace {

using testsupport::Row;

// Stands in for the real display and only counts the bells, so a test can show that a failure
// rings exactly once.
class Bells : public platform::Display {
public:
    void Bell() override { ++Count; }
    int Count = 0;
};

class ScreenSaveTest : public testsupport::ProgramTest {};

TEST_F(ScreenSaveTest, TheProbeFindsTheAdapterAndLeavesTheScreenAsItWas) {
    for (int mode : {3, 7}) {
        // Both modes run in one test, so what the first pass detected and drew must be gone before
        // mode 7 is tried.
        ResetScreenSlots();
        platform::ResetScreen();
        auto& screen = platform::TheScreen();
        screen.SetVideoMode(mode);
        term::Write("A");   // the first probe letter is taken already
        term::SetTextAttr(0x1E);
        term::GotoXY(30, 12);
        DetectScreen();
        EXPECT_EQ(ScreenAdapter, mode == 7 ? Adapter::Monochrome : Adapter::Colour);
        EXPECT_EQ(Row(1), "A");
        // The "A" was written before the attribute was set to 0x1E, so the probe puts back the
        // letter but not its former attribute.
        EXPECT_EQ(screen.AttrAt(1, 1), 0x1E);   // written back in the current attribute
        EXPECT_EQ(term::WhereX(), 30);
        EXPECT_EQ(term::WhereY(), 12);
    }
}

TEST_F(ScreenSaveTest, NoUsableScreenEndsWithCode255) {
    Bells bells;
    platform::TheScreen().SetDisplay(&bells);
    platform::TheScreen().SetUsable(false);
    try {
        // Nothing has called DetectScreen here: the first save into a valid slot runs the probe
        // itself.
        SaveScreen(5);
        FAIL() << "the program went on";
    } catch (const platform::ImmediateExit& exit) {
        EXPECT_EQ(exit.Code, 255);
    }
    EXPECT_EQ(Row(1), "");   // the probe letter is no output of the program's
    EXPECT_EQ(Row(2), "Error : Cannot detect the type of screen in use");
    EXPECT_EQ(bells.Count, 1);
    EXPECT_EQ(ScreenAdapter, Adapter::Undetected);
    // The display is a local object, so the screen must let go of it before the test returns.
    platform::TheScreen().SetDisplay(nullptr);
}

TEST_F(ScreenSaveTest, SlotsOutsideOneToFiveAreIgnoredWithoutDetection) {
    term::Write("keep");
    // The nearest numbers on either side of the valid range.
    for (int slot : {0, 6}) {
        SaveScreen(slot);
        RestoreScreen(slot);
    }
    // Still undetected, so the slot number is checked before the probe runs.
    EXPECT_EQ(ScreenAdapter, Adapter::Undetected);
    EXPECT_EQ(Row(1), "keep");
}

TEST_F(ScreenSaveTest, ASlotKeepsItsLastCopyWithTheCursor) {
    term::Write("first");
    SaveScreen(5);
    term::ClrScr();
    term::GotoXY(3, 7);
    term::Write("second");
    SaveScreen(5);   // overwrites the first copy
    term::ClrScr();
    term::Write("scribble");
    for (int i = 0; i < 2; ++i) {   // restoring does not empty the slot
        RestoreScreen(5);
        EXPECT_EQ(Row(1), "");
        EXPECT_EQ(Row(7), "  second");
        // "second" takes columns 3 to 8, which leaves the cursor in column 9.
        EXPECT_EQ(term::WhereX(), 9);
        EXPECT_EQ(term::WhereY(), 7);
        term::ClrScr();
    }
}

TEST_F(ScreenSaveTest, SlotsAreSeparate) {
    term::Write("one");
    SaveScreen(1);
    term::ClrScr();
    term::Write("two");
    SaveScreen(2);
    // Slot 1 is read after slot 2 was filled, so a shared buffer would show "two" here.
    RestoreScreen(1);
    EXPECT_EQ(Row(1), "one");
    RestoreScreen(2);
    EXPECT_EQ(Row(1), "two");
}

} // namespace
} // namespace console
