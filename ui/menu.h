#ifndef KOVA_UI_MENU_H
#define KOVA_UI_MENU_H

// Menus built from static descriptor tables. A UI_Menu keeps its item hierarchy in a tree whose
// labels are item ids and whose contents are the UI_MenuItem objects; a UI_MenuBar shows it as
// the action bar of the owner window's frame, a UI_PopupMenu at a point on request. Every item
// is a visual object of its own, a child of the window that owns the menu and registered there
// under its item id: a choice arrives as a command event (37) for the item and then for the
// owner window's ChildEvent; highlighting an item gives it a focus-gained event (23), leaving
// it a focus-lost event (24).

#include <cstdint>

#include "base/tree.h"
#include "ui/vobject.h"

/// One record of a menu descriptor table. A label "---" makes a separator (its id is ignored:
/// separators get generated ids); a record with a null label ends the table.
struct UI_MenuDescriptor {
    const char* label;                ///< The item's text; null ends the table.
    int32_t id;                       ///< The item's id.
    const UI_MenuDescriptor* submenu; ///< The table of the item's sub-menu; null for none.
};

class UI_MenuItem;

/// A menu built from a descriptor table, its items kept in a tree by item id.
class UI_Menu : public UI_VisualObject {
public:
    /// The label of the tree's root: the frame-menu id of the window system.
    static constexpr long RootId = 32773;
    /// AddItem's position that appends.
    static constexpr long AtEnd = 200000;

    /// Builds the whole item hierarchy from the table; the platform windows are made when the
    /// controller processes the menu's creation event.
    UI_Menu(UI_VisualObject* parent, const UI_MenuDescriptor* table);
    ~UI_Menu() override;

    const char* ClassName() const override { return "UI_Menu"; }

    bool TabStop() override;
    CLASS WindowClass() override;
    /// A focus-lost event clears the current item.
    bool HandleEvent(UI_Event& e) override;
    bool CreateWindow() override;
    bool DestroyWindow() override;

    /// Adds one item under parentId; position: after the child at that position, -1 first,
    /// beyond the end appends. False for id <= 0, an unknown parent or a present id. Shown at
    /// once when the menu's window exists.
    bool AddItem(long id, const char* label, long parentId = RootId, long position = AtEnd);
    /// Adds a separator under parentId, placed as AddItem places items; false for an unknown
    /// parent.
    bool AddSeparator(long parentId = RootId, long position = AtEnd);
    /// Removes the item and everything below it (items and their windows). False for an id
    /// not in the menu, and for the root, which holds the menu's own window.
    bool Remove(long id);
    /// The number of sub-items, or -1 when id is not in the menu.
    long ChildCount(long id) const;
    /// The i-th sub-item, or null.
    UI_MenuItem* Child(long id, long i) const;
    /// The item's position among its siblings, or -1.
    long Index(long id) const;
    /// The item with that id, or null.
    UI_MenuItem* Item(long id) const;

    /// The item highlighted last; null when none.
    UI_MenuItem* Current() const { return current; }
    /// Records the highlighted item (the window procedure does, as the user moves).
    void SetCurrent(UI_MenuItem* item) { current = item; }
    /// The root item (empty label) above the top-level entries.
    UI_MenuItem* RootItem() const;
    /// The item tree, labelled by item id.
    const CL_Tree& Tree() const { return tree; }

    /// The id the next separator of any menu of the program will take (-3, -4, ...).
    static long NextSeparatorId();

protected:
    /// Builds the records of table under parentId; answers the number of records read at this
    /// level (0 for a null table or an unknown parent).
    long Build(const UI_MenuDescriptor* table, long parentId);
    /// Makes the item and adds its node; null (item gone) when the tree refuses the id.
    UI_MenuItem* MakeItem(long id, const char* label, long parentId, long position);
    /// Puts every item into the platform menu, parents first.
    void InsertAll();
    /// Puts one node's item into the menu window of its parent item.
    void InsertItem(CL_TreeNode* node);
    /// The menu's new window is also the root item's: top-level entries go into it.
    void AttachRootItem();
    /// Makes the menu's window (in `parentWindow`, owned by `ownerWindow`, under `windowId`) and
    /// fills it with every item; false with the creation warning when the window cannot be made.
    bool MakeMenuWindow(HWND parentWindow, HWND ownerWindow, long windowId);

    CL_Tree tree;
    UI_MenuItem* current = nullptr;

private:
    friend class UI_MenuItem;
    /// An item going away on its own: its node forgets it.
    void Forget(UI_MenuItem* item);
    /// Deletes an item the menu destroys itself (its window first).
    void DestroyItem(UI_MenuItem* item);
};

/// The action bar of the owner window's frame.
class UI_MenuBar : public UI_Menu {
public:
    /// A menu bar for the frame of parent, built from table.
    UI_MenuBar(UI_VisualObject* parent, const UI_MenuDescriptor* table);
    ~UI_MenuBar() override;

    const char* ClassName() const override { return "UI_MenuBar"; }

    bool CreateWindow() override;
};

/// A menu shown at a point of its owner window on request.
class UI_PopupMenu : public UI_Menu {
public:
    /// A hidden menu owned by parent, built from table.
    UI_PopupMenu(UI_VisualObject* parent, const UI_MenuDescriptor* table);
    ~UI_PopupMenu() override;

    const char* ClassName() const override { return "UI_PopupMenu"; }

    bool CreateWindow() override;

    /// Shows the menu with its top-left corner at p, in the owner window's coordinates (origin
    /// top left, y downwards); false when the menu could not be shown (no window yet).
    bool PopUp(const UI_Point& p);
};

/// One entry of a menu. Its title is the label, its model the title; its window handle is its
/// sub-menu window when it has one, else 0; its parent is the menu's owner window.
class UI_MenuItem : public UI_SimpleVObject {
public:
    /// An item of menu with that label and id (menus make their items).
    UI_MenuItem(UI_Menu* menu, const char* label, long id);
    ~UI_MenuItem() override;

    const char* ClassName() const override { return "UI_MenuItem"; }

    CL_Object* Model() override;
    bool Enable() override;
    bool Disable() override;
    bool TabStop() override;
    /// None: an item has no platform window of its own.
    CLASS WindowClass() override;
    /// Makes nothing; answers whether the item has a sub-menu window (to be registered).
    bool CreateWindow() override;
    bool DestroyWindow() override;
    /// Sends the new label (with the mnemonic marker) to the menu.
    bool ApplyTitle() override;
    /// Shows an item disabled before its menu existed as disabled.
    void CompleteCreation() override;
    HWND ViewHandle() override;

    /// The menu that made the item; null once that menu is gone.
    UI_Menu* Owner() const { return owner; }
    /// The menu window the item was inserted into; 0 until then.
    HWND Container() const { return container; }

private:
    friend class UI_Menu;

    /// Whether the controller took the item in under its sub-menu window: it then deletes the
    /// item with the owner window.
    bool HeldByController() const;

    UI_Menu* owner;
    HWND container = 0;
};

#endif
