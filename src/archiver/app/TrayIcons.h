#pragma once

#include <array>

#include <QIcon>

// Pictures of the status icon, by index.
enum TStatusIcon : int {
    IconConnected = 0,     // frames arrive from the printer
    IconReportKept = 1,    // the printer confirmed a report copy
    IconPortSilent = 2,    // port open, printer silent
    IconPortClosed = 3,
};
constexpr int StatusIconCount = 4;

// Which picture the tray shows for the link's state.
int StatusIconIndex(bool portOpen, bool isReport, bool isConnected);

// The four status pictures, drawn for every usual panel size; each reads on light and dark panels.
std::array<QIcon, StatusIconCount> DrawStatusIcons();

// The program's own icon (window and About box).
QIcon DrawProgramIcon();

// Pictures of the card dialog's buttons, in the order refresh, copy, help.
enum TButtonPicture : int { PictureRefresh = 0, PictureCopy = 1, PictureHelp = 2 };
std::array<QIcon, 3> DrawButtonIcons();
