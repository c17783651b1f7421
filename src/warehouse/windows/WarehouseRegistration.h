#pragma once

// Registers the warehouse with the main window at program start: the ware groups and ware
// kinds child windows by their class names, the command of "Номенклатура" (the
// nomenclature picker with no ware chosen) and that of "Склад" (the card window, browsing).
void registerWarehouse();
