#ifndef KOVA_UI_RESOURCE_H
#define KOVA_UI_RESOURCE_H

// The common base of the drawing attributes bound to one drawing surface (pens, brushes, fonts):
// the surface that receives the settings and, where the platform gives one, the resource's
// identifier.

#include <cstdint>

#include "base/object.h"

class UI_DrawingSurface;

/// The base of the drawing attributes bound to one drawing surface.
class UI_DisplayResource : public CL_Object {
public:
    explicit UI_DisplayResource(UI_DrawingSurface* s = nullptr) : surface(s) {}
    UI_DisplayResource(const UI_DisplayResource& r)
        : CL_Object(r), handle(r.handle), surface(r.surface) {}
    ~UI_DisplayResource() override;

    const char* ClassName() const override; // 1

    /// Pushes the settings into the surface's presentation space; nothing without a surface.
    virtual void Apply() = 0; // 20

    long Handle() const { return handle; }
    UI_DrawingSurface* Surface() const { return surface; }

protected:
    int32_t handle = 0;
    UI_DrawingSurface* surface = nullptr;
};

#endif
