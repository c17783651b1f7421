#pragma once

#include <QIcon>

// The program's own icon (the letter "К" on the program's blue), drawn at the sizes a desktop
// asks for; every window of the program shows it instead of the toolkit's logo.
QIcon ProgramIcon();
