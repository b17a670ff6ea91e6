#pragma once

#include <QtGlobal>

// The chassis' 4-bit module type codes (bits 20..23 of a slot word). Every code above VomarR
// stands for a module the program does not know.
enum class ModuleType : quint8 {
    Empty = 0,
    Vomar = 1,
    VomarX = 2,
    VomarR = 3,
};
