// A client procedure that records every message it receives, for the tests
// that drive the main window and look at what its procedure was told.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window.h"

struct Received {
    std::uint32_t Mess;
    std::uint32_t Parm1;
    std::uint32_t Parm2;
};

// What Recorder has received, in order, since a test last cleared it.
inline std::vector<Received> Messages;

inline MessageResult Recorder(WindowId, std::uint32_t Mess, MessageParam Parm1, MessageParam Parm2) {
    Messages.push_back({Mess, Parm1, Parm2});
    return 0;
}

// The messages of one kind among them, in order.
inline std::vector<Received> Only(std::uint32_t Mess) {
    std::vector<Received> Result;
    for (const Received& R : Messages)
        if (R.Mess == Mess) Result.push_back(R);
    return Result;
}
