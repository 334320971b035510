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
    /// A resource bound to s (null: none).
    explicit UI_DisplayResource(UI_DrawingSurface* s = nullptr) : surface(s) {}
    /// A copy bound to r's surface with r's handle.
    UI_DisplayResource(const UI_DisplayResource& r)
        : CL_Object(r), handle(r.handle), surface(r.surface) {}
    ~UI_DisplayResource() override;

    const char* ClassName() const override; // 1

    /// Pushes the settings into the surface's presentation space; nothing without a surface.
    virtual void Apply() = 0; // 20

    /// The platform handle (0: none).
    long Handle() const { return handle; }
    /// The surface the resource is bound to (null: none).
    UI_DrawingSurface* Surface() const { return surface; }

protected:
    int32_t handle = 0;
    UI_DrawingSurface* surface = nullptr;
};

#endif
