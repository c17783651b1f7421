/*
 * Keeps one pattern-editor callback in a function-local static and calls it on request, showing an
 * information box instead while none has been set.
 */
#include "InControlPattern.h"

#include "KV_LIB.h"

namespace {

InControlPatternEditor &patternEditor()
{
    static InControlPatternEditor editor;
    return editor;
}

} // namespace

void setInControlPatternEditor(InControlPatternEditor editor)
{
    patternEditor() = std::move(editor);
}

void EditInControlPattern(const QVariant &wareTypeId)
{
    if (const InControlPatternEditor &editor = patternEditor())
        editor(wareTypeId);
    else
        ShowInfo(QStringLiteral("Шаблон входного контроля пока недоступен"));
}
