#pragma once

#include <QString>

// Hands the reason of a refusal to a caller that asked for it (reason may be null).
inline void SetReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}
