#pragma once
// The popup menu the system shows, as tests read it back: its window (class "#32768"), the
// menu in it and the items it lists.
#include <windows.h>

#include <string>
#include <vector>

// This thread's visible popup menu window, if one is up.
inline HWND ShownMenuWindow() {
    struct Search {
        static BOOL CALLBACK Visit(HWND wnd, LPARAM out) {
            char name[16] = {};
            ::GetClassNameA(wnd, name, sizeof name);
            if (std::string(name) != "#32768" || !::IsWindowVisible(wnd)) return TRUE;
            *reinterpret_cast<HWND*>(out) = wnd;
            return FALSE;
        }
    };
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), Search::Visit, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The menu a menu window shows.
inline HMENU ShownMenu(HWND menuWindow) {
    return reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
}

struct ShownMenuItem {
    std::string text;  // empty for a separator
    bool separator = false;
    bool ownerDrawn = false;
    bool enabled = false;
    bool checked = false;
    ULONG_PTR data = 0;  // an owner-drawn item's data: our menu item
};

inline std::vector<ShownMenuItem> ShownMenuItems(HMENU menu) {
    std::vector<ShownMenuItem> items;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[64] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text - 1;
        ::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        ShownMenuItem item;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        item.ownerDrawn = (info.fType & MFT_OWNERDRAW) != 0;
        if (!item.separator) item.text = text;
        item.enabled = !(info.fState & MFS_GRAYED);
        item.checked = (info.fState & MFS_CHECKED) != 0;
        item.data = info.dwItemData;
        items.push_back(item);
    }
    return items;
}
