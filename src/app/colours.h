#pragma once
// The colours the game gives the boxes of the Z and the answer box.
#include "widgets/types.h"

inline constexpr widgets::Color couleurSaut = 16571131;  // a jump box's normal pale pink
inline constexpr widgets::Color rouge = 221;            // a wrong jump or answer
inline constexpr widgets::Color blanc = widgets::clWhite;
