// fuzz_support: what the fuzz targets share.
//
// Each target works in a private directory of its own (on a RAM file system
// where there is one, since the game's writers sync every file), answers
// every message box itself and counts them, and stops the run with
// FUZZ_CHECK when a property of the reader does not hold; libFuzzer then
// keeps the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Enters the working directory and installs the box answerer; does its work
// on the first call only.
void FuzzSetUp();

// Replaces the file Name in the working directory by the input.
void WriteInput(const char* Name, const std::uint8_t* Data, std::size_t Size);
// The whole file, or "" when there is none.
std::string ReadText(const char* Name);
// The lines of a text (each without its "\n"; a last line without one counts).
std::size_t CountLines(const std::string& Text);

// True the first time it sees Text in this process (by a 64-bit hash of
// it): a target whose check depends on a text alone checks it once.
bool FirstTime(const std::string& Text);

// How many message boxes were asked for since the last call.
int TakeBoxCount();

[[noreturn]] void FuzzFailure(const char* File, int Line, const char* Condition, const std::string& Detail);

#define FUZZ_CHECK(Condition, Detail)                                                 \
    do {                                                                              \
        if (!(Condition)) FuzzFailure(__FILE__, __LINE__, #Condition, (Detail));      \
    } while (false)
