#pragma once

// Registers the warehouse with the main window at program start: the ware groups and ware
// kinds child windows by their class names, and the command of "Номенклатура" (the
// nomenclature picker with no ware chosen).
void registerWarehouse();
