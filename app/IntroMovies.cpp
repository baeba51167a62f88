/*
 * Plays a fixed list of movies in order and reports whether start-up may go on. PlayIntroMovies
 * first decides whether there is anything to play, then opens the whole list, and hands each open
 * movie to a player function, by default Application::PlayIntroMovie. That function runs its own
 * loop of stepping, polling input, redrawing and waiting until the movie is done, stopped or
 * aborted. A result of 0 from the player ends the sequence, while a mouse press ends just the
 * current movie.
 */
#include "app/IntroMovies.h"

#include <memory>
#include <utility>

#include "app/Application.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "core/Path.h"
#include "media/AssetPlaying.h"
#include "media/MovieElement.h"
#include "host/WindowMessages.h"
#include "host/WindowSystem.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "screens/GameMessages.h"

namespace {

// Opens the movie where TryLocate puts its asset's media, else where
// TryLocateAlt does.
void OpenIntroMovie(const MediaSettings& settings, const KVAssetRef* asset, MovieElement& movie) {
    Path path;
    if (MediaLocator::TryLocate(settings, asset, path) && movie.Open(String(path.Text()))) return;
    // The second place is tried both when the first lookup fails and when the file it gave does
    // not open. A failure here is not reported; the caller asks IsOpen.
    if (MediaLocator::TryLocateAlt(settings, asset, path)) movie.Open(String(path.Text()));
}

}  // namespace

IntroMovies::IntroMovies(Player player) : fPlayer(std::move(player)) {}

bool IntroMovies::Play(Application& application) {
    if (fPlayer) return PlayIntroMovies(application, fPlayer);
    return PlayIntroMovies(application, [](Application& app, MovieElement& movie) { return app.PlayIntroMovie(movie); });
}

bool PlayIntroMovies(Application& application, const IntroMovies::Player& player) {
    // Skipping returns true, since false would mean an abort. Without settings the intro is not
    // skipped.
    if (application.Settings() != nullptr && application.Settings()->SkipIntro()) return true;
    const MediaSettings* const settings = application.MediaSettings();
    if (settings == nullptr) return true;
    ObjectRef<KVAssetRef> first = FindContent<KVAssetRef>(IntroMovies::kMovieAssets[0]);
    Path path;
    // This is a probe of the first movie alone; the path is not used further, as OpenIntroMovie
    // looks it up again.
    if (!MediaLocator::TryLocate(*settings, first.Get(), path) &&
        !MediaLocator::TryLocateAlt(*settings, first.Get(), path)) {
        return true;
    }
    if (::Cursor* const cursor = application.Cursor()) cursor->SetFromResource(kGameCursorId);
    std::array<std::unique_ptr<MovieElement>, IntroMovies::kMovieAssets.size()> movies;
    // The whole list is opened before the first movie starts, so no lookup or opening falls
    // between two movies. The array owns them until the sequence returns.
    for (size_t i = 0; i < movies.size(); ++i) {
        movies[i] = std::make_unique<MovieElement>();
        ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(IntroMovies::kMovieAssets[i]);
        OpenIntroMovie(*settings, asset.Get(), *movies[i]);
    }
    for (const std::unique_ptr<MovieElement>& movie : movies) {
        if (!movie->IsOpen()) continue;
        if (player(application, *movie) == 0) return false;
    }
    return true;
}

namespace {

constexpr uint32_t kMouseCheckMs = 200;
constexpr uint32_t kStepWaitMs = 10;
constexpr uint32_t kAbortKey = 88;  // X, pressed with Alt
constexpr uint32_t kFirstKeyMessage = 256;
constexpr uint32_t kLastKeyMessage = 264;
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
const Rect kScreen(0, 0, kScreenWidth, kScreenHeight);

}  // namespace

int32_t Application::PlayIntroMovie(MovieElement& movie) {
    namespace wm = kestro::host::wm;
    if (!movie.IsOpen()) return 1;
    kestro::host::WindowSystem* const system = WindowSystemInUse();
    // With no window or window system the result is 0, which PlayIntroMovies takes as an abort.
    if (MainWindow() == nullptr || system == nullptr) return 0;
    const Rect bounds = movie.GetBounds();
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    // Centres the movie on the screen: a 320x240 one is placed at (160, 120).
    const Point place((kScreenWidth - width) / 2, (kScreenHeight - height) / 2);
    ::ScreenManager* const screen = fScreenManager.get();
    if (screen != nullptr) screen->RootElement().AddToLayers(&movie, place);
    movie.Play(1);
    bool aborted = false;
    Milliseconds lastCheck = Milliseconds::Now();
    while (!movie.IsDone()) {
        movie.Task(Milliseconds::Now());
        kestro::host::QueuedMessage message;
        // A pass polls either the mouse or the keys, taking one message at most. The mouse has its
        // turn once more than 200 ms have passed since its last check, so a press can wait that
        // long.
        if (Milliseconds::Now().Value() - lastCheck.Value() > kMouseCheckMs) {
            const bool stopped = system->PeekMessage(message, true, wm::kMouseMove, wm::kMButtonDblClk) &&
                                 (message.message == wm::kLButtonDown || message.message == wm::kRButtonDown);
            lastCheck = Milliseconds::Now();
            // The quit is tested for although the mouse range was asked for. Peeking has removed
            // it from the queue, so it must be posted again with its exit code or the main loop
            // would not see it.
            if (message.message == wm::kQuit) {
                // The program is closing: the quit stays for the loop.
                system->PostQuitMessage(static_cast<int32_t>(static_cast<uint32_t>(message.wParam)));
                aborted = true;
                break;
            }
            if (stopped) {
                // Here aborted stays false, so the result is 1 and the next movie plays.
                movie.Stop();
                break;
            }
        } else if (system->PeekMessage(message, true, kFirstKeyMessage, kLastKeyMessage)) {
            if (message.message == wm::kQuit) {
                system->PostQuitMessage(static_cast<int32_t>(static_cast<uint32_t>(message.wParam)));
                aborted = true;
                break;
            }
            // Unlike a mouse press, this ends the whole sequence through the result 0.
            if (message.message == wm::kSysKeyDown && message.wParam == kAbortKey) {
                aborted = true;
                break;
            }
        }
        if (screen != nullptr) screen->RedrawAll();
        // A modal wait, when one is set, takes the place of the host's own wait.
        if (fModalWait) {
            fModalWait(kStepWaitMs);
        } else {
            WaitFor(kStepWaitMs);
        }
        // A close of the window, or a quit that arrived during the wait:
        // the intro ends with no frame more, and the request stays for the
        // loop.
        if (EndRequested()) {
            aborted = true;
            break;
        }
    }
    // Every way out of the loop arrives here, so the movie is closed and taken off the layers
    // before the caller destroys it, and the full screen is then drawn without it.
    movie.Close();
    if (screen != nullptr) {
        screen->RootElement().RemoveFromLayers(&movie);
        screen->DrawArea(kScreen, kScreen, true);
    }
    return aborted ? 0 : 1;
}
