#pragma once
// Five copies of the text screen with its cursor, and the probe that finds
// which adapter shows the console.

#include <cstdint>

namespace console {

enum class Adapter { Undetected, Colour, Monochrome };
inline Adapter ScreenAdapter = Adapter::Undetected;

// Ends the program with code 255 when no adapter shows the probe.
void DetectScreen();
void SaveScreen(int slot);
void RestoreScreen(int slot);
// Forgets the detection and the slots (tests).
void ResetScreenSlots();

} // namespace console
