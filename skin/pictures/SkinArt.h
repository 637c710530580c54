#pragma once
// Our skin's pictures and their description, one function per group of parts.
#include "SkinBuild.h"

void AddFrameArt(SkinBuild& build);     // main.bmp, active.BMP: frame, caption, caption buttons
void AddMenuArt(SkinBuild& build);      // pw.bmp, menuitems.bmp, hw.bmp: menus and hints
void AddControlArt(SkinBuild& build);   // controls.bmp: the control skins
void AddGridArt(SkinBuild& build);      // grids.bmp: grid title, indicator and cells
void AddMenuBarButtons(SkinBuild& build);  // active.BMP: the menu bar's own buttons
