// wavefile: RIFF WAVE files of uncompressed PCM samples, read and written.
//
// The game's wave files are opened, their header taken, their samples read
// and the file closed, in that order, as with a multimedia file layer. The
// reader walks the file's chunks for "fmt " and "data" and never reads past
// the end of the file: a data chunk that claims more bytes than the file
// holds is taken as cut short, and its length is what the file does hold.
// Anything that is not a PCM wave file fails the header.
#pragma once

#include <cstdint>

struct WaveFile;

struct WaveFileHeader {
    std::uint16_t FormatTag;
    std::uint16_t Channels;
    std::uint32_t SamplesPerSec;
    std::uint32_t AvgBytesPerSec;
    std::uint16_t BlockAlign;
    std::uint16_t BitsPerSample;
    std::uint32_t AudioLengthInBytes;   // at most INT32_MAX
};

// Results of WaveFileGetHeader.
enum : int {
    WAVEFILE_OK = 0,
    WAVEFILE_NOT_WAVE = 1,       // no RIFF WAVE signature, or unreadable
    WAVEFILE_NO_FORMAT = 2,      // no complete "fmt " chunk
    WAVEFILE_NOT_PCM = 3,        // compressed or unknown sample encoding
    WAVEFILE_NO_DATA = 4,        // no "data" chunk within the file
};

// Opens a regular file for reading; null when it cannot, with errno saying
// why (EISDIR for a directory, EINVAL for another kind of file).
WaveFile* WaveFileOpen(const char* Name);
int WaveFileGetHeader(WaveFile* File, WaveFileHeader* Header);
// Reads the next sample bytes, at most Bytes; returns the count read (0 at
// the end of the samples) or -1 on a read error or a file without a header.
long WaveFileRead(WaveFile* File, void* Buffer, long Bytes);
// Closes the file and releases the handle; returns 0, or nonzero when the
// system reported an error closing it.
int WaveFileClose(WaveFile* File);

// Writes a PCM wave file; returns 1 on success, 0 on failure.
int WaveFileWrite(const char* Name, std::uint32_t SamplesPerSec, std::uint16_t BitsPerSample,
                  std::uint16_t Channels, const void* Data, std::uint32_t Size);
