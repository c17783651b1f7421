#pragma once

#include <QString>

// The program's version as four numbers ("0.1.0.0"), from the build's project version.
QString GetProgramVersion();
