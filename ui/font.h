#ifndef KOVA_UI_FONT_H
#define KOVA_UI_FONT_H

// Fonts. A UI_Font names a font by face, point size and style bits and realises it as a logical
// font in a presentation space (its surface's, or the desktop's borrowed for the call); every
// realisation leaves an entry describing the font the platform actually chose, and the queries
// answer from it. UI_FontDesc is a plain description, the element of the list of available
// fonts.

#include <cstdint>

#include "base/object.h"
#include "base/sequence.h"
#include "base/set.h"
#include "base/string.h"
#include "platform/pm.h"
#include "ui/resource.h"

/// Style bits; other bits are carried along and ignored.
constexpr long UI_FontItalic = 1;
constexpr long UI_FontUnderline = 2;
constexpr long UI_FontBold = 4;
constexpr long UI_FontStrikeOut = 8;

/// Face name, point size and style bits shared by the font classes.
class UI_FontAttributes : public CL_Object {
public:
    UI_FontAttributes() = default;
    UI_FontAttributes(const char* face, short size, short style);
    UI_FontAttributes(const UI_FontAttributes& a)
        : CL_Object(a), pointSize(a.pointSize), typeFace(a.typeFace), style(a.style) {}
    ~UI_FontAttributes() override;

    /// Face name, then size, then style; -1 for an object of another class.
    short Compare(const CL_Object& o) const override; // 10
    /// Copies from any font description or entry; anything else changes nothing.
    UI_FontAttributes& operator=(const CL_Object& o) override; // 13
    UI_FontAttributes& operator=(const UI_FontAttributes& a) {
        *this = static_cast<const CL_Object&>(a);
        return *this;
    }

    short PointSize() const { return pointSize; }
    const CL_String& TypeFace() const { return typeFace; }
    short Style() const { return style; }

protected:
    short pointSize = 0;
    CL_String typeFace;
    short style = 0;
};

/// A plain description of a font, the element of the list of available fonts.
class UI_FontDesc : public UI_FontAttributes {
public:
    UI_FontDesc() = default;
    UI_FontDesc(const char* face, short size, short style, bool scalable);
    UI_FontDesc(const UI_FontDesc& d) : UI_FontAttributes(d), scalable(d.scalable) {}
    ~UI_FontDesc() override;

    const char* ClassName() const override;              // 1
    short Compare(const CL_Object& o) const override;    // 10
    UI_FontDesc& operator=(const CL_Object& o) override; // 13
    UI_FontDesc& operator=(const UI_FontDesc& d) {
        *this = static_cast<const CL_Object&>(d);
        return *this;
    }
    /// 'Face' 10 points italic bold, or 'Face' scalable ...
    CL_String AsString() const override; // 14

    bool IsScalable() const { return scalable; }

private:
    bool scalable = false;
};

/// What the platform actually chose when a font was realised.
class UI_FontEntry : public UI_FontAttributes {
public:
    UI_FontEntry(short size, const char* face, short style);
    UI_FontEntry(const UI_FontEntry&) = delete;
    UI_FontEntry& operator=(const UI_FontEntry&) = delete;
    /// Gives the local identifier back.
    ~UI_FontEntry() override;

    const char* ClassName() const override; // 1

    long LocalId() const { return localId; }
    const FONTMETRICS& Metrics() const { return metrics; }

private:
    friend class UI_Font;

    int32_t localId = 0;
    FONTMETRICS metrics{};
};

/// A font bound to a drawing surface, realised in its presentation space on every change.
class UI_Font : public UI_DisplayResource {
public:
    UI_Font();
    explicit UI_Font(UI_DrawingSurface* s);
    UI_Font(const char* face, short size, long style);
    /// The request of f, realised without a surface.
    UI_Font(const UI_Font& f);
    ~UI_Font() override;

    const char* ClassName() const override; // 1
    /// A general assignment keeps the not-implemented report; use a description instead.
    using CL_Object::operator=;
    void Apply() override; // 20

    /// Queries answer for the realised font once there is one.
    short PointSize() const;
    CL_String TypeFace() const;
    bool IsItalic() const;
    bool IsUnderlined() const;
    bool IsBold() const;
    bool IsStrikeOut() const;
    bool IsFixedWidth() const;
    bool IsScalable() const;
    long Height() const;
    long Width() const;
    long Ascent() const;
    long Descent() const;
    const FONTMETRICS* PlatformMetrics() const;
    /// On the surface, or without one in the desktop's presentation space (in its font).
    short TextWidth(const char* text) const;

    /// Each does nothing for the value already requested; otherwise asks, stores, realises the
    /// font again and notifies.
    void SetPointSize(short size);
    /// Stored in lower case.
    void SetTypeFace(const char* face);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    void SetBold(bool on);
    void SetStrikeOut(bool on);
    /// Face, size and style of the description; always realises and notifies.
    UI_Font& operator=(const UI_FontDesc& d);
    /// The same for a font description; anything else changes nothing.
    UI_Font& Assign(const CL_Object& o);
    /// The surface the font is realised on (null: none).
    void SetSurface(UI_DrawingSurface* s);

    /// The requested values.
    short RequestedPointSize() const { return pointSize; }
    const CL_String& RequestedTypeFace() const { return typeFace; }
    long RequestedStyle() const { return style; }
    const UI_FontEntry* Entry() const { return entry; }

    /// A logical font for the attributes under the smallest free local identifier; 0 on failure.
    static long GetFontHandle(const UI_FontAttributes& a, HPS ps);
    /// The public fonts, sorted by face, size, style and scalability; rebuilt on every call.
    static CL_Sequence<UI_FontDesc>& AvailableFonts();
    /// The local identifiers in use (0 always among them).
    static CL_IntegerSet& UsedFontIds();

private:
    bool SetStyleBit(long bit, bool on);

    short pointSize = 11;
    CL_String typeFace;
    int32_t style = 0;
    UI_FontEntry* entry = nullptr;
};

#endif
