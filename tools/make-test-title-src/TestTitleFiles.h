#pragma once

// The test title's files: Kestro.hdb (the content) and Kestro.gam (the saved
// state), written through the game's own database from a checked plan, a
// saved game beside them, and the views' pictures and movie.
//
// (1) Both files are made anew, so what they hold depends on the plan alone.
// (2) The game database creates both, the saved-state file under the name it
//     derives from the content file's; so both hand out ids from 256 on, as
//     every file the game's stores make does.
// (3) The saved game, Pier.gam, is a copy of Kestro.gam: a game saved on the
//     pier, which a player loads instead of starting anew.

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/make-test-title-src/TestTitleWriter.h"

inline constexpr const char* kTestTitleContentFile = "Kestro.hdb";
inline constexpr const char* kTestTitleStateFile = "Kestro.gam";
inline constexpr const char* kTestTitleSavedGameFile = "Pier.gam";
// An empty file that marks the title as installed in full.
inline constexpr const char* kFullInstallMarker = "nav1.nmv";

// Writes the plan's objects into folder/Kestro.hdb and folder/Kestro.gam,
// the saved game, and the view pictures and movie, replacing them (the
// folder is made when missing). The media do not depend on the plan: given
// mediaFrom, a folder holding a title written before, they are copied from
// there instead of made anew (making them runs ffmpeg); an empty folder
// gives a title without media, for uses that read only its databases.
// The engine's classes must be registered. Answers 0, or a failure code with message set.
int32_t WriteTestTitle(const TitlePlan& plan, const std::filesystem::path& folder, std::string& message,
                       const std::filesystem::path* mediaFrom = nullptr);

// Reads the description file, checks it and writes the title; message says
// what went wrong (the description's errors name file and line).
int32_t MakeTestTitle(const std::filesystem::path& description, const std::filesystem::path& folder,
                      std::string& message, const std::filesystem::path* mediaFrom = nullptr);
