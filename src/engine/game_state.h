#pragma once
// The game state: module-level variables that every handler reads and writes
// directly. Initial values are in game_state.cpp, in one place.
#include <array>
#include <cstdint>
#include <string>

#include "engine/draw.h"

extern std::int32_t compteur;     // Timer1 ticks since start-up; never reset
extern std::int32_t attente;      // Timer3 ticks since the last correct answer
extern std::int32_t nmin;         // smallest arrival number the draw accepts
extern std::int32_t nmax;         // largest number the draw can produce
extern std::int32_t niveau;       // the pupil's level
extern std::int32_t dejaSauve;    // 1 once the current game has been handled
extern std::int32_t trouve;       // 1 from a correct answer to the next exercise
extern std::int32_t indexHisto;   // slot of historique that the next draw fills
extern std::string dossier;       // the data directory, with its trailing "/"
extern std::int32_t couleurJauge; // the gauge's background colour
extern Historique historique;     // the last numbers drawn
extern std::int32_t depart;       // start number of the exercise
extern std::int32_t arrivee;      // arrival number of the exercise
extern std::int32_t difference;   // arrivee - depart, the expected answer
extern std::int32_t score;        // correct answers in the current game
extern std::int32_t progression;  // game clock ticks in the current game, 0 to 100
extern std::string joueur;        // the current pupil's name
extern std::string ligne;         // line buffer while a player file is read
extern std::string question;      // the question of the current exercise
extern std::int32_t tirage;       // candidate of the draw in progress
extern std::string idPartie;      // the current game's id (32 hexadecimal digits)
extern std::string verifications; // the record of the current game's checks, one line each

// Puts every variable back to its value at program start (for tests).
void resetGameState();
