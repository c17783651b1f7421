#pragma once

#include <QVariant>

#include <functional>

class KvSession;

// The incoming-control pattern of a ware, opened from the nomenclature ("Шаблон вх.
// контроля"). The quality-control windows hand in their pattern editor when they register
// (registerWarehouse).

using InControlPatternEditor = std::function<void(KvSession &session, const QVariant &wareTypeId)>;

void setInControlPatternEditor(InControlPatternEditor editor);

// Opens the pattern of the ware in the editor handed in (nothing without one).
void EditInControlPattern(KvSession &session, const QVariant &wareTypeId);
