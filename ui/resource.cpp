/*
 * Out-of-line destructor and class name of the drawing-resource base.
 */
#include "ui/resource.h"

UI_DisplayResource::~UI_DisplayResource() = default;

const char* UI_DisplayResource::ClassName() const {
    return "UI_DisplayResource";
}
