// Cutting, copying, pasting and inserting parts of movies, track clips, and
// handing movies between elements.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/FillElement.h"
#include "media/MovieElement.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/FakeMovie.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::FakeMovieSpec;
using media_test::FakeSound;

// Holds the manual clock and the three named movies the edits work on. Most results are checked
// through Frames, which turns a movie into a short string of frame numbers, so an edit reads as a
// change from "0 1 2 3".
class MovieEditTest : public media_test::MediaTest {
protected:
    MovieEditTest()
    {
        fMovies.Add("clip.mov", FakeMovieSpec{});  // frames 0..3, 150 each, scale 600
        FakeMovieSpec captioned;
        captioned.captions = {{0, "Hello"}, {300, "Goodbye"}};
        fMovies.Add("captioned.mov", captioned);
        FakeMovieSpec fine;  // frames 0..1 of 2 x 1 pixels, 600 each in scale 1200
        fine.scale = 1200;
        fine.duration = 1200;
        fine.frameLength = 600;
        fine.width = 2;
        fine.height = 1;
        fMovies.Add("fine.mov", fine);
    }

    static ScaledTime T(uint32_t count) { return ScaledTime(600, count); }

    // The frame numbers shown at every 150 units of scale 600, as "0 1 2".
    static std::string Frames(MovieElement& movie)
    {
        std::string frames;
        QtMovie* qt = movie.Movie();
        // The step is 150 units of scale 600 put into the movie's own scale: 150 for clip.mov, 300
        // for a movie in scale 1200. The scale must be at least 4, or the step becomes 0 and the
        // loop does not end.
        const uint32_t step = 150 * qt->TimeScale() / 600;
        std::vector<uint32_t> pixels;
        for (uint32_t t = 0; t < qt->Duration(); t += step) {
            if (!frames.empty()) frames += ' ';
            // A fake frame's red byte is 40 times its number, so frame 2 has red 80 and reads back
            // as 2. A time at which no frame can be had shows as "-".
            frames += qt->Data().FrameAt(t, pixels) ? std::to_string((pixels[0] >> 16) / 40) : "-";
        }
        return frames;
    }

    // An assertion that fails here leaves only this helper: the failure is recorded, but the
    // calling test goes on.
    void Select(MovieElement& movie, uint32_t from, uint32_t to) { ASSERT_TRUE(movie.SetSelection(T(from), T(to))); }

    FakeCoreEnvironment fEnvironment;
    media_test::FakeMovies fMovies;
};

TEST_F(MovieEditTest, CutTakesTheSelectionIntoTheOtherElement)
{
    MovieElement movie;
    MovieElement into;
    ASSERT_TRUE(movie.Open("clip.mov"));
    ASSERT_TRUE(into.Open("captioned.mov"));
    Select(movie, 150, 450);
    ASSERT_TRUE(movie.CutSelection(into));
    // The selection 150..450 covers frames 1 and 2, so frames 0 and 3 stay and close up, and 600 -
    // 300 leaves a duration of 300.
    EXPECT_EQ(Frames(movie), "0 3");
    EXPECT_EQ(movie.Duration().Count(), 300u);
    EXPECT_FALSE(movie.HasSelection());
    EXPECT_EQ(Frames(into), "1 2");
    EXPECT_EQ(into.Duration().Count(), 300u);
    EXPECT_EQ(into.TrackCount(), 2);  // the clip's tracks, not the captioned movie's
    EXPECT_TRUE(movie.IsModified());
    EXPECT_TRUE(into.IsModified());

    MovieElement closed;
    // An element with no movie open refuses both calls, even though the receiving element has one.
    EXPECT_FALSE(closed.CutSelection(into));
    EXPECT_FALSE(closed.CopySelection(into));
}

TEST_F(MovieEditTest, CopyLeavesTheMovieAsItWasAndKeepsTrackSettings)
{
    MovieElement movie;
    MovieElement into;
    ASSERT_TRUE(movie.Open("clip.mov"));
    // A track setting made before the copy has to arrive with it: the level 40 is found again on
    // the copy's track 1. Setting it does not count as a modification, as the IsModified check on
    // the source shows.
    ASSERT_TRUE(movie.SetTrackVolume(1, SoundVolume(40)));
    Select(movie, 300, 600);
    ASSERT_TRUE(movie.CopySelection(into));
    EXPECT_EQ(Frames(movie), "0 1 2 3");
    EXPECT_FALSE(movie.IsModified());
    EXPECT_EQ(Frames(into), "2 3");
    EXPECT_TRUE(into.IsModified());
    EXPECT_EQ(into.TrackVolume(1).Level(), 40);

    // A copy into the element itself replaces its movie.
    Select(movie, 0, 150);
    // Source and destination are the same element here, so the selected part must be taken out
    // before the old movie is dropped. Only frame 0, the part 0..150, is left.
    ASSERT_TRUE(movie.CopySelection(movie));
    EXPECT_EQ(Frames(movie), "0");
}

TEST_F(MovieEditTest, PasteReplacesTheSelectionAndSelectsWhatCame)
{
    struct Case {
        uint32_t from;
        uint32_t to;
        const char* frames;
    };
    // What is pasted is frames 1 and 2, 300 units long. An empty selection at 300 inserts them
    // between frames 1 and 2, the selection 150..450 swaps them for the same two frames, 0..600
    // replaces the whole movie, and an empty selection at 600 appends them.
    for (const Case& c : {Case{300, 300, "0 1 1 2 2 3"}, Case{150, 450, "0 1 2 3"}, Case{0, 600, "1 2"},
                          Case{600, 600, "0 1 2 3 1 2"}}) {
        MovieElement movie;
        MovieElement clipboard;
        ASSERT_TRUE(movie.Open("clip.mov"));
        ASSERT_TRUE(clipboard.Open("clip.mov"));
        Select(clipboard, 150, 450);
        // Cutting into the element itself leaves the clipboard with nothing but the cut part,
        // since the paste below takes the whole movie of its source.
        ASSERT_TRUE(clipboard.CutSelection(clipboard));
        Select(movie, c.from, c.to);
        ASSERT_TRUE(movie.PasteFrom(clipboard));
        EXPECT_EQ(Frames(movie), c.frames) << c.from << ".." << c.to;
        ScaledTime start = T(0);
        ScaledTime end = T(0);
        ASSERT_TRUE(movie.GetSelection(start, end));
        EXPECT_EQ(start.Count(), c.from);
        // The new selection has the length of what was pasted, not of what was replaced: after
        // pasting over 0..600 it is 0..300.
        EXPECT_EQ(end.Count(), c.from + 300);
        EXPECT_TRUE(movie.IsModified());
    }
}

TEST_F(MovieEditTest, AMovieCanBePastedIntoItself)
{
    MovieElement movie;
    ASSERT_TRUE(movie.Open("clip.mov"));
    Select(movie, 600, 600);
    // The whole movie is pasted, although the selection of the source, which is this same movie,
    // is empty. The source must be read as it stood before the paste; its 600 units appended to
    // themselves give 1200.
    ASSERT_TRUE(movie.PasteFrom(movie));
    EXPECT_EQ(Frames(movie), "0 1 2 3 0 1 2 3");
    EXPECT_EQ(movie.TrackDuration(0).Count(), 1200u);

    MovieElement closed;
    // A paste needs an open movie on both sides.
    EXPECT_FALSE(movie.PasteFrom(closed));
    EXPECT_FALSE(closed.PasteFrom(movie));
}

TEST_F(MovieEditTest, InsertSegmentConvertsScalesAndStretchesOtherFrameSizes)
{
    MovieElement movie;
    MovieElement fine;
    ASSERT_TRUE(movie.Open("clip.mov"));
    ASSERT_TRUE(fine.Open("fine.mov"));
    // The second half of fine's first frame and all of its second, at 150.
    ASSERT_TRUE(movie.InsertSegment(fine, ScaledTime(1200, 300), ScaledTime(1200, 900), T(150)));
    // The inserted 900 units of scale 1200 are 450 in the movie's scale 600, so the duration grows
    // from 600 to 1050.
    EXPECT_EQ(movie.Duration().Count(), 1050u);
    // The inserted part covers 150..600. Time 150 shows fine's frame 0, times 300 and 450 show its
    // frame 1, and clip.mov goes on at 600 with its own frame 1, where it was split.
    EXPECT_EQ(Frames(movie), "0 0 1 1 1 2 3");
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(movie.Movie()->Data().FrameAt(300, pixels));
    ASSERT_EQ(pixels.size(), 8u);  // 2 x 1 frames fill the 4 x 2 box
    EXPECT_EQ(pixels[7], media_test::FakeFrameColor(1));
    EXPECT_TRUE(movie.IsModified());

    MovieElement untouched;
    ASSERT_TRUE(untouched.Open("clip.mov"));
    // The start and the duration must be in the source's scale and the place in the destination's.
    // The second case gives the place in 1200 instead of 600, and the fourth lies one unit past
    // the movie's end at 600.
    struct Refused {
        ScaledTime start, duration, at;
    };
    for (const Refused& r : {Refused{T(0), ScaledTime(1200, 600), T(0)},       // not fine's scale
                             Refused{ScaledTime(1200, 0), ScaledTime(1200, 600), ScaledTime(1200, 0)},
                             Refused{ScaledTime(1200, 900), ScaledTime(1200, 600), T(0)},  // past fine's end
                             Refused{ScaledTime(1200, 0), ScaledTime(1200, 600), T(601)}}) {
        EXPECT_FALSE(untouched.InsertSegment(fine, r.start, r.duration, r.at));
    }
    // A refused call has to leave the movie whole and unmodified, not partly edited.
    EXPECT_EQ(Frames(untouched), "0 1 2 3");
    EXPECT_FALSE(untouched.IsModified());
}

TEST_F(MovieEditTest, TracksFollowTheirSegmentsAndCaptionsMoveWithThem)
{
    MovieElement movie;
    MovieElement captioned;
    ASSERT_TRUE(movie.Open("clip.mov"));
    ASSERT_TRUE(captioned.Open("captioned.mov"));
    ASSERT_EQ(movie.TrackCount(), 2);
    // Captions 200..400 of the captioned movie go in at 300: a text track comes with them.
    ASSERT_TRUE(movie.InsertSegment(captioned, T(200), T(200), T(300)));
    // clip.mov has no text track to put the captions on, so a third track is added. It starts at
    // 300, where the segment went in, and lasts the segment's 200 units, while the video track
    // grows from 600 to 800.
    ASSERT_EQ(movie.TrackCount(), 3);
    EXPECT_EQ(movie.TrackKind(2), kTrackText);
    EXPECT_EQ(movie.TrackOffset(2).Count(), 300u);
    EXPECT_EQ(movie.TrackDuration(2).Count(), 200u);
    EXPECT_EQ(movie.TrackDuration(0).Count(), 800u);
    QtMovie* qt = movie.Movie();
    // Movie time 350 is captioned.mov's time 250, still "Hello"; movie time 450 is its 350, past
    // the change at 300. Time 100 lies before the text track starts and gives an empty text.
    EXPECT_EQ(qt->TrackText(2, 350), "Hello");
    EXPECT_EQ(qt->TrackText(2, 450), "Goodbye");
    EXPECT_EQ(qt->TrackText(2, 100), "");
    movie.ShowTextTracks(false);
    EXPECT_FALSE(movie.TrackEnabled(2));
    EXPECT_TRUE(movie.TrackEnabled(0));
}

TEST_F(MovieEditTest, SoundIsHeardSegmentAfterSegment)
{
    FakeSound first;
    FakeSound second;
    FakeMovieSpec a;
    a.output = &first;
    FakeMovieSpec b;
    b.output = &second;
    fMovies.Add("a.mov", a);
    fMovies.Add("b.mov", b);
    MovieElement movie;
    MovieElement other;
    ASSERT_TRUE(movie.Open("a.mov"));
    ASSERT_TRUE(other.Open("b.mov"));
    // In movie time the segment from b.mov covers 300..500, and the rest of a.mov follows from 500
    // to 800.
    ASSERT_TRUE(movie.InsertSegment(other, T(100), T(200), T(300)));  // a 0..300, b 100..300, a 300..600
    movie.SetTime(T(200));
    movie.Play(1);
    ASSERT_EQ(first.starts, std::vector<uint32_t>{200});
    EXPECT_TRUE(movie.Movie()->IsSounding());

    // The heard value is a time in the source's own sound, not in the edited movie. For the first
    // segment the two are equal; for b.mov, heard 200 means movie time 300 + (200 - 100) = 400.
    first.heard = 300;  // the end of the first segment has been heard
    fEnvironment.Manual().SetMicroseconds(100 * 1000);
    movie.Task(Milliseconds(0));
    EXPECT_FALSE(first.playing);
    EXPECT_EQ(second.starts, std::vector<uint32_t>{100});
    // By the clock alone, 100 ms after time 200 would be 260. The movie stands at 300 because it
    // follows what has been heard.
    EXPECT_EQ(movie.CurrentTime().Count(), 300u);

    second.heard = 200;  // 100 into the second segment
    fEnvironment.Manual().SetMicroseconds(200 * 1000);
    movie.Task(Milliseconds(0));
    EXPECT_EQ(movie.CurrentTime().Count(), 400u);

    second.heard = 300;
    fEnvironment.Manual().SetMicroseconds(300 * 1000);
    movie.Task(Milliseconds(0));
    // The third segment starts a.mov's sound again at 300, the source time at which the movie was
    // split, though movie time is then 500.
    EXPECT_EQ(first.starts, (std::vector<uint32_t>{200, 300}));
    movie.Close();
    EXPECT_FALSE(first.playing);
}

TEST_F(MovieEditTest, TheSoundOfAnEditedMovieIsItsSegmentsInTurn)
{
    FakeMovieSpec silent;
    silent.sound = false;
    fMovies.Add("silent.mov", silent);
    MovieElement movie;
    MovieElement other;
    ASSERT_TRUE(movie.Open("clip.mov"));
    ASSERT_TRUE(other.Open("silent.mov"));
    ASSERT_TRUE(movie.InsertSegment(other, T(0), T(2), T(3)));  // clip 0..3, silence, clip 3..600
    std::vector<int16_t> sound;
    ASSERT_TRUE(movie.Movie()->Data().ReadSound(1, 6, 600, sound));  // a frame for each unit of time
    // Each unit gives a pair of equal samples whose value is the clip's own time. Movie times 1
    // and 2 give 1 and 2, times 3 and 4 fall in the silent segment and give 0, and times 5 and 6
    // are the clip's 3 and 4.
    EXPECT_EQ(sound, (std::vector<int16_t>{1, 1, 2, 2, 0, 0, 0, 0, 3, 3, 4, 4}));

    std::vector<int16_t> none{7};
    EXPECT_FALSE(movie.Movie()->Data().ReadSound(3, 2, 600, none));  // the silent part alone
    // A range with no sound in it answers false and leaves the caller's vector as it was.
    EXPECT_EQ(none, std::vector<int16_t>{7});
}

TEST_F(MovieEditTest, ATrackClipHoldsWhatTheTrackDrawsInItsOwnPixels)
{
    FillElement screen(media_test::MakeWorld(Rect(0, 0, 8, 4), Color(0, 0, 0)));
    MovieElement movie;
    ASSERT_TRUE(movie.OpenOnElement("clip.mov", &screen));
    EXPECT_FALSE(movie.SetTrackClip(5, Region(Rect(0, 0, 1, 1))));
    const Region clip(Rect(1, 0, 3, 1));
    // The clip is in pixels of the 4 x 2 frame, so drawing into 8 x 4 doubles it: columns 1..2 of
    // row 0 become columns 2..5 of rows 0 and 1.
    ASSERT_TRUE(movie.SetTrackClip(0, clip));
    EXPECT_EQ(movie.TrackClip(0), clip);
    EXPECT_TRUE(movie.TrackClip(1).IsEmpty());
    ASSERT_TRUE(movie.SetBounds(Rect(0, 0, 8, 4)));  // the 4 x 2 frame drawn twice as large
    movie.Task(Milliseconds(0));
    EXPECT_EQ(media_test::PixelRows(*screen.SurfaceOf()),
              "000000 000000 008010 008010 008010 008010 000000 000000\n"
              "000000 000000 008010 008010 008010 008010 000000 000000\n"
              "000000 000000 000000 000000 000000 000000 000000 000000\n"
              "000000 000000 000000 000000 000000 000000 000000 000000\n");

    // An empty region takes the clip away, after which the bottom right pixel is drawn as well.
    ASSERT_TRUE(movie.SetTrackClip(0, Region()));
    FillElement next(media_test::MakeWorld(Rect(0, 0, 8, 4), Color(0, 0, 0)));
    ASSERT_TRUE(movie.SetTargetElement(&next));
    movie.Task(Milliseconds(0));
    EXPECT_EQ(media_test::PixelAt(*next.SurfaceOf(), Point(7, 3)), Color(0, 0x80, 0x10));
}

// Shared by the tests of this program, so a test that counts with it must set it to 0 first.
int sDone = 0;
void CountDone(uintptr_t) { ++sDone; }

TEST_F(MovieEditTest, AMovieHandedOutKeepsNothingOfTheElement)
{
    FillElement screen(media_test::MakeWorld(Rect(0, 0, 4, 2), Color(0, 0, 0)));
    MovieElement movie;
    ASSERT_TRUE(movie.OpenOnElement("clip.mov", &screen));
    sDone = 0;
    movie.SetDoneCallback(&CountDone, 0);
    int fired = 0;
    ASSERT_NE(movie.ScheduleAt(T(300), [](void* n) { ++*static_cast<int*>(n); }, &fired), nullptr);
    movie.Play(1);

    // Passing null takes the movie out and leaves the element closed. The scheduled call-back goes
    // at the same time, since it belongs to the element's use of the movie and must not run later.
    std::unique_ptr<QtMovie> taken = movie.SetMovie(nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(movie.ScheduledCount(), 0u);
    // Played to its end by its new owner: no call-back reaches the element.
    fEnvironment.Manual().SetMicroseconds(5000 * 1000);
    taken->Task();
    // The movie was playing when it was taken and plays on with the clock, up to its end at 600.
    EXPECT_EQ(taken->Time(), 600u);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(sDone, 0);

    // Given back, it plays as the element's own once the element plays it.
    EXPECT_EQ(movie.SetMovie(std::move(taken)), nullptr);
    EXPECT_TRUE(movie.IsOpen());
    movie.SetTime(T(500));
    movie.Play(1);
    fEnvironment.Manual().SetMicroseconds(6000 * 1000);
    movie.Task(Milliseconds(0));
    // The done call-back was registered once, before the movie was handed out. The element kept
    // it, so it runs when play from 500 reaches the end of the returned movie.
    EXPECT_EQ(sDone, 1);
}

TEST_F(MovieEditTest, ClearFieldsMakesTheElementNewAgain)
{
    MovieElement movie;
    MovieElement into;
    ASSERT_TRUE(movie.Open("clip.mov"));
    ASSERT_NE(movie.ScheduleAt(T(300), [](void*) {}, nullptr), nullptr);
    movie.LoopForever();
    ASSERT_TRUE(movie.CutSelection(into));
    movie.ClearFields();
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_FALSE(movie.IsModified());
    EXPECT_FALSE(movie.IsLooping());
    EXPECT_EQ(movie.ScheduledCount(), 0u);
    ASSERT_TRUE(movie.Open("clip.mov"));
    // Opening the file again gives the unedited frames, so the cut changed the movie held in
    // memory and not its source.
    EXPECT_EQ(Frames(movie), "0 1 2 3");
}

}  // namespace
