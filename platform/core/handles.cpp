#include "platform/core/handles.h"

#include <string>

namespace kova::pm {
namespace {

uint32_t nextHandle = 0x00010000;

struct LastError {
    bool pending = false;
    ULONG id = 0;
    std::string message;
};

LastError& lastError() {
    static LastError* error = new LastError; // outlives every static destructor that may fail
    return *error;
}

} // namespace

uint32_t IssueHandle() {
    return nextHandle++;
}

void SetError(ULONG severity, ULONG code, const char* message) {
    LastError& e = lastError();
    e.pending = true;
    e.id = (severity << 16) | (code & 0xFFFFu);
    e.message = message ? message : "";
}

bool TakeLastError(ULONG& errorId, const char*& message) {
    LastError& e = lastError();
    if (!e.pending)
        return false;
    e.pending = false;
    errorId = e.id;
    message = e.message.c_str(); // valid until the next failure is recorded
    return true;
}

} // namespace kova::pm
