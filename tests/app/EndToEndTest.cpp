// The game on the test title from start to a talk and a click, headless on
// the manual clock, played from tests/app/end-to-end.script: real start-up
// opens on the main menu, whose New game button opens a new game, whose
// title's Object Activation turns the player to the pier facing north; a
// click on the harbour master opens his conversation box, a click on the
// tide topic's line plays its clips to the end and gives the pier back, whose
// resume closes the box with nothing left to ask; a press and release on the
// bollard fires its Mouse Click trigger, whose Set View turns the player to
// the lighthouse. The same frames come from the
// script played into the application and from the program run on it (the
// ctest kestro_end_to_end_on_the_test_title names its shots folder).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "content/EventArgs.h"
#include "core/LayoutConstants.h"
#include "content/KVConversation.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "core/SurfaceRef.h"
#include "core/WaitCursorScope.h"
#include "game/CalloutTable.h"
#include "game/GameLogicSession.h"
#include "game/PlayerPreferences.h"
#include "game/SaveLoadScreen.h"
#include "game/SavedGameFiles.h"
#include "game/SavedGames.h"
#include "graphics/PixelReader.h"
#include "platform/Settings.h"
#include "host/MovieSource.h"
#include "host/PngFile.h"
#include "host/quickdraw/PictReader.h"
#include "host/raster/PixelBuffer.h"
#include "media/TextElement.h"
#include "media/TextListBox.h"
#include "platform/QuickTimeMovies.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "runtime/ExplorableAreaObject.h"
#include "runtime/MainMenuScreen.h"
#include "runtime/GameControl.h"
#include "runtime/GameStateHolder.h"
#include "runtime/Preferences.h"
#include "runtime/RuntimeContext.h"
#include "runtime/ScriptTimers.h"
#include "runtime/TopicItem.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PicturesAlone.h"
#include "tools/make-test-title-src/TestTitleConversationMedia.h"
#include "tools/make-test-title-src/TestTitleMenuMedia.h"
#include "tools/make-test-title-src/TestTitlePictures.h"
#include "tools/make-test-title-src/TestTitleSaveScreenMedia.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

constexpr const char* kEndToEndScript = KESTRO_SOURCE_DIR "/tests/app/end-to-end.script";
constexpr const char* kSaveAndLoadScript = KESTRO_SOURCE_DIR "/tests/app/save-and-load.script";
// Where the bollard is pressed, in the frame's (and, with the screen at the
// frame's corner, the game's) coordinates.
constexpr int32_t kPressX = 450;
constexpr int32_t kPressY = 320;
// Where the harbour master is clicked, and the tide topic's line in his box.
constexpr int32_t kMasterX = 100;
constexpr int32_t kMasterY = 230;
constexpr int32_t kTopicX = 80;
constexpr int32_t kTopicY = 311;

using kestro::test::MovieFrameAlone;
using kestro::test::PictFileAlone;
using kestro::test::PictureAlone;

// How many pixels of the frame's area differ from the picture drawn alone
// there (its top-left corner at the area's), leaving out the parts that
// other pictures cover.
int64_t AreaDifferences(const kestro::host::RgbImage& frame, const Rect& area, const PictureAlone& alone,
                        std::initializer_list<Rect> covered = {})
{
    int64_t differences = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            const Point point(x, y);
            if (std::any_of(covered.begin(), covered.end(), [&point](const Rect& r) { return r.Contains(point); })) {
                continue;
            }
            const uint32_t shown = frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) +
                                                static_cast<size_t>(x)] &
                                   0xFFFFFF;
            if (shown != alone(x - area.left, y - area.top)) ++differences;
        }
    }
    return differences;
}

// How many pixels of the view band differ from the picture drawn alone.
int64_t BandDifferences(const kestro::host::RgbImage& frame, const char* pictureName)
{
    const ViewPicture& picture = *std::find_if(kViewPictures.begin(), kViewPictures.end(), [pictureName](const ViewPicture& p) {
        return std::string(p.fName) == pictureName;
    });
    const Rect band(kViewCorner.x, kViewCorner.y, kViewCorner.x + kViewPictureWidth, kViewCorner.y + kViewPictureHeight);
    return AreaDifferences(frame, band, PictFileAlone(ViewPictureFile(picture), kViewPictureWidth, kViewPictureHeight));
}

// A frame's pixel, without its top byte.
uint32_t ShownAt(const kestro::host::RgbImage& frame, int32_t x, int32_t y)
{
    return frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)] &
           0xFFFFFF;
}

// Where the frame shows the picture alone, its top-left corner; none when
// it shows it nowhere.
std::optional<Point> FindPicture(const kestro::host::RgbImage& frame, const PictureAlone& alone, int32_t width,
                                 int32_t height)
{
    for (int32_t top = 0; top + height <= frame.height; ++top) {
        for (int32_t left = 0; left + width <= frame.width; ++left) {
            bool same = true;
            for (int32_t y = 0; same && y < height; ++y) {
                for (int32_t x = 0; same && x < width; ++x) same = ShownAt(frame, left + x, top + y) == alone(x, y);
            }
            if (same) return Point(left, top);
        }
    }
    return std::nullopt;
}

// The straight-alpha rule the box's backgrounds are drawn by: each colour
// byte of the picture over the one beneath by the picture's alpha a, as
// (s * a + d * (255 - a)) >> 8, where a of 0 keeps d and 255 takes s.
uint32_t OverByAlpha(kestro::host::Quad over, uint32_t under)
{
    const uint32_t a = kestro::host::QuadExtra(over);
    if (a == 0) return under & 0xFFFFFF;
    if (a == 255) return over & 0xFFFFFF;
    uint32_t mixed = 0;
    for (const int shift : {0, 8, 16}) {
        mixed |= ((((over >> shift) & 0xFF) * a + ((under >> shift) & 0xFF) * (255 - a)) >> 8) << shift;
    }
    return mixed;
}

using kestro::test::Between;

// The harbour master's box as the talking shot shows it, where the game put
// it: the marker (which stands 109 pixels right of the box's corner, on its
// top edge) holds its picture; every other pixel of the box is the new
// topics' background blended by its own alpha over the raised topics'
// background (the list group draws the other list's background beneath the
// current list), blended in turn over what lay beneath (the view picture
// alone in the band, below it what the opened shot shows), but
// in the box's rows, where the topic's line is written: there, pixels of the
// text colour and edge pixels between it and the background. The text colour
// shows nowhere outside the box. Drawn without translucency, the new topics'
// background stands opaque: nothing beneath it shows.
void CheckConversationBox(const kestro::host::RgbImage& frame, const fs::path& shots, const fs::path& title,
                          const char* viewPicture, bool translucent = true)
{
    const DialogPicture& background = kDialogPictures[0];
    const DialogPicture& otherBackground = kDialogPictures[1];
    const DialogPicture& marker = kDialogPictures[6];
    const std::string markerBytes = ReadHostFile(title / marker.fName);
    ASSERT_FALSE(markerBytes.empty()) << title;
    const std::optional<Point> markerAt =
        FindPicture(frame, PictFileAlone(markerBytes, marker.fWidth, marker.fHeight), marker.fWidth, marker.fHeight);
    ASSERT_TRUE(markerAt.has_value()) << "the box's marker";
    const Point origin(markerAt->x - 109, markerAt->y);
    EXPECT_EQ(origin.y, 285) << "the box's top";
    const Rect box(origin.x, origin.y, origin.x + background.fWidth, origin.y + background.fHeight);
    ASSERT_TRUE(box.left >= 0 && box.right <= frame.width && box.bottom <= frame.height) << box.left;
    const Rect markerArea(markerAt->x, markerAt->y, markerAt->x + marker.fWidth, markerAt->y + marker.fHeight);
    Rect rows = kBoxArea;
    rows.Offset(origin);

    const auto opened = kestro::host::ReadPng(shots / "opened.png");
    ASSERT_TRUE(opened.has_value());
    const ViewPicture& view =
        *std::find_if(kViewPictures.begin(), kViewPictures.end(),
                      [viewPicture](const ViewPicture& p) { return std::string(p.fName) == viewPicture; });
    const PictureAlone viewAlone = PictFileAlone(ViewPictureFile(view), kViewPictureWidth, kViewPictureHeight);
    const Rect band(kViewCorner.x, kViewCorner.y, kViewCorner.x + kViewPictureWidth,
                    kViewCorner.y + kViewPictureHeight);
    const uint32_t text = kestro::host::MakeQuad(kBoxTextGrey.red, kBoxTextGrey.green, kBoxTextGrey.blue);

    int64_t wrong = 0;
    int64_t textPixels = 0;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        for (int32_t x = box.left; x < box.right; ++x) {
            const Point point(x, y);
            if (markerArea.Contains(point)) continue;
            const uint32_t beneath =
                band.Contains(point) ? viewAlone(x - band.left, y - band.top) : ShownAt(*opened, x, y);
            // The other list's background lies beneath the current list's.
            const uint32_t underneath =
                OverByAlpha(DialogPicturePixel(otherBackground, x - origin.x, y - origin.y), beneath);
            const kestro::host::Quad own = DialogPicturePixel(background, x - origin.x, y - origin.y);
            const uint32_t expected = translucent ? OverByAlpha(own, underneath) : (own & 0xFFFFFF);
            const uint32_t shown = ShownAt(frame, x, y);
            if (shown == expected) continue;
            if (rows.Contains(point) && Between(shown, expected, text)) {
                if (shown == text) ++textPixels;
                continue;
            }
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the box that are neither its background over the view nor the topic's text";
    EXPECT_GT(textPixels, 0) << "the topic's line";
    int64_t textOutside = 0;
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            if (!box.Contains(Point(x, y)) && ShownAt(frame, x, y) == text) ++textOutside;
        }
    }
    EXPECT_EQ(textOutside, 0) << "pixels of the text colour outside the box";
}

// The main menu's pictures where the menu puts them: the left picture where
// the centre and the title leave it showing, the centre, the title at its
// start, and the button column at a time of its movie (the idle frame, or a
// time inside a button's rollover segment, which lights that button).
void CheckMenu(const kestro::host::RgbImage& frame, const fs::path& title, uint32_t buttonTime, const char* shot,
               bool resumeOverlay = false)
{
    const Rect overlay(MainMenuScreen::kResumeOverlayOrigin.x, MainMenuScreen::kResumeOverlayOrigin.y,
                       MainMenuScreen::kResumeOverlayOrigin.x + 168, MainMenuScreen::kResumeOverlayOrigin.y + 58);
    if (resumeOverlay) {
        EXPECT_EQ(AreaDifferences(frame, overlay, PictFileAlone(ReadHostFile(title / "menu-resume.pic"), 168, 58)), 0)
            << shot << ": the resume overlay";
    }
    const std::string left = ReadHostFile(title / "menu-left.pic");
    ASSERT_FALSE(left.empty()) << title;
    EXPECT_EQ(AreaDifferences(frame, MainMenuScreen::kLeftArea, PictFileAlone(left, 472, 480),
                              {MainMenuScreen::kCentreArea, MainMenuScreen::kTitleArea}),
              0)
        << shot << ": the left picture";
    EXPECT_EQ(AreaDifferences(frame, MainMenuScreen::kCentreArea, MovieFrameAlone(title / "menu-centre.mov", 0)), 0)
        << shot << ": the centre picture";
    EXPECT_EQ(AreaDifferences(frame, MainMenuScreen::kTitleArea, MovieFrameAlone(title / "menu-title.mov", 0)), 0)
        << shot << ": the title";
    EXPECT_EQ(AreaDifferences(frame, MainMenuScreen::kButtonColumn,
                              MovieFrameAlone(title / "menu-buttons.mov", buttonTime), {resumeOverlay ? overlay : Rect()}),
              0)
        << shot << ": the button column at " << buttonTime << " ms";
}

// A shot of the script: its name, the view picture in its band (none for
// the menu), and whether the band shows that picture alone (else the
// harbour master's box stands over it).
struct Shot {
    const char* fName;
    const char* fPicture;
    bool fBandAlone;
};

// The shots: the menu as it opens, the New game button lit under the
// pointer, the pier on opening, with the box open over it (its content
// checked where the game put it), given back after the topic, and the
// lighthouse after the click; title is the folder of the title the run
// played.
void CheckShots(const fs::path& shots, const fs::path& title)
{
    const Shot kShots[] = {{"menu", nullptr, false},
                           {"hover", nullptr, false},
                           {"opened", "pier-north.pic", true},
                           {"talking", "pier-north.pic", false},
                           {"listened", "pier-north.pic", true},
                           {"turned", "lighthouse.pic", true}};
    for (const Shot& shot : kShots) {
        const auto frame = kestro::host::ReadPng(shots / (std::string(shot.fName) + ".png"));
        ASSERT_TRUE(frame.has_value()) << shots << " " << shot.fName;
        ASSERT_EQ(frame->width, 640) << shot.fName;
        ASSERT_EQ(frame->height, 480) << shot.fName;
        if (shot.fPicture == nullptr) continue;
        const int64_t differences = BandDifferences(*frame, shot.fPicture);
        if (shot.fBandAlone) {
            EXPECT_EQ(differences, 0) << shot.fName;
        } else {
            CheckConversationBox(*frame, shots, title, shot.fPicture);
        }
    }
    const auto menu = kestro::host::ReadPng(shots / "menu.png");
    const auto hover = kestro::host::ReadPng(shots / "hover.png");
    ASSERT_TRUE(menu.has_value() && hover.has_value());
    CheckMenu(*menu, title, MainMenuScreen::kIdleFrame, "menu");
    CheckMenu(*hover, title, MainMenuScreen::kButtons[0].fRollover, "hover");
    EXPECT_GT(AreaDifferences(*hover, MainMenuScreen::kButtonColumn,
                              MovieFrameAlone(title / "menu-buttons.mov", MainMenuScreen::kIdleFrame)),
              0)
        << "the lit button differs from the idle frame";
}

// The save and load screens' items on the test title, in the frame: slot 0's
// text and marker; each next slot's lie kSlotRowSpacing lower. The caret
// stands at the end of the typed text, two pixels wide.
const Rect kFirstSlotText(200, 164, 460, 186);
const Rect kFirstSlotMarker(194, 164, 198, 186);
constexpr int32_t kCaretTop = 166;
constexpr int32_t kCaretBottom = 184;

Rect Moved(const Rect& rect, int32_t dx, int32_t dy)
{
    return Rect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
}

Rect SlotText(int32_t slot) { return Moved(kFirstSlotText, 0, slot * kSlotRowSpacing); }
Rect SlotMarker(int32_t slot) { return Moved(kFirstSlotMarker, 0, slot * kSlotRowSpacing); }

Rect FromPixelRect(const kestro::host::PixelRect& rect) { return Rect(rect.left, rect.top, rect.right, rect.bottom); }

// A slot text drawn alone as the screens draw it (white, the slot font, left,
// over the slot's rectangle) on the slot row's colour; its width in *width.
PictureAlone SlotTextAlone(const std::string& text, kestro::host::Quad row, int32_t* width)
{
    auto world = std::make_shared<SurfaceRef>();
    const Rect bounds(0, 0, kFirstSlotText.Width(), kFirstSlotText.Height());
    EXPECT_EQ(world->DrawWithMode(bounds, 1, PixelDepth(32), PixelFormat(), 0, 0), 1);
    world->FillAll(Color(kestro::host::QuadRed(row), kestro::host::QuadGreen(row), kestro::host::QuadBlue(row)));
    Font font;
    font.SetKind(Font::kCourierNewKind, 18, false, false, 0);
    TextElement element;
    element.SetTextAndFont(String(text.c_str()), font);
    *width = text.empty() ? 0 : static_cast<int32_t>(element.GetBounds().Width());
    element.SetColor(Color::FromStandard(0));
    element.SetAlignment(TextElement::kLeft);
    element.SetWrapWidth(static_cast<uint32_t>(2 * bounds.Width()));
    element.SetFrame(bounds);
    element.SetTextRect(bounds);
    EXPECT_TRUE(text.empty() || element.Draw(*world, Rect(), Rect(), RegionHolder()));
    return [world](int32_t x, int32_t y) { return PixelReader(*world).GetPixel(Point(x, y)).ToRGB24() & 0xFFFFFF; };
}

// A rectangle of one colour.
PictureAlone Filled(kestro::host::Quad colour)
{
    return [colour](int32_t, int32_t) { return colour & 0xFFFFFFu; };
}

// What a save or load screen shows: its picture over its area, each slot's
// name in its slot text's rectangle as drawn alone, the marker at the
// selected slot and, on the save screen, the caret at the end of the typed
// text in the selected slot (the selected slot's name unless fTyped says
// what was typed).
struct SlotScreenShot {
    const char* fName;
    const SlotScreenPicture& fPicture;
    std::array<std::string, 3> fSlotNames;
    int32_t fSelected;
    bool fCaret;
    const char* fTyped = nullptr;
};

// The caret's rectangle in the shot's selected slot.
Rect CaretRect(const SlotScreenShot& shot)
{
    const std::string typed =
        shot.fTyped != nullptr ? shot.fTyped : shot.fSlotNames[static_cast<size_t>(shot.fSelected)];
    int32_t width = 0;
    SlotTextAlone(typed, shot.fPicture.fRow, &width);
    const int32_t left = kFirstSlotText.left + width;
    return Rect(left, kCaretTop + shot.fSelected * kSlotRowSpacing, left + 2,
                kCaretBottom + shot.fSelected * kSlotRowSpacing);
}

void CheckSlotScreen(const kestro::host::RgbImage& frame, const fs::path& title, const SlotScreenShot& shot)
{
    const Rect area = FromPixelRect(kSlotScreenArea);
    const std::string picture = ReadHostFile(title / shot.fPicture.fName);
    ASSERT_FALSE(picture.empty()) << title / shot.fPicture.fName;
    const Rect marker = SlotMarker(shot.fSelected);
    const Rect selected = SlotText(shot.fSelected);
    EXPECT_EQ(AreaDifferences(frame, area, PictFileAlone(picture, area.Width(), area.Height()),
                              {selected, SlotText((shot.fSelected + 1) % 3), SlotText((shot.fSelected + 2) % 3),
                               marker}),
              0)
        << shot.fName << ": the screen's picture";
    EXPECT_EQ(AreaDifferences(frame, marker, Filled(kMarkerColour)), 0) << shot.fName << ": the marker";
    const Rect caret = shot.fCaret ? CaretRect(shot) : Rect();
    for (int32_t slot = 0; slot < 3; ++slot) {
        int32_t width = 0;
        const std::string& name = shot.fSlotNames[static_cast<size_t>(slot)];
        const PictureAlone text = SlotTextAlone(name, shot.fPicture.fRow, &width);
        const Rect box = SlotText(slot);
        const bool caretHere = shot.fCaret && slot == shot.fSelected;
        EXPECT_EQ(AreaDifferences(frame, box, text, {caretHere ? caret : Rect()}), 0)
            << shot.fName << ": slot " << slot << " shows \"" << name << "\"";
    }
    if (shot.fCaret) {
        EXPECT_EQ(AreaDifferences(frame, caret, Filled(kCaretColour)), 0) << shot.fName << ": the caret";
    }
}

// The same screen without a picture of its own, over whatever lies beneath
// it: in each slot's rectangle the pixels that the slot's name drawn alone
// fills with the text colour show that colour, and those it leaves clear do
// not; the marker and the caret stand as above.
void CheckSlotsOverAnything(const kestro::host::RgbImage& frame, const SlotScreenShot& shot)
{
    const uint32_t textColour = Color::FromStandard(0).ToRGB24() & 0xFFFFFF;
    const kestro::host::Quad ground = kestro::host::MakeQuad(0, 0, 0);
    const Rect caret = shot.fCaret ? CaretRect(shot) : Rect();
    for (int32_t slot = 0; slot < 3; ++slot) {
        int32_t width = 0;
        const std::string& name = shot.fSlotNames[static_cast<size_t>(slot)];
        const PictureAlone text = SlotTextAlone(name, ground, &width);
        const Rect box = SlotText(slot);
        int64_t textPixels = 0;
        int64_t missing = 0;
        int64_t stray = 0;
        for (int32_t y = box.top; y < box.bottom; ++y) {
            for (int32_t x = box.left; x < box.right; ++x) {
                if (shot.fCaret && caret.Contains(Point(x, y))) continue;
                const uint32_t alone = text(x - box.left, y - box.top);
                const bool shownAsText = ShownAt(frame, x, y) == textColour;
                if (alone == textColour) {
                    ++textPixels;
                    if (!shownAsText) ++missing;
                } else if (alone == (ground & 0xFFFFFF) && shownAsText) {
                    ++stray;
                }
            }
        }
        if (!name.empty()) {
            EXPECT_GT(textPixels, 0) << shot.fName << ": \"" << name << "\" drawn alone";
        }
        EXPECT_EQ(missing, 0) << shot.fName << ": slot " << slot << " shows \"" << name << "\"";
        EXPECT_EQ(stray, 0) << shot.fName << ": slot " << slot << " shows nothing but \"" << name << "\"";
    }
    EXPECT_EQ(AreaDifferences(frame, SlotMarker(shot.fSelected), Filled(kMarkerColour)), 0)
        << shot.fName << ": the marker";
    if (shot.fCaret) {
        EXPECT_EQ(AreaDifferences(frame, caret, Filled(kCaretColour)), 0) << shot.fName << ": the caret";
    }
}

// One delivery: the event's kind and the kind and object id of the object
// it reached.
struct Delivery {
    int32_t fEvent;
    int32_t fKind;
    int32_t fId;
    bool operator==(const Delivery&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Delivery& delivery)
{
    return out << "{" << delivery.fEvent << ", " << delivery.fKind << ", " << delivery.fId << "}";
}

// Whether every expected delivery comes in the trace, in this order.
bool InOrder(const std::vector<Delivery>& trace, const std::vector<Delivery>& expected)
{
    auto at = trace.begin();
    for (const Delivery& delivery : expected) {
        at = std::find(at, trace.end(), delivery);
        if (at == trace.end()) return false;
        ++at;
    }
    return true;
}

class EndToEndTest : public ShotsFixture {
protected:
    // Runs the program on the end-to-end script, on a screen of the size
    // given (none: the headless default), and checks its shots.
    void PlayAt(const char* screen)
    {
        Install();
        ASSERT_EQ(PlayScript(kEndToEndScript, screen), 0);
        CheckShots(Shots(), Installed());
    }
};

TEST_F(EndToEndTest, TheHarbourMasterIsHeardThenTheBollardTurnsThePlayerToTheLighthouse)
{
    // The title's opening is a callout.
    const CalloutDispatchScope callouts;
    Install();
    Start();
    fHost->Script().SetQuitWhenEmpty(false);
    ASSERT_NE(fApplication->Setup(Record()), 0);
    ASSERT_NE(fApplication->InitInstance(), 0) << fApplication->EndedAtStep();
    std::vector<Delivery> trace;
    fApplication->SetDispatchObserver([this, &trace](ScreenEvent& event) {
        RuntimeObject* target = event.GetTarget();
        const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
        if (target == nullptr && pointer != nullptr) {
            target = fApplication->RuntimeObjects()->HitTest(pointer->GetPoint(), event.GetKind());
        }
        if (target != nullptr) trace.push_back({event.GetKind(), target->GetKind(), target->GetObjectId()});
    });
    std::string error;
    const auto steps = kestro::host::InputScript::Parse(ReadHostFile(kEndToEndScript), &error);
    ASSERT_TRUE(steps.has_value()) << error;
    ScriptPlayer player(*fApplication, *fHost, Shots());

    // The script in its parts, each starting at a move to where a click goes.
    using Step = kestro::host::InputStep;
    const auto moveTo = [&steps](int32_t x, int32_t y) {
        return std::find_if(steps->begin(), steps->end(), [x, y](const Step& step) {
            return step.kind == Step::Kind::Move && step.x == x && step.y == y;
        });
    };
    const auto master = moveTo(kMasterX, kMasterY);
    const auto topic = moveTo(kTopicX, kTopicY);
    const auto click = moveTo(kPressX, kPressY);
    ASSERT_TRUE(master < topic && topic < click && click != steps->end());

    // Up to the click on the harbour master: New game on the main menu, and
    // the game is open on the pier.
    ASSERT_TRUE(player.Play(std::vector<Step>(steps->begin(), master), &error)) << error;
    RuntimeObjectTable& table = *fApplication->RuntimeObjects();
    ASSERT_NE(table.FirstOfKind(kTitleKind), nullptr);
    RuntimeObject* const node = table.FirstOfKind(kNodeKind);
    RuntimeObject* const location = table.FirstOfKind(kLocationKind);
    RuntimeObject* const viewPoint = table.FirstOfKind(kViewPointKind);
    RuntimeObject* const pier = table.FirstOfKind(kViewKind);
    auto* const bollard = dynamic_cast<ExplorableAreaObject*>(table.FirstOfKind(kExplorableAreaKind));
    ASSERT_TRUE(node != nullptr && location != nullptr && viewPoint != nullptr);
    ASSERT_TRUE(pier != nullptr && bollard != nullptr);
    const int32_t pierId = pier->GetObjectId();
    const int32_t bollardId = bollard->GetObjectId();
    List<KVTrigger*>& clicks = bollard->Triggers(KVTrigger::kMouseClick);
    ASSERT_FALSE(clicks.IsEmpty());
    ObjectRef<KVTrigger> bollardClick(*clicks.FirstRef());
    ASSERT_FALSE(bollardClick.IsNull());
    const int32_t titleId = table.FirstOfKind(kTitleKind)->GetObjectId();
    EXPECT_EQ(table.FirstOfKind(kMainMenuKind), nullptr) << "the new game takes the menu away";
    EXPECT_TRUE(InOrder(trace, {{kActivationEvent, kMainMenuKind, 0},
                                {kMouseDownEvent, kMainMenuKind, 0},
                                {kActivationEvent, kTitleKind, titleId},
                                {kActivationEvent, kActionRunnerKind, 0},
                                {kActivationEvent, kNodeKind, node->GetObjectId()},
                                {kActivationEvent, kLocationKind, location->GetObjectId()},
                                {kActivationEvent, kViewPointKind, viewPoint->GetObjectId()},
                                {kActivationEvent, kViewKind, pierId},
                                {kActivationEvent, kExplorableAreaKind, bollardId}}))
        << testing::PrintToString(trace);
    trace.clear();

    // The harbour master clicked: his conversation box opens with a topic
    // item for each of his enabled topics, and the tide's line is listed
    // among the new topics.
    ASSERT_TRUE(player.Play(std::vector<Step>(master, topic), &error)) << error;
    RuntimeObject* const character = table.FirstOfKind(kCharacterKind);
    RuntimeObject* const box = table.FirstOfKind(kConversationBoxKind);
    ASSERT_TRUE(character != nullptr && box != nullptr);
    RuntimeObject* tide = nullptr;
    for (RuntimeObject* const item : table.Snapshot(kTopicItemKind)) {
        const auto* const conversation = dynamic_cast<const KVConversation*>(item->GetDefinition());
        if (conversation != nullptr && std::string(conversation->GetName().Text()) == "Ask about the tide") tide = item;
    }
    ASSERT_NE(tide, nullptr);
    const int32_t tideId = tide->GetObjectId();
    const int32_t boxId = box->GetObjectId();
    ObjectRef<KVConversation> tideTopic = FindContent<KVConversation>(tideId);
    ASSERT_FALSE(tideTopic.IsNull());
    EXPECT_TRUE(InOrder(trace, {{kMouseDownEvent, kCharacterKind, character->GetObjectId()},
                                {kActivationEvent, kConversationBoxKind, boxId},
                                {kActivationEvent, kTopicItemKind, tideId},
                                {kCommandEvent, kConversationBoxKind, boxId},
                                {kCommandEvent, kTopicItemKind, tideId}}))
        << testing::PrintToString(trace);
    EXPECT_NE(box->GetState(), 0);
    EXPECT_EQ(std::string(NewTopicsList()->TextForData(static_cast<uintptr_t>(tideId)).Text()), "Ask about the tide");
    // Each topic list has its tab along the top of the box.
    const std::optional<Point> boxAt = box->Position();
    ASSERT_TRUE(boxAt.has_value());
    EXPECT_EQ(NewTopicsList()->TabRect(), Rect(boxAt->x + 10, boxAt->y, boxAt->x + 102, boxAt->y + 12));
    EXPECT_EQ(RaisedTopicsList()->TabRect(), Rect(boxAt->x + 110, boxAt->y, boxAt->x + 202, boxAt->y + 12));
    trace.clear();

    // Translucency switched on the options screen and play resumed from the
    // menu: the open box changes as it stands, nothing made again. Off, its
    // backgrounds are drawn opaque; on again, blended as before.
    Preferences& preferences = *fApplication->Settings();
    ASSERT_TRUE(preferences.Translucency());
    for (const bool translucent : {false, true}) {
        const std::string shot = translucent ? "blended-box" : "opaque-box";
        const auto lines = kestro::host::InputScript::Parse(
            "move 600 10\npress\nrelease\nwait 100\nmove 500 290\npress\nrelease\nwait 100\n"
            "move 320 430\npress\nrelease\nwait 50\nmove 120 430\npress\nrelease\nwait 100\n"
            "move 500 240\npress\nrelease\nwait 100\nshot " + shot + "\n",
            &error);
        ASSERT_TRUE(lines.has_value()) << error;
        ASSERT_TRUE(player.Play(*lines, &error)) << error;
        EXPECT_EQ(preferences.Translucency(), translucent);
        EXPECT_EQ(table.FirstOfKind(kConversationBoxKind), box);
        const auto frame = kestro::host::ReadPng(Shots() / (shot + ".png"));
        ASSERT_TRUE(frame.has_value()) << shot;
        SCOPED_TRACE(shot);
        CheckConversationBox(*frame, Shots(), Installed(), "pier-north.pic", translucent);
    }
    trace.clear();

    // The tide's line clicked: the box steps aside while the topic's clips
    // play one after the other on the manual clock; after the last the
    // topic hears back, the pier is given back unchanged and the topic is
    // now in the game's conversation history. With every topic told and the
    // master holding nothing back, the pier's resume closes the box.
    const auto wait = std::find_if(topic, click, [](const Step& step) { return step.kind == Step::Kind::Wait; });
    ASSERT_NE(wait, click);
    ASSERT_TRUE(player.Play(std::vector<Step>(topic, wait), &error)) << error;
    EXPECT_NE(table.FirstOfKind(kAssetSequenceKind), nullptr) << "the clips wait for the clock";
    ASSERT_TRUE(player.Play(std::vector<Step>(wait, click), &error)) << error;
    EXPECT_TRUE(InOrder(trace, {{kMouseDownEvent, kTopicItemKind, tideId},
                                {kCommandEvent, kConversationBoxKind, boxId},
                                {kActivationEvent, kAssetSequenceKind, 0},
                                {kHook15Event, kAssetSequenceKind, 0},
                                {kHook15Event, kAssetSequenceKind, 0},
                                {kHook14Event, kTopicItemKind, tideId},
                                {kSuspendEvent, kViewKind, pierId},
                                {kDeactivationEvent, kConversationBoxKind, boxId}}))
        << testing::PrintToString(trace);
    EXPECT_TRUE(InOrder(trace, {{kHook14Event, kTopicItemKind, tideId}, {kDeactivationEvent, kAssetSequenceKind, 0}}))
        << testing::PrintToString(trace);
    EXPECT_EQ(table.FirstOfKind(kAssetSequenceKind), nullptr);
    EXPECT_EQ(table.FirstOfKind(kViewKind), pier);
    EXPECT_EQ(table.FirstOfKind(kConversationBoxKind), nullptr);
    EXPECT_FALSE(NewTopicsList()->ContainsData(static_cast<uintptr_t>(tideId)));
    ObjectRef<KVConversationHistory> history =
        fApplication->GameStateHolder()->Definition()->GetConversationHistory();
    ASSERT_FALSE(history.IsNull());
    const ConversationVisit* const visit = history->Find(tideTopic.Get());
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(visit->GetVisits(), 1u);
    history = ObjectRef<KVConversationHistory>();
    tideTopic = ObjectRef<KVConversation>();
    trace.clear();

    // The click on the bollard, and every pass until the queue is empty.
    ASSERT_TRUE(player.Play(std::vector<Step>(click, steps->end()), &error)) << error;
    EXPECT_TRUE(fApplication->RunQueue()->IsEmpty());
    RuntimeObject* const lighthouse = table.FirstOfKind(kViewKind);
    ASSERT_NE(lighthouse, nullptr);
    const int32_t lighthouseId = lighthouse->GetObjectId();
    EXPECT_TRUE(InOrder(trace, {{kMouseDownEvent, kExplorableAreaKind, bollardId},
                                {kActivationEvent, kActionRunnerKind, 0},
                                {kActivationEvent, kActionRunnerKind, 0},
                                {kDeactivationEvent, kViewKind, pierId},
                                {kDeactivationEvent, kExplorableAreaKind, bollardId},
                                {kActivationEvent, kViewKind, lighthouseId}}))
        << testing::PrintToString(trace);
    // The trigger holds where the press was.
    ASSERT_GE(bollardClick->GetEventArgs().Count(), 2u);
    EXPECT_EQ(GetEventParamName(0, KVTrigger::kMouseClick).Text(), std::string("XCoord"));
    EXPECT_EQ(GetEventParamName(1, KVTrigger::kMouseClick).Text(), std::string("YCoord"));
    const EventArgs& args = bollardClick->GetEventArgs();
    EXPECT_EQ(args.GetValue(EventParamRef(0)), kPressX);
    EXPECT_EQ(args.GetValue(EventParamRef(1)), kPressY);
    // Only the view changed: the lighthouse stands in the table beside the
    // same node, location and view point, and the pier's bollard is gone
    // (the lighthouse's own beacon may stand there).
    EXPECT_NE(lighthouseId, pierId);
    auto* const shown = dynamic_cast<KVView*>(lighthouse->GetDefinition());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown->GetFirstAsset()->GetFileName().Text()), "lighthouse.pic");
    EXPECT_EQ(table.FirstOfKind(kNodeKind), node);
    EXPECT_EQ(table.FirstOfKind(kLocationKind), location);
    EXPECT_EQ(table.FirstOfKind(kViewPointKind), viewPoint);
    // The bollard went with the pier; the lighthouse has explorables of its own.
    for (RuntimeObject* const area : table.Snapshot(kExplorableAreaKind)) EXPECT_NE(area->GetObjectId(), bollardId);
    bollardClick = ObjectRef<KVTrigger>();
    fApplication->SetDispatchObserver({});

    CheckShots(Shots(), Installed());
    fApplication->ExitInstance();
    fApplication->Shutdown();
}

// The save and load run, played from tests/app/save-and-load.script: the
// lighthouse's arrival starts a one-shot timer of 10,000 ms; a second later
// Alt+S saves in place, the typed name and Return save into slot 0 and give
// the lighthouse back; the player walks back to the pier and half a second
// passes; the main menu's Load Game button opens the load screen on slot 0
// and Return loads it.
class SaveAndLoadTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        Install(TitleEdits());
        setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
        Start();
        fHost->Script().SetQuitWhenEmpty(false);
        fApplication->SetPreferencesFactory([] { return std::make_unique<PlayerPreferences>(); });
        fApplication->SetGameSession(std::make_unique<GameLogicSession>(*fApplication));
        ASSERT_NE(fApplication->Setup(Record()), 0);
        ASSERT_NE(fApplication->InitInstance(), 0) << fApplication->EndedAtStep();
        std::string error;
        const auto steps = kestro::host::InputScript::Parse(ReadHostFile(kSaveAndLoadScript), &error);
        ASSERT_TRUE(steps.has_value()) << error;
        fSteps = *steps;
        fPlayer.emplace(*fApplication, *fHost, Shots());
    }
    void TearDown() override
    {
        if (fApplication != nullptr) {
            fApplication->ExitInstance();
            fApplication->Shutdown();
        }
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        EndToEndTest::TearDown();
    }
    // The edits of the title the run plays; none: the test title itself.
    virtual Edits TitleEdits() const { return {}; }
    // The steps up to and with the shot after the save, and the rest.
    std::vector<kestro::host::InputStep>::const_iterator AfterSave() const
    {
        const auto shot = std::find_if(fSteps.begin(), fSteps.end(), [](const kestro::host::InputStep& step) {
            return step.kind == kestro::host::InputStep::Kind::Shot && step.name == "after-save";
        });
        return shot == fSteps.end() ? shot : shot + 1;
    }
    bool Play(std::vector<kestro::host::InputStep>::const_iterator from,
              std::vector<kestro::host::InputStep>::const_iterator to, std::string* error)
    {
        return fPlayer->Play(std::vector<kestro::host::InputStep>(from, to), error);
    }
    // The timers of the game state (id, time left, flag), as last captured.
    std::vector<std::tuple<int32_t, uint32_t, int32_t>> HeldTimers() const
    {
        std::vector<std::tuple<int32_t, uint32_t, int32_t>> timers;
        List<TimedEntry> entries;
        fApplication->GameStateHolder()->GetScriptTimers(entries);
        for (uint32_t i = 0; i < entries.Count(); ++i) {
            const TimedEntry& entry = *entries.RefAtIndex(i);
            timers.emplace_back(entry.fId, entry.fMilliseconds, entry.fFlag);
        }
        return timers;
    }
    // The inventory items the game state holds, and those live.
    std::vector<int32_t> HeldInventory() const
    {
        List<int32_t> items;
        fApplication->GameStateHolder()->GetInventoryItems(items);
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < items.Count(); ++i) ids.push_back(*items.RefAtIndex(i));
        return ids;
    }
    std::vector<int32_t> LiveInventory() const
    {
        std::vector<int32_t> ids;
        for (RuntimeObject* const item : fApplication->RuntimeObjects()->Snapshot(kInventoryItemKind)) {
            if (item->GetDefinition() != nullptr) ids.push_back(item->GetObjectId());
        }
        return ids;
    }
    std::string ShownPicture() const
    {
        RuntimeObject* const view = fApplication->RuntimeObjects()->FirstOfKind(kViewKind);
        const auto* const shown = view != nullptr ? dynamic_cast<KVView*>(view->GetDefinition()) : nullptr;
        return shown != nullptr ? shown->GetFirstAsset()->GetFileName().Text() : "";
    }
    std::vector<uint32_t> ShotPixels(const char* name) const
    {
        const auto frame = kestro::host::ReadPng(Shots() / (std::string(name) + ".png"));
        EXPECT_TRUE(frame.has_value()) << name;
        return frame.has_value() ? frame->pixels : std::vector<uint32_t>();
    }
    int64_t ShotBandDifferences(const char* name, const char* picture) const
    {
        const auto frame = kestro::host::ReadPng(Shots() / (std::string(name) + ".png"));
        EXPECT_TRUE(frame.has_value()) << name;
        return frame.has_value() ? BandDifferences(*frame, picture) : -1;
    }

    const CalloutDispatchScope fCallouts;
    std::vector<kestro::host::InputStep> fSteps;
    std::optional<ScriptPlayer> fPlayer;
};

using OneShotTimers = std::vector<std::tuple<int32_t, uint32_t, int32_t>>;

// Alt+S captures the lighthouse with 9,000 ms left on its timer; the typed
// name and Return write the slot's file and give the same frame back.
TEST_F(SaveAndLoadTest, AltSAndTheTypedNameSaveTheLighthouseIntoSlotZero)
{
    std::string error;
    ASSERT_NE(AfterSave(), fSteps.end());
    ASSERT_TRUE(Play(fSteps.begin(), AfterSave(), &error)) << error;
    EXPECT_FALSE(IsSaveLoadScreenOpen());
    EXPECT_EQ(CheckSavedGameFile("U:\\SAVE.k"), SavedGameCheck::kPlayable);
    EXPECT_EQ(HeldTimers(), (OneShotTimers{{8, 9000u, 0}}));
    EXPECT_EQ(ShownPicture(), "lighthouse.pic");
    EXPECT_EQ(ShotBandDifferences("saved", "lighthouse.pic"), 0);
    EXPECT_EQ(ShotPixels("after-save"), ShotPixels("saved")) << "the save gives the same frame back";
    // The slot's name is in the settings already, not only at exit.
    const Settings stored(String(""), String(PlayerPreferences::kPublisher));
    const String section(PlayerPreferences::kSection);
    EXPECT_EQ(std::string(stored.ReadText(section, String("Game Save Name0")).Text()), "SAVE");

    // A save ends with a pointer update for no object that carries the time
    // of the save, not where the pointer stands.
    EventQueue queue;
    ASSERT_TRUE(SaveGameToFile(String("U:\\AGAIN.k"), queue));
    ASSERT_EQ(queue.Count(), 1u);
    const auto* const update = dynamic_cast<const PointTargetEvent*>(queue.EventAt(0));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->Value(), 1);
    EXPECT_EQ(update->GetTarget(), nullptr);
    EXPECT_EQ(update->GetPoint(), Point(static_cast<int32_t>(Milliseconds::Now().Value()), 0));
    EXPECT_NE(update->GetPoint(), CurrentRuntimeContext().PointerPosition());
}

// The save screen opened by Alt+S shows its empty slots with the marker and
// the caret at slot 0, and each key typed changes the name in the very next
// frame: A, then AB, then A again after Backspace; Alt+S itself types
// nothing.
TEST_F(SaveAndLoadTest, TheSaveScreenShowsTheNameAsItIsTypedKeyByKey)
{
    std::string error;
    ASSERT_NE(AfterSave(), fSteps.end());
    ASSERT_TRUE(Play(fSteps.begin(), AfterSave(), &error)) << error;
    const SlotScreenPicture& save = kSlotScreenPictures[0];
    const SlotScreenShot kShots[] = {{"save-screen", save, {"", "", ""}, 0, true},
                                     {"typed-a", save, {"A", "", ""}, 0, true},
                                     {"typed-ab", save, {"AB", "", ""}, 0, true},
                                     {"typed-a-again", save, {"A", "", ""}, 0, true},
                                     {"typed-save", save, {"SAVE", "", ""}, 0, true}};
    for (const SlotScreenShot& shot : kShots) {
        const auto frame = kestro::host::ReadPng(Shots() / (std::string(shot.fName) + ".png"));
        ASSERT_TRUE(frame.has_value()) << shot.fName;
        CheckSlotScreen(*frame, Installed(), shot);
    }
}

// Loading slot 0 after the walk back to the pier puts back the lighthouse
// without the notebook, which the saved game does not remember, the key and
// the lantern in the inventory (the lantern joins the inventory bar when the
// lighthouse enables it) and the timer with the 9,000 ms it had when saved,
// although it ran on after the save.
TEST_F(SaveAndLoadTest, LoadingSlotZeroPutsBackTheViewTheItemAndTheTimeLeft)
{
    std::string error;
    // The walk back to the pier, and then the load.
    const auto walked = std::find_if(fSteps.begin(), fSteps.end(), [](const kestro::host::InputStep& step) {
        return step.kind == kestro::host::InputStep::Kind::Shot && step.name == "walked";
    });
    ASSERT_NE(AfterSave(), fSteps.end());
    ASSERT_NE(walked, fSteps.end());
    const auto escape = walked + 1;
    ASSERT_TRUE(Play(fSteps.begin(), AfterSave(), &error)) << error;
    const std::vector<int32_t> saved = HeldInventory();
    ASSERT_EQ(saved.size(), 2u) << "the key and the lantern";
    ASSERT_TRUE(Play(AfterSave(), escape, &error)) << error;
    EXPECT_EQ(ShownPicture(), "pier-north.pic");
    EXPECT_EQ(ShotBandDifferences("walked", "pier-north.pic"), 0);
    CurrentGameSession()->CaptureGameState(*fApplication->RunQueue());
    ASSERT_EQ(HeldTimers().size(), 1u);
    EXPECT_LT(std::get<1>(HeldTimers()[0]), 8600u) << "the timer ran on after the save";

    ASSERT_TRUE(Play(escape, fSteps.cend(), &error)) << error;
    EXPECT_EQ(ShownPicture(), "lighthouse.pic");
    for (const int32_t id : saved) EXPECT_THAT(LiveInventory(), testing::Contains(id));
    CurrentGameSession()->CaptureGameState(*fApplication->RunQueue());
    const auto timers = HeldTimers();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(std::get<0>(timers[0]), 8);
    // At most the 50 ms played since the load have run off.
    EXPECT_LE(std::get<1>(timers[0]), 9000u);
    EXPECT_GE(std::get<1>(timers[0]), 8950u);
    // The load screen showed the slot saved into, selected, and the others
    // empty.
    const auto loadScreen = kestro::host::ReadPng(Shots() / "load-screen.png");
    ASSERT_TRUE(loadScreen.has_value());
    CheckSlotScreen(*loadScreen, Installed(), {"load-screen", kSlotScreenPictures[1], {"SAVE", "", ""}, 0, false});
    EXPECT_EQ(ShotBandDifferences("loaded", "lighthouse.pic"), 0);
    EXPECT_EQ(ShotPixels("loaded"), ShotPixels("lighthouse"));
    EXPECT_NE(ShotPixels("loaded"), ShotPixels("saved")) << "the notebook is not put back";
}

// The player's roads from the main menu, after the save of the save and load
// run: each road is a script of its own, played into the application.
class MenuRoadsTest : public SaveAndLoadTest {
protected:
    // Plays the save and load run up to and with the save into slot 0.
    void Save()
    {
        std::string error;
        ASSERT_NE(AfterSave(), fSteps.end());
        ASSERT_TRUE(Play(fSteps.begin(), AfterSave(), &error)) << error;
    }
    // Ends the run and starts a second one over the same data folder, with
    // the settings the first one left: a restart of the program.
    void Restart()
    {
        fPlayer.reset();
        fApplication->ExitInstance();
        fApplication->Shutdown();
        kestro::host::FileSettingsStore kept;
        CopySettings(fHost->GetSettings(), kept);
        fApplication.reset();
        Start();
        CopySettings(kept, fHost->GetSettings());
        fHost->Script().SetQuitWhenEmpty(false);
        fApplication->SetPreferencesFactory([] { return std::make_unique<PlayerPreferences>(); });
        fApplication->SetGameSession(std::make_unique<GameLogicSession>(*fApplication));
        ASSERT_NE(fApplication->Setup(Record()), 0);
        ASSERT_NE(fApplication->InitInstance(), 0) << fApplication->EndedAtStep();
        fPlayer.emplace(*fApplication, *fHost, Shots());
    }
    // Plays the lines of a script.
    void PlayLines(const std::string& lines)
    {
        std::string error;
        const auto steps = kestro::host::InputScript::Parse(lines, &error);
        ASSERT_TRUE(steps.has_value()) << error;
        ASSERT_TRUE(fPlayer->Play(*steps, &error)) << error;
    }
    std::optional<kestro::host::RgbImage> ShotImage(const char* name) const
    {
        auto frame = kestro::host::ReadPng(Shots() / (std::string(name) + ".png"));
        EXPECT_TRUE(frame.has_value()) << name;
        return frame;
    }
    static void CopySettings(const kestro::host::SettingsStore& from, kestro::host::SettingsStore& to)
    {
        for (const auto root : {kestro::host::SettingsRoot::CurrentUser, kestro::host::SettingsRoot::LocalMachine}) {
            CopyKey(from, to, root, "");
        }
    }
    static void CopyKey(const kestro::host::SettingsStore& from, kestro::host::SettingsStore& to,
                        kestro::host::SettingsRoot root, const std::string& key)
    {
        if (!key.empty()) to.CreateKey(root, key);
        for (const std::string& name : from.ValueNames(root, key)) {
            if (const auto value = from.QueryValue(root, key, name)) to.SetValue(root, key, name, *value);
        }
        for (const std::string& sub : from.SubKeys(root, key)) CopyKey(from, to, root, key.empty() ? sub : key + "\\" + sub);
    }
};

// Where the main menu's buttons are clicked.
constexpr const char* kClickLoadGame = "move 500 140\npress\nrelease\nwait 50\n";

// After a restart, Load Game on the start-up menu shows the slot saved in
// the first run, and Return loads it: the lighthouse is back.
TEST_F(MenuRoadsTest, LoadGameFromTheStartUpMenuAfterARestartLoadsTheSave)
{
    Save();
    Restart();
    PlayLines(std::string(kClickLoadGame) + "shot load-screen\nkey Return\nwait 50\nshot loaded\n");
    const auto loadScreen = ShotImage("load-screen");
    ASSERT_TRUE(loadScreen.has_value());
    CheckSlotScreen(*loadScreen, Installed(), {"load-screen", kSlotScreenPictures[1], {"SAVE", "", ""}, 0, false});
    EXPECT_EQ(ShownPicture(), "lighthouse.pic");
    EXPECT_EQ(ShotBandDifferences("loaded", "lighthouse.pic"), 0);
}

// Escape on the load screen opened from the start-up menu gives the menu
// back, and its buttons work: Load Game opens the load screen again.
TEST_F(MenuRoadsTest, CancellingTheLoadScreenOfTheStartUpMenuGivesTheMenuBack)
{
    Save();
    Restart();
    PlayLines(std::string(kClickLoadGame) + "key Escape\nwait 50\nmove 10 470\nwait 50\nshot cancelled\n" +
              kClickLoadGame + "shot again\n");
    const auto cancelled = ShotImage("cancelled");
    ASSERT_TRUE(cancelled.has_value());
    CheckMenu(*cancelled, Installed(), MainMenuScreen::kIdleFrame, "cancelled");
    const auto again = ShotImage("again");
    ASSERT_TRUE(again.has_value());
    CheckSlotScreen(*again, Installed(), {"again", kSlotScreenPictures[1], {"SAVE", "", ""}, 0, false});
}

// The menu's two screens, each opened by its button and left by Escape or
// by a click on its back button: the screen's picture over the frame with
// the back button's picture on it, then the menu again, whose buttons work.
struct ScreenRoad {
    const char* fName;
    size_t fScreen;  // in kMenuScreens
    int32_t fButtonY;
    bool fEscape;    // else a click on the back button
};

class MenuScreensTest : public MenuRoadsTest, public testing::WithParamInterface<ScreenRoad> {};

TEST_P(MenuScreensTest, TheScreenShowsAndLeadsBackToTheMenu)
{
    const ScreenRoad& road = GetParam();
    const MenuScreenMedia& screen = kMenuScreens[road.fScreen];
    const Rect back(screen.fBack.left, screen.fBack.top, screen.fBack.right, screen.fBack.bottom);
    const Point backCentre = back.Center();
    const std::string leave = road.fEscape ? "key Escape\n"
                                           : "move " + std::to_string(backCentre.x) + " " +
                                                 std::to_string(backCentre.y) + "\npress\nrelease\n";
    PlayLines("move 500 " + std::to_string(road.fButtonY) + "\npress\nrelease\nwait 100\nshot screen\n" + leave +
              "wait 100\nmove 10 470\nwait 50\nshot back\n" + kClickLoadGame + "shot load-screen\n");
    const auto shown = ShotImage("screen");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(AreaDifferences(*shown, MainMenuScreen::kScreenArea,
                              PictFileAlone(ReadHostFile(Installed() / screen.fPicture), 640, 480), {back}),
              0)
        << "the screen's picture";
    EXPECT_EQ(AreaDifferences(*shown, back,
                              PictFileAlone(ReadHostFile(Installed() / screen.fBackPicture), back.Width(),
                                            back.Height())),
              0)
        << "the back button";
    const auto menu = ShotImage("back");
    ASSERT_TRUE(menu.has_value());
    CheckMenu(*menu, Installed(), MainMenuScreen::kIdleFrame, "back");
    const auto loadScreen = ShotImage("load-screen");
    ASSERT_TRUE(loadScreen.has_value());
    CheckSlotScreen(*loadScreen, Installed(), {"load-screen", kSlotScreenPictures[1], {"", "", ""}, 0, false});
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScreensTest,
                         testing::Values(ScreenRoad{"OptionsLeftByEscape", 0, 290, true},
                                         ScreenRoad{"OptionsLeftByTheBackButton", 0, 290, false},
                                         ScreenRoad{"SecondScreenLeftByEscape", 1, 345, true},
                                         ScreenRoad{"SecondScreenLeftByTheBackButton", 1, 345, false}),
                         [](const testing::TestParamInfo<ScreenRoad>& info) { return std::string(info.param.fName); });

// Save Game on the menu over the game: the save screen takes the name into
// the next slot, and the menu comes back, offering to resume; Resume gives
// the lighthouse back. The load screen opened in play and left with Escape
// brings the menu too, now offering to resume the game behind it.
TEST_F(MenuRoadsTest, SaveGameOnTheMenuAndALoadLeftInPlayGiveTheMenuBack)
{
    Save();
    PlayLines("move 600 10\npress\nrelease\nwait 50\nmove 500 190\npress\nrelease\nwait 50\n"
              "key Down\nkey T\nkey W\nkey O\nkey Return\nwait 50\nmove 10 470\nwait 50\nshot menu-again\n"
              "move 500 240\npress\nrelease\nwait 50\nshot resumed\n");
    EXPECT_EQ(CheckSavedGameFile("U:\\TWO.k"), SavedGameCheck::kPlayable);
    const auto menu = ShotImage("menu-again");
    ASSERT_TRUE(menu.has_value());
    CheckMenu(*menu, Installed(), MainMenuScreen::kIdleFrame, "menu-again", true);
    EXPECT_EQ(ShownPicture(), "lighthouse.pic");
    EXPECT_EQ(ShotBandDifferences("resumed", "lighthouse.pic"), 0);

    SetResumeAvailable(0);
    CurrentGameSession()->OpenLoadScreen(*fApplication->RunQueue());
    PlayLines("wait 50\nkey Escape\nwait 50\nmove 10 470\nwait 50\nshot load-left\n"
              "move 500 240\npress\nrelease\nwait 50\nshot resumed-again\n");
    const auto left = ShotImage("load-left");
    ASSERT_TRUE(left.has_value());
    CheckMenu(*left, Installed(), MainMenuScreen::kIdleFrame, "load-left", true);
    EXPECT_EQ(ShownPicture(), "lighthouse.pic");
    EXPECT_EQ(ShotBandDifferences("resumed-again", "lighthouse.pic"), 0);
}

// New game on the menu over an open game asks whether to save it first;
// whatever the answer, the new game starts on the pier: No starts it at
// once; Yes saves a saved game in place, and a new game (never saved) on
// the save screen, whose Return saves it under the typed name.
struct NewGameRoad {
    const char* fName;
    bool fSavedBefore;          // the game was saved (Alt+S) before
    kestro::host::DialogResult fAnswer;
    const char* fSaveScreen;    // lines played on the save screen
    const char* fSavedAs;       // the saved game it writes, or null
};

class NewGameOverAGameTest : public MenuRoadsTest, public testing::WithParamInterface<NewGameRoad> {};

TEST_P(NewGameOverAGameTest, TheNewGameStartsOnThePier)
{
    const NewGameRoad& road = GetParam();
    if (road.fSavedBefore) {
        Save();
    } else {
        PlayLines("move 500 95\npress\nrelease\nwait 500\nmove 450 320\npress\nrelease\nwait 500\n");
        ASSERT_EQ(ShownPicture(), "lighthouse.pic");
    }
    fHost->Answers().QueueAnswer(road.fAnswer);
    PlayLines(std::string("move 600 10\npress\nrelease\nwait 50\nmove 500 95\npress\nrelease\nwait 100\n") +
              road.fSaveScreen + "wait 500\nshot new-game\n");
    EXPECT_THAT(Messages(), testing::Contains(testing::HasSubstr("Save the game")));
    if (road.fSavedAs != nullptr) {
        EXPECT_EQ(CheckSavedGameFile(road.fSavedAs), SavedGameCheck::kPlayable);
    }
    EXPECT_EQ(ShownPicture(), "pier-north.pic");
    EXPECT_EQ(ShotBandDifferences("new-game", "pier-north.pic"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NewGameOverAGameTest,
    testing::Values(NewGameRoad{"NotSaved", true, kestro::host::DialogResult::No, "", nullptr},
                    NewGameRoad{"SavedInPlace", true, kestro::host::DialogResult::Yes, "", "U:\\SAVE.k"},
                    NewGameRoad{"SavedOnTheSaveScreen", false, kestro::host::DialogResult::Yes,
                                "key N\nkey E\nkey W\nkey Return\nwait 100\n", "U:\\NEW.k"},
                    NewGameRoad{"SaveScreenLeft", false, kestro::host::DialogResult::Yes, "key Escape\nwait 100\n",
                                nullptr}),
    [](const testing::TestParamInfo<NewGameRoad>& info) { return std::string(info.param.fName); });

// The saved game of slot 0 damaged after the save, then loaded after a
// restart from the start-up menu's load screen: cut to a length, or one byte
// inverted (the first and last bytes of the header's free-list root, class
// count and next object ID). Each is refused with the load-failed message:
// nothing of it is loaded, the file stays as it was, the load screen stays
// up and the slot keeps its name.
struct SaveDamage {
    const char* fName;
    bool fCut;      // cut to fAt bytes; otherwise the byte at fAt inverted
    size_t fAt;
};

class DamagedSaveTest : public MenuRoadsTest, public testing::WithParamInterface<SaveDamage> {};

TEST_P(DamagedSaveTest, IsRefusedWithTheLoadFailedMessageAndKeepsItsSlot)
{
    const SaveDamage& damage = GetParam();
    Save();
    const fs::path save = User() / "SAVE.k";
    std::string bytes = ReadHostFile(save);
    ASSERT_LT(damage.fAt, bytes.size());
    if (damage.fCut) {
        bytes.resize(damage.fAt);
    } else {
        bytes[damage.fAt] = static_cast<char>(~bytes[damage.fAt]);
    }
    std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes;
    Restart();
    PlayLines(std::string(kClickLoadGame) + "key Return\nwait 500\n");

    EXPECT_EQ(Messages(), std::vector<std::string>{"The saved game could not be opened."});
    EXPECT_TRUE(IsSaveLoadScreenOpen());
    EXPECT_NE(ShownPicture(), "lighthouse.pic");
    EXPECT_EQ(ReadHostFile(save), bytes);
    const Settings stored(String(""), String(PlayerPreferences::kPublisher));
    EXPECT_EQ(std::string(stored.ReadText(String(PlayerPreferences::kSection), String("Game Save Name0")).Text()),
              "SAVE");
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSaveTest,
    testing::Values(SaveDamage{"CutAt1024", true, 1024}, SaveDamage{"CutAt2048", true, 2048},
                    SaveDamage{"CutAt4096", true, 4096}, SaveDamage{"CutAt6144", true, 6144},
                    SaveDamage{"CutAt8192", true, 8192}, SaveDamage{"CutAt10240", true, 10240},
                    SaveDamage{"FreeListRootHigh", false, 4}, SaveDamage{"FreeListRootLow", false, 7},
                    SaveDamage{"ClassCountHigh", false, 12}, SaveDamage{"ClassCountLow", false, 15},
                    SaveDamage{"NextIdHigh", false, 16}, SaveDamage{"NextIdLow", false, 19}),
    [](const testing::TestParamInfo<SaveDamage>& info) { return std::string(info.param.fName); });

// A title or saved game naming objects the title does not hold, played
// through the program as kestro assembles it. New game on a title one byte of
// whose database is changed, so that the start's place finds no view: the
// message of a damaged title, then the main menu. Load Game on a saved game
// whose game state names a node, location, view point or view the title
// lacks (four bytes of the record set to FFFFFFFF, counted from the record's
// node id; 10 is the record's sixteenth byte, across the view point and the
// view): refused with the load-failed message, the load screen staying up.
// No shot of either run is black.
struct PlantedDamage {
    const char* fName;
    bool fInTitle;  // the title's byte at fAt set to 0xa2; else the saved game's record at fAt
    size_t fAt;
    const char* fTold;
};

class PlantedDamageTest : public EndToEndTest, public testing::WithParamInterface<PlantedDamage> {
protected:
    fs::path WriteScript(const char* name, const std::string& lines) const
    {
        const fs::path script = fRoot / name;
        std::ofstream(script, std::ios::binary) << lines;
        return script;
    }
    // The bytes of a record of the saved game's state: its node, location,
    // view point and view ids as the save of the lighthouse holds them,
    // big-endian.
    static std::string LighthousePlace()
    {
        std::string place;
        for (const uint32_t id : {257u, 258u, 259u, 261u}) {
            for (int shift = 24; shift >= 0; shift -= 8) place += static_cast<char>((id >> shift) & 0xFF);
        }
        return place;
    }
    // Whether every pixel of the shot is black.
    bool Black(const fs::path& shot) const
    {
        const auto frame = kestro::host::ReadPng(shot);
        EXPECT_TRUE(frame.has_value()) << shot;
        return frame.has_value() &&
               std::all_of(frame->pixels.begin(), frame->pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0; });
    }
};

TEST_P(PlantedDamageTest, IsToldInOneMessageAndLeavesAScreenThatTakesInput)
{
    const PlantedDamage& damage = GetParam();
    Install();
    std::string script;
    if (damage.fInTitle) {
        const fs::path title = Installed() / "Kestro.hdb";
        std::string bytes = ReadHostFile(title);
        ASSERT_LT(damage.fAt, bytes.size());
        bytes[damage.fAt] = static_cast<char>(0xa2);
        std::ofstream(title, std::ios::binary | std::ios::trunc) << bytes;
        script = "move 500 95\npress\nrelease\nwait 1000\nshot after\nmove 10 470\nwait 1000\nshot later\n";
    } else {
        ASSERT_EQ(PlayScript(WriteScript("save.script", "move 500 95\npress\nrelease\nmove 450 320\npress\nrelease\n"
                                                        "wait 1000\nkey Alt+S\nwait 50\nkey S\nkey A\nkey V\nkey E\n"
                                                        "wait 50\nkey Return\nwait 50\n")
                                 .string(),
                             nullptr),
                  0);
        const fs::path save = fRoot / "data" / "kestro" / "SAVE.k";
        std::string bytes = ReadHostFile(save);
        const size_t record = bytes.find(LighthousePlace());
        ASSERT_NE(record, std::string::npos) << "the game state's place in " << save;
        for (size_t i = 0; i < 4; ++i) bytes[record + damage.fAt + i] = static_cast<char>(0xFF);
        std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes;
        script = "wait 200\nmove 500 140\npress\nrelease\nwait 50\nkey Return\nwait 1000\nshot after\n"
                 "move 10 470\nwait 1000\nshot later\n";
    }
    testing::internal::CaptureStderr();
    const int code = PlayScript(WriteScript("play.script", script).string(), nullptr);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0) << printed;
    EXPECT_THAT(printed, testing::HasSubstr(damage.fTold));
    for (const char* shot : {"after", "later"}) {
        EXPECT_FALSE(Black(Shots() / (std::string(shot) + ".png"))) << shot << "\n" << printed;
    }
    const auto later = kestro::host::ReadPng(Shots() / "later.png");
    ASSERT_TRUE(later.has_value());
    if (damage.fInTitle) {
        CheckMenu(*later, Installed(), MainMenuScreen::kIdleFrame, "later");
    } else {
        EXPECT_NE(BandDifferences(*later, "lighthouse.pic"), 0) << "nothing of the saved game is shown";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, PlantedDamageTest,
    testing::Values(PlantedDamage{"TitleByte0x1ec", true, 0x1ec, "The file Kestro.hdb could not be opened"},
                    PlantedDamage{"SavedNode", false, 0, "The saved game could not be opened."},
                    PlantedDamage{"SavedLocation", false, 4, "The saved game could not be opened."},
                    PlantedDamage{"SavedViewPoint", false, 8, "The saved game could not be opened."},
                    PlantedDamage{"SavedView", false, 12, "The saved game could not be opened."},
                    PlantedDamage{"SavedAcrossViewPointAndView", false, 10, "The saved game could not be opened."}),
    [](const testing::TestParamInfo<PlantedDamage>& info) { return std::string(info.param.fName); });

// A save into the slot whose saved game has been made read-only replaces
// nothing, and the player is told why: the saved game is read-only, not that
// the disk may be full.
TEST_F(MenuRoadsTest, ASaveOverAReadOnlySavedGameSaysItIsReadOnly)
{
    Save();
    const fs::path save = User() / "SAVE.k";
    const std::string bytes = ReadHostFile(save);
    fs::permissions(save, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    PlayLines("key Alt+S\nwait 50\nkey Return\nwait 500\n");
    fs::permissions(save, fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(ReadHostFile(save), bytes);
    const std::vector<std::string> told = Messages();
    EXPECT_THAT(told, testing::Contains(testing::HasSubstr("the saved game of that name is read-only and cannot be "
                                                           "replaced")));
    EXPECT_THAT(told, testing::Each(testing::Not(testing::HasSubstr("room on the disk"))));
}

// The save and load screens of a title whose layouts list their keys item
// before their slot items, or give the screens no picture of their own (or
// both): a save typed into slot 1 on that title's save screen, then the load
// screen opened over the game from the menu or from the start-up menu after
// a restart, and the save screen of Alt+S on a new game after a restart. Each
// shows the slot names where the slots are, the marker at the selection and,
// on the save screen, the caret.
const char* const kSaveScreenItems =
    "fItems = save-back, save-slot-0, save-slot-1, save-slot-2, save-caret, save-marker, save-keys";
const char* const kLoadScreenItems = "fItems = load-back, load-slot-0, load-slot-1, load-slot-2, load-marker, load-keys";

struct SlotLayout {
    const char* fName;
    const char* fSaveItems;
    const char* fLoadItems;
    bool fPicture;  // the screens keep their background pictures
};

enum class SlotScreenRoad { kLoadInPlay, kLoadFromTheStartUpMenu, kSaveInPlay };
const char* const kSlotScreenRoads[] = {"LoadInPlay", "LoadFromTheStartUpMenu", "SaveInPlay"};
using SlotLayoutCase = std::tuple<SlotLayout, SlotScreenRoad>;

void PrintTo(const SlotLayout& layout, std::ostream* out) { *out << layout.fName; }
void PrintTo(SlotScreenRoad road, std::ostream* out) { *out << kSlotScreenRoads[static_cast<int>(road)]; }

class SlotLayoutTest : public MenuRoadsTest, public testing::WithParamInterface<SlotLayoutCase> {
protected:
    Edits TitleEdits() const override
    {
        const SlotLayout& layout = std::get<0>(GetParam());
        return {{kSaveScreenItems, layout.fSaveItems}, {kLoadScreenItems, layout.fLoadItems}};
    }
};

TEST_P(SlotLayoutTest, TheScreenShowsTheSlotNamesWhereTheSlotsAre)
{
    const auto& [layout, road] = GetParam();
    PlayLines("move 500 95\npress\nrelease\nwait 500\nkey Alt+S\nwait 50\n"
              "key Down\nkey T\nkey W\nkey O\nkey Return\nwait 100\n");
    ASSERT_EQ(CheckSavedGameFile("U:\\TWO.k"), SavedGameCheck::kPlayable);
    switch (road) {
        case SlotScreenRoad::kLoadInPlay:
            PlayLines(std::string("move 600 10\npress\nrelease\nwait 50\n") + kClickLoadGame + "shot screen\n");
            break;
        case SlotScreenRoad::kLoadFromTheStartUpMenu:
            Restart();
            PlayLines(std::string(kClickLoadGame) + "shot screen\n");
            break;
        case SlotScreenRoad::kSaveInPlay:
            Restart();
            PlayLines("move 500 95\npress\nrelease\nwait 500\nkey Alt+S\nwait 50\nshot screen\n");
            break;
    }
    EXPECT_TRUE(IsSaveLoadScreenOpen());
    const bool save = road == SlotScreenRoad::kSaveInPlay;
    const SlotScreenShot shot{"screen", kSlotScreenPictures[save ? 0 : 1], {"", "TWO", ""}, save ? 0 : 1, save, ""};
    const auto frame = ShotImage("screen");
    ASSERT_TRUE(frame.has_value());
    if (layout.fPicture) {
        CheckSlotScreen(*frame, Installed(), shot);
    } else {
        CheckSlotsOverAnything(*frame, shot);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SlotLayoutTest,
    testing::Combine(
        testing::Values(
            SlotLayout{"KeysFirst",
                       "fItems = save-keys, save-back, save-slot-0, save-slot-1, save-slot-2, save-caret, save-marker",
                       "fItems = load-keys, load-back, load-slot-0, load-slot-1, load-slot-2, load-marker", true},
            SlotLayout{"NoPicture", "fItems = save-slot-0, save-slot-1, save-slot-2, save-caret, save-marker, save-keys",
                       "fItems = load-slot-0, load-slot-1, load-slot-2, load-marker, load-keys", false},
            SlotLayout{"KeysFirstNoPicture",
                       "fItems = save-keys, save-marker, save-caret, save-slot-2, save-slot-1, save-slot-0",
                       "fItems = load-keys, load-marker, load-slot-2, load-slot-1, load-slot-0", false}),
        testing::Values(SlotScreenRoad::kLoadInPlay, SlotScreenRoad::kLoadFromTheStartUpMenu,
                        SlotScreenRoad::kSaveInPlay)),
    [](const testing::TestParamInfo<SlotLayoutCase>& info) {
        return std::string(std::get<0>(info.param).fName) + kSlotScreenRoads[static_cast<int>(std::get<1>(info.param))];
    });

// Escape on the main menu leaves it as it was, and its buttons answer.
TEST_F(MenuRoadsTest, EscapeOnTheMenuKeepsTheMenu)
{
    PlayLines(std::string("move 10 470\nwait 50\nkey Escape\nwait 100\nshot escaped\n") + kClickLoadGame +
              "shot load-screen\n");
    const auto menu = ShotImage("escaped");
    ASSERT_TRUE(menu.has_value());
    CheckMenu(*menu, Installed(), MainMenuScreen::kIdleFrame, "escaped");
    const auto loadScreen = ShotImage("load-screen");
    ASSERT_TRUE(loadScreen.has_value());
    CheckSlotScreen(*loadScreen, Installed(), {"load-screen", kSlotScreenPictures[1], {"", "", ""}, 0, false});
}

// The end of play right after a few clicks, quick or slow: Continue on the
// main menu, a click in the view, one on the inventory bar's key, Escape
// back to the menu, and the input ends. The program ends with 0, and its
// tear-down, which ends every live object at once, draws nothing: the menu
// the player saw last is on the screen until the program is gone.
struct EndOfPlay {
    const char* fName;
    uint32_t fPause;  // after each click, ms
    int32_t fScreenWidth;
    int32_t fScreenHeight;
};

class EndOfPlayTest : public ShotsFixture, public testing::WithParamInterface<EndOfPlay> {};

TEST_P(EndOfPlayTest, EndsCleanlyWithTheMenuLeftOnTheScreen)
{
    const EndOfPlay& road = GetParam();
    Install();
    const std::string pause = "wait " + std::to_string(road.fPause) + "\n";
    const std::string lines = "move 570 229\npress\nrelease\n" + pause + "move 325 150\npress\nrelease\n" + pause +
                              "move 10 432\npress\nrelease\n" + pause + "key Escape\nwait 1500\nshot last\n";
    std::string error;
    const auto steps = kestro::host::InputScript::Parse(lines, &error);
    ASSERT_TRUE(steps.has_value()) << error;
    std::optional<ScriptPlayer> player;
    HeadlessRun run;
    run.screenWidth = road.fScreenWidth;
    run.screenHeight = road.fScreenHeight;
    run.reportBoxes = false;
    // As the program's --script plays its lines.
    run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
        player.emplace(application, host, Shots());
        player->Begin(*steps);
        application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
    };
    run.beforeLoop = [&](Application&, kestro::host::HeadlessHost&) {
        std::string why;
        const bool played = player->Play(*steps, &why);
        EXPECT_TRUE(played) << why;
        return played;
    };
    run.afterRun = [this](kestro::host::HeadlessHost& host) {
        std::string why;
        EXPECT_TRUE(host.Screen().SavePng(Shots() / "ended.png", &why)) << why;
    };
    EXPECT_EQ(RunHeadless(ProgramPaths(), run, &error), 0) << error;
    const auto last = kestro::host::ReadPng(Shots() / "last.png");
    const auto ended = kestro::host::ReadPng(Shots() / "ended.png");
    ASSERT_TRUE(last.has_value() && ended.has_value());
    CheckMenu(*last, Installed(), MainMenuScreen::kIdleFrame, "last", true);
    ASSERT_EQ(ended->pixels.size(), last->pixels.size());
    int64_t changed = 0;
    for (size_t at = 0; at < last->pixels.size(); ++at) {
        if ((ended->pixels[at] & 0xFFFFFF) != (last->pixels[at] & 0xFFFFFF)) ++changed;
    }
    EXPECT_EQ(changed, 0) << "pixels drawn after the input ended";
}

INSTANTIATE_TEST_SUITE_P(Roads, EndOfPlayTest,
                         testing::Values(EndOfPlay{"Quick", 100, 640, 480}, EndOfPlay{"Slow", 1000, 640, 480},
                                         EndOfPlay{"QuickOnALargerScreen", 100, 1024, 768}),
                         [](const testing::TestParamInfo<EndOfPlay>& info) { return std::string(info.param.fName); });

// Alt+S over the menu of a game never saved: the menu goes and the save
// screen shows and takes the typed name; Return saves the game under it and
// gives the menu back, still offering to resume, whose Escape leaves it as
// it is and whose Resume gives the pier back.
TEST_F(MenuRoadsTest, AltSOverTheMenuShowsTheSaveScreenAndGivesTheMenuBack)
{
    PlayLines("move 500 95\npress\nrelease\nwait 500\nkey Escape\nwait 100\nkey Alt+S\nwait 100\n"
              "shot save-screen\nkey P\nkey Q\nwait 50\nshot typed\nkey Return\nwait 100\nmove 10 470\nwait 50\n"
              "shot menu-again\nkey Escape\nwait 100\nshot escaped\nmove 500 240\npress\nrelease\nwait 100\n"
              "shot resumed\n");
    const SlotScreenPicture& save = kSlotScreenPictures[0];
    for (const SlotScreenShot& shot : {SlotScreenShot{"save-screen", save, {"", "", ""}, 0, true},
                                       SlotScreenShot{"typed", save, {"PQ", "", ""}, 0, true}}) {
        const auto frame = ShotImage(shot.fName);
        ASSERT_TRUE(frame.has_value());
        CheckSlotScreen(*frame, Installed(), shot);
    }
    EXPECT_EQ(CheckSavedGameFile("U:\\PQ.k"), SavedGameCheck::kPlayable);
    EXPECT_FALSE(IsSaveLoadScreenOpen());
    for (const char* name : {"menu-again", "escaped"}) {
        const auto menu = ShotImage(name);
        ASSERT_TRUE(menu.has_value());
        CheckMenu(*menu, Installed(), MainMenuScreen::kIdleFrame, name, true);
    }
    EXPECT_EQ(ShownPicture(), "pier-north.pic");
    EXPECT_EQ(ShotBandDifferences("resumed", "pier-north.pic"), 0);
}

// A save in place, in play, on the menu or on a screen the menu opened: the
// wait cursor ends with the save, and the pointer shown before it is shown
// again, through the moves and the click after it.
struct SaveInPlaceRoad {
    const char* fName;
    const char* fLines;  // played after the first save, up to the second
};

class SaveInPlaceCursorTest : public MenuRoadsTest, public testing::WithParamInterface<SaveInPlaceRoad> {
protected:
    kestro::host::CursorHandle ShownCursor() { return fHost->TestMachine().Cursors().CurrentCursor(); }
    bool PointerShown() const { return fHost->TestMachine().DisplayCount() >= 0; }
};

TEST_P(SaveInPlaceCursorTest, ThePointerOfBeforeTheSaveComesBackAfterIt)
{
    Save();
    PlayLines(std::string(GetParam().fLines) + "move 300 200\nwait 100\n");
    const kestro::host::CursorHandle before = ShownCursor();
    const bool shownBefore = PointerShown();
    const kestro::host::CursorHandle wait = fHost->TestMachine().Cursors().StandardCursor(WaitCursorScope::kWaitCursor);
    ASSERT_NE(before, wait);
    // The save in place writes the game's file again.
    fs::remove(User() / "SAVE.k");
    PlayLines("key Alt+S\nwait 100\nmove 310 210\nwait 100\npress\nrelease\nwait 100\nmove 300 200\nwait 1000\n");
    EXPECT_EQ(CheckSavedGameFile("U:\\SAVE.k"), SavedGameCheck::kPlayable);
    EXPECT_NE(ShownCursor(), wait);
    EXPECT_EQ(ShownCursor(), before);
    EXPECT_EQ(PointerShown(), shownBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SaveInPlaceCursorTest,
    testing::Values(SaveInPlaceRoad{"InPlay", ""}, SaveInPlaceRoad{"OnTheMenu", "key Escape\nwait 50\n"},
                    SaveInPlaceRoad{"OnTheOptionsScreen", "key Escape\nwait 50\nmove 500 290\npress\nrelease\nwait 100\n"},
                    SaveInPlaceRoad{"OnTheSecondScreen", "key Escape\nwait 50\nmove 500 345\npress\nrelease\nwait 100\n"}),
    [](const testing::TestParamInfo<SaveInPlaceRoad>& info) { return std::string(info.param.fName); });

// The program plays the script to the same frames: run here through the
// program's entry, or checked where the ctest's run of the program put them.
// On a larger screen the game's frame is the same, and a click at a game
// point does the same: the display alone puts the frame at the screen's
// origin.
TEST_F(EndToEndTest, TheProgramPlaysTheScriptToTheSameFrames)
{
    if (const char* const given = std::getenv("KESTRO_END_TO_END_SHOTS")) {
        // The ctest wrote the title beside the shots.
        CheckShots(given, fs::path(given).parent_path() / "title");
        return;
    }
    PlayAt(nullptr);
}

// A save outlives a run that never reaches its exit. The ctest
// kestro_save_outlives_a_kill kills the program right after it saved into
// slot 0 (tests/app/save-then-killed.script), lets a second run open the
// load screen from the main menu and load the slot
// (tests/app/load-after-kill.script), and names the folder of both here: the
// load screen lists the save, selected, and the lighthouse comes back.
TEST_F(EndToEndTest, ASaveOutlivesAKilledRun)
{
    const char* const given = std::getenv("KESTRO_KILLED_SAVE_RUN");
    if (given == nullptr) GTEST_SKIP() << "the ctest kestro_save_outlives_a_kill runs the program for this test";
    const fs::path work(given);
    // The slot texts are drawn alone on a host of their own.
    Install();
    Start();
    const auto loadScreen = kestro::host::ReadPng(work / "shots" / "load-screen.png");
    ASSERT_TRUE(loadScreen.has_value());
    CheckSlotScreen(*loadScreen, work / "title", {"load-screen", kSlotScreenPictures[1], {"SAVE", "", ""}, 0, false});
    const auto loaded = kestro::host::ReadPng(work / "shots" / "loaded.png");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(BandDifferences(*loaded, "lighthouse.pic"), 0);
}

class ScreenSizeEndToEndTest : public EndToEndTest, public testing::WithParamInterface<const char*> {};

TEST_P(ScreenSizeEndToEndTest, TheFramesAndClicksAreTheSameOnAnyScreen) { PlayAt(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSizeEndToEndTest, testing::Values("800x600", "1024x768"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
