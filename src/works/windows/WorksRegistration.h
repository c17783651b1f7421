#pragma once

// Registers the works subsystem with the main window at program start: the commands of
// "Группы шаблонов" and "Шаблоны састава" (the pattern groups and patterns pickers with
// nothing chosen), and both guides as child windows by their class names ("TfrmPatternGroup",
// "TfrmSWPattern").
void registerWorks();
