/*
 * Builds the diagnostic text the binding classes' AsString uses, cutting the class name at 64
 * characters. The base CopyInto answers null, so those copies come only through Clone.
 */
#include "base/binding.h"

#include <cstdio>

CL_String CL_BindingText(const char* className, const void* object, std::uintptr_t method) {
    char text[160];
    std::snprintf(text, sizeof text, "Class '%.64s': obj %08lx method %lx",
                  className != nullptr ? className : "",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(object)),
                  static_cast<unsigned long>(method));
    return CL_String(text);
}

CL_Binding* CL_Binding::CopyInto(void*, std::size_t) const {
    return nullptr;
}
