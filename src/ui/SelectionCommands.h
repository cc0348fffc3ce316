#pragma once
#include "ui/ViewCommands.h"

class tmDocument;
class wxDocManager;
class wxMenu;

// The Edit menu's selection commands, which the view owns.

// The Selection Ratio submenu: a radio item per ratio, the one chosen in this run checked.
wxMenu* CreateSelectionRatioMenu();

// Makes ratio `index` (of ratio::kChoices) the one for every document window, and checks it in
// each window's menu.
void ChooseSelectionRatio(wxDocManager* manager, int index);

// Selects the whole picture of `doc` and shows it.
void SelectAll(tmDocument* doc);
