#pragma once

#include <QVariant>

#include <functional>

// The incoming-control pattern of a ware, opened from the nomenclature ("Шаблон вх.
// контроля"). The quality-control windows hand in their pattern editor when they register;
// until then the nomenclature says in an information box that the pattern cannot be kept yet.

using InControlPatternEditor = std::function<void(const QVariant &wareTypeId)>;

void setInControlPatternEditor(InControlPatternEditor editor);

// Opens the pattern of the ware in the editor handed in, or shows the information box
// "Шаблон входного контроля пока недоступен".
void EditInControlPattern(const QVariant &wareTypeId);
