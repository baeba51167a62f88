#pragma once

// The intro movies the game plays at start-up, one after the other, each
// through Application::PlayIntroMovie.
// (1) Nothing plays when the player skips the intro or when the first movie's
//     media is found nowhere (a game installed without its intro).
// (2) A movie whose media does not open counts as played; the first abort
//     ends the sequence.

#include <array>
#include <cstdint>
#include <functional>

#include "app/Intro.h"

class MovieElement;

class IntroMovies : public IntroSequence {
public:
    // The assets of the movies, in the order they play.
    static constexpr std::array<int32_t, 4> kMovieAssets{56003, 56002, 19668, 56001};

    using Player = std::function<int32_t(Application&, MovieElement&)>;
    // Plays through the application's PlayIntroMovie unless given a player.
    explicit IntroMovies(Player player = {});

    bool Play(Application& application) override;

private:
    Player fPlayer;
};

// The sequence itself: false after an abort.
bool PlayIntroMovies(Application& application, const IntroMovies::Player& player);
