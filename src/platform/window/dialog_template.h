// Dialog and menu templates as data: what a dialog is built from. Positions and sizes are in
// dialog units (a quarter of the dialog font's average character width across, an eighth of its
// height down).
//
// Texts in templates (captions, labels, menus) are UTF-8, so captions in any script are written as
// they are; a backend may show them in the user's language (the Qt backend translates them).
// Texts the program sets and reads at run time (Window::setItemText, itemText, ...) are
// Windows-1252 bytes, converted at the widget edge and never translated; a template text read
// back through itemText comes as the widget shows it, in its Windows-1252 form, '?' for every
// character the code page lacks ("&Start" stays "&Start", "单位 1" reads "?? 1").
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Window styles (high word) and control styles (low word) that change how a control behaves or
// looks. The values are the bits of the dialog-template format the templates are written in.
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t WS_EX_RIGHT = 0x00001000;

inline constexpr std::uint32_t DS_SETFONT = 0x40;
inline constexpr std::uint32_t DS_MODALFRAME = 0x80;

inline constexpr std::uint32_t SS_TYPEMASK = 0x1F;
inline constexpr std::uint32_t SS_LEFT = 0x00;
inline constexpr std::uint32_t SS_CENTER = 0x01;
inline constexpr std::uint32_t SS_BLACKFRAME = 0x07;
// A static without a text or a look of its own: what the program draws into it is all it shows.
inline constexpr std::uint32_t SS_OWNERDRAW = 0x0D;

inline constexpr std::uint32_t BS_TYPEMASK = 0x0F;
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x00;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x01;

inline constexpr std::uint32_t ES_RIGHT = 0x0002;
inline constexpr std::uint32_t ES_MULTILINE = 0x0004;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;

inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;

inline constexpr std::uint32_t CBS_TYPEMASK = 0x0003;
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003;
inline constexpr std::uint32_t CBS_SORT = 0x0100;

inline constexpr std::uint32_t SBS_VERT = 0x0001;

// The ID of controls the program never addresses (labels, frames).
inline constexpr int IDC_STATIC = -1;

enum class ControlClass { Static, Button, Edit, ListBox, ComboBox, ScrollBar };

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0; // for a combo box: the height with its list dropped down
};

struct ControlTemplate {
    int id = IDC_STATIC;
    ControlClass controlClass = ControlClass::Static;
    DialogRect rect;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    const char* text = ""; // UTF-8
};

struct DialogTemplate {
    int id = 0;
    bool extended = false; // the extended template format (no effect on how it is built)
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    DialogRect rect;
    const char* fontFace = "";
    int fontPointSize = 0;
    int menuId = 0;                            // 0: no menu
    const char* caption = "";                  // UTF-8
    std::span<const ControlTemplate> controls; // in template order, which is the tab order
};

struct MenuItemTemplate {
    int commandId = 0;
    const char* text = ""; // UTF-8, '&' marks the access key
};

struct MenuPopupTemplate {
    const char* text = "";
    std::span<const MenuItemTemplate> items;
};

struct MenuTemplate {
    int id = 0;
    std::span<const MenuPopupTemplate> popups;
};

// The templates a program carries, looked up by ID.
struct ResourceTable {
    std::span<const DialogTemplate* const> dialogs;
    std::span<const MenuTemplate* const> menus;
};

const DialogTemplate* FindDialogTemplate(const ResourceTable& resources, int id);
const MenuTemplate* FindMenuTemplate(const ResourceTable& resources, int id);

} // namespace platform
