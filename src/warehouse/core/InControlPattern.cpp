/*
 * Keeps one process-wide pattern editor that registration hands in through
 * setInControlPatternEditor; EditInControlPattern calls it only once one has been set.
 */
#include "InControlPattern.h"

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

void EditInControlPattern(KvSession &session, const QVariant &wareTypeId)
{
    if (const InControlPatternEditor &editor = patternEditor())
        editor(session, wareTypeId);
}
