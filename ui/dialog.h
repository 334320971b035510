#ifndef KOVA_UI_DIALOG_H
#define KOVA_UI_DIALOG_H

// Modal dialogs. A dialog is a framed composite built from a children table; it names the child
// events that close it (a child id and an event type) and runs the controller's loop restricted
// to itself until one of them happens. The caller then reads which child closed it and how,
// reads the children it needs, and asks the application to destroy it.

#include <cstdint>

#include "base/set.h"
#include "ui/composite.h"

class UI_Event;

/// One closing event: the id of the child that sends it and the event type (UIE_*).
class DialogEvent : public CL_Object {
public:
    /// The closing event of child id with event type type.
    DialogEvent(long id = 0, unsigned char type = 0) : id(id), type(type) {}
    /// A copy of e's id and type.
    DialogEvent(const DialogEvent& e) : CL_Object(e), id(e.id), type(e.type) {}

    const char* ClassName() const override { return "DialogEvent"; }
    CL_Object* Clone() const override;
    /// Id first, then type.
    bool operator<(const CL_Object& o) const override;
    /// Same id and type; an object of another class as CL_Object compares.
    bool operator==(const CL_Object& o) const override;
    /// By id, then type; an object of another class as CL_Object compares.
    short Compare(const CL_Object& o) const override;
    /// From another DialogEvent only (a warning and no change otherwise).
    DialogEvent& operator=(const CL_Object& o) override;
    /// Copies id and type.
    DialogEvent& operator=(const DialogEvent& e);

    /// The id of the child that sends the event.
    long Id() const { return id; }
    /// The event type (UIE_*).
    unsigned char Type() const { return type; }

private:
    long id;
    unsigned char type;
};

/// What a modal run answers, and the record of a closers table: a child id and an event type.
/// Five bytes, packed.
struct __attribute__((packed)) UI_DialogResult {
    /// The child's id (-1: none).
    int32_t id;
    /// The event type (0: none).
    unsigned char type;
};
static_assert(sizeof(UI_DialogResult) == 5, "a closing record is five bytes");

/// A closers table ends with a record whose id is -1 or whose type is 0.
typedef UI_DialogResult UI_DialogCloser;

/// A framed composite run modally until one of its closing events happens.
class UI_Dialog : public UI_CompositeVObject {
public:
    /// Without a closers table the command events (UIE_Command) of children 1 and 2 (DID_OK and
    /// DID_CANCEL) close the dialog.
    UI_Dialog(UI_VisualObject* parent, const UI_ChildRecord* table, const UI_Rectangle& shape,
              const UI_DialogCloser* closers = nullptr, long id = -1);
    ~UI_Dialog() override;

    const char* ClassName() const override { return "UI_Dialog"; }

    bool CreateWindow() override;
    /// With the dialog's permission (CanClose): during a modal run the run ends, otherwise the
    /// application destroys the dialog.
    void Close() override;

    /// False when the pair is already a closer.
    virtual bool AddClosingEvent(long id, unsigned char type); // 81
    /// False when the pair is not a closer.
    virtual bool RemoveClosingEvent(long id, unsigned char type); // 82

    /// Runs the dialog modally: the rest of the program receives no user events until a closing
    /// event comes up from a child (answered as {child id, type}) or the dialog is closed
    /// ({-1, 0}). Runs nest; other windows' platform controls are disabled while it lasts.
    UI_DialogResult ExecuteModal();

    /// The child id of the last closing event (-1: none).
    long ClosingId() const { return closingId; }
    /// The type of that closing event (0: none).
    unsigned char ClosingType() const { return closingType; }
    /// The closing events, as DialogEvent objects.
    const CL_ObjectSet& Closers() const { return closers; }
    /// Whether a modal run was ended by Close().
    bool IsClosed() const { return closed; }
    /// Whether a modal run is in progress.
    bool IsModal() const { return modal; }

protected:
    /// Bound to every event type that has a closer; always lets the event go on.
    bool ClosingCheck(UI_Event& e);

    long closingId = -1;
    unsigned char closingType = 0;
    CL_ObjectSet closers;
    bool closed = false;
    bool modal = false;

private:
    struct ModalRun;
    bool HasCloserOfType(unsigned char type) const;

    /// The modal run in progress, told when the dialog is destroyed under it.
    ModalRun* run = nullptr;
};

#endif
