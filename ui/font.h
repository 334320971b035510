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
/// Style bit: underlined.
constexpr long UI_FontUnderline = 2;
/// Style bit: bold.
constexpr long UI_FontBold = 4;
/// Style bit: struck out.
constexpr long UI_FontStrikeOut = 8;

/// Face name, point size and style bits shared by the font classes.
class UI_FontAttributes : public CL_Object {
public:
    /// Empty face, size 0, no style bits.
    UI_FontAttributes() = default;
    /// The given face (null: empty), point size and style bits.
    UI_FontAttributes(const char* face, short size, short style);
    /// A copy of a's face, size and style.
    UI_FontAttributes(const UI_FontAttributes& a)
        : CL_Object(a), pointSize(a.pointSize), typeFace(a.typeFace), style(a.style) {}
    ~UI_FontAttributes() override;

    /// Face name, then size, then style; -1 for an object of another class.
    short Compare(const CL_Object& o) const override; // 10
    /// Copies from any font description or entry; anything else changes nothing.
    UI_FontAttributes& operator=(const CL_Object& o) override; // 13
    /// Copies face, size and style of a.
    UI_FontAttributes& operator=(const UI_FontAttributes& a) {
        *this = static_cast<const CL_Object&>(a);
        return *this;
    }

    /// Size in points.
    short PointSize() const { return pointSize; }
    /// Face name.
    const CL_String& TypeFace() const { return typeFace; }
    /// Style bits (UI_FontItalic and the others).
    short Style() const { return style; }

protected:
    short pointSize = 0;
    CL_String typeFace;
    short style = 0;
};

/// A plain description of a font, the element of the list of available fonts.
class UI_FontDesc : public UI_FontAttributes {
public:
    /// Empty face, size 0, no style bits, not scalable.
    UI_FontDesc() = default;
    /// The given face, point size, style bits and scalability.
    UI_FontDesc(const char* face, short size, short style, bool scalable);
    /// A copy of d.
    UI_FontDesc(const UI_FontDesc& d) : UI_FontAttributes(d), scalable(d.scalable) {}
    ~UI_FontDesc() override;

    const char* ClassName() const override;              // 1
    short Compare(const CL_Object& o) const override;    // 10
    UI_FontDesc& operator=(const CL_Object& o) override; // 13
    /// Copies face, size, style and scalability of d.
    UI_FontDesc& operator=(const UI_FontDesc& d) {
        *this = static_cast<const CL_Object&>(d);
        return *this;
    }
    /// 'Face' 10 points italic bold, or 'Face' scalable ...
    CL_String AsString() const override; // 14

    /// Whether the font is an outline font of any size.
    bool IsScalable() const { return scalable; }

private:
    bool scalable = false;
};

/// What the platform actually chose when a font was realised.
class UI_FontEntry : public UI_FontAttributes {
public:
    /// An entry for the size, face and style, without a local identifier yet.
    UI_FontEntry(short size, const char* face, short style);
    UI_FontEntry(const UI_FontEntry&) = delete;
    UI_FontEntry& operator=(const UI_FontEntry&) = delete;
    /// Gives the local identifier back.
    ~UI_FontEntry() override;

    const char* ClassName() const override; // 1

    /// The local identifier of the logical font (0: none).
    long LocalId() const { return localId; }
    /// The platform's metrics of the chosen font.
    const FONTMETRICS& Metrics() const { return metrics; }

private:
    friend class UI_Font;

    int32_t localId = 0;
    FONTMETRICS metrics{};
};

/// A font bound to a drawing surface, realised in its presentation space on every change.
class UI_Font : public UI_DisplayResource {
public:
    /// The System face, 11 points, plain, realised without a surface.
    UI_Font();
    /// The System face, 11 points, plain, realised on s.
    explicit UI_Font(UI_DrawingSurface* s);
    /// The given face (null: empty), size and style bits, realised without a surface.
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
    /// Face name.
    CL_String TypeFace() const;
    /// Whether the italic bit is set.
    bool IsItalic() const;
    /// Whether the underline bit is set.
    bool IsUnderlined() const;
    /// Whether the bold bit is set.
    bool IsBold() const;
    /// Whether the strike-out bit is set.
    bool IsStrikeOut() const;
    /// Whether the realised font is fixed width; true before one is realised.
    bool IsFixedWidth() const;
    /// Whether the realised font is an outline font; false before one is realised.
    bool IsScalable() const;
    /// Maximum ascender plus maximum descender; 0 before a font is realised.
    long Height() const;
    /// Average character width; 0 before a font is realised.
    long Width() const;
    /// Maximum ascender; 0 before a font is realised.
    long Ascent() const;
    /// Maximum descender; 0 before a font is realised.
    long Descent() const;
    /// The platform's metrics of the realised font (null: none).
    const FONTMETRICS* PlatformMetrics() const;
    /// On the surface, or without one in the desktop's presentation space (in its font).
    short TextWidth(const char* text) const;

    /// Each does nothing for the value already requested; otherwise asks, stores, realises the
    /// font again and notifies.
    void SetPointSize(short size);
    /// Stored in lower case.
    void SetTypeFace(const char* face);
    /// Sets or clears the italic bit.
    void SetItalic(bool on);
    /// Sets or clears the underline bit.
    void SetUnderline(bool on);
    /// Sets or clears the bold bit.
    void SetBold(bool on);
    /// Sets or clears the strike-out bit.
    void SetStrikeOut(bool on);
    /// Face, size and style of the description; always realises and notifies.
    UI_Font& operator=(const UI_FontDesc& d);
    /// The same for a font description; anything else changes nothing.
    UI_Font& Assign(const CL_Object& o);
    /// The surface the font is realised on (null: none).
    void SetSurface(UI_DrawingSurface* s);

    /// The requested values.
    short RequestedPointSize() const { return pointSize; }
    /// The requested face name.
    const CL_String& RequestedTypeFace() const { return typeFace; }
    /// The requested style bits.
    long RequestedStyle() const { return style; }
    /// What the last realisation chose (null: none).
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
