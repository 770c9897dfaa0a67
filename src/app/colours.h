#pragma once
// The colours the game gives the boxes of the Z and the answer box.
#include "widgets/types.h"

inline constexpr widgets::Color jumpBoxColour = 16571131;  // a jump box's normal pale pink
inline constexpr widgets::Color wrongColour = 221;         // a wrong jump or answer
inline constexpr widgets::Color answerBoxColour = widgets::clWhite;
