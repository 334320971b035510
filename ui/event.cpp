/*
 * The event owns its platform message: the constructor takes the one it is given, every copy or
 * assignment makes its own duplicate of the source's message, and the destructor frees it.
 */
#include "ui/event.h"

#include <new>

namespace {

QMSG* CopyMessage(const QMSG* m) {
    return m != nullptr ? new (std::nothrow) QMSG(*m) : nullptr;
}

} // namespace

// A null target falls back to the origin.
UI_Event::UI_Event(unsigned char t, UI_VisualObject* o, UI_VisualObject* tg, QMSG* raw)
    : rawMessage(raw), origin(o), target(tg != nullptr ? tg : o), type(t) {}

UI_Event::UI_Event(const UI_Event& e) : CL_Object(e) {
    TakeOver(e);
}

UI_Event::~UI_Event() {
    delete rawMessage;
}

UI_Event& UI_Event::operator=(const CL_Object& o) {
    const auto* e = dynamic_cast<const UI_Event*>(&o);
    if (e != nullptr && e != this)
        TakeOver(*e);
    return *this;
}

UI_Event& UI_Event::operator=(const UI_Event& e) {
    if (&e != this)
        TakeOver(e);
    return *this;
}

void UI_Event::TakeOver(const UI_Event& e) {
    type = e.type;
    origin = e.origin;
    target = e.target;
    rect = e.rect;
    key = e.key;
    // The source's message is duplicated before the current one is freed; a failed allocation
    // leaves the event with no message.
    QMSG* copy = CopyMessage(e.rawMessage);
    delete rawMessage;
    rawMessage = copy;
}
