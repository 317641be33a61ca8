#pragma once
// Texts of a cue line's device settings that every listing of cue lines shows alike: the cue
// program report and the run screen. Each listing lays them out in its own columns.
#include <cstdint>
#include <string>

namespace qzt {

// The seven-column name of a MIDI cue's status byte ("NoteOn ", "CtrlChg", ...); nullptr for
// a byte that is no status a MIDI cue sends.
const char* MidiStatusName(uint8_t status);

// "MIDI  NoteOn  Ch.:01 Data: 60": status, channel + 1 and the first data byte; without a
// status "MIDI  _______ Ch.:__ Data:___". The second data byte is the listing's choice.
std::string MidiCueText(const uint8_t* param);

// An MMC cue (stop, deferred play, locate, start): the command in 12 columns and " ID:%3d",
// then " TC:hh:mm:ss:ff" for deferred play and locate. Empty for another type.
std::string MmcCueText(int16_t type, const uint8_t* param);

// A V730 power cue (on, off): the command in 12 columns and " ADR:All" (address 255) or
// " ADR:n" (address + 1). Empty for another type.
std::string V730CueText(int16_t type, const uint8_t* param);

}  // namespace qzt
