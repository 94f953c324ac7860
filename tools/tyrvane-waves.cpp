// tyrvane-waves: makes the game's six sound effects in the current directory.
//
// Each effect is synthesised from a few oscillators, a noise source and
// envelopes, all in one format (22050 samples per second, 16-bit, mono) as
// the wave device plays only one. The noise generator is the program's own,
// so the files come out the same on every machine. A file that exists
// already is left alone, so a user's own sounds survive a rebuild.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "wavefile.h"
#include "utils.h"

namespace {

constexpr std::uint32_t RATE = 22050;
constexpr double PI = 3.14159265358979323846;

struct Noise {
    std::uint32_t State;
    // A value in [-1, 1) from a 32-bit xorshift generator.
    double Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return static_cast<double>(State) / 2147483648.0 - 1.0;
    }
};

// A one-pole low-pass filter with a cut-off given per sample.
struct LowPass {
    double Value = 0.0;
    double Step(double Input, double CutoffHz) {
        const double A = 1.0 - std::exp(-2.0 * PI * CutoffHz / RATE);
        Value += A * (Input - Value);
        return Value;
    }
};

using Samples = std::vector<double>;

std::size_t SampleCount(double Seconds) { return static_cast<std::size_t>(std::max(0, TruncateToInt(Seconds * RATE))); }

Samples Silence(double Seconds) { return Samples(SampleCount(Seconds), 0.0); }

// Raises the start and lowers the end over a few milliseconds, so that no
// sound starts or ends with a click.
void Fade(Samples& S, double InSeconds, double OutSeconds) {
    const std::size_t In = SampleCount(InSeconds);
    const std::size_t Out = SampleCount(OutSeconds);
    for (std::size_t I = 0; I < S.size(); ++I) {
        double Gain = 1.0;
        if (I < In) Gain = static_cast<double>(I) / static_cast<double>(In);
        if (S.size() - I <= Out) Gain = std::min(Gain, static_cast<double>(S.size() - I - 1) / static_cast<double>(Out));
        S[I] *= Gain;
    }
}

// A short zap: a square wave sweeping down fast, with a quick decay.
Samples Shot() {
    Samples S = Silence(0.14);
    double Phase = 0.0;
    for (std::size_t I = 0; I < S.size(); ++I) {
        const double T = static_cast<double>(I) / RATE;
        const double Frequency = 300.0 + 1700.0 * std::exp(-T * 28.0);
        Phase += Frequency / RATE;
        const double Square = std::fmod(Phase, 1.0) < 0.5 ? 1.0 : -1.0;
        S[I] = 0.6 * Square * std::exp(-T * 22.0);
    }
    Fade(S, 0.002, 0.01);
    return S;
}

// An engine's rumble: low-passed noise over a low hum. Held thrust asks for
// it in every fourth cycle (121 ms); a little shorter than that, it has
// ended by the time the next request comes, and the engine pulses evenly.
Samples Thrust() {
    Samples S = Silence(0.105);
    Noise N{0x1234567u};
    LowPass Filter;
    LowPass Smooth;
    for (std::size_t I = 0; I < S.size(); ++I) {
        const double T = static_cast<double>(I) / RATE;
        const double Rumble = Smooth.Step(Filter.Step(N.Next(), 320.0), 600.0) * 4.0;
        const double Hum = 0.3 * std::sin(2.0 * PI * 55.0 * T) + 0.15 * std::sin(2.0 * PI * 110.0 * T);
        S[I] = Rumble + Hum;
    }
    Fade(S, 0.012, 0.02);
    return S;
}

// A thud: a sine whose pitch drops, with a click of noise at the impact.
Samples Bounce() {
    Samples S = Silence(0.16);
    Noise N{0x9e3779b9u};
    LowPass Click;
    double Phase = 0.0;
    for (std::size_t I = 0; I < S.size(); ++I) {
        const double T = static_cast<double>(I) / RATE;
        Phase += (55.0 + 125.0 * std::exp(-T * 30.0)) / RATE;
        const double Body = std::sin(2.0 * PI * Phase) * std::exp(-T * 24.0);
        const double Impact = Click.Step(N.Next(), 1500.0) * std::exp(-T * 150.0) * 2.0;
        S[I] = 0.9 * Body + Impact;
    }
    Fade(S, 0.001, 0.01);
    return S;
}

// A tone gliding between two pitches, with a fifth above it and a slight
// tremolo: rising for the shield going up, falling for it going down.
Samples Glide(double FromHz, double ToHz) {
    Samples S = Silence(0.28);
    double Phase = 0.0;
    for (std::size_t I = 0; I < S.size(); ++I) {
        const double T = static_cast<double>(I) / RATE;
        const double Fraction = T / 0.28;
        Phase += (FromHz * std::pow(ToHz / FromHz, Fraction)) / RATE;
        const double Tone = std::sin(2.0 * PI * Phase) + 0.35 * std::sin(2.0 * PI * 1.5 * Phase);
        const double Tremolo = 0.85 + 0.15 * std::sin(2.0 * PI * 18.0 * T);
        S[I] = 0.45 * Tone * Tremolo;
    }
    Fade(S, 0.02, 0.06);
    return S;
}

// A blast: noise whose brightness and loudness die away, over a deep boom.
Samples Explosion() {
    Samples S = Silence(0.95);
    Noise N{0xc0ffee11u};
    LowPass Filter;
    LowPass Second;
    double Phase = 0.0;
    for (std::size_t I = 0; I < S.size(); ++I) {
        const double T = static_cast<double>(I) / RATE;
        const double Cutoff = 150.0 + 3500.0 * std::exp(-T * 6.0);
        const double Crackle = Second.Step(Filter.Step(N.Next(), Cutoff), Cutoff * 1.5);
        Phase += (40.0 + 40.0 * std::exp(-T * 8.0)) / RATE;
        const double Boom = 0.5 * std::sin(2.0 * PI * Phase);
        S[I] = (2.5 * Crackle + Boom) * std::exp(-T * 4.0);
    }
    Fade(S, 0.003, 0.15);
    return S;
}

// Scales the loudest sample to Peak and turns the sound into 16-bit bytes.
std::vector<unsigned char> ToPcm16(const Samples& S, double Peak) {
    double Loudest = 1e-9;
    for (double V : S) Loudest = std::max(Loudest, std::fabs(V));
    std::vector<unsigned char> Bytes;
    Bytes.reserve(S.size() * 2);
    for (double V : S) {
        const int Value = std::clamp(RoundHalfAwayToInt(V / Loudest * Peak * 32767.0), -32768, 32767);
        const auto Word = static_cast<std::uint16_t>(static_cast<std::int16_t>(Value));
        Bytes.push_back(static_cast<unsigned char>(Word & 0xff));
        Bytes.push_back(static_cast<unsigned char>(Word >> 8));
    }
    return Bytes;
}

struct Effect {
    const char* FileName;
    Samples (*Make)();
    double Peak;
};

Samples ShieldUpGlide() { return Glide(330.0, 990.0); }
Samples ShieldDownGlide() { return Glide(990.0, 330.0); }

const Effect Effects[] = {
    {"bounce.wav", Bounce, 0.8},
    {"explosin.wav", Explosion, 0.9},
    {"shielddn.wav", ShieldDownGlide, 0.6},
    {"shieldup.wav", ShieldUpGlide, 0.6},
    {"shot.wav", Shot, 0.55},
    {"thrust.wav", Thrust, 0.5},
};

bool Exists(const char* Name) {
    struct stat Status{};
    return stat(Name, &Status) == 0;
}

}  // namespace

int main() {
    int Status = 0;
    for (const Effect& E : Effects) {
        if (Exists(E.FileName)) continue;
        const std::vector<unsigned char> Bytes = ToPcm16(E.Make(), E.Peak);
        if (WaveFileWrite(E.FileName, RATE, 16, 1, Bytes.data(), static_cast<std::uint32_t>(Bytes.size())) == 0) {
            std::fprintf(stderr, "tyrvane-waves: cannot write %s\n", E.FileName);
            Status = 1;
        }
    }
    return Status;
}
