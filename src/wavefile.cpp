// RIFF WAVE reading and writing.
//
// Every position and length is checked against the file's size before it is
// used, in 64-bit arithmetic, so no chunk size can make the reader seek or
// read beyond the end of the file.
#include "wavefile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// Parses a chunked PCM wave file on demand and, separately, writes one in a single call. Opening
// records the stream and the file's size; the first successful header request walks the chunks and
// caches the format, the start of the samples and their length. Reads then work from that cached
// state and fail until it exists. Each read seeks to DataStart plus DataRead, so it does not
// depend on where the stream was left. Writing shares only the byte helpers and needs no WaveFile.
struct WaveFile {
    std::FILE* Stream;
    std::uint64_t FileSize;
    bool HeaderRead;
    WaveFileHeader Header;
    std::uint64_t DataStart;
    // Sample bytes already handed out; it stays at or below Header.AudioLengthInBytes, so the
    // unsigned subtraction in WaveFileRead cannot wrap.
    std::uint32_t DataRead;
};

namespace {

constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xfffe;
constexpr std::uint64_t FORMAT_BYTES = 16;         // the PCM part of "fmt "
constexpr std::uint64_t EXTENSIBLE_BYTES = 40;     // with the sub-format

// Little-endian whatever the host's byte order: bytes 44 AC (hex) give 0xAC44, which is 44100.
std::uint16_t Get16(const unsigned char* P) { return static_cast<std::uint16_t>(P[0] | P[1] << 8); }

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted by
// 24 would not fit an int.
std::uint32_t Get32(const unsigned char* P) {
    return static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
           static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}

void Put16(unsigned char* P, std::uint32_t V) {
    P[0] = static_cast<unsigned char>(V);
    P[1] = static_cast<unsigned char>(V >> 8);
}

void Put32(unsigned char* P, std::uint32_t V) {
    Put16(P, V);
    Put16(P + 2, V >> 16);
}

// Reads Count bytes at Position, which the caller has checked lie in the file.
bool ReadAt(WaveFile* File, std::uint64_t Position, void* Buffer, std::size_t Count) {
    // fseeko takes a signed offset, so a larger value is refused before the cast could make it
    // negative.
    if (Position > static_cast<std::uint64_t>(INT64_MAX)) return false;
    if (fseeko(File->Stream, static_cast<off_t>(Position), SEEK_SET) != 0) return false;
    return std::fread(Buffer, 1, Count, File->Stream) == Count;
}

// Subtracts instead of adding Position and Count, so no sum can wrap; the first test keeps the
// subtraction from going below zero. With 100 bytes, 8 at position 92 fit, but at 93 only 7
// remain.
bool FitsInFile(const WaveFile* File, std::uint64_t Position, std::uint64_t Count) {
    return Position <= File->FileSize && Count <= File->FileSize - Position;
}

// Takes the sample format from a "fmt " chunk of Size bytes at Position.
int ReadFormat(WaveFile* File, std::uint64_t Position, std::uint32_t Size, WaveFileHeader* Header) {
    unsigned char Bytes[EXTENSIBLE_BYTES];
    if (Size < FORMAT_BYTES || !FitsInFile(File, Position, FORMAT_BYTES)) return WAVEFILE_NO_FORMAT;
    // An extensible format whose 40 bytes are not all present is read as 16; the sub-format test
    // below then fails and the result is WAVEFILE_NOT_PCM.
    const std::size_t Count = Size >= EXTENSIBLE_BYTES && FitsInFile(File, Position, EXTENSIBLE_BYTES)
                                  ? EXTENSIBLE_BYTES
                                  : FORMAT_BYTES;
    if (!ReadAt(File, Position, Bytes, Count)) return WAVEFILE_NO_FORMAT;
    Header->FormatTag = Get16(Bytes);
    Header->Channels = Get16(Bytes + 2);
    Header->SamplesPerSec = Get32(Bytes + 4);
    Header->AvgBytesPerSec = Get32(Bytes + 8);
    Header->BlockAlign = Get16(Bytes + 12);
    Header->BitsPerSample = Get16(Bytes + 14);
    // An extensible format is PCM when its sub-format GUID begins with 1.
    const bool Pcm = Header->FormatTag == WAVE_FORMAT_PCM ||
                     (Header->FormatTag == WAVE_FORMAT_EXTENSIBLE && Count == EXTENSIBLE_BYTES &&
                      Get16(Bytes + 24) == WAVE_FORMAT_PCM);
    return Pcm ? WAVEFILE_OK : WAVEFILE_NOT_PCM;
}

int ReadHeader(WaveFile* File) {
    unsigned char Riff[12];
    if (!FitsInFile(File, 0, sizeof Riff) || !ReadAt(File, 0, Riff, sizeof Riff)) return WAVEFILE_NOT_WAVE;
    if (std::memcmp(Riff, "RIFF", 4) != 0 || std::memcmp(Riff + 8, "WAVE", 4) != 0) return WAVEFILE_NOT_WAVE;
    // The RIFF size is not trusted; the file's own size bounds the walk.
    bool HaveFormat = false;
    bool HaveData = false;
    int FormatResult = WAVEFILE_NO_FORMAT;
    // Filled locally and copied to File only once both chunks are found, so a failed walk leaves
    // HeaderRead false and the next request walks again.
    WaveFileHeader Header{};
    std::uint64_t Position = sizeof Riff;
    // The chunks may come in either order, and the first of each kind counts. Position grows by at
    // least 8 each round, so the walk ends even on zero-sized chunks.
    while (!(HaveFormat && HaveData) && FitsInFile(File, Position, 8)) {
        unsigned char Chunk[8];
        if (!ReadAt(File, Position, Chunk, sizeof Chunk)) return WAVEFILE_NOT_WAVE;
        const std::uint32_t Size = Get32(Chunk + 4);
        // Size leaves out the 8 header bytes and any padding: a 5-byte chunk at 12 has its body at
        // 20, and the next chunk starts at 26.
        const std::uint64_t Body = Position + 8;
        if (!HaveFormat && std::memcmp(Chunk, "fmt ", 4) == 0) {
            FormatResult = ReadFormat(File, Body, Size, &Header);
            if (FormatResult != WAVEFILE_OK) return FormatResult;
            HaveFormat = true;
        } else if (!HaveData && std::memcmp(Chunk, "data", 4) == 0) {
            // The loop condition guarantees Body is at most FileSize. A chunk claiming 1000 bytes
            // at 44 in a 544-byte file yields 500.
            const std::uint64_t Present = std::min<std::uint64_t>(Size, File->FileSize - Body);
            Header.AudioLengthInBytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(Present, INT32_MAX));
            File->DataStart = Body;
            HaveData = true;
        }
        // Chunks are padded to an even length.
        Position = Body + Size + (Size & 1u);
    }
    if (!HaveFormat) return FormatResult;
    if (!HaveData) return WAVEFILE_NO_DATA;
    File->Header = Header;
    File->HeaderRead = true;
    return WAVEFILE_OK;
}

}  // namespace

WaveFile* WaveFileOpen(const char* Name) {
    if (Name == nullptr) return nullptr;
    std::FILE* Stream = std::fopen(Name, "rb");
    if (Stream == nullptr) return nullptr;
    struct stat Status{};
    const bool Stated = fstat(fileno(Stream), &Status) == 0;
    if (!Stated || !S_ISREG(Status.st_mode)) {
        // The error is chosen before fclose, which may itself change errno.
        const int Error = !Stated ? errno : S_ISDIR(Status.st_mode) ? EISDIR : EINVAL;
        std::fclose(Stream);
        errno = Error;
        return nullptr;
    }
    // The new handle owns Stream; if the allocation fails, the stream is closed here because no
    // caller could reach it.
    auto* File = new (std::nothrow) WaveFile{Stream, static_cast<std::uint64_t>(Status.st_size), false, {}, 0, 0};
    if (File == nullptr) std::fclose(Stream);
    return File;
}

int WaveFileGetHeader(WaveFile* File, WaveFileHeader* Header) {
    if (File == nullptr || Header == nullptr) return WAVEFILE_NOT_WAVE;
    if (!File->HeaderRead) {
        if (const int Result = ReadHeader(File)) return Result;
    }
    *Header = File->Header;
    return WAVEFILE_OK;
}

long WaveFileRead(WaveFile* File, void* Buffer, long Bytes) {
    if (File == nullptr || !File->HeaderRead || Bytes < 0 || (Buffer == nullptr && Bytes > 0)) return -1;
    const std::uint32_t Left = File->Header.AudioLengthInBytes - File->DataRead;
    // With 300 bytes left, a request for 512 gets 300 and the next call returns 0. Bytes is known
    // to be non-negative here, so the unsigned cast keeps its value.
    const auto Count = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(Bytes), Left));
    if (Count == 0) return 0;
    if (!ReadAt(File, File->DataStart + File->DataRead, Buffer, Count)) return -1;
    // Advances only after a full read, so a failed call leaves the same bytes to be tried again.
    File->DataRead += static_cast<std::uint32_t>(Count);
    return static_cast<long>(Count);
}

int WaveFileClose(WaveFile* File) {
    if (File == nullptr) return 1;
    const int Result = std::fclose(File->Stream);
    // The handle is gone even when fclose reports an error, so the caller must not use or close it
    // again.
    delete File;
    return Result == 0 ? 0 : 1;
}

int WaveFileWrite(const char* Name, std::uint32_t SamplesPerSec, std::uint16_t BitsPerSample,
                  std::uint16_t Channels, const void* Data, std::uint32_t Size) {
    // The limit keeps the header, samples and pad byte within about INT32_MAX, so the sizes below
    // cannot wrap.
    if (Size > INT32_MAX - 44u || (Data == nullptr && Size > 0)) return 0;
    const std::uint32_t BlockAlign = static_cast<std::uint32_t>(BitsPerSample / 8 * Channels);
    unsigned char Header[44];
    std::memcpy(Header, "RIFF", 4);
    // Counts everything after the first 8 bytes, padding included, while the data size below
    // leaves the pad out: 5 sample bytes give 42 here and 5 there.
    Put32(Header + 4, 36 + Size + (Size & 1u));
    std::memcpy(Header + 8, "WAVEfmt ", 8);
    Put32(Header + 16, 16);
    Put16(Header + 20, WAVE_FORMAT_PCM);
    Put16(Header + 22, Channels);
    Put32(Header + 24, SamplesPerSec);
    Put32(Header + 28, SamplesPerSec * BlockAlign);
    Put16(Header + 32, BlockAlign);
    Put16(Header + 34, BitsPerSample);
    std::memcpy(Header + 36, "data", 4);
    Put32(Header + 40, Size);
    std::FILE* Stream = std::fopen(Name, "wb");
    if (Stream == nullptr) return 0;
    const unsigned char Pad = 0;
    bool Written = std::fwrite(Header, 1, sizeof Header, Stream) == sizeof Header &&
                   (Size == 0 || std::fwrite(Data, 1, Size, Stream) == Size) &&
                   ((Size & 1u) == 0 || std::fwrite(&Pad, 1, 1, Stream) == 1);
    // fclose stands first so that it runs even after a failed write; it also flushes buffered
    // bytes, so an error that shows up only then still makes the result 0.
    Written = std::fclose(Stream) == 0 && Written;
    return Written ? 1 : 0;
}
