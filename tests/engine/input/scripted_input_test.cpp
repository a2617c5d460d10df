// Input scripts: parsing a good script, rejecting a bad one with its line
// number, and replaying against the unscaled frame clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "testing/test_world.h"

using engine::Input;
using engine::InputEventType;
using engine::KeyCode;
using engine::LogLevel;
using engine::ScriptedInput;
using engine::Time;
using engine::TouchPhase;
using engine::Vector2;

namespace {

class ScriptedInputTest : public testing_support::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Input::Reset();  // settings outlive worlds
  }
};

// Besides one line for each kind of event, this covers the looser parts of the format: comments, a
// blank line, leading spaces, a Windows line ending and an optional pressure. The doubled
// backslash in the text line puts a backslash and an n into the script, which the parser turns
// into a newline.
constexpr const char* kGoodScript =
    "# a drag, a back press and some text\n"
    "\n"
    "0.50 down 0 540 1200\n"
    "0.60 move 0 560.5 1180 0.25   # pressure given\n"
    "0.70 up 0 560 1180\n"
    "  1.0 key down Escape\n"
    "1.0 key up Escape\r\n"
    "1.2 text hello # not a comment\\n\n"
    "1.3 tap 2 10 20\n"
    "1.4 key press Alpha1\n"
    "1.5 mouse down 1 7 8\n"
    "1.5 mouse move 9 10\n"
    "1.6 mouse up 1\n"
    "1.7 scroll 0 -2\n"
    "1.8 cancel 3\n"
    "1.9 up 4\n";

TEST_F(ScriptedInputTest, ParsesAGoodScript) {
  auto script = ScriptedInput::Parse(kGoodScript, "good.input");
  ASSERT_TRUE(script);
  EXPECT_EQ(Count(LogLevel::Error), 0);
  struct Expected {
    double time;
    InputEventType type;
    int line;
  };
  const std::vector<Expected> expected = {
      {0.5, InputEventType::PointerDown, 3},  {0.6, InputEventType::PointerMove, 4},
      {0.7, InputEventType::PointerUp, 5},    {1.0, InputEventType::KeyDown, 6},
      {1.0, InputEventType::KeyUp, 7},        {1.2, InputEventType::Text, 8},
      {1.3, InputEventType::PointerDown, 9},  {1.3, InputEventType::PointerUp, 9},
      {1.4, InputEventType::KeyDown, 10},     {1.4, InputEventType::KeyUp, 10},
      {1.5, InputEventType::MouseDown, 11},   {1.5, InputEventType::MouseMove, 12},
      {1.6, InputEventType::MouseUp, 13},     {1.7, InputEventType::MouseScroll, 14},
      {1.8, InputEventType::PointerCancel, 15}, {1.9, InputEventType::PointerUp, 16},
  };
  const auto& entries = script->entries();
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(entries[i].time, expected[i].time);
    EXPECT_EQ(entries[i].event.type, expected[i].type);
    EXPECT_EQ(entries[i].line, expected[i].line);
  }
  EXPECT_EQ(entries[1].event.position, Vector2(560.5f, 1180));
  EXPECT_FLOAT_EQ(entries[1].event.pressure, 0.25f);
  EXPECT_EQ(entries[3].event.key, KeyCode::Escape);
  // Text runs to the end of its line, so a # in it is part of the text and not a comment.
  EXPECT_EQ(entries[5].event.text, "hello # not a comment\n");
  EXPECT_EQ(entries[8].event.key, KeyCode::Alpha1);
  EXPECT_EQ(entries[10].event.id, 1);
  EXPECT_EQ(entries[10].event.position, Vector2(7, 8));
  // A release may leave out its position. The flag tells that apart from a release at (0, 0);
  // entry 15, the finger's "up 4", is the same case.
  EXPECT_FALSE(entries[12].event.hasPosition);
  EXPECT_EQ(entries[13].event.delta, Vector2(0, -2));
  EXPECT_FALSE(entries[15].event.hasPosition);
  // The duration is the time of the last entry.
  EXPECT_DOUBLE_EQ(script->duration(), 1.9);
}

struct BadScript {
  const char* text;
  const char* error;  // the logged error contains it
};

const BadScript kBadScripts[] = {
    {"0.1 down 0 1 2\n0.2 jump 0\n", "'bad.input' line 2: unknown event 'jump'"},
    {"0.1 down 0 x 2\n", "'bad.input' line 1: bad number 'x' for the x"},
    {"abc down 0 1 2\n", "'bad.input' line 1: bad number 'abc' for the time"},
    {"0.1 down 0 1 nan\n", "'bad.input' line 1: bad number 'nan' for the y"},
    {"# first\n0.5 down 0 1 2\n0.4 up 0 1 2\n",
     "'bad.input' line 3: the time 0.4 goes back before the previous event's 0.5"},
    {"0.1 key down Escape\n\n0.2 key up Esc\n", "'bad.input' line 3: unknown key 'Esc'"},
    {"0.1 key hold Escape\n", "line 1: unknown key action 'hold'"},
    {"0.1 down 0 1\n", "'bad.input' line 1: missing y"},
    {"0.1 up 0 1 2 3\n", "'bad.input' line 1: unexpected '3' at the end of the line"},
    {"0.1 mouse down 9\n", "line 1: the mouse button 9 is out of range (0 to 6)"},
    {"0.1 down -1 1 2\n", "line 1: the finger id -1 is out of range"},
    {"-1 down 0 1 2\n", "line 1: the time can't be negative"},
    {"0.1 text bad \\q escape\n", "line 1: unknown escape '\\q' in the text"},
    {"0.1\n", "line 1: missing event"},
};

TEST_F(ScriptedInputTest, RejectsABadScriptNamingTheLine) {
  for (const BadScript& bad : kBadScripts) {
    SCOPED_TRACE(bad.text);
    // Without this the errors of the earlier scripts would add to the count, which must be exactly
    // one for each bad script.
    engine::Log::ClearCaptured();
    EXPECT_FALSE(ScriptedInput::Parse(bad.text, "bad.input"));
    EXPECT_EQ(Count(LogLevel::Error), 1) << CapturedText();
    EXPECT_TRUE(Logged(LogLevel::Error, bad.error)) << CapturedText();
  }
}

TEST_F(ScriptedInputTest, LoadsAFile) {
  const std::string path = testing::TempDir() + "scripted_input_test.input";
  {
    // Binary mode keeps the bytes as written, with no line-ending translation on Windows.
    std::ofstream out(path, std::ios::binary);
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow: joined up, the 0 of "0 down" would become part of the last escape.
    out << "\xEF\xBB\xBF" "0 down 0 1 2\n0.1 up 0 1 2\n";  // a byte-order mark first reads like none
  }
  auto script = ScriptedInput::LoadFile(path);
  ASSERT_TRUE(script) << CapturedText();
  EXPECT_EQ(script->entries().size(), 2u);
  EXPECT_EQ(script->sourceName(), path);
  std::remove(path.c_str());

  // The same path again, now that the file is removed: loading gives null and an error naming the
  // path.
  EXPECT_FALSE(ScriptedInput::LoadFile(path));
  EXPECT_TRUE(Logged(LogLevel::Error, "Input script '" + path + "': can't open the file"));
}

TEST_F(ScriptedInputTest, ReplaysOnTheUnscaledFrameClock) {
  auto script = ScriptedInput::Parse(
      "0 down 0 10 20\n"
      "0.5 move 0 30 40\n"
      "0.5 up 0 30 40\n"
      "1.0 key press Escape\n"
      "1.0 text hi\n",
      "replay.input");
  ASSERT_TRUE(script);
  Time::set_timeScale(0.0f);  // a paused game still gets its input
  Input::AddSource(script);

  Step();  // frame 1: the clock reads 1/60, past 0
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Step(28);  // frame 29: 29/60 < 0.5
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Step();  // frame 30: 0.5
  // The move and the release are both due in this frame and merge into one Ended touch at the
  // final position. A down and an up for the same finger would have been spread over two frames.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(30, 40));
  Step(29);  // frame 59
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  Step();  // frame 60: 1.0; the release and what follows it wait a frame
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  // The key's release can't share a frame with its press, and the text comes after it in the
  // script. It waits as well, so the order of events is kept.
  EXPECT_EQ(Input::inputString(), "");
  // The script is finished once it has handed over its last entry, one frame before the game sees
  // the held-back release and text.
  EXPECT_TRUE(script->finished());
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_EQ(Input::inputString(), "hi");
}

TEST_F(ScriptedInputTest, TheClockStartsWhenTheScriptIsAdded) {
  auto script = ScriptedInput::Parse("0.1 key down Space\n", "late.input");
  ASSERT_TRUE(script);
  // A second passes before the script is added. If its clock counted from the start of the world,
  // the key would go down in the first frame after AddSource instead of the sixth, where 6/60
  // reaches 0.1.
  Step(60);
  Input::AddSource(script);
  Step(5);  // 5/60 < 0.1
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
}

}  // namespace
