/*
 * Builds menus from descriptor tables and keeps them in step with the window system's menu
 * windows. The constructor fills a tree of UI_MenuItem objects keyed by item id, before any window
 * exists. When the window is made, MakeMenuWindow attaches the root item and InsertAll walks the
 * tree parents first, so each sub-menu window exists before its children go into it. AddItem,
 * AddSeparator and Remove change the tree and, once a window exists, the platform menu too. The
 * controller deletes items whose sub-menu windows it registered; the menu deletes the rest, and
 * Forget keeps a node from pointing at an item already gone.
 */
#include "ui/menu.h"

#include <cstring>
#include <new>
#include <string>

#include "base/memory.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/event.h"

namespace {

// Separator ids, shared by every menu of the program.
long separatorCounter = -3;

// Marks a separator both in descriptor tables and in item titles; InsertItem tells separators from
// text items by comparing the title with it.
constexpr const char* SeparatorLabel = "---";

UI_Controller* Controller() {
    return UI_Controller::Instance();
}

// The platform form of a label: the first '&' becomes the mnemonic marker '~'.
std::string PlatformText(const char* label) {
    // A null label gives an empty text. Only the first '&' changes: "&File" becomes "~File", and
    // "A&B&C" becomes "A~B&C".
    std::string text = label != nullptr ? label : "";
    const std::string::size_type amp = text.find('&');
    if (amp != std::string::npos)
        text[amp] = '~';
    return text;
}

// A null node, or a node whose content has been cleared, gives null.
UI_MenuItem* ItemOf(CL_TreeNode* node) {
    return node != nullptr ? static_cast<UI_MenuItem*>(node->Content()) : nullptr;
}

// The parent window of the owner's view window is taken as the frame; without an owner the result
// is 0.
HWND FrameOf(UI_VisualObject* owner) {
    return owner != nullptr ? WinQueryWindow(owner->ViewHandle(), QW_PARENT) : 0;
}

// Makes the frame lay out its menu again after entries change; nothing happens without a frame.
void UpdateFrame(HWND frame) {
    if (frame != 0)
        WinSendMsg(frame, WM_UPDATEFRAME, static_cast<MPARAM>(FCF_MENU), 0);
}

// Whether the controller holds v under its window (it then destroys v itself).
bool IsRegistered(UI_VisualObject* v) {
    UI_Controller* c = Controller();
    const HWND h = v->Handle();
    return c != nullptr && h != 0 && c->ViewForHandle(h) == v;
}

// The controller's focus object must not outlive an item the menu deletes: a focus-lost event
// without a target clears it and reaches nobody.
void DropFocusObject(UI_VisualObject* v) {
    UI_Controller* c = Controller();
    if (c == nullptr || c->FocusObject() != v)
        return;
    UI_Event e(UIE_LoseFocus);
    c->DispatchEvent(e);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// UI_Menu.

UI_Menu::UI_Menu(UI_VisualObject* p, const UI_MenuDescriptor* table)
    : UI_VisualObject(p, UI_Rectangle(), -1, -1) {
    // The root carries an item with an empty label whose handle later becomes the menu's own
    // window, so top-level entries have a holder like any sub-item; a failed allocation leaves the
    // root's content null.
    CL_TreeNode* root = tree.NewRoot(RootId);
    if (root != nullptr) {
        auto* item = new (std::nothrow) UI_MenuItem(this, "", RootId);
        root->Content() = item;
    }
    Build(table, RootId);
    current = nullptr;
}

UI_Menu::~UI_Menu() {
    // Items whose sub-menu windows the controller holds are deleted by the controller with the
    // owner window; the others (no window, or never created) would be left to nobody.
    current = nullptr;
    if (tree.Root() == nullptr)
        return;
    // Post-order reaches sub-items before their parents. Clearing the content and the item's owner
    // first keeps the item's destructor from calling Forget on the tree being torn down.
    CL_TreePostOrderIterator walk(tree.Root());
    while (walk.More()) {
        CL_TreeNode* node = walk.Next();
        UI_MenuItem* item = ItemOf(node);
        if (item == nullptr)
            continue;
        node->Content() = nullptr;
        // Read before owner is cleared, since HeldByController compares the handle with the
        // owner's window.
        const bool held = item->HeldByController();
        item->owner = nullptr;
        if (!held) {
            DropFocusObject(item);
            item->BeforeDestroy();
            delete item;
        }
    }
}

bool UI_Menu::TabStop() {
    return false;
}

CLASS UI_Menu::WindowClass() {
    return WC_MENU;
}

bool UI_Menu::HandleEvent(UI_Event& e) {
    if (e.type == UIE_LoseFocus)
        current = nullptr;
    return UI_VisualObject::HandleEvent(e);
}

bool UI_Menu::CreateWindow() {
    return UI_VisualObject::CreateWindow();
}

bool UI_Menu::DestroyWindow() {
    WinDestroyWindow(handle);
    return false;
}

// When the tree refuses the id, the owner is cleared before the delete so the destructor does not
// search for a node that was never made.
UI_MenuItem* UI_Menu::MakeItem(long itemId, const char* label, long parentId, long position) {
    auto* item = new (std::nothrow) UI_MenuItem(this, label, itemId);
    if (item == nullptr)
        return nullptr;
    CL_TreeNode* node = tree.AddChild(itemId, parentId, position);
    if (node == nullptr) {
        item->owner = nullptr;
        delete item;
        return nullptr;
    }
    node->Content() = item;
    return item;
}

long UI_Menu::Build(const UI_MenuDescriptor* table, long parentId) {
    if (table == nullptr || tree.Node(parentId) == nullptr)
        return 0;
    long count = 0;
    // The loop stops at the first record with a null label; count also includes records whose item
    // could not be made.
    for (const UI_MenuDescriptor* r = table; r->label != nullptr; r++) {
        count++;
        const bool separator = std::strcmp(r->label, SeparatorLabel) == 0;
        // Separators ignore the record's id and take the shared counter, which then moves down by
        // one: the program's first separator gets -3, the next -4.
        const long itemId = separator ? separatorCounter-- : static_cast<long>(r->id);
        // A refused record is reported and skipped together with its whole sub-menu table.
        if (MakeItem(itemId, r->label, parentId, AtEnd) == nullptr) {
            ReportWarning("KOVA: UI_Menu: invalid (duplicate?) menu item id %ld", itemId);
            continue;
        }
        // Builds the sub-table under the new item's id; a null submenu returns 0 at once.
        Build(r->submenu, itemId);
    }
    return count;
}

bool UI_Menu::AddItem(long itemId, const char* label, long parentId, long position) {
    // Only positive ids are accepted, so added items cannot collide with separator ids, which are
    // negative; a present id is refused before any item is made.
    if (itemId <= 0 || tree.Node(parentId) == nullptr || tree.Node(itemId) != nullptr)
        return false;
    if (MakeItem(itemId, label, parentId, position) == nullptr)
        return false;
    // Without a window the item waits for InsertAll in MakeMenuWindow.
    if (handle != 0)
        InsertItem(tree.Node(itemId));
    return true;
}

bool UI_Menu::AddSeparator(long parentId, long position) {
    if (tree.Node(parentId) == nullptr)
        return false;
    // The id is taken from the shared counter even if MakeItem then fails, so it is never handed
    // out again.
    const long itemId = separatorCounter--;
    if (MakeItem(itemId, SeparatorLabel, parentId, position) == nullptr)
        return false;
    if (handle != 0)
        InsertItem(tree.Node(itemId));
    return true;
}

void UI_Menu::DestroyItem(UI_MenuItem* item) {
    // Clearing owner first keeps ~UI_MenuItem from calling Forget, and clearing current keeps
    // Current() from answering a deleted item.
    item->owner = nullptr;
    if (item == current)
        current = nullptr;
    DropFocusObject(item);
    UI_Controller* c = Controller();
    if (IsRegistered(item) && c != nullptr) {
        // The controller forgets the sub-menu window and deletes the item.
        c->RemoveView(item);
        return;
    }
    // Only items the controller does not hold reach this: BeforeDestroy, then the window, then the
    // item.
    item->BeforeDestroy();
    item->DestroyWindow();
    delete item;
}

bool UI_Menu::Remove(long itemId) {
    CL_TreeNode* node = tree.Node(itemId);
    // The root's item holds the menu's own window, so it cannot be removed this way.
    if (node == nullptr || node == tree.Root())
        return false;
    // One message to the top item's container removes its entry; only the low 16 bits of the id
    // are sent, so 70000 goes as 4464.
    if (UI_MenuItem* item = ItemOf(node); item != nullptr && item->container != 0)
        WinSendMsg(item->container, MM_REMOVEITEM, MP2(static_cast<uint32_t>(itemId) & 0xFFFF, 1),
                   0);
    // Post-order destroys sub-items before their parents; each content is cleared before
    // DestroyItem, so no node points at a deleted item when tree.Remove drops the nodes.
    CL_TreePostOrderIterator walk(node);
    while (walk.More()) {
        CL_TreeNode* n = walk.Next();
        UI_MenuItem* item = ItemOf(n);
        if (item == nullptr)
            continue;
        n->Content() = nullptr;
        DestroyItem(item);
    }
    tree.Remove(itemId);
    return true;
}

long UI_Menu::ChildCount(long itemId) const {
    CL_TreeNode* node = tree.Node(itemId);
    return node != nullptr ? node->ChildCount() : -1;
}

UI_MenuItem* UI_Menu::Child(long itemId, long i) const {
    CL_TreeNode* node = tree.Node(itemId);
    return node != nullptr ? ItemOf(node->Child(i)) : nullptr;
}

long UI_Menu::Index(long itemId) const {
    CL_TreeNode* node = tree.Node(itemId);
    return node != nullptr ? node->Index() : -1;
}

UI_MenuItem* UI_Menu::Item(long itemId) const {
    return ItemOf(tree.Node(itemId));
}

UI_MenuItem* UI_Menu::RootItem() const {
    return ItemOf(tree.Root());
}

// Answers the value without taking it: the next separator made by any menu gets this id.
long UI_Menu::NextSeparatorId() {
    return separatorCounter;
}

// Called from an item's destructor: the first node whose content is that item is cleared, so the
// menu never deletes it again. Without a tree only current is cleared.
void UI_Menu::Forget(UI_MenuItem* item) {
    if (item == current)
        current = nullptr;
    if (tree.Root() == nullptr)
        return;
    CL_TreePreOrderIterator walk(tree.Root());
    while (walk.More()) {
        CL_TreeNode* node = walk.Next();
        if (node != nullptr && node->Content() == item) {
            node->Content() = nullptr;
            return;
        }
    }
}

bool UI_Menu::MakeMenuWindow(HWND parentWindow, HWND ownerWindow, long windowId) {
    // The style set by the subclass decides the kind: the menu bar's constructor adds
    // MS_ACTIONBAR, while a popup has only WS_VISIBLE.
    handle = WinCreateWindow(parentWindow, WC_MENU, "", static_cast<ULONG>(style), 0, 0, 0, 0,
                             ownerWindow, HWND_TOP, static_cast<ULONG>(windowId), nullptr, nullptr);
    if (handle == 0) {
        ReportWarning("KOVA: VisualObject CreateWindow failed:\nClass %d ID %d", 4,
                      static_cast<int>(id));
        return false;
    }
    // The root item must get the handle before InsertAll, because top-level nodes take their
    // container from the root item's handle.
    AttachRootItem();
    InsertAll();
    // created is set only after every item is in.
    created = true;
    return true;
}

void UI_Menu::AttachRootItem() {
    if (UI_MenuItem* root = RootItem())
        root->handle = handle;
}

void UI_Menu::InsertAll() {
    if (tree.Root() == nullptr)
        return;
    // Pre-order inserts each parent, and so makes its sub-menu window, before its children need
    // that window as holder; InsertItem skips the root, which has no parent.
    CL_TreePreOrderIterator walk(tree.Root());
    while (walk.More())
        InsertItem(walk.Next());
}

void UI_Menu::InsertItem(CL_TreeNode* node) {
    if (node == nullptr || node->Parent() == nullptr)
        return;
    UI_MenuItem* item = ItemOf(node);
    UI_MenuItem* holder = ItemOf(node->Parent());
    if (item == nullptr || holder == nullptr)
        return;
    // For a top-level item this is the menu's window from AttachRootItem; for a deeper one it is
    // the parent's sub-menu window, 0 when the parent got none.
    const HWND menuWindow = holder->Handle();
    const HWND frame = FrameOf(parent);
    const long index = node->Index();
    // An index at or past the parent's child count maps to MIT_END, which appends.
    const SHORT position =
        index < node->Parent()->ChildCount() ? static_cast<SHORT>(index) : MIT_END;

    const bool separator = std::strcmp(item->Title().Text(), SeparatorLabel) == 0;
    std::string text = PlatformText(item->Title().Text());
    USHORT itemStyle = MIS_SEPARATOR;
    HWND subMenu = 0;
    if (!separator) {
        itemStyle = MIS_TEXT;
        // A sub-menu window is made only for an item that already has children and a holder
        // window; it lives in, and is owned by, the holder.
        if (node->ChildCount() > 0 && menuWindow != 0) {
            itemStyle = MIS_TEXT | MIS_SUBMENU;
            subMenu =
                WinCreateWindow(menuWindow, WC_MENU, text.c_str(), WS_VISIBLE, 0, 0, 0, 0,
                                menuWindow, HWND_BOTTOM, static_cast<ULONG>(id), nullptr, nullptr);
        }
    }
    // The item id goes out as 16 bits; the sub-menu handle is 0 for a leaf or a separator, and
    // separators are sent without text.
    MENUITEM record{position, itemStyle, 0, static_cast<USHORT>(item->Id()), subMenu, 0};
    if (menuWindow != 0)
        WinSendMsg(menuWindow, MM_INSERTITEM, MPFROMP(&record),
                   separator ? 0 : MPFROMP(text.c_str()));
    // The handle is what CreateWindow and HeldByController test; container is where Disable and
    // Remove send.
    item->handle = subMenu;
    item->container = menuWindow;
    UpdateFrame(frame);
}

// ---------------------------------------------------------------------------------------------
// UI_MenuBar.

UI_MenuBar::UI_MenuBar(UI_VisualObject* p, const UI_MenuDescriptor* table) : UI_Menu(p, table) {
    style = WS_VISIBLE | MS_ACTIONBAR;
}

UI_MenuBar::~UI_MenuBar() = default;

bool UI_MenuBar::CreateWindow() {
    if (parent == nullptr || parent->ViewHandle() == 0)
        return false;
    // The owner window keeps its children by id: the entry follows the new id.
    auto* owner = dynamic_cast<UI_VObjCollection*>(parent);
    if (owner != nullptr)
        owner->RemoveChild(this);
    id = RootId;
    if (owner != nullptr)
        owner->AddChild(this);

    // The frame is both parent and owner of the bar, and it updates before and after the window is
    // made.
    const HWND frame = FrameOf(parent);
    UpdateFrame(frame);
    if (!MakeMenuWindow(frame, frame, RootId))
        return false;
    UpdateFrame(frame);
    // Only a composite owner is told which bar it uses.
    if (auto* composite = dynamic_cast<UI_CompositeVObject*>(parent))
        composite->UseMenuBar(this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// UI_PopupMenu.

UI_PopupMenu::UI_PopupMenu(UI_VisualObject* p, const UI_MenuDescriptor* table) : UI_Menu(p, table) {
    visible = false;
}

UI_PopupMenu::~UI_PopupMenu() = default;

bool UI_PopupMenu::CreateWindow() {
    if (parent == nullptr || parent->ViewHandle() == 0)
        return false;
    style = WS_VISIBLE;
    const HWND owner = parent->ViewHandle();
    return MakeMenuWindow(owner, owner, id);
}

bool UI_PopupMenu::PopUp(const UI_Point& p) {
    const HWND owner = parent != nullptr ? parent->ViewHandle() : 0;
    // The platform window's origin is bottom left, so y is flipped: for a rect from 0 to 299, h is
    // 300, p.y 0 becomes 299 and p.y 299 becomes 0. If the query fails, h stays 0.
    RECTL r{0, 0, 0, 0};
    long h = 0;
    if (WinQueryWindowRect(owner, &r))
        h = static_cast<long>(r.yTop) - r.yBottom + 1;
    // Both mouse buttons and the keyboard may pick an item; false when the platform refuses, as it
    // does without a window.
    return WinPopupMenu(owner, owner, handle, static_cast<LONG>(p.XCoord()),
                        static_cast<LONG>(h - p.YCoord() - 1), 0,
                        PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD) != FALSE;
}

// ---------------------------------------------------------------------------------------------
// UI_MenuItem.

UI_MenuItem::UI_MenuItem(UI_Menu* menu, const char* label, long itemId)
    : UI_SimpleVObject(menu != nullptr ? menu->Parent() : nullptr, UI_Rectangle(), itemId, -1),
      owner(menu) {
    SetTitleQuietly(label);
    // The title is the model but is not owned as one, so it is never deleted as a model; the
    // handle stays 0 until InsertItem sets a sub-menu window.
    ownsModel = false;
    model = &title;
    handle = 0;
}

UI_MenuItem::~UI_MenuItem() {
    // When the controller deletes a held item, this clears its node so the menu does not delete it
    // a second time.
    if (owner != nullptr)
        owner->Forget(this);
    owner = nullptr;
}

CL_Object* UI_MenuItem::Model() {
    return &title;
}

bool UI_MenuItem::Enable() {
    enabled = true;
    if (owner != nullptr && owner->Handle() != 0)
        WinSendMsg(owner->Handle(), MM_SETITEMATTR, MP2(static_cast<uint32_t>(id), 1),
                   MP2(MIA_DISABLED, 0));
    return true;
}

bool UI_MenuItem::Disable() {
    enabled = false;
    // Before insertion only the flag changes; CompleteCreation applies it later.
    if (container != 0)
        WinSendMsg(container, MM_SETITEMATTR, MP2(static_cast<uint32_t>(id), 1),
                   MP2(MIA_DISABLED, MIA_DISABLED));
    return true;
}

bool UI_MenuItem::TabStop() {
    return false;
}

CLASS UI_MenuItem::WindowClass() {
    return nullptr;
}

bool UI_MenuItem::CreateWindow() {
    // The root item shares the menu's own window, which the menu registers.
    return handle != 0 && (owner == nullptr || handle != owner->Handle());
}

bool UI_MenuItem::HeldByController() const {
    // The controller's registry may already have dropped the item (it does so before it
    // deletes anything), so the creation is what tells.
    return created && handle != 0 && (owner == nullptr || handle != owner->Handle());
}

bool UI_MenuItem::DestroyWindow() {
    return UI_SimpleVObject::DestroyWindow();
}

bool UI_MenuItem::ApplyTitle() {
    // Without a menu window only the title changes; InsertItem sends the text when the item goes
    // in.
    if (owner == nullptr || owner->Handle() == 0)
        return true;
    const std::string text = PlatformText(title.Text());
    WinSendMsg(owner->Handle(), MM_SETITEMTEXT, MP2(static_cast<uint32_t>(id), 0),
               MPFROMP(text.c_str()));
    return true;
}

void UI_MenuItem::CompleteCreation() {
    // The default would disable the sub-menu window itself; the menu shows the state instead.
    const bool wasEnabled = enabled;
    enabled = true;
    UI_SimpleVObject::CompleteCreation();
    if (!wasEnabled)
        Disable();
}

HWND UI_MenuItem::ViewHandle() {
    // The sub-menu window, the menu's own window for the root item, or 0 for a leaf.
    return handle;
}
